// The NPC registry's closest-target search, and the faction rules it works by.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "npc/factions.h"
#include "tests/npc/npc_range.h"

namespace npc_test {
namespace {

// Checks the faction predicates directly, then the closest-target search on small staged scenes.
// Each scene test lets the range spawn its NPCs and then calls FindClosestTarget on a seeker by
// hand. Nothing is read from the call itself: the outcome is in the seeker's target, and for an
// NPC also in TargetAIComponent, targetEyeHeight and lastVisibleTargetPosition. Where a case turns
// on an exact distance, the NPCs are pinned after spawning and before the search.
TEST(FactionRules, HostilityFollowsTheTable) {
  struct Row {
    int faction;
    std::vector<int> hostile;
    std::vector<int> peaceful;
  };
  // The relation is not symmetric, so the argument order matters: 3 is hostile to 4 and 0, yet 4
  // and 0 are hostile to nobody listed. Numbers outside 1 to 4, such as -1 and -7, go through the
  // same rule and are no special case for the caller.
  const std::vector<Row> rows{
      {1, {2, 3}, {1, 4, 0, -1}},
      {2, {1, 3}, {2, 4, 0}},
      {3, {1, 2, 4, 0, -7}, {3}},
      {4, {}, {1, 2, 3, 4}},
      {0, {}, {1, 2, 3}},
  };
  for (const Row& row : rows) {
    for (int other : row.hostile) EXPECT_TRUE(npc::IsHostileFaction(row.faction, other)) << row.faction << " vs " << other;
    for (int other : row.peaceful) EXPECT_FALSE(npc::IsHostileFaction(row.faction, other)) << row.faction << " vs " << other;
  }
}

TEST(FactionRules, OnlyThePlayersSideWaitsToBeHurt) {
  EXPECT_FALSE(npc::TreatsPlayerAsEnemy(1, false));
  EXPECT_TRUE(npc::TreatsPlayerAsEnemy(1, true));
  // With the flag false, a true result can come from the faction number alone.
  for (int faction : {2, 3, 4, 0}) {
    EXPECT_TRUE(npc::TreatsPlayerAsEnemy(faction, false)) << faction;
  }
}

// The seeker stands at the origin with reach 30 (sneakRangeMod 0.4: 12 m crouched, 9 m prone).
struct SearchCase {
  const char* name;
  int faction;
  // In metres along negative z from the seeker; the NPCs stand on the x axis or at positive z, so
  // the player never shares a spot with one.
  float playerDistance;
  const char* stance;  // "standing", "crouched", "prone"
  bool heardPlayer;
  const char* expected;  // "player", an NPC's name, or "" for no target
};

// Joins the range fixture to gtest's parameters, so each row of the table runs as a test of its
// own with a fresh scene.
class ClosestTargetTest : public NpcRangeTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(ClosestTargetTest, HandsOverThePlayerOrTheNearestHostileNpc) {
  const SearchCase& c = GetParam();
  SCOPED_TRACE(c.name);
  // Two faction-1 NPCs at the same distance, and a faction-2 one nearer (a friend of faction 2).
  StartRange({Npc("Seeker", {0, 0, 0}, {{"factionNum", c.faction}}), Npc("AllyA", {14, 0, 0}, {{"factionNum", 1}}),
              Npc("AllyB", {-14, 0, 0}, {{"factionNum", 1}}), Npc("Friend", {0, 0, 5}, {{"factionNum", 2}}),
              Npc("Rogue", {0, 0, 40}, {{"factionNum", 3}})},
             {0, 0, -c.playerDistance});
  // Rogue is not waited for: at 40 m it is beyond the reach of 30, so no row can end with it.
  RunUntilSpawned({"Seeker", "AllyA", "AllyB", "Friend"});
  // Exactly where they were placed, so that the allies are at the same distance.
  Pin("Seeker", {0, 0, 0});
  Pin("AllyA", {14, 0, 0});
  Pin("AllyB", {-14, 0, 0});
  Pin("Friend", {0, 0, 5});
  const std::string stance = c.stance;
  // Both flags are written in every row, so "standing" clears the two of them.
  Stance().crouched = stance == "crouched";
  Stance().prone = stance == "prone";
  npc::AI& seeker = Ai("Seeker");
  seeker.heardPlayer = c.heardPlayer;
  // While the scene was spawning the seeker may have picked a target by itself; emptied here, the
  // field shows what the call below did.
  seeker.target = nullptr;

