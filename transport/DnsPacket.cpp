/*
 * Turns a domain into its ASCII form, builds an MX question and reads replies, with every offset
 * checked against the length given. Reader walks the fixed-size fields, while ReadName follows
 * labels and compression pointers itself and returns where the record goes on. ParseReply reads
 * the header, the first question and at most MaxAnswers answers. It keeps A addresses and MX
 * exchanges in lists of their own, and each answer's tag points into them.
 */
#include "DnsPacket.h"

#include <QUrl>

namespace DnsPacket {

namespace {

class Reader {
public:
    Reader(const quint8* data, int length, int pos) : m_data(data), m_length(length), m_pos(pos) {}
    // Written as m_pos <= m_length - n rather than m_pos + n <= m_length, so a large n cannot
    // overflow; a negative n is refused.
    bool Has(int n) const { return n >= 0 && m_pos <= m_length - n; }
    bool U16(int& v) {
        if (!Has(2))
            return false;
        v = (m_data[m_pos] << 8) | m_data[m_pos + 1];
        m_pos += 2;
        return true;
    }
    bool U32(quint32& v) {
        if (!Has(4))
            return false;
        v = (quint32(m_data[m_pos]) << 24) | (quint32(m_data[m_pos + 1]) << 16) |
            (quint32(m_data[m_pos + 2]) << 8) | quint32(m_data[m_pos + 3]);
        m_pos += 4;
        return true;
    }
    int& Pos() { return m_pos; }

private:
    const quint8* m_data;
    int m_length;
    int m_pos;
};

void Put16(QByteArray& out, int v) {
    out.append(char((v >> 8) & 0xff));
    out.append(char(v & 0xff));
}

} // namespace

QByteArray AsciiDomain(const QString& domain) {
    QString name = domain.trimmed();
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty())
        return {};
    const QByteArray ace = QUrl::toAce(name);
    if (ace.isEmpty())
        return {};
    // wire starts at 1 for the final 0, and each label adds its length plus its length byte:
    // "mail.example.com" gives 1 + 5 + 8 + 4 = 18.
    int wire = 1;
    for (const QByteArray& label : ace.split('.')) {
        if (label.isEmpty() || label.size() > 63)
            return {};
        wire += int(label.size()) + 1;
    }
    if (wire > MaxNameLength)
        return {};
    return ace;
}

bool IsValidHostName(const QByteArray& asciiName) {
    if (asciiName.isEmpty())
        return false;
    for (const QByteArray& label : asciiName.split('.')) {
        if (label.isEmpty() || label.size() > 63)
            return false;
        for (char c : label) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '_';
            if (!ok)
                return false;
        }
    }
    // 253 is the limit on the text form, dots included.
    return asciiName.size() <= 253;
}

QByteArray BuildMxQuery(quint16 id, const QByteArray& asciiDomain) {
    QByteArray q;
    q.reserve(HeaderSize + asciiDomain.size() + 6);
    Put16(q, id);
    // The counts follow: one question, no answer, authority or additional records.
    Put16(q, 0x0100); // recursion desired, standard query
    Put16(q, 1);
    Put16(q, 0);
    Put16(q, 0);
    Put16(q, 0);
    // Each label goes out as a length byte followed by its bytes; AsciiDomain has already kept
    // every label within 63 bytes.
    for (const QByteArray& label : asciiDomain.split('.')) {
        q.append(char(label.size()));
        q.append(label);
    }
    q.append('\0');
    Put16(q, TypeMX);
    Put16(q, ClassIN);
    return q;
}

bool ReadName(const quint8* data, int length, int& pos, QString& name) {
    name.clear();
    int at = pos;
    int jumps = 0;
    int wire = 1; // the final 0
    // resume records where the name ends inside the record itself, just after the first pointer,
    // however far the pointers lead.
    int resume = -1;
    for (;;) {
        if (at < 0 || at >= length)
            return false;
        const int len = data[at];
        if (len == 0) {
            ++at;
            break;
        }
        if ((len & 0xC0) == 0xC0) {
            // MaxJumps bounds pointer loops: a pointer that points at itself fails after 16 jumps.
            if (at + 1 >= length || ++jumps > MaxJumps)
                return false;
            // A pointer carries a 14-bit offset from the start of the reply: the bytes C0 0C give
            // 12, just past the header.
            const int target = ((len & 0x3F) << 8) | data[at + 1];
            if (target >= length)
                return false;
            if (resume < 0)
                resume = at + 2;
            at = target;
            continue;
        }
        if ((len & 0xC0) != 0)
            return false; // extended label types are not in use
        wire += len + 1;
        // The wire length counts every label with its length byte, so no chain of pointers can
        // assemble more than 255 bytes.
        if (wire > MaxNameLength || at + 1 + len > length)
            return false;
        if (!name.isEmpty())
            name.append(u'.');
        name.append(QString::fromLatin1(reinterpret_cast<const char*>(data + at + 1), len));
        at += 1 + len;
    }
    // With a pointer followed, the caller continues after its two bytes; without one, after the
    // final 0.
    pos = resume >= 0 ? resume : at;
    return true;
}

