// Compact storage of one grid row.
#include "ExtGridRow.h"

#include "Cp1252.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace ExtGridRow {

namespace {

// True when every character has a Windows-1252 byte.
bool FitsNarrow(QStringView text) {
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || u == u'?')
            continue;
        if (Cp1252::FromUnicode(u) == '?')
            return false;
    }
    return true;
}

} // namespace

// Negative columns and those past the stored cells read as empty, since trailing empty cells are
// not stored; a stored cell is empty when its end equals its begin, e.g. ends {3,3,7} leave cell 1
// empty.
bool CellBuffer::IsEmpty(int c) const {
    return c < 0 || c >= StoredCells() || ends[size_t(c)] == Begin(c);
}

// A narrow row decodes the cell's bytes; a wide row's n bytes are n / 2 UTF-16 units, copied
// straight into the string.
QString CellBuffer::Text(int c) const {
    if (IsEmpty(c))
        return {};
    const uint32_t b = Begin(c);
    const uint32_t n = ends[size_t(c)] - b;
    if (!wide)
        return Cp1252::Decode(QByteArrayView(bytes.data() + b, qsizetype(n)));
    QString out(qsizetype(n / 2), Qt::Uninitialized);
    std::memcpy(out.data(), bytes.data() + b, n);
    return out;
}

// Each byte becomes one two-byte UTF-16 unit, so every end offset doubles: ends {3,5} become
// {6,10}.
void CellBuffer::widen() {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        const char16_t u = Cp1252::ToUnicode(byte);
        out.append(reinterpret_cast<const char*>(&u), 2);
    }
    bytes.swap(out);
    for (uint32_t& e : ends)
        e *= 2;
    wide = true;
}

// Cells past the stored ones are first added with the last end, so they are empty (begin equals
// end). The change in length is applied to the buffer and to every later end: with ends {3,7},
// making cell 0 five bytes long inserts 2 bytes at offset 3 and gives {5,9}. Callers pass c >= 0.
char* CellBuffer::resize(int c, uint32_t length) {
    if (c >= StoredCells())
        ends.resize(size_t(c) + 1, ends.empty() ? 0 : ends.back());
    const uint32_t b = Begin(c);
    const uint32_t oldLength = ends[size_t(c)] - b;
    if (length != oldLength) {
        const int64_t delta = int64_t(length) - int64_t(oldLength);
        // Offsets are 32-bit, so the whole buffer must stay within UINT32_MAX bytes; the check
        // comes before anything changes.
        if (int64_t(bytes.size()) + delta > int64_t(UINT32_MAX))
            throw EExtGridError(QStringLiteral("Row text exceeds the limit of 4 GB"));
        // For the last cell the tail of the buffer is the cell; elsewhere bytes are inserted after
        // the old ones or cut from the cell's end, so the cell's first bytes keep their place.
        if (c == StoredCells() - 1)
            bytes.resize(b + size_t(length)); // the last cell: the common case while loading
        else if (delta > 0)
            bytes.insert(size_t(b) + oldLength, size_t(delta), '\0');
        else
            bytes.erase(size_t(b) + length, size_t(-delta));
        for (size_t i = size_t(c); i < ends.size(); ++i)
            ends[i] = uint32_t(int64_t(ends[i]) + delta);
    }
    // The pointer is valid only until the buffer changes again.
    return bytes.data() + b;
}

