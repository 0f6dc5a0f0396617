// Printing the grid on any QPrinter (a CUPS printer or a PDF file), its preview and the
// printer dialog. The layout itself is GridPrinter's.
#include "BusyCursor.h"
#include "ExtStringGrid.h"
#include "GridPrinter.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// The printable area in tenths of a millimetre: the one place where the printer's resolution
// meets the print unit.
QSizeF PageSizeInUnits(QPrinter& printer) {
    const int dpi = printer.resolution();
    const QRect area = printer.pageLayout().paintRectPixels(dpi);
    return QSizeF(std::round(area.width() * 254.0 / dpi), std::round(area.height() * 254.0 / dpi));
}

GridPrintEvents EventsOf(const TExtStringGrid& grid) {
    return {grid.OnPrintStart,          grid.OnPrintPage,         grid.OnPrintNewPage,
            grid.OnPrintSetColumnWidth, grid.OnPrintSetRowHeight, grid.OnFitToPage};
}

void PrepareJob(QPrinter& printer, const TPrintsettings& settings) {
    printer.setPageOrientation(settings.Orientation == poLandscape ? QPageLayout::Landscape
                                                                   : QPageLayout::Portrait);
    if (!settings.JobName.isEmpty())
        printer.setDocName(settings.JobName);
}

} // namespace

int TExtStringGrid::Print(QPrinter& printer) {
    return PrintRect(printer, QRect(0, 0, m_data->ColCount(), m_data->RowCount()));
}

int TExtStringGrid::PrintPageCount(QPrinter& printer) {
    PrepareJob(printer, m_data->PrintSettings);
    GridPrinter layout(*m_data, m_images, EventsOf(*this), PageSizeInUnits(printer));
    return layout.countPages(QRect(0, 0, m_data->ColCount(), m_data->RowCount()));
}

int TExtStringGrid::PrintRect(QPrinter& printer, const QRect& cells) {
    BusyCursor busy;
    PrepareJob(printer, m_data->PrintSettings);
    GridPrinter layout(*m_data, m_images, EventsOf(*this), PageSizeInUnits(printer));
    int fromPage = 0;
    int toPage = 0;
    int totalPages = 0;
    // Nothing to print (an empty block, no page chosen) opens no job: not even an empty page.
    if (!layout.choosePages(cells, fromPage, toPage, totalPages))
        return 0;
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString where =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        throw EExtGridError(QStringLiteral("Cannot print on ") + where,
                            EExtGridError::Cause::PrintFailed, where);
    }
    const double unit = printer.resolution() / 254.0;
    painter.scale(unit, unit);
    int pages = 0;
    try {
        pages = layout.print(painter, printer, cells, fromPage, toPage, totalPages);
    } catch (...) {
        printer.abort();
        painter.end();
        throw;
    }
    painter.end();
    if (printer.printerState() == QPrinter::Error)
        throw EExtGridError(QStringLiteral("The printer reported an error"),
                            EExtGridError::Cause::PrintFailed);
    return pages;
}

void TExtStringGrid::PrintPreview(QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, parent ? parent : this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        try {
            Print(*target);
        } catch (const EExtGridError&) {
            // The preview shows what could be laid out; printing from it reports again.
        }
    });
    preview.exec();
}

bool TExtStringGrid::PrintWithDialog(QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    PrepareJob(printer, m_data->PrintSettings);
    QPrintDialog dialog(&printer, parent ? parent : this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Print(printer);
    return true;
}
