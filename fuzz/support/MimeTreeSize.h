// The size of the tree the MIME library builds from an entity, read with the options the message
// reader gives it from a plain memory stream: what the structure pre-scan is checked against.
#pragma once

#include <QByteArrayView>

#include <gmime/gmime.h>

struct MimeTreeSize {
    qsizetype objects = 0;
    qsizetype containers = 0; // multiparts and message parts
};

inline void AddToMimeTreeSize(GMimeObject* object, MimeTreeSize& size) {
    if (!object)
        return;
    ++size.objects;
    if (GMIME_IS_MULTIPART(object)) {
        ++size.containers;
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            AddToMimeTreeSize(g_mime_multipart_get_part(multipart, i), size);
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        ++size.containers;
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner)
            AddToMimeTreeSize(g_mime_message_get_mime_part(inner), size);
    }
}

inline MimeTreeSize SizeOfMimeTree(QByteArrayView entity) {
    static GMimeParserOptions* const options = [] {
        g_mime_init();
        GMimeParserOptions* o = g_mime_parser_options_new();
        static const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
        g_mime_parser_options_set_fallback_charsets(o, fallback);
        g_mime_parser_options_set_address_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_parameter_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_rfc2047_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        return o;
    }();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(entity.data(), size_t(entity.size()));
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeObject* top = g_mime_parser_construct_part(parser, options);
    MimeTreeSize size;
    AddToMimeTreeSize(top, size);
    if (top)
        g_object_unref(top);
    g_object_unref(parser);
    g_object_unref(stream);
    return size;
}
