// The grid as an HTML table: one row per grid row, the fixed top row as a bold header when
// fixed cells are included, cell colours and font styles from the colour hook, links for web
// and mail addresses. The file is UTF-8 and declares it; every plain cell text is escaped, so
// a cell never becomes markup, and only http, https, ftp and mailto targets become links.
// Cells of an HTML grid (EnableHTML) keep their markup: that markup is the program's own.
#pragma once

#include "ExtGridData.h"

#include <QByteArray>
#include <QString>

namespace ExtGridHtml {

// The bytes of the export without the header and footer files (UTF-8, lines ending CR LF).
QByteArray HtmlBytes(ExtGridData& grid);
// Writes HTMLSettings.HeaderFile's lines (when it can be read), the table and FooterFile's
// lines, each ending in CR LF; the old file is replaced only once the new one is complete.
// Raises EExtGridError "Cannot create file " + fileName when it cannot be written.
void SaveToHTML(ExtGridData& grid, const QString& fileName);

// A link target fit for an href: http, https, ftp or mailto; empty for any other.
QString SafeLinkTarget(const QString& text);

} // namespace ExtGridHtml
