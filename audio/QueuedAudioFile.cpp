/*
 * Gives a queued file's record typed accessors over key-value storage: the queue type goes through
 * the primitive value with explicit notices around it, the tag through the general key-value
 * calls. A method table also lets the queue type be looked up by name.
 */
#include "QueuedAudioFile.h"

#include "ID3Tag.h"

std::shared_ptr<NSNumber> QueuedAudioFile::queueType() {
    willAccessValueForKey("queueType");
    auto value = cast<NSNumber>(primitiveValueForKey("queueType"));
    didAccessValueForKey("queueType");
    return value;
}

void QueuedAudioFile::setQueueType(const std::shared_ptr<NSNumber>& type) {
    // The two notices must enclose the write and name the same key as it does.
    willChangeValueForKey("queueType");
    setPrimitiveValueForKey(type, "queueType");
    didChangeValueForKey("queueType");
}

std::shared_ptr<ID3Tag> QueuedAudioFile::id3tag() { return objectForKeyAs<ID3Tag>("id3tag"); }

void QueuedAudioFile::setId3tag(const std::shared_ptr<ID3Tag>& tag) { setValueForKey(tag, "id3tag"); }

const NSObject::MethodTable* QueuedAudioFile::methodTable() const {
    static const MethodTable table = [] {
        MethodTable t;
        t.super = &NSManagedObject::managedObjectMethodTable();
        // The queue lists' section key: the queue type.
        t.methods["QueueType"] = [](NSObject* receiver, id) -> id { return static_cast<QueuedAudioFile*>(receiver)->queueType(); };
        return t;
    }();
    return &table;
}
