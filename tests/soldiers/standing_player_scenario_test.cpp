// A small compound with three soldiers at their default tuning and a player who stands still and
// never fires: the soldiers find the player and kill it, but not at once.

#include <gtest/gtest.h>

#include "tests/soldiers/soldier_range.h"

namespace soldiers_test {
namespace {

class StandingPlayerScenario : public SoldierRangeTest {};

TEST_F(StandingPlayerScenario, SoldiersKillAPlayerWhoStandsStill) {
  StartYard({Wall("CoverLeft", {-15, 1, 0}, {4, 2, 1}), Wall("CoverRight", {6, 1, 4}, {3, 2, 1}),
             Wall("Shed", {0, 1.5f, 16}, {8, 3, 4}),
             // Faces the player's side of the compound from the far end.
             Soldier("Guard", {-8, 0, 12}, 180),
             // Walks across the compound.
             Marker("P1", {12, 0, 8}), Marker("P2", {-12, 0, 8}),
             Soldier("Patrol", {12, 0, 8}, -90, {{"waypoints", {"P1", "P2"}}}),
             // Behind the shed facing away: it joins when it hears the others fire.
             Soldier("Sentry", {0, 0, 22}, 0)},
            {0, 0, -18});

  // Not a firing squad: the player is still alive some seconds in.
  RunSeconds(6);
  ASSERT_FALSE(Character().dead()) << "dead after " << Now() << " s";
  ASSERT_TRUE(RunUntil([&] { return Character().dead(); }, 90 * 60)) << "the soldiers never killed the player";
  EXPECT_FLOAT_EQ(Character().hitPoints, 0);

  const int shots = Ai("Guard").shotsFired + Ai("Patrol").shotsFired + Ai("Sentry").shotsFired;
  const int hits = Ai("Guard").shotsHit + Ai("Patrol").shotsHit + Ai("Sentry").shotsHit;
  EXPECT_GT(shots, hits) << "some shots missed";
  EXPECT_GE(hits, 17) << "100 hit points at 6 a hit";
  EXPECT_GT(Ai("Guard").shotsFired, 0);
  EXPECT_GT(Ai("Sentry").shotsFired, 0) << "the sentry came round the shed";
}

}  // namespace
}  // namespace soldiers_test
