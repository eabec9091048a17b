/*
 * Puts closures into the method tables of three engine classes under their selector names; the two
 * that do work cast the receiver back to its own class first.
 */
#include "AudioBuild.h"

#include <mutex>

#include "AppsTableViewController.h"
#include "FileSearch.h"
#include "FilesTableViewController.h"
#include "TrovixFile.h"

void AudioBuild::load() {
    static std::once_flag once;
    // A second call finds the flag set and leaves the tables as they are.
    std::call_once(once, [] {
        AppsTableViewController::categoryMethods().methods["initHelper"] = [](NSObject* self, id) {
            static_cast<AppsTableViewController*>(self)->initHelper();
            return id();
        };
        // Answered by name only; the screen calls it with its four arguments.
        FilesTableViewController::categoryMethods().methods["helperForTableView:cell:ForRowAtIndexPath:WithFile:"] =
            [](NSObject*, id) { return id(); };
        FileSearch::categoryMethods().methods["addTrovixFile_ExtraFields:"] = [](NSObject* self, id record) {
            // A record of another class becomes null here, and the hook then returns early.
            static_cast<FileSearch*>(self)->addTrovixFile_ExtraFields(std::dynamic_pointer_cast<TrovixFile>(record));
            return id();
        };
    });
}
