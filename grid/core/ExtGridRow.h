// Internal to the grid core: the compact storage of one grid row. A row keeps all its cell
// texts in one buffer with an end offset per cell, so 100,000 rows cost a few allocations each
// rather than one string per cell. Rows are moved, never copied, when rows are reordered.
#pragma once

#include "ExtGridData.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ExtGridRow {

// The text buffer holds Windows-1252 bytes while every character of the row has one, else
// UTF-16 code units (two bytes each); a row switches to UTF-16 when a wider text arrives.
struct CellBuffer {
    std::string bytes;
    std::vector<uint32_t> ends; // byte offset where cell c ends; trailing empty cells dropped
    bool wide = false;

    int StoredCells() const { return int(ends.size()); }
    uint32_t Begin(int c) const { return c == 0 ? 0 : ends[size_t(c) - 1]; }
    bool IsEmpty(int c) const;
    QString Text(int c) const;
    void Set(int c, QStringView text);
    // Sets a cell from Windows-1252 bytes: copied as they are into a narrow row, decoded into
    // a wide one.
    void SetBytes(int c, QByteArrayView cp1252);
    // SetBytes of cells[i] into column cols[i], in turn; an empty row given ascending columns
    // is filled in one go, its buffer reserved once.
    void AssignBytes(const int* cols, const QByteArrayView* cells, size_t count);
    void InsertEmpty(int c, int count);
    void Erase(int c, int count);
    void Truncate(int count); // keeps cells 0 .. count - 1
    // The cell's characters as sort units: Windows-1252 bytes (or 0x100 + the code for
    // characters without one); pointer and length into the buffer.
    const char* Data(int c) const { return bytes.data() + Begin(c); }
    uint32_t ByteLength(int c) const { return c < StoredCells() ? ends[size_t(c)] - Begin(c) : 0; }

private:
    void widen();
    void dropTrailingEmpty();
    // Makes cell c hold length bytes (its old bytes are kept up to the new length) and returns
    // where they start; the caller fills them.
    char* resize(int c, uint32_t length);
};

} // namespace ExtGridRow

struct ExtGridData::RowData {
    ExtGridRow::CellBuffer cells;
    std::unique_ptr<std::vector<std::pair<int, TCellGraphic>>> graphics; // sorted by column
    int32_t height = -1;                                                 // -1: DefaultRowHeight
    bool selected = false;

    const TCellGraphic* graphic(int c) const;
    void setGraphic(int c, const TCellGraphic& g);
    bool removeGraphic(int c);
    void shiftGraphics(int fromCol, int delta); // columns >= fromCol move by delta
    void eraseGraphics(int fromCol, int toCol); // drops the graphics of fromCol .. toCol
};

struct ExtGridData::HiddenRow {
    int Idx = 0; // real row index
    RowData row;
};
