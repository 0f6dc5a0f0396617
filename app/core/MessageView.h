// What the header and body viewers show of one message, without a window: its reason rows, the
// saved parts it may open, and the files those parts are, always inside the message's own
// folder under Attachs. Every name and byte here came from the message's sender.
#pragma once

#include "MainState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Fills a three-column reason grid (image, rule family, reason) with the reasons of message
// `index`, one row each after the title row, and one empty row at the end.
void FillReasonRows(const MainState& state, int index, ExtGridData& grid);

// The saved parts of message `index` (paths relative to Attachs, "<index>/<name>"), in order.
QStringList SavedParts(const MainState& state, int index);

// The file of a saved part: an existing regular file inside "<attachsDir>/<index>/", links
// resolved; empty for anything else (another message's folder, "..", a link leading out).
QString SavedPartFile(const QString& attachsDir, int index, const QString& relativePath);

enum class AttachmentVerdict {
    Open,          // may be opened after the user confirms
    Blocked,       // a virus rule matched its name, or it was never saved
    Executable,    // on the warning list: a program or script
    MacroDocument, // on the warning list: a document that can carry macros
};

// The extensions of the warning list (upper case, with the dot): programs and scripts of either
// desktop, and documents that may carry macros.
bool IsExecutableExtension(const QString& upperExtension);
bool IsMacroExtension(const QString& upperExtension);

// Whether the part of message `index` named `relativePath` may be opened. Whatever runs as a
// program by its name (without the dots and blanks at its end) or by its content, as the
// desktop's MIME database tells, is Executable.
AttachmentVerdict JudgeAttachment(const MainState& state, const QString& attachsDir, int index,
                                  const QString& relativePath);

// How the viewer shows the first saved part.
enum class PartView { Html, Image, Text, BodyText };
PartView ViewOfPart(const QString& fileName);

// Reads at most `limit` bytes of a file; empty when it cannot be read.
QByteArray ReadPartBytes(const QString& file, qint64 limit);
