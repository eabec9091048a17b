#include "TrovixDataModel.h"

#include <mutex>

#include "AudioApp.h"
#include "AudioFile.h"
#include "ID3Tag.h"
#include "NSManagedObject+FirstLetter.h"
#include "QueuedAudioFile.h"

namespace {
template <class T> NSEntityDescription::Factory factory() {
    return [] { return std::static_pointer_cast<NSManagedObject>(std::make_shared<T>()); };
}
using A = NSAttributeDescription;
using R = NSRelationshipDescription;
}  // namespace

void TrovixDataModel::registerModel() {
    static std::once_flag once;
    std::call_once(once, [] {
        NSManagedObjectFirstLetter::load();
        NSManagedObjectModel::registerModel(kName, [] { return make(); });
    });
}

std::shared_ptr<NSManagedObjectModel> TrovixDataModel::make() {
    auto trovixApp = NSEntityDescription::make("TrovixApp", "TrovixApp", factory<TrovixApp>(), "", true);
    trovixApp->addAttribute(A::make("appName", NSAttributeType::String));
    trovixApp->addAttribute(A::make("bundleID", NSAttributeType::String));
    trovixApp->addAttribute(A::make("searchComplete", NSAttributeType::Boolean));
    trovixApp->addAttribute(A::make("foundInSearch", NSAttributeType::Boolean));   // no default: nil until the search sets it
    trovixApp->addRelationship(R::make("trovixFiles", "TrovixFile", "trovixApp", true, NSDeleteRule::Cascade));
    trovixApp->addRelationship(R::make("queuedTrovixFiles", "QueuedTrovixFile", "trovixApp", true, NSDeleteRule::Nullify));

    auto audioApp = NSEntityDescription::make("AudioApp", "AudioApp", factory<AudioApp>(), "TrovixApp");

    auto genericFile = NSEntityDescription::make("GenericTrovixFile", "GenericTrovixFile", factory<GenericTrovixFile>(), "", true);
    // Indexed: the queue looks files up by name.
    auto fileName = A::make("fileName", NSAttributeType::String);
    fileName->setIndexed(true);
    genericFile->addAttribute(fileName);

    auto trovixFile = NSEntityDescription::make("TrovixFile", "TrovixFile", factory<TrovixFile>(), "GenericTrovixFile", true);
    trovixFile->addAttribute(A::make("fileRelativePath", NSAttributeType::String));
    trovixFile->addAttribute(A::make("locationType", NSAttributeType::Integer16));
    trovixFile->addRelationship(R::make("trovixApp", "TrovixApp", "trovixFiles", false, NSDeleteRule::Nullify));

    auto audioFile = NSEntityDescription::make("AudioFile", "AudioFile", factory<AudioFile>(), "TrovixFile");
    audioFile->addRelationship(R::make("id3tag", "ID3Tag", "audioFile", false, NSDeleteRule::Cascade));

    auto queuedFile = NSEntityDescription::make("QueuedTrovixFile", "QueuedTrovixFile", factory<QueuedTrovixFile>(), "GenericTrovixFile");
    queuedFile->addAttribute(A::make("filePath", NSAttributeType::String));
    queuedFile->addAttribute(A::make("queueType", NSAttributeType::Integer16));
    queuedFile->addRelationship(R::make("trovixApp", "TrovixApp", "queuedTrovixFiles", false, NSDeleteRule::Nullify));

    auto queuedAudioFile = NSEntityDescription::make("QueuedAudioFile", "QueuedAudioFile", factory<QueuedAudioFile>(), "QueuedTrovixFile");
    queuedAudioFile->addRelationship(R::make("id3tag", "ID3Tag", "queuedAudioFile", false, NSDeleteRule::Cascade));

    auto tag = NSEntityDescription::make("ID3Tag", "ID3Tag", factory<ID3Tag>());
    for (const char* text : {"title", "album", "artist", "genre", "year", "artworkFile", "composer", "recordedDate", "copyright",
                             "keySignature", "timeSignature", "lyricist", "comments", "sourceEncoder", "encodingApplication",
                             "channelLayout", "isrc", "subtitle"})
        tag->addAttribute(A::make(text, NSAttributeType::String));
    tag->addAttribute(A::make("approxDuration", NSAttributeType::Double));
    tag->addAttribute(A::make("noArtwork", NSAttributeType::Boolean));
    tag->addAttribute(A::make("trackNumber", NSAttributeType::Integer32));
    tag->addAttribute(A::make("totalTracks", NSAttributeType::Integer32));
    tag->addAttribute(A::make("tempo", NSAttributeType::Double));
    tag->addAttribute(A::make("bitRate", NSAttributeType::Integer32));
    tag->addAttribute(A::make("sourceBitRate", NSAttributeType::Integer32));
    tag->addRelationship(R::make("audioFile", "AudioFile", "id3tag", false, NSDeleteRule::Nullify));
    tag->addRelationship(R::make("queuedAudioFile", "QueuedAudioFile", "id3tag", false, NSDeleteRule::Nullify));

    auto model = NSManagedObjectModel::make();
    model->setName(kName);
    model->setEntities({trovixApp, audioApp, genericFile, trovixFile, audioFile, queuedFile, queuedAudioFile, tag});
    return model;
}
