#pragma once
// The device's mail accounts: /var/mobile/Library/Mail/Accounts.plist, a dictionary whose
// "Accounts" array holds dictionaries with "Address" (and optionally "FullName"). Read at each
// call; the first account whose address parses is the sender.
#include <optional>
#include <string>

struct MailAccount {
    std::string address;
    std::string fullName;
    // "Full Name <address>", or the address alone.
    std::string display() const;
};

class MailAccounts {
public:
    static constexpr const char* kAccountsPath = "/var/mobile/Library/Mail/Accounts.plist";
    static constexpr const char* kOutboxPath = "/var/mobile/Library/Mail/Outbox";
    static constexpr const char* kDraftsPath = "/var/mobile/Library/Mail/Drafts";
    // Nullopt when there is no usable account; a file that is there but malformed is logged.
    static std::optional<MailAccount> sender();
};
