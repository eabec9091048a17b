#pragma once
// The catalogue's model "TrovixDataModel", defined in code: apps, found files, queued files
// and tags, with their inheritance, relationships, inverses and delete rules.
//   AudioApp (TrovixApp): appName, bundleID, searchComplete, foundInSearch (no default);
//       trovixFiles -> TrovixFile (cascade; inverse trovixApp);
//       queuedTrovixFiles -> QueuedTrovixFile (nullify: the queue keeps its files, without app).
//   GenericTrovixFile (abstract): fileName.
//   TrovixFile (abstract): fileRelativePath, locationType; trovixApp -> TrovixApp.
//   AudioFile (TrovixFile): id3tag -> ID3Tag (cascade).
//   QueuedTrovixFile: filePath, queueType; trovixApp -> TrovixApp (not among its trovixFiles).
//   QueuedAudioFile (QueuedTrovixFile): id3tag -> ID3Tag (cascade).
//   ID3Tag: the tag fields; audioFile, queuedAudioFile (inverses, nullify).
#include <memory>

#include "NSManagedObjectModel.h"

class TrovixDataModel {
public:
    static constexpr const char* kName = "TrovixDataModel";
    // Registers the model under its name (and the derived keys its lists use); idempotent.
    static void registerModel();
    static std::shared_ptr<NSManagedObjectModel> make();
};
