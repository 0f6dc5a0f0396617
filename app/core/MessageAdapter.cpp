// The only file that includes the MIME library: GLib's headers use the word "signals", which
// Qt reserves unless its keywords are off, so nothing from here leaks into a header.
#include "MessageAdapter.h"

#include "Cp1252.h"

#include <QStringDecoder>

#include <gmime/gmime.h>

#include <mutex>

namespace {

// A message nested deeper than this is not taken apart further (the parser recurses per level).
constexpr int kMaxDepth = 64;
// A message that opens more containers than this is read as header and body text only, so that
// a crafted nesting cannot exhaust the parser's stack.
constexpr int kMaxContainers = 512;

void initMimeLibrary() {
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
};

QString fromUtf8(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

struct HeaderSplit {
    QByteArrayView header; // without the blank line
    QByteArrayView body;   // after the blank line
    bool truncated = false;
};

// The header ends at the first empty line (CR LF, LF alone, or CR alone followed by LF).
HeaderSplit splitHeader(QByteArrayView raw) {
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

bool tooManyContainers(QByteArrayView raw) {
    int count = 0;
    for (const char* needle :
         {"multipart/", "message/", "MULTIPART/", "MESSAGE/", "Multipart/", "Message/"}) {
        for (qsizetype from = raw.indexOf(needle); from >= 0;
             from = raw.indexOf(needle, from + 1)) {
            if (++count > kMaxContainers)
                return true;
        }
    }
    return false;
}

QString joinedMailboxes(InternetAddressList* list, int depth = 0) {
    QString out;
    if (!list || depth > 2)
        return out;
    const int n = internet_address_list_length(list);
    for (int i = 0; i < n; ++i) {
        InternetAddress* ia = internet_address_list_get_address(list, i);
        QString piece;
        if (INTERNET_ADDRESS_IS_MAILBOX(ia))
            piece = fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)));
        else if (INTERNET_ADDRESS_IS_GROUP(ia))
            piece = joinedMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia)),
                                    depth + 1);
        if (piece.isEmpty())
            continue;
        if (!out.isEmpty())
            out += u' ';
        out += piece;
    }
    return out;
}

QString firstMailbox(InternetAddressList* list, int depth = 0) {
    if (!list || depth > 2)
        return {};
    const int n = internet_address_list_length(list);
    for (int i = 0; i < n; ++i) {
        InternetAddress* ia = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(ia))
            return fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)));
        if (INTERNET_ADDRESS_IS_GROUP(ia)) {
            const QString inGroup = firstMailbox(
                internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia)), depth + 1);
            if (!inGroup.isEmpty())
                return inGroup;
        }
    }
    return {};
}

QDateTime toQDateTime(GDateTime* dt) {
    if (!dt)
        return {};
    const qint64 secs = g_date_time_to_unix(dt);
    const int offset = static_cast<int>(g_date_time_get_utc_offset(dt) / G_TIME_SPAN_SECOND);
    return QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, offset);
}

bool isUnicodeOrAscii(const char* charset) {
    if (!charset)
        return true;
    const QByteArray c = QByteArray(charset).toLower();
    return c == "utf-8" || c == "utf8" || c == "us-ascii" || c == "ascii";
}

// Reads the decoded content of a part, at most `limit` bytes; converts to UTF-8 on the way when
// a charset filter is given.
QByteArray readContent(GMimePart* part, const char* fromCharset, bool* truncated) {
    QByteArray out;
    GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return out;
    GMimeStream* source = g_mime_data_wrapper_get_stream(wrapper);
    if (!source)
        return out;
    g_mime_stream_reset(source);
    GObjectPtr<GMimeStream> filtered(g_mime_stream_filter_new(source));
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(wrapper);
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
    char buffer[65536];
    for (;;) {
        const ssize_t n = g_mime_stream_read(filtered.get(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        const qsizetype room = MailMessage::kMaxPartBytes - out.size();
        if (n > room) {
            out.append(buffer, room);
            *truncated = true;
            break;
        }
        out.append(buffer, n);
    }
    return out;
}

} // namespace

class MessageBuilder {
public:
    explicit MessageBuilder(MailMessage& m) : m_message(m) {}

    void walk(GMimeObject* object, int depth) {
        if (!object || m_message.m_partsTruncated)
            return;
        if (depth > kMaxDepth || m_message.m_parts.size() >= MailMessage::kMaxParts) {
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
        MessagePart out;
        GMimeContentType* type = g_mime_object_get_content_type(GMIME_OBJECT(part));
        if (type) {
            char* mimeType = g_mime_content_type_get_mime_type(type);
            out.contentType = fromUtf8(mimeType).toLower();
            g_free(mimeType);
        }
        const char* name = g_mime_part_get_filename(part);
        if (name && *name) {
            out.kind = MessagePart::Kind::Attachment;
            out.fileName = fromUtf8(name);
            out.content = readContent(part, nullptr, &out.truncated);
        } else if (type && g_mime_content_type_is_type(type, "text", "*")) {
            out.kind = MessagePart::Kind::Text;
            const char* charset = g_mime_content_type_get_parameter(type, "charset");
            if (isUnicodeOrAscii(charset)) {
                const QByteArray bytes = readContent(part, nullptr, &out.truncated);
                out.text = textFromUnknownCharset(bytes);
            } else {
                // The charset filter is skipped when the charset is unknown; the bytes are then
                // taken as they are.
                const char* iconvName = g_mime_charset_iconv_name(charset);
                GObjectPtr<GMimeFilter> probe(g_mime_filter_charset_new(iconvName, "UTF-8"));
                const QByteArray bytes =
                    readContent(part, probe.get() ? iconvName : nullptr, &out.truncated);
                out.text = probe.get() ? QString::fromUtf8(bytes) : textFromUnknownCharset(bytes);
            }
        } else {
            return;
        }
        m_message.m_parts.append(std::move(out));
    }

    MailMessage& m_message;
};

QString textFromUnknownCharset(QByteArrayView bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Cp1252::decode(bytes);
}

QString MailMessage::headerText() const {
    return textFromUnknownCharset(m_rawHeader);
}

MailMessage MailMessage::parse(QByteArrayView raw) {
    initMimeLibrary();
    MailMessage message;
    const HeaderSplit split = splitHeader(raw);
    message.m_rawHeader = split.header.toByteArray();
    message.m_headerTruncated = split.truncated;
    message.m_bodyText = textFromUnknownCharset(
        split.body.first(std::min<qsizetype>(split.body.size(), kMaxPartBytes)));

    // The parser sees the bounded header, and the body only when the nesting is sane.
    QByteArray input = message.m_rawHeader;
    const bool readBody = !split.body.isEmpty() && !tooManyContainers(split.body);
    input += "\r\n";
    if (readBody)
        input += split.body;

    GMimeParserOptions* options = g_mime_parser_options_new();
    const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(options, fallback);
    g_mime_parser_options_set_address_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_rfc2047_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);

    GObjectPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(input.constData(), static_cast<size_t>(input.size())));
    GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GObjectPtr<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), options));
    g_mime_parser_options_free(options);
    if (!parsed.get())
        return message;

    message.m_senderAddress = firstMailbox(g_mime_message_get_from(parsed.get()));
    message.m_toAddresses = joinedMailboxes(g_mime_message_get_to(parsed.get()));
    message.m_subject = fromUtf8(g_mime_message_get_subject(parsed.get()));
    message.m_date = toQDateTime(g_mime_message_get_date(parsed.get()));
    if (readBody)
        MessageBuilder(message).walk(g_mime_message_get_mime_part(parsed.get()), 0);
    return message;
}
