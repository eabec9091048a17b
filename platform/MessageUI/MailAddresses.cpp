/*
 * Extracts plain mailbox addresses from typed text with GMime, dropping display names. Both the
 * sender's account and the form's Send button depend on what is accepted here.
 */
#include "MailAddresses.h"

#include <gmime/gmime.h>

#include <mutex>

void MailAddresses::initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

std::vector<std::string> MailAddresses::mailboxes(const std::string& text) {
    initLibrary();
    std::vector<std::string> out;
    InternetAddressList* list = internet_address_list_parse(nullptr, text.c_str());
    if (!list) return out;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        // A group is skipped as a whole, its members included.
        if (!INTERNET_ADDRESS_IS_MAILBOX(address)) continue;
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        std::string a = addr ? addr : "";
        // A mailbox needs a local part and a domain.
        size_t at = a.find('@');
        // "@b.c" fails with the sign at 0, and "a@" fails because nothing follows it; "a@b"
        // passes.
        if (at == std::string::npos || at == 0 || at + 1 >= a.size()) continue;
        out.push_back(a);
    }
    // The parsed list is released here; the addresses were copied into strings before.
    g_object_unref(list);
    return out;
}

std::optional<std::string> MailAddresses::mailbox(const std::string& text) {
    auto all = mailboxes(text);
    if (all.size() != 1) return std::nullopt;
    return all.front();
}
