// The wire form of a mail-exchanger question and a bounded reader of the replies. Every read is
// checked against the received length; compression pointers must stay inside the reply, and a
// name may take at most MaxJumps pointers and 255 bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

namespace DnsPacket {

inline constexpr int MaxDatagram = 512;
inline constexpr int HeaderSize = 12;
inline constexpr int MaxAnswers = 50; // answers, exchanges and addresses kept of one reply
inline constexpr int MaxJumps = 16;
inline constexpr int MaxNameLength = 255; // wire bytes, lengths and final 0 included
inline constexpr int TypeA = 1;
inline constexpr int TypeMX = 15;
inline constexpr int ClassIN = 1;

struct Answer {
    QString name;
    int type = 0;
    int cls = 0;
    quint32 ttl = 0;
    int tag = -1; // index into exchanges or addresses, -1 for other types
};

struct Exchange {
    quint16 preference = 0;
    QString name;
};

struct Reply {
    quint16 id = 0;
    int responseCode = 0;
    int opCode = 0;
    bool authoritative = false;
    bool truncated = false;
    bool recursionAvailable = false;
    int questionCount = 0;
    int answerCount = 0;
    int nameServerCount = 0;
    int additionalCount = 0;
    QString questionName;
    int questionType = 0;
    int questionClass = 0;
    std::vector<Answer> answers;
    std::vector<Exchange> exchanges;
    std::vector<std::array<quint8, 4>> addresses;
};

enum class Status {
    Ok,
    NotResponse, // shorter than a header, or not a response: ignored
    Malformed
};

// The ASCII (ACE) form of a domain, or an empty text when it cannot be asked for: an empty
// label, a label over 63 bytes or a name over 255 bytes on the wire. One final "." is allowed.
QByteArray AsciiDomain(const QString& domain);

// A host name fit for the mail transport: letters, digits, "-" and "_" in each label.
bool IsValidHostName(const QByteArray& asciiName);

// The query for the MX records of an ASCII domain (from AsciiDomain).
QByteArray BuildMxQuery(quint16 id, const QByteArray& asciiDomain);

// Reads the header only (id), for matching before the whole reply is read.
Status ReadHeader(const quint8* data, int length, Reply& out);

// Reads a whole reply.
Status ParseReply(const quint8* data, int length, Reply& out);

// Reads the name at pos (advanced past it); false when malformed.
bool ReadName(const quint8* data, int length, int& pos, QString& name);

} // namespace DnsPacket
