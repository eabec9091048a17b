/*
 * Finds the sender by reading the accounts property list from disk at each call, so a changed file
 * takes effect without a restart.
 */
#include "MailAccounts.h"

#include "MailAddresses.h"
#include "NSArray.h"
#include "NSDictionary.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSString.h"
#include "PropertyList.h"

std::string MailAccount::display() const { return fullName.empty() ? address : fullName + " <" + address + ">"; }

std::optional<MailAccount> MailAccounts::sender() {
    // A missing file simply means no account and is not logged.
    if (!NSFileManager::defaultManager()->fileExistsAtPath(kAccountsPath)) return std::nullopt;
    std::shared_ptr<NSDictionary> root;
    try {
        root = cast<NSDictionary>(PropertyList::readFile(kAccountsPath));
    } catch (const NSException&) {
    }
    auto accounts = root ? cast<NSArray>(root->objectForKey("Accounts")) : nullptr;
    if (!accounts) {
        NSLog("Mail accounts: %@ is not a dictionary with an Accounts array", std::string(kAccountsPath));
        return std::nullopt;
    }
    for (const auto& item : *accounts) {
        auto entry = cast<NSDictionary>(item);
        if (!entry) continue;
        auto address = MailAddresses::mailbox(entry->stringForKey("Address"));
        // Skips an entry whose address holds no mailbox or several, and tries the next one.
        if (!address) continue;
        return MailAccount{*address, entry->stringForKey("FullName")};
    }
    return std::nullopt;
}
