#pragma once
// Queued files put straight into a queue screen's background context, on its queue, and saved
// there, as an add batch leaves them; and the item editor of a row, opened by a double tap on
// the queue's table. For tests (their thread is the main thread).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NSManagedObjectID.h"
#include "NSNumber.h"

class QueueEditTableViewController;
class QueueTableViewController;

class QueuedRecords {
public:
    struct Record {
        std::string fileName;
        std::string filePath = "/var/mobile/Media";
        int queueType = 0;
        // Without a tag the fields below are not used.
        bool tagged = true;
        std::optional<std::string> title = std::nullopt, artist = std::nullopt, album = std::nullopt, genre = std::nullopt,
                                   composer = std::nullopt, artworkFile = std::nullopt;
        std::shared_ptr<NSNumber> trackNumber = nullptr, noArtwork = nullptr;
        double duration = 65;
        // An app of the background context (made for the file) when set.
        std::string appBundleID = "", appName = "";
    };

    // Inserts the records and saves the context on the queue (waiting for it), then lets the
    // screens take the save in. The object ids, in the order given.
    static std::vector<std::shared_ptr<NSManagedObjectID>> insert(QueueTableViewController& queue, const std::vector<Record>& records);

    // Two taps on the row of the queue's table (on screen in its navigation controller); the
    // editor that was pushed, nil when none was.
    static std::shared_ptr<QueueEditTableViewController> openEditor(QueueTableViewController& queue, long section, long row);
};
