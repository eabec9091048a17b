// Messaging centres over the device's sockets: a message and its reply, the marks and peer
// checks a send needs, the size limit, and a reply that never comes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "CPDistributedMessagingCenter.h"
#include "Clock.h"
#include "LogCapture.h"
#include "MessagingCenterServer.h"
#include "MessagingSocket.h"
#include "NSArray.h"
#include "NSNumber.h"
#include "PropertyList.h"
#include "NSString.h"
#include "TestDevice.h"

namespace {
// The mark is applied to the same centre object that is handed back, so a test sends through one
// that passed both steps. Sending through centerNamed alone gives no reply, which the unmarked
// case below relies on.
std::shared_ptr<CPDistributedMessagingCenter> markedCenter(const std::string& name) {
    auto center = CPDistributedMessagingCenter::centerNamed(name);
    rocketbootstrap_distributedmessagingcenter_apply(center);
    return center;
}

// The answer holds the message name under "message" and the received dictionary, nested whole,
// under "echo". One reply therefore shows that both parts crossed the socket. The delay is left at
// its default.
MessagingCenterServer::Handler echo() {
    return [](const std::string& message, const std::shared_ptr<NSDictionary>& userInfo) {
        MessagingCenterServer::Answer answer;
        answer.reply = NSDictionary::make({{"message", NSString::make(message)}, {"echo", userInfo}});
        return answer;
    };
}
}  // namespace

