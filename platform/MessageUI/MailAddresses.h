#pragma once
// Addresses as a person types them ("friend@example.org", "A Friend <friend@example.org>, b@c.d"),
// parsed by the MIME library.
#include <optional>
#include <string>
#include <vector>

class MailAddresses {
public:
    // The addresses of the mailboxes in the text, in order; empty when none parse.
    static std::vector<std::string> mailboxes(const std::string& text);
    // The one address of a text that holds exactly one mailbox.
    static std::optional<std::string> mailbox(const std::string& text);
    // Starts the MIME library once for the process.
    static void initLibrary();
};
