// The only file that includes the MIME library: GLib's headers use the word "signals", which
// Qt reserves unless its keywords are off, so nothing from here leaks into a header.
#include "MessageAdapter.h"

#include "Cp1252.h"
#include "EncodedWords.h"
#include "LenientConversion.h"
#include "MimeInputStream.h"
#include "MimeSplit.h"
#include "MimeStructure.h"
#include "PlainAddressList.h"
#include "PlainMimeValue.h"

#include <QStringDecoder>

#include <gmime/gmime.h>

#include <iconv.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Parts nested deeper than this are not taken apart further (the walk recurses per level).
constexpr int kMaxDepth = 64;
// The MIME library is handed no more of a message than holds this many containers, so that a
// crafted nesting cannot exhaust the parser's stack (it recurses per level).
constexpr int kMaxContainers = 512;
// Entities nested deeper or with more parts than this are read through the library's tree.
constexpr int kMaxTreelessDepth = 16;
constexpr int kMaxTreelessLeaves = 1000;

void InitMimeLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

template <typename T> struct GObjectPtr {
    T* p = nullptr;
    explicit GObjectPtr(T* ptr) : p(ptr) {}
    ~GObjectPtr() {
        if (p)
            g_object_unref(p);
    }
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    T* get() const { return p; }
    void reset(T* ptr) {
        if (p)
            g_object_unref(p);
        p = ptr;
    }
};

// The parser and its options, made once per thread: making them anew for every message costs
// as much as reading a short message.
struct MimeParser {
    GMimeParserOptions* options = nullptr;
    GObjectPtr<GMimeStream> emptyStream{g_mime_stream_mem_new()};
    GObjectPtr<GMimeParser> parser{g_mime_parser_new()};

    MimeParser() : options(g_mime_parser_options_new()) {
        static const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
        g_mime_parser_options_set_fallback_charsets(options, fallback);
        g_mime_parser_options_set_address_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_parameter_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_rfc2047_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    }
    ~MimeParser() { g_mime_parser_options_free(options); }
    MimeParser(const MimeParser&) = delete;
    MimeParser& operator=(const MimeParser&) = delete;

    static MimeParser& forThisThread() {
        thread_local MimeParser instance;
        return instance;
    }
};

struct GCharPtr {
    char* p = nullptr;
    explicit GCharPtr(char* ptr) : p(ptr) {}
    ~GCharPtr() { g_free(p); }
    GCharPtr(GCharPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    GCharPtr(const GCharPtr&) = delete;
    GCharPtr& operator=(const GCharPtr&) = delete;
    char* get() const { return p; }
};

QString FromUtf8(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

struct HeaderSplit {
    QByteArrayView header; // without the blank line
    QByteArrayView body;   // after the blank line
    bool truncated = false;
};

// The header ends at the first empty line (CR LF, LF alone, or CR alone followed by LF).
HeaderSplit SplitHeader(QByteArrayView raw) {
    qsizetype lineStart = 0;
    while (lineStart < raw.size() && lineStart <= MailMessage::kMaxHeaderBytes) {
        if (raw[lineStart] == '\n')
            return {raw.first(lineStart), raw.sliced(lineStart + 1)};
        if (raw[lineStart] == '\r' && lineStart + 1 < raw.size() && raw[lineStart + 1] == '\n')
            return {raw.first(lineStart), raw.sliced(lineStart + 2)};
        const qsizetype lf = raw.indexOf('\n', lineStart);
        if (lf < 0) {
            lineStart = raw.size();
            break;
        }
        lineStart = lf + 1;
    }
    if (lineStart <= MailMessage::kMaxHeaderBytes && lineStart >= raw.size())
        return {raw, {}};
    // Too long: keep whole lines up to the limit (or the limit itself when one line is longer).
    const QByteArrayView limited = raw.first(MailMessage::kMaxHeaderBytes);
    const qsizetype lastLf = limited.lastIndexOf('\n');
    return {lastLf >= 0 ? limited.first(lastLf + 1) : limited, {}, true};
}

QString JoinedMailboxes(InternetAddressList* list, int depth = 0) {
    QString out;
    if (!list || depth > 2)
        return out;
    const int n = internet_address_list_length(list);
    for (int i = 0; i < n; ++i) {
        InternetAddress* ia = internet_address_list_get_address(list, i);
        QString piece;
        if (INTERNET_ADDRESS_IS_MAILBOX(ia))
            piece = FromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)));
        else if (INTERNET_ADDRESS_IS_GROUP(ia))
            piece = JoinedMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia)),
                                    depth + 1);
        if (piece.isEmpty())
            continue;
        if (!out.isEmpty())
            out += u' ';
        out += piece;
    }
    return out;
}

QString FirstMailbox(InternetAddressList* list, int depth = 0) {
    if (!list || depth > 2)
        return {};
    const int n = internet_address_list_length(list);
    for (int i = 0; i < n; ++i) {
        InternetAddress* ia = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(ia))
            return FromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)));
        if (INTERNET_ADDRESS_IS_GROUP(ia)) {
            const QString inGroup = FirstMailbox(
                internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia)), depth + 1);
            if (!inGroup.isEmpty())
                return inGroup;
        }
    }
    return {};
}

QDateTime ToQDateTime(GDateTime* dt) {
    if (!dt)
        return {};
    const qint64 secs = g_date_time_to_unix(dt);
    const int offset = static_cast<int>(g_date_time_get_utc_offset(dt) / G_TIME_SPAN_SECOND);
    return QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, offset);
}

// Whether the MIME library can convert from a charset to UTF-8, asked once per charset name.
// The first converter of each charset stays open for the life of the process: the C library
// unloads a conversion module when its last converter closes, and loading it again for every
// text part costs more than the rest of the part's reading.
class ConverterCache {
public:
    ~ConverterCache() {
        for (const auto& [name, entry] : m_known) {
            if (entry.kept != kNone)
                iconv_close(entry.kept);
        }
    }

