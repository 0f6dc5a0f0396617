// A small reader that turns an RTF text into plain text, so that RTF cells can be drawn and
// measured as text. It follows groups, control words and symbols, "\'hh" bytes (Windows-1252)
// and "\uN" characters, turns paragraph and line marks into CR LF and skips every destination
// that holds no body text (font and colour tables, pictures, objects, fields' instructions...).
// It never loads objects or pictures. Work and output are bounded by the input's length and
// maxOutput; nesting deeper than kMaxRtfDepth is skipped.
#pragma once

#include <QString>
#include <QStringView>

inline constexpr int kMaxRtfDepth = 200;
inline constexpr qsizetype kMaxRtfOutput = 1 << 20;

// The text is a cell text: one character per byte of the document.
QString RtfToPlainText(QStringView rtf, qsizetype maxOutput = kMaxRtfOutput);
