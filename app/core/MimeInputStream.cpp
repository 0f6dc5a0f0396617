/*
 * Subclasses the library's memory stream so that each read can be shortened before the parent
 * class copies the bytes. The class init replaces the read method, the read method picks a length
 * with ReadLength, and NewMimeInputStream builds an instance over its own copy of the data.
 */
#include "MimeInputStream.h"

#include <gmime/gmime.h>

#include <cstring>

namespace {

struct QorLineReadStream {
    GMimeStreamMem parent;
};

struct QorLineReadStreamClass {
    GMimeStreamMemClass parentClass;
};

} // namespace

G_DEFINE_TYPE(QorLineReadStream, qor_line_read_stream, GMIME_TYPE_STREAM_MEM)

namespace {

// How much of the `len` bytes at `data` a read gives when more follow them.
std::size_t ReadLength(const char* data, std::size_t len) {
    // When a LF lies among the bytes, the read ends just after the last one: for "ab\ncd" it gives
    // 3 bytes.
    if (const void* lf = memrchr(data, '\n', len))
        return std::size_t(static_cast<const char*>(lf) - data) + 1;
    // One line longer than the read: end it where the rest can start no delimiter.
    for (std::size_t n = len; n > 1; --n) {
        if (data[n] != '-' && data[n] != '\n' && data[n - 1] != '\r')
            return n;
    }
    return len;
}

ssize_t ReadToALineEnd(GMimeStream* stream, char* buf, std::size_t len) {
    GMimeStreamMem* mem = GMIME_STREAM_MEM(stream);
    if (mem->buffer) {
        // A bound end of -1 means the stream runs to the end of the buffer.
        const gint64 end = stream->bound_end != -1 ? stream->bound_end : gint64(mem->buffer->len);
        // Only a read that stops short of the end is shortened; the last read takes whatever
        // remains, unchanged.
        if (len > 0 && gint64(len) < end - stream->position)
            len = ReadLength(reinterpret_cast<const char*>(mem->buffer->data) + stream->position,
                             len);
    }
    return GMIME_STREAM_CLASS(qor_line_read_stream_parent_class)->read(stream, buf, len);
}

} // namespace

static void qor_line_read_stream_class_init(QorLineReadStreamClass* klass) {
    GMIME_STREAM_CLASS(klass)->read = ReadToALineEnd;
}

static void qor_line_read_stream_init(QorLineReadStream*) {}

GMimeStream* NewMimeInputStream(const char* data, std::size_t size) {
    auto* stream =
        static_cast<GMimeStream*>(g_object_new(qor_line_read_stream_get_type(), nullptr));
    // A start of 0 and an end of -1 leave the stream unbounded over the whole buffer.
    g_mime_stream_construct(stream, 0, -1);
    GMimeStreamMem* mem = GMIME_STREAM_MEM(stream);
    mem->buffer = g_byte_array_sized_new(guint(size));
    g_byte_array_append(mem->buffer, reinterpret_cast<const guint8*>(data), guint(size));
    // The stream owns the copied buffer and frees it along with itself.
    mem->owner = TRUE;
    return stream;
}