TEST(MessagingCenter, AMessageGetsItsServersReply) {
    TestDevice device;
    auto server = MessagingCenterServer::start("com.example.center", echo());
    ASSERT_TRUE(server);
    // The number 7 goes out under "n", comes back inside "echo", and must still be an NSNumber
    // after being written and read twice.
    auto reply = markedCenter("com.example.center")
                     ->sendMessageAndReceiveReplyNameUserInfo("hello", NSDictionary::make({{"n", NSNumber::make(7)}}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->stringForKey("message"), "hello");
    auto echoed = cast<NSDictionary>(reply->objectForKey("echo"));
    ASSERT_TRUE(echoed);
    EXPECT_EQ(cast<NSNumber>(echoed->objectForKey("n"))->intValue(), 7);
    // The socket is a file of the device.
    EXPECT_TRUE(std::filesystem::exists(device.host("/private/var/run/messaging/com.example.center")) ||
                std::filesystem::exists(device.host("/var/run/messaging/com.example.center")));
}

TEST(MessagingCenter, WithoutAMarkOrAServerThereIsNoReply) {
    TestDevice device;
    LogCapture log;
    auto server = MessagingCenterServer::start("com.example.center", echo());
    ASSERT_TRUE(server);
    auto unmarked = CPDistributedMessagingCenter::centerNamed("com.example.center");
    EXPECT_FALSE(unmarked->sendMessageAndReceiveReplyNameUserInfo("hello", nullptr));
    // Counted straight after the unmarked send, before the other sends can log anything, so the
    // one line belongs to that send.
    EXPECT_EQ(log.count("rocketbootstrap"), 1u);
    EXPECT_FALSE(markedCenter("com.example.other")->sendMessageAndReceiveReplyNameUserInfo("hello", nullptr));
    // A centre's name becomes a file name in the messaging folder, so a name with path parts must
    // give no reply, just like an unknown one.
    EXPECT_FALSE(markedCenter("../escape")->sendMessageAndReceiveReplyNameUserInfo("hello", nullptr));
    // The name had a live server until here. With the server gone, even a marked centre gets
    // nothing.
    server.reset();
    EXPECT_FALSE(markedCenter("com.example.center")->sendMessageAndReceiveReplyNameUserInfo("hello", nullptr));
}

TEST(MessagingCenter, ASilentServerTimesOutOnTheClockAndALateReplyIsIgnored) {
    TestDevice device;
    // Declared before the server, because locals are destroyed in reverse order and the handler
    // holds a reference to this count. It is atomic so that the handler may run on another thread.
    std::atomic<int> handled{0};
    auto server = MessagingCenterServer::start("com.example.late", [&](const std::string&, const std::shared_ptr<NSDictionary>&) {
        ++handled;
        MessagingCenterServer::Answer answer;
        answer.reply = NSDictionary::make({{"late", NSNumber::make(true)}});
        // The delay lies between the two timeouts used below: 30 runs out before 100, while 200
        // leaves time for the reply.
        answer.delay = 100;
        return answer;
    });
    ASSERT_TRUE(server);
    auto center = markedCenter("com.example.late");
    center->setReplyTimeout(30);
    double start = Clock::shared().now();
    // The main thread's wait moves the manual clock when nothing is in hand.
    EXPECT_FALSE(center->sendMessageAndReceiveReplyNameUserInfo("hello", nullptr));
    // The elapsed time must fall in the range from 30 up to but not including 100. Below 30 the
    // send gave up early; at 100 or more it waited for the reply instead of its own timeout.
    EXPECT_GE(Clock::shared().now() - start, 30);
    EXPECT_LT(Clock::shared().now() - start, 100);
    // The message did reach the handler, so the empty result comes from the missing reply and not
    // from a failed send.
    EXPECT_EQ(handled.load(), 1);
    // A reply in time arrives.
    center->setReplyTimeout(200);
    // The same centre is used again, so a timeout must leave it able to send.
    auto reply = center->sendMessageAndReceiveReplyNameUserInfo("hello", nullptr);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(cast<NSNumber>(reply->objectForKey("late"))->boolValue());
}

TEST(MessagingCenter, FramesOverTheLimitOrNotDictionariesAreRefused) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    struct Case {
        const char* what;
        // Each frame starts with a four-byte length, most significant byte first. 04 00 00 01 is
        // 67108865, one byte over 64 MiB; 00 00 00 10 announces 16 bytes where only 3 follow. The
        // explicit count of 4 is needed because a plain C string would end at the first zero byte.
        std::string bytes;
    } cases[] = {
        {"over 64 MiB", std::string("\x04\x00\x00\x01", 4)},
        {"not a plist", std::string("\x00\x00\x00\x03", 4) + "abc"},
        {"an array", std::string()},
        {"cut short", std::string("\x00\x00\x00\x10", 4) + "abc"},
    };
    for (auto& c : cases) {
        std::string bytes = c.bytes;
        // The empty string in the table only marks this case, since its length is known once the
        // array has been serialized.
        if (bytes.empty()) {   // a well-formed frame whose root is not a dictionary
            std::string plist = PropertyList::serialize(NSArray::make({NSString::make("x")}), true);
            uint32_t n = static_cast<uint32_t>(plist.size());
            // The length is split from the top byte down: a list of 300 bytes, 0x0000012C, gets
            // the prefix 00 00 01 2C.
            bytes = std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + plist;
        }
        int sender, receiver;
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        sender = pair[0];
        receiver = pair[1];
        // The frames are a few bytes long and fit the socket's buffer, so the whole write
        // completes before anyone reads. Closing the sending side next gives the reader an end of
        // stream; without it, the short frame would leave the reader waiting for 13 more bytes.
        ASSERT_EQ(::write(sender, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::shutdown(sender, SHUT_WR);
        EXPECT_FALSE(MessagingSocket::readFrame(receiver, CPDistributedMessagingCenter::kMaximumMessageBytes)) << c.what;
        ::close(sender);
        ::close(receiver);
    }
    // And a frame at the limit's side passes.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The sending end stays open here, so the reader has to stop after the announced length and
    // must not wait for an end of stream.
    ASSERT_TRUE(MessagingSocket::writeFrame(pair[0], NSDictionary::make({{"a", NSString::make("b")}})));
    auto read = MessagingSocket::readFrame(pair[1], CPDistributedMessagingCenter::kMaximumMessageBytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stringForKey("a"), "b");
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(MessagingCenter, AServerOfAnotherUserGetsNoMessage) {
    // Only root can switch the child to another user id.
    if (::geteuid() != 0) GTEST_SKIP() << "needs to run a server as another user";
    TestDevice device;
    LogCapture log;
    ::chmod(device.root().c_str(), 0755);
    // The child gives up root before it binds, so the device's root must be open to other users
    // and this folder writable by them, or the socket file could not be created.
    std::string folder = device.host("/private/var/run/messaging");
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0777);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = folder + "/com.example.foreign";
    // The strict comparison leaves room for the closing zero byte, which the copy below includes.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int ready[2];
    // The pipe tells the parent when the child is listening. Without it the send could fail merely
    // because no socket was there yet, and the test would prove nothing.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    // The child leaves only through _exit, so it never returns into the test runner and never runs
    // the destructors of the device and the log a second time.
    if (child == 0) {
        // A foreign server: another user binds the centre and reads whatever comes.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The chain stops at the first failure, so the byte is 1 only when the socket was made,
        // bound and listening.
        char byte = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
        [[maybe_unused]] auto w = ::write(ready[1], &byte, 1);
        int client = byte ? ::accept(fd, nullptr, nullptr) : -1;
        char buffer[256];
        // The count separates the exit codes: 4 when any byte arrived, 0 when the connection
        // closed without one. Code 2 above means that the user could not be switched.
        long got = 0, n;
        while (client >= 0 && (n = ::read(client, buffer, sizeof buffer)) > 0) got += n;
        ::_exit(got > 0 ? 4 : 0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    EXPECT_FALSE(markedCenter("com.example.foreign")->sendMessageAndReceiveReplyNameUserInfo("secret", nullptr));
    // The log line shows that the send failed at the check of the server's user, not for want of a
    // server.
    EXPECT_EQ(log.count("refused a server running as uid 65534"), 1u);
    int status = 0;
    // The child reads until its client closes, so this wait ends only after the refused connection
    // has been closed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the foreign server read the message";
    ::close(ready[0]);
    ::close(ready[1]);
}