    bool canConvertToUtf8(const char* iconvName) {
        const std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_known.find(iconvName);
        if (found != m_known.end())
            return found->second.usable;
        GMimeFilter* probe = g_mime_filter_charset_new(iconvName, "UTF-8");
        const bool usable = probe != nullptr;
        if (probe)
            g_object_unref(probe);
        // A crafted message can name any number of charsets: a bounded number is remembered.
        if (m_known.size() < kMaxKnown)
            m_known.emplace(iconvName,
                            Known{usable, usable ? iconv_open("UTF-8", iconvName) : kNone});
        return usable;
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    static constexpr size_t kMaxKnown = 256;
    struct Known {
        bool usable = false;
        iconv_t kept = kNone; // holds the conversion module loaded; never used
    };
    std::mutex m_lock;
    std::unordered_map<std::string, Known> m_known;
};

bool CanConvertToUtf8(const char* iconvName) {
    static ConverterCache cache;
    return cache.canConvertToUtf8(iconvName);
}

bool IsUnicodeOrAscii(const char* charset) {
    if (!charset)
        return true;
    const QByteArray c = QByteArray(charset).toLower();
    return c == "utf-8" || c == "utf8" || c == "us-ascii" || c == "ascii";
}

// Appends a chunk of content to `out`, at most kMaxPartBytes in all; false once the limit is hit.
bool AppendBounded(QByteArray& out, const char* data, qsizetype n, bool* truncated) {
    const qsizetype room = MailMessage::kMaxPartBytes - out.size();
    if (n > room) {
        out.append(data, room);
        *truncated = true;
        return false;
    }
    out.append(data, n);
    return true;
}

// Decodes chunks of base64 or quoted-printable (or takes other chunks as they are) with the
// library's own decoder, at most kMaxPartBytes in all.
class ChunkDecoder {
public:
    explicit ChunkDecoder(GMimeContentEncoding encoding)
        : m_decode(encoding == GMIME_CONTENT_ENCODING_BASE64 ||
                   encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE) {
        if (m_decode)
            g_mime_encoding_init_decode(&m_state, encoding);
    }
    // False once the limit is hit.
    bool add(const char* data, qsizetype n, QByteArray& out, bool* truncated) {
        if (!m_decode)
            return AppendBounded(out, data, n, truncated);
        m_decoded.resize(qsizetype(g_mime_encoding_outlen(&m_state, size_t(n))));
        const size_t made = g_mime_encoding_step(&m_state, data, size_t(n), m_decoded.data());
        return AppendBounded(out, m_decoded.constData(), qsizetype(made), truncated);
    }

private:
    bool m_decode;
    GMimeEncoding m_state;
    QByteArray m_decoded;
};

// Whether content in this encoding is decoded by ChunkDecoder (else through filter streams).
bool DecodesInChunks(GMimeContentEncoding encoding, const char* fromCharset) {
    return !fromCharset && encoding != GMIME_CONTENT_ENCODING_UUENCODE;
}

// Reads decoded content, at most kMaxPartBytes; converts to UTF-8 on the way when a charset is
// given.
QByteArray ReadStream(GMimeStream* source, GMimeContentEncoding encoding, const char* fromCharset,
                      bool* truncated) {
    QByteArray out;
    g_mime_stream_reset(source);
    char buffer[65536];
    // Base64 and quoted-printable without a charset (most parts) are decoded without a filter
    // stream around the part.
    if (DecodesInChunks(encoding, fromCharset)) {
        ChunkDecoder decoder(encoding);
        for (;;) {
            const ssize_t n = g_mime_stream_read(source, buffer, sizeof buffer);
            if (n <= 0 || !decoder.add(buffer, n, out, truncated))
                break;
        }
        return out;
    }
    GObjectPtr<GMimeStream> filtered(g_mime_stream_filter_new(source));
    if (encoding == GMIME_CONTENT_ENCODING_BASE64 ||
        encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
        encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
        GObjectPtr<GMimeFilter> decoder(g_mime_filter_basic_new(encoding, FALSE));
        if (decoder.get())
            g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), decoder.get());
    }
    if (fromCharset) {
        GObjectPtr<GMimeFilter> convert(g_mime_filter_charset_new(fromCharset, "UTF-8"));
        if (convert.get())
            g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), convert.get());
    }
    for (;;) {
        const ssize_t n = g_mime_stream_read(filtered.get(), buffer, sizeof buffer);
        if (n <= 0 || !AppendBounded(out, buffer, n, truncated))
            break;
    }
    return out;
}

// The decoded content of a part found without the tree: its bytes as received.
class RawContent {
public:
    RawContent(QByteArrayView bytes, GMimeContentEncoding encoding)
        : m_bytes(bytes), m_encoding(encoding) {}
    QByteArray read(const char* fromCharset, bool* truncated) const {
        if (DecodesInChunks(m_encoding, fromCharset)) {
            // In slices, so that a large part needs no second buffer of its size.
            constexpr qsizetype kSlice = 65536;
            QByteArray out;
            ChunkDecoder decoder(m_encoding);
            for (qsizetype at = 0; at < m_bytes.size(); at += kSlice) {
                const qsizetype n = std::min(kSlice, m_bytes.size() - at);
                if (!decoder.add(m_bytes.data() + at, n, out, truncated))
                    break;
            }
            return out;
        }
        GObjectPtr<GMimeStream> source(
            g_mime_stream_mem_new_with_buffer(m_bytes.data(), static_cast<size_t>(m_bytes.size())));
        return ReadStream(source.get(), m_encoding, fromCharset, truncated);
    }

private:
    QByteArrayView m_bytes;
    GMimeContentEncoding m_encoding;
};

// How many bytes before a boundary line at `at` are the line end of the line before it: LF or
// CR LF, as that line ends (none when the boundary line starts the content at `from`).
qsizetype OwnLineEndBefore(QByteArrayView data, qsizetype from, qsizetype at) {
    if (at <= from || data[at - 1] != '\n')
        return 0;
    return at - 2 >= from && data[at - 2] == '\r' ? 2 : 1;
}

// How many bytes before a boundary line at `at` the library gives to it: it goes by the boundary
// line's own end (CR LF: two, else one; a last line without a line end counts as it ends).
qsizetype LibraryLineEndBefore(QByteArrayView data, qsizetype at) {
    const qsizetype lf = data.indexOf('\n', at);
    const qsizetype last = (lf < 0 ? data.size() : lf) - 1;
    return last >= at && data[last] == '\r' ? 2 : 1;
}

// The content of a part in the library's tree up to its own last line end. The library ends a
// content before a boundary by the boundary line's line end, not by the content's: a last line in
// LF before a boundary in CR LF loses its last character, a last line in CR LF before a boundary
// in LF keeps its CR. The content is a slice of the parser's input, so its end is mended there;
// nothing when it is not such a slice or ended with the input.
std::optional<QByteArrayView> ContentToItsLineEnd(GMimeStream* stream) {
    if (!GMIME_IS_STREAM_MEM(stream))
        return std::nullopt;
    const GByteArray* buffer = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    if (!buffer)
        return std::nullopt;
    const QByteArrayView data(reinterpret_cast<const char*>(buffer->data), qsizetype(buffer->len));
    const qint64 start = stream->bound_start;
    const qint64 end = stream->bound_end;
    if (start < 0 || start > data.size() || end < 0 || end >= data.size())
        return std::nullopt;
    // The boundary line starts one or two bytes after the end, as its own line end says.
    for (const qsizetype given : {1, 2}) {
        const qsizetype at = qsizetype(end) + given;
        if (at < start || at + 2 > data.size() || data[at] != '-' || data[at + 1] != '-' ||
            LibraryLineEndBefore(data, at) != given)
            continue;
        const qsizetype contentEnd =
            std::max(qsizetype(start), at - OwnLineEndBefore(data, start, at));
        return data.sliced(start, contentEnd - start);
    }
    return std::nullopt;
}

