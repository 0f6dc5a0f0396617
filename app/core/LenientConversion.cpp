#include "LenientConversion.h"

#include <QByteArray>

#include <cerrno>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// How many bytes the bad sequence at `at` takes: a byte that the charset takes as the start of
// a longer character (alone it is incomplete) spoils the byte after it too, unless that one is
// ASCII, which then stands for itself.
size_t BadSequenceLength(iconv_t toUtf8, const char* at, size_t left) {
    if (left < 2 || uchar(at[1]) < 0x80)
        return 1;
    char* in = const_cast<char*>(at);
    size_t inLeft = 1;
    char probe[16];
    char* out = probe;
    size_t outLeft = sizeof probe;
    const bool startsLonger =
        iconv(toUtf8, &in, &inLeft, &out, &outLeft) == size_t(-1) && errno == EINVAL;
    return startsLonger ? 2 : 1;
}

} // namespace

QString ConvertReplacingBadSequences(iconv_t toUtf8, QByteArrayView bytes) {
    iconv(toUtf8, nullptr, nullptr, nullptr, nullptr);
    QByteArray utf8;
    utf8.reserve(bytes.size() * 2);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char buffer[1024];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(toUtf8, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        utf8.append(buffer, out - buffer);
        if (result != size_t(-1) || error == E2BIG)
            continue;
        utf8 += kReplacement;
        if (error != EILSEQ)
            break; // a character cut short by the end, or a converter that failed
        const size_t skip = BadSequenceLength(toUtf8, in, inLeft);
        in += skip;
        inLeft -= skip;
    }
    return QString::fromUtf8(utf8);
}
