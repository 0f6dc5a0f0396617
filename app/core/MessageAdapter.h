// What the mail core reads from a received message: sender, recipients, subject, date, the header
// as received and the leaf parts. Parsing happens once, in MessageAdapter.cpp, which is the only
// file that sees the MIME library (its GLib headers clash with Qt's keywords); this header holds
// Qt types only.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

struct MessagePart {
    enum class Kind {
        Attachment, // a leaf with a file name
        Text,       // a text/* leaf without a file name
    };
    Kind kind = Kind::Text;
    QString contentType;    // lower case, "type/subtype"
    QString fileName;       // attachments: the decoded file name as the sender gave it
    QByteArray content;     // attachments: the decoded bytes
    QString text;           // text parts: the text, converted from its charset
    bool truncated = false; // the part was longer than kMaxPartBytes; the rest was not read
};

class MailMessage {
public:
    // A message may claim anything; no more than this is read of its header and of one part.
    static constexpr qsizetype kMaxHeaderBytes = qsizetype(1) << 20;
    static constexpr qsizetype kMaxPartBytes = qsizetype(50) << 20;
    // Beyond this many leaf parts the rest of the message is not looked at.
    static constexpr qsizetype kMaxParts = 10000;
    // A message's body text (what the body rules read) is kept up to this many bytes or
    // characters; a mailbox of large messages must not fill the memory with their text.
    static constexpr qsizetype kMaxBodyText = qsizetype(1) << 20;

    // Reads a whole message or only its header. Never fails: whatever can be read is kept.
    static MailMessage parse(QByteArrayView raw);
    // The same reading through the MIME library's message object and part tree, which parse()
    // leaves out for a plain header and a plainly shaped body (the result is the same; this one
    // is slower). parse() falls back on it for any header that is not plain, and on the tree for
    // any other body.
    static MailMessage parseWithMessageObject(QByteArrayView raw);

    // Of a field the header repeats, only the first counts, as a reader shows it.
    // The address of the first mailbox of From (empty when there is none).
    const QString& senderAddress() const { return m_senderAddress; }
    // The To mailboxes as bare addresses separated by one blank.
    const QString& toAddresses() const { return m_toAddresses; }
    // The Subject with encoded words decoded.
    const QString& subject() const { return m_subject; }
    // The Date header; invalid when missing or unreadable.
    const QDateTime& date() const { return m_date; }
    // The header exactly as received, line ends kept, without the blank line that ends it.
    const QByteArray& rawHeader() const { return m_rawHeader; }
    // The same as text (UTF-8 when it is valid UTF-8, else Windows-1252).
    QString headerText() const;
    bool headerTruncated() const { return m_headerTruncated; }
    // The text after the header as received, or of a multipart message the text before its
    // first part (empty when only the header was read); at most kMaxBodyText.
    const QString& bodyText() const { return m_bodyText; }
    // Attachments and text parts, in document order.
    const QList<MessagePart>& parts() const { return m_parts; }
    // The structure was too complex to read whole (too many parts or containers, or parts
    // nested too deep): the parts within the limits are in parts(), the others were left out.
    bool partsTruncated() const { return m_partsTruncated; }

private:
    friend class MessageBuilder;
    QString m_senderAddress;
    QString m_toAddresses;
    QString m_subject;
    QDateTime m_date;
    QByteArray m_rawHeader;
    bool m_headerTruncated = false;
    QString m_bodyText;
    QList<MessagePart> m_parts;
    bool m_partsTruncated = false;
};

// Bytes of unknown charset as text: UTF-8 when they are valid UTF-8, else Windows-1252.
QString TextFromUnknownCharset(QByteArrayView bytes);
// A header value as received (folded, with encoded words) as text.
QString DecodeHeaderText(QByteArrayView rawValue);
// The boundary parameter of a Content-Type value as the MIME library reads it; null when it
// names none (see BoundaryReader in MimeStructure.h).
QByteArray ContentTypeBoundary(QByteArrayView contentType);
// A text cut to MailMessage::kMaxBodyText characters.
QString BoundedBodyText(const QString& text);
