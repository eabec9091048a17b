#pragma once
// A queued audio file (entity "QueuedAudioFile"): its queue type and its own tag record. The
// key "QueueType" gives queueType (the queue lists' section key).
#include "QueuedTrovixFile.h"

class ID3Tag;

class QueuedAudioFile : public QueuedTrovixFile {
public:
    // 0 song, 1 ringtone, 2 alert tone, 3 podcast, 4 audiobook (hand-written accessors).
    std::shared_ptr<NSNumber> queueType();
    void setQueueType(const std::shared_ptr<NSNumber>& type);
    std::shared_ptr<ID3Tag> id3tag();
    void setId3tag(const std::shared_ptr<ID3Tag>& tag);

    std::string className() const override { return "QueuedAudioFile"; }

protected:
    const MethodTable* methodTable() const override;
};
