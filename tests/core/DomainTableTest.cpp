/*
 * Checks the domain table's cipher and shipped data. Every cell is enciphered with one running
 * stream in row order, so rows decipher only in the order they were written. A reference built
 * from the library's Blowfish cipher-feedback mode checks that stream byte for byte. The shipped
 * ciphered file is compared with the plain table, then checked for size, unique codes and known
 * servers.
 */
#include "DomainTable.h"

#include "DataFileSet.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <cryptopp/blowfish.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <gtest/gtest.h>

namespace {

// Joins QOR_SOURCE_DIR and the relative path with a slash; with the variable unset, the path
// starts at the root.
QString SourceFile(const char* relative) {
    return qEnvironmentVariable("QOR_SOURCE_DIR") + u'/' + QLatin1String(relative);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // This uses EXPECT rather than ASSERT, so a file that fails to open is recorded as a failure
    // and readAll then gives empty bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
    return f.readAll();
}

// The same stream built from the library's own cipher-feedback mode with one-byte feedback,
// starting from the encryption of a zero block: an independent check of our loop.
QByteArray ReferenceEncipher(const QByteArray& plain) {
    const QByteArray phrase(kDomainTablePassPhrase);
    // The Blowfish key is the whole 20-byte SHA-1 digest of the pass phrase.
    CryptoPP::byte key[CryptoPP::SHA1::DIGESTSIZE];
    CryptoPP::SHA1().CalculateDigest(key, reinterpret_cast<const CryptoPP::byte*>(phrase.data()),
                                     phrase.size());
    // A zero block enciphered in place becomes the starting register, and the final 1 sets the
    // feedback to one byte, so the stream must be run over the bytes in one order.
    CryptoPP::byte iv[8] = {};
    CryptoPP::Blowfish::Encryption(key, sizeof key).ProcessBlock(iv);
    CryptoPP::CFB_Mode<CryptoPP::Blowfish>::Encryption cfb(key, sizeof key, iv, 1);
    QByteArray out(plain.size(), Qt::Uninitialized);
    cfb.ProcessData(reinterpret_cast<CryptoPP::byte*>(out.data()),
                    reinterpret_cast<const CryptoPP::byte*>(plain.constData()), plain.size());
    return out;
}

TEST(DomainTable, StreamMatchesTheLibraryCipherFeedbackMode) {
    const QByteArray plain = "Brasilbrwhois.registro.br";
    DomainTableCipher cipher;
    // Three cells of one stream: the state runs on from one cell to the next.
    QByteArray joined = cipher.encipherBytes(QByteArrayView(plain).first(6));
    // The 25 bytes split as 6, 2 and 17: the lengths of a name, a code and a server. Joined, the
    // three pieces must equal one pass of the reference over the whole text.
    joined += cipher.encipherBytes(QByteArrayView(plain).sliced(6, 2));
    joined += cipher.encipherBytes(QByteArrayView(plain).sliced(8));
    EXPECT_EQ(joined, ReferenceEncipher(plain));
}

TEST(DomainTable, CellsRoundTripInRowMajorOrder) {
    const QList<QStringList> plain = {
        {"Brasil   ", "br", "whois.registro.br"}, {"Japão", "jp", ""}, {"Só nome"}};
    const QList<QStringList> cipher = EncryptDomainTable(plain);
    ASSERT_EQ(cipher.size(), 3);
    EXPECT_TRUE(cipher[1][2].isEmpty());
    const DomainTable table = DecryptDomainTable(cipher);
    // Trailing spaces of a name are gone after deciphering. The one-cell row comes back with an
    // empty code and server, so the three lists keep one entry per row.
    EXPECT_EQ(table.countryNames, QStringList({"Brasil", "Japão", "Só nome"}));
    EXPECT_EQ(table.countryCodes, QStringList({"br", "jp", ""}));
    EXPECT_EQ(table.whoisServers, QStringList({"whois.registro.br", "", ""}));

    // Out of order, the stream no longer matches: the second row comes out garbled.
    const DomainTable swapped = DecryptDomainTable({cipher[1], cipher[0]});
    EXPECT_NE(swapped.countryNames[0], "Japão");
}

TEST(DomainTable, OtherPassPhraseOrGarbageGivesTextButNoError) {
    const QList<QStringList> cipher = EncryptDomainTable({{"Portugal", "pt", "whois.dns.pt"}});
    // A wrong phrase gives another key and another stream, so the cells decipher to different text
    // instead of failing.
    const DomainTable wrong = DecryptDomainTable(cipher, "another phrase");
    EXPECT_NE(wrong.countryCodes[0], "pt");
    // Cells that are not base64 still give one row, and nothing reports an error.
    const DomainTable garbage = DecryptDomainTable({{"@@not base64!!", "", "\"\";\x01"}});
    EXPECT_EQ(garbage.countryNames.size(), 1);
}

TEST(DomainTable, ShippedTableDeciphersToThePlainTable) {
    // Read as start-up reads it: the grid's ";" CSV reader, then the decipher.
    DomainTable table;
    ASSERT_TRUE(ReadDomainTable(SourceFile("data/Conf/domain.txt"), &table));

    QStringList names, codes, servers;
    // The plain table holds one name;code;server row per line, skipping blank lines and lines that
    // start with #. Each row must have exactly three cells.
    for (const QByteArray& line : ReadAll(SourceFile("tools/domain-table.txt")).split('\n')) {
        const QString row = QString::fromUtf8(line).trimmed();
        if (row.isEmpty() || row.startsWith(u'#'))
            continue;
        const QStringList cells = row.split(u';');
        ASSERT_EQ(cells.size(), 3) << qPrintable(row);
        names << cells[0];
        codes << cells[1];
        servers << cells[2];
    }
    EXPECT_EQ(table.countryNames, names);
    EXPECT_EQ(table.countryCodes, codes);
    EXPECT_EQ(table.whoisServers, servers);

    const struct {
        const char* code;
        const char* server;
    } generic[] = {{"com", "whois.verisign-grs.com"},
                   {"net", "whois.verisign-grs.com"},
                   {"org", "whois.publicinterestregistry.org"},
                   {"info", "whois.nic.info"},
                   {"biz", "whois.nic.biz"},
                   {"br", "whois.registro.br"}};
    // These spot-check generic and Brazilian codes: each code must be found before its server is
    // compared.
    for (const auto& g : generic) {
        const qsizetype i = table.countryCodes.indexOf(QLatin1String(g.code));
        ASSERT_GE(i, 0) << g.code;
        EXPECT_EQ(table.whoisServers[i], QLatin1String(g.server));
    }
}

} // namespace

