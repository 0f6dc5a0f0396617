// Compact storage of one grid row.
#include "ExtGridRow.h"

#include "Cp1252.h"

#include <algorithm>
#include <cstring>

namespace ExtGridRow {

namespace {

// True when every character has a Windows-1252 byte.
bool FitsNarrow(QStringView text) {
    // ASCII and '?' always pass. Any other character fails when Cp1252::fromUnicode maps it to
    // '?', since that byte would read back as '?'.
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || u == u'?')
            continue;
        if (Cp1252::fromUnicode(u) == '?')
            return false;
    }
    return true;
}

void AppendNarrow(QStringView text, std::string& out) {
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        out.push_back(u < 0x80 ? char(u) : Cp1252::fromUnicode(u));
    }
}

void AppendWide(QStringView text, std::string& out) {
    out.append(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2);
}

} // namespace

// Cell c occupies the bytes from Begin(c) to ends[c]; indexes outside the stored cells count as
// empty.
bool CellBuffer::IsEmpty(int c) const {
    return c < 0 || c >= StoredCells() || ends[size_t(c)] == Begin(c);
}

QString CellBuffer::Text(int c) const {
    if (IsEmpty(c))
        return {};
    const uint32_t b = Begin(c);
    const uint32_t n = ends[size_t(c)] - b;
    if (!wide)
        return Cp1252::decode(QByteArrayView(bytes.data() + b, qsizetype(n)));
    // Wide cells hold two bytes per UTF-16 unit, so n bytes make n/2 characters.
    QString out(qsizetype(n / 2), Qt::Uninitialized);
    std::memcpy(out.data(), bytes.data() + b, n);
    return out;
}

// Re-encodes every narrow byte as two bytes of UTF-16 and doubles every end offset; for example,
// ends [3,5] become [6,10].
void CellBuffer::Widen() {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        const char16_t u = Cp1252::toUnicode(byte);
        out.append(reinterpret_cast<const char*>(&u), 2);
    }
    bytes.swap(out);
    for (uint32_t& e : ends)
        e *= 2;
    wide = true;
}

void CellBuffer::Set(int c, QStringView text) {
    if (c < 0)
        return;
    // Clearing a cell past the stored ones changes nothing, so an empty text never makes the row
    // grow.
    if (text.isEmpty() && c >= StoredCells())
        return;
    if (!wide && !FitsNarrow(text))
        Widen();
    // New cells copy the last end offset, so they start empty.
    if (c >= StoredCells())
        ends.resize(size_t(c) + 1, ends.empty() ? 0 : ends.back());
    const uint32_t b = Begin(c);
    const uint32_t oldLen = ends[size_t(c)] - b;
    std::string encoded;
    if (wide)
        AppendWide(text, encoded);
    else
        AppendNarrow(text, encoded);
    if (c == StoredCells() - 1 && b == bytes.size() - oldLen) {
        bytes.resize(b); // last cell: append in place, the common case while loading
        bytes += encoded;
    } else {
        bytes.replace(b, oldLen, encoded);
    }
    // Every end from c on moves by the size change. For example, if cell 1 grows from 0 to 2
    // bytes, ends [3,3,7] become [3,5,9].
    const int64_t delta = int64_t(encoded.size()) - int64_t(oldLen);
    for (size_t i = size_t(c); i < ends.size(); ++i)
        ends[i] = uint32_t(int64_t(ends[i]) + delta);
    DropTrailingEmpty();
}

// Trailing empty cells are never kept; a row left with no cells frees its storage and returns to
// narrow.
void CellBuffer::DropTrailingEmpty() {
    while (!ends.empty() && IsEmpty(StoredCells() - 1))
        ends.pop_back();
    if (ends.empty()) {
        std::string().swap(bytes);
        std::vector<uint32_t>().swap(ends);
        wide = false;
    }
}

// Inserts empty cells before c by repeating its start offset, leaving bytes unchanged. At or past
// the stored cells nothing is needed, since those cells already read as empty.
void CellBuffer::InsertEmpty(int c, int count) {
    if (c < 0 || count <= 0 || c >= StoredCells())
        return;
    ends.insert(ends.begin() + c, size_t(count), Begin(c));
}

// Removes cells c to c+count-1, clipped to the stored ones, together with their bytes, and pulls
// later ends back by the removed size.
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
    DropTrailingEmpty();
}

void CellBuffer::Truncate(int count) {
    if (count < 0)
        count = 0;
    if (count >= StoredCells())
        return;
    ends.resize(size_t(count));
    bytes.resize(ends.empty() ? 0 : ends.back());
    DropTrailingEmpty();
}

} // namespace ExtGridRow

// graphics is allocated only while the row has a graphic; SetGraphic inserts in column order,
// while lookups here scan linearly.
const TCellGraphic* TExtGridData::RowData::Graphic(int c) const {
    if (!graphics)
        return nullptr;
    for (const auto& [col, g] : *graphics)
        if (col == c)
            return &g;
    return nullptr;
}

void TExtGridData::RowData::SetGraphic(int c, const TCellGraphic& g) {
    if (!graphics)
        graphics = std::make_unique<std::vector<std::pair<int, TCellGraphic>>>();
    auto it = std::lower_bound(graphics->begin(), graphics->end(), c,
                               [](const auto& e, int col) { return e.first < col; });
    if (it != graphics->end() && it->first == c)
        it->second = g;
    else
        graphics->insert(it, {c, g});
}

bool TExtGridData::RowData::RemoveGraphic(int c) {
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

// Moves every graphic at or right of fromCol by delta.
void TExtGridData::RowData::ShiftGraphics(int fromCol, int delta) {
    if (!graphics)
        return;
    for (auto& e : *graphics)
        if (e.first >= fromCol)
            e.first += delta;
}

// Removes graphics in fromCol..toCol, both ends included, and frees the list once it is empty.
void TExtGridData::RowData::EraseGraphics(int fromCol, int toCol) {
    if (!graphics)
        return;
    std::erase_if(*graphics, [&](const auto& e) { return e.first >= fromCol && e.first <= toCol; });
    if (graphics->empty())
        graphics.reset();
}
