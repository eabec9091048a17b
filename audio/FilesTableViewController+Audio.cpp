// The audio build's hooks of the folder browser: the icon of a file row.
#include "FilesTableViewController.h"

void FilesTableViewController::initHelper() { fileEmoji_ = "1019-music-note-2-selected"; }
