// Decoding a multi-line reply's body, fed whole, in two pieces split anywhere, and byte by byte:
// the result and where the next reply begins must not depend on how the bytes arrived.
#include "Pop3MultilineDecoder.h"

#include <QList>
#include <gtest/gtest.h>
#include <utility>

namespace {

struct Decoded {
    QByteArray content;
    QByteArray rest; // what follows the end of the reply, or empty
    bool finished = false;
};

// Feeds the pieces [0, split) and [split, end), then byte by byte when bytewise.
Decoded Decode(const QByteArray& wire, qsizetype split, bool bytewise) {
    Decoded d;
    Pop3MultilineDecoder decoder(&d.content);
    const char* begin = wire.constData();
    const char* end = begin + wire.size();
    QList<std::pair<const char*, const char*>> pieces;
    if (bytewise) {
        for (const char* p = begin; p < end; ++p)
            pieces.append(std::pair(p, p + 1));
    } else {
        pieces = {{begin, begin + split}, {begin + split, end}};
    }
    for (auto [from, to] : pieces) {
        if (from == to)
            continue;
        const char* stop = decoder.feed(from, to);
        if (decoder.finished()) {
            d.rest = QByteArray(stop, end - stop);
            break;
        }
        EXPECT_EQ(stop, to);
    }
    d.finished = decoder.finished();
    return d;
}

TEST(Pop3MultilineDecoder, RestoresTheMessageWhereverTheBytesAreSplit) {
    struct Case {
        const char* name;
        QByteArray wire;
        QByteArray content;
        QByteArray rest;
        bool finished;
    };
    const Case cases[] = {
        {"plain lines", "a\r\nb\r\n.\r\n", "a\r\nb\r\n", "", true},
        {"empty reply", ".\r\n", "", "", true},
        {"stuffed dots", "..\r\n.x\r\n...\r\n.\r\n", ".\r\nx\r\n..\r\n", "", true},
        {"bare LF gains its CR", "a\nb\r\n\n.\n", "a\r\nb\r\n\r\n", "", true},
        {"CR before CR LF stays", "a\r\r\n.\r\r\n.\r\n", "a\r\r\n\r\r\n", "", true},
        {"CR inside a line", "a\rb\r\n.\rc\r\n.\r\n", "a\rb\r\n\rc\r\n", "", true},
        {"a dot inside a line", "a.\r\n. \r\n.\r\n", "a.\r\n \r\n", "", true},
        {"next reply follows", "a\r\n.\r\n+OK\r\nb\r\n.\r\n", "a\r\n", "+OK\r\nb\r\n.\r\n", true},
        {"no end yet", "a\r\n.b\r\n", "a\r\nb\r\n", "", false},
        {"end marker cut", "a\r\n.\r", "a\r\n", "", false},
    };
    for (const Case& c : cases) {
        for (qsizetype split = 0; split <= c.wire.size() + 1; ++split) {
            const bool bytewise = split == c.wire.size() + 1;
            SCOPED_TRACE(std::string(c.name) +
                         (bytewise ? ", byte by byte" : ", split at " + std::to_string(split)));
            const Decoded d = Decode(c.wire, std::min(split, c.wire.size()), bytewise);
            EXPECT_EQ(d.finished, c.finished);
            EXPECT_EQ(d.content, c.content);
            EXPECT_EQ(d.rest, c.rest);
        }
    }
}

} // namespace
