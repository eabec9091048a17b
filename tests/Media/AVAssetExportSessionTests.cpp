// The M4A export: what FFmpeg reads back from the file, the time range, the statuses and the
// completion's queue, failures and cancelling, and that nothing but the finished file remains.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AVFoundation.h"
#include "Clock.h"
#include "DispatchSemaphore.h"
#include "MediaFiles.h"
#include "NSFileManager.h"
#include "NSThread.h"
#include "TestDevice.h"

namespace {

// What one export reported, shared between the test and the completion handler. It is held by
// shared_ptr because the handler may write to it after start() has returned. The initial values
// are ones a passing run must change: the statuses are unknown, the call count is zero and the
// handler counts as being on the main thread.
struct Export {
    std::shared_ptr<AVAssetExportSession> session;
    AVAssetExportSessionStatus statusAtStart = AVAssetExportSessionStatusUnknown;
    AVAssetExportSessionStatus statusInHandler = AVAssetExportSessionStatusUnknown;
    std::string handlerQueue;
    bool handlerOnMain = true;
    int handlerCalls = 0;
};

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        device_.mkdirs("/var/mobile/Media");
        device_.mkdirs("/tmp/out");
    }
    // The hold is a static switch that acts on sessions of later tests too, so it is released here
    // even when a test stops early at a failed assertion.
    void TearDown() override { AVAssetExportSession::setHoldsExports(false); }

    // Writes through the host path but returns the device path, which is what the asset URLs need.
    // The same name used again replaces the earlier tone.
    std::string tone(const std::string& name, double seconds, int rate = 44100, int channels = 2) {
        std::string path = "/var/mobile/Media/" + name;
        MediaFiles::writeTone(device_.host(path), seconds, rate, channels);
        return path;
    }
    // Builds a session that is ready to start. The setters may be called again before the start,
    // which is how the tests change the file type or add a time range.
    std::shared_ptr<AVAssetExportSession> session(const std::string& source, const std::string& destination) {
        auto asset = AVAsset::assetWithURL(NSURL::fileURLWithPath(source));
        auto s = AVAssetExportSession::exportSessionWithAssetPresetName(asset, AVAssetExportPresetAppleM4A);
        s->setOutputURL(NSURL::fileURLWithPath(destination));
        s->setOutputFileType(AVFileTypeAppleM4A);
        return s;
    }
    // Starts the export and waits for its completion handler.
    std::shared_ptr<Export> start(const std::shared_ptr<AVAssetExportSession>& s, bool wait = true) {
        auto e = std::make_shared<Export>();
        e->session = s;
        auto done = dispatch_semaphore_create(0);
        // Each start replaces the semaphore, so waitForHandler() concerns the export started last.
        done_ = done;
        std::weak_ptr<AVAssetExportSession> weak = s;
        s->exportAsynchronouslyWithCompletionHandler([e, weak, done] {
            e->handlerCalls++;
            e->handlerQueue = DispatchQueue::currentLabel();
            e->handlerOnMain = NSThread::isMainThread();
            // The status is taken inside the handler because the tests require it to be final
            // already when the completion runs, not just some time later.
            if (auto strong = weak.lock()) e->statusInHandler = strong->status();
            // Signalled last: once the wait returns, the fields written above are complete and can
            // be read from the test's thread.
            done->signal();
        });
        e->statusAtStart = s->status();
        if (wait) {
            // A wait that times out returns a nonzero value. This records a failure but still
            // returns the export, so the caller's own checks show how far it got.
            EXPECT_EQ(done->wait(600), 0);
        }
        return e;
    }
    // Zero when the handler of the latest start has run, nonzero when the time ran out first. Each
    // successful wait uses up the one signal of that handler.
    long waitForHandler() { return done_->wait(600); }
    // The names in a folder of the device.
    std::vector<std::string> names(const std::string& folder) {
        // A directory iterator has no fixed order, so the tests compare either the number of names
        // or a list with a single name.
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(device_.host(folder)))
            found.push_back(entry.path().filename().string());
        return found;
    }

    TestDevice device_;
    dispatch_semaphore_t done_;
};

}  // namespace

