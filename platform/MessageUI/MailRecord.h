#pragma once
// What the composers did, for readers of the screen: "mails" lists every finished composer in
// order; the composer on screen adds its mail to the "modal" record.
#include <memory>
#include <string>
#include <vector>

#include "MFMailComposeViewControllerDelegate.h"
#include "MailMessage.h"

class MFMailComposeViewController;

class MailRecord {
public:
    static void recordFinished(MFMailComposeResult result, const std::string& file, const MailMessage& mail,
                               const std::string& error);
    // Makes "mails" and the composer's part of "modal" readable (once).
    static void installRecords();
    // The finished mails as JSON (the "mails" record).
    static std::string finishedJSON();
    static void clearForTesting();
};
