#include "AboutViewController.h"

#include <cmath>
#include <limits>

#include "Device.h"
#include "NSBundle.h"
#include "NSLog.h"
#include "NSNotificationCenter.h"
#include "NSNumber.h"
#include "NSString.h"
#include "NSStringDrawing.h"
#include "NSURL.h"
#include "NSUserDefaults.h"
#include "SLComposeViewController.h"
#include "TrovixLocalizedString.h"
#include "UIApplication.h"
#include "UIImage.h"
#include "UINavigationController.h"

namespace {
enum : int64_t { kMainList = 0, kAboutText = 1, kFAQ = 2, kHelp = 3, kOtherApps = 4, kShare = 5 };
constexpr long kSettingsRow = 6;

std::string mainInfo(const std::string& key) {
    auto main = NSBundle::mainBundle();
    return main ? NSString::textOf(main->objectForInfoDictionaryKey(key)) : "";
}

// The addresses, the handle and the further apps, from About.plist of the engine bundle.
std::shared_ptr<NSDictionary> aboutContent() {
    auto main = NSBundle::mainBundle();
    std::string engine = main ? main->pathForResource("TrovixEngine", "bundle") : "";
    auto bundle = engine.empty() ? nullptr : NSBundle::bundleWithPath(engine);
    std::string path = bundle ? bundle->pathForResource("About", "plist") : "";
    auto content = path.empty() ? nullptr : NSDictionary::dictionaryWithContentsOfFile(path);
    return content ? content : NSDictionary::make();
}

std::string iconPath(const std::string& name) {
    auto main = NSBundle::mainBundle();
    std::string engine = main ? main->pathForResource("TrovixEngine", "bundle") : "";
    auto bundle = engine.empty() ? nullptr : NSBundle::bundleWithPath(engine);
    return bundle && !name.empty() ? bundle->pathForResource(name, "", "OtherAppIcons") : "";
}

void open(const std::string& address) {
    if (address.empty()) return;
    if (auto url = NSURL::URLWithString(address)) UIApplication::sharedApplication()->openURL(url);
}
}  // namespace

AboutViewController::~AboutViewController() {
    // The centre may already be gone when the process ends.
    if (auto center = center_.lock()) center->removeObserver(this);
}

void AboutViewController::initWithStyleAndDisplayId(UITableViewStyle style, int64_t displayId) {
    std::weak_ptr<AboutViewController> weak = self<AboutViewController>();
    center_ = NSNotificationCenter::defaultCenter();
    NSNotificationCenter::defaultCenter()->addObserver(
        shared_from_this(),
        [weak](const std::shared_ptr<NSNotification>& notification) {
            if (auto screen = weak.lock()) screen->settingDidChange(notification);
        },
        kAppSettingChanged);
    UITableViewController::initWithStyle(style);
    displayId_ = displayId;
    switch (displayId_) {
        case kMainList: setTitle(TrovixLocalizedString("About")); break;
        case kAboutText: setTitle(mainInfo("CFBundleName")); break;
        case kFAQ: setTitle(TrovixLocalizedString("FAQ")); break;
        case kHelp: setTitle(TrovixLocalizedString("More help")); break;
        case kShare: setTitle(TrovixLocalizedString("Share")); break;
        default: break;
    }
    if (displayId_ == kMainList && !appSettingsViewController_) {
        appSettingsViewController_ = std::make_shared<AppSettingsViewController>();
        appSettingsViewController_->init();
        appSettingsViewController_->setDelegate(self<AboutViewController>());
    }
}

void AboutViewController::settingDidChange(const std::shared_ptr<NSNotification>& notification) {
    if (!notification || NSString::textOf(notification->object()) != "ringtoneDurationSlider") return;
    auto info = notification->userInfo();
    double value = Numbers::doubleValue(info ? info->objectForKey("ringtoneDurationSlider") : nullptr);
    double rounded = std::round(value);   // halves away from zero
    // Only another poster could send such a value; an integer cannot hold it.
    if (!std::isfinite(rounded) || rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) {
        NSLog("Ringtone duration %f is not a whole number of seconds; nothing stored", value);
        return;
    }
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (rounded == 60) defaults->setObject(NSStr("Full length"), "ringtoneDurationValue");
    else defaults->setInteger(static_cast<long long>(rounded), "ringtoneDurationValue");
}

void AboutViewController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    texts_ = NSArray::make();
    images_ = NSArray::make();
    setTexts();
}