TEST(DomainTable, ShippedTableHasEveryCountryAndGenericDomain) {
    DomainTable table;
    ASSERT_TRUE(ReadDomainTable(SourceFile("data/Conf/domain.txt"), &table));
    QSet<QString> codes;
    int countries = 0;
    for (qsizetype i = 0; i < table.countryCodes.size(); ++i) {
        const QString& code = table.countryCodes[i];
        EXPECT_FALSE(codes.contains(code)) << qPrintable(code);
        codes.insert(code);
        EXPECT_FALSE(table.countryNames[i].isEmpty()) << qPrintable(code);
        // A two-letter code counts as a country; the bool adds 0 or 1.
        countries += code.size() == 2;
    }
    // The table needs at least 240 countries and 1400 rows in all, with no code repeated and no
    // row without a name.
    EXPECT_GE(countries, 240);
    EXPECT_GE(table.countryCodes.size(), 1400);
    const struct {
        const char* code;
        const char* name;
        const char* server;
    } rows[] = {{"fr", "França", "whois.nic.fr"},
                {"pe", "Peru", "kero.yachay.pe"},
                {"ci", "Costa do Marfim", "whois.nic.ci"},
                {"xn--p1ai", "Rússia (nome internacional)", "whois.tcinet.ru"},
                {"aero", "aero (patrocinado)", "whois.aero"},
                {"ao", "Angola", ""}};
    for (const auto& r : rows) {
        const qsizetype i = table.countryCodes.indexOf(QLatin1String(r.code));
        ASSERT_GE(i, 0) << r.code;
        EXPECT_EQ(table.countryNames[i], QString::fromUtf8(r.name));
        EXPECT_EQ(table.whoisServers[i], QLatin1String(r.server));
    }
}
