// Integer lists of the grid: a list of 32-bit integers that reports every change, and the
// sort-index list recording the columns of a multi-column sort in priority order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class TIntList {
public:
    // Sender, then the two parameters given to the constructor.
    using ChangeEvent = std::function<void(TIntList* sender, int param1, int param2)>;

    TIntList(int param1, int param2) : Param1(param1), Param2(param2) {}
    virtual ~TIntList() = default;

    // Reading or writing outside 0 .. Count() - 1 throws std::out_of_range.
    int32_t Items(int index) const;
    // Stores the value, then fires OnChange.
    void SetItems(int index, int32_t value);
    // Appends the value, fires OnChange and returns its index.
    int Add(int32_t value);
    // Empties the list without a notification.
    void Clear() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }

    ChangeEvent OnChange;
    const int Param1;
    const int Param2;

private:
    void notify();
    std::vector<int32_t> m_items;
};

// One entry per sort column: bits 0 to 30 hold the column, bit 31 set means descending.
class TSortIndexList : public TIntList {
public:
    TSortIndexList() : TIntList(0, 0) {}

    static constexpr uint32_t kDescendingBit = 0x80000000u;
    static int ColumnOf(int32_t entry) {
        return static_cast<int>(static_cast<uint32_t>(entry) & ~kDescendingBit);
    }
    static bool IsDescending(int32_t entry) {
        return (static_cast<uint32_t>(entry) & kDescendingBit) != 0;
    }

    // Appends the column (its low 31 bits), with bit 31 set when not ascending.
    void AddIndex(int col, bool ascending);
    // The first position holding the column in either direction; -1 when it is not listed.
    int FindIndex(int col) const;
    // Flips the direction of the column's entry (firing OnChange); nothing when not listed.
    void ToggleIndex(int col);
};
