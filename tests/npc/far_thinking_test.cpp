// NPCs far from the player and out of the camera's view look out less often, each on a frame of
// its own: they still find and fight their enemies, a little later, and their look-outs spread
// over the frames instead of all landing in one. What the player can tell stays as with the
// distance levels off: an NPC in sight, hit, or within earshot of gunfire reacts on the same
// frame, and nothing looks out while the game is paused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "npc/behaviour_costs.h"
#include "npc/npc_attack.h"
#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/render/render_components.h"
#include "platform/fps/damage_receiver.h"
#include "tests/npc/npc_range.h"

namespace npc_test {
namespace {

// 70 m east of the player, out of the camera's view: the crowd's distant level.
constexpr float kFarX = 70;
// The range's camera stands 30 m behind the player, looking past it along +z.
const Vec3 kCameraAt{0, 1.6f, -30};

class FarThinkingTest : public NpcRangeTest {
 protected:
  // A 200 m field with the player in the middle, the distance levels on or off.
  void StartField(const std::vector<json>& npcs, bool levels) {
    Restart();
    std::vector<json> objects{Box("Field", {0, -0.3f, 0}, {200, 0.5f, 200}, true)};
    objects.insert(objects.end(), npcs.begin(), npcs.end());
    StartRange(objects, {0, 0, 0});
    runtime().service<engine::NavigationService>()->SetDistanceLevels(levels);
  }

  // The first frame from now on at which `until` holds, or -1 within `frames`.
  template <class Until>
  int FramesUntil(Until&& until, int frames, float frameTime = kFrameTime) {
    for (int frame = 0; frame < frames; ++frame) {
      if (until()) return frame;
      RunFrames(1, frameTime);
    }
    return -1;
  }

  // A camera that sees: the main camera gets its Camera, looking along +z past the player.
  void SwitchOnTheCamera() {
    engine::SceneObject& camera = Object("Main Camera");
    camera.transform().SetPositionAndRotation(kCameraAt, engine::LookRotation({0, 0, 1}));
    camera.AddComponent<engine::Camera>()->fieldOfView = 60;
  }

  // The watch loop chose `branch` at `time` or later (a fight out of reach may end within the
  // same frame, so the last choice alone would miss it).
  static bool ChoseSince(const npc::AI& npc, const char* branch, float time) {
    for (const npc::Decision& d : npc.trace().Decisions()) {
      if (d.time >= time && std::string(d.routine) == "StandWatch" && std::string(d.branch) == branch) return true;
    }
    return false;
  }
  static bool AttackedSince(const npc::AI& npc, float time) { return ChoseSince(npc, "attack", time); }