void AboutViewController::viewWillAppear(bool animated) {
    if (appSettingsViewController_) appSettingsViewController_->synchronizeSettings();
    UITableViewController::viewWillAppear(animated);
}

void AboutViewController::viewWillDisappear(bool animated) {
    if (appSettingsViewController_) appSettingsViewController_->synchronizeSettings();
    UITableViewController::viewWillDisappear(animated);
}

std::string AboutViewController::otherBuildName() { return VELMORA_OTHER_BUILD_NAME; }

std::string AboutViewController::packagePageAddress() {
    auto main = NSBundle::mainBundle();
    return std::string(VELMORA_PACKAGE_SITE) + "/package/" + (main ? main->bundleIdentifier() : "");
}

void AboutViewController::setTexts() {
    auto main = NSBundle::mainBundle();
    auto mainText = [&](const std::string& key) { return main ? main->localizedStringForKey(key, "", "") : key; };
    std::string name = mainInfo("CFBundleName");
    std::string version = NSString::stringWithFormat(TrovixLocalizedString("Version %@"), mainInfo("CFBundleShortVersionString"));
    std::string firstRow = NSString::stringWithFormat("%@ %@", name, version);

    aboutTexts_ = NSArray::make();
    FAQTexts_ = NSArray::make();
    if (name == "Velmora+" || (!otherBuildName().empty() && name == otherBuildName()))
        FAQTexts_->addObject(NSStr(TrovixLocalizedString(
            "Q: What's up with this queue thing? \n\nA: The queue helps you change the metadata (title, artist, album art, etc.) for a "
            "file you're importing; just double tap on the file to make changes, and then click the Save button when done.")));
    commonLicenseText_ = mainText(
        "Relies on the following libraries:\n"
        "\u2022 AppList, to list apps and icons (the AppList project)\n"
        "\u2022 Gremlin and JODebox with an iPod-library import library, for importing into the music library and the ringtones "
        "(the Gremlin, JODebox and iPod-library import projects)\n"
        "\u2022 a pull-to-refresh control (the pull-to-refresh project)\n"
        "\u2022 a banner-ad controller (the banner-ad project)\n"
        "\u2022 an in-app settings component, for in-app settings (the in-app settings project)\n"
        "\u2022 a badged table cell, for table cell badges (the badged-cell project)\n"
        "\u2022 a zip wrapper based on minizip (the minizip project)*\n"
        "\u2022 file, the file-type library (the file project)*\n"
        "\u2022 a progress overlay (the progress-overlay project)\n"
        "%@\n"
        "(*see included license file)");
    setTextsHelper();

    auto& rows = texts_->items();
    auto& icons = images_->items();
    auto content = aboutContent();
    switch (displayId_) {
        case kMainList: {
            for (const std::string& text : {firstRow, NSString::stringWithFormat(TrovixLocalizedString("About %@"), name),
                                            TrovixLocalizedString("FAQ"), TrovixLocalizedString("More help"),
                                            TrovixLocalizedString("Trovix Apps"), TrovixLocalizedString("Share")})
                rows.push_back(NSStr(text));
            if (main && (!main->pathForResource("Settings", "bundle").empty() || !main->pathForResource("InAppSettings", "bundle").empty()))
                rows.push_back(NSStr(TrovixLocalizedString("Settings")));
            break;
        }
        case kAboutText: rows = aboutTexts_->items(); break;
        case kFAQ: rows = FAQTexts_->items(); break;
        case kHelp:
            rows.push_back(NSStr(NSString::stringWithFormat(
                TrovixLocalizedString("Questions? Ask the community of the jailbreak forum at %@"), content->stringForKey("ForumAddress"))));
            rows.push_back(NSStr(TrovixLocalizedString("For major problems, please use the contact form in Cydia. ") +
                                 "Please check the FAQ before asking general questions. I am not able to reply to all messages."));
            rows.push_back(NSStr(content->stringForKey("SocialHandle")));
            rows.push_back(NSStr(content->stringForKey("WebSiteAddress")));
            rows.push_back(NSStr(TrovixLocalizedString("If you like the app, a donation helps to keep it going. Thank you!")));
            break;
        case kOtherApps:
            if (auto apps = cast<NSArray>(content->objectForKey("OtherApps")))
                for (const auto& item : apps->items())
                    if (auto app = cast<NSDictionary>(item)) {
                        rows.push_back(NSStr(app->stringForKey("Text")));
                        icons.push_back(NSStr(iconPath(app->stringForKey("Icon"))));
                    }
            break;
        case kShare:
            rows.push_back(NSStr("Facebook"));
            rows.push_back(NSStr("Twitter"));
            break;
        default: break;
    }
}

