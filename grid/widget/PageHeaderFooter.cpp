/*
 * Builds a printed page's header and footer from PrintSettings. Time, date, page number and title
 * are each added to the text of the position they are set to. Each position with text is then
 * drawn once on its header or footer line, and the title's further lines are drawn below it. The
 * block height functions reserve that room above and below the rows.
 */
#include "PageHeaderFooter.h"

#include "Clock.h"
#include "PageLayout.h"
#include "PrintCanvas.h"

#include <QDateTime>

namespace {

bool IsTop(TPrintPosition p) {
    return p == ppTopLeft || p == ppTopRight || p == ppTopCenter;
}
bool IsBottom(TPrintPosition p) {
    return p == ppBottomLeft || p == ppBottomRight || p == ppBottomCenter;
}
// True when any of the time, date, page number or title sits at a position the test accepts.
bool AnyAt(const TPrintsettings& ps, bool (*at)(TPrintPosition)) {
    return at(ps.Time) || at(ps.Date) || at(ps.PageNr) || at(ps.Title);
}

// The title lines below the first one.
int ExtraTitleLines(const TPrintsettings& ps) {
    // For example, three title lines give 2.
    return ps.TitleLines.isEmpty() ? 0 : int(ps.TitleLines.size()) - 1;
}

// In several stripes of columns a page is numbered within its stripe, "-", and the stripe;
// otherwise with the page count when the job has several pages and a separator is set.
QString PageText(const TPrintsettings& ps, const PageNumber& number, bool multiStripe,
                 int totalPages) {
    if (multiStripe)
        return QString::number(number.inStripe) + QLatin1Char('-') + QString::number(number.stripe);
    if (!ps.PageNumSep.isEmpty() && totalPages > 1)
        return QString::number(number.page) + ps.PageNumSep + QString::number(totalPages);
    return QString::number(number.page);
}

} // namespace

int HeaderBlockHeight(const TPrintsettings& ps, int rowMargin, int headerLine) {
    // With nothing at a top position the header is just HeaderSize; otherwise it also takes a
    // margin, one header line, and one line for each extra title line.
    if (!AnyAt(ps, IsTop))
        return ps.HeaderSize;
    return rowMargin + headerLine + ps.HeaderSize + ExtraTitleLines(ps) * headerLine;
}

int FooterBlockHeight(const TPrintsettings& ps, int rowMargin, int footerLine) {
    // The footer keeps one line and a margin even when nothing is at the bottom; with something
    // there, it takes the margin and a line twice.
    if (!AnyAt(ps, IsBottom))
        return rowMargin + footerLine + ps.FooterSize;
    return 2 * (rowMargin + footerLine) + ps.FooterSize + ExtraTitleLines(ps) * footerLine;
}

void AddHeaderElement(QString& text, const QString& element, bool left) {
    // Starting from an empty text, adding "12:00" and then "P1" gives "P1 12:00 " at a left
    // position and " 12:00 P1" elsewhere: later elements go in front on the left.
    text = left ? element + QLatin1Char(' ') + text : text + QLatin1Char(' ') + element;
}

QString QtDateFormat(const QString& format) {
    QString out;
    for (QChar c : format) {
        // m and M become the month M, n and N become the minute m, so "dd/mm/yyyy" gives
        // "dd/MM/yyyy" and "hh:nn" gives "hh:mm".
        if (c == u'm' || c == u'M')
            out += u'M';
        else if (c == u'n' || c == u'N')
            out += u'm';
        else
            out += c;
    }
    return out;
}

void DrawHeaderFooter(PrintCanvas& canvas, const TPrintsettings& ps, const PageLayout& layout,
                      const PageNumber& number, int totalPages) {
    // The text of each position, its elements added in the order time, date, page, title.
    QString texts[7];
    auto add = [&](TPrintPosition pos, const QString& element) {
        // Elements set to ppNone are left out.
        if (pos != ppNone)
            AddHeaderElement(texts[pos], element, pos == ppTopLeft || pos == ppBottomLeft);
    };
    const QDateTime now = Clock::Now();
    add(ps.Time, now.toString(QStringLiteral("hh:mm")));
    add(ps.Date, now.toString(QtDateFormat(ps.DateFormat)));
    // Prefix and suffix are joined with spaces even when they are empty.
    add(ps.PageNr, ps.PagePrefix + QLatin1Char(' ') +
                       PageText(ps, number, layout.stripes.size() > 1, totalPages) +
                       QLatin1Char(' ') + ps.PageSuffix);
    // TitleText takes precedence over the first of TitleLines.
    const QString title = !ps.TitleText.isEmpty()
                              ? ps.TitleText
                              : (ps.TitleLines.isEmpty() ? QString() : ps.TitleLines.first());
    add(ps.Title, title);

    const int extra = ExtraTitleLines(ps);
    // Footer texts start above the page's bottom by FooterSize, one footer line and a margin. When
    // the title sits at the bottom, they are raised further by one footer line for each extra
    // title line, so that those lines fit below.
    const int bottomY = layout.height - (layout.footerLine + layout.rowMargin + ps.FooterSize) -
                        (IsBottom(ps.Title) ? extra * layout.footerLine : 0);
    auto place = [&](const QString& text, int position, int lineY) {
        const int w = canvas.textWidth(text);
        int x = ps.LeftSize;
        if (position == ppTopRight || position == ppBottomRight)
            x = layout.width - ps.RightSize - 20 - w;
        else if (position == ppTopCenter || position == ppBottomCenter)
            x = (layout.width - w) / 2;
        canvas.textOut(x, lineY, text);
    };
    canvas.setBrushColor(clNone);
    for (int pos = ppTopLeft; pos <= ppBottomCenter; ++pos) {
        if (texts[pos].isEmpty())
            continue;
        // Positions up to ppTopCenter are header positions, drawn in HeaderFont at HeaderSize; the
        // rest use FooterFont at bottomY.
        const bool top = pos <= ppTopCenter;
        canvas.setFont({PrintFont(top ? ps.HeaderFont : ps.FooterFont, 1.0), clBlack, 0});
        place(texts[pos], pos, top ? ps.HeaderSize : bottomY);
        // Each title line after the first is placed on its own line below the first, aligned by
        // its own width at the title's position.
        if (pos == ps.Title && extra > 0)
            for (int i = 1; i <= extra; ++i)
                place(ps.TitleLines[i], pos,
                      top ? ps.HeaderSize + i * layout.headerLine
                          : bottomY + i * layout.footerLine);
    }
}
