// Arbitrary server lines through the POP3 reply readers; whatever they accept must lie
// inside the bounds they promise.
#include "Pop3Replies.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView line(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte times 4 bounds message numbers, 0 to 1020. An empty line gives 0, so no LIST
    // or UIDL entry can pass.
    const int maxNumber = size > 0 ? int(data[0]) * 4 : 0;

    // Each reader is tried on the same bytes on its own; whatever one accepts must meet its
    // bounds.
    if (const auto entry = Pop3Replies::ParseListLine(line, maxNumber)) {
        if (entry->number < 1 || entry->number > maxNumber || entry->size < 0)
            __builtin_trap();
    }
    if (const auto entry = Pop3Replies::ParseUidlLine(line, maxNumber)) {
        if (entry->number < 1 || entry->number > maxNumber || entry->uidl.isEmpty() ||
            entry->uidl.size() > Pop3Replies::MaxUidlLength)
            __builtin_trap();
    }
    if (const auto count = Pop3Replies::ParseStatCount(line)) {
        if (*count < 0 || *count > Pop3Replies::MaxMessages)
            __builtin_trap();
    }
    // Cleaned text must hold no control character below space.
    const QString shown = Pop3Replies::CleanServerText(line);
    for (const QChar c : shown) {
        if (c.unicode() < 0x20)
            __builtin_trap();
    }
    // An argument judged safe must hold no CR, LF or NUL, any of which could end or split the
    // command line.
    if (Pop3Replies::IsSafeArgument(line) &&
        (line.contains('\r') || line.contains('\n') || line.contains('\0')))
        __builtin_trap();
    return 0;
}
