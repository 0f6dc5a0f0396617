#include "RtfReader.h"

#include "Cp1252.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace {

struct Group {
    bool skip = false;
    int unicodeSkip = 1; // characters after \uN that stand in for it
};

// Destinations whose whole group is dropped when the word is the first thing in the group; for
// example "{\fonttbl ...}" adds nothing to the output.
const QSet<QString>& SkippedDestinations() {
    static const QSet<QString> names = {
        QStringLiteral("fonttbl"),
        QStringLiteral("colortbl"),
        QStringLiteral("stylesheet"),
        QStringLiteral("info"),
        QStringLiteral("pict"),
        QStringLiteral("object"),
        QStringLiteral("objdata"),
        QStringLiteral("header"),
        QStringLiteral("headerl"),
        QStringLiteral("headerr"),
        QStringLiteral("headerf"),
        QStringLiteral("footer"),
        QStringLiteral("footerl"),
        QStringLiteral("footerr"),
        QStringLiteral("footerf"),
        QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"),
        QStringLiteral("rsidtbl"),
        QStringLiteral("generator"),
        QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"),
        QStringLiteral("datastore"),
        QStringLiteral("latentstyles"),
        QStringLiteral("xmlnstbl"),
        QStringLiteral("filetbl"),
        QStringLiteral("revtbl"),
        QStringLiteral("fldinst"),
        QStringLiteral("nonshppict"),
        QStringLiteral("shp"),
        QStringLiteral("shpinst"),
        QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"),
        QStringLiteral("pntext"),
        QStringLiteral("pntxta"),
        QStringLiteral("pntxtb"),
        QStringLiteral("template"),
        QStringLiteral("xe"),
        QStringLiteral("tc"),
        QStringLiteral("footnote"),
        QStringLiteral("annotation"),
    };
    return names;
}

bool IsAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Returns -1 for a non-hex character, which ends an \'hh escape early.
int HexValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

class Reader {
public:
    Reader(QStringView rtf, qsizetype maxOutput) : m_in(rtf), m_max(maxOutput) {
        m_groups.push_back(Group{});
    }

    QString run();

private:
    void controlWord();
    void controlSymbol();
    void put(QChar c);
    // CR LF for a paragraph or line mark; one stand-in character when one is due.
    void putBreak() {
        if (m_pendingUnicodeSkip > 0) {
            --m_pendingUnicodeSkip;
            return;
        }
        put(u'\r');
        put(u'\n');
    }
    bool skipping() const { return m_deepSkip > 0 || m_groups.back().skip; }

    QStringView m_in;
    qsizetype m_max;
    qsizetype m_pos = 0;
    QString m_out;
    // The bottom entry is never popped, so back() always has a group to read or change.
    std::vector<Group> m_groups;
    int m_deepSkip = 0;             // groups below the nesting limit, all skipped
    int m_pendingUnicodeSkip = 0;   // stand-in characters still to drop after \uN
    bool m_destinationMark = false; // "\*" seen at the start of the current group
    bool m_groupStart = false;      // nothing read yet in the current group
};

void Reader::put(QChar c) {
    if (m_pendingUnicodeSkip > 0) {
        --m_pendingUnicodeSkip;
        return;
    }
    if (skipping() || m_out.size() >= m_max)
        return;
    m_out += c;
}

QString Reader::run() {
    // Parsing stops once the output reaches its limit; the rest of the input is never read.
    while (m_pos < m_in.size() && m_out.size() < m_max) {
        const QChar c = m_in[m_pos];
        if (c == u'{') {
            ++m_pos;
            m_pendingUnicodeSkip = 0;
            // Once deep skipping starts, every nested brace is counted here and uncounted at its
            // '}', so the group stack is never pushed past the limit.
            if (m_deepSkip > 0 || int(m_groups.size()) >= kMaxRtfDepth) {
                ++m_deepSkip;
                continue;
            }
            m_groups.push_back(m_groups.back());
            m_groupStart = true;
            m_destinationMark = false;
        } else if (c == u'}') {
            ++m_pos;
            m_pendingUnicodeSkip = 0;
            m_groupStart = false;
            if (m_deepSkip > 0)
                --m_deepSkip;
            else if (m_groups.size() > 1)
                m_groups.pop_back();
        } else if (c == u'\\') {
            ++m_pos;
            if (m_pos < m_in.size() && IsAsciiLetter(m_in[m_pos]))
                controlWord();
            else
                controlSymbol();
        } else {
            ++m_pos;
            m_groupStart = false;
            // Raw line ends in RTF source are not text; breaks come only from control words or an
            // escaped line end.
            if (c != u'\r' && c != u'\n')
                put(c);
        }
    }
    // Trailing breaks are trimmed, so "a\par\par" yields "a".
    while (m_out.endsWith(QStringLiteral("\r\n")))
        m_out.chop(2);
    return m_out;
}