  // Per frame, the registry searches the NPCs' look-outs made.
  std::vector<int64_t> SearchesPerFrame(int frames) {
    npc::BehaviourCosts& costs = npc::Costs();
    costs = {};
    costs.enabled = true;
    std::vector<int64_t> perFrame;
    for (int frame = 0; frame < frames; ++frame) {
      const int64_t before = costs.registrySearches;
      RunFrames(1);
      perFrame.push_back(costs.registrySearches - before);
    }
    costs = {};
    return perFrame;
  }
};

TEST_F(FarThinkingTest, AFarNpcStillSpotsAnEnemyAndFightsItALittleLater) {
  // Blue starts beyond Red's reach; once both have settled, it steps up 10 m from Red.
  const std::vector<json> pair{Npc("Red", {kFarX, 0, -5}, {{"factionNum", 2}, {"standWatch", true}}),
                               Npc("Blue", {kFarX, 0, 60}, {{"factionNum", 3}, {"standWatch", true}}, 180)};
  struct Run {
    int targeted = -1;  // frames from Blue's step until Red took it as its target
    int fired = -1;     // ... until Red fired
  };
  auto play = [&](bool levels) {
    StartField(pair, levels);
    RunUntilSettled({"Red", "Blue"});
    npc::AI& red = Ai("Red");
    npc::AI& blue = Ai("Blue");
    EXPECT_EQ(red.target.get(), nullptr) << "Red found an enemy before Blue stepped up";
    EXPECT_EQ(Agent("Red").steering(), levels ? engine::NavSteering::Distant : engine::NavSteering::Full)
        << "Red is not where the test means it to stand";
    Object("Blue").transform().SetPosition({kFarX, 0, 5});
    const npc::NPCAttack& attack = *Object("Red").GetComponent<npc::NPCAttack>();
    Run run;
    run.targeted = FramesUntil([&] { return red.target.get() == &blue.object(); }, 600);
    run.fired = run.targeted < 0 ? -1 : run.targeted + FramesUntil([&] { return attack.lastFireTime > 0; }, 600);
    return run;
  };
  const Run full = play(false);
  const Run far = play(true);
  ASSERT_GE(full.targeted, 0) << "at full quality Red never took Blue as its target";
  ASSERT_GE(far.targeted, 0) << "the far Red never took Blue as its target";
  ASSERT_GE(far.fired, 0) << "the far Red never fired at Blue";
  // Later by at most one far pause (4 passes of 0.3 s and up to 8 frames to its turn) to be
  // named by the registry, and one more before the look-out that sees it starts the fight,
  // which then goes at full pace.
  constexpr int kFarPauseFrames = 4 * 18 + 8;
  EXPECT_LE(far.targeted, full.targeted + kFarPauseFrames);
  EXPECT_LE(far.fired, full.fired + 2 * kFarPauseFrames);
}

TEST_F(FarThinkingTest, FarLookOutsAreFewerAndSpreadOverTheFrames) {
  // 40 NPCs of one side far out, with nobody to fight: only their look-outs run.
  std::vector<json> npcs;
  for (int i = 0; i < 40; ++i) {
    npcs.push_back(Npc("Far" + std::to_string(i), {kFarX + float(i % 8) * 1.5f, 0, float(i / 8) * 1.5f - 3},
                       {{"factionNum", 2}, {"standWatch", true}}));
  }
  auto play = [&](bool levels) {
    StartField(npcs, levels);
    RunFrames(120);  // spawned, settled and home
    return SearchesPerFrame(480);
  };
  const std::vector<int64_t> full = play(false);
  const std::vector<int64_t> far = play(true);
  int64_t fullTotal = 0, farTotal = 0;
  for (int64_t n : full) fullTotal += n;
  for (int64_t n : far) farTotal += n;
  // At full quality the 40 look out every 0.3 s, all in the same frame.
  EXPECT_GE(fullTotal, 40 * 480 / 19);
  EXPECT_GE(*std::max_element(full.begin(), full.end()), 30);
  // Far out they look out a quarter as often or less, but still do...
  EXPECT_LE(farTotal, fullTotal / 3);
  EXPECT_GE(farTotal, 40 * 480 / (4 * 18 + 8) - 40);
  // ... and at most the five NPCs that share a turn look out in one frame.
  EXPECT_LE(*std::max_element(far.begin(), far.end()), 5);
}

// What reaches a far NPC, and where it stands.
enum class Stimulus { ShotByThePlayer, PlayersGunfire };
struct ReactCase {
  const char* name;
  Vec3 at;           // on the 200 m field, the player at its middle
  bool inView;       // inside the camera's cone (at 100 m from it), or well off to its side
  Stimulus stimulus;
  float listenRange;
};

class FarNpcReactsTest : public FarThinkingTest, public ::testing::WithParamInterface<ReactCase> {};

TEST_P(FarNpcReactsTest, StartsItsAttackLoopOnTheSameFrameAsWithTheDistanceLevelsOff) {
  const ReactCase& c = GetParam();
  const std::vector<json> npcs{Npc("Watcher", c.at, {{"factionNum", 2}, {"standWatch", true}, {"listenRange", c.listenRange}})};
  // Frames from the stimulus until the watcher's idle loop started its attack loop; the
  // stimulus comes at a few points of its pass beat.
  auto play = [&](bool levels, int offset) {
    StartField(npcs, levels);
    SwitchOnTheCamera();
    RunUntilSettled({"Watcher"});
    RunFrames(120 + offset);
    npc::AI& watcher = Ai("Watcher");
    EXPECT_FALSE(AttackedSince(watcher, 0)) << "the watcher fought before anything reached it";
    const engine::NavSteering expected = !levels ? engine::NavSteering::Full
                                         : c.inView ? engine::NavSteering::Reduced
                                                    : engine::NavSteering::Distant;
    EXPECT_EQ(Agent("Watcher").steering(), expected) << "the watcher is not where the test means it to stand";
    if (c.stimulus == Stimulus::ShotByThePlayer) {
      // Hard enough to turn it on the player at once.
      EXPECT_TRUE(fps::DealDamage(Object("Watcher"), {c.at + Vec3{0, 1, 0}, 50, &Player(), false}));
    } else {
      Rifle().shootStartTime = Now();
    }
    const float stimulusTime = Now();
    return FramesUntil([&] { return AttackedSince(watcher, stimulusTime); }, 600);
  };
  for (int offset : {0, 7, 13}) {
    SCOPED_TRACE("stimulus " + std::to_string(offset) + " frames later");
    const int full = play(false, offset);
    const int far = play(true, offset);
    ASSERT_GE(full, 0) << "with the distance levels off the watcher never started fighting";
    ASSERT_GE(far, 0) << "with the distance levels on the watcher never started fighting";
    EXPECT_LE(std::abs(far - full), 1) << "levels off: " << full << " frames, on: " << far;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FarNpcReactsTest,
    ::testing::Values(ReactCase{"InViewAt70mShot", {0, 0, 70}, true, Stimulus::ShotByThePlayer, 30},
                      ReactCase{"OutOfViewHit", {kFarX, 0, -5}, false, Stimulus::ShotByThePlayer, 30},
                      ReactCase{"OutOfViewHearsGunfire", {kFarX, 0, -5}, false, Stimulus::PlayersGunfire, 90}),
    [](const ::testing::TestParamInfo<ReactCase>& row) { return std::string(row.param.name); });

// An ally far out of view, standing at home, is given an order; its watch loop takes it up on
// the frame it would with the distance levels off.
enum class Order { Follow, MoveThere };
struct OrderCase {
  const char* name;
  Order order;
  const char* reaction;  // the watch loop's branch that carries it out
};

class FarNpcOrderTest : public FarThinkingTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(FarNpcOrderTest, TakesItUpOnTheSameFrameAsWithTheDistanceLevelsOff) {
  const OrderCase& c = GetParam();
  const Vec3 home{kFarX, 0, -5};
  const std::vector<json> npcs{Npc("Mate", home, {{"factionNum", 1}, {"followOnUse", true}, {"standWatch", true}})};
  auto play = [&](bool levels, int offset) {
    StartField(npcs, levels);
    SwitchOnTheCamera();
    RunUntilSettled({"Mate"});
    RunFrames(120 + offset);
    npc::AI& mate = Ai("Mate");
    EXPECT_EQ(Agent("Mate").steering(), levels ? engine::NavSteering::Distant : engine::NavSteering::Full);
    const float orderTime = Now();
    if (c.order == Order::Follow) {
      mate.CommandNPC();
    } else {
      mate.GoToPosition(home + Vec3{-10, 0, 0}, true);
    }
    return FramesUntil([&] { return ChoseSince(mate, c.reaction, orderTime); }, 600);
  };
  for (int offset : {0, 7, 13}) {
    SCOPED_TRACE("order " + std::to_string(offset) + " frames later");
    const int full = play(false, offset);
    const int far = play(true, offset);
    ASSERT_GE(full, 0) << "with the distance levels off the ally never took up the order";
    ASSERT_GE(far, 0) << "with the distance levels on the ally never took up the order";
    EXPECT_LE(std::abs(far - full), 1) << "levels off: " << full << " frames, on: " << far;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FarNpcOrderTest,
                         ::testing::Values(OrderCase{"Follow", Order::Follow, "follow the player"},
                                           OrderCase{"MoveThere", Order::MoveThere, "ordered move: run home"}),
                         [](const ::testing::TestParamInfo<OrderCase>& row) { return std::string(row.param.name); });

TEST_F(FarThinkingTest, NothingLooksOutWhileTheGameIsPausedAt30Fps) {
  constexpr float kFrame = 1.0f / 30;
  std::vector<json> npcs;
  for (int i = 0; i < 16; ++i) {
    npcs.push_back(Npc("Far" + std::to_string(i), {kFarX + float(i % 4) * 1.5f, 0, float(i / 4) * 1.5f - 3},
                       {{"factionNum", 2}, {"standWatch", true}}));
  }
  StartField(npcs, true);
  RunFrames(120, kFrame);  // spawned, settled and home
  ASSERT_EQ(Agent("Far0").steering(), engine::NavSteering::Distant);
  npc::BehaviourCosts& costs = npc::Costs();
  costs = {};
  costs.enabled = true;
  int64_t whilePaused = 0, whileRunning = 0;
  // 60 pauses, each at another point of the NPCs' beat.
  for (int pause = 0; pause < 60; ++pause) {
    int64_t before = costs.registrySearches;
    RunFrames(1 + (pause * 7) % 23, kFrame);
    whileRunning += costs.registrySearches - before;
    runtime().clock().SetTimeScale(0);
    before = costs.registrySearches;
    RunFrames(12, kFrame);
    whilePaused += costs.registrySearches - before;
    runtime().clock().SetTimeScale(1);
  }
  costs = {};
  EXPECT_EQ(whilePaused, 0) << "far NPCs looked out while the game was paused";
  EXPECT_GT(whileRunning, 0) << "the far NPCs never looked out at all";
}

}  // namespace
}  // namespace npc_test