// The decoded content of a part in the library's tree.
class TreeContent {
public:
    explicit TreeContent(GMimePart* part) : m_part(part) {}
    QByteArray read(const char* fromCharset, bool* truncated) const {
        GMimeDataWrapper* wrapper = g_mime_part_get_content(m_part);
        GMimeStream* source = wrapper ? g_mime_data_wrapper_get_stream(wrapper) : nullptr;
        if (!source)
            return {};
        const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(wrapper);
        if (const std::optional<QByteArrayView> bytes = ContentToItsLineEnd(source))
            return RawContent(*bytes, encoding).read(fromCharset, truncated);
        return ReadStream(source, encoding, fromCharset, truncated);
    }

private:
    GMimePart* m_part;
};

bool IsUtf8(QByteArrayView charset) {
    return charset.compare("utf-8", Qt::CaseInsensitive) == 0 ||
           charset.compare("utf8", Qt::CaseInsensitive) == 0;
}

// Bytes in a charset that a header names, as text: converted when the charset is known (a
// sequence that makes no character becomes U+FFFD), else read as UTF-8 or Windows-1252.
QString TextFromCharset(QByteArrayView charset, QByteArrayView bytes) {
    if (IsUtf8(charset)) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        return utf8.decode(bytes);
    }
    const QByteArray name = charset.toByteArray();
    if (IsUnicodeOrAscii(name.constData()))
        return TextFromUnknownCharset(bytes);
    const char* iconvName = g_mime_charset_iconv_name(name.constData());
    std::optional<QString> text;
    if (CanConvertToUtf8(iconvName))
        text = ConvertReplacingBadSequences(iconvName, bytes);
    return text ? *std::move(text) : TextFromUnknownCharset(bytes);
}

// Header text outside encoded words, read word by word as the MIME library reads it: each word
// in the first fallback charset (UTF-8, Windows-1252) that reads it whole.
QString TextFromPlainHeader(QByteArrayView bytes) {
    QString out;
    GMimeParserOptions* options = MimeParser::forThisThread().options;
    for (qsizetype i = 0; i < bytes.size();) {
        qsizetype end = i;
        bool eightBit = false;
        const bool blank = bytes[i] == ' ' || bytes[i] == '\t';
        while (end < bytes.size() && (bytes[end] == ' ' || bytes[end] == '\t') == blank) {
            eightBit = eightBit || (uchar(bytes[end]) & 0x80);
            ++end;
        }
        const QByteArrayView word = bytes.sliced(i, end - i);
        if (!eightBit) {
            out += QLatin1StringView(word);
        } else {
            const GCharPtr text(
                g_mime_utils_decode_8bit(options, word.data(), size_t(word.size())));
            out += text.get() ? QString::fromUtf8(text.get()) : TextFromUnknownCharset(word);
        }
        i = end;
    }
    return out;
}

// The value of the last header field of that name in an object's header, as received.
const char* LastRawHeader(GMimeObject* object, const char* name) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    const char* value = nullptr;
    const int n = headers ? g_mime_header_list_get_count(headers) : 0;
    for (int i = 0; i < n; ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
        if (g_ascii_strcasecmp(g_mime_header_get_name(header), name) == 0)
            value = g_mime_header_get_raw_value(header);
    }
    return value;
}

// A stand-in for "=?" while the library reads parameters: it decodes encoded words in them
// itself, and loses the words after a padded base64 word (whose end "==?=" holds a "=?").
constexpr char kWordStart = '\x01';

// The file name of a part as the library finds it (the disposition's "filename", else the
// type's "name"), with encoded words decoded here whenever the field holds any: the library
// does not always say that it decoded some (it never does in a field it read for the tree).
// `rawField` gives the last field of a name in the part's header as received.
template <typename RawField>
QString PartFileName(GMimeContentDisposition* disposition, GMimeContentType* type,
                     const RawField& rawField, GMimeParserOptions* options) {
    const char* name =
        disposition ? g_mime_content_disposition_get_parameter(disposition, "filename") : nullptr;
    if (!name && type)
        name = g_mime_content_type_get_parameter(type, "name");
    if (!name || !*name)
        return {};
    const char* fieldName = "Content-Disposition";
    const char* paramName = "filename";
    GMimeParam* param = nullptr;
    if (disposition)
        param = g_mime_param_list_get_parameter(
            g_mime_content_disposition_get_parameters(disposition), paramName);
    if (!param || !g_mime_param_get_value(param)) {
        fieldName = "Content-Type";
        paramName = "name";
        param = type ? g_mime_param_list_get_parameter(g_mime_content_type_get_parameters(type),
                                                       paramName)
                     : nullptr;
    }
    // An extended (RFC 2231) value is the library's to read.
    if (!param || g_mime_param_get_encoding_method(param) == GMIME_PARAM_ENCODING_METHOD_RFC2231)
        return FromUtf8(name);
    const QByteArray raw = rawField(fieldName);
    if (raw.isNull() || !raw.contains("=?") || raw.contains(kWordStart))
        return FromUtf8(name);
    GCharPtr unfolded(g_mime_utils_header_unfold(raw.constData()));
    for (char* p = unfolded.get(); (p = std::strstr(p, "=?")) != nullptr;)
        *p = kWordStart;
    GMimeParamList* params = nullptr;
    GObjectPtr<GMimeContentDisposition> reDisposition(nullptr);
    GObjectPtr<GMimeContentType> reType(nullptr);
    if (std::strcmp(fieldName, "Content-Disposition") == 0) {
        reDisposition.p = g_mime_content_disposition_parse(options, unfolded.get());
        params = reDisposition.get()
                     ? g_mime_content_disposition_get_parameters(reDisposition.get())
                     : nullptr;
    } else {
        reType.p = g_mime_content_type_parse(options, unfolded.get());
        params = reType.get() ? g_mime_content_type_get_parameters(reType.get()) : nullptr;
    }
    GMimeParam* again = params ? g_mime_param_list_get_parameter(params, paramName) : nullptr;
    const char* value = again ? g_mime_param_get_value(again) : nullptr;
    if (!value || g_mime_param_get_encoding_method(again) == GMIME_PARAM_ENCODING_METHOD_RFC2231)
        return FromUtf8(name);
    QByteArray encoded(value);
    encoded.replace(kWordStart, '=');
    return DecodeEncodedWords(encoded, TextFromCharset, TextFromPlainHeader);
}

