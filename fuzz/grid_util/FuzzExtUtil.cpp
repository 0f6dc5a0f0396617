// Feeds arbitrary Windows-1252 text through the grid's text utilities and checks the
// invariants the grid file and CSV formats rely on.
#include "Cp1252.h"
#include "ExtUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace ExtUtil;

namespace {

// __builtin_trap ends the process at once, so the fuzzer records any false condition as a crash at
// this point.
void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// Returns true when no character of s occurs in chars, and so also for an empty s.
bool HasNone(const QString& s, QStringView chars) {
    for (QChar c : s) {
        if (chars.contains(c))
            return false;
    }
    return true;
}

void CheckLineBreakCodecs(const QString& text) {
    const QString encoded = EncodeLineBreaks(text);
    // Encoding replaces characters one for one, so the length never changes.
    Check(encoded.size() == text.size());
    // The grid file restores breaks only when the text had both CR and LF (a BS marks them).
    if (text.contains(CR) && text.contains(LF) && HasNone(text, u"\t\b")) {
        Check(!encoded.contains(CR) && !encoded.contains(LF));
        Check(DecodeLineBreaks(encoded, true) == text);
    }
    // Decoding with false keeps only the first line, so no CR may survive.
    const QString firstLine = DecodeLineBreaks(encoded, false);
    Check(!firstLine.contains(CR));

    QString rest = text;
    // TakeFirstLine moves the first line out of rest. Together the two may be shorter than the
    // text, since the break between them can be dropped.
    const QString first = TakeFirstLine(rest, true);
    Check(first.size() + rest.size() <= text.size());
    // With true, a line is counted for the start and one more per CR: "a\rb\rc" gives 3.
    Check(CountLines(text, true) == 1 + text.count(CR));

    QString tilde = text;
    // Breaks turned into tildes leave no CR or LF, and turning tildes back into breaks leaves no
    // tilde.
    LineBreaksToTilde(tilde);
    Check(!tilde.contains(CR) && !tilde.contains(LF));
    TildeToLineBreaks(tilde);
    Check(!tilde.contains(u'~'));
    QString crlf = text;
    LfToCrLf(crlf);
    // Only CRs are added, so the number of LFs stays the same.
    Check(crlf.count(LF) == text.count(LF));
    Check(EscapedNewlinesToBreaks(text).size() <= text.size());
}

void CheckQuoting(const QString& text) {
    const QChar quote(u'"');
    QString quoted = text;
    QuoteForCsv(quoted);
    // Reading the quoted field back gives the text, CR LF pairs written as LF.
    const QString rest = quoted.mid(1);
    // rest is the quoted field without its opening quote. FindSingleChar gives a 1-based position,
    // 0 for none (the checks below bear this out), so close equal to rest.size() puts the first
    // single quote at the very end of the field.
    const int close = FindSingleChar(quote, rest);
    Check(close == rest.size());
    QString expected = text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Check(UnquoteText(quote, rest.left(close - 1)) == expected);

    const QString unquoted = UnquoteText(quote, text);
    Check(unquoted.size() <= text.size());
    const int single = FindSingleChar(quote, text);
    // The result lies in 0 .. size and, when positive, points just past a quote.
    Check(single >= 0 && single <= text.size());
    if (single > 0)
        Check(text.at(single - 1) == quote);
    Check(CountSingleChar(quote, text) <= text.count(quote));
}

void CheckMatching(const QString& text) {
    // The text is split at its first NUL into condition and subject. Without a NUL, both are the
    // whole text.
    const qsizetype cut = text.indexOf(QChar(u'\0'));
    const QString condition = cut < 0 ? text : text.left(cut);
    const QString subject = cut < 0 ? text : text.mid(cut + 1);
    // The results are not checked; these calls need only finish.
    MatchFilterExpression(condition, subject);
    MatchPattern(condition, subject);
    // A condition without operators or wildcards matches exactly itself.
    if (HasNone(condition, u"*?!<>&^|; "))
        Check(MatchPattern(condition, condition) && MatchFilterExpression(condition, condition));
}

void CheckClassification(const QString& text) {
    const int kind = ClassifyNumberText(text);
    // Both kinds must fall inside their enumerations' ranges, from first to last value.
    Check(kind >= nkInteger && kind <= nkText);
    Check(NormalizeNumberText(text).size() <= text.size());
    const int textKind = DetectTextKind(text, true);
    Check(textKind >= tkPlain && textKind <= tkFormula);
    QPoint cell;
    // Only the parse itself is exercised; its result is ignored.
    ParseCellReference(text, cell);
    Check(Capitalize(text).size() == text.size());
    Check(UpperCaseChars(text).size() == text.size());
    QString oem = text;
    StringToOemText(oem);
    OemTextToString(oem);
    // Converting to OEM text and back keeps one character for each character.
    Check(oem.size() == text.size());
    QString url = text;
    StripUrlProtocol(url);
    int position = 0;
    // The first three characters at most are searched for in the text, and the position must stay
    // inside it.
    FindSubstring(text.left(3), text, position);
    Check(position >= 0 && position <= text.size());
}

void CheckIncrementDate(const uint8_t* data, size_t size) {
    if (size < 8)
        return;
    // Reads two bytes as a little-endian signed 16-bit word: 0x34 then 0x12 give 0x1234.
    const auto word = [&](size_t i) { return static_cast<int16_t>(data[i] | (data[i + 1] << 8)); };
    // Selector 0 adds years only, 1 months only, 2 days only, and 3 years and months together.
    const int16_t selector = static_cast<int16_t>(data[6] % 4);
    const int16_t years = selector == 0 || selector == 3 ? word(0) : 0;
    const int16_t months = selector == 1 || selector == 3 ? word(2) : 0;
    const int16_t days = selector == 2 ? word(4) : 0;
    // Day 1 .. 28 exists in every month, so the start is valid. Byte 7 = 13 gives February 14.
    const QDateTime from(QDate(2000, 1 + data[7] % 12, 1 + data[7] % 28), QTime(12, 0));
    double delta = 0;
    // delta stays 0 unless the input holds 8 more bytes from offset 8.
    if (size >= 16)
        memcpy(&delta, data + 8, sizeof delta);
    const QDateTime to = IncrementDate(years, months, days, from, delta);
    // Only single-unit steps must give a valid date; with selector 3 any result is accepted.
    if (selector != 3)
        Check(to.isValid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Wildcard matching is bounded by the product of the lengths; keep runs quick.
    if (size > 4096)
        return 0;
    // The whole input becomes text for the string checks; the same raw bytes are read again as
    // numbers for the date check.
    const QString text =
        Cp1252::Decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    CheckLineBreakCodecs(text);
    CheckQuoting(text);
    CheckMatching(text);
    CheckClassification(text);
    CheckIncrementDate(data, size);
    return 0;
}
