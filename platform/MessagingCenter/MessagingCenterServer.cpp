/*
 * Serves one messaging centre: an acceptor thread takes connections and gives each its own worker,
 * which reads a message, runs the handler and sends the answer now, later or not at all. The mutex
 * guards the set of open connections, through which the destructor reaches workers blocked on a
 * socket. Handlers may run at the same time on several threads, so state they share needs its own
 * locking.
 */
#include "MessagingCenterServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "CPDistributedMessagingCenter.h"
#include "Clock.h"
#include "Device.h"
#include "MessagingSocket.h"
#include "NSFileManager.h"
#include "NSString.h"
#include "WorkTracker.h"

std::unique_ptr<MessagingCenterServer> MessagingCenterServer::start(const std::string& name, Handler handler) {
    NSFileManager::defaultManager()->createDirectoryAtPath(CPDistributedMessagingCenter::kFolder, true, 0755);
    int listener = MessagingSocket::listenOn(CPDistributedMessagingCenter::kFolder, name);
    if (listener < 0) return nullptr;
    return std::unique_ptr<MessagingCenterServer>(new MessagingCenterServer(name, listener, std::move(handler)));
}

MessagingCenterServer::MessagingCenterServer(std::string name, int listener, Handler handler)
    : name_(std::move(name)), listener_(listener), handler_(std::move(handler)) {
    // Set up before the thread starts, as the loop reads wake_. If the pipe cannot be made, the
    // loop polls in short turns instead.
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    acceptor_ = std::thread([this] { acceptLoop(); });
}

MessagingCenterServer::~MessagingCenterServer() {
    // Set before the wake byte, so the loop sees it when poll returns. The acceptor is joined
    // first, after which no connection or worker can be added.
    stopping_ = true;
    if (wake_[1] >= 0) {
        char byte = 0;
        [[maybe_unused]] auto written = ::write(wake_[1], &byte, 1);
    }
    if (acceptor_.joinable()) acceptor_.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    }
    Clock::shared().notify();   // a delayed answer stops waiting
    // The mutex must be free here, since each worker takes it to finish.
    for (auto& worker : workers_) worker.join();
    ::close(listener_);
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
    NSFileManager::defaultManager()->removeItemAtPath(CPDistributedMessagingCenter::socketPath(name_));
}

void MessagingCenterServer::acceptLoop() {
    while (!stopping_) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // With the pipe, poll sleeps until a connection or the wake byte; without it, it returns
        // every 50 ms so that stopping_ is seen.
        int rc = ::poll(watched, wake_[0] >= 0 ? 2 : 1, wake_[0] >= 0 ? -1 : 50);
        if (rc < 0 && errno != EINTR) return;
        if (stopping_) return;
        if (rc <= 0 || !(watched[0].revents & POLLIN)) continue;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        // Inserted before the worker exists, so the worker's erase finds it and the destructor can
        // shut it down.
        connections_.insert(fd);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void MessagingCenterServer::serve(int fd) {
    // The exchange is work in hand, except while the answer waits on the clock and while a
    // silent answer waits for the client to give up.
    WorkTracker::begin();
    bool holding = true;
    auto message = MessagingSocket::readFrame(fd, CPDistributedMessagingCenter::kMaximumMessageBytes);
    if (message) {
        Answer answer;
        try {
            answer = handler_(message->stringForKey("name"), cast<NSDictionary>(message->objectForKey("userInfo")));
        } catch (const std::exception&) {
            // A handler that throws is treated as giving no reply: the client is told "later" and
            // then hears nothing.
            answer = {};
        }
        // Tells the client to stop holding its clock. An immediate reply skips this byte and
        // starts with kReply.
        if (!answer.reply || answer.delay > 0) MessagingSocket::writeByte(fd, MessagingSocket::kLater);
        if (answer.delay > 0 && answer.reply) {
            // A delay of 2 at clock time 10 waits until 12, or less when the server stops.
            double until = Clock::shared().now() + answer.delay;
            Clock::shared().waitUntil([this] { return stopping_.load(); }, until);
        }
        if (answer.reply && !stopping_) {
            unsigned char received = 0;
            if (MessagingSocket::writeByte(fd, MessagingSocket::kReply) && MessagingSocket::writeFrame(fd, answer.reply))
                MessagingSocket::readByte(fd, received, MessagingSocket::kExchangeTimeoutMs);
        } else {
            // Also reached when stopping cut a delay short. holding keeps the end of the work from
            // being counted twice.
            WorkTracker::end();
            holding = false;
            unsigned char ignored;
            MessagingSocket::readByte(fd, ignored, -1);   // silent: until the client gives up
        }
    }
    if (holding) WorkTracker::end();
    // Erase and close share one lock, so the destructor cannot shut down a descriptor number that
    // was closed and given to something else.
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.erase(fd);
    ::close(fd);
}