// A leaf as the message keeps it from its media type, its file name (empty for none) and for
// a text part its charset: an attachment (any part with a file name) or a text part; false for
// other parts, which are not kept.
template <typename Content>
bool FillLeaf(QString contentType, QString name, bool isText, const char* charset,
              const Content& content, MessagePart& out) {
    out.contentType = std::move(contentType);
    if (!name.isEmpty()) {
        out.kind = MessagePart::Kind::Attachment;
        out.fileName = std::move(name);
        out.content = content.read(nullptr, &out.truncated);
    } else if (isText) {
        out.kind = MessagePart::Kind::Text;
        if (IsUnicodeOrAscii(charset)) {
            out.text = TextFromUnknownCharset(content.read(nullptr, &out.truncated));
        } else {
            // The charset filter is skipped when the charset is unknown; the bytes are then
            // taken as they are.
            const char* iconvName = g_mime_charset_iconv_name(charset);
            const bool convertible = CanConvertToUtf8(iconvName);
            const QByteArray bytes =
                content.read(convertible ? iconvName : nullptr, &out.truncated);
            out.text = convertible ? QString::fromUtf8(bytes) : TextFromUnknownCharset(bytes);
        }
    } else {
        return false;
    }
    return true;
}

// The same from the library's field objects.
template <typename RawField, typename Content>
bool ReadLeaf(GMimeContentType* type, GMimeContentDisposition* disposition,
              const RawField& rawField, const Content& content, GMimeParserOptions* options,
              MessagePart& out) {
    QString contentType;
    if (type) {
        char* mimeType = g_mime_content_type_get_mime_type(type);
        contentType = FromUtf8(mimeType).toLower();
        g_free(mimeType);
    }
    const bool isText = type && g_mime_content_type_is_type(type, "text", "*");
    return FillLeaf(std::move(contentType), PartFileName(disposition, type, rawField, options),
                    isText, isText ? g_mime_content_type_get_parameter(type, "charset") : nullptr,
                    content, out);
}

// The same from plain field values (`type` null for a part without a Content-Type, which is
// text/plain): the file name is the disposition's "filename", else the type's "name".
template <typename Content>
bool ReadPlainLeaf(const PlainMimeValue* type, const PlainMimeValue* disposition,
                   const Content& content, MessagePart& out) {
    QByteArrayView name = disposition ? disposition->param("filename") : QByteArrayView();
    if (name.isNull() && type)
        name = type->param("name");
    const bool isText = !type || type->type.compare("text", Qt::CaseInsensitive) == 0;
    const QByteArray charset = type ? type->param("charset").toByteArray() : QByteArray();
    QString contentType = type ? QString::fromLatin1(type->type).toLower() + u'/' +
                                     QString::fromLatin1(type->subtype).toLower()
                               : QStringLiteral("text/plain");
    return FillLeaf(std::move(contentType), QString::fromLatin1(name), isText,
                    charset.isNull() ? nullptr : charset.constData(), content, out);
}

} // namespace

class MessageBuilder {
public:
    MessageBuilder(MailMessage& m, GMimeParserOptions* options)
        : m_message(m), m_options(options) {}

    // `content` is the top entity's content as the library was given it, `body` the message's
    // body as received.
    static void readBody(MailMessage& message, GMimeObject* top, QByteArrayView content,
                         QByteArrayView body, GMimeParserOptions* options);
    // The same from the bounded entity without the library's tree, when the entity has a plain
    // shape; false (nothing read) otherwise.
    static bool readBodyWithoutTree(MailMessage& message, QByteArrayView entity,
                                    QByteArrayView body, GMimeParserOptions* options);

    // Takes the leaf parts in document order. Parts beyond the depth limit are left out and
    // the walk goes on with their siblings; beyond the part limit it stops.
    void walk(GMimeObject* object, int depth) {
        if (!object || m_partsFull)
            return;
        if (m_message.m_parts.size() >= MailMessage::kMaxParts) {
            m_partsFull = m_message.m_partsTruncated = true;
            return;
        }
        if (depth > kMaxDepth) {
            m_message.m_partsTruncated = true;
            return;
        }
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int n = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < n; ++i)
                walk(g_mime_multipart_get_part(multipart, i), depth + 1);
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            // A forwarded message is looked into, so its attachments are checked too.
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            if (inner)
                walk(g_mime_message_get_mime_part(inner), depth + 1);
        } else if (GMIME_IS_PART(object)) {
            addLeaf(GMIME_PART(object));
        }
    }

private:
    void addLeaf(GMimePart* part) {
        GMimeObject* object = GMIME_OBJECT(part);
        const auto rawField = [object](const char* name) {
            const char* value = LastRawHeader(object, name);
            return value ? QByteArray(value) : QByteArray();
        };
        MessagePart out;
        if (ReadLeaf(g_mime_object_get_content_type(object),
                     g_mime_object_get_content_disposition(object), rawField, TreeContent(part),
                     m_options, out))
            m_message.m_parts.append(std::move(out));
    }

    MailMessage& m_message;
    GMimeParserOptions* m_options;
    bool m_partsFull = false;
};

QString TextFromUnknownCharset(QByteArrayView bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Cp1252::Decode(bytes);
}

QString MailMessage::headerText() const {
    return TextFromUnknownCharset(m_rawHeader);
}

