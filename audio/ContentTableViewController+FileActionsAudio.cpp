// The audio build's hooks of the file menus: the "Add to..." entry with the five queues, and
// what the built-in player, the queue entries and the Action sheet's buttons do.
#include "AVAudioPlayer.h"
#include "ContentTableViewController.h"
#include "NSBundle.h"
#include "NSString.h"
#include "TrovixLocalizedString.h"

void ContentTableViewController::initActionSheetMenusHelper() {
    if (mainMenu()) return;
    auto bundle = NSBundle::mainBundle();
    auto text = [&](const std::string& key) { return NSStr(bundle ? bundle->localizedStringForKey(key, "", "") : key); };
    // The position of an item is its queue type: 0 song, 1 ringtone, 2 alert tone, 3 podcast, 4 audiobook.
    auto items = NSArray::make({text("iPod Library queue"), text("Ringtone queue"), text("Alert tone queue"), text("Podcast queue"),
                                text("Audiobook queue")});
    setAddToMenu(NSArray::make({NSStr(TrovixLocalizedString("Add to...")), items}));
}

void ContentTableViewController::actionSheetHelperClickedButtonAtIndex(UIActionSheet* actionSheet, long buttonIndex) {
    if (!actionSheet) return;
    long tag = actionSheet->tag();
    if (tag == kActionSheetTag && buttonIndex == 3) {
        if (auto player = sharedAudioPlayer(); player && player->isPlaying()) player->stop();
    } else if (tag == kOpenInTag && buttonIndex == 0) {
        playActiveSoundFile();
    } else if (tag == kAddToTag && buttonIndex >= 0 && buttonIndex <= 4) {
        addTrovixFileToQueue(static_cast<int>(buttonIndex));
    }
}
