#include "FitText.h"

#include <algorithm>

namespace {

// The first length tried; a cell rarely shows more characters than this.
constexpr qsizetype kFirstProbe = 256;

template <typename Part>
qsizetype OverflowLength(TCanvas& canvas, const QString& line, int width, int& partWidth,
                         Part part) {
    qsizetype length = std::min(line.size(), kFirstProbe);
    for (;;) {
        partWidth = canvas.textWidth(part(length));
        if (partWidth > width)
            return length;
        if (length == line.size())
            return -1;
        length = std::min(line.size(), length * 2);
    }
}

} // namespace

qsizetype OverflowPrefixLength(TCanvas& canvas, const QString& line, int width, int* partWidth) {
    int measured = -1;
    // The whole line is measured as it is: no copy of it.
    const qsizetype n = OverflowLength(canvas, line, width, measured, [&](qsizetype k) {
        return k == line.size() ? line : line.left(k);
    });
    // Never cut between the halves of a surrogate pair.
    const bool split = n > 0 && n < line.size() && line[n - 1].isHighSurrogate();
    if (partWidth)
        *partWidth = split ? -1 : measured;
    return split ? n + 1 : n;
}

qsizetype OverflowSuffixLength(TCanvas& canvas, const QString& line, int width, int* partWidth) {
    int measured = -1;
    const qsizetype n = OverflowLength(canvas, line, width, measured, [&](qsizetype k) {
        return k == line.size() ? line : line.right(k);
    });
    const bool split = n > 0 && n < line.size() && line[line.size() - n].isLowSurrogate();
    if (partWidth)
        *partWidth = split ? -1 : measured;
    return split ? n + 1 : n;
}

QString FitCellText(TCanvas& canvas, const QString& line, int availableWidth) {
    // Only the beginning that overflows matters: the cut lies inside it.
    const qsizetype overflow = OverflowPrefixLength(canvas, line, availableWidth);
    if (overflow < 0)
        return line;
    static const QString dots = QStringLiteral("...");
    auto fits = [&](qsizetype keep) {
        return canvas.textWidth(line.left(keep) + dots) <= availableWidth;
    };
    // The largest number of characters, from 1 to overflow - 1, whose text plus "..." fits.
    qsizetype low = 0;
    qsizetype high = std::min(overflow, line.size() - 1);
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
