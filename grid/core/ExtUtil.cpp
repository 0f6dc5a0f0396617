/*
 * Text helpers of the grid core working on QString and QStringView: line breaks coded as other
 * control characters and back, CSV quoting, URL and number checks, name capitalization, conversion
 * between the Windows and OEM code pages, and a filter language of wildcards and comparison
 * bounds. The number routines share the system locale's separators, which LocaleSeparators reads
 * once. Filtering runs from MatchFilterExpression, which splits the expression at its operators,
 * through MatchFilterCondition into MatchPattern, which tries comparison bounds before falling
 * back to a wildcard match. Case handling here touches ASCII letters only, so accented letters
 * keep their case.
 */
#include "ExtUtil.h"

#include "Cp1252.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace ExtUtil {

namespace {

constexpr QChar kQuote{u'"'};
constexpr QChar kTilde{u'~'};
// Operands of the comparison operators are cut to this length, and texts compared byte by
// byte are compared over at most this many characters.
constexpr qsizetype kMaxOperand = 255;

// These ASCII-only tests and case shifts count only 0 to 9 as digits and change only the letters a
// to z and A to Z.
bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool IsAsciiLower(QChar c) {
    return c >= u'a' && c <= u'z';
}
bool IsAsciiUpper(QChar c) {
    return c >= u'A' && c <= u'Z';
}
QChar AsciiUpper(QChar c) {
    return IsAsciiLower(c) ? QChar(c.unicode() - 32) : c;
}
QChar AsciiLower(QChar c) {
    return IsAsciiUpper(c) ? QChar(c.unicode() + 32) : c;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Line breaks and quoting

QString EncodeLineBreaks(const QString& s) {
    // Text without a CR is returned unchanged even when it holds an LF, so a lone LF is recoded
    // only when a CR appears somewhere in the text.
    if (!s.contains(CR))
        return s;
    QString out = s;
    for (QChar& c : out) {
        if (c == CR)
            c = TAB;
        else if (c == LF)
            c = BS;
    }
    return out;
}

QString DecodeLineBreaks(const QString& s, bool multiLine) {
    QString out = s;
    // The reverse mapping runs only when a BS is present, so a text with TAB characters but no
    // coded line break keeps its tabs.
    if (out.contains(BS)) {
        for (QChar& c : out) {
            if (c == TAB)
                c = CR;
            else if (c == BS)
                c = LF;
        }
    }
    if (multiLine)
        return out;
    // Without multiLine only the text before the first CR is returned; TakeFirstLine empties the
    // local copy, not the caller's string.
    return TakeFirstLine(out, false);
}

// Returns the text before the first CR and consumes it from s. With keepRest, the CR and one
// following LF are removed and the rest stays in s; otherwise, or when s has no CR, s is emptied.
// Example: "ab" CR LF "cd" with keepRest returns "ab" and leaves "cd".
QString TakeFirstLine(QString& s, bool keepRest) {
    const qsizetype cr = s.indexOf(CR);
    if (cr < 0) {
        QString all = s;
        s.clear();
        return all;
    }
    QString first = s.left(cr);
    if (!keepRest) {
        s.clear();
        return first;
    }
    qsizetype restStart = cr + 1;
    if (restStart < s.size() && s.at(restStart) == LF)
        ++restStart;
    s.remove(0, restStart);
    return first;
}

int CountLines(QStringView s, bool multiLine) {
    if (!multiLine)
        return 1;
    // Each CR starts a new line, so "a" CR LF "b" counts 2; an empty text still counts 1.
    return 1 + static_cast<int>(s.count(CR));
}

QString LineBreaksToHtml(const QString& s) {
    if (!s.contains(CR))
        return s;
    QString out = s;
    // Only the CR becomes a break tag; an LF after it stays in the HTML text.
    out.replace(CR, QStringLiteral("<br>"));
    return out;
}

QString EscapedNewlinesToBreaks(const QString& s) {
    QString out = s;
    // The two-character sequence of a backslash and n becomes a single CR, not CR LF.
    out.replace(QStringLiteral("\\n"), QString(CR));
    return out;
}

void QuoteForCsv(QString& s) {
    QString out;
    out.reserve(s.size() + 2);
    out.append(kQuote);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A CR directly before an LF is dropped, so a CR LF pair is written as a lone LF inside
        // the quotes. Each quote mark is doubled, so a"b becomes "a""b".
        if (c == CR && i + 1 < s.size() && s.at(i + 1) == LF)
            continue;
        out.append(c);
        if (c == kQuote)
            out.append(kQuote);
    }
    out.append(kQuote);
    s = out;
}

// Quote marks are un-doubled pairwise: a run of n marks reads as n / 2 marks, rounded up, so
// a field whose text ends in a quote mark or holds two in a row reads back as written.
QString UnquoteText(QChar quoteChar, const QString& s) {
    // Empty text, or text without the mark, is returned as it is.
    if (s.isEmpty() || !s.contains(quoteChar))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        out.append(c);
        if (c == quoteChar && i + 1 < s.size() && s.at(i + 1) == quoteChar)
            ++i; // the second mark of a pair
    }
    return out;
}

