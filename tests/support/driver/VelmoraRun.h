#pragma once
// The real velmora executable of this build, started on a device folder with a driver script,
// as a person starts it: `velmora --device ROOT --drive SCRIPT`.
//
//     VelmoraRun run(device.root(), "wait 2.1\nalert 1\nidle\nshow\nquit\n");
//     ASSERT_TRUE(run.finish()) << run.describe();      // ended by itself with status 0
//     auto screens = run.shows();                       // the `show` lines as JSON
//     EXPECT_EQ(screens.back()["controller"], "AppsTableViewController");
//
// The script, the standard output and the standard error (the app's log) are kept in a folder
// of the run's own, never in the device, and removed with the object. A run still going when
// the object goes is killed. Options run it under another command (setpriv, ...) or give it more
// arguments.
//
// A test that changes the device between two commands drives the run as it goes instead: with
// `interactive` the script is only the first commands (`--drive -`), and showAfter sends more and
// waits for the screen after them:
//
//     VelmoraRun run(demo.root(), "wait 2.1\nalert 1\nidle\nalert 0\nidle\n", {.interactive = true});
//     auto apps = run.showAfter("tap 4 0\nidle");       // the screen once these have run
//     std::filesystem::remove(demo.host("/usr/lib/libapplist.dylib"));
//     auto pulled = run.showAfter("pull\nidle");
//     run.send("quit\n");
//     ASSERT_TRUE(run.finish()) << run.describe();
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class VelmoraRun {
public:
    struct Options {
        std::vector<std::string> prefix = {};      // the command line velmora runs under, e.g. {"setpriv", "...", "--"}
        std::vector<std::string> arguments = {};   // after --device ROOT --drive SCRIPT
        bool interactive = false;                  // commands go on through send() and showAfter()
    };

    VelmoraRun(const std::string& deviceRoot, const std::string& script) : VelmoraRun(deviceRoot, script, Options()) {}
    VelmoraRun(const std::string& deviceRoot, const std::string& script, const Options& options);
    ~VelmoraRun();
    VelmoraRun(const VelmoraRun&) = delete;
    VelmoraRun& operator=(const VelmoraRun&) = delete;

    pid_t pid() const { return pid_; }
    // Interactive runs: writes commands (lines) to the driver; false when the run has gone.
    bool send(const std::string& commands);
    // Sends the commands and a `show`, and answers that show once it has come (null when the
    // run ended first or nothing came within limitSeconds of real time).
    nlohmann::json showAfter(const std::string& commands, double limitSeconds = 60);
    // Ends the driver's input: it stops after the commands sent.
    void endInput();
    // Whether the process has ended (it is reaped then); never waits.
    bool ended();
    // Waits for the end (an interactive run's input is ended first), killing the process after
    // limitSeconds of real time; true when it exited by itself with status 0.
    bool finish(double limitSeconds = 300);
    // Sends the signal and waits for the end.
    void kill(int signal);
    // The wait status once ended (see waitpid), -1 before.
    int status() const { return status_; }
    bool timedOut() const { return timedOut_; }
    // How it ended and the end of its log, for a failure message.
    std::string describe() const;

    std::string output() const;   // standard output so far
    std::string log() const;      // standard error so far
    std::vector<nlohmann::json> lines() const;   // shows and error lines (DriverOutput::lines)
    std::vector<nlohmann::json> shows() const;   // only the `show` objects
    std::vector<std::string> errors() const;     // only the error lines

    // The executable this build runs.
    static std::string executable();

private:
    std::string folder_;
    pid_t pid_ = -1;
    int input_ = -1;   // the driver's standard input of an interactive run
    int status_ = -1;
    bool timedOut_ = false;
};
