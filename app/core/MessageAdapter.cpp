// The only file that includes the MIME library: GLib's headers use the word "signals", which
// Qt reserves unless its keywords are off, so nothing from here leaks into a header.
#include "MessageAdapter.h"

#include "Cp1252.h"

#include <QStringDecoder>

#include <gmime/gmime.h>

#include <iconv.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

// Counts the words "multipart/" and "message/" (all lower, all upper or capitalised), each of
// which ends at a "/", in one pass over the bytes.
bool tooManyContainers(QByteArrayView raw) {
    const auto endsWithWord = [&](qsizetype slash, const char* lower, const char* upper) {
        const qsizetype n = qsizetype(std::strlen(lower));
        if (slash < n)
            return false;
        const QByteArrayView word = raw.sliced(slash - n, n);
        if (word == QByteArrayView(lower) || word == QByteArrayView(upper))
            return true;
        return word[0] == upper[0] && word.sliced(1) == QByteArrayView(lower + 1);
    };
    int count = 0;
    const char* const begin = raw.data();
    const char* const end = begin + raw.size();
    for (const char* p = begin; p < end;) {
        const void* found = std::memchr(p, '/', size_t(end - p));
        if (!found)
            break;
        const qsizetype slash = static_cast<const char*>(found) - begin;
        if ((endsWithWord(slash, "multipart", "MULTIPART") ||
             endsWithWord(slash, "message", "MESSAGE")) &&
            ++count > kMaxContainers)
            return true;
        p = static_cast<const char*>(found) + 1;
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

bool canConvertToUtf8(const char* iconvName) {
    static ConverterCache cache;
    return cache.canConvertToUtf8(iconvName);
}

bool isUnicodeOrAscii(const char* charset) {
    if (!charset)
        return true;
    const QByteArray c = QByteArray(charset).toLower();
    return c == "utf-8" || c == "utf8" || c == "us-ascii" || c == "ascii";
}

// Appends a chunk of content to `out`, at most kMaxPartBytes in all; false once the limit is hit.
bool appendBounded(QByteArray& out, const char* data, qsizetype n, bool* truncated) {
    const qsizetype room = MailMessage::kMaxPartBytes - out.size();
    if (n > room) {
        out.append(data, room);
        *truncated = true;
        return false;
    }
    out.append(data, n);
    return true;
}

// Reads the decoded content of a part, at most kMaxPartBytes; converts to UTF-8 on the way when
// a charset is given.
QByteArray readContent(GMimePart* part, const char* fromCharset, bool* truncated) {
    QByteArray out;
    GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return out;
    GMimeStream* source = g_mime_data_wrapper_get_stream(wrapper);
    if (!source)
        return out;
    g_mime_stream_reset(source);
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(wrapper);
    char buffer[65536];
    // Base64 and quoted-printable without a charset (most parts) are decoded here with the
    // library's own decoder, without a filter stream around the part.
    if (!fromCharset && encoding != GMIME_CONTENT_ENCODING_UUENCODE) {
        const bool decode = encoding == GMIME_CONTENT_ENCODING_BASE64 ||
                            encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
        GMimeEncoding state;
        if (decode)
            g_mime_encoding_init_decode(&state, encoding);
        QByteArray decoded;
        for (;;) {
            const ssize_t n = g_mime_stream_read(source, buffer, sizeof buffer);
            if (n <= 0)
                break;
            if (!decode) {
                if (!appendBounded(out, buffer, n, truncated))
                    break;
                continue;
            }
            decoded.resize(qsizetype(g_mime_encoding_outlen(&state, size_t(n))));
            const size_t made = g_mime_encoding_step(&state, buffer, size_t(n), decoded.data());
            if (!appendBounded(out, decoded.constData(), qsizetype(made), truncated))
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
        if (n <= 0 || !appendBounded(out, buffer, n, truncated))
            break;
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
                const bool convertible = canConvertToUtf8(iconvName);
                const QByteArray bytes =
                    readContent(part, convertible ? iconvName : nullptr, &out.truncated);
                out.text = convertible ? QString::fromUtf8(bytes) : textFromUnknownCharset(bytes);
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

namespace {

// One field of a plain header block: its name and the whole field as received (name, colon,
// value and folded continuation lines, each with its line end).
struct PlainField {
    QByteArrayView name;
    QByteArrayView field;
    // The value as the MIME library keeps it: everything after the colon, line ends included.
    QByteArray rawValue() const { return field.sliced(name.size() + 1).toByteArray(); }
};

bool sameFieldName(QByteArrayView name, QByteArrayView wanted) {
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// The fields the body's reading needs ("Content-Type", "Content-Transfer-Encoding", ...).
bool isContentField(QByteArrayView name) {
    return name.size() >= 8 && sameFieldName(name.first(8), "Content-");
}

// Splits a header block into its fields when it is plain: every line a "Name:" field (the name
// printable ASCII without blanks) or a continuation line folded under one, every line ended, no
// NUL byte. Anything else (an mbox "From " line, a broken field name, a value cut by NUL) is
// left to the MIME library's own reading, which has rules of its own for such lines.
bool splitPlainFields(QByteArrayView header, std::vector<PlainField>& fields) {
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

// A header value decoded as the message object decodes it: unfolded, encoded words decoded.
GCharPtr decodedValue(GMimeParserOptions* options, const QByteArray& rawValue) {
    GCharPtr unfolded(g_mime_utils_header_unfold(rawValue.constData()));
    return GCharPtr(g_mime_utils_header_decode_text(options, unfolded.get()));
}

// What the message object would hold for a plain header: the address lists of every From and
// every To field, the last Subject, the last Date. False when an address field cannot be read
// as a whole.
bool readMessageFields(const std::vector<PlainField>& fields, GMimeParserOptions* options,
                       QString& sender, QString& to, QString& subject, QDateTime& date) {
    GObjectPtr<InternetAddressList> fromList(internet_address_list_new());
    GObjectPtr<InternetAddressList> toList(internet_address_list_new());
    const PlainField* lastSubject = nullptr;
    const PlainField* lastDate = nullptr;
    for (const PlainField& f : fields) {
        InternetAddressList* into = sameFieldName(f.name, "From") ? fromList.get()
                                    : sameFieldName(f.name, "To") ? toList.get()
                                                                  : nullptr;
        if (into) {
            GObjectPtr<InternetAddressList> parsed(
                internet_address_list_parse(options, f.rawValue().constData()));
            // The message object keeps what it could read of a broken list; the public reading
            // gives nothing then, so such a header is left to the message object.
            if (!parsed.get())
                return false;
            internet_address_list_append(into, parsed.get());
        } else if (sameFieldName(f.name, "Subject")) {
            lastSubject = &f;
        } else if (sameFieldName(f.name, "Date")) {
            lastDate = &f;
        }
    }
    sender = firstMailbox(fromList.get());
    to = joinedMailboxes(toList.get());
    if (lastSubject)
        subject = fromUtf8(decodedValue(options, lastSubject->rawValue()).get());
    if (lastDate) {
        const GCharPtr value = decodedValue(options, lastDate->rawValue());
        if (value.get()) {
            GDateTime* parsed = g_mime_utils_header_decode_date(value.get());
            date = toQDateTime(parsed);
            if (parsed)
                g_date_time_unref(parsed);
        }
    }
    return true;
}

// The parts of a body under the content fields of its header, read as a MIME entity.
GMimeObject* parseEntity(MimeParser& mime, const QByteArray& input) {
    GObjectPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(input.constData(), static_cast<size_t>(input.size())));
    g_mime_parser_init_with_stream(mime.parser.get(), stream.get());
    GMimeObject* entity = g_mime_parser_construct_part(mime.parser.get(), mime.options);
    // Lets go of this message's bytes; the parser itself is kept for the next message.
    g_mime_parser_init_with_stream(mime.parser.get(), mime.emptyStream.get());
    return entity;
}

} // namespace

MailMessage MailMessage::parse(QByteArrayView raw) {
    initMimeLibrary();
    MailMessage message;
    const HeaderSplit split = splitHeader(raw);
    std::vector<PlainField> fields;
    if (split.truncated || !splitPlainFields(split.header, fields))
        return parseWithMessageObject(raw);

    MimeParser& mime = MimeParser::forThisThread();
    if (!readMessageFields(fields, mime.options, message.m_senderAddress, message.m_toAddresses,
                           message.m_subject, message.m_date))
        return parseWithMessageObject(raw);
    message.m_rawHeader = split.header.toByteArray();
    message.m_bodyText = textFromUnknownCharset(
        split.body.first(std::min<qsizetype>(split.body.size(), kMaxPartBytes)));

    // The body is read as a MIME entity under the content fields alone: the parts come out as
    // the message object would hold them, without building the message object (whose address
    // lists and field objects cost more than the parts of a short message).
    if (split.body.isEmpty() || tooManyContainers(split.body))
        return message;
    QByteArray input;
    input.reserve(split.body.size() + 512);
    for (const PlainField& f : fields) {
        if (isContentField(f.name))
            input += f.field;
    }
    input += "\r\n";
    input += split.body;
    GObjectPtr<GMimeObject> entity(parseEntity(mime, input));
    if (entity.get())
        MessageBuilder(message).walk(entity.get(), 0);
    return message;
}

MailMessage MailMessage::parseWithMessageObject(QByteArrayView raw) {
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

    MimeParser& mime = MimeParser::forThisThread();
    GObjectPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(input.constData(), static_cast<size_t>(input.size())));
    g_mime_parser_init_with_stream(mime.parser.get(), stream.get());
    g_mime_parser_set_format(mime.parser.get(), GMIME_FORMAT_MESSAGE);
    GObjectPtr<GMimeMessage> parsed(
        g_mime_parser_construct_message(mime.parser.get(), mime.options));
    // Lets go of this message's bytes; the parser itself is kept for the next message.
    g_mime_parser_init_with_stream(mime.parser.get(), mime.emptyStream.get());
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
