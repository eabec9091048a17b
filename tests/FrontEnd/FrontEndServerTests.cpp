#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "FrontEndServer.h"
#include "NSFileManager.h"
#include "NSRunLoop.h"
#include "NSString.h"
#include "NSThread.h"
#include "TestDevice.h"
#include "WorkTracker.h"

namespace {
struct Answer {
    int status = 0;   // 0: no answer (the connection failed)
    std::string body;
    std::string contentType;
};

// A request from another thread, as the browser makes it, while the main thread runs the main
// queue (where the server reads the screen and runs the commands).
Answer request(int port, const std::string& method, const std::string& target, const std::string& body = "",
               const std::string& host = "127.0.0.1", httplib::Headers headers = {}) {
    Answer answer;
    std::atomic<bool> done{false};
    std::thread client([&] {
        httplib::Client cli(host, port);
        cli.set_connection_timeout(2);
        auto res = method == "GET" ? cli.Get(target, headers) : cli.Post(target, headers, body, "text/plain");
        if (res) answer = {res->status, res->body, res->get_header_value("Content-Type")};
        done = true;
        NSRunLoop::wakeMain();
    });
    while (!done) NSRunLoop::main()->runOnce(0.01);
    client.join();
    return answer;
}

// A server over a small model: a screen JSON the test sets, and the commands it was sent.
struct Served {
    std::string screen = R"({"tabs":null})";
    std::vector<std::string> commands;
    bool screenOnMain = true, commandsOnMain = true;
    std::unique_ptr<FrontEndServer> server;

    Served() {
        server = std::make_unique<FrontEndServer>(FrontEndServer::Model{
            [this] {
                screenOnMain = screenOnMain && NSThread::isMainThread();
                return screen;
            },
            [this](const std::string& line) {
                commandsOnMain = commandsOnMain && NSThread::isMainThread();
                commands.push_back(line);
                return line == "tap 9 9" ? std::string("error: tap 9 9: no such row") : std::string();
            }});
        std::string error;
        EXPECT_TRUE(server->start(0, error)) << error;
    }
    ~Served() { server->stop(); }
    int port() const { return server->port(); }
    std::string withToken(const std::string& target) const {
        return target + (target.find('?') == std::string::npos ? "?" : "&") + "token=" + server->token();
    }
};
}  // namespace

