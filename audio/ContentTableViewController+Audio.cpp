// The audio build's hooks of the file list: the entity it lists, the audio player's delegate
// and the session's category, and the built-in player offered when direct playback fails.
#include "AVAudioSession.h"
#include "ContentTableViewController.h"
#include "NSLog.h"

void ContentTableViewController::initHelper() { setEntityName("AudioFile"); }

void ContentTableViewController::viewDidLoadHelper() {
    if (auto player = sharedAudioPlayer()) player->setDelegate(std::dynamic_pointer_cast<AVAudioPlayerDelegate>(shared_from_this()));
    std::shared_ptr<NSError> error;
    // A session that keeps its category still plays: the failure is ignored.
    AVAudioSession::sharedInstance()->setCategoryError(AVAudioSessionCategoryPlayback, &error);
    setHeader();
}

void ContentTableViewController::helperForAlertViewDidDismissWithButtonIndex(UIAlertView* alertView, long buttonIndex) {
    if (alertView->tag() == kOpenInBuiltInPlayerTag) {
        if (buttonIndex == 1) {
            setCurrentlyActiveCell(tableView()->indexPathForSelectedRow());
            playActiveSoundFile();
        }
        return;
    }
    NSLog("unknown alertview tag: %i", alertView->tag());
}
