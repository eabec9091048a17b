#include "QueuedRecords.h"

#include "AudioApp.h"
#include "ID3Tag.h"
#include "NSManagedObjectContext.h"
#include "NSRunLoop.h"
#include "QueueEditTableViewController.h"
#include "QueueTableViewController.h"
#include "QueuedAudioFile.h"
#include "UINavigationController.h"

std::vector<std::shared_ptr<NSManagedObjectID>> QueuedRecords::insert(QueueTableViewController& queue,
                                                                        const std::vector<Record>& records) {
    std::vector<std::shared_ptr<NSManagedObjectID>> ids;
    queue.queueProcessing()->sync([&] {
        auto context = queue.coreDataHelperBackground()->managedObjectContext();
        std::vector<std::shared_ptr<QueuedAudioFile>> files;
        for (const auto& r : records) {
            auto file = context->insertNewObject<QueuedAudioFile>("QueuedAudioFile");
            file->setFileName(r.fileName);
            file->setFilePath(r.filePath);
            file->setQueueType(NSNumber::make(r.queueType));
            if (r.tagged) {
                auto tag = context->insertNewObject<ID3Tag>("ID3Tag");
                tag->setTitle(r.title);
                tag->setArtist(r.artist);
                tag->setAlbum(r.album);
                tag->setGenre(r.genre);
                tag->setComposer(r.composer);
                tag->setTrackNumber(r.trackNumber);
                tag->setNoArtwork(r.noArtwork);
                tag->setArtworkFile(r.artworkFile);
                tag->setApproxDuration(NSNumber::make(r.duration));
                file->setId3tag(tag);
            }
            if (!r.appBundleID.empty()) {
                auto app = context->insertNewObject<AudioApp>("AudioApp");
                app->setBundleID(r.appBundleID);
                app->setAppName(r.appName.empty() ? r.appBundleID : r.appName);
                file->setTrovixApp(app);
            }
            files.push_back(file);
        }
        queue.saveDataBackground();
        for (const auto& f : files) ids.push_back(f->objectID());
    });
    NSRunLoop::main()->runUntilIdle();
    return ids;
}

std::shared_ptr<QueueEditTableViewController> QueuedRecords::openEditor(QueueTableViewController& queue, long section, long row) {
    auto navigation = queue.navigationController();
    if (!navigation) return nullptr;
    auto table = queue.tableView();
    auto path = NSIndexPath::indexPathForRowInSection(row, section);
    if (!table->tapRow(path).empty() || !table->tapRow(path).empty()) return nullptr;
    NSRunLoop::main()->runUntilIdle();
    return std::dynamic_pointer_cast<QueueEditTableViewController>(navigation->topViewController());
}
