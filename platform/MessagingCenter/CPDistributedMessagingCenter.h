#pragma once
// Named messaging centres between processes of the device: a message (a name and a user-info
// dictionary) goes to the process serving the centre, which answers with a reply dictionary.
// The centre of a name is a Unix stream socket in /var/run/messaging/ of the device. The class
// is known by name ("CPDistributedMessagingCenter") from the start of the process.
//
// A message reaches only a server running as root (or, on a device folder, as the owner of the
// device root, which stands in for root there), checked on the socket itself; any other peer
// gets nothing and is logged. A centre that rocketbootstrap was not applied to cannot reach its
// server and answers nil, as on the device.
#include <memory>
#include <string>

#include "ClassRegistry.h"
#include "NSDictionary.h"

class CPDistributedMessagingCenter : public NSObject {
public:
    static constexpr const char* kFolder = "/var/run/messaging";
    static constexpr size_t kMaximumMessageBytes = 64u << 20;

    explicit CPDistributedMessagingCenter(std::string name) : name_(std::move(name)) {}
    // The class looked up by name, then its centreNamed; nil without the class.
    static std::shared_ptr<CPDistributedMessagingCenter> centerNamed(const std::string& name);

    // Sends the message and blocks until the reply; nil when there is no reply (no server, a
    // refused peer, an unmarked centre, a broken or oversized reply, or the timeout passed).
    std::shared_ptr<NSDictionary> sendMessageAndReceiveReplyNameUserInfo(const std::string& message,
                                                                       const std::shared_ptr<NSDictionary>& userInfo);
    // How long (on the process clock) a send waits for its reply; without one it waits until the
    // server answers or closes.
    void setReplyTimeout(double seconds) { replyTimeout_ = seconds; }

    const std::string& name() const { return name_; }
    bool bootstrapApplied() const { return bootstrapApplied_; }
    void setBootstrapApplied(bool applied) { bootstrapApplied_ = applied; }

    // The device path of a centre's socket.
    static std::string socketPath(const std::string& name);
    std::string className() const override { return "CPDistributedMessagingCenter"; }

private:
    std::string name_;
    bool bootstrapApplied_ = false;
    double replyTimeout_ = -1;
};

class CPDistributedMessagingCenterClass : public Class {
public:
    CPDistributedMessagingCenterClass();
    virtual std::shared_ptr<CPDistributedMessagingCenter> centerNamed(const std::string& name);
};

// rocketbootstrap: lets the centre reach servers outside the sandbox (marks it).
void rocketbootstrap_distributedmessagingcenter_apply(const std::shared_ptr<CPDistributedMessagingCenter>& center);