Status ReadHeader(const quint8* data, int length, Reply& out) {
    if (length < HeaderSize)
        return Status::NotResponse;
    Reader r(data, length, 0);
    // These reads cannot fail, since length was checked against HeaderSize above.
    int id = 0, flags = 0, qd = 0, an = 0, ns = 0, ar = 0;
    r.U16(id);
    r.U16(flags);
    r.U16(qd);
    r.U16(an);
    r.U16(ns);
    r.U16(ar);
    // Only a message with the response bit (the top bit of the flags) set is a reply.
    if ((flags & 0x8000) == 0)
        return Status::NotResponse;
    out.id = quint16(id);
    out.responseCode = flags & 0x0F;
    // The opcode is bits 11 to 14 of the flags and the response code the low four bits.
    out.opCode = (flags >> 11) & 0x0F;
    out.authoritative = flags & 0x0400;
    out.truncated = flags & 0x0200;
    out.recursionAvailable = flags & 0x0080;
    out.questionCount = qd;
    out.answerCount = an;
    out.nameServerCount = ns;
    out.additionalCount = ar;
    return Status::Ok;
}

Status ParseReply(const quint8* data, int length, Reply& out) {
    out = Reply{};
    const Status header = ReadHeader(data, length, out);
    if (header != Status::Ok)
        return header;
    Reader r(data, length, HeaderSize);
    if (out.questionCount > 0) {
        if (!ReadName(data, length, r.Pos(), out.questionName) || !r.U16(out.questionType) ||
            !r.U16(out.questionClass))
            return Status::Malformed;
    }
    // Answers past MaxAnswers, and the authority and additional sections, are not read at all.
    const int kept = std::min(out.answerCount, MaxAnswers);
    for (int i = 0; i < kept; ++i) {
        Answer a;
        int rdLength = 0;
        if (!ReadName(data, length, r.Pos(), a.name) || !r.U16(a.type) || !r.U16(a.cls) ||
            !r.U32(a.ttl) || !r.U16(rdLength) || !r.Has(rdLength))
            return Status::Malformed;
        const int rdStart = r.Pos();
        const int rdEnd = rdStart + rdLength;
        // An A record is kept only with exactly 4 bytes of data; an A record of any other length
        // makes the whole reply Malformed.
        if (a.type == TypeA && rdLength == 4) {
            if (int(out.addresses.size()) < MaxAnswers) {
                a.tag = int(out.addresses.size());
                out.addresses.push_back(
                    {data[rdStart], data[rdStart + 1], data[rdStart + 2], data[rdStart + 3]});
            }
        } else if (a.type == TypeMX) {
            Exchange x;
            int preference = 0;
            // The name starts after the 2-byte preference, and ReadName is given rdEnd as its
            // length, so neither labels nor pointer targets may reach past the record; rdLength
            // must be at least 3, the preference and a final 0.
            int pos = rdStart + 2;
            // The exchange must lie inside the record's own data.
            if (rdLength < 3 || !r.U16(preference) || !ReadName(data, rdEnd, pos, x.name) ||
                pos > rdEnd)
                return Status::Malformed;
            x.preference = quint16(preference);
            if (int(out.exchanges.size()) < MaxAnswers) {
                a.tag = int(out.exchanges.size());
                out.exchanges.push_back(x);
            }
        } else if (a.type == TypeA) {
            return Status::Malformed;
        }
        // Records of other types, and any bytes left in a record, are skipped by jumping to the
        // record's end.
        r.Pos() = rdEnd;
        out.answers.push_back(std::move(a));
    }
    return Status::Ok;
}

} // namespace DnsPacket