  Registry().FindClosestTarget(seeker, seeker.transform().position(), 30, c.faction);
  const std::string expected = c.expected;
  if (expected.empty()) {
    EXPECT_FALSE(seeker.target);
  } else if (expected == "player") {
    EXPECT_EQ(seeker.target.get(), &Player());
    EXPECT_FALSE(seeker.TargetAIComponent);
    EXPECT_FLOAT_EQ(seeker.targetEyeHeight, kPlayerAimHeight);
  } else {
    const npc::AI& chosen = Ai(expected);
    EXPECT_EQ(seeker.target.get(), &Object(expected));
    EXPECT_EQ(seeker.TargetAIComponent.get(), &chosen);
    EXPECT_FLOAT_EQ(seeker.targetEyeHeight, chosen.eyeHeight);
    // The remembered position is the NPC's eye, not its feet: position plus eyeHeight on y. With a
    // tolerance of 1e-5 m, storing the bare position would fail by the whole eye height.
    const Vec3 eye = chosen.transform().position() + Vec3(0, chosen.eyeHeight, 0);
    EXPECT_NEAR(glm::length(seeker.lastVisibleTargetPosition - eye), 0, 1e-5f);
  }
}

// The player must be strictly nearer than the NPC: at 10 m against 14 he wins, at 14 against 14
// AllyA does. The sneaking rows all keep him under 14 m, so distance alone would always choose
// him, and only the cut reach (30 * 0.4 = 12 crouched) can turn the result to AllyA. At 13.5 m
// crouched he is past those 12 m and is handed over because he was heard.
INSTANTIATE_TEST_SUITE_P(
    Table, ClosestTargetTest,
    ::testing::Values(
        // Faction 2: the allies are 14 m away, so the player wins when nearer than that.
        SearchCase{"a standing player nearer than any enemy", 2, 10, "standing", false, "player"},
        SearchCase{"an enemy nearer than the player", 2, 16, "standing", false, "AllyA"},
        SearchCase{"an enemy exactly as near as the player", 2, 14, "standing", false, "AllyA"},
        SearchCase{"crouched just inside 12 m", 2, 11.9f, "crouched", false, "player"},
        SearchCase{"crouched just outside 12 m", 2, 12.1f, "crouched", false, "AllyA"},
        SearchCase{"prone just inside 9 m", 2, 8.9f, "prone", false, "player"},
        SearchCase{"prone just outside 9 m", 2, 9.1f, "prone", false, "AllyA"},
        SearchCase{"a heard player counts at full reach", 2, 13.5f, "crouched", true, "player"},
        // Faction 1 is hostile to 2 and 3: the friend of faction 2 at 5 m is the nearest.
        SearchCase{"the player's side is never handed the player", 1, 2, "standing", false, "Friend"},
        // Faction 3 fights everyone but 3: the faction-2 NPC at 5 m.
        SearchCase{"faction 3 takes the nearest of any other faction", 3, 20, "standing", false, "Friend"}));

TEST_F(NpcRangeTest, OfTwoHostileNpcsAtEqualDistanceTheFirstRegisteredWins) {
  // First and Second are of different factions, 1 and 3, both hostile to 2, so neither faction
  // number nor distance can separate them.
  StartRange({Npc("Seeker", {0, 0, 0}, {{"factionNum", 2}}), Npc("First", {9, 0, 0}, {{"factionNum", 1}}),
              Npc("Second", {-9, 0, 0}, {{"factionNum", 3}})},
             {0, 0, -25});
  RunUntilSpawned({"Seeker", "First", "Second"});
  Pin("Seeker", {0, 0, 0});
  Pin("First", {9, 0, 0});
  Pin("Second", {-9, 0, 0});
  // The tie rule goes by place in this list, so the order is asserted before the search relies on
  // it; index 0 is left to the seeker, which was placed first.
  ASSERT_EQ(Registry().Npcs[1].get(), &Ai("First"));
  npc::AI& seeker = Ai("Seeker");
  Registry().FindClosestTarget(seeker, {0, 0, 0}, 30, 2);
  EXPECT_EQ(seeker.TargetAIComponent.get(), &Ai("First"));

  // Nearer by a hair, the second one wins.
  Pin("Second", {-8.99f, 0, 0});
  // The seeker still holds First from the search before; 8.99 m against 9 is enough to replace it,
  // so a held target gets no preference.
  Registry().FindClosestTarget(seeker, {0, 0, 0}, 30, 2);
  EXPECT_EQ(seeker.TargetAIComponent.get(), &Ai("Second"));
}

TEST_F(NpcRangeTest, TheSearchLeavesTheTargetAloneWhenNothingIsInReach) {
  StartRange({Npc("Seeker", {0, 0, 0}, {{"factionNum", 2}}), Npc("Ally", {0, 0, 25}, {{"factionNum", 1}})},
             {0, 0, -28});
  RunUntilSpawned({"Seeker", "Ally"});
  Quiet("Seeker");  // its own look-out found the ally already
  npc::AI& seeker = Ai("Seeker");
  engine::SceneObject* previous = &Object("Main Camera");
  seeker.target = previous;
  // A reach of 20 falls short of both the ally at 25 m and the player at 28 m.
  Registry().FindClosestTarget(seeker, seeker.transform().position(), 20, 2);
  EXPECT_EQ(seeker.target.get(), previous);
  EXPECT_FALSE(seeker.TargetAIComponent);
}

TEST_F(NpcRangeTest, AHunterIsHandedThePlayerWhateverTheDistances) {
  StartRange({Npc("Hunter", {0, 0, 0}, {{"huntPlayer", true}}), Npc("Ally", {0, 0, 3}, {{"factionNum", 1}})},
             {0, 0, -28});
  RunUntilSpawned({"Hunter", "Ally"});
  npc::AI& hunter = Ai("Hunter");
  hunter.target = nullptr;
  // Everything speaks against the player here: he is prone, 28 m off with a reach of 10, and a
  // faction-1 NPC stands at 3 m. Only huntPlayer can explain the result.
  Stance().prone = true;
  Registry().FindClosestTarget(hunter, hunter.transform().position(), 10, hunter.factionNum);
  EXPECT_EQ(hunter.target.get(), &Player());
}

TEST_F(NpcRangeTest, NpcsThatAreSwitchedOffAreNotHandedOut) {
  StartRange({Npc("Seeker", {0, 0, 0}, {{"factionNum", 2}}), Npc("Near", {0, 0, 4}, {{"factionNum", 1}}),
              Npc("Far", {0, 0, 9}, {{"factionNum", 1}})},
             {0, 0, -28});
  RunUntilSpawned({"Seeker", "Near", "Far"});
  npc::AI& seeker = Ai("Seeker");
  // Switched off only after the wait, which needs Near to have spawned too. At 4 m it would beat
  // Far at 9 m if it still counted.
  Object("Near").SetActive(false);
  Registry().FindClosestTarget(seeker, seeker.transform().position(), 30, 2);
  EXPECT_EQ(seeker.TargetAIComponent.get(), &Ai("Far"));
}

}  // namespace
}  // namespace npc_test