void LfToCrLf(QString& s) {
    if (!s.contains(LF))
        return;
    s.replace(LF, QStringLiteral("\r\n"));
}

void LineBreaksToTilde(QString& s) {
    // LF characters are dropped before each CR becomes a tilde, so a CR LF pair yields one tilde;
    // TildeToLineBreaks turns every tilde into CR LF, including tildes the text already held.
    s.remove(LF);
    s.replace(CR, kTilde);
}

void TildeToLineBreaks(QString& s) {
    s.replace(kTilde, QStringLiteral("\r\n"));
}

QString RemoveCarriageReturns(const QString& s) {
    QString out = s;
    out.remove(CR);
    return out;
}

// Doubled marks are taken pairwise from the left, so the last mark of an odd run is single
// (a quoted field ending in a quote mark closes there); a mark at the very end always counts.
int FindSingleChar(QChar c, QStringView s) {
    // Returns the 1-based position just after the first single mark, or 0 when there is none. In
    // a""b"c the pair at indexes 1 and 2 is skipped, and the mark at index 4 gives 5.
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        if (s.at(i) != c) {
            ++i;
            continue;
        }
        if (i + 1 < n && s.at(i + 1) == c) {
            // A pair that ends the text counts as a closing mark at position n.
            if (i + 2 == n)
                return static_cast<int>(n);
            i += 2;
            continue;
        }
        return static_cast<int>(i + 1);
    }
    return 0;
}

int CountSingleChar(QChar c, QStringView s) {
    int count = 0;
    while (!s.isEmpty()) {
        // Each step resumes after the mark just found, so every single mark in the text is
        // counted; a pair ending the text counts once and empties the view.
        const int pos = FindSingleChar(c, s);
        if (pos == 0)
            break;
        ++count;
        s = s.mid(pos);
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// URLs, numbers and kinds of text

bool IsUrl(QStringView s) {
    // Any text containing "://" or "mailto:" anywhere counts, and the test is case-sensitive.
    return s.contains(u"://") || s.contains(u"mailto:");
}

void StripUrlProtocol(QString& s) {
    // Everything up to and including the first "://" is removed; only when there is none is the
    // part through "mailto:" removed.
    qsizetype pos = s.indexOf(u"://");
    if (pos >= 0) {
        s.remove(0, pos + 3);
        return;
    }
    pos = s.indexOf(u"mailto:");
    if (pos >= 0)
        s.remove(0, pos + 7);
}

int DetectTextKind(QStringView s, bool htmlEnabled) {
    // Texts shorter than two characters are always plain; a leading "=" wins over every other
    // mark, then a "{" followed by a backslash.
    if (s.size() < 2)
        return tkPlain;
    if (s.at(0) == u'=')
        return tkFormula;
    if (s.at(0) == u'{' && s.at(1) == u'\\')
        return tkRichText;
    // HTML is recognised only when it is enabled, and only by the exact, case-sensitive markers
    // "</", "<B" or "<I".
    if (htmlEnabled && (s.contains(u"</") || s.contains(u"<B") || s.contains(u"<I")))
        return tkHtml;
    return tkPlain;
}

int ClassifyNumberText(QStringView s) {
    const NumberSeparators seps = LocaleSeparators();
    bool integerPossible = true;
    bool floatPossible = true;
    qsizetype lastThousands = -1;
    int decimals = 0;
    int minuses = 0;
    // The result is nkInteger when every character is a digit or a minus, which includes empty
    // text. It is nkFloat when only digits, minus, comma and period occur, whatever the locale's
    // separators are. Anything else is nkText.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const bool digit = IsAsciiDigit(c);
        if (!digit && c != u'-')
            integerPossible = false;
        if (!digit && c != u'-' && c != u',' && c != u'.')
            floatPossible = false;
        if (c == seps.thousands) {
            // Two thousands separators fewer than three positions apart rule out a number: with
            // "," as separator, "1,2,3" is text while "1,234,567" stays a float candidate.
            if (lastThousands >= 0 && i - lastThousands < 3)
                floatPossible = false;
            lastThousands = i;
        }
        if (c == seps.decimal)
            ++decimals;
        if (c == u'-')
            ++minuses;
    }
    // Two minus signs, or two locale decimal separators, make the text nkText before the other
    // flags are consulted.
    if (minuses >= 2 || decimals >= 2)
        return nkText;
    if (integerPossible)
        return nkInteger;
    return floatPossible ? nkFloat : nkText;
}

QString NormalizeNumberText(const QString& s) {
    // The locale thousands separator is dropped and its decimal separator becomes ".", giving the
    // C-locale form; all other characters pass through.
    const NumberSeparators seps = LocaleSeparators();
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == seps.thousands)
            continue;
        out.append(c == seps.decimal ? QChar(u'.') : c);
    }
    return out;
}

