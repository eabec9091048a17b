#pragma once
// The serving end of a messaging centre: binds the centre's socket and answers each message
// with its handler, a connection at a time on threads of its own. While a message is being
// answered it is work in hand; a delayed answer waits on the process clock.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "NSDictionary.h"

class MessagingCenterServer {
public:
    struct Answer {
        std::shared_ptr<NSDictionary> reply;   // nil: no reply is ever sent
        double delay = 0;                      // seconds of the clock before the reply goes
    };
    using Handler = std::function<Answer(const std::string& message, const std::shared_ptr<NSDictionary>& userInfo)>;

    // Serves the centre of that name; nullptr when its socket cannot be made.
    static std::unique_ptr<MessagingCenterServer> start(const std::string& name, Handler handler);
    // Stops serving: open connections are closed, the socket is removed.
    ~MessagingCenterServer();
    MessagingCenterServer(const MessagingCenterServer&) = delete;
    MessagingCenterServer& operator=(const MessagingCenterServer&) = delete;

private:
    MessagingCenterServer(std::string name, int listener, Handler handler);
    void acceptLoop();
    void serve(int fd);

    std::string name_;
    int listener_;
    int wake_[2] = {-1, -1};
    Handler handler_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::set<int> connections_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};
