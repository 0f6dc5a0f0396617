// The integer list's change notification and the sort-index list.
#include "ExtObj.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

// The constructor's two values come back as the second and third callback arguments on every
// notification, along with the list itself.
TEST(grid_util_IntList, AddAndWriteNotifyWithTheConstructorParameters) {
    TIntList list(7, -3);
    std::vector<std::tuple<TIntList*, int, int>> calls;
    list.OnChange = [&](TIntList* sender, int p1, int p2) { calls.emplace_back(sender, p1, p2); };

    // Add returns the new item's index.
    EXPECT_EQ(list.Add(10), 0);
    EXPECT_EQ(list.Add(-20), 1);
    // INT32_MIN must be stored unchanged. This SetItems is the third notifying call, after the two
    // Adds.
    list.SetItems(0, INT32_MIN);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_tuple(&list, 7, -3));
    EXPECT_EQ(list.Items(0), INT32_MIN);
    EXPECT_EQ(list.Items(1), -20);

    // Clear empties the list but fires no notification, so the count of calls stays 3.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(calls.size(), 3u); // clearing does not notify
}

// Reads and writes outside the list throw std::out_of_range. A write that throws neither notifies
// nor changes the stored item.
TEST(grid_util_IntList, IndexOutOfRangeThrowsWithoutNotifying) {
    TIntList list(0, 0);
    int notifications = 0;
    list.OnChange = [&](TIntList*, int, int) { ++notifications; };
    list.Add(1);
    EXPECT_THROW(list.Items(1), std::out_of_range);
    EXPECT_THROW(list.Items(-1), std::out_of_range);
    EXPECT_THROW(list.SetItems(1, 5), std::out_of_range);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(list.Items(0), 1);
}

// A descending entry is stored with its high bit set, so column 5 descending reads back as
// 0x80000005. FindIndex ignores that bit when matching a column.
TEST(grid_util_SortIndexList, DirectionsFindAndToggle) {
    TSortIndexList list;
    int notifications = 0;
    list.OnChange = [&](TIntList*, int, int) { ++notifications; };

    list.AddIndex(3, true);
    list.AddIndex(5, false);
    EXPECT_EQ(list.Items(0), 3);
    EXPECT_EQ(static_cast<uint32_t>(list.Items(1)), 0x80000005u);
    EXPECT_EQ(list.FindIndex(5), 1); // descending entries are found too
    EXPECT_EQ(list.FindIndex(3), 0);
    EXPECT_EQ(list.FindIndex(4), -1);
    EXPECT_EQ(list.FindIndex(-1), -1);

    // ToggleIndex flips the direction of an existing entry in place, so two toggles restore the
    // original value.
    const int32_t before = list.Items(1);
    list.ToggleIndex(5);
    EXPECT_FALSE(TSortIndexList::IsDescending(list.Items(1)));
    EXPECT_EQ(TSortIndexList::ColumnOf(list.Items(1)), 5);
    list.ToggleIndex(5);
    EXPECT_EQ(list.Items(1), before);
    // The four notifications are the two AddIndex calls plus the two toggles of column 5.
    EXPECT_EQ(notifications, 4);

    // Toggling an unlisted column neither adds an entry nor notifies.
    list.ToggleIndex(9); // not listed: nothing happens
    EXPECT_EQ(notifications, 4);
    EXPECT_EQ(list.Count(), 2);
}

} // namespace