// Accepts R row C column in either case, so "r12c3" gives QPoint(3, 12) with x as the column.
// Fewer than four characters, no leading R, no C after it, or a part that is not an integer
// returns false and leaves cell unchanged.
bool ParseCellReference(const QString& s, QPoint& cell) {
    const QString upper = UpperCaseChars(s);
    if (upper.size() < 4 || upper.at(0) != u'R')
        return false;
    const qsizetype c = upper.indexOf(u'C', 1);
    if (c < 0)
        return false;
    bool rowOk = false;
    bool colOk = false;
    const int row = QStringView(upper).mid(1, c - 1).toInt(&rowOk);
    const int col = QStringView(upper).mid(c + 1).toInt(&colOk);
    if (!rowOk || !colOk)
        return false;
    cell = QPoint(col, row);
    return true;
}

QString ColorToHexText(uint32_t color) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    QString out;
    out.reserve(6);
    // Bytes are written from the lowest byte up and the top byte is ignored, so 0x00112233 gives
    // "332211".
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned byte = (color >> shift) & 0xFFu;
        out.append(QChar(kDigits[byte >> 4]));
        out.append(QChar(kDigits[byte & 0xFu]));
    }
    return out;
}

QString Capitalize(const QString& s) {
    QString out = s;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A letter starts a word at the start of the text or after a space, apostrophe, comma,
        // hyphen or period; every other ASCII letter is lowered, so "o'neil-SMITH" becomes
        // "O'Neil-Smith".
        const bool wordStart = i == 0 || QStringView(u" ',-.").contains(out.at(i - 1));
        out[i] = wordStart ? AsciiUpper(out.at(i)) : AsciiLower(out.at(i));
    }
    // Names such as McDonald keep the capital after "Mc".
    if (out.startsWith(u"Mc") && n > 2)
        out[2] = AsciiUpper(out.at(2));
    // Only the first " Mc" gets this treatment, and only when a character follows it.
    const qsizetype mc = out.indexOf(u" Mc");
    if (mc >= 0 && mc + 3 < n)
        out[mc + 3] = AsciiUpper(out.at(mc + 3));
    // Final Roman numerals (II, III, IV, IX) stay in capitals.
    for (qsizetype j = std::max<qsizetype>(0, n - 3); j < n; ++j) {
        // Each of the last three characters is raised when a space and "I", or a space and "II",
        // come right before it, so "henry iv" becomes "Henry Iv" after the first pass and then
        // "Henry IV".
        const bool afterI = j >= 2 && out.at(j - 2) == u' ' && out.at(j - 1) == u'I';
        const bool afterII =
            j >= 3 && out.at(j - 3) == u' ' && out.at(j - 2) == u'I' && out.at(j - 1) == u'I';
        if (afterI || afterII)
            out[j] = AsciiUpper(out.at(j));
    }
    return out;
}

QString UpperCaseChars(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        c = AsciiUpper(c);
    return out;
}

void FillChars(QString& s, QChar c) {
    s.fill(c);
}

// ---------------------------------------------------------------------------------------------
// OEM text: code page 850, the OEM code page of Western European systems.

