#pragma once
// The queue screen on its tab (as in the queue's tests), queued files made on its queue, and
// the item editor opened on them by a double tap. Sheets, alerts, popovers and the idiom are
// put back after each test.
#include <stb/stb_image_write.h>

#include <condition_variable>
#include <mutex>

#include "DCIMPhotos.h"
#include "QueueEditTableViewController.h"
#include "QueueFixture.h"
#include "QueuedRecords.h"
#include "TemporaryFolders.h"

class QueueEditFixture : public QueueFixture {
protected:
    using Record = QueuedRecords::Record;
    static constexpr const char* kPlaceholder = "/System/Library/Frameworks/MediaPlayer.framework/music-noartplaceholder@2x.png";

    void SetUp() override {
        QueueFixture::SetUp();
        device.mkdirs("/tmp/" + NSBundle::mainBundle()->bundleIdentifier());
        apps.png(kPlaceholder);
        showTab(2);
    }
    void TearDown() override {
        UIAlertView::dismissAllForTesting();
        UIActionSheet::dismissAllForTesting();
        UIPopoverController::dismissAllForTesting();
        UIDevice::currentDevice()->clearUserInterfaceIdiom();
        release();
        QueueFixture::TearDown();
    }

    static std::shared_ptr<NSIndexPath> path(long section, long row) { return NSIndexPath::indexPathForRowInSection(row, section); }

    // Queues the record and opens the editor on its row.
    std::shared_ptr<QueueEditTableViewController> open(const Record& record) {
        auto ids = QueuedRecords::insert(*queue, {record});
        auto list = queue->coreDataHelper()->fetchedResultsController();
        auto shown = list->indexPathForObject(queue->coreDataHelper()->managedObjectContext()->objectWithID(ids.at(0)));
        if (!shown) return nullptr;
        return openRow(shown->section(), shown->row());
    }
    std::shared_ptr<QueueEditTableViewController> openRow(long section, long row) {
        if (queueNavigation->topViewController() != queue) queueNavigation->popToRootViewControllerAnimated(false);
        idle();
        window->layoutIfNeeded();
        auto editor = QueuedRecords::openEditor(*queue, section, row);
        if (editor) {
            window->layoutIfNeeded();
            idle();
        }
        return editor;
    }
    // The editor's cell at a row, laid out on screen.
    std::shared_ptr<UITableViewCell> cell(const std::shared_ptr<QueueEditTableViewController>& editor, long section, long row) {
        window->layoutIfNeeded();
        return editor->tableView()->cellForRowAtIndexPath(path(section, row));
    }
    static std::shared_ptr<UITextField> fieldIn(const std::shared_ptr<UITableViewCell>& cell) {
        if (!cell) return nullptr;
        for (const auto& v : cell->contentView()->subviews())
            if (auto field = std::dynamic_pointer_cast<UITextField>(v)) return field;
        return nullptr;
    }
    static std::shared_ptr<UIBarButtonItem> saveButton(const std::shared_ptr<QueueEditTableViewController>& editor) {
        return editor->navigationItem()->rightBarButtonItem();
    }
    static std::string imageOf(const std::shared_ptr<UIImageView>& view) {
        auto image = view ? view->image() : nullptr;
        return image ? image->sourcePath() : "(none)";
    }

    // The tag of the stored queued file of that name (read from the store itself).
    std::shared_ptr<ID3Tag> storedTag(const std::string& fileName) {
        for (const auto& f : stored())
            if (f->fileName() == fileName) return f->id3tag();
        return nullptr;
    }

    // A file with artwork in its tag, whose default artwork is "Live" + name + ".jpg".
    Record songWithArtwork(const std::string& name) {
        device.mkdirs("/var/mobile/Music");
        device.copyIn(TestDevice::fixture("id3-tags.mp3"), "/var/mobile/Music/" + name);
        Record r{.fileName = name, .filePath = "/var/mobile/Music"};
        r.title = "Intro";
        r.album = "Live";
        return r;
    }
    // A small photo in the camera roll (below DCIM).
    void writePhoto(const std::string& below) {
        device.mkdirs(NSString::stringByDeletingLastPathComponent(std::string(DCIMPhotos::kFolder) + "/" + below));
        std::vector<uint8_t> pixels(4 * 4 * 3, 200);
        stbi_write_jpg(device.host(std::string(DCIMPhotos::kFolder) + "/" + below).c_str(), 4, 4, 3, pixels.data(), 90);
    }
    static std::string images() { return TemporaryFolders::imagesFolder().value_or(""); }

    // Holds the queue with a block until release (bounded, so that a fault cannot hang the run).
    void holdQueue() {
        {
            std::lock_guard<std::mutex> lock(holdMutex_);
            held_ = true;
        }
        queue->queueProcessing()->async([this] {
            std::unique_lock<std::mutex> lock(holdMutex_);
            if (!holdChanged_.wait_for(lock, std::chrono::seconds(30), [this] { return !held_; })) holdTimedOut_ = true;
        });
    }
    // Whether a held queue had to let go by itself: something waited for it.
    bool holdTimedOut() {
        std::lock_guard<std::mutex> lock(holdMutex_);
        return holdTimedOut_;
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(holdMutex_);
            held_ = false;
        }
        holdChanged_.notify_all();
    }

private:
    std::mutex holdMutex_;
    std::condition_variable holdChanged_;
    bool held_ = false;
    bool holdTimedOut_ = false;
};
