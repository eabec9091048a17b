#include "TrovixFile.h"

int TrovixFile::caseInsensitiveCompare(const std::shared_ptr<TrovixFile>& other) {
    return NSString::caseInsensitiveCompare(fileName().value_or(""), other ? other->fileName().value_or("") : "");
}

const NSObject::MethodTable* TrovixFile::methodTable() const {
    static const MethodTable table = [] {
        MethodTable t;
        t.super = &NSManagedObject::managedObjectMethodTable();
        t.methods["caseInsensitiveCompare:"] = [](NSObject* receiver, id other) -> id {
            auto self = static_cast<TrovixFile*>(receiver);
            return NSNumber::make(self->caseInsensitiveCompare(cast<TrovixFile>(other)));
        };
        return t;
    }();
    return &table;
}