namespace {

// Unicode of the OEM bytes 128 to 255.
constexpr std::array<char16_t, 128> kCp850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Nearest single character for a character the other code page lacks; '?' when none.
char16_t BestFit(char16_t u) {
    // Every replacement is an ASCII character, so OemByteOf can use it directly as a byte.
    switch (u) {
    case 0x201A:
        return u',';
    case 0x201E:
    case 0x201C:
    case 0x201D:
        return u'"';
    case 0x2018:
    case 0x2019:
        return u'\'';
    case 0x2039:
        return u'<';
    case 0x203A:
        return u'>';
    case 0x2013:
    case 0x2014:
    case 0x2500:
    case 0x2550:
        return u'-';
    case 0x02DC:
        return u'~';
    case 0x02C6:
        return u'^';
    case 0x0160:
        return u'S';
    case 0x0161:
        return u's';
    case 0x017D:
        return u'Z';
    case 0x017E:
        return u'z';
    case 0x0178:
        return u'Y';
    case 0x0131:
        return u'i';
    case 0x2017:
        return u'_';
    case 0x2502:
    case 0x2551:
        return u'|';
    case 0x2524:
    case 0x2563:
    case 0x2557:
    case 0x255D:
    case 0x2510:
    case 0x2514:
    case 0x2534:
    case 0x252C:
    case 0x251C:
    case 0x253C:
    case 0x255A:
    case 0x2554:
    case 0x2569:
    case 0x2566:
    case 0x2560:
    case 0x256C:
    case 0x2518:
    case 0x250C:
        return u'+';
    default:
        return u'?';
    }
}

// The OEM byte of a character, or of its nearest equivalent.
unsigned char OemByteOf(char16_t u) {
    // ASCII maps to itself; other characters take their code page 850 byte through a linear search
    // of kCp850High, or else the BestFit character as the byte.
    if (u < 0x80)
        return static_cast<unsigned char>(u);
    for (int i = 0; i < 128; ++i) {
        if (kCp850High[i] == u)
            return static_cast<unsigned char>(128 + i);
    }
    return static_cast<unsigned char>(BestFit(u));
}

struct OemTables {
    std::array<char16_t, 256> toOem{};   // Windows byte -> character of the OEM byte
    std::array<char16_t, 256> fromOem{}; // OEM byte (as Windows char) -> Windows character
};

// The tables are built once, on first use. toOem takes a Windows byte through its Unicode
// character to an OEM byte and stores that byte read back as a Windows-1252 character, so the
// converted string, encoded as Windows-1252, gives the OEM bytes.
const OemTables& SharedOemTables() {
    static const OemTables tables = [] {
        OemTables t;
        for (int b = 0; b < 256; ++b) {
            const char16_t ansi = Cp1252::ToUnicode(static_cast<unsigned char>(b));
            t.toOem[b] = Cp1252::ToUnicode(OemByteOf(ansi));
            const char16_t oem = b < 128 ? char16_t(b) : kCp850High[b - 128];
            // A "?" from Cp1252::FromUnicode is read as "no Windows-1252 equivalent", except when
            // the OEM character is "?" itself; such characters take their BestFit replacement.
            const bool inAnsi = oem == u'?' || Cp1252::FromUnicode(oem) != '?';
            t.fromOem[b] = inAnsi ? oem : BestFit(oem);
        }
        return t;
    }();
    return tables;
}

} // namespace

void StringToOemText(QString& s) {
    const OemTables& t = SharedOemTables();
    for (QChar& c : s)
        c = QChar(t.toOem[static_cast<unsigned char>(Cp1252::FromUnicode(c.unicode()))]);
}

void OemTextToString(QString& s) {
    const OemTables& t = SharedOemTables();
    // Each character's Windows-1252 byte is read as an OEM byte and replaced by the Windows
    // character fromOem holds for it.
    for (QChar& c : s)
        c = QChar(t.fromOem[static_cast<unsigned char>(Cp1252::FromUnicode(c.unicode()))]);
}

// ---------------------------------------------------------------------------------------------
// Searching and matching

int FindSubstring(QStringView sub, QStringView s, int& position) {
    // Returns the 1-based position of the first occurrence, or 0 when sub is absent or empty, and
    // stores the same value in position.
    position = sub.isEmpty() ? 0 : static_cast<int>(s.indexOf(sub) + 1);
    return position;
}

