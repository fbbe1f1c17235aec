/*
 * Checks a table that hands out ids made of an index and a generation, and finds, erases and walks
 * its entries by them. The tests centre on one rule: once an entry is erased its id never names
 * anything again, even after the slot is reused. Others cover how often held values are released,
 * and what happens when a release or a walk changes the table while it is in use. Ids and indices
 * survive growth, but references into the storage may not.
 */
#include "platform/engine/base/slot_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

TEST(SlotTableTest, AnErasedIdStaysDeadAfterItsSlotIsReused) {
  SlotTable<std::string> table;
  const SlotId doomed = table.Insert("doomed");
  const SlotId kept = table.Insert("kept");
  ASSERT_TRUE(table.Erase(doomed));

  const SlotId reused = table.Insert("newcomer");
  EXPECT_EQ(reused.index, doomed.index) << "the freed slot is taken again";
  EXPECT_NE(reused, doomed);
  EXPECT_EQ(table.Find(doomed), nullptr);
  ASSERT_NE(table.Find(reused), nullptr);
  EXPECT_EQ(*table.Find(reused), "newcomer");
  EXPECT_EQ(*table.Find(kept), "kept");

  // The stale id cannot end the newcomer either.
  EXPECT_FALSE(table.Erase(doomed));
  EXPECT_TRUE(table.Contains(reused));
  EXPECT_EQ(table.size(), 2u);
}

TEST(SlotTableTest, EveryIdASlotEverHadStaysDeadThroughManyReuses) {
  SlotTable<int> table;
  std::vector<SlotId> dead;
  for (int i = 0; i < 50; ++i) {
    const SlotId id = table.Insert(i);
    // The table is empty at each insert, so slot 0 is taken every time and only the generation can
    // tell the ids apart.
    EXPECT_EQ(id.index, 0u);
    for (const SlotId& old : dead) ASSERT_NE(old, id);
    table.Erase(id);
    dead.push_back(id);
  }
  for (const SlotId& old : dead) EXPECT_FALSE(table.Contains(old));
}

TEST(SlotTableTest, NoIdWithGenerationZeroNamesAnEntry) {
  SlotTable<int> table;
  EXPECT_EQ(table.Find(SlotId{}), nullptr);
  const SlotId first = table.Insert(7);
  EXPECT_EQ(first.index, 0u) << "the zeroed id shares its index with the first entry";
  EXPECT_NE(first.generation, 0u);
  // Index 0 is now live, so it is the zero generation alone that must turn this id away. Before
  // the insert there was no slot to reach at all.
  EXPECT_EQ(table.Find(SlotId{}), nullptr);
  EXPECT_FALSE(table.Erase(SlotId{}));
  EXPECT_TRUE(table.Contains(first));
}

TEST(SlotTableTest, AnIdMadeUpForAFreeSlotReachesNothing) {
  SlotTable<int> table;
  const SlotId id = table.Insert(1);
  table.Erase(id);
  // The free slot's own generation, and ids past the end, name nothing.
  for (const SlotId& forged : {table.IdAt(id.index), SlotId{id.index, id.generation + 1},
                                SlotId{id.index + 1, id.generation}, SlotId{99, 1}}) {
    EXPECT_EQ(table.Find(forged), nullptr) << forged.index << "/" << forged.generation;
    EXPECT_FALSE(table.Erase(forged));
  }
  EXPECT_TRUE(table.empty());
}

// A narrow generation so the wrap is reachable: the slot is retired instead of wrapping, so an
// old id can never come back to life.
struct TinyId {
  uint32_t index = 0;
  uint8_t generation = 0;
  bool operator==(const TinyId&) const = default;
};

