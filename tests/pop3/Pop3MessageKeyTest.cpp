// What a check records to find a message again on a server without UIDL: the reading of a whole
// message (RETR) must give the same key as the reading of its header (TOP n 0) in a later
// session, and any change to the header must give another.
#include "Pop3MessageKey.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kHeader = "From: a@example.org\r\n"
                           "Subject: hello\r\n"
                           "message-id:\r\n <folded@example.org>\r\n";
const QByteArray kWhole = kHeader + "\r\nbody line\r\n\r\nmore body\r\n";

Pop3MessageKey KeyOf(const QByteArray& content, qint64 size = 500) {
    return Pop3MessageKey::of(Pop3MessageInfo{1, size, {}}, content);
}

TEST(Pop3MessageKey, TheWholeMessageAndItsTopGiveOneKey) {
    const Pop3MessageKey whole = KeyOf(kWhole);
    EXPECT_EQ(whole.messageId, "<folded@example.org>");
    EXPECT_EQ(whole.headerDigest.size(), 32);
    const QByteArray top = kHeader + "\r\n";
    QByteArray lfOnly = top;
    lfOnly.replace("\r\n", "\n");
    for (const QByteArray& reading : {top, kHeader, lfOnly})
        EXPECT_TRUE(whole.sameHeader(KeyOf(reading))) << reading.constData();
}

TEST(Pop3MessageKey, AnyOtherHeaderOrSizeIsAnotherMessage) {
    const Pop3MessageKey whole = KeyOf(kWhole);
    QByteArray otherSubject = kWhole;
    otherSubject.replace("hello", "hellO");
    QByteArray otherId = kWhole;
    otherId.replace("folded@", "other@");
    QByteArray extraLine = kHeader + "X-Extra: 1\r\n\r\n";
    for (const QByteArray& other : {otherSubject, otherId, extraLine})
        EXPECT_FALSE(whole.sameHeader(KeyOf(other))) << other.constData();
    EXPECT_FALSE(whole.sameHeader(KeyOf(kWhole, 501)));
    // A key with nothing recorded matches nothing, not even itself.
    EXPECT_FALSE(Pop3MessageKey().sameHeader(Pop3MessageKey()));
    EXPECT_FALSE(Pop3MessageKey().isUsable());
}

} // namespace
