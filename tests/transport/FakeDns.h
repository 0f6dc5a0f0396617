// An in-process DNS peer on UDP: answers MX questions from a table of domains, or stays silent.
#pragma once

#include <QHash>
#include <QUdpSocket>

// Answers DNS queries on a UDP socket bound at construction. For each datagram it reads the
// question name, looks it up in the table filled by Set, and sends back a hand-built reply shaped
// by that entry's kind. A name absent from the table gets the default entry, Silent, so its query
// goes unanswered. The queries field counts every datagram, whether answered or not.
class FakeDns : public QObject {
public:
    enum class Kind { Mx, Silent, NxDomain, NoData, Cname, Malformed };
    struct Entry {
        Kind kind = Kind::Silent;
        QByteArray exchange;
        bool truncated = false; // the answer carries the TC flag
    };

    // Port 0 lets the system choose a free port, which Port() then reports.
    explicit FakeDns(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0) {
        m_socket.bind(address, port);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, this, [this] { Read(); });
    }
    quint16 Port() const { return m_socket.localPort(); }
    void Set(const QByteArray& domain, Kind kind, const QByteArray& exchange = {},
             bool truncated = false) {
        m_table[domain] = {kind, exchange, truncated};
    }
    // This counts every datagram that is read, including ones too short to parse and ones left
    // unanswered.
    int queries = 0;
    quint32 ttl = 60; // of every answer

private:
    static void Put16(QByteArray& b, int v) {
        b.append(char((v >> 8) & 0xff));
        b.append(char(v & 0xff));
    }
    // Encodes a dotted name as length-prefixed labels ending in a zero byte: "mx.example" becomes
    // \x02mx\x07example\x00.
    static QByteArray Name(const QByteArray& dotted) {
        QByteArray out;
        for (const QByteArray& l : dotted.split('.')) {
            out.append(char(l.size()));
            out.append(l);
        }
        out.append('\0');
        return out;
    }
    void Read() {
        while (m_socket.hasPendingDatagrams()) {
            QByteArray q(int(m_socket.pendingDatagramSize()), '\0');
            QHostAddress from;
            quint16 port = 0;
            m_socket.readDatagram(q.data(), q.size(), &from, &port);
            ++queries;
            if (q.size() < 17)
                continue;
            QByteArray domain;
            // The question name starts after the 12-byte header, and its labels are joined with
            // dots up to the zero byte. The lookup matches exact bytes, so the same name in other
            // letter case misses its entry.
            for (int pos = 12; pos < q.size() && q[pos] != 0;) {
                const int len = quint8(q[pos]);
                if (!domain.isEmpty())
                    domain += '.';
                domain += q.mid(pos + 1, len);
                pos += len + 1;
            }
            const Entry e = m_table.value(domain);
            if (e.kind == Kind::Silent)
                continue;
            const QByteArray question = q.mid(12);
            // The reply keeps the query's ID. Only NxDomain sets rcode 3, while NoData gets rcode
            // 0 and no answer record.
            QByteArray r = q.left(2);
            Put16(r, (e.kind == Kind::NxDomain ? 0x8183 : 0x8180) | (e.truncated ? 0x0200 : 0));
            Put16(r, 1);
            const bool answer =
                e.kind == Kind::Mx || e.kind == Kind::Cname || e.kind == Kind::Malformed;
            Put16(r, answer ? 1 : 0);
            Put16(r, 0);
            Put16(r, 0);
            r += question;
            if (answer) {
                const QByteArray data = e.kind == Kind::Malformed ? QByteArray("\0\x0a\xc0\xff", 4)
                                        : e.kind == Kind::Cname
                                            ? Name(e.exchange)
                                            : QByteArray("\0\x0a", 2) + Name(e.exchange);
                // The answer's name is a compression pointer to offset 12, where the question's
                // name lies. Its type is 5 for Cname and 15 (MX) otherwise, and its class is 1.
                Put16(r, 0xC00C);
                Put16(r, e.kind == Kind::Cname ? 5 : 15);
                Put16(r, 1);
                // The 32-bit TTL is sent as two big-endian halves: 60 goes out as 0x0000 and then
                // 0x003C.
                Put16(r, int(ttl >> 16));
                Put16(r, int(ttl & 0xffff));
                Put16(r, int(data.size()));
                r += data;
            }
            m_socket.writeDatagram(r, from, port);
        }
    }
    QUdpSocket m_socket;
    QHash<QByteArray, Entry> m_table;
};