QChar FirstCharInSet(QStringView charSet, QStringView s) {
    for (QChar c : s) {
        if (charSet.contains(c))
            return c;
    }
    // A null character signals that no character of s is in the set.
    return QChar(u'\0');
}

// Spaces are removed, the expression is cut at each "&", ";" and "^", and each piece is matched on
// its own. Results combine strictly left to right with no precedence, "&" as AND and ";" or "^" as
// OR, so "a*;b*&*z" on "abc" is (true OR false) AND false, which is false. An empty expression is
// one empty piece, which matches only empty text.
bool MatchFilterExpression(const QString& expression, QStringView text) {
    QString expr = expression;
    expr.remove(u' ');
    bool result = false;
    bool first = true;
    QChar pendingOp;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= expr.size(); ++i) {
        const bool end = i == expr.size();
        const QChar c = end ? QChar() : expr.at(i);
        if (!end && c != u'&' && c != u';' && c != u'^')
            continue;
        const bool matched = MatchFilterCondition(QStringView(expr).mid(start, i - start), text);
        if (first)
            result = matched;
        else if (pendingOp == u'&')
            result = result && matched;
        else
            result = result || matched;
        first = false;
        // pendingOp is the separator after this piece and applies when the next piece is combined;
        // after the last piece it is null and never used.
        pendingOp = c;
        start = i + 1;
    }
    return result;
}

bool MatchFilterCondition(QStringView condition, QStringView text) {
    return MatchPattern(condition, text);
}

