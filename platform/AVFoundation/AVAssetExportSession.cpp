/*
 * Runs one audio export in the background and reports how it ended. The caller sets the output and
 * range, then starts the export, which queues run on the session's serial queue. run checks the
 * settings, encodes into a temporary file and renames that to the destination, and each of its
 * ways out passes through finish, which stores the error, sets the final status and calls the
 * handler. The mutex guards the settings, error and handler, while the status and the cancel
 * request are atomics, so they can be read during the encoding without taking the lock.
 */
#include "AVAssetExportSession.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "AVURLAsset.h"
#include "AudioExport.h"
#include "Clock.h"
#include "Device.h"
#include "HoldSwitch.h"
#include "NSString.h"

namespace {
// One switch shared by all sessions, which is why waiting and letting go pass the session as a
// key.
HoldSwitch& hold() {
    static HoldSwitch exports;
    return exports;
}

// The platform's codes: -11800 the operation could not be completed, -11823 cannot save (a
// file exists), -11838 operation stopped (nothing to export).
std::shared_ptr<NSError> exportError(long long code, const std::string& description, const std::string& reason) {
    auto info = NSDictionary::make();
    info->setObject(NSStr(description), NSLocalizedDescriptionKey);
    if (!reason.empty()) info->setObject(NSStr(reason), "NSLocalizedFailureReason");
    return std::make_shared<NSError>(AVFoundationErrorDomain, code, info);
}

// stat follows links, so a link to a folder counts as a folder.
bool isFolder(const std::string& hostPath) {
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// lstat looks at the name itself, so even a link whose target is gone counts as an existing file.
bool exists(const std::string& hostPath) {
    struct stat st;
    return ::lstat(hostPath.c_str(), &st) == 0;
}
}  // namespace

std::shared_ptr<AVAssetExportSession> AVAssetExportSession::exportSessionWithAssetPresetName(
    const std::shared_ptr<AVAsset>& asset, const std::string& presetName) {
    if (!asset || presetName != AVAssetExportPresetAppleM4A) return nullptr;
    return std::make_shared<AVAssetExportSession>(asset, presetName);
}

std::shared_ptr<NSURL> AVAssetExportSession::outputURL() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outputURL_;
}
void AVAssetExportSession::setOutputURL(std::shared_ptr<NSURL> url) {
    std::lock_guard<std::mutex> lock(mutex_);
    outputURL_ = std::move(url);
}
std::string AVAssetExportSession::outputFileType() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outputFileType_;
}
void AVAssetExportSession::setOutputFileType(const std::string& type) {
    std::lock_guard<std::mutex> lock(mutex_);
    outputFileType_ = type;
}
CMTimeRange AVAssetExportSession::timeRange() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timeRange_;
}
void AVAssetExportSession::setTimeRange(CMTimeRange range) {
    std::lock_guard<std::mutex> lock(mutex_);
    timeRange_ = range;
}
std::shared_ptr<NSError> AVAssetExportSession::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void AVAssetExportSession::setHoldsExports(bool on) { hold().set(on); }

void AVAssetExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // started_ is never cleared, so a second call returns here and its handler is not kept or
        // called.
        if (started_) return;
        started_ = true;
        handler_ = std::move(handler);
        queue_ = DispatchQueue::createSerial("com.apple.avfoundation.exportsession");
        queue_->setTarget(DispatchQueue::global(DispatchQueue::Priority::Default));
    }
    // Set before the block is queued. Afterwards, it could overwrite a status that run had already
    // set.
    status_ = AVAssetExportSessionStatusWaiting;
    // The block holds a shared pointer, so the session lives until run returns even if the caller
    // drops it.
    auto self = this->self<AVAssetExportSession>();
    queue_->async([self] { self->run(); });
}

// Only requests the stop; run notices it and finishes as cancelled. The flag is set before the
// waiter is woken, so that its condition is already true when it looks again. A cancel made before
// the start is also kept and ends the export at run's first check.
void AVAssetExportSession::cancelExport() {
    cancelRequested_ = true;
    hold().letGo(this);
    Clock::shared().notify();
}

