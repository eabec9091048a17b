#include "FrontEndServer.h"

#include <sys/random.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "Device.h"
#include "DispatchQueue.h"
#include "MediaTranscoder.h"
#include "NSData.h"
#include "NSLog.h"
#include "NSRunLoop.h"
#include "NSString.h"
#include "NSThread.h"

namespace {
const char* const kPage =
#include "FrontEndPage.inc"
    ;

std::string contentTypeOf(const std::string& path) {
    std::string ext = NSString::lowercaseString(NSString::pathExtension(path));
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "mp3") return "audio/mpeg";
    if (ext == "m4a" || ext == "m4b" || ext == "m4r" || ext == "aac") return "audio/mp4";
    if (ext == "mp4" || ext == "m4v") return "video/mp4";
    if (ext == "wav") return "audio/wav";
    if (ext == "aif" || ext == "aiff" || ext == "aifc") return "audio/aiff";
    if (ext == "caf") return "audio/x-caf";
    return "application/octet-stream";
}

void collectFiles(const nlohmann::json& node, std::set<std::string>& out) {
    static const std::set<std::string> keys = {"image", "selectedImage", "icon", "media", "contentImage"};
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (it.value().is_string() && keys.count(it.key())) {
                std::string path = it.value().get<std::string>();
                if (!path.empty() && path[0] == '/') out.insert(path);
            } else {
                collectFiles(it.value(), out);
            }
        }
    } else if (node.is_array()) {
        for (const auto& item : node) collectFiles(item, out);
    }
}
}  // namespace

const char* FrontEndServer::page() { return kPage; }

bool FrontEndServer::commandAllowed(const std::string& line, std::string& why) {
    static const std::set<std::string> touches = {"tab", "tap", "double-tap", "long-press", "accessory", "delete", "scroll",
                                                  "bar", "back", "pull", "alert", "sheet", "type", "player",
                                                  "set", "screenshot"};
    if (line.find_first_of("\r\n") != std::string::npos) {
        why = "one command per request";
        return false;
    }
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (!touches.count(command)) {
        why = command.empty() ? "no command" : "not a touch: " + command;
        return false;
    }
    if (command == "long-press") {
        std::string section, row, seconds;
        in >> section >> row >> seconds;
        if (!seconds.empty()) {
            char* end = nullptr;
            double value = std::strtod(seconds.c_str(), &end);
            if (!end || *end || !std::isfinite(value) || value < 0 || value > kLongestPress) {
                why = "a press lasts at most 5 seconds";
                return false;
            }
        }
    }
    return true;
}

FrontEndServer::FrontEndServer(Model model) : model_(std::move(model)), token_(makeToken()) {}

FrontEndServer::~FrontEndServer() { stop(); }

// 16 bytes of the system's random source; the token is never made from anything guessable.
std::string FrontEndServer::makeToken() {
    unsigned char bytes[16] = {0};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (auto& byte : bytes) byte = static_cast<unsigned char>(device());
    }
    return NSData::make(bytes, sizeof bytes)->hexadecimalString();
}

bool FrontEndServer::tokenMatches(const std::string& given, const std::string& token) {
    if (given.size() != token.size() || token.empty()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < token.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ token[i]);
    return diff == 0;
}

std::set<std::string> FrontEndServer::filesNamedBy(const std::string& screenJson) {
    std::set<std::string> files;
    auto parsed = nlohmann::json::parse(screenJson, nullptr, false);
    if (!parsed.is_discarded()) collectFiles(parsed, files);
    return files;
}

std::string FrontEndServer::screenOnMain() {
    std::string screen;
    DispatchQueue::main()->sync([&] { screen = model_.screen ? model_.screen() : "{}"; });
    return screen;
}

std::string FrontEndServer::address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

bool FrontEndServer::start(int port, std::string& error) {
    server_ = std::make_unique<httplib::Server>();
    auto& s = *server_;
    // A port that another server holds is refused: the address may be reused after an earlier
    // run, but never shared with one that is listening.
    s.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Every request carries the token, as a query parameter or the X-Velmora-Token header.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "no-referrer");
        if (closing_) {
            res.status = 503;
            res.set_content("stopping\n", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        std::string given = req.has_param("token") ? req.get_param_value("token") : req.get_header_value("X-Velmora-Token");
        if (tokenMatches(given, token_)) return httplib::Server::HandlerResponse::Unhandled;
        res.status = 403;
        res.set_content("forbidden\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    s.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Frame-Options", "DENY");
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src 'self'; "
                       "media-src 'self'; connect-src 'self'; frame-ancestors 'none'");
        res.set_content(kPage, "text/html; charset=utf-8");
    });
    s.Get("/api/screen", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(screenOnMain(), "application/json");
    });
    s.Post("/api/command", [this](const httplib::Request& req, httplib::Response& res) {
        std::string line = req.body;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::string why;
        if (!commandAllowed(line, why)) {
            res.status = 400;
            res.set_content(why + "\n", "text/plain");
            return;
        }
        std::string answer;
        DispatchQueue::main()->sync([&] { answer = model_.command ? model_.command(line) : "no driver"; });
        res.set_content(answer, "text/plain; charset=utf-8");
    });
    // Only the files the screen shows right now are served.
    s.Get("/file", [this](const httplib::Request& req, httplib::Response& res) {
        std::string path = req.get_param_value("path");
        std::string screen = screenOnMain();
        if (path.empty() || !filesNamedBy(screen).count(path)) {
            res.status = 403;
            res.set_content("not on screen\n", "text/plain");
            return;
        }
        // Audio a browser does not play reaches it decoded, so that the page plays what the app does.
        std::string host = Device::shared().hostPath(path);
        if (MediaTranscoder::browserCannotPlay(host)) {
            auto wav = MediaTranscoder::wavOf(host);
            if (!wav) {
                res.status = 415;
                return;
            }
            res.set_content(*wav, "audio/wav");
            return;
        }
        auto data = NSData::dataWithContentsOfFile(path);
        if (!data) {
            res.status = 404;
            return;
        }
        res.set_content(std::string(data->bytes().begin(), data->bytes().end()), contentTypeOf(path));
    });
    if (port == 0) {
        port_ = s.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            error = "cannot listen on 127.0.0.1";
            return false;
        }
    } else {
        if (!s.bind_to_port("127.0.0.1", port)) {
            error = "cannot listen on 127.0.0.1:" + std::to_string(port);
            return false;
        }
        port_ = port;
    }
    // A stop that came before the server runs would not reach it, and the listening thread would
    // never end: start returns once the server accepts (or has given up).
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, ended] {
        server_->listen_after_bind();
        *ended = true;
    });
    while (!server_->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return true;
}

void FrontEndServer::stop() {
    closing_ = true;
    if (!server_) return;
    if (!NSThread::isMainThread()) {
        server_->stop();
        if (thread_.joinable()) thread_.join();
        server_.reset();
        return;
    }
    // A request may be waiting for the main thread: the main queue keeps running until every
    // request in hand has ended.
    std::atomic<bool> done{false};
    std::thread stopper([this, &done] {
        server_->stop();
        if (thread_.joinable()) thread_.join();
        done = true;
        NSRunLoop::wakeMain();
    });
    while (!done) NSRunLoop::main()->runOnce(0.01);
    stopper.join();
    server_.reset();
}
