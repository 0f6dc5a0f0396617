#include "Ucripta.h"

#include <gtest/gtest.h>

namespace {

QByteArray Bytes(std::initializer_list<unsigned char> list) {
    QByteArray out;
    for (unsigned char c : list)
        out.append(static_cast<char>(c));
    return out;
}

QString ClearPassword(char first, int length) {
    QString s(length, u'x');
    s[0] = QLatin1Char(first);
    for (int i = 1; i < length; ++i)
        s[i] = QChar(u'!' + (i * 7) % 94);
    return s;
}

TEST(Ucripta, KnownScrambling) {
    EXPECT_EQ(Encrypt(QByteArrayView("a"), kPasswordKey), Bytes({0x0F}));
    EXPECT_EQ(Encrypt(QByteArrayView("ab"), kPasswordKey), Bytes({0x0F, 0xC1}));
    EXPECT_EQ(Decrypt(QByteArrayView(Bytes({0x0F, 0xC1})), kPasswordKey), QByteArray("ab"));
    EXPECT_TRUE(Encrypt(QByteArrayView(), kPasswordKey).isEmpty());
    EXPECT_TRUE(Decrypt(QStringView(), kPasswordKey).isEmpty());
}

// With the usual key these first letters scramble to CR, LF, backspace, TAB, NUL and the
// end-of-file byte, which the account file cannot carry as they are.
TEST(Ucripta, RoundTripsAndSurvivesTheAccountFileCells) {
    const struct {
        char first;
        int length;
        unsigned char firstScrambled;
    } cases[] = {
        {'c', 8, 0x0D}, {'d', 8, 0x0A}, {'f', 8, 0x08},   {'g', 8, 0x09},
        {'n', 8, 0x00}, {'t', 8, 0x1A}, {'a', 255, 0x0F}, {'c', 255, 0x0D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.first) + " x" + std::to_string(c.length));
        const QString clear = ClearPassword(c.first, c.length);
        const QString scrambled = Encrypt(clear, kPasswordKey);
        ASSERT_EQ(scrambled.size(), clear.size());
        EXPECT_EQ(scrambled[0].unicode(), c.firstScrambled);
        EXPECT_EQ(Decrypt(scrambled, kPasswordKey), clear);
        EXPECT_NE(Decrypt(scrambled, kPasswordKey + 1), clear);

        const StoredPasswordCells stored = EncodeStoredPassword(scrambled, "F");
        EXPECT_FALSE(stored.password.contains(u'\r') || stored.password.contains(u'\b'));
        const LoadedPasswordCells loaded = DecodeStoredPassword(stored.password, stored.flag);
        EXPECT_EQ(loaded.scrambled, scrambled);
        EXPECT_EQ(loaded.flag, "F");
        EXPECT_EQ(Decrypt(loaded.scrambled, kPasswordKey), clear);
    }
}

TEST(Ucripta, EveryByteRoundTrips) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    for (std::uint16_t key : {std::uint16_t(0), kPasswordKey, std::uint16_t(0xFFFF)}) {
        EXPECT_EQ(Decrypt(QByteArrayView(Encrypt(QByteArrayView(all), key)), key), all);
        const QString text = QString::fromLatin1("senha\xe7\xe3o\xff");
        EXPECT_EQ(Decrypt(Encrypt(text, key), key), text);
    }
}

TEST(Ucripta, PlainValuesAreStoredAndReadAsTheyAre) {
    // A scrambled value without CR and backspace is stored unchanged, other control bytes and
    // all.
    const QString carried = QStringLiteral("A\tb\nc") + QChar(0) + QStringLiteral("\x1a\x7f\xe9");
    const StoredPasswordCells plain = EncodeStoredPassword(carried, "T");
    EXPECT_EQ(plain.password, carried);
    EXPECT_EQ(plain.flag, "T");
    // Values written by older versions: the flag has no marker, the cell is taken as it is.
    for (const QString& flag : {QString("T"), QString("F"), QString()}) {
        const LoadedPasswordCells legacy = DecodeStoredPassword("0d0a", flag);
        EXPECT_EQ(legacy.scrambled, "0d0a");
        EXPECT_EQ(legacy.flag, flag);
    }
    // An escaped cell that was damaged yields no password instead of garbage.
    EXPECT_TRUE(DecodeStoredPassword("0g", "FH").scrambled.isEmpty());
    EXPECT_TRUE(DecodeStoredPassword("abc", "FH").scrambled.isEmpty());
    EXPECT_EQ(DecodeStoredPassword("0d41", "TH").scrambled, QString("\rA"));
}

// A flag cell that ends with the marker (a hand-edited file) must not make a plain password
// read back as a damaged escaped one.
TEST(Ucripta, AFlagEndingInTheMarkerReadsBackAsWritten) {
    for (const QString& flag : {QString("TH"), QString("H"), QString("FHH")}) {
        const StoredPasswordCells stored = EncodeStoredPassword("Abc", flag);
        const LoadedPasswordCells loaded = DecodeStoredPassword(stored.password, stored.flag);
        EXPECT_EQ(loaded.scrambled, "Abc") << flag.toStdString();
        EXPECT_EQ(loaded.flag, flag);
    }
}

} // namespace