TEST(SlotTableTest, ASlotWhoseGenerationRunsOutIsRetired) {
  SlotTable<int, TinyId> table;
  std::vector<TinyId> used;
  // Each pass uses up one generation of slot 0, going 1, 3, 5 and so on to 255, which makes 128
  // ids. The loop ends when an insert lands in another slot.
  for (;;) {
    const TinyId id = table.Insert(0);
    if (id.index != 0) {
      // A slot never used before starts at generation 1, not at the point where slot 0 stopped.
      EXPECT_EQ(id.generation, 1);
      break;
    }
    ASSERT_NE(id.generation, 0);
    // Stops the loop if slot 0 keeps coming back: 8 bits hold only 256 different generations.
    ASSERT_LT(used.size(), 256u) << "slot 0 was never retired";
    used.push_back(id);
    table.Erase(id);
  }
  EXPECT_EQ(used.size(), 128u) << "every odd generation once";
  EXPECT_EQ(used.back().generation, 255);

  std::set<uint8_t> generations;
  for (const TinyId& id : used) {
    generations.insert(id.generation);
    EXPECT_FALSE(table.Contains(id));
  }
  EXPECT_EQ(generations.size(), used.size());

  // Slot 0 stays out of use from then on.
  table.Insert(1);
  table.Insert(2);
  std::vector<uint32_t> indices;
  table.ForEach([&](TinyId id, int&) { indices.push_back(id.index); });
  // The insert that ended the loop took slot 1, and the two after it took 2 and 3.
  EXPECT_EQ(indices, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(SlotTableTest, EachValueIsOwnedOnceThroughGrowthErasesAndTheTablesEnd) {
  auto shared = std::make_shared<int>(5);
  {
    // The use count serves as the measure: one for the outer pointer plus one for each live entry
    // holding a copy.
    SlotTable<std::shared_ptr<int>> table;
    const SlotId first = table.Insert(shared);
    EXPECT_EQ(shared.use_count(), 2);
    table.Erase(first);
    EXPECT_EQ(shared.use_count(), 1) << "an erase releases what the entry held at once";

    std::vector<SlotId> ids;
    // Moving entries to larger storage must neither drop nor double a reference, so the count is
    // exactly 1 + 100.
    for (int i = 0; i < 100; ++i) ids.push_back(table.Insert(shared));  // the storage moves
    EXPECT_EQ(shared.use_count(), 101);
    // Erases the 50 entries at even positions, leaving 1 + 50. The next hundred inserts bring the
    // count to 151.
    for (size_t i = 0; i < ids.size(); i += 2) table.Erase(ids[i]);
    EXPECT_EQ(shared.use_count(), 51);
    for (int i = 0; i < 100; ++i) table.Insert(shared);  // free slots first, then growth again
    EXPECT_EQ(shared.use_count(), 151);
  }
  EXPECT_EQ(shared.use_count(), 1) << "the table's end releases its live entries only";
}

// Runs its callback when destroyed, to reach back into the table from an erase.
struct OnRelease {
  std::function<void()> callback;
  OnRelease() = default;
  explicit OnRelease(std::function<void()> fn) : callback(std::move(fn)) {}
  // The exchange empties the source, so destroying a moved-from object does not run the callback.
  // Otherwise it would fire as soon as the temporary passed to Insert died.
  OnRelease(OnRelease&& other) noexcept : callback(std::exchange(other.callback, nullptr)) {}
  // With no assignment available, an entry can be ended only by destroying it, not by writing
  // another value over it.
  OnRelease& operator=(OnRelease&&) = delete;
  ~OnRelease() {
    if (callback) callback();
  }
};

TEST(SlotTableTest, WhatAnErasedEntryHeldMayLookUpAndEraseOthers) {
  SlotTable<OnRelease> table;
  // Declared before the lambda that captures it by reference. The callback runs only during the
  // erase, when the id has long been assigned.
  SlotId doomed;
  const SlotId companion = table.Insert();
  const SlotId bystander = table.Insert();
  bool sawItselfDead = false;
  doomed = table.Insert(OnRelease([&] {
    // The id must already be dead while its value is being destroyed, so that code run from there
    // cannot reach a half-destroyed entry.
    sawItselfDead = !table.Contains(doomed);
    EXPECT_TRUE(table.Erase(companion));
  }));
  ASSERT_TRUE(table.Erase(doomed));
  EXPECT_TRUE(sawItselfDead);
  EXPECT_FALSE(table.Contains(companion));
  EXPECT_TRUE(table.Contains(bystander));
  EXPECT_EQ(table.size(), 1u);

  // Both freed slots are taken again before the table grows.
  const SlotId first = table.Insert();
  const SlotId second = table.Insert();
  // Compared as sets because the order in which the freed slots are reused does not matter here.
  EXPECT_EQ((std::set<uint32_t>{first.index, second.index}),
            (std::set<uint32_t>{doomed.index, companion.index}));
}

TEST(SlotTableTest, ForEachVisitsTheLiveEntriesWithTheirIds) {
  SlotTable<int> table;
  std::vector<SlotId> ids;
  for (int i = 0; i < 6; ++i) ids.push_back(table.Insert(i * 10));
  table.Erase(ids[1]);
  table.Erase(ids[4]);
  EXPECT_EQ(table.size(), 4u);

  std::vector<std::pair<SlotId, int>> seen;
  table.ForEach([&](SlotId id, int& value) { seen.emplace_back(id, value); });
  const std::vector<std::pair<SlotId, int>> expected{
      {ids[0], 0}, {ids[2], 20}, {ids[3], 30}, {ids[5], 50}};
  EXPECT_EQ(seen, expected);
}

TEST(SlotTableTest, ForEachCopesWithEntriesErasedAndInsertedOnTheWay) {
  SlotTable<int> table;
  std::vector<SlotId> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(table.Insert(i));
  std::vector<int> original;
  int newcomers = 0;
  table.ForEach([&](SlotId id, int& value) {
    // Whether a walk reaches entries added during it is left open, so these are counted apart and
    // only their upper limit is checked.
    if (value == 100) {
      ++newcomers;
      return;
    }
    // Read before the inserts below, because growing the storage can leave this reference
    // dangling.
    original.push_back(value);
    if (id == ids[0]) {
      table.Erase(ids[2]);                               // not reached yet: skipped
      for (int i = 0; i < 64; ++i) table.Insert(100);  // the storage moves under the walk
    }
  });
  EXPECT_EQ(original, (std::vector<int>{0, 1, 3}));
  EXPECT_LE(newcomers, 64);
  // Four entries less the one erased, plus the 64 added.
  EXPECT_EQ(table.size(), 3u + 64u);
}

TEST(SlotTableTest, AnEntryKeepsItsIndexWhileOthersAreInserted) {
  SlotTable<std::string> table;
  const SlotId first = table.Insert("first");
  for (int i = 0; i < 100; ++i) table.Insert(std::to_string(i));
  EXPECT_EQ(table[first.index], "first");
  EXPECT_EQ(table.IdAt(first.index), first);
  // The reference from indexing is used at once and not kept, since a later insert may move the
  // storage.
  table[first.index] = "renamed";
  EXPECT_EQ(*table.Find(first), "renamed");

  const SlotId built = table.Insert(3, 'x');  // made in its slot from the constructor's arguments
  EXPECT_EQ(*table.Find(built), "xxx");
}

}  // namespace
}  // namespace engine