namespace {

// One field of a plain header block: its name and the whole field as received (name, colon,
// value and folded continuation lines, each with its line end).
struct PlainField {
    QByteArrayView name;
    QByteArrayView field;
    // The value as the MIME library keeps it: everything after the colon, line ends included.
    QByteArray rawValue() const { return field.sliced(name.size() + 1).toByteArray(); }
};

bool SameFieldName(QByteArrayView name, QByteArrayView wanted) {
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// The fields the body's reading needs ("Content-Type", "Content-Transfer-Encoding", ...).
bool IsContentField(QByteArrayView name) {
    return name.size() >= 8 && SameFieldName(name.first(8), "Content-");
}

// Splits a header block into its fields when it is plain: every line a "Name:" field (the name
// printable ASCII without blanks) or a continuation line folded under one, every line ended, no
// NUL byte. Anything else (an mbox "From " line, a broken field name, a value cut by NUL) is
// left to the MIME library's own reading, which has rules of its own for such lines.
bool SplitPlainFields(QByteArrayView header, std::vector<PlainField>& fields) {
    fields.clear();
    if (header.isEmpty())
        return true;
    if (header.back() != '\n' || header.contains('\0'))
        return false;
    qsizetype fieldStart = -1;
    for (qsizetype pos = 0; pos < header.size();) {
        const qsizetype next = header.indexOf('\n', pos) + 1;
        const char first = header[pos];
        if (first == ' ' || first == '\t') {
            if (fields.empty())
                return false;
            fields.back().field = header.sliced(fieldStart, next - fieldStart);
        } else {
            qsizetype colon = pos;
            while (colon < next && header[colon] > ' ' && header[colon] < 0x7f &&
                   header[colon] != ':')
                ++colon;
            if (colon == pos || header[colon] != ':')
                return false;
            fieldStart = pos;
            fields.push_back({header.sliced(pos, colon - pos), header.sliced(pos, next - pos)});
        }
        pos = next;
    }
    return true;
}

// A header value unfolded, as the message object keeps it before decoding.
GCharPtr UnfoldedValue(const QByteArray& rawValue) {
    return GCharPtr(g_mime_utils_header_unfold(rawValue.constData()));
}

// A Content-Type or Content-Disposition value as the library's tree reads the field: unfolded,
// then its encoded words and 8-bit text decoded as in any unstructured field, then parsed.
GCharPtr TreeFieldValue(const QByteArray& rawValue, GMimeParserOptions* options) {
    const GCharPtr unfolded = UnfoldedValue(rawValue);
    return GCharPtr(unfolded.get() ? g_mime_utils_header_decode_text(options, unfolded.get())
                                   : nullptr);
}

// What the message object would hold for a plain header: the address lists of the first From
// and the first To field, the first Subject, the first Date. False when an address field cannot
// be read as a whole.
bool ReadAddressFieldsWithLibrary(const std::vector<PlainField>& fields,
                                  GMimeParserOptions* options, QString& sender, QString& to);
bool ReadSubjectAndDate(const std::vector<PlainField>& fields, QString& subject, QDateTime& date);

// The first field of a name, as a reader shows it when the header repeats it; null if none.
const PlainField* FirstField(const std::vector<PlainField>& fields, QByteArrayView name) {
    for (const PlainField& f : fields)
        if (SameFieldName(f.name, name))
            return &f;
    return nullptr;
}

// The sender and the recipients when the first From and the first To field are plain address
// lists (read without the library's address objects); false otherwise.
bool ReadPlainAddressFields(const std::vector<PlainField>& fields, QString& sender, QString& to) {
    QVarLengthArray<QByteArrayView, 8> from, recipients;
    for (const PlainField* f : {FirstField(fields, "From"), FirstField(fields, "To")}) {
        if (!f)
            continue;
        const bool isFrom = SameFieldName(f->name, "From");
        if (!ReadPlainAddressList(f->field.sliced(f->name.size() + 1), isFrom ? from : recipients))
            return false;
    }
    sender = from.isEmpty() ? QString() : QString::fromLatin1(from.front());
    to.clear();
    for (const QByteArrayView address : recipients) {
        if (!to.isEmpty())
            to += u' ';
        to += QLatin1StringView(address);
    }
    return true;
}

bool ReadMessageFields(const std::vector<PlainField>& fields, GMimeParserOptions* options,
                       QString& sender, QString& to, QString& subject, QDateTime& date) {
    if (!ReadPlainAddressFields(fields, sender, to))
        return ReadAddressFieldsWithLibrary(fields, options, sender, to) &&
               ReadSubjectAndDate(fields, subject, date);
    return ReadSubjectAndDate(fields, subject, date);
}

// The address lists of the first From and the first To field as the library reads them. False
// when one cannot be read as a whole.
bool ReadAddressFieldsWithLibrary(const std::vector<PlainField>& fields,
                                  GMimeParserOptions* options, QString& sender, QString& to) {
    GObjectPtr<InternetAddressList> fromList(internet_address_list_new());
    GObjectPtr<InternetAddressList> toList(internet_address_list_new());
    for (const PlainField* f : {FirstField(fields, "From"), FirstField(fields, "To")}) {
        if (!f)
            continue;
        GObjectPtr<InternetAddressList> parsed(
            internet_address_list_parse(options, f->rawValue().constData()));
        // The message object keeps what it could read of a broken list; the public reading
        // gives nothing then, so such a header is left to the message object.
        if (!parsed.get())
            return false;
        internet_address_list_append(SameFieldName(f->name, "From") ? fromList.get() : toList.get(),
                                     parsed.get());
    }
    sender = FirstMailbox(fromList.get());
    to = JoinedMailboxes(toList.get());
    return true;
}

// The first Subject and the first Date.
bool ReadSubjectAndDate(const std::vector<PlainField>& fields, QString& subject, QDateTime& date) {
    if (const PlainField* f = FirstField(fields, "Subject"))
        subject = DecodeHeaderText(f->rawValue());
    if (const PlainField* f = FirstField(fields, "Date")) {
        const GCharPtr value = UnfoldedValue(f->rawValue());
        if (value.get()) {
            GDateTime* parsed = g_mime_utils_header_decode_date(value.get());
            date = ToQDateTime(parsed);
            if (parsed)
                g_date_time_unref(parsed);
        }
    }
    return true;
}

// Offsets in the parser's input of the content fields that a header block of the tree repeats
// (every Content-Type and Content-Disposition after the block's first), of the outermost blocks
// that repeat any: what lies inside such a block may change once it is read by its first fields.
void FindRepeatedContentFields(GMimeObject* object, int depth, std::vector<gint64>& offsets) {
    if (!object || depth > kMaxDepth)
        return;
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    bool seenType = false;
    bool seenDisposition = false;
    const size_t before = offsets.size();
    const int n = headers ? g_mime_header_list_get_count(headers) : 0;
    for (int i = 0; i < n; ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
        const char* name = g_mime_header_get_name(header);
        bool* seen = g_ascii_strcasecmp(name, "Content-Type") == 0          ? &seenType
                     : g_ascii_strcasecmp(name, "Content-Disposition") == 0 ? &seenDisposition
                                                                            : nullptr;
        if (!seen)
            continue;
        if (*seen)
            offsets.push_back(g_mime_header_get_offset(header));
        *seen = true;
    }
    if (offsets.size() > before)
        return;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            FindRepeatedContentFields(g_mime_multipart_get_part(multipart, i), depth + 1, offsets);
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner)
            FindRepeatedContentFields(g_mime_message_get_mime_part(inner), depth + 1, offsets);
    }
}

// Renames fields of the parser's input in place ("Content-Type" becomes "Xontent-Type"), so that
// the library takes them for fields of no meaning and no offset moves. False when none of the
// offsets is such a field.
bool RenameContentFields(QByteArray& input, const std::vector<gint64>& offsets) {
    bool renamed = false;
    constexpr QByteArrayView kPrefix = "content-";
    for (const gint64 offset : offsets) {
        if (offset < 0 || offset > input.size() - kPrefix.size() ||
            QByteArrayView(input)
                    .sliced(qsizetype(offset), kPrefix.size())
                    .compare(kPrefix, Qt::CaseInsensitive) != 0)
            continue;
        input[qsizetype(offset)] = 'X';
        renamed = true;
    }
    return renamed;
}

