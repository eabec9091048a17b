// Mail of one large attachment: the composer's Send (from the tap to the renamed message in the
// Outbox) against base64 -w 76 of the same file into a file, and the growth of the anonymous
// resident memory from attaching the file to the written message.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "MFMailComposeViewController.h"
#include "NSData.h"
#include "NSFileManager.h"
#include "NSRunLoop.h"
#include "NSThread.h"
#include "TestDevice.h"

namespace {
class Quiet : public NSObject, public MFMailComposeViewControllerDelegate {
public:
    long result = -1;
    void mailComposeControllerDidFinishWithResultError(MFMailComposeViewController*, MFMailComposeResult r,
                                                       const std::shared_ptr<NSError>&) override {
        result = r;
    }
};

// RssAnon of /proc/self/status, in MiB.
double anonymousMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "RssAnon:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        std::string rest;
        std::getline(status, rest);
    }
    return 0;
}

void writeRandom(const std::string& host, size_t size) {
    std::mt19937_64 random(7);
    std::vector<uint64_t> block(1 << 17);
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (size_t written = 0; written < size;) {
        for (auto& v : block) v = random();
        size_t n = std::min(size - written, block.size() * sizeof(uint64_t));
        if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) std::abort();
        written += n;
    }
    ::close(fd);
}
}  // namespace

int main() {
    NSThread::markMainThread();
    const size_t size = static_cast<size_t>(Bench::size(128, 1)) << 20;
    TestDevice device;
    device.writePlist("/var/mobile/Library/Mail/Accounts.plist",
                      "<dict><key>Accounts</key><array><dict><key>Address</key><string>me@example.org</string></dict></array></dict>");
    device.mkdirs("/var/mobile/Media");
    std::string host = device.host("/private/var/mobile/Media/big.m4a");
    writeRandom(host, size);

    std::string baselineOut = device.host("/tmp/big.b64");
    std::string command = "base64 -w 76 '" + host + "' > '" + baselineOut + "'";
    double baseline = Bench::bestOf(3, [&] {
        if (std::system(command.c_str()) != 0) std::abort();
    });

    auto fm = NSFileManager::defaultManager();
    double growth = 0;
    double send = 1e300;   // the fastest run; each run prepares its own composer
    int runs = Bench::quick() ? 1 : 3;
    for (int i = 0; i < runs; ++i) {
        fm->removeItemAtPath("/var/mobile/Library/Mail/Outbox");
        double before = anonymousMiB();
        auto data = NSData::dataWithContentsOfFileOptionsError("/var/mobile/Media/big.m4a", NSDataReadingMappedIfSafe, nullptr);
        auto listener = std::make_shared<Quiet>();
        auto composer = MFMailComposeViewController::make();
        composer->setMailComposeDelegate(listener);
        composer->setToRecipients({"friend@example.org"});
        composer->setSubject("big.m4a");
        composer->setMessageBodyIsHTML("File sent using Velmora+\n", true);
        composer->addAttachmentDataMimeTypeFileName(data, "audio/mp4", "big.m4a");
        double seconds = Bench::bestOf(1, [&] {
            composer->sendTapped();
            NSRunLoop::main()->runUntilIdle(600);
        });
        if (listener->result != 2) std::abort();
        send = std::min(send, seconds);
        growth = std::max(growth, anonymousMiB() - before);
    }
    Bench::figure("mail.send_ratio", send / baseline);
    Bench::figure("mail.anon_memory_mib", growth);
    return 0;
}
