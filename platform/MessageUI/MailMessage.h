#pragma once
// A mail as the composer holds it, and its writing as an RFC 5322 message with MIME (GMime),
// CRLF line ends: From, To, Cc, Subject, Date (the process clock's), Message-ID, MIME-Version,
// then multipart/mixed with the body (its charset named) and each attachment in base64 with its
// MIME type and file name. Every header is written by the MIME library from values and parsed
// addresses; attachments are streamed from their data (a mapping is never copied whole).
#include <memory>
#include <string>
#include <vector>

#include "MailAccounts.h"

class NSData;

struct MailAttachment {
    std::shared_ptr<NSData> data;
    std::string mimeType;
    std::string fileName;
};

struct MailMessage {
    MailAccount from;
    std::string to, cc, subject, body;
    bool bodyIsHTML = false;
    std::vector<MailAttachment> attachments;

    // Writes the message into a new .eml file of the folder (a device path; made when missing):
    // under a temporary name first, then renamed. Answers the new file's device path, or ""
    // with the cause in why; nothing is left behind on failure.
    std::string writeToFolder(const std::string& folder, std::string& why) const;
};
