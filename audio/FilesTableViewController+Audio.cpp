// The audio build's hooks of the folder browser: the icon of a file row, and the duration
// badge, read from the file each time its cell is made.
#include "BadgedTableViewCell.h"
#include "FilesTableViewController.h"
#include "ID3TagParser.h"
#include "NSNumber.h"
#include "NSURL.h"

void FilesTableViewController::initHelper() { fileEmoji_ = "1019-music-note-2-selected"; }

std::shared_ptr<UITableViewCell> FilesTableViewController::helperForTableViewCellForRowAtIndexPathWithFile(
    UITableView*, const std::shared_ptr<UITableViewCell>& cell, const std::shared_ptr<NSIndexPath>&, const std::string& file) {
    float seconds = static_cast<float>(ID3TagParser::getAudiofileDuration(NSURL::URLWithSchemeHostPath("file", "localhost", file)));
    if (auto badged = std::dynamic_pointer_cast<BadgedTableViewCell>(cell))
        badged->setBadgeText(ID3TagParser::convertAudiofileDurationToString(NSNumber::make(seconds)));
    return cell;
}
