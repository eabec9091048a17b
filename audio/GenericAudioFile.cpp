/*
 * Reads and writes the tag under the same "id3tag" key as AudioFile.
 */
#include "GenericAudioFile.h"

#include "ID3Tag.h"

std::shared_ptr<ID3Tag> GenericAudioFile::id3tag() { return objectForKeyAs<ID3Tag>("id3tag"); }

void GenericAudioFile::setId3tag(const std::shared_ptr<ID3Tag>& tag) { setValueForKey(tag, "id3tag"); }