// Of a content field a header block repeats, the library keeps the last, for the tree's shape
// too; a reader keeps the first, as for the message's From, To, Subject and Date. `parse` builds
// the tree of the input, and `top` finds its top entity; while some block repeats a field, the
// later ones are renamed and the input parsed again (outermost blocks first), at most a few
// times: a structure nested deeper in such blocks counts as too complex to read whole.
constexpr int kMaxFieldRenamingRounds = 8;

template <typename T, typename Parse, typename Top>
void ParseKeepingFirstContentFields(QByteArray& input, GObjectPtr<T>& parsed, const Parse& parse,
                                    const Top& top, bool* tooComplex) {
    std::vector<gint64> offsets;
    for (int round = 0;; ++round) {
        parsed.reset(parse(input));
        offsets.clear();
        FindRepeatedContentFields(top(parsed.get()), 0, offsets);
        if (offsets.empty())
            return;
        if (round == kMaxFieldRenamingRounds) {
            *tooComplex = true;
            return;
        }
        if (!RenameContentFields(input, offsets))
            return;
    }
}

// The parts of a body under the content fields of its header, read as a MIME entity.
GMimeObject* ParseEntity(MimeParser& mime, const QByteArray& input) {
    GObjectPtr<GMimeStream> stream(
        NewMimeInputStream(input.constData(), static_cast<size_t>(input.size())));
    g_mime_parser_init_with_stream(mime.parser.get(), stream.get());
    GMimeObject* entity = g_mime_parser_construct_part(mime.parser.get(), mime.options);
    // Lets go of this message's bytes; the parser itself is kept for the next message.
    g_mime_parser_init_with_stream(mime.parser.get(), mime.emptyStream.get());
    return entity;
}

// Bytes as text, no more than kMaxBodyText of them, cut before a UTF-8 sequence that would be
// broken (so that valid UTF-8 stays valid).
QString BoundedText(QByteArrayView bytes) {
    if (bytes.size() > MailMessage::kMaxBodyText) {
        qsizetype end = MailMessage::kMaxBodyText;
        for (int back = 0; back < 3 && end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80; ++back)
            --end;
        bytes = bytes.first(end);
    }
    return TextFromUnknownCharset(bytes);
}

// Whether a header line starts the field `name` (any letter case, blanks before the colon), as
// the library matches field names.
bool StartsField(QByteArrayView line, QByteArrayView name) {
    if (line.size() <= name.size() || !SameFieldName(line.first(name.size()), name))
        return false;
    qsizetype i = name.size();
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i < line.size() && line[i] == ':';
}

// A message's header as the message object is given it: of From, To, Subject and Date only the
// first field, which a reader shows (the object would join every From and To list and keep the
// last Subject and Date).
QByteArray WithFirstMessageFieldsOnly(const QByteArray& header) {
    static constexpr QByteArrayView kNames[] = {"From", "To", "Subject", "Date"};
    bool seen[std::size(kNames)] = {};
    QByteArray out;
    out.reserve(header.size());
    bool dropping = false;
    for (qsizetype pos = 0; pos < header.size();) {
        const qsizetype lf = header.indexOf('\n', pos);
        const qsizetype next = lf < 0 ? header.size() : lf + 1;
        const QByteArrayView line = QByteArrayView(header).sliced(pos, next - pos);
        pos = next;
        if (line.front() != ' ' && line.front() != '\t') {
            dropping = false;
            for (size_t i = 0; i < std::size(kNames); ++i) {
                if (StartsField(line, kNames[i])) {
                    dropping = seen[i];
                    seen[i] = true;
                    break;
                }
            }
        }
        if (!dropping)
            out += line; // a folded line goes with its field
    }
    return out;
}

// Whether a line (without its LF) is a delimiter of the boundary "--" + b, plain or closing, as
// the library matches it: one CR at its end dropped, then blanks only after it.
bool IsDelimiterLine(QByteArrayView line, QByteArrayView dashBoundary) {
    if (line.endsWith('\r'))
        line.chop(1);
    if (!line.startsWith(dashBoundary))
        return false;
    line = line.sliced(dashBoundary.size());
    if (line.startsWith("--"))
        line = line.sliced(2);
    for (const char c : line)
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    return true;
}

// The prologue of the top multipart up to its own last line end (see ContentToItsLineEnd), from
// the content the library was given; nothing when the library's own prologue does not show that
// it stopped at the same delimiter (so that a reading this scan cannot follow is left as it is).
std::optional<QByteArray> PrologueToItsLineEnd(QByteArrayView content, const char* boundary,
                                               const char* libraryPrologue) {
    if (!boundary)
        return std::nullopt;
    const QByteArray dashBoundary = QByteArray("--") + boundary;
    for (qsizetype at = 0; at < content.size();) {
        const qsizetype lf = content.indexOf('\n', at);
        const qsizetype lineEnd = lf < 0 ? content.size() : lf;
        if (IsDelimiterLine(content.sliced(at, lineEnd - at), dashBoundary)) {
            // The library keeps a prologue only when it has at least the line end it takes.
            const qsizetype given = LibraryLineEndBefore(content, at);
            if ((at >= given) != (libraryPrologue != nullptr) ||
                (libraryPrologue &&
                 PrologueText(content.first(at - given)) != QByteArrayView(libraryPrologue)))
                return std::nullopt;
            return PrologueText(content.first(at - OwnLineEndBefore(content, 0, at)));
        }
        at = lineEnd + 1;
    }
    return std::nullopt;
}

// The bounded input of the MIME library: a message's header (always whole) and as much of its
// body as keeps the tree within the limits.
QByteArray BoundedEntity(QByteArray header, QByteArrayView body, bool* cut) {
    header += "\r\n";
    const qsizetype headerSize = header.size();
    header += body;
    const MimeStructureLimit limit =
        LimitMimeStructure(header, MailMessage::kMaxParts, kMaxContainers, ContentTypeBoundary);
    *cut = limit.cut;
    header.truncate(std::max(limit.readable, headerSize));
    return header;
}

} // namespace

// The body's text and its parts from the top entity the MIME library built (null when it built
// none). The body's text is the text before the first part of a multipart message (its parts are
// read on their own), else the body as received.
void MessageBuilder::readBody(MailMessage& message, GMimeObject* top, QByteArrayView content,
                              QByteArrayView body, GMimeParserOptions* options) {
    if (top && GMIME_IS_MULTIPART(top)) {
        const char* prologue = g_mime_multipart_get_prologue(GMIME_MULTIPART(top));
        const std::optional<QByteArray> mended = PrologueToItsLineEnd(
            content, g_mime_object_get_content_type_parameter(top, "boundary"), prologue);
        message.m_bodyText = BoundedText(mended     ? QByteArrayView(*mended)
                                         : prologue ? QByteArrayView(prologue)
                                                    : QByteArrayView());
    } else {
        message.m_bodyText = BoundedText(body);
    }
    if (top)
        MessageBuilder(message, options).walk(top, 0);
}

