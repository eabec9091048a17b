#pragma once
// The scripted driver: starts the app and works its screens as a person would, one command a
// line (see docs/driver.md), with the main run loop on the manual clock. A command that
// cannot apply prints one error line naming it, and the run goes on.
#include <iosfwd>
#include <memory>
#include <string>

class NSDictionary;

class Driver {
public:
    // The application delegate's class, by the name it is registered under.
    explicit Driver(std::string delegateClassName) : delegateClassName_(std::move(delegateClassName)) {}

    // Starts the app as UIApplicationMain would, without running the loop; then runs what
    // start-up posted. False when the delegate class is unknown.
    bool launch(std::shared_ptr<NSDictionary> launchOptions = nullptr);
    // Runs one command line. `show` writes its JSON line to out. Answers "" when the command
    // applied, else the error line ("error: COMMAND: why"), which is written to out as well.
    std::string execute(const std::string& line, std::ostream& out);
    // Runs the lines of in until `quit` or the end; answers the process's exit status.
    int run(std::istream& in, std::ostream& out);
    bool hasQuit() const { return quit_; }

    // The whole of `velmora --drive FILE`: FILE is a path or "-" for standard input. The
    // manual clock must be in place before any thread starts.
    static int runScript(const std::string& file, const std::string& delegateClassName);

private:
    std::string perform(const std::string& command, const std::string& rest, std::ostream& out);
    std::string delegateClassName_;
    bool quit_ = false;
};
