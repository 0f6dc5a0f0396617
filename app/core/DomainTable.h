// The domain table that ships with the program ("Conf/domain.txt"): a ";"-separated table of
// three columns (country name, country code, WHOIS server) whose every cell is enciphered.
// Each cell is Base64 of Blowfish in 8-bit cipher feedback, keyed by the SHA-1 digest of a pass
// phrase; the feedback state runs on from one cell to the next in row-major order, so the cells
// form one stream and must be deciphered in that order.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

inline constexpr char kDomainTablePassPhrase[] = "tzwdyxmnfvhenjsxrtmdygizgic";

// One cipher stream over the cells of a table. The key material is wiped on destruction.
class DomainTableCipher {
public:
    explicit DomainTableCipher(QByteArrayView passPhrase = kDomainTablePassPhrase);
    ~DomainTableCipher();
    DomainTableCipher(const DomainTableCipher&) = delete;
    DomainTableCipher& operator=(const DomainTableCipher&) = delete;

    // Deciphers the next cell: Base64 text in, the cell's text out (Windows-1252 bytes).
    // Characters outside the Base64 alphabet are ignored, so any input gives some text.
    QString decipherCell(QStringView base64Cell);
    // Enciphers the next cell: the cell's text in, its Base64 text out.
    QString encipherCell(QStringView plainCell);

    // The bytes behind the two operations above.
    QByteArray decipherBytes(QByteArrayView cipherBytes);
    QByteArray encipherBytes(QByteArrayView plainBytes);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The three lists taken from the deciphered table, one entry per table row, each with its
// trailing blanks removed; a row with fewer than three cells gives empty entries.
struct DomainTable {
    QStringList countryNames;
    QStringList countryCodes;
    QStringList whoisServers;
};

// `DecryptDomainTable`: deciphers the cells as the ";"-separated reader delivered them (every
// row, every column, in order) and keeps the first three columns.
DomainTable DecryptDomainTable(const QList<QStringList>& cipherRows,
                               QByteArrayView passPhrase = kDomainTablePassPhrase);

// The reverse, used by the tool that writes the shipped table.
QList<QStringList> EncryptDomainTable(const QList<QStringList>& plainRows,
                                      QByteArrayView passPhrase = kDomainTablePassPhrase);
