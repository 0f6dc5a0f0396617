// Free functions on cell text shared by the grid's units: line-break codecs of the grid file
// and CSV formats, quoting, the filter-expression matcher used by row filtering and Find,
// classification of a cell's text, small character conversions, a date stepper and a
// colour-to-hex converter.
//
// Texts are QStrings holding one character per byte of the 8-bit data files (Windows-1252
// decoded). Positions returned by these functions are 1-based, 0 meaning "not found".
#pragma once

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace ExtUtil {

inline constexpr QChar CR{u'\r'};
inline constexpr QChar LF{u'\n'};
inline constexpr QChar TAB{u'\t'};
inline constexpr QChar BS{u'\b'};

// Line breaks and quoting.
QString EncodeLineBreaks(const QString& s);
QString DecodeLineBreaks(const QString& s, bool multiLine);
QString TakeFirstLine(QString& s, bool keepRest);
int CountLines(QStringView s, bool multiLine);
QString LineBreaksToHtml(const QString& s);
QString EscapedNewlinesToBreaks(const QString& s);
void QuoteForCsv(QString& s);
// Un-doubles quote marks pairwise: a run of n marks becomes n / 2 marks, rounded up.
QString UnquoteText(QChar quoteChar, const QString& s);
void LfToCrLf(QString& s);
void LineBreaksToTilde(QString& s);
void TildeToLineBreaks(QString& s);
QString RemoveCarriageReturns(const QString& s);
// First c not part of a doubled pair (pairs taken from the left); a c at the end always counts.
int FindSingleChar(QChar c, QStringView s);
int CountSingleChar(QChar c, QStringView s);

// URLs, numbers and kinds of text.
bool IsUrl(QStringView s);
void StripUrlProtocol(QString& s);
enum TextKind : int { tkPlain = 0, tkHtml = 1, tkRichText = 2, tkFormula = 3 };
int DetectTextKind(QStringView s, bool htmlEnabled);
enum NumberKind : int { nkInteger = 0, nkFloat = 1, nkText = 2 };
int ClassifyNumberText(QStringView s);
QString NormalizeNumberText(const QString& s);
bool ParseCellReference(const QString& s, QPoint& cell); // cell = (column, row)
// Colour value: red in the low byte, then green, then blue.
QString ColorToHexText(uint32_t color);
QString Capitalize(const QString& s);
QString UpperCaseChars(const QString& s);
void FillChars(QString& s, QChar c);
void StringToOemText(QString& s);
void OemTextToString(QString& s);
int FindSubstring(QStringView sub, QStringView s, int& position);
QChar FirstCharInSet(QStringView charSet, QStringView s);
bool MatchFilterExpression(const QString& expression, QStringView text);
bool MatchFilterCondition(QStringView condition, QStringView text);
// Comparisons (">", ">=", "<", "<=", operands of at most 255 characters) or a wildcard pattern
// ("?", "*", "!" negates); the wildcard match never backtracks exponentially.
bool MatchPattern(QStringView condition, QStringView text);
// Steps a date: days, or years, or months (carried into years), else Date + Delta days.
// Days are clamped to the length of the resulting month; never throws.
QDateTime IncrementDate(int16_t years, int16_t months, int16_t days, const QDateTime& date,
                        double delta);

// The locale separators the number functions use; tests may set them.
struct NumberSeparators {
    QChar decimal{u'.'};
    QChar thousands{u','};
};
NumberSeparators& LocaleSeparators();

} // namespace ExtUtil
