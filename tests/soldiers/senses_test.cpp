// What a guard sees and hears of the player on the yard: the sight cone with its line test, and
// the player's unsilenced shots within hearing range.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/soldiers/soldier_range.h"

namespace soldiers_test {
namespace {

// A guard at the origin facing +z with the default cone (35 m, 120 degrees), who will not fire
// during the test (its reaction takes a minute).
json QuietGuard(const json& fields = json::object()) {
  json ai = {{"reactionDelay", 60}};
  for (const auto& [key, value] : fields.items()) ai[key] = value;
  return Soldier("Guard", {0, 0, 0}, 0, ai);
}

struct SightCase {
  const char* name;
  Vec3 player;
  bool wall;  // a wall 1.5 m thick halfway between the guard and the player
  bool sees;
};

class SightTest : public SoldierRangeTest, public testing::WithParamInterface<SightCase> {};

TEST_P(SightTest, SeesThePlayerInsideTheConeWithAClearLine) {
  const SightCase& c = GetParam();
  std::vector<json> objects{QuietGuard()};
  if (c.wall) objects.push_back(Wall("Wall", c.player * 0.5f + Vec3{0, 1.5f, 0}, {6, 3, 1.5f}));
  StartYard(objects, c.player);
  RunFrames(2);
  EXPECT_EQ(Ai("Guard").seesPlayer, c.sees);
  EXPECT_EQ(Ai("Guard").alerted, c.sees);
}

INSTANTIATE_TEST_SUITE_P(
    Guard, SightTest,
    testing::Values(SightCase{"straight ahead", {0, 0, 12}, false, true},
                    SightCase{"55 degrees off, inside the cone", {9.83f, 0, 6.88f}, false, true},
                    SightCase{"65 degrees off, outside the cone", {10.88f, 0, 5.07f}, false, false},
                    SightCase{"behind", {0, 0, -6}, false, false},
                    SightCase{"ahead at 34 m", {0, 0, 33}, false, true},
                    SightCase{"ahead beyond 35 m", {0, 0, 37}, false, false},
                    SightCase{"ahead behind a wall", {0, 0, 12}, true, false}),
    [](const testing::TestParamInfo<SightCase>& param) {
      std::string name = param.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST_F(SightTest, ANarrowerConeFromTheSceneLeavesTheFlankUnseen) {
  StartYard({QuietGuard({{"sightAngle", 60}})}, {9.83f, 0, 6.88f});
  RunFrames(2);
  EXPECT_FALSE(Ai("Guard").seesPlayer);
}

struct HearingCase {
  const char* name;
  float behind;  // metres behind the guard
  bool silenced;
  float firedSecondsAgo;
  bool heard;
};

class HearingTest : public SoldierRangeTest, public testing::WithParamInterface<HearingCase> {};

TEST_P(HearingTest, HearsUnsilencedShotsWithinRange) {
  const HearingCase& c = GetParam();
  SCOPED_TRACE(c.name);
  StartYard({QuietGuard()}, {0, 0, -c.behind});
  RunFrames(2);
  ASSERT_FALSE(Ai("Guard").alerted) << "the player stands behind the guard";

  Rifle().silentShots = c.silenced;
  Rifle().shootStartTime = Now() - c.firedSecondsAgo;
  RunFrames(1);
  EXPECT_EQ(Ai("Guard").alerted, c.heard);
  if (!c.heard) return;
  EXPECT_NEAR(engine::Distance(Ai("Guard").lastKnownPlayerPosition, Player().transform().position()), 0, 0.01f);
  // It turns round to where the shot came from, and then it sees the player.
  RunSeconds(1);
  EXPECT_LT(FacingError("Guard", Player().transform().position()), 5);
  EXPECT_TRUE(Ai("Guard").seesPlayer);
}

INSTANTIATE_TEST_SUITE_P(Guard, HearingTest,
                         testing::Values(HearingCase{"close", 8, false, 0, true},
                                         HearingCase{"at 28 m", 28, false, 0.2f, true},
                                         HearingCase{"beyond 30 m", 33, false, 0, false},
                                         HearingCase{"silenced", 8, true, 0, false},
                                         HearingCase{"an old shot", 8, false, 3, false}));

TEST_F(HearingTest, AShotBehindAWallIsHeardAndTheGuardComesToLook) {
  // The player round the end of a wall; the guard hears the shot, runs to where it came from,
  // finds the player and fires.
  StartYard({QuietGuard({{"reactionDelay", 0.5}, {"spreadDegrees", 0}}), Wall("Wall", {0, 1.5f, 8}, {10, 3, 1})},
            {0, 0, 16});
  RunFrames(2);
  ASSERT_FALSE(Ai("Guard").seesPlayer);
  PlayerFires();
  RunFrames(1);
  ASSERT_TRUE(Ai("Guard").alerted);
  const float hitPoints = Character().hitPoints;
  ASSERT_TRUE(RunUntil([&] { return Character().hitPoints < hitPoints; }, 20 * 60))
      << "the guard never came round the wall to fire";
  EXPECT_GT(engine::Distance(Object("Guard").transform().position(), Vec3{0, 0, 0}), 4)
      << "it left its post to look";
}

}  // namespace
}  // namespace soldiers_test
