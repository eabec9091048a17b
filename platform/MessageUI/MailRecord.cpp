/*
 * Keeps a process-wide list of finished mails and serves it, together with the mail now on screen,
 * as JSON through ScreenRecords. Finished entries are copies taken when recordFinished runs and
 * are guarded by one mutex; the on-screen record is built afresh from the topmost composer at each
 * request.
 */
#include "MailRecord.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "MFMailComposeViewController.h"
#include "NSData.h"
#include "ScreenRecords.h"
#include "ScreenReport.h"
#include "UIWindow.h"

using nlohmann::json;

namespace {
std::mutex recordMutex;
// Does not lock: the caller must hold recordMutex for as long as it uses the reference. The list
// is never destroyed, so it stays usable while the process exits.
json& finished() {
    static auto* list = new json(json::array());
    return *list;
}

json attachmentsOf(const MailMessage& mail) {
    json list = json::array();
    for (const auto& a : mail.attachments)
        list.push_back({{"name", a.fileName}, {"type", a.mimeType}, {"size", a.data ? a.data->length() : 0}});
    return list;
}

std::string onScreenJSON() {
    auto window = ScreenReport::window();
    auto top = window ? window->topmostPresentedController() : nullptr;
    auto composer = std::dynamic_pointer_cast<MFMailComposeViewController>(top);
    // The JSON text null, not an empty string, stands for no composer on top, so the answer is
    // still valid JSON.
    if (!composer) return "null";
    MailMessage mail = composer->message();
    json m{{"from", mail.from.address.empty() ? json(nullptr) : json(mail.from.display())},
           {"to", mail.to},
           {"cc", mail.cc},
           {"subject", mail.subject},
           {"body", mail.body},
           {"attachments", attachmentsOf(mail)}};
    return m.dump();
}

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        ScreenRecords::setProvider("mails", [] { return MailRecord::finishedJSON(); });
        ScreenRecords::setProvider("modal:mail", [] { return onScreenJSON(); });
    });
}
}  // namespace

void MailRecord::recordFinished(MFMailComposeResult result, const std::string& file, const MailMessage& mail,
                                const std::string& error) {
    // Recording also installs the providers, so a finished mail is readable even if installRecords
    // was not called before.
    install();
    static const char* const names[] = {"cancelled", "saved", "sent", "failed"};
    // The range check guards the table index: 2 gives "sent", while 7 or a negative value gives
    // "failed".
    json entry{{"result", result >= 0 && result <= 3 ? names[result] : "failed"},
               {"file", file.empty() ? json(nullptr) : json(file)},
               {"from", mail.from.address.empty() ? json(nullptr) : json(mail.from.display())},
               {"to", mail.to},
               {"cc", mail.cc},
               {"subject", mail.subject},
               {"attachments", attachmentsOf(mail)},
               {"error", error.empty() ? json(nullptr) : json(error)}};
    std::lock_guard<std::mutex> lock(recordMutex);
    finished().push_back(entry);
}

void MailRecord::installRecords() { install(); }

std::string MailRecord::finishedJSON() {
    std::lock_guard<std::mutex> lock(recordMutex);
    return finished().dump();
}

void MailRecord::clearForTesting() {
    std::lock_guard<std::mutex> lock(recordMutex);
    // Assigning a new array keeps the value an array, so the next dump gives [] and push_back goes
    // on working.
    finished() = json::array();
}
