// JOCastle.dylib: loading it makes the class "JOCastle" known; unloading forgets it again. An
// import goes to the JODebox listener through its centre; the answer is the listener's.
#include <memory>

#include "CPDistributedMessagingCenter.h"
#include "ImportRecord.h"
#include "JOCastle.h"
#include "JODebox.h"
#include "NSArray.h"
#include "NSString.h"

namespace {
// The class object registered as "JOCastle". Each import is added to ImportRecord before it is
// sent and gets its answer afterwards, so an import that no listener answers still has an entry.
class CastleClass : public JOCastleClass {
public:
    CastleClass() : JOCastleClass("JOCastle", nullptr) {}
    bool JOImportFileWithDictionary(const std::shared_ptr<NSDictionary>& dictionary) override {
        if (!dictionary) return false;
        // The record gets a copy in which "key" reads "valid" or "invalid", so the key itself is
        // not recorded. The listener is sent the caller's own dictionary, key included, because it
        // checks the key again.
        auto shown = NSDictionary::make();
        shown->addEntriesFromDictionary(*dictionary);
        shown->setObject(NSString::make(dictionary->stringForKey("key") == JODebox::accessKey() ? "valid" : "invalid"), "key");
        auto metadata = cast<NSDictionary>(dictionary->objectForKey("metadata"));
        size_t entry = ImportRecord::add("jocastle", dictionary->stringForKey("mediaKind"),
                                         metadata ? NSString::textOf(metadata->objectForKey("title")) : "",
                                         dictionary->stringForKey("path"), shown);
        auto center = CPDistributedMessagingCenter::centerNamed(JODebox::kCenterName);
        rocketbootstrap_distributedmessagingcenter_apply(center);
        auto reply = center ? center->sendMessageAndReceiveReplyNameUserInfo(
                                  JODebox::kCastleMessageName,
                                  NSDictionary::make({{JODebox::kImporterKey, NSArray::make({dictionary})}}))
                            : nullptr;
        std::string status = reply ? reply->stringForKey(JODebox::kStatusKey) : "";
        // No centre or no reply leaves the status empty, which is recorded as "failed", as is an
        // unknown status. The caller sees only true for imported and false for the rest.
        ImportRecord::answer(entry, status == JODebox::kImported ? "imported" : status == JODebox::kRefused ? "refused" : "failed");
        return status == JODebox::kImported;
    }
};

// Compared by identity when the library unloads, not owned here.
const Class* registeredClass = nullptr;

__attribute__((constructor)) void registerCastle() {
    auto cls = std::make_shared<CastleClass>();
    registeredClass = cls.get();
    ClassRegistry::registerClass(cls);
}

__attribute__((destructor)) void unregisterCastle() {
    // A class that another registration has since put under the same name stays registered.
    if (registeredClass && ClassRegistry::lookup("JOCastle").get() == registeredClass) ClassRegistry::unregisterClass("JOCastle");
}
}  // namespace
