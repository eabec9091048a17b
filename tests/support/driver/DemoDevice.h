#pragma once
// The demo device of scripts/make-demo-device, made with this build's run-time libraries in a
// temporary folder and removed again with the object:
//
//     DemoDevice demo;                              // or DemoDevice demo({"--model", "iPad6,11"})
//     VelmoraRun run(demo.root(), "wait 2.1\nalert 1\nidle\nshow\nquit\n");
//
// The script takes about ten seconds, so the first device of a process with given options is
// kept aside as it was made and every device asked for is a fresh copy of it (cp -a): a test may
// change its device freely. Throws with the script's output when the script fails.
#include <string>
#include <vector>

class DemoDevice {
public:
    explicit DemoDevice(const std::vector<std::string>& options = {});
    ~DemoDevice();
    DemoDevice(const DemoDevice&) = delete;
    DemoDevice& operator=(const DemoDevice&) = delete;

    const std::string& root() const { return root_; }
    // The host path of a device path, its links resolved inside the device as the device
    // resolves them ("/var" is a link to "/private/var" there).
    std::string host(const std::string& devicePath) const;

private:
    std::string folder_;   // holds the device root
    std::string root_;
};