TEST_F(ExportTest, WritesOneAACStreamInAnM4AFileOfTheSourcesLength) {
    struct Case {
        int rate, channels;
        int expectedRate, expectedChannels;
        const char* destination;
    };
    // The extension varies and is missing once, but the brand read back must be the same. The
    // sound is changed just where needed: six channels become two, and 37800 Hz, which is not one
    // of the AAC sample rates, becomes 44100, while 22050 Hz mono stays as it is.
    for (const Case& c : {Case{44100, 2, 44100, 2, "/tmp/out/a.mp4"}, Case{22050, 1, 22050, 1, "/tmp/out/b.m4r"},
                          Case{48000, 6, 48000, 2, "/tmp/out/c.m4v"}, Case{37800, 2, 44100, 2, "/tmp/out/d"}}) {
        SCOPED_TRACE(c.destination);
        // The source is rewritten in each round with the case's rate and channels. The
        // destinations differ because an export onto an existing file fails.
        auto e = start(session(tone("src.wav", 2.5, c.rate, c.channels), c.destination));
        // Waiting at the latest when the start returns (the export may have begun already).
        EXPECT_GE(e->statusAtStart, AVAssetExportSessionStatusWaiting);
        EXPECT_EQ(e->statusInHandler, AVAssetExportSessionStatusCompleted);
        EXPECT_EQ(e->session->status(), AVAssetExportSessionStatusCompleted);
        EXPECT_FALSE(e->session->error());
        auto back = MediaFiles::read(device_.host(c.destination));
        EXPECT_EQ(back.majorBrand, "M4A ");
        EXPECT_EQ(back.audioStreams, 1);
        EXPECT_EQ(back.otherStreams, 0);
        EXPECT_EQ(back.codec, "aac");
        EXPECT_EQ(back.sampleRate, c.expectedRate);
        EXPECT_EQ(back.channels, c.expectedChannels);
        // AAC is coded in whole frames, so the length may be off by one frame. With 1024 samples
        // to a frame at 44100 Hz, that is about 0.023 seconds.
        EXPECT_NEAR(back.seconds, 2.5, back.frameSeconds);
        EXPECT_NEAR(back.frequency, 440, 10);   // the source's sound, not silence
    }
    // The temporary names are gone: only the four files remain.
    EXPECT_EQ(names("/tmp/out").size(), 4u);
}

TEST_F(ExportTest, TheTimeRangeCutsToTheSampleAndStopsAtTheEnd) {
    struct Case {
        int64_t endValue;   // of the range from 0/100
        double expected;
    };
    std::string source = tone("long.wav", 45);
    int n = 0;
    // The ends are in hundredths of a second, so 2999 is 29.99 seconds. The last one is a year,
    // 3153600000 hundredths, which does not fit 32 bits; the cast widens the product before it is
    // multiplied. Such a range is accepted and ends with the 45 seconds of the source.
    for (const Case& c : {Case{2999, 29.99}, Case{150, 1.5}, Case{int64_t(100) * 86400 * 365, 45.0}}) {
        SCOPED_TRACE(c.endValue);
        std::string destination = "/tmp/out/cut" + std::to_string(n++) + ".m4r";
        auto s = session(source, destination);
        // The range has to be set before the start, as a session exports once.
        s->setTimeRange(CMTimeRangeFromTimeToTime(CMTimeMake(0, 100), CMTimeMake(c.endValue, 100)));
        auto e = start(s);
        ASSERT_EQ(e->session->status(), AVAssetExportSessionStatusCompleted);
        auto back = MediaFiles::read(device_.host(destination));
        EXPECT_NEAR(back.seconds, c.expected, back.frameSeconds);
    }
}

TEST_F(ExportTest, TheCompletionRunsOnceOnTheSessionsOwnQueue) {
    auto e = start(session(tone("src.wav", 0.5), "/tmp/out/a.m4a"));
    // The handler can be checked at once because start() has waited for it.
    EXPECT_EQ(e->handlerCalls, 1);
    EXPECT_FALSE(e->handlerOnMain);
    EXPECT_EQ(e->handlerQueue, "com.apple.avfoundation.exportsession");
    // A second start does nothing: a session exports once.
    e->session->exportAsynchronouslyWithCompletionHandler([e] { e->handlerCalls++; });
    EXPECT_EQ(e->handlerCalls, 1);
    EXPECT_EQ(e->session->status(), AVAssetExportSessionStatusCompleted);
}

TEST_F(ExportTest, FailuresEndFailedWithAnErrorAndLeaveNoFile) {
    device_.write("/tmp/out/taken.m4a", "older file");
    device_.write("/var/mobile/Media/notes.mp3", "not audio at all");
    device_.copyIn(TestDevice::fixture("video-only.m4a"), "/var/mobile/Media/silent.m4a");
    std::string good = tone("good.wav", 0.5);
    struct Case {
        const char* what;
        std::string source, destination, type;
    };
    // Each case spoils one thing and keeps the rest usable: the good source goes with the bad
    // destinations and the bad type, and the bad sources go with free destinations. A failure
    // therefore points to the cause named in the case.
    for (const Case& c : {Case{"a file at the output", good, "/tmp/out/taken.m4a", AVFileTypeAppleM4A},
                          Case{"no source", "/var/mobile/Media/none.wav", "/tmp/out/1.m4a", AVFileTypeAppleM4A},
                          Case{"unreadable source", "/var/mobile/Media/notes.mp3", "/tmp/out/2.m4a", AVFileTypeAppleM4A},
                          Case{"no audio", "/var/mobile/Media/silent.m4a", "/tmp/out/3.m4a", AVFileTypeAppleM4A},
                          Case{"no folder", good, "/tmp/missing/4.m4a", AVFileTypeAppleM4A},
                          Case{"other file type", good, "/tmp/out/5.mov", "com.apple.quicktime-movie"}}) {
        SCOPED_TRACE(c.what);
        auto s = session(c.source, c.destination);
        s->setOutputFileType(c.type);
        auto e = start(s);
        // Failures arrive through the same completion as successes, exactly once, with the error
        // already set on the session.
        EXPECT_EQ(e->statusInHandler, AVAssetExportSessionStatusFailed);
        EXPECT_EQ(e->handlerCalls, 1);
        ASSERT_TRUE(e->session->error());
        EXPECT_FALSE(e->session->error()->localizedDescription().empty());
    }
    // The file that was there before is the only name left, so the failed exports removed whatever
    // they had begun to write. Its contents are compared below to show that it was not
    // overwritten.
    EXPECT_EQ(names("/tmp/out"), std::vector<std::string>{"taken.m4a"});
    std::ifstream kept(device_.host("/tmp/out/taken.m4a"));
    std::stringstream text;
    text << kept.rdbuf();
    EXPECT_EQ(text.str(), "older file");
}

