#include "RtfReader.h"

#include "Cp1252.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace {

struct Group {
    // Set when the group opens with a skipped destination; nested groups inherit it because each
    // new group copies its parent.
    bool skip = false;
    int unicodeSkip = 1; // characters after \uN that stand in for it
};

const QSet<QString>& skippedDestinations() {
    // Built once, on the first call.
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

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int hexValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    // -1 marks a character that is not a hex digit.
    return -1;
}

class Reader {
public:
    Reader(QStringView rtf, qsizetype maxOutput) : in_(rtf), max_(maxOutput) {
        // The base group keeps groups_.back() valid, and a stray closing brace never pops it.
        groups_.push_back(Group{});
    }

    QString run();

private:
    void controlWord();
    void controlSymbol();
    void put(QChar c);
    // CR LF for a paragraph or line mark; one stand-in character when one is due.
    void putBreak() {
        if (pendingUnicodeSkip_ > 0) {
            --pendingUnicodeSkip_;
            return;
        }
        put(u'\r');
        put(u'\n');
    }
    bool skipping() const { return deepSkip_ > 0 || groups_.back().skip; }

    QStringView in_;
    qsizetype max_;
    qsizetype pos_ = 0;
    QString out_;
    std::vector<Group> groups_;
    int deepSkip_ = 0;             // groups below the nesting limit, all skipped
    int pendingUnicodeSkip_ = 0;   // stand-in characters still to drop after \uN
    bool destinationMark_ = false; // "\*" seen at the start of the current group
    bool groupStart_ = false;      // nothing read yet in the current group
};

void Reader::put(QChar c) {
    if (pendingUnicodeSkip_ > 0) {
        --pendingUnicodeSkip_;
        return;
    }
    // Characters beyond max_ are dropped.
    if (skipping() || out_.size() >= max_)
        return;
    out_ += c;
}

QString Reader::run() {
    // The loop stops as soon as the output reaches max_, without reading the rest.
    while (pos_ < in_.size() && out_.size() < max_) {
        const QChar c = in_[pos_];
        if (c == u'{') {
            ++pos_;
            pendingUnicodeSkip_ = 0;
            // Past the depth limit a group is not pushed; its braces are only counted so the
            // matching closing braces unwind deepSkip_ first, and everything inside is dropped.
            if (deepSkip_ > 0 || int(groups_.size()) >= kMaxRtfDepth) {
                ++deepSkip_;
                continue;
            }
            groups_.push_back(groups_.back());
            groupStart_ = true;
            destinationMark_ = false;
        } else if (c == u'}') {
            ++pos_;
            pendingUnicodeSkip_ = 0;
            groupStart_ = false;
            if (deepSkip_ > 0)
                --deepSkip_;
            else if (groups_.size() > 1)
                groups_.pop_back();
        } else if (c == u'\\') {
            ++pos_;
            if (pos_ < in_.size() && isAsciiLetter(in_[pos_]))
                controlWord();
            else
                controlSymbol();
        } else {
            ++pos_;
            groupStart_ = false;
            // Bare CR and LF are not text; line breaks come only from control words and escaped
            // newlines.
            if (c != u'\r' && c != u'\n')
                put(c);
        }
    }
    // Example: "ab\par\par" yields "ab\r\n\r\n", which becomes "ab".
    while (out_.endsWith(QStringLiteral("\r\n")))
        out_.chop(2);
    return out_;
}

void Reader::controlWord() {
    const qsizetype start = pos_;
    // At most 32 letters form the word; letters after them are read as text.
    while (pos_ < in_.size() && isAsciiLetter(in_[pos_]) && pos_ - start < 32)
        ++pos_;
    const QString word = in_.mid(start, pos_ - start).toString();
    bool hasParam = false;
    bool negative = false;
    long long param = 0;
    // A minus sign counts only when a digit follows it.
    if (pos_ < in_.size() && in_[pos_] == u'-' && pos_ + 1 < in_.size() &&
        isAsciiDigit(in_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    for (int digits = 0; pos_ < in_.size() && isAsciiDigit(in_[pos_]); ++pos_, ++digits) {
        hasParam = true;
        // Only the first 10 digits count, keeping the value within long long; any further digits
        // are consumed.
        if (digits < 10)
            param = param * 10 + (in_[pos_].unicode() - u'0');
    }
    if (negative)
        param = -param;
    // A single space after the word is its delimiter and is dropped.
    if (pos_ < in_.size() && in_[pos_] == u' ')
        ++pos_;

    const bool atGroupStart = groupStart_;
    groupStart_ = false;
    // At the start of a group, "\*" or a listed word such as fonttbl marks the whole group
    // skipped.
    if (atGroupStart && (destinationMark_ || skippedDestinations().contains(word))) {
        groups_.back().skip = true;
        destinationMark_ = false;
        return;
    }
    if (word == u"bin" && hasParam) {
        // Raw bytes follow; they are never text.
        pos_ += std::clamp<qsizetype>(param, 0, in_.size() - pos_);
        return;
    }
    if (word == u"uc") {
        groups_.back().unicodeSkip = int(std::clamp<long long>(param, 0, 10));
        return;
    }
    if (word == u"u" && hasParam) {
        // Negative values are signed 16-bit codes. Example: -4064 becomes -4064 + 65536 = 61472.
        const long long code = param < 0 ? param + 65536 : param;
        pendingUnicodeSkip_ = 0;
        put(QChar(char16_t(std::clamp<long long>(code, 0, 0xFFFF))));
        pendingUnicodeSkip_ = groups_.back().unicodeSkip;
        return;
    }
    if (pendingUnicodeSkip_ > 0) {
        // A control word standing in for the \uN before it counts as one character.
        --pendingUnicodeSkip_;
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
    if (pos_ >= in_.size())
        return;
    const QChar c = in_[pos_++];
    const bool atGroupStart = groupStart_;
    groupStart_ = false;
    switch (c.unicode()) {
    case u'*':
        if (atGroupStart) {
            destinationMark_ = true;
            // groupStart_ stays set so the destination's word is still checked as the group's
            // first word.
            groupStart_ = true; // the destination's word follows
        }
        break;
    case u'\'': {
        const int high = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
        const int low = pos_ + 1 < in_.size() ? hexValue(in_[pos_ + 1]) : -1;
        // Example: "\'e9" gives the byte 14 * 16 + 9 = 233, which Cp1252::toUnicode maps to a
        // character.
        if (high >= 0 && low >= 0) {
            pos_ += 2;
            put(QChar(Cp1252::toUnicode(static_cast<unsigned char>(high * 16 + low))));
        } else if (high >= 0) {
            // A single hex digit is consumed with the backslash and quote, and nothing is output.
            ++pos_; // a cut-off escape shows nothing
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
    // A backslash followed by a newline counts as a paragraph break.
    case u'\r':
    case u'\n':
        putBreak();
        break;
    default:
        break; // "\-" optional hyphen and unknown symbols show nothing
    }
}

} // namespace

QString RtfToPlainText(QStringView rtf, qsizetype maxOutput) {
    // Each call uses a fresh Reader, so no state carries over between calls.
    return Reader(rtf, maxOutput).run();
}