std::string AboutViewController::textAt(long row) const {
    if (!texts_ || row < 0 || row >= static_cast<long>(texts_->count())) return "";
    return NSString::textOf(texts_->objectAtIndex(static_cast<size_t>(row)));
}

long AboutViewController::tableViewNumberOfRowsInSection(UITableView*, long) {
    return texts_ ? static_cast<long>(texts_->count()) : 0;
}

double AboutViewController::tableViewHeightForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) {
    long row = indexPath ? indexPath->row() : -1;
    if (!texts_ || row < 0 || row >= static_cast<long>(texts_->count())) return 0;
    if (displayId_ == kMainList) return 44;
    CGSize size = NSStringDrawing::sizeWithFont(textAt(row), UIFont::systemFontOfSize(20),
                                                CGSizeMake(300, std::numeric_limits<float>::max()), NSLineBreakByWordWrapping);
    return size.height + (displayId_ == kOtherApps ? 35 : 20);
}

std::shared_ptr<UITableViewCell> AboutViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                     const std::shared_ptr<NSIndexPath>& indexPath) {
    auto cell = table->dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = UITableViewCell::make(UITableViewCellStyleDefault, "Cell");
    long row = indexPath->row();
    auto label = cell->textLabel();
    label->setNumberOfLines(0);
    label->setLineBreakMode(NSLineBreakByWordWrapping);
    cell->imageView()->setImage(nullptr);
    cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
    cell->imageView()->layer()->setCornerRadius(10);
    cell->imageView()->setClipsToBounds(true);
    bool mainList = displayId_ == kMainList;
    cell->setAccessoryType(mainList && row != 0 ? UITableViewCellAccessoryDisclosureIndicator : UITableViewCellAccessoryNone);
    label->setText(textAt(row));
    if (mainList && row == 0) {
        auto icon = UIImage::imageNamed("Icon.png");
        if (!icon) icon = UIImage::imageNamed("icon.png");
        cell->imageView()->setImage(icon);
    } else if (images_ && row >= 0 && row < static_cast<long>(images_->count())) {
        cell->imageView()->setImage(UIImage::imageWithContentsOfFile(NSString::textOf(images_->objectAtIndex(static_cast<size_t>(row)))));
    }
    return cell;
}

void AboutViewController::tableViewDidSelectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) {
    long row = indexPath->row();
    auto navigation = navigationController();
    switch (displayId_) {
        case kMainList:
            if (row >= 1 && row <= 5) {
                auto screen = std::make_shared<AboutViewController>();
                screen->initWithStyleAndDisplayId(UITableViewStyleGrouped, row);
                if (navigation) navigation->pushViewControllerAnimated(screen, true);
            } else if (row == kSettingsRow && appSettingsViewController_) {
                appSettingsViewController_->setDelegate(self<AboutViewController>());
                appSettingsViewController_->setShowDoneButton(false);
                if (navigation) navigation->pushViewControllerAnimated(appSettingsViewController_, true);
            }
            break;
        case kHelp: {
            auto content = aboutContent();
            if (row == 0) open(content->stringForKey("ForumAddress"));
            else if (row == 2) open(content->stringForKey("ProfileAddress"));
            else if (row == 3) open(textAt(row));
            else if (row == 4) open(content->stringForKey("DonationAddress"));
            break;
        }
        case kOtherApps: {
            auto apps = cast<NSArray>(aboutContent()->objectForKey("OtherApps"));
            auto app = apps && row >= 0 && row < static_cast<long>(apps->count())
                           ? cast<NSDictionary>(apps->objectAtIndex(static_cast<size_t>(row)))
                           : nullptr;
            if (app) open("cydia://package/" + app->stringForKey("Package"));
            break;
        }
        case kShare: {
            if (Device::shared().systemVersionFloat() < 6.0f || row < 0 || row > 1) break;
            auto sheet = SLComposeViewController::composeViewControllerForServiceType(row == 0 ? SLServiceTypeFacebook
                                                                                                : SLServiceTypeTwitter);
            if (!sheet) break;
            sheet->setInitialText(shareText_);
            if (navigation) navigation->presentViewControllerAnimatedCompletion(sheet, true);
            break;
        }
        default: break;
    }
}
