#include "LenientConversion.h"

#include <QByteArray>

#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// A converter from one charset to UTF-8, closed with its owner.
class Converter {
public:
    Converter() = default;
    explicit Converter(const char* charset) : m_cd(iconv_open("UTF-8", charset)) {}
    ~Converter() {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    Converter& operator=(Converter&& other) noexcept {
        std::swap(m_cd, other.m_cd);
        return *this;
    }

    bool valid() const { return m_cd != kNone; }
    iconv_t get() const { return m_cd; }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }
    // Puts out whatever the converter still holds and returns it to its initial state.
    void flush(QByteArray& utf8) {
        for (;;) {
            char buffer[64];
            char* out = buffer;
            size_t outLeft = sizeof buffer;
            const bool done = iconv(m_cd, nullptr, nullptr, &out, &outLeft) != size_t(-1);
            const int error = errno;
            utf8.append(buffer, out - buffer);
            if (done || error != E2BIG || out == buffer)
                return;
        }
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    iconv_t m_cd = kNone;
};

// Whether the charset's converter keeps a character back until it sees what follows (a letter
// of Vietnamese or Hebrew may be followed by a mark that combines with it). Such a converter
// has no other state, so flushing it at a bad sequence only puts out what precedes it; a
// converter with a shift state (ISO-2022-JP) must never be flushed there, or the text after
// the bad sequence would be read in the wrong set. Asked once per charset name.
bool HoldsCharactersBack(const char* charset) {
    static std::mutex lock;
    static std::unordered_map<std::string, bool> known;
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = known.find(charset);
    if (found != known.end())
        return found->second;
    Converter probe(charset);
    bool holds = false;
    for (int byte = 0; probe.valid() && byte < 256 && !holds; ++byte) {
        probe.reset();
        char in[1] = {char(byte)};
        char* inPtr = in;
        size_t inLeft = 1;
        char buffer[64];
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(probe.get(), &inPtr, &inLeft, &out, &outLeft) == size_t(-1))
            continue;
        QByteArray held;
        probe.flush(held);
        holds = !held.isEmpty();
    }
    // The charsets a message can name are bounded by what the converters know.
    if (known.size() < 4096)
        known.emplace(charset, holds);
    return holds;
}

// How many bytes the bad sequence at `at` takes: a byte that the charset takes as the start of
// a longer character (alone it is incomplete) spoils the byte after it too, unless that one is
// ASCII, which then stands for itself. Asked of a converter of its own, so that the state of the
// converter reading the text is left as it is.
size_t BadSequenceLength(Converter& probe, const char* at, size_t left) {
    if (left < 2 || uchar(at[1]) < 0x80 || !probe.valid())
        return 1;
    probe.reset();
    char* in = const_cast<char*>(at);
    size_t inLeft = 1;
    char buffer[64];
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const bool startsLonger =
        iconv(probe.get(), &in, &inLeft, &out, &outLeft) == size_t(-1) && errno == EINVAL;
    return startsLonger ? 2 : 1;
}

} // namespace

std::optional<QString> ConvertReplacingBadSequences(const char* charset, QByteArrayView bytes) {
    Converter convert(charset);
    if (!convert.valid())
        return std::nullopt;
    Converter probe; // opened at the first bad sequence
    std::optional<bool> holdsBack;
    QByteArray utf8;
    utf8.reserve(bytes.size() * 2);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char buffer[1024];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(convert.get(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        utf8.append(buffer, out - buffer);
        if (result != size_t(-1) || error == E2BIG)
            continue;
        // What the converter holds back stands before the bad sequence.
        if (!holdsBack)
            holdsBack = HoldsCharactersBack(charset);
        if (*holdsBack)
            convert.flush(utf8);
        utf8 += kReplacement;
        if (error != EILSEQ)
            break; // a character cut short by the end, or a converter that failed
        if (!probe.valid())
            probe = Converter(charset);
        const size_t skip = BadSequenceLength(probe, in, inLeft);
        in += skip;
        inLeft -= skip;
    }
    // The last character, which such a converter keeps until it is told the text has ended.
    convert.flush(utf8);
    return QString::fromUtf8(utf8);
}
