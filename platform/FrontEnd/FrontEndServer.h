#pragma once
// Serves the screens to a person in a browser: the page, the screen model as JSON, the files
// the model shows (icons, artwork, the audio being played) and the person's touches, each
// request carrying the random token printed at start. Listens on 127.0.0.1 only.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

class FrontEndServer {
public:
    struct Model {
        // The screen as one JSON text; called on the main thread.
        std::function<std::string()> screen;
        // Runs one driver command ("tap 0 2", "alert 1", ...) on the main thread; returns the
        // error line, or "" when it applied.
        std::function<std::string(const std::string&)> command;
    };

    explicit FrontEndServer(Model model);
    ~FrontEndServer();

    // Starts listening on 127.0.0.1:port (0 picks a free port). Returns false with a message.
    bool start(int port, std::string& error);
    // Stops listening and waits for the requests in hand. Called on the main thread, it keeps
    // the main queue running meanwhile, so that a request waiting for the main thread ends.
    void stop();
    int port() const { return port_; }
    const std::string& token() const { return token_; }
    std::string address() const;   // http://127.0.0.1:PORT/?token=TOKEN

    // The device paths a screen's JSON names as files to show (keys "image", "selectedImage",
    // "icon", "media", "contentImage"): the only files the server hands out.
    static std::set<std::string> filesNamedBy(const std::string& screenJson);
    static bool tokenMatches(const std::string& given, const std::string& token);
    static std::string makeToken();
    // Whether a person's touch may be this command line: the touch commands of the driver (a
    // row's control moved with `set` too), the answers to alerts and sheets and the developer's
    // `screenshot`, one line, a press of at most kLongestPress seconds. The
    // commands that move the clock, wait, hand in URLs or end the app are refused (why says so).
    static bool commandAllowed(const std::string& line, std::string& why);
    static constexpr double kLongestPress = 5.0;
    // The page as served.
    static const char* page();

private:
    std::string screenOnMain();
    Model model_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::string token_;
    int port_ = 0;
    std::atomic<bool> closing_{false};
};
