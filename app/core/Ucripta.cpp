#include "Ucripta.h"

#include "Cp1252.h"

#include <algorithm>
#include <cctype>

namespace {

// The key advances with the scrambled byte: the output byte when scrambling, the input byte
// when unscrambling. Everything is unsigned 16-bit arithmetic, wrapping modulo 65536.
template <bool advanceWithOutput> QByteArray Scramble(QByteArrayView in, std::uint16_t key) {
    QByteArray out(in.size(), Qt::Uninitialized);
    std::uint32_t k = key;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const std::uint32_t inByte = static_cast<unsigned char>(in[i]);
        const std::uint32_t outByte = (inByte ^ (k >> 8)) & 0xFFu;
        out[i] = static_cast<char>(outByte);
        const std::uint32_t feed = advanceWithOutput ? outByte : inByte;
        k = ((feed + k) * 52845u + 22719u) & 0xFFFFu;
    }
    return out;
}

// The grid file carries every byte but two: a CR ends the cell's line (and makes the writer
// turn the text's line breaks into TAB and BS), and a BS is where the reader turns TAB and BS
// back into line breaks, so the writer blanks it. Everything else, TAB, LF, NUL and 0x1A among
// them, comes back as it was written.
bool NeedsEscape(QStringView scrambled) {
    for (QChar c : scrambled) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\b')
            return true;
    }
    return false;
}

} // namespace

QByteArray Encrypt(QByteArrayView clear, std::uint16_t key) {
    return Scramble<true>(clear, key);
}

QByteArray Decrypt(QByteArrayView scrambled, std::uint16_t key) {
    return Scramble<false>(scrambled, key);
}

QString Encrypt(QStringView clear, std::uint16_t key) {
    return Cp1252::Decode(Encrypt(QByteArrayView(Cp1252::Encode(clear)), key));
}

QString Decrypt(QStringView scrambled, std::uint16_t key) {
    return Cp1252::Decode(Decrypt(QByteArrayView(Cp1252::Encode(scrambled)), key));
}

StoredPasswordCells EncodeStoredPassword(const QString& scrambled, const QString& flag) {
    // A flag that ends with the marker already would be read as escaped, so it is escaped too.
    if (!NeedsEscape(scrambled) && !flag.endsWith(kHexPasswordMarker))
        return {scrambled, flag};
    const QByteArray hex = Cp1252::Encode(scrambled).toHex();
    return {QString::fromLatin1(hex), flag + kHexPasswordMarker};
}

LoadedPasswordCells DecodeStoredPassword(const QString& passwordCell, const QString& flagCell) {
    if (!flagCell.endsWith(kHexPasswordMarker))
        return {passwordCell, flagCell};
    const QString flag = flagCell.chopped(1);
    const QByteArray hex = passwordCell.toLatin1();
    const bool wellFormed = hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [](char c) {
                                return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                            });
    // A damaged cell gives no password (it is asked for at the check) rather than garbage.
    if (!wellFormed)
        return {QString(), flag};
    return {Cp1252::Decode(QByteArray::fromHex(hex)), flag};
}
