/*
 * Starts the velmora executable as a child process and follows it through files and an optional
 * socket. The constructor prepares the script or socket and the command line before the fork; the
 * child sends its output to two files in the run's folder, which the parent can read again at any
 * time. Interactive runs get further commands over the socket, and closing it is how the driver
 * learns that no more will come. status_ holds -1 until the process is reaped, and the methods
 * that wait, signal or clean up rely on it.
 */
#include "VelmoraRun.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "DriverOutput.h"

namespace fs = std::filesystem;

namespace {
std::string readAll(const std::string& path) {
    // A file that cannot be opened reads as "", which covers a child that has not yet created its
    // output.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A command name looked up on PATH before the fork: the child of a process with threads only
// opens, duplicates and execs.
std::string programPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    // execv does not search PATH itself, so the lookup is done here.
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
    return name;
}
}  // namespace

std::string VelmoraRun::executable() { return VELMORA_EXECUTABLE; }

VelmoraRun::VelmoraRun(const std::string& deviceRoot, const std::string& script, const Options& options) {
    std::string pattern = (fs::temp_directory_path() / "velmora-run-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a folder for a velmora run");
    folder_ = buffer.data();
    std::string scriptPath = options.interactive ? std::string("-") : folder_ + "/drive.txt";
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the child starts.
    if (!options.interactive) std::ofstream(scriptPath, std::ios::binary) << script;
    // An interactive run reads a socket: a write after it has gone fails instead of raising SIGPIPE.
    int ends[2] = {-1, -1};
    // Close-on-exec keeps the parent's end out of the new program. If the child held it too,
    // closing it in the parent would not end the child's input.
    if (options.interactive && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("cannot make the input of a velmora run");

    std::vector<std::string> words = options.prefix;
    for (const char* word : {VELMORA_EXECUTABLE, "--device"}) words.emplace_back(word);
    words.push_back(deviceRoot);
    words.emplace_back("--drive");
    words.push_back(scriptPath);
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    // This is the prefix's command when there is one, otherwise velmora. It is replaced before
    // argv takes pointers into the strings.
    words[0] = programPath(words[0]);
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string outPath = folder_ + "/stdout", errPath = folder_ + "/stderr";

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start velmora");
    if (pid_ == 0) {
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit leaves the parent's exit handlers and buffered output alone, which the forked
        // child has copies of.
        if (out < 0 || err < 0) ::_exit(126);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The duplicate on descriptor 0 does not inherit close-on-exec, so it survives the exec
        // while both original ends close.
        if (ends[1] >= 0) ::dup2(ends[1], 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The parent gives up the child's end, so that sending fails once the child has gone. The
    // first commands then go the same way as later ones.
    if (options.interactive) {
        ::close(ends[1]);
        input_ = ends[0];
        send(script);
    }
}

bool VelmoraRun::send(const std::string& commands) {
    // A socket may take only part of the data, so the loop goes on from the first byte not yet
    // sent.
    for (size_t at = 0; input_ >= 0 && at < commands.size();) {
        ssize_t n = ::send(input_, commands.data() + at, commands.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += size_t(n);
    }
    return input_ >= 0;
}

nlohmann::json VelmoraRun::showAfter(const std::string& commands, double limitSeconds) {
    // Counted before sending, so the new screen is the one at this index: after two earlier shows
    // it is seen[2].
    size_t before = shows().size();
    std::string text = commands;
    // Without the line end, "idle" and the added "show" would run together as "idleshow".
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (!send(text + "show\n")) return nullptr;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (std::chrono::steady_clock::now() < until) {
        // Only whole lines: the show being written is read once its line has ended.
        std::string out = output();
        // With no line end yet, rfind gives npos, and npos + 1 wraps to 0: the text is empty and
        // nothing is parsed.
        auto seen = DriverOutput::shows(out.substr(0, out.rfind('\n') + 1));
        if (seen.size() > before) return seen[before];
        if (ended()) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
}

void VelmoraRun::endInput() {
    if (input_ >= 0) ::close(input_);
    // Makes a second call harmless and lets send report false from now on.
    input_ = -1;
}

VelmoraRun::~VelmoraRun() {
    endInput();
    // The process is killed and reaped before its folder is removed, so it is no longer writing
    // there.
    if (pid_ > 0 && status_ == -1) kill(SIGKILL);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

bool VelmoraRun::ended() {
    // A process can be reaped only once, so the kept status answers later calls.
    if (status_ != -1) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = status;
    return true;
}

bool VelmoraRun::finish(double limitSeconds) {
    endInput();
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!ended()) {
        if (std::chrono::steady_clock::now() >= until) {
            // Set before the kill, so the run counts as timed out however the process then ends.
            timedOut_ = true;
            kill(SIGKILL);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !timedOut_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

void VelmoraRun::kill(int signal) {
    // A reaped pid may belong to another process by now, so no signal is sent after the end.
    if (ended()) return;
    ::kill(pid_, signal);
    // Waits without a time limit, so the signal has to be one that ends the process.
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) status_ = status;
}

std::string VelmoraRun::describe() const {
    std::string how;
    // The order matters: -1 is no real wait status to decode, and a timed-out run also ended by a
    // signal, so both are tested before the wait macros.
    if (status_ == -1) how = "still running";
    else if (timedOut_) how = "killed after the time limit";
    else if (WIFEXITED(status_)) how = "exit status " + std::to_string(WEXITSTATUS(status_));
    else if (WIFSIGNALED(status_)) how = "ended by signal " + std::to_string(WTERMSIG(status_));
    std::string text = log();
    if (text.size() > 4000) text = "..." + text.substr(text.size() - 4000);
    return "velmora: " + how + "\n--- its log:\n" + text;
}

std::string VelmoraRun::output() const { return readAll(folder_ + "/stdout"); }

std::string VelmoraRun::log() const { return readAll(folder_ + "/stderr"); }

std::vector<nlohmann::json> VelmoraRun::lines() const { return DriverOutput::lines(output()); }

std::vector<nlohmann::json> VelmoraRun::shows() const { return DriverOutput::shows(output()); }

std::vector<std::string> VelmoraRun::errors() const { return DriverOutput::errors(output()); }
