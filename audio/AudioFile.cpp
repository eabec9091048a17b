/*
 * Stores the tag record under the key "id3tag" of the managed object.
 */
#include "AudioFile.h"

#include "ID3Tag.h"

std::shared_ptr<ID3Tag> AudioFile::id3tag() { return objectForKeyAs<ID3Tag>("id3tag"); }

void AudioFile::setId3tag(const std::shared_ptr<ID3Tag>& tag) { setValueForKey(tag, "id3tag"); }
