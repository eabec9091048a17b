#pragma once
// Export of an asset's audio with the Apple M4A preset: AAC in an M4A file (AudioExport says
// how), over the session's time range. The export runs on a queue of the session's own, never
// the caller's or the main one; the status reads from any thread and the completion handler
// runs once, on that queue, after the final status. It fails when a file exists at the output
// URL, when its folder is missing, for a source without audio or that cannot be read; it writes
// a hidden name in the output's folder and renames it when done, so that a failed or cancelled
// export leaves no file. A running export counts as work in hand.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "AVAsset.h"
#include "CMTimeRange.h"
#include "DispatchQueue.h"
#include "NSError.h"
#include "NSURL.h"

enum AVAssetExportSessionStatus : long {
    AVAssetExportSessionStatusUnknown = 0,
    AVAssetExportSessionStatusWaiting = 1,
    AVAssetExportSessionStatusExporting = 2,
    AVAssetExportSessionStatusCompleted = 3,
    AVAssetExportSessionStatusFailed = 4,
    AVAssetExportSessionStatusCancelled = 5,
};

inline const char* const AVAssetExportPresetAppleM4A = "AVAssetExportPresetAppleM4A";
inline const char* const AVFileTypeAppleM4A = "com.apple.m4a-audio";
inline const char* const AVFoundationErrorDomain = "AVFoundationErrorDomain";

class AVAssetExportSession : public NSObject {
public:
    // Nil for a nil asset or a preset other than the M4A one.
    static std::shared_ptr<AVAssetExportSession> exportSessionWithAssetPresetName(const std::shared_ptr<AVAsset>& asset,
                                                                                   const std::string& presetName);

    std::shared_ptr<NSURL> outputURL() const;
    void setOutputURL(std::shared_ptr<NSURL> url);
    std::string outputFileType() const;
    void setOutputFileType(const std::string& type);
    // The whole asset unless set.
    CMTimeRange timeRange() const;
    void setTimeRange(CMTimeRange range);
    const std::string& presetName() const { return presetName_; }
    std::shared_ptr<AVAsset> asset() const { return asset_; }

    AVAssetExportSessionStatus status() const { return status_.load(); }
    // Set when the export failed.
    std::shared_ptr<NSError> error() const;

    // Starts the export; the status is waiting when this returns. A session exports once.
    void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);
    // Stops an export that has not ended; it ends cancelled.
    void cancelExport();

    // Test switch: while on, exports stay in "exporting" (not counted as work in hand) until
    // the switch goes off or they are cancelled.
    static void setHoldsExports(bool hold);

    std::string className() const override { return "AVAssetExportSession"; }

    AVAssetExportSession(std::shared_ptr<AVAsset> asset, std::string presetName)
        : asset_(std::move(asset)), presetName_(std::move(presetName)) {}

private:
    void run();
    void finish(AVAssetExportSessionStatus status, std::shared_ptr<NSError> error);

    std::shared_ptr<AVAsset> asset_;
    std::string presetName_;
    mutable std::mutex mutex_;
    std::shared_ptr<NSURL> outputURL_;
    std::string outputFileType_;
    CMTimeRange timeRange_{kCMTimeZero, kCMTimePositiveInfinity};
    std::shared_ptr<NSError> error_;
    std::function<void()> handler_;
    std::shared_ptr<DispatchQueue> queue_;
    std::atomic<AVAssetExportSessionStatus> status_{AVAssetExportSessionStatusUnknown};
    std::atomic<bool> cancelRequested_{false};
    bool started_ = false;
};
