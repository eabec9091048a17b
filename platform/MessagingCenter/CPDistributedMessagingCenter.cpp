/*
 * Sends a named message to the process serving a centre and blocks until its reply. A send
 * connects, checks the user the peer runs as, writes one frame and reads a step byte: either the
 * reply follows at once, or the server says it comes later and a reader thread takes over while
 * the caller waits on the process clock. The marking by rocketbootstrap and the timeout are kept
 * per object.
 */
#include "CPDistributedMessagingCenter.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <thread>

#include "Clock.h"
#include "Device.h"
#include "MessagingSocket.h"
#include "NSLog.h"
#include "NSString.h"
#include "WorkTracker.h"

namespace {
// The variable exists for its initializer, which registers the class during static initialization.
[[maybe_unused]] const bool registered = [] {
    ClassRegistry::registerClass(std::make_shared<CPDistributedMessagingCenterClass>());
    return true;
}();

// Root, or on a device folder the owner of the device root, which stands in for root there.
bool trustedServer(unsigned uid) {
    if (uid == 0) return true;
    auto& device = Device::shared();
    if (!device.isMapped()) return false;
    struct stat info {};
    return ::stat(device.root().c_str(), &info) == 0 && info.st_uid == uid;
}
}  // namespace

CPDistributedMessagingCenterClass::CPDistributedMessagingCenterClass()
    : Class("CPDistributedMessagingCenter", nullptr) {}

std::shared_ptr<CPDistributedMessagingCenter> CPDistributedMessagingCenterClass::centerNamed(const std::string& name) {
    // Makes a new object at each call, so a timeout or bootstrap mark set on one centre does not
    // carry over to another of the same name.
    return std::make_shared<CPDistributedMessagingCenter>(name);
}

std::shared_ptr<CPDistributedMessagingCenter> CPDistributedMessagingCenter::centerNamed(const std::string& name) {
    auto cls = cast<CPDistributedMessagingCenterClass>(NSClassFromString("CPDistributedMessagingCenter"));
    // Goes through the class object's virtual method, so a class registered under this name can
    // supply its own centres.
    return cls ? cls->centerNamed(name) : nullptr;
}

std::string CPDistributedMessagingCenter::socketPath(const std::string& name) { return std::string(kFolder) + "/" + name; }

std::shared_ptr<NSDictionary> CPDistributedMessagingCenter::sendMessageAndReceiveReplyNameUserInfo(
    const std::string& message, const std::shared_ptr<NSDictionary>& userInfo) {
    if (!bootstrapApplied_) {
        NSLog("CPDistributedMessagingCenter %@: the server cannot be reached without rocketbootstrap", name_);
        return nullptr;
    }
    int fd = MessagingSocket::connectTo(kFolder, name_);
    if (fd < 0) return nullptr;
    auto uid = MessagingSocket::peerUid(fd);
    // Checked before anything is written, so a refused peer sees neither the message nor its user
    // info.
    if (!uid || !trustedServer(*uid)) {
        NSLog("CPDistributedMessagingCenter %@: refused a server running as uid %@", name_,
              uid ? std::to_string(*uid) : std::string("unknown"));
        ::close(fd);
        return nullptr;
    }
    // While the server answers at once the exchange is work in hand, so the clock waits for it;
    // a server that says its reply comes later is waited for on the clock.
    WorkTracker::begin();
    unsigned char step = 0;
    bool sent = MessagingSocket::writeFrame(fd, NSDictionary::make({{"name", NSString::make(message)}, {"userInfo", userInfo}})) &&
                MessagingSocket::readByte(fd, step, MessagingSocket::kExchangeTimeoutMs);
    if (sent && step == MessagingSocket::kReply) {
        auto reply = MessagingSocket::readFrame(fd, kMaximumMessageBytes);
        if (reply) MessagingSocket::writeByte(fd, MessagingSocket::kReceived);
        WorkTracker::end();
        ::close(fd);
        return reply;
    }
    // Ended before the long wait: while this send counted as work in hand, the clock would be held
    // back and a delay or timeout on it could not run out.
    WorkTracker::end();
    if (!sent || step != MessagingSocket::kLater) {
        ::close(fd);
        return nullptr;
    }
    struct Reply {
        std::atomic<bool> done{false};
        std::mutex mutex;
        std::shared_ptr<NSDictionary> dictionary;
    };
    // Shared with the reader thread, which fills it in.
    auto reply = std::make_shared<Reply>();
    std::thread reader([fd, reply] {
        unsigned char next = 0;
        std::shared_ptr<NSDictionary> dictionary;
        // Has no time limit of its own; it ends on a byte, on the server closing, or on the
        // shutdown below. In the last two cases dictionary stays null.
        if (MessagingSocket::readByte(fd, next, -1) && next == MessagingSocket::kReply)
            dictionary = MessagingSocket::readFrame(fd, kMaximumMessageBytes);
        {
            std::lock_guard<std::mutex> lock(reply->mutex);
            reply->dictionary = std::move(dictionary);
        }
        reply->done = true;
        Clock::shared().notify();
        // Sent only after done is set and the clock notified, because the server keeps its own
        // work in hand until this byte arrives or its wait runs out.
        MessagingSocket::writeByte(fd, MessagingSocket::kReceived);
    });
    // A timeout of 5 set at clock time 100 gives a deadline of 105; a negative one, the default,
    // means no deadline.
    double deadline = replyTimeout_ >= 0 ? Clock::shared().now() + replyTimeout_ : std::numeric_limits<double>::infinity();
    bool answered = Clock::shared().waitUntil([&] { return reply->done.load(); }, deadline);
    // Wakes a reader still blocked on the socket, without which join could hang. The descriptor is
    // closed only after the join, so the reader never uses a reused number.
    if (!answered) ::shutdown(fd, SHUT_RDWR);
    reader.join();
    ::close(fd);
    std::lock_guard<std::mutex> lock(reply->mutex);
    // A reply that slips in after the deadline is dropped, so a timed-out send gives nil.
    return answered ? reply->dictionary : nullptr;
}


void rocketbootstrap_distributedmessagingcenter_apply(const std::shared_ptr<CPDistributedMessagingCenter>& center) {
    if (center) center->setBootstrapApplied(true);
}