namespace {

// The content fields of one header block: of a repeated Content-Type or Content-Disposition the
// first, as the tree is read too (ParseKeepingFirstContentFields); a block that repeats its
// Content-Transfer-Encoding is left to the library.
struct ContentFields {
    const PlainField* type = nullptr;
    const PlainField* disposition = nullptr;
    const PlainField* encoding = nullptr;
};

bool ContentFieldsOf(const std::vector<PlainField>& fields, ContentFields& out) {
    out = {};
    for (const PlainField& f : fields) {
        if (SameFieldName(f.name, "Content-Type")) {
            if (!out.type)
                out.type = &f;
        } else if (SameFieldName(f.name, "Content-Disposition")) {
            if (!out.disposition)
                out.disposition = &f;
        } else if (SameFieldName(f.name, "Content-Transfer-Encoding")) {
            if (out.encoding)
                return false;
            out.encoding = &f;
        }
    }
    return true;
}

bool IsPlainTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '+' || c == '.' || c == '_';
}

// The media type of a Content-Type value when it is a plain "type/subtype", so that the
// library's two readings of the field (the parser's and the part's) cannot differ.
bool PlainMediaType(QByteArrayView value, QByteArrayView* type, QByteArrayView* subtype) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    qsizetype i = 0;
    while (i < value.size() && isBlank(value[i]))
        ++i;
    const qsizetype typeStart = i;
    while (i < value.size() && IsPlainTokenChar(value[i]))
        ++i;
    if (i == typeStart || i >= value.size() || value[i] != '/')
        return false;
    *type = value.sliced(typeStart, i - typeStart);
    const qsizetype subtypeStart = ++i;
    while (i < value.size() && IsPlainTokenChar(value[i]))
        ++i;
    if (i == subtypeStart)
        return false;
    *subtype = value.sliced(subtypeStart, i - subtypeStart);
    while (i < value.size() && isBlank(value[i]))
        ++i;
    return i == value.size() || value[i] == ';';
}

bool IsPlainAscii(QByteArrayView bytes) {
    for (const char c : bytes)
        if (uchar(c) >= 0x80 || c == '\0')
            return false;
    return !bytes.contains("=?");
}

MimeBlock ClassifyBlock(QByteArrayView header, bool parentIsDigest, GMimeParserOptions* options,
                        std::vector<PlainField>& fields) {
    MimeBlock block;
    ContentFields content;
    if (!SplitPlainFields(header, fields) || !ContentFieldsOf(fields, content))
        return block;
    if (!content.type) {
        // Parts of a digest default to forwarded messages.
        block.kind = parentIsDigest ? MimeBlock::Kind::Message : MimeBlock::Kind::Leaf;
        return block;
    }
    const QByteArray value = content.type->rawValue();
    QByteArrayView type, subtype;
    if (!IsPlainAscii(value) || !PlainMediaType(value, &type, &subtype))
        return block;
    if (type.compare("message", Qt::CaseInsensitive) == 0) {
        // Other message types are objects of their own kinds in the tree.
        if (subtype.compare("rfc822", Qt::CaseInsensitive) == 0)
            block.kind = MimeBlock::Kind::Message;
        return block;
    }
    if (type.compare("multipart", Qt::CaseInsensitive) != 0) {
        block.kind = MimeBlock::Kind::Leaf;
        return block;
    }
    PlainMimeValue plain;
    if (ParsePlainMimeValue(value, true, plain)) {
        block.boundary = plain.param("boundary").toByteArray();
    } else {
        const GCharPtr treeValue = TreeFieldValue(value, options);
        GObjectPtr<GMimeContentType> parsed(
            treeValue.get() ? g_mime_content_type_parse(options, treeValue.get()) : nullptr);
        block.boundary =
            parsed.get() ? g_mime_content_type_get_parameter(parsed.get(), "boundary") : nullptr;
    }
    if (!block.boundary.isEmpty() && IsPlainAscii(block.boundary)) {
        block.kind = MimeBlock::Kind::Multipart;
        block.digest = subtype.compare("digest", Qt::CaseInsensitive) == 0;
    }
    return block;
}

// A leaf found without the tree, read as the tree's part of the same fields would be.
bool ReadTreelessLeaf(QByteArrayView header, QByteArrayView bytes, GMimeParserOptions* options,
                      std::vector<PlainField>& fields, QList<MessagePart>& parts) {
    ContentFields content;
    if (!SplitPlainFields(header, fields) || !ContentFieldsOf(fields, content))
        return false;
    GMimeContentEncoding encoding = GMIME_CONTENT_ENCODING_DEFAULT;
    if (content.encoding) {
        const QByteArray raw = content.encoding->rawValue();
        if (!IsPlainAscii(raw))
            return false;
        const GCharPtr value = UnfoldedValue(raw);
        if (!value.get())
            return false;
        encoding = g_mime_content_encoding_from_string(g_strstrip(value.get()));
    }
    // Plain values are read here; others through the library's field objects.
    PlainMimeValue plainType, plainDisposition;
    const QByteArrayView typeValue =
        content.type ? content.type->field.sliced(content.type->name.size() + 1) : QByteArrayView();
    const QByteArrayView dispositionValue =
        content.disposition
            ? content.disposition->field.sliced(content.disposition->name.size() + 1)
            : QByteArrayView();
    if ((!content.type ||
         (IsPlainAscii(typeValue) && ParsePlainMimeValue(typeValue, true, plainType))) &&
        (!content.disposition ||
         (IsPlainAscii(dispositionValue) &&
          ParsePlainMimeValue(dispositionValue, false, plainDisposition)))) {
        MessagePart out;
        if (ReadPlainLeaf(content.type ? &plainType : nullptr,
                          content.disposition ? &plainDisposition : nullptr,
                          RawContent(bytes, encoding), out))
            parts.append(std::move(out));
        return true;
    }
    const GCharPtr typeText =
        content.type ? TreeFieldValue(content.type->rawValue(), options) : GCharPtr(nullptr);
    const GCharPtr dispositionText = content.disposition
                                         ? TreeFieldValue(content.disposition->rawValue(), options)
                                         : GCharPtr(nullptr);
    GObjectPtr<GMimeContentType> type(typeText.get()
                                          ? g_mime_content_type_parse(options, typeText.get())
                                          : g_mime_content_type_new("text", "plain"));
    GObjectPtr<GMimeContentDisposition> disposition(
        dispositionText.get() ? g_mime_content_disposition_parse(options, dispositionText.get())
                              : nullptr);
    const auto rawField = [&content](const char* name) {
        const PlainField* f =
            std::strcmp(name, "Content-Type") == 0 ? content.type : content.disposition;
        return f ? f->rawValue() : QByteArray();
    };
    MessagePart out;
    if (ReadLeaf(type.get(), disposition.get(), rawField, RawContent(bytes, encoding), options,
                 out))
        parts.append(std::move(out));
    return true;
}

} // namespace