TEST_F(ExportTest, CancelEndsAHeldOrWaitingExportCancelledWithoutAFile) {
    // Switched on before the start, otherwise the short export could complete before it is
    // cancelled.
    AVAssetExportSession::setHoldsExports(true);
    // Does not wait, since a held export does not call its handler and the wait would run out.
    auto held = start(session(tone("src.wav", 1), "/tmp/out/held.m4a"), false);
    // Held in "exporting"; the export is not work in hand, so this wait lets the clock run.
    while (held->session->status() != AVAssetExportSessionStatusExporting) Clock::shared().sleepFor(0.01);
    // This wait is meant to time out: it shows that the handler has not run while the export is
    // held.
    EXPECT_NE(waitForHandler(), 0);
    held->session->cancelExport();
    // Cancelling is what brings the completion. It counts as an outcome of its own and not as a
    // failure, so the session has no error.
    EXPECT_EQ(waitForHandler(), 0);
    EXPECT_EQ(held->statusInHandler, AVAssetExportSessionStatusCancelled);
    EXPECT_FALSE(held->session->error());

    // Released, a held export completes.
    auto released = start(session(tone("src.wav", 1), "/tmp/out/released.m4a"), false);
    while (released->session->status() != AVAssetExportSessionStatusExporting) Clock::shared().sleepFor(0.01);
    // Clearing the switch also lets go of an export that is already being held, not just of later
    // ones.
    AVAssetExportSession::setHoldsExports(false);
    EXPECT_EQ(waitForHandler(), 0);
    EXPECT_EQ(released->statusInHandler, AVAssetExportSessionStatusCompleted);
    // The cancelled export has left neither its output nor a temporary name.
    EXPECT_EQ(names("/tmp/out"), std::vector<std::string>{"released.m4a"});
}

TEST(ExportSession, OnlyTheM4APresetAndAnAssetMakeASession) {
    // No file is created at this path: making a session does not depend on the asset being
    // readable, and an unreadable source shows up when the export runs.
    auto asset = AVAsset::assetWithURL(NSURL::fileURLWithPath("/var/mobile/a.wav"));
    EXPECT_TRUE(AVAssetExportSession::exportSessionWithAssetPresetName(asset, AVAssetExportPresetAppleM4A));
    EXPECT_FALSE(AVAssetExportSession::exportSessionWithAssetPresetName(asset, "AVAssetExportPresetPassthrough"));
    EXPECT_FALSE(AVAssetExportSession::exportSessionWithAssetPresetName(nullptr, AVAssetExportPresetAppleM4A));
    auto s = AVAssetExportSession::exportSessionWithAssetPresetName(asset, AVAssetExportPresetAppleM4A);
    EXPECT_EQ(s->status(), AVAssetExportSessionStatusUnknown);
    CMTimeRange whole = s->timeRange();
    EXPECT_EQ(CMTimeGetSeconds(whole.start), 0);
    // The default range starts at zero and has an infinite duration, so a session without a range
    // of its own exports the whole asset.
    EXPECT_TRUE(std::isinf(CMTimeGetSeconds(whole.duration)));
}

TEST(CMTimeRange, FromTimeToTimeKeepsTheFinerScale) {
    CMTimeRange r = CMTimeRangeFromTimeToTime(CMTimeMake(0, 100), CMTimeMake(2999, 100));
    EXPECT_EQ(r.duration.value, 2999);
    EXPECT_EQ(r.duration.timescale, 100);
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(r.duration), 29.99);
    // The start 1/2 is brought to the finer scale as 2/4, and 3/4 less 2/4 leaves 1/4. The result
    // keeps the scale of 4 with no rounding.
    CMTimeRange mixed = CMTimeRangeFromTimeToTime(CMTimeMake(1, 2), CMTimeMake(3, 4));
    EXPECT_EQ(mixed.duration.value, 1);
    EXPECT_EQ(mixed.duration.timescale, 4);
    // An invalid end point makes the whole range invalid instead of counting as zero.
    EXPECT_FALSE(CMTIMERANGE_IS_VALID(CMTimeRangeFromTimeToTime(kCMTimeInvalid, CMTimeMake(1, 1))));
}
