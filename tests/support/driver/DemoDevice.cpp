/*
 * Makes throwaway copies of a scripted device folder and resolves device paths inside them. The
 * first request for a given option list runs the script, and its result stays in a process-wide
 * table; a DemoDevice then copies that original into a folder of its own. The script and the copy
 * both go through one fork-and-exec helper, whose log becomes the text of the exception on
 * failure. A copy goes with its object, the originals at process exit.
 */
#include "DemoDevice.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string temporaryFolder(const char* name) {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and the zero that ends a C
    // string has to be added by hand.
    buffer.push_back(0);
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary folder");
    return buffer.data();
}

// Runs the command (an absolute program path) with its output in the log file; its exit status.
int run(std::vector<std::string> words, const std::string& logPath) {
    std::vector<char*> argv;
    // These pointers lead into the strings of words, so words must not change between here and the
    // exec.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit skips the static destructors. A plain exit in the child would run the one of
        // Originals and delete folders the parent still uses.
        if (log < 0) ::_exit(126);
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    // A child ended by a signal counts as -1, so callers need only compare with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// The devices made by the script in this process, by their options; removed at exit.
class Originals {
public:
    ~Originals() {
        std::error_code ignored;
        for (const auto& [options, folder] : folders_) fs::remove_all(folder, ignored);
    }
    // The root of the device made with these options, made now when there is none yet.
    std::string root(const std::vector<std::string>& options) {
        // Held while the script runs, so a second thread asking for the same options waits and
        // finds the finished device instead of making another.
        std::lock_guard<std::mutex> lock(mutex_);
        // The key is the exact list: the same options in another order make another original.
        auto found = folders_.find(options);
        if (found != folders_.end()) return found->second + "/device";
        std::string folder = temporaryFolder("velmora-demo");
        std::vector<std::string> words = {std::string(VELMORA_SOURCE_DIR) + "/scripts/make-demo-device", folder + "/device",
                                          "--libs", VELMORA_DEVICE_LIBS};
        words.insert(words.end(), options.begin(), options.end());
        std::string log = folder + "/make.log";
        if (run(words, log) != 0) {
            // The log lies inside the folder, so it is read before the folder is removed.
            std::string text = readAll(log);
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            throw std::runtime_error("scripts/make-demo-device failed:\n" + text);
        }
        // Entered only after success: a failed script leaves no entry, and the next request runs
        // it again.
        folders_.emplace(options, folder);
        return folder + "/device";
    }

private:
    std::mutex mutex_;
    std::map<std::vector<std::string>, std::string> folders_;
};

Originals& originals() {
    static Originals kept;
    return kept;
}

}  // namespace

DemoDevice::DemoDevice(const std::vector<std::string>& options) {
    std::string original = originals().root(options);
    folder_ = temporaryFolder("velmora-device");
    root_ = folder_ + "/device";
    // root_ does not exist yet, so cp makes it the copy itself rather than putting the original
    // inside it. With -a, links stay links.
    if (run({"/bin/cp", "-a", original, root_}, folder_ + "/copy.log") != 0) {
        std::string text = readAll(folder_ + "/copy.log");
        // The destructor does not run for an object whose constructor throws, so the folder is
        // removed here.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        throw std::runtime_error("cannot copy the demo device:\n" + text);
    }
}

std::string DemoDevice::host(const std::string& devicePath) const {
    // Walks the path one name at a time; an absolute link starts again at the device root.
    std::vector<std::string> pending;
    for (const auto& part : fs::path(devicePath)) pending.push_back(part.string());
    // Reversed so that the next name is at the back, where names can be taken off and the names of
    // a link's target put on top.
    std::reverse(pending.begin(), pending.end());
    fs::path done = "/";
    for (int links = 0; !pending.empty();) {
        std::string name = pending.back();
        pending.pop_back();
        if (name == "/" || name.empty() || name == ".") continue;
        if (name == "..") {
            // The parent of "/" is "/" again, so ".." cannot climb above the device root.
            done = done.parent_path();
            continue;
        }
        fs::path next = done / name;
        std::error_code error;
        // A name that is missing or no link is taken as it stands, so the path of a file yet to be
        // made resolves too. After 40 links the rest are taken as plain names, which ends a circle
        // of links.
        if (!fs::is_symlink(root_ + next.string(), error) || ++links > 40) {
            done = next;
            continue;
        }
        fs::path target = fs::read_symlink(root_ + next.string(), error);
        // With /var linked to /private/var, "/var/mobile" restarts at "/" with private, var and
        // mobile pending. A relative target goes on from the link's own folder, which done still
        // holds.
        if (target.is_absolute()) done = "/";
        std::vector<std::string> parts;
        for (const auto& part : target) parts.push_back(part.string());
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    }
    return root_ + done.string();
}

DemoDevice::~DemoDevice() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}
