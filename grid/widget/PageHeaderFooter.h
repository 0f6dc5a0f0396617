// The texts above and below the rows of a printed page: the title, the date, the time and the
// page number at the positions PrintSettings gives them, the room they take on the page, and
// their drawing.
#pragma once

#include "ExtGridOptions.h"

#include <QString>

class PrintCanvas;
struct PageLayout;

// A page's number in the job, in its stripe of columns and that stripe's number (from 1).
struct PageNumber {
    int page = 0;
    int inStripe = 0;
    int stripe = 0;
};

// The height of the header block above the first row, and of the footer block below the last.
int HeaderBlockHeight(const TPrintsettings& ps, int rowMargin, int headerLine);
int FooterBlockHeight(const TPrintsettings& ps, int rowMargin, int footerLine);

// Draws the header and footer texts of a page of a job of totalPages pages.
void DrawHeaderFooter(PrintCanvas& canvas, const TPrintsettings& ps, const PageLayout& layout,
                      const PageNumber& number, int totalPages);

// Where an element of the header or footer goes into a position's text: in front at a left
// position, behind elsewhere.
void AddHeaderElement(QString& text, const QString& element, bool left);
// A date format of the settings ("dd/mm/yyyy", "nn" minutes) as a Qt format.
QString QtDateFormat(const QString& format);
