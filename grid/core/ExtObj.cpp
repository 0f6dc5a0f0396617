/*
 * Implements the change-reporting integer list and the sort-index list. Every read and write
 * checks its index first, and each change made through SetItems or Add fires OnChange with the
 * list and its two constructor parameters. The sort-index operations pack a column and its
 * direction into one entry and then store it through those same calls.
 */
#include "ExtObj.h"

#include <stdexcept>
#include <string>

namespace {

void CheckIndex(int index, int count) {
    if (index < 0 || index >= count)
        throw std::out_of_range("list index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

int32_t TIntList::Items(int index) const {
    CheckIndex(index, Count());
    return m_items[static_cast<size_t>(index)];
}

void TIntList::SetItems(int index, int32_t value) {
    CheckIndex(index, Count());
    m_items[static_cast<size_t>(index)] = value;
    notify();
}

int TIntList::Add(int32_t value) {
    m_items.push_back(value);
    notify();
    return Count() - 1;
}

void TIntList::notify() {
    if (OnChange)
        OnChange(this, Param1, Param2);
}

void TSortIndexList::AddIndex(int col, bool ascending) {
    uint32_t entry = static_cast<uint32_t>(col) & ~kDescendingBit;
    if (!ascending)
        entry |= kDescendingBit;
    Add(static_cast<int32_t>(entry));
}

int TSortIndexList::FindIndex(int col) const {
    if (col < 0)
        return -1;
    for (int i = 0; i < Count(); ++i) {
        if (ColumnOf(Items(i)) == col)
            return i;
    }
    return -1;
}

void TSortIndexList::ToggleIndex(int col) {
    const int position = FindIndex(col);
    if (position < 0)
        return;
    // XOR flips bit 31 alone, so the column stays the same and a second toggle restores the entry;
    // SetItems then fires OnChange.
    const uint32_t entry = static_cast<uint32_t>(Items(position)) ^ kDescendingBit;
    SetItems(position, static_cast<int32_t>(entry));
}
