// The audio build's addition to the file search: each stored file gets the tags read from it.
#include "AudioFile.h"
#include "CoreDataHelper.h"
#include "FileSearch.h"
#include "ID3Tag.h"
#include "NSManagedObjectContext.h"
#include "NSString.h"
#include "NSURL.h"

void FileSearch::addTrovixFile_ExtraFields(const std::shared_ptr<TrovixFile>& record) {
    auto file = std::dynamic_pointer_cast<AudioFile>(record);
    if (!file) return;
    // A file directly in the root gives two slashes in a row, which the file system reads as one.
    std::string path = NSString::stringWithFormat("%@/%@/%@", getAppPathForTrovixFile(file),
                                                  file->fileRelativePath().value_or(""), file->fileName().value_or(""));
    auto tag = getID3TagsForURL(NSURL::URLWithSchemeHostPath("file", "localhost", path));
    if (!tag) return;
    auto context = coreDataHelper() ? coreDataHelper()->managedObjectContext() : nullptr;
    if (context) file->setId3tag(std::dynamic_pointer_cast<ID3Tag>(context->objectWithID(tag->objectID())));
}