namespace {

struct Comparison {
    bool present = false;
    bool orEqual = false;
    QStringView operand;
};

// Reads the operator at the first occurrence of op: an optional "=", blanks, then the operand
// up to a blank, "&", "|" or the end, at most kMaxOperand characters.
Comparison ReadComparison(QStringView condition, QChar op) {
    Comparison cmp;
    // Only the first occurrence of op is read, so in ">1>2" the operand is "1>2".
    qsizetype i = condition.indexOf(op);
    if (i < 0)
        return cmp;
    cmp.present = true;
    ++i;
    if (i < condition.size() && condition.at(i) == u'=') {
        cmp.orEqual = true;
        ++i;
    }
    while (i < condition.size() && condition.at(i) == u' ')
        ++i;
    const qsizetype start = i;
    while (i < condition.size() && i - start < kMaxOperand) {
        const QChar c = condition.at(i);
        if (c == u' ' || c == u'&' || c == u'|')
            break;
        ++i;
    }
    cmp.operand = condition.mid(start, i - start);
    return cmp;
}

std::optional<double> ToNumber(QStringView s) {
    // Empty text, and text longer than kMaxOperand, is no number.
    if (s.isEmpty() || s.size() > kMaxOperand)
        return std::nullopt;
    QString normalized = s.toString();
    const QChar decimal = LocaleSeparators().decimal;
    // When the locale decimal is not ".", any period rejects the text, so under a comma locale
    // "1.5" is no number while "1,5" reads as 1.5.
    if (decimal != u'.') {
        if (normalized.contains(u'.'))
            return std::nullopt;
        normalized.replace(decimal, u'.');
    }
    // The C locale is built once and refuses group separators, so text such as "1,000" is no
    // number; non-finite results are rejected after parsing.
    static const QLocale plain = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    const double value = plain.toDouble(normalized, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Sign of text compared with operand: numerically when both are numbers, else by character
// codes over at most kMaxOperand characters.
int CompareOperand(QStringView text, QStringView operand) {
    const auto a = ToNumber(text);
    const auto b = ToNumber(operand);
    if (a && b)
        return *a < *b ? -1 : (*a > *b ? 1 : 0);
    const QStringView left = text.left(kMaxOperand);
    const QStringView right = operand.left(kMaxOperand);
    const qsizetype n = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (left.at(i) != right.at(i))
            return left.at(i).unicode() < right.at(i).unicode() ? -1 : 1;
    }
    // With equal prefixes the shorter text ranks first; texts that differ only after kMaxOperand
    // characters compare equal.
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

bool ComparisonHolds(const Comparison& cmp, QStringView text, int senseWanted) {
    const int sign = CompareOperand(text, cmp.operand);
    // senseWanted is 1 for a lower bound (">", text above the operand) and -1 for an upper bound
    // ("<"); equality counts only when "=" follows the operator.
    return sign == senseWanted || (cmp.orEqual && sign == 0);
}

// Wildcard match with "?" and "*", greedy with one backtrack point (the last star seen), so
// the time is bounded by the product of the lengths, never exponential.
bool MatchWildcard(QStringView pattern, QStringView text) {
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            while (p < pattern.size() && pattern.at(p) == u'*')
                ++p;
            starP = p;
            starT = t;
        } else if (p < pattern.size() && (pattern.at(p) == u'?' || pattern.at(p) == text.at(t))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the text; any other pattern left over is a failure.
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool MatchPattern(QStringView condition, QStringView text) {
    const Comparison lower = ReadComparison(condition, u'>');
    const Comparison upper = ReadComparison(condition, u'<');
    bool lowerPresent = lower.present;
    bool upperPresent = upper.present;
    bool lowerHolds = lower.present && ComparisonHolds(lower, text, 1);
    bool upperHolds = upper.present && ComparisonHolds(upper, text, -1);

    // With "!" a bound the condition lacks counts as present and satisfied, so "!" combined
    // with "&" leaves the decision to the bound that is there.
    if (condition.contains(u'!')) {
        if (!lowerPresent)
            lowerPresent = lowerHolds = true;
        if (!upperPresent)
            upperPresent = upperHolds = true;
    }

    if (condition.contains(u'^') && (lowerPresent || upperPresent))
        return upperHolds || lowerHolds;
    // Example: ">=10&<20" on "15" reads a lower bound "10" with orEqual and an upper bound "20";
    // both hold numerically, and "&" with both bounds present returns true, while "25" returns
    // false.
    if (condition.contains(u'&') && lowerPresent && upperPresent)
        return upperHolds && lowerHolds;
    // Here the original presence is tested, so bounds supplied by "!" do not count. One bound that
    // holds is enough, but a failing bound does not reject: ">5" on "3" falls through to a
    // wildcard test of ">5" against "3", which fails.
    if ((lower.present && lowerHolds) || (upper.present && upperHolds))
        return true;

    QString pattern = condition.toString();
    // Every "!" is removed and inverts the wildcard result, so "!a*" matches every text that does
    // not start with "a".
    const bool negate = pattern.contains(u'!');
    if (negate)
        pattern.remove(u'!');
    return MatchWildcard(pattern, text) != negate;
}

// ---------------------------------------------------------------------------------------------
// Dates

QDateTime IncrementDate(int16_t years, int16_t months, int16_t days, const QDateTime& date,
                        double delta) {
    // An invalid date is returned unchanged.
    if (!date.isValid())
        return date;
    // When exactly one of years, months and days is nonzero, the matching calendar step is used;
    // any other mix, including all zero, ignores them and adds delta as days with a fraction.
    if (days != 0 && years == 0 && months == 0)
        return date.addDays(days);
    if (years != 0 && months == 0 && days == 0)
        return date.addYears(years); // the day is clamped to the month's length
    if (months != 0 && years == 0 && days == 0)
        return date.addMonths(months); // carried over years, day clamped
    if (!std::isfinite(delta))
        return date;
    // Keep the step within a range every date can take (about a million years).
    constexpr double kMaxDays = 365.0 * 1e6;
    const double clamped = std::clamp(delta, -kMaxDays, kMaxDays);
    // The fraction of a day becomes milliseconds, rounded to nearest, so 1.5 adds 129600000 ms; a
    // result Qt cannot represent gives back the original date.
    const QDateTime result = date.addMSecs(static_cast<qint64>(std::llround(clamped * 86400000.0)));
    return result.isValid() ? result : date;
}

// The separators are read from the system locale once, on the first call, so later locale changes
// are not seen. A separator that is not a single character keeps the default NumberSeparators
// value. The returned reference is non-const, so a change made through it reaches every function
// here.
NumberSeparators& LocaleSeparators() {
    static NumberSeparators separators = [] {
        NumberSeparators seps;
        const QLocale locale = QLocale::system();
        const QString decimal = locale.decimalPoint();
        const QString group = locale.groupSeparator();
        if (decimal.size() == 1)
            seps.decimal = decimal.at(0);
        if (group.size() == 1)
            seps.thousands = group.at(0);
        return seps;
    }();
    return separators;
}

} // namespace ExtUtil