TEST(FrontEndServer, EveryRequestNeedsTheToken) {
    Served served;
    const std::string wrong(served.server->token().size(), '0');
    for (const std::string target : {"/", "/api/screen", "/file?path=/x.png"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(request(served.port(), "GET", target).status, 403);
        EXPECT_EQ(request(served.port(), "GET", target + std::string(target.find('?') == std::string::npos ? "?" : "&") +
                                                    "token=" + wrong).status,
                  403);
        EXPECT_EQ(request(served.port(), "GET", target + std::string(target.find('?') == std::string::npos ? "?" : "&") +
                                                    "token=").status,
                  403);
    }
    EXPECT_EQ(request(served.port(), "POST", "/api/command", "tab 1").status, 403);
    EXPECT_TRUE(served.commands.empty());

    auto page = request(served.port(), "GET", served.withToken("/"));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<title>Velmora+</title>"), std::string::npos);
    EXPECT_EQ(page.body, FrontEndServer::page());
    // The header carries it as well as the query.
    EXPECT_EQ(request(served.port(), "GET", "/api/screen", "", "127.0.0.1", {{"X-Velmora-Token", served.server->token()}}).status,
              200);
}

TEST(FrontEndServer, TheAddressIsTheLoopbackWithAFreshToken) {
    Served one, two;
    EXPECT_EQ(one.server->address(), "http://127.0.0.1:" + std::to_string(one.port()) + "/?token=" + one.server->token());
    EXPECT_EQ(one.server->token().size(), 32u);
    EXPECT_EQ(one.server->token().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(one.server->token(), two.server->token());
    EXPECT_NE(one.port(), two.port());
    // Nothing listens on another address of the machine, and a port in use is refused.
    EXPECT_EQ(request(one.port(), "GET", one.withToken("/api/screen"), "", "127.0.0.2").status, 0);
    FrontEndServer third({});
    std::string error;
    EXPECT_FALSE(third.start(one.port(), error));
    EXPECT_NE(error.find(std::to_string(one.port())), std::string::npos);
}

TEST(FrontEndServer, TheScreenIsReadOnTheMainThread) {
    Served served;
    served.screen = R"({"controller":"AppsTableViewController","tabs":{"selected":2}})";
    auto answer = request(served.port(), "GET", served.withToken("/api/screen"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, served.screen);
    EXPECT_EQ(answer.contentType, "application/json");
    EXPECT_TRUE(served.screenOnMain);
}

TEST(FrontEndServer, OnlyTheFilesOnScreenAreServed) {
    TestDevice device;
    device.write("/Applications/Icon.png", "png bytes");
    device.write("/var/mobile/Secret.plist", "secret");
    device.write("/var/mobile/Media/song.mp3", "mp3 bytes");
    device.write("/var/mobile/Media/Artwork/cover.jpg", "jpeg bytes");
    // Links resolve inside the device root, whatever they point at on the host.
    device.link("/var/mobile/Media/Artwork/host.png", "/etc/passwd");
    device.link("/var/mobile/Media/Artwork/up.png", "../../../../../../../../../../etc/passwd");
    Served served;
    served.screen = R"({"tabs":{"items":[{"image":"/Applications/Icon.png"}]},"sections":[{"rows":[{"image":""},)"
                    R"({"contentImage":"/var/mobile/Media/Artwork/cover.jpg"},{"contentImage":""},)"
                    R"({"contentImage":"/var/mobile/Media/Artwork/host.png"},{"contentImage":"/var/mobile/Media/Artwork/up.png"}]}],)"
                    R"("playback":{"media":"/var/mobile/Media/song.mp3"},"text":"/var/mobile/Secret.plist",)"
                    R"("gone":{"image":"/var/mobile/gone.png"}})";
    struct Case {
        std::string path;
        int status;
        std::string body, type;
    };
    const std::vector<Case> cases = {
        {"/Applications/Icon.png", 200, "png bytes", "image/png"},
        {"/var/mobile/Media/song.mp3", 200, "mp3 bytes", "audio/mpeg"},
        {"/var/mobile/Secret.plist", 403, "", ""},            // named, but not as a file to show
        {"/Applications/../var/mobile/Secret.plist", 403, "", ""},
        {"Applications/Icon.png", 403, "", ""},
        {"", 403, "", ""},
        {"/var/mobile/gone.png", 404, "", ""},                // shown, but not there
        {"/var/mobile/Media/Artwork/cover.jpg", 200, "jpeg bytes", "image/jpeg"},   // a row's content image
        {"/var/mobile/Media/Artwork/host.png", 404, "", ""},  // /etc/passwd of the device, which has none
        {"/var/mobile/Media/Artwork/up.png", 404, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto answer = request(served.port(), "GET", served.withToken("/file?path=" + NSString::stringByAddingPercentEscapes(c.path)));
        EXPECT_EQ(answer.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(answer.body, c.body);
            EXPECT_EQ(answer.contentType, c.type);
        }
    }
    EXPECT_EQ(FrontEndServer::filesNamedBy(served.screen),
              (std::set<std::string>{"/Applications/Icon.png", "/var/mobile/Media/song.mp3", "/var/mobile/gone.png",
                                     "/var/mobile/Media/Artwork/cover.jpg", "/var/mobile/Media/Artwork/host.png",
                                     "/var/mobile/Media/Artwork/up.png"}));
}

TEST(FrontEndServer, OnlyTouchesAreTakenAsCommands) {
    struct Case {
        std::string line;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"tab 1", true},           {"tap 0 2", true},          {"double-tap 0 2", true},  {"long-press 0 1 1.05", true},
        {"long-press 0 1", true},  {"accessory 1 0", true},    {"delete 0 0", true},      {"scroll 2 0", true},
        {"bar right", true},       {"back", true},             {"pull", true},            {"alert 1", true},
        {"sheet 0", true},         {"type 0 hello\\n", true},  {"long-press 0 1 9", false}, {"long-press 0 1 nan", false},
        {"wait 100", false},       {"idle", false},            {"quit", false},           {"resign", false},
        {"open-url file:///a", false}, {"show", false},        {"", false},               {"tap 0 1\ntap 0 2", false},
        {"tap 0 1\r", false},     {"player done", true},      {"set 1 0 on", true},      {"set 0 2 60", true},
        {"screenshot", true},      {"orientation 3", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(FrontEndServer::commandAllowed(c.line, why), c.allowed) << c.line;
        EXPECT_EQ(why.empty(), c.allowed) << c.line;
    }
}

TEST(FrontEndServer, ACommandRunsOnTheMainThreadAndAnswersItsError) {
    Served served;
    auto ok = request(served.port(), "POST", served.withToken("/api/command"), "tab 1\n");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "");
    auto failed = request(served.port(), "POST", served.withToken("/api/command"), "tap 9 9");
    EXPECT_EQ(failed.body, "error: tap 9 9: no such row");
    auto refused = request(served.port(), "POST", served.withToken("/api/command"), "wait 30");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(served.commands, (std::vector<std::string>{"tab 1", "tap 9 9"}));
    EXPECT_TRUE(served.commandsOnMain);
}

TEST(FrontEndServer, StoppingOnTheMainThreadLetsAWaitingRequestEnd) {
    Served served;
    Answer answer;
    std::atomic<bool> done{false};
    // The main thread does not run its queue until it stops the server.
    std::thread client([&] {
        httplib::Client cli("127.0.0.1", served.port());
        auto res = cli.Get(served.withToken("/api/screen"));
        if (res) answer = {res->status, res->body, ""};
        done = true;
    });
    // The request is in hand once its read of the screen waits on the main queue.
    for (int i = 0; i < 500 && WorkTracker::idle(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(WorkTracker::idle());
    EXPECT_FALSE(done);
    served.server->stop();
    client.join();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, served.screen);
    // Once stopped, nothing answers.
    EXPECT_EQ(request(served.port(), "GET", served.withToken("/api/screen")).status, 0);
}

TEST(FrontEndServer, AudioABrowserCannotPlayIsServedDecodedToWAV) {
    TestDevice device;
    device.copyIn(TestDevice::fixture("tone.aiff"), "/var/mobile/Media/tone.aiff");
    device.copyIn(TestDevice::fixture("tone.caf"), "/var/mobile/Media/tone.caf");
    device.copyIn(TestDevice::fixture("tone.wav"), "/var/mobile/Media/tone.wav");
    device.write("/var/mobile/Media/broken.aif", std::string("FORM\0\0\0\4AIFF", 12) + "not a sound");
    Served served;
    struct Case {
        std::string path;
        int status;
        bool decoded;   // a WAV made from the file, not the file's own bytes
    };
    const std::vector<Case> cases = {
        {"/var/mobile/Media/tone.aiff", 200, true},
        {"/var/mobile/Media/tone.caf", 200, true},
        {"/var/mobile/Media/tone.wav", 200, false},
        {"/var/mobile/Media/broken.aif", 415, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        served.screen = R"({"playback":{"media":")" + c.path + R"("}})";
        auto answer = request(served.port(), "GET", served.withToken("/file?path=" + NSString::stringByAddingPercentEscapes(c.path)));
        ASSERT_EQ(answer.status, c.status);
        if (c.status != 200) continue;
        EXPECT_EQ(answer.contentType, "audio/wav");
        ASSERT_GT(answer.body.size(), 44u);
        EXPECT_EQ(answer.body.substr(0, 4), "RIFF");
        EXPECT_EQ(answer.body.substr(8, 8), "WAVEfmt ");
        if (c.decoded) {
            // One second of the 8 kHz mono tone as 16-bit samples, and nothing written beside it.
            EXPECT_NEAR(static_cast<double>(answer.body.size() - 44), 16000.0, 400.0);
        }
    }
    EXPECT_EQ(NSFileManager::defaultManager()->contentsOfDirectoryAtPath("/var/mobile/Media").size(), 4u);
}
