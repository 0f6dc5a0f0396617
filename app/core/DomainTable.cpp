/*
 * Deciphers and enciphers the shipped domain table as one byte stream of Blowfish in 8-bit cipher
 * feedback. A DomainTableCipher keeps the register in its State. In both directions each byte
 * takes a mask from nextMask and then feeds the cipher byte back through feed, so enciphering and
 * deciphering with the same pass phrase stay in step. The cell methods wrap the byte methods with
 * Base64 and Windows-1252. The table functions run one cipher over every cell in row order, so a
 * cell skipped or taken out of order garbles every cell after it.
 */
#include "DomainTable.h"

#include "Cp1252.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/sha.h>

#include <array>

// Only the first byte of each enciphered block is used, so every byte of text costs one Blowfish
// block operation.
struct DomainTableCipher::State {
    CryptoPP::Blowfish::Encryption blowfish;
    std::array<CryptoPP::byte, CryptoPP::Blowfish::BLOCKSIZE> feedback{};
    std::array<CryptoPP::byte, CryptoPP::Blowfish::BLOCKSIZE> keystream{};

    // The next keystream byte: the first byte of the enciphered feedback register.
    CryptoPP::byte nextMask() {
        blowfish.ProcessBlock(feedback.data(), keystream.data());
        return keystream[0];
    }
    // Shifts the register one byte left and feeds the cipher byte in at the end.
    void feed(CryptoPP::byte cipherByte) {
        std::copy(feedback.begin() + 1, feedback.end(), feedback.begin());
        feedback.back() = cipherByte;
    }
};

// The key is the 20-byte SHA-1 digest of the pass phrase, so phrases of any length give a key of
// the same size.
DomainTableCipher::DomainTableCipher(QByteArrayView passPhrase) : m_state(new State) {
    CryptoPP::SecByteBlock key(CryptoPP::SHA1::DIGESTSIZE);
    CryptoPP::SHA1().CalculateDigest(key.data(),
                                     reinterpret_cast<const CryptoPP::byte*>(passPhrase.data()),
                                     static_cast<size_t>(passPhrase.size()));
    m_state->blowfish.SetKey(key.data(), key.size());
    // With no initialisation vector given, the stream starts from the encryption of a zero
    // block under the key.
    m_state->feedback.fill(0);
    m_state->blowfish.ProcessBlock(m_state->feedback.data());
}

DomainTableCipher::~DomainTableCipher() {
    // The Blowfish object wipes its own key schedule; the registers are wiped here.
    CryptoPP::SecureWipeArray(m_state->feedback.data(), m_state->feedback.size());
    CryptoPP::SecureWipeArray(m_state->keystream.data(), m_state->keystream.size());
}

// Each cipher byte is fed back after it is unmasked, which rebuilds the same register that
// encipherBytes built; an empty input leaves the stream where it was.
QByteArray DomainTableCipher::decipherBytes(QByteArrayView cipherBytes) {
    QByteArray out(cipherBytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < cipherBytes.size(); ++i) {
        const auto c = static_cast<CryptoPP::byte>(cipherBytes[i]);
        out[i] = static_cast<char>(c ^ m_state->nextMask());
        m_state->feed(c);
    }
    return out;
}

// The masked byte is fed back, not the plain one, because that cipher byte is what decipherBytes
// will see.
QByteArray DomainTableCipher::encipherBytes(QByteArrayView plainBytes) {
    QByteArray out(plainBytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < plainBytes.size(); ++i) {
        const auto c = static_cast<CryptoPP::byte>(static_cast<CryptoPP::byte>(plainBytes[i]) ^
                                                   m_state->nextMask());
        out[i] = static_cast<char>(c);
        m_state->feed(c);
    }
    return out;
}

QString DomainTableCipher::decipherCell(QStringView base64Cell) {
    // Lenient decoding skips anything outside the alphabet, as the table's reader always did.
    const QByteArray cipher = QByteArray::fromBase64(base64Cell.toLatin1());
    return Cp1252::Decode(decipherBytes(QByteArrayView(cipher)));
}

QString DomainTableCipher::encipherCell(QStringView plainCell) {
    const QByteArray cipher = encipherBytes(QByteArrayView(Cp1252::Encode(plainCell)));
    return QString::fromLatin1(cipher.toBase64());
}

DomainTable DecryptDomainTable(const QList<QStringList>& cipherRows, QByteArrayView passPhrase) {
    DomainTableCipher cipher(passPhrase);
    DomainTable table;
    // Every cell of a row is deciphered, even past the third, so the stream stays in step for the
    // rows after it.
    for (const QStringList& row : cipherRows) {
        QStringList plain;
        plain.reserve(row.size());
        for (const QString& cell : row)
            plain.append(cipher.decipherCell(cell));
        // A row of two cells, say, gets an empty third entry, so each of the three lists gains
        // exactly one entry per row.
        while (plain.size() < 3)
            plain.append(QString());
        // Only spaces are trimmed, and only at the end; tabs and leading spaces stay.
        auto trimmedRight = [](QString s) {
            qsizetype n = s.size();
            while (n > 0 && s[n - 1] == u' ')
                --n;
            s.truncate(n);
            return s;
        };
        table.countryNames.append(trimmedRight(plain[0]));
        table.countryCodes.append(trimmedRight(plain[1]));
        table.whoisServers.append(trimmedRight(plain[2]));
    }
    return table;
}

QList<QStringList> EncryptDomainTable(const QList<QStringList>& plainRows,
                                      QByteArrayView passPhrase) {
    // A fresh cipher for each call, so the first cell starts from the initial register, as
    // DecryptDomainTable expects.
    DomainTableCipher cipher(passPhrase);
    QList<QStringList> out;
    out.reserve(plainRows.size());
    for (const QStringList& row : plainRows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString& cell : row)
            cells.append(cipher.encipherCell(cell));
        out.append(cells);
    }
    return out;
}