void Reader::controlWord() {
    const qsizetype start = m_pos;
    // Letters after the 32nd are left for run, which reads them as plain text.
    while (m_pos < m_in.size() && IsAsciiLetter(m_in[m_pos]) && m_pos - start < 32)
        ++m_pos;
    const QString word = m_in.mid(start, m_pos - start).toString();
    bool hasParam = false;
    bool negative = false;
    long long param = 0;
    if (m_pos < m_in.size() && m_in[m_pos] == u'-' && m_pos + 1 < m_in.size() &&
        IsAsciiDigit(m_in[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    // All digits are consumed, but only the first ten are used, so param stays below 10^10 and
    // cannot overflow.
    for (int digits = 0; m_pos < m_in.size() && IsAsciiDigit(m_in[m_pos]); ++m_pos, ++digits) {
        hasParam = true;
        if (digits < 10)
            param = param * 10 + (m_in[m_pos].unicode() - u'0');
    }
    if (negative)
        param = -param;
    // One space after a control word is its delimiter, not text.
    if (m_pos < m_in.size() && m_in[m_pos] == u' ')
        ++m_pos;

    const bool atGroupStart = m_groupStart;
    m_groupStart = false;
    // After "\*", any word at the group start skips the group, known or not; the word itself has
    // no other effect.
    if (atGroupStart && (m_destinationMark || SkippedDestinations().contains(word))) {
        m_groups.back().skip = true;
        m_destinationMark = false;
        return;
    }
    if (word == u"bin" && hasParam) {
        // Raw bytes follow; they are never text.
        m_pos += std::clamp<qsizetype>(param, 0, m_in.size() - m_pos);
        return;
    }
    if (word == u"uc") {
        m_groups.back().unicodeSkip = int(std::clamp<long long>(param, 0, 10));
        return;
    }
    if (word == u"u" && hasParam) {
        const long long code = param < 0 ? param + 65536 : param;
        m_pendingUnicodeSkip = 0;
        put(QChar(char16_t(std::clamp<long long>(code, 0, 0xFFFF))));
        m_pendingUnicodeSkip = m_groups.back().unicodeSkip;
        return;
    }
    if (m_pendingUnicodeSkip > 0) {
        // A control word standing in for the \uN before it counts as one character.
        --m_pendingUnicodeSkip;
        return;
    }
    if (word == u"par" || word == u"line" || word == u"sect" || word == u"page" || word == u"row")
        putBreak();
    else if (word == u"tab" || word == u"cell")
        put(u'\t');
    else if (word == u"emdash")
        put(QChar(0x2014));
    else if (word == u"endash")
        put(QChar(0x2013));
    else if (word == u"bullet")
        put(QChar(0x2022));
    else if (word == u"lquote")
        put(QChar(0x2018));
    else if (word == u"rquote")
        put(QChar(0x2019));
    else if (word == u"ldblquote")
        put(QChar(0x201C));
    else if (word == u"rdblquote")
        put(QChar(0x201D));
}

void Reader::controlSymbol() {
    if (m_pos >= m_in.size())
        return;
    const QChar c = m_in[m_pos++];
    const bool atGroupStart = m_groupStart;
    m_groupStart = false;
    switch (c.unicode()) {
    case u'*':
        // "\*" counts only as the first thing in a group; leaving m_groupStart set lets the word
        // after it be tested as a destination.
        if (atGroupStart) {
            m_destinationMark = true;
            m_groupStart = true; // the destination's word follows
        }
        break;
    case u'\'': {
        // With "\'e9", high is 14 and low is 9, giving byte 233, which is then mapped through code
        // page 1252.
        const int high = m_pos < m_in.size() ? HexValue(m_in[m_pos]) : -1;
        const int low = m_pos + 1 < m_in.size() ? HexValue(m_in[m_pos + 1]) : -1;
        if (high >= 0 && low >= 0) {
            m_pos += 2;
            put(QChar(Cp1252::ToUnicode(static_cast<unsigned char>(high * 16 + low))));
        } else if (high >= 0) {
            ++m_pos; // a cut-off escape shows nothing
        }
        break;
    }
    case u'\\':
    case u'{':
    case u'}':
        put(c);
        break;
    case u'~':
        put(QChar(0x00A0));
        break;
    case u'_':
        put(u'-');
        break;
    // A backslash followed by a raw line end is a paragraph break.
    case u'\r':
    case u'\n':
        putBreak();
        break;
    default:
        break; // "\-" optional hyphen and unknown symbols show nothing
    }
}

} // namespace

// Each call uses a fresh Reader, so no state carries over from one text to the next.
QString RtfToPlainText(QStringView rtf, qsizetype maxOutput) {
    return Reader(rtf, maxOutput).run();
}