// Negative columns are ignored, and clearing a cell past the stored ones changes nothing, so no
// empty cells are padded in. The row widens before the resize so the cell's length is counted in
// its final unit size.
void CellBuffer::Set(int c, QStringView text) {
    if (c < 0)
        return;
    if (text.isEmpty() && c >= StoredCells())
        return;
    if (!wide && !FitsNarrow(text))
        widen();
    const size_t n = size_t(text.size());
    // A wide cell takes two bytes per unit, hence half the 32-bit limit.
    if (n > UINT32_MAX / 2)
        throw EExtGridError(QStringLiteral("Cell text exceeds the limit of 2 GB"));
    if (wide) {
        char* dst = resize(c, uint32_t(n * 2));
        if (n)
            std::memcpy(dst, text.utf16(), n * 2);
    } else {
        char* dst = resize(c, uint32_t(n));
        const char16_t* src = text.utf16();
        // This branch is reached only after FitsNarrow held for the text, so each non-ASCII unit
        // has a Windows-1252 byte.
        for (size_t i = 0; i < n; ++i)
            dst[i] = src[i] < 0x80 ? char(src[i]) : Cp1252::FromUnicode(src[i]);
    }
    // Setting the last cell empty leaves an empty tail; it is dropped so ends.back() stays the end
    // of a non-empty cell.
    dropTrailingEmpty();
}

// Same rules as Set for negative columns and for empty text past the stored cells; the limit is
// half the 32-bit range because a wide row doubles every byte.
void CellBuffer::SetBytes(int c, QByteArrayView cp1252) {
    if (c < 0)
        return;
    if (cp1252.isEmpty() && c >= StoredCells())
        return;
    if (size_t(cp1252.size()) > UINT32_MAX / 2)
        throw EExtGridError(QStringLiteral("Cell text exceeds the limit of 2 GB"));
    // A view into this very buffer would move while the cell is resized.
    QByteArray own;
    if (!bytes.empty() && cp1252.data() >= bytes.data() &&
        cp1252.data() < bytes.data() + bytes.size()) {
        own = cp1252.toByteArray();
        cp1252 = own;
    }
    const size_t n = size_t(cp1252.size());
    const auto* src = reinterpret_cast<const unsigned char*>(cp1252.data());
    if (!wide) {
        char* dst = resize(c, uint32_t(n));
        if (n)
            std::memcpy(dst, src, n);
    } else {
        char* dst = resize(c, uint32_t(n * 2));
        // Each byte becomes its two-byte UTF-16 unit in the wide buffer.
        for (size_t i = 0; i < n; ++i) {
            const char16_t u = Cp1252::ToUnicode(src[i]);
            std::memcpy(dst + i * 2, &u, 2);
        }
    }
    dropTrailingEmpty();
}

// The fast path needs an empty row, non-negative strictly ascending columns and a total that fits
// the 32-bit offsets; anything else goes cell by cell through SetBytes. lastCol is the highest
// column with non-empty text, so the filled row ends on a non-empty cell.
void CellBuffer::AssignBytes(const int* cols, const QByteArrayView* cells, size_t count) {
    bool ascending = true;
    size_t total = 0;
    int lastCol = -1; // last column that gets a non-empty text
    for (size_t i = 0; i < count; ++i) {
        ascending = ascending && cols[i] >= 0 && (i == 0 || cols[i] > cols[i - 1]);
        if (!cells[i].isEmpty()) {
            total += size_t(cells[i].size());
            lastCol = cols[i];
        }
    }
    if (!ends.empty() || !ascending || total > UINT32_MAX) {
        for (size_t i = 0; i < count; ++i) // the general way, cell by cell
            SetBytes(cols[i], cells[i]);
        return;
    }
    if (lastCol < 0)
        return; // only empty texts into an empty row
    bytes.reserve(total);
    ends.assign(size_t(lastCol) + 1, 0);
    uint32_t end = 0;
    int next = 0; // first column whose end is not yet written
    // Skipped columns get the running end and so are empty: cols {1,3} with texts "ab" and "xyz"
    // give ends {0,2,2,5} and bytes "abxyz". Empty texts just repeat the end, and entries after
    // lastCol are not visited.
    for (size_t i = 0; i < count && cols[i] <= lastCol; ++i) {
        for (; next < cols[i]; ++next)
            ends[size_t(next)] = end;
        bytes.append(cells[i].data(), size_t(cells[i].size()));
        end += uint32_t(cells[i].size());
        ends[size_t(cols[i])] = end;
        next = cols[i] + 1;
    }
}

