/*
 * Implements a read-only GMime stream over an NSData by filling in the method table of a GObject
 * class. mappedDataStreamNew creates the instance, attaches the data and the caller's failure
 * flag, and sets the bounds; GMime then calls the functions below through the table. Position and
 * bounds live in the GMimeStream part, and endOf turns them into the end that reading, seeking and
 * length share.
 */
#include "MappedDataStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "NSData.h"

namespace {
// Kept behind a pointer because GObject allocates instances as raw zeroed memory and runs no C++
// constructors or destructors, which the shared_ptr needs.
struct Holder {
    std::shared_ptr<NSData> data;
    bool* failed;
};
}  // namespace

extern "C" {
typedef struct {
    // Must stay the first member: the casts between GMimeStream and this type rely on both
    // starting at the same address.
    GMimeStream parent;
    Holder* holder;
} VelmoraDataStream;

typedef struct {
    GMimeStreamClass parent_class;
} VelmoraDataStreamClass;

G_DEFINE_TYPE(VelmoraDataStream, velmora_data_stream, GMIME_TYPE_STREAM)
}

namespace {
VelmoraDataStream* self(GMimeStream* stream) { return reinterpret_cast<VelmoraDataStream*>(stream); }

gint64 endOf(GMimeStream* stream) {
    auto length = static_cast<gint64>(self(stream)->holder->data->length());
    // A bound_end of -1 means no upper bound. With 100 bytes of data, a bound of 40 ends at 40 and
    // one of 250 ends at 100.
    return stream->bound_end == -1 ? length : std::min(stream->bound_end, length);
}

ssize_t streamRead(GMimeStream* stream, char* buffer, size_t length) {
    gint64 end = endOf(stream);
    if (stream->position >= end) return 0;
    size_t n = static_cast<size_t>(std::min<gint64>(static_cast<gint64>(length), end - stream->position));
    Holder* holder = self(stream)->holder;
    // Asked before the bytes are touched. At position 90 of 100, a request for 4096 is cut to 10,
    // so the check is for 100. A failure leaves the position alone.
    if (!holder->data->canReadUpTo(static_cast<size_t>(stream->position) + n)) {
        if (holder->failed) *holder->failed = true;
        errno = EIO;
        return -1;
    }
    std::memcpy(buffer, holder->data->bytesPointer() + stream->position, n);
    stream->position += static_cast<gint64>(n);
    return static_cast<ssize_t>(n);
}

ssize_t streamWrite(GMimeStream*, const char*, size_t) {
    errno = EBADF;
    return -1;
}

int streamFlush(GMimeStream*) { return 0; }
int streamClose(GMimeStream*) { return 0; }
gboolean streamEos(GMimeStream* stream) { return stream->position >= endOf(stream); }

int streamReset(GMimeStream* stream) {
    stream->position = stream->bound_start;
    return 0;
}

gint64 streamSeek(GMimeStream* stream, gint64 offset, GMimeSeekWhence whence) {
    gint64 target = offset;
    if (whence == GMIME_STREAM_SEEK_CUR) target = stream->position + offset;
    else if (whence == GMIME_STREAM_SEEK_END) target = endOf(stream) + offset;
    // The end itself is a valid target. With an end of 100, an offset of -10 from the end gives
    // 90.
    if (target < stream->bound_start || target > endOf(stream)) {
        errno = EINVAL;
        return -1;
    }
    stream->position = target;
    return target;
}

gint64 streamTell(GMimeStream* stream) { return stream->position; }
gint64 streamLength(GMimeStream* stream) { return endOf(stream) - stream->bound_start; }

GMimeStream* streamSubstream(GMimeStream* stream, gint64 start, gint64 end) {
    Holder* holder = self(stream)->holder;
    GMimeStream* sub = mappedDataStreamNew(holder->data, holder->failed);
    // Constructs a second time to replace the bounds 0 and -1 with the requested ones. The
    // substream has its own Holder but shares the data and the failure flag.
    g_mime_stream_construct(sub, start, end);
    return sub;
}

void streamFinalize(GObject* object) {
    // Frees the holder before the parent's finalize, which must come last.
    delete reinterpret_cast<VelmoraDataStream*>(object)->holder;
    G_OBJECT_CLASS(velmora_data_stream_parent_class)->finalize(object);
}
}  // namespace

static void velmora_data_stream_class_init(VelmoraDataStreamClass* klass) {
    GMimeStreamClass* stream = GMIME_STREAM_CLASS(klass);
    stream->read = streamRead;
    stream->write = streamWrite;
    stream->flush = streamFlush;
    stream->close = streamClose;
    stream->eos = streamEos;
    stream->reset = streamReset;
    stream->seek = streamSeek;
    stream->tell = streamTell;
    stream->length = streamLength;
    stream->substream = streamSubstream;
    G_OBJECT_CLASS(klass)->finalize = streamFinalize;
}

static void velmora_data_stream_init(VelmoraDataStream* stream) { stream->holder = nullptr; }

GMimeStream* mappedDataStreamNew(const std::shared_ptr<NSData>& data, bool* failed) {
    auto* stream = static_cast<VelmoraDataStream*>(g_object_new(velmora_data_stream_get_type(), nullptr));
    stream->holder = new Holder{data, failed};
    g_mime_stream_construct(GMIME_STREAM(stream), 0, -1);
    return GMIME_STREAM(stream);
}
