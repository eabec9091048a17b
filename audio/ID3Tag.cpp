/*
 * Reads and writes the artwork flag as a primitive value and looks up the two possible owners by
 * relationship key.
 */
#include "ID3Tag.h"

#include "AudioFile.h"
#include "QueuedAudioFile.h"

std::shared_ptr<NSNumber> ID3Tag::noArtwork() {
    willAccessValueForKey("noArtwork");
    auto value = cast<NSNumber>(primitiveValueForKey("noArtwork"));
    didAccessValueForKey("noArtwork");
    return value;
}

// The primitive write notifies nobody itself, so the will and did calls must stay around it.
void ID3Tag::setNoArtwork(const std::shared_ptr<NSNumber>& value) {
    willChangeValueForKey("noArtwork");
    setPrimitiveValueForKey(value, "noArtwork");
    didChangeValueForKey("noArtwork");
}

std::shared_ptr<AudioFile> ID3Tag::audioFile() { return objectForKeyAs<AudioFile>("audioFile"); }

std::shared_ptr<QueuedAudioFile> ID3Tag::queuedAudioFile() { return objectForKeyAs<QueuedAudioFile>("queuedAudioFile"); }
