#include "TrovixApp.h"

#include "TrovixFile.h"

std::vector<std::shared_ptr<TrovixFile>> TrovixApp::trovixFiles() { return objectsForToManyKeyAs<TrovixFile>("trovixFiles"); }

void TrovixApp::setTrovixFiles(const std::vector<std::shared_ptr<TrovixFile>>& files) {
    std::vector<std::shared_ptr<NSManagedObject>> objects(files.begin(), files.end());
    setObjectsForToManyKey(objects, "trovixFiles");
}

void TrovixApp::addTrovixFilesObject(const std::shared_ptr<TrovixFile>& file) { addObjectForToManyKey(file, "trovixFiles"); }

void TrovixApp::removeTrovixFilesObject(const std::shared_ptr<TrovixFile>& file) { removeObjectForToManyKey(file, "trovixFiles"); }

std::shared_ptr<NSNumber> TrovixApp::searchComplete() {
    willAccessValueForKey("searchComplete");
    auto value = cast<NSNumber>(primitiveValueForKey("searchComplete"));
    didAccessValueForKey("searchComplete");
    return value;
}

void TrovixApp::setSearchComplete(const std::shared_ptr<NSNumber>& value) {
    willChangeValueForKey("searchComplete");
    setPrimitiveValueForKey(value, "searchComplete");
    didChangeValueForKey("searchComplete");
}

std::shared_ptr<NSNumber> TrovixApp::foundInSearch() {
    willAccessValueForKey("foundInSearch");
    auto value = cast<NSNumber>(primitiveValueForKey("foundInSearch"));
    didAccessValueForKey("foundInSearch");
    return value;
}

void TrovixApp::setFoundInSearch(const std::shared_ptr<NSNumber>& value) {
    willChangeValueForKey("foundInSearch");
    setPrimitiveValueForKey(value, "foundInSearch");
    didChangeValueForKey("foundInSearch");
}

int TrovixApp::caseInsensitiveCompare(const std::shared_ptr<TrovixApp>& other) {
    return NSString::caseInsensitiveCompare(appName().value_or(""), other ? other->appName().value_or("") : "");
}

const NSObject::MethodTable* TrovixApp::methodTable() const {
    static const MethodTable table = [] {
        MethodTable t;
        t.super = &NSManagedObject::managedObjectMethodTable();
        t.methods["caseInsensitiveCompare:"] = [](NSObject* receiver, id other) -> id {
            auto self = static_cast<TrovixApp*>(receiver);
            return NSNumber::make(self->caseInsensitiveCompare(cast<TrovixApp>(other)));
        };
        return t;
    }();
    return &table;
}
