// The audio build's hook of the About screens: the About text, the FAQ entries after the first
// and the share text, all from the app's main strings.
#include "AboutViewController.h"
#include "NSBundle.h"
#include "NSString.h"

// Appends to the two lists the screens already hold and replaces the share text. Nothing is
// cleared first, so a second call on the same lists would add the entries again.
void AboutViewController::setTextsHelper() {
    auto main = NSBundle::mainBundle();
    // The English text itself is the lookup key, so changing a single character here loses the
    // match with the translated strings. Without a main bundle the key is shown as it is.
    auto mainText = [&](const std::string& key) { return main ? main->localizedStringForKey(key, "", "") : key; };
    std::string name = main ? NSString::textOf(main->objectForInfoDictionaryKey("CFBundleName")) : "";
    auto& about = aboutTexts()->items();
    about.push_back(NSStr(NSString::stringWithFormat(
        mainText("%@ searches the contents of both your App Store and Cydia apps for audio files playable in iOS (i.e., the following "
                 "file extensions: mp3, mp4, m4a, m4b, wav, aa, aac, ac3, adts, aif, aiff, aifc, au, caf, snd, sd2). The results are "
                 "stored in a database for quick loading."),
        name)));
    about.push_back(NSStr(mainText("Meant for personal use only: please be aware of possible copyrights on audio files when using this app.")));
    about.push_back(NSStr(mainText("My pledge: I promise to make this software, upon request, open source if I ever decide to stop development myself.")));
    // The licence text is filled in and stored back before it is appended, so the stored text and
    // the list entry agree.
    setCommonLicenseText(NSString::stringWithFormat(commonLicenseText(), std::string()));
    about.push_back(NSStr(commonLicenseText()));
    about.push_back(NSStr(mainText("Copyright \u00a9 2026 the Velmora+ developers. All rights reserved.")));

    auto& faq = FAQTexts()->items();
    faq.push_back(NSStr(mainText("Q: What about Spotify / Grooveshark / XYZ app, why can't Velmora+ find my music there? \n\nA: These apps "
                                 "store audio files in formats that iOS can't play without special extra libraries and/or the files are "
                                 "encrypted.")));
    // The answer points to the previous question, so this entry must stay directly after the one
    // about unplayable formats.
    faq.push_back(NSStr(mainText("Q: Why can't Velmora+ play FLAC / Ogg / XYZ format audio files? \n\nA: See previous question.")));
    faq.push_back(NSStr(mainText("Q: How do I delete a ringtone I don't want anymore?\n\nA: Velmora+ imported ringtones are stored in "
                                 "/private/var/mobile/Media/Purchases/.")));
    // The address is joined on before the lookup and is thus part of the key: a translation must
    // be filed under the complete sentence, address included.
    setShareText(mainText("I'm using Velmora+ to easily find and use audio files on my jailbroken iOS device! Get it on Cydia: " +
                          packagePageAddress()));
}
