#include "FitText.h"

QString FitCellText(TCanvas& canvas, const QString& line, int availableWidth) {
    if (canvas.textWidth(line) <= availableWidth)
        return line;
    static const QString dots = QStringLiteral("...");
    auto fits = [&](qsizetype keep) {
        return canvas.textWidth(line.left(keep) + dots) <= availableWidth;
    };
    // The largest number of characters, from 1 to size - 1, whose text plus "..." fits.
    qsizetype low = 0;
    qsizetype high = line.size() - 1;
    while (low < high) {
        const qsizetype mid = low + (high - low + 1) / 2;
        if (fits(mid))
            low = mid;
        else
            high = mid - 1;
    }
    // Never cut between the halves of a surrogate pair.
    if (low > 0 && line[low - 1].isHighSurrogate())
        --low;
    return low == 0 ? QString() : line.left(low) + dots;
}