// Pops empty cells from the end; once none are left the buffers are released and the row goes back
// to narrow.
void CellBuffer::dropTrailingEmpty() {
    while (!ends.empty() && IsEmpty(StoredCells() - 1))
        ends.pop_back();
    if (ends.empty()) {
        std::string().swap(bytes);
        std::vector<uint32_t>().swap(ends);
        wide = false;
    }
}

// Columns at or past the stored cells are already empty, so nothing is done there. The new ends
// repeat Begin(c), making the inserted cells empty without moving a byte: ends {2,5} with
// InsertEmpty(1, 2) become {2,2,2,5}.
void CellBuffer::InsertEmpty(int c, int count) {
    if (c < 0 || count <= 0 || c >= StoredCells())
        return;
    ends.insert(ends.begin() + c, size_t(count), Begin(c));
}

// The range is cut to the stored cells; its bytes go in one erase and later ends drop by their
// length: ends {2,5,9} with Erase(1, 1) remove bytes 2..4 and leave {2,6}.
void CellBuffer::Erase(int c, int count) {
    if (c < 0 || count <= 0 || c >= StoredCells())
        return;
    const int last = std::min(StoredCells(), c + count); // exclusive
    const uint32_t b = Begin(c);
    const uint32_t e = ends[size_t(last) - 1];
    bytes.erase(b, e - b);
    ends.erase(ends.begin() + c, ends.begin() + last);
    for (size_t i = size_t(c); i < ends.size(); ++i)
        ends[i] -= e - b;
    dropTrailingEmpty();
}

// A negative count keeps nothing; a count at or past the stored cells keeps all. The buffer is cut
// at the last kept end, then empty kept cells at the tail are dropped as well.
void CellBuffer::Truncate(int count) {
    if (count < 0)
        count = 0;
    if (count >= StoredCells())
        return;
    ends.resize(size_t(count));
    bytes.resize(ends.empty() ? 0 : ends.back());
    dropTrailingEmpty();
}

} // namespace ExtGridRow

// A linear scan over the row's graphics; the pointer points into the vector and is valid only
// until the vector changes.
const TCellGraphic* ExtGridData::RowData::graphic(int c) const {
    if (!graphics)
        return nullptr;
    for (const auto& [col, g] : *graphics)
        if (col == c)
            return &g;
    return nullptr;
}

// lower_bound keeps the list sorted by column; a column already present has its graphic replaced,
// not duplicated.
void ExtGridData::RowData::setGraphic(int c, const TCellGraphic& g) {
    if (!graphics)
        graphics = std::make_unique<std::vector<std::pair<int, TCellGraphic>>>();
    auto it = std::lower_bound(graphics->begin(), graphics->end(), c,
                               [](const auto& e, int col) { return e.first < col; });
    if (it != graphics->end() && it->first == c)
        it->second = g;
    else
        graphics->insert(it, {c, g});
}

// Returns whether column c had a graphic; the vector is freed when it empties, so a row without
// graphics holds only a null pointer.
bool ExtGridData::RowData::removeGraphic(int c) {
    if (!graphics)
        return false;
    auto it = std::find_if(graphics->begin(), graphics->end(),
                           [c](const auto& e) { return e.first == c; });
    if (it == graphics->end())
        return false;
    graphics->erase(it);
    if (graphics->empty())
        graphics.reset();
    return true;
}

// Only columns at or past fromCol move, all by the same delta, as column insertion and removal
// need.
void ExtGridData::RowData::shiftGraphics(int fromCol, int delta) {
    if (!graphics)
        return;
    for (auto& e : *graphics)
        if (e.first >= fromCol)
            e.first += delta;
}

// Both ends are inclusive; as in removeGraphic, the emptied vector is freed.
void ExtGridData::RowData::eraseGraphics(int fromCol, int toCol) {
    if (!graphics)
        return;
    std::erase_if(*graphics, [&](const auto& e) { return e.first >= fromCol && e.first <= toCol; });
    if (graphics->empty())
        graphics.reset();
}
