// A server's multi-line reply through the dot-unstuffing decoder, once whole and once in pieces
// of a size the input chooses: both must give the same message, stop at the same byte, and
// never leave a bare line feed or grow the text past twice its size.
#include "Pop3MultilineDecoder.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Decoded {
    QByteArray text;
    qsizetype consumed = 0;
    bool finished = false;
};

Decoded Decode(const char* begin, const char* end, qsizetype piece) {
    Decoded result;
    Pop3MultilineDecoder decoder(&result.text);
    const char* at = begin;
    while (at < end && !decoder.finished()) {
        const char* pieceEnd = end - at > piece ? at + piece : end;
        const char* stop = decoder.feed(at, pieceEnd);
        if (stop < at || stop > pieceEnd || (stop != pieceEnd && !decoder.finished()))
            __builtin_trap();
        at = stop;
    }
    result.consumed = at - begin;
    result.finished = decoder.finished();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(data[0] % 17) + 1;
    const char* begin = reinterpret_cast<const char*>(data + 1);
    const char* end = begin + (size - 1);

    const Decoded whole = Decode(begin, end, qsizetype(size));
    const Decoded split = Decode(begin, end, piece);
    if (whole.text != split.text || whole.consumed != split.consumed ||
        whole.finished != split.finished)
        __builtin_trap();
    if (whole.text.size() > 2 * whole.consumed)
        __builtin_trap();
    for (qsizetype i = 0; i < whole.text.size(); ++i) {
        if (whole.text[i] == '\n' && (i == 0 || whole.text[i - 1] != '\r'))
            __builtin_trap();
    }
    return 0;
}