void AVAssetExportSession::run() {
    if (cancelRequested_) return finish(AVAssetExportSessionStatusCancelled, nullptr);
    status_ = AVAssetExportSessionStatusExporting;
    hold().waitWhileOn(this, [this] { return cancelRequested_.load(); });
    // Checked again because a cancel is one of the two ways out of the wait above.
    if (cancelRequested_) return finish(AVAssetExportSessionStatusCancelled, nullptr);

    auto output = outputURL();
    CMTimeRange range = timeRange();
    if (!output || output->scheme() != "file")
        return finish(AVAssetExportSessionStatusFailed, exportError(-11800, "The operation could not be completed",
                                                                    "The output URL is not a file URL"));
    if (outputFileType() != AVFileTypeAppleM4A)
        return finish(AVAssetExportSessionStatusFailed,
                      exportError(-11800, "The operation could not be completed", "The output file type is not supported"));
    auto urlAsset = std::dynamic_pointer_cast<AVURLAsset>(asset_);
    if (!urlAsset || !urlAsset->URL() || urlAsset->URL()->scheme() != "file")
        return finish(AVAssetExportSessionStatusFailed,
                      exportError(-11800, "The operation could not be completed", "The source cannot be read"));

    Device& device = Device::shared();
    std::string destination = output->path();
    std::string destinationHost = device.hostPath(destination);
    // An early check that avoids encoding for nothing. A file that appears later is caught by the
    // rename.
    if (exists(destinationHost))
        return finish(AVAssetExportSessionStatusFailed,
                      exportError(-11823, "Cannot Save", "A file exists at " + destination));
    std::string folder = NSString::stringByDeletingLastPathComponent(destination);
    // An empty folder part is taken as the device's root.
    std::string folderHost = device.hostPath(folder.empty() ? "/" : folder);
    if (!isFolder(folderHost))
        return finish(AVAssetExportSessionStatusFailed,
                      exportError(-11800, "The operation could not be completed", "No folder " + folder));

    // A hidden name beside the destination, renamed when the file is complete.
    std::string pattern = folderHost + "/." + NSString::lastPathComponent(destination) + ".XXXXXX";
    // For /a/b.m4a the pattern ends in /a/.b.m4a.XXXXXX, and mkstemp fills in the X's in this
    // buffer. Staying in the same folder keeps the rename within one file system, where it is a
    // single atomic step.
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    // mkstemp creates the file for its owner only, hence the change to 0644. The descriptor is
    // closed because the export is given the path instead.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return finish(AVAssetExportSessionStatusFailed,
                      exportError(-11800, "The operation could not be completed", std::strerror(errno)));
    ::fchmod(fd, 0644);
    ::close(fd);
    std::string temporaryHost = temporary.data();

    AudioExport::Range part;
    double start = CMTimeGetSeconds(range.start), length = CMTimeGetSeconds(range.duration);
    if (CMTIMERANGE_IS_VALID(range)) {
        // A start of -2 s becomes 0, and so does NaN, since it fails the comparison. With an
        // invalid range, part keeps its default values.
        part.start = start > 0 ? start : 0;
        part.duration = length;
    }
    std::string source = device.hostPath(urlAsset->URL()->path());
    // The callback lets the encoder see a cancel request while it works.
    AudioExport::Result result = AudioExport::run(source, temporaryHost, part, [this] { return cancelRequested_.load(); });
    if (result.outcome == AudioExport::Outcome::Completed) {
        // RENAME_NOREPLACE makes the existence test and the rename one step, so a file created
        // during the encoding is not overwritten but yields EEXIST. On success the temporary name
        // is gone and nothing is left to unlink.
        if (::renameat2(AT_FDCWD, temporaryHost.c_str(), AT_FDCWD, destinationHost.c_str(), RENAME_NOREPLACE) == 0)
            return finish(AVAssetExportSessionStatusCompleted, nullptr);
        // Turns the failed rename into a failed result, so that it takes the same path as an
        // encoding failure: unlink, then finish.
        result = {AudioExport::Outcome::Failed, errno == EEXIST ? "A file exists at " + destination : std::strerror(errno)};
    }
    ::unlink(temporaryHost.c_str());
    if (result.outcome == AudioExport::Outcome::Cancelled) return finish(AVAssetExportSessionStatusCancelled, nullptr);
    finish(AVAssetExportSessionStatusFailed, exportError(-11800, "The operation could not be completed", result.reason));
}

// The error is stored before the status, so a thread that sees the failed status also finds its
// error. The handler is moved out under the lock but called after its release, because it may call
// error() or another getter that takes the same non-recursive mutex. Emptying handler_ also frees
// what it captured, which matters if that includes the session itself.
void AVAssetExportSession::finish(AVAssetExportSessionStatus status, std::shared_ptr<NSError> error) {
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = std::move(error);
        handler = std::move(handler_);
        handler_ = nullptr;
    }
    status_ = status;
    if (handler) handler();
}
