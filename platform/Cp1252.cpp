#include "Cp1252.h"

namespace Cp1252 {

// Every High character must fall in one of the three look-up ranges.
static_assert([] {
    for (char16_t ch : Detail::High) {
        const bool inRange =
            ch < 0xA0 ||
            (ch >= Detail::kLatinExtBase && ch < Detail::kLatinExtBase + Detail::RangeSize) ||
            (ch >= Detail::kPunctBase && ch < Detail::kPunctBase + Detail::RangeSize);
        if (!inRange)
            return false;
    }
    return true;
}());

void DecodeAppend(QByteArrayView bytes, QString& out) {
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + start;
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    // Mail and data files are mostly bytes that stand for themselves (all but 0x80..0x9F):
    // such blocks are widened as they are, in loops the compiler turns into vector code.
    constexpr qsizetype kBlock = 32;
    while (size - i >= kBlock) {
        unsigned special = 0;
        for (qsizetype k = 0; k < kBlock; ++k)
            special |= unsigned((src[i + k] & 0xE0) == 0x80);
        if (special) {
            for (qsizetype k = 0; k < kBlock; ++k)
                dst[i + k] = ToUnicode(src[i + k]);
        } else {
            for (qsizetype k = 0; k < kBlock; ++k)
                dst[i + k] = src[i + k];
        }
        i += kBlock;
    }
    for (; i < size; ++i)
        dst[i] = ToUnicode(src[i]);
}

QString Decode(QByteArrayView bytes) {
    QString out;
    DecodeAppend(bytes, out);
    return out;
}

void EncodeAppend(QStringView text, QByteArray& out) {
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* dst = out.data() + start;
    const char16_t* src = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        dst[i] = FromUnicode(src[i]);
}

QByteArray Encode(QStringView text) {
    QByteArray out;
    EncodeAppend(text, out);
    return out;
}

} // namespace Cp1252