bool MessageBuilder::readBodyWithoutTree(MailMessage& message, QByteArrayView entity,
                                         QByteArrayView body, GMimeParserOptions* options) {
    std::vector<PlainField> fields;
    QList<MessagePart> parts;
    MimeSplitReader reader;
    reader.classify = [&](QByteArrayView header, bool parentIsDigest) {
        return ClassifyBlock(header, parentIsDigest, options, fields);
    };
    reader.leaf = [&](QByteArrayView header, QByteArrayView bytes) {
        return ReadTreelessLeaf(header, bytes, options, fields, parts);
    };
    const MimeSplitResult split =
        SplitMimeEntity(entity, reader, kMaxTreelessDepth, kMaxTreelessLeaves);
    if (!split.followed)
        return false;
    message.m_bodyText = split.multipart ? BoundedText(split.prologue) : BoundedText(body);
    message.m_parts = std::move(parts);
    return true;
}

QString DecodeHeaderText(QByteArrayView rawValue) {
    InitMimeLibrary();
    const GCharPtr unfolded = UnfoldedValue(rawValue.toByteArray());
    return DecodeEncodedWords(unfolded.get() ? QByteArrayView(unfolded.get()) : QByteArrayView(),
                              TextFromCharset, TextFromPlainHeader);
}

QByteArray ContentTypeBoundary(QByteArrayView contentType) {
    InitMimeLibrary();
    GMimeParserOptions* options = MimeParser::forThisThread().options;
    const GCharPtr value = TreeFieldValue(contentType.toByteArray(), options);
    GObjectPtr<GMimeContentType> parsed(
        value.get() ? g_mime_content_type_parse(options, value.get()) : nullptr);
    const char* boundary =
        parsed.get() ? g_mime_content_type_get_parameter(parsed.get(), "boundary") : nullptr;
    return boundary ? QByteArray(boundary) : QByteArray();
}

QString BoundedBodyText(const QString& text) {
    if (text.size() <= MailMessage::kMaxBodyText)
        return text;
    qsizetype end = MailMessage::kMaxBodyText;
    if (text.at(end).isLowSurrogate())
        --end;
    return text.first(end);
}

MailMessage MailMessage::parse(QByteArrayView raw) {
    InitMimeLibrary();
    MailMessage message;
    const HeaderSplit split = SplitHeader(raw);
    std::vector<PlainField> fields;
    if (split.truncated || !SplitPlainFields(split.header, fields))
        return parseWithMessageObject(raw);

    MimeParser& mime = MimeParser::forThisThread();
    if (!ReadMessageFields(fields, mime.options, message.m_senderAddress, message.m_toAddresses,
                           message.m_subject, message.m_date))
        return parseWithMessageObject(raw);
    message.m_rawHeader = split.header.toByteArray();
    if (split.body.isEmpty())
        return message;

    // The body is read as a MIME entity under the content fields alone: the parts come out as
    // the message object would hold them, without building the message object (whose address
    // lists and field objects cost more than the parts of a short message).
    QByteArray contentFields;
    for (const PlainField& f : fields) {
        if (IsContentField(f.name))
            contentFields += f.field;
    }
    const QByteArray plainInput =
        BoundedEntity(contentFields, split.body, &message.m_partsTruncated);
    if (!message.m_partsTruncated &&
        MessageBuilder::readBodyWithoutTree(message, plainInput, split.body, mime.options))
        return message;
    // The library is given the body under the header the message object gets, byte for byte:
    // where its reading depends on where a line falls in its read buffer (a line longer than
    // that buffer, a header cut by the end), both readings then fall the same way.
    const QByteArray header = WithFirstMessageFieldsOnly(message.m_rawHeader);
    QByteArray input = BoundedEntity(header, split.body, &message.m_partsTruncated);
    GObjectPtr<GMimeObject> entity(nullptr);
    ParseKeepingFirstContentFields(
        input, entity, [&mime](const QByteArray& in) { return ParseEntity(mime, in); },
        [](GMimeObject* top) { return top; }, &message.m_partsTruncated);
    MessageBuilder::readBody(message, entity.get(), QByteArrayView(input).sliced(header.size() + 2),
                             split.body, mime.options);
    return message;
}

MailMessage MailMessage::parseWithMessageObject(QByteArrayView raw) {
    InitMimeLibrary();
    MailMessage message;
    const HeaderSplit split = SplitHeader(raw);
    message.m_rawHeader = split.header.toByteArray();
    message.m_headerTruncated = split.truncated;

    // The parser sees the bounded header and as much of the body as the limits allow.
    const QByteArray header = WithFirstMessageFieldsOnly(message.m_rawHeader);
    QByteArray input = BoundedEntity(header, split.body, &message.m_partsTruncated);
    MimeParser& mime = MimeParser::forThisThread();
    const auto parseMessage = [&mime](const QByteArray& in) {
        GObjectPtr<GMimeStream> stream(
            NewMimeInputStream(in.constData(), static_cast<size_t>(in.size())));
        g_mime_parser_init_with_stream(mime.parser.get(), stream.get());
        g_mime_parser_set_format(mime.parser.get(), GMIME_FORMAT_MESSAGE);
        GMimeMessage* built = g_mime_parser_construct_message(mime.parser.get(), mime.options);
        // Lets go of this message's bytes; the parser itself is kept for the next message.
        g_mime_parser_init_with_stream(mime.parser.get(), mime.emptyStream.get());
        return built;
    };
    GObjectPtr<GMimeMessage> parsed(nullptr);
    ParseKeepingFirstContentFields(
        input, parsed, parseMessage,
        [](GMimeMessage* m) { return m ? g_mime_message_get_mime_part(m) : nullptr; },
        &message.m_partsTruncated);
    if (!parsed.get()) {
        message.m_bodyText = BoundedText(split.body);
        return message;
    }

    message.m_senderAddress = FirstMailbox(g_mime_message_get_from(parsed.get()));
    message.m_toAddresses = JoinedMailboxes(g_mime_message_get_to(parsed.get()));
    const char* subject = LastRawHeader(GMIME_OBJECT(parsed.get()), "Subject");
    if (subject)
        message.m_subject = DecodeHeaderText(subject);
    message.m_date = ToQDateTime(g_mime_message_get_date(parsed.get()));
    if (split.body.isEmpty())
        return message;
    MessageBuilder::readBody(message, g_mime_message_get_mime_part(parsed.get()),
                             QByteArrayView(input).sliced(header.size() + 2), split.body,
                             mime.options);
    return message;
}
