// The structure pre-scan against the MIME library it protects: from the bytes the scan lets
// through, the library never builds more parts or containers than the scan allowed.
#include "MessageAdapter.h"
#include "MimeStructure.h"

#include <gmime/gmime.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype kParts = 8;
constexpr qsizetype kContainers = 4;

struct Built {
    qsizetype objects = 0;
    qsizetype containers = 0;
};

void Count(GMimeObject* object, Built& built) {
    if (!object)
        return;
    ++built.objects;
    if (GMIME_IS_MULTIPART(object)) {
        ++built.containers;
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            Count(g_mime_multipart_get_part(multipart, i), built);
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        ++built.containers;
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner)
            Count(g_mime_message_get_mime_part(inner), built);
    }
}

// The options the message reader gives the library.
GMimeParserOptions* ReaderOptions() {
    static GMimeParserOptions* options = [] {
        g_mime_init();
        GMimeParserOptions* o = g_mime_parser_options_new();
        static const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
        g_mime_parser_options_set_fallback_charsets(o, fallback);
        g_mime_parser_options_set_address_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_parameter_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_rfc2047_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        return o;
    }();
    return options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView entity(reinterpret_cast<const char*>(data), qsizetype(size));
    const MimeStructureLimit limit =
        LimitMimeStructure(entity, kParts, kContainers, ContentTypeBoundary);
    if (limit.readable < 0 || limit.readable > entity.size() ||
        limit.cut == (limit.readable == entity.size()))
        std::abort();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(entity.data(), size_t(limit.readable));
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeObject* top = g_mime_parser_construct_part(parser, ReaderOptions());
    Built built;
    Count(top, built);
    // Each object is the top one, a message's own part or the part after a delimiter.
    if (built.containers > kContainers || built.objects > 1 + kContainers + kParts)
        std::abort();
    if (top)
        g_object_unref(top);
    g_object_unref(parser);
    g_object_unref(stream);
    return 0;
}
