// The player's orders on the range, given as the player gives them: the main camera aimed at an
// ally or at the ground, and the use button pressed. The ally stands pinned at the origin unless
// a test lets it walk.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "npc/player_orders.h"
#include "platform/touch/touch_input.h"
#include "tests/npc/npc_range.h"
#include "tests/support/math_expect.h"

namespace npc_test {
namespace {

// Follows an order from the button press to the ally's reaction. StartOrders builds the range and
// then adds PlayerOrders to the running player; Aim chooses what the next press refers to, and Use
// and UseEvery turn presses into frames. Results are read from the ally's AI fields and from the
// log of played sounds, in which the WAV files written by SetUp stand for the spoken lines. The
// spacing of presses matters as much as their number: it decides whether a use gives a new order
// or merely counts towards the joke.
class OrdersTest : public NpcRangeTest {
 protected:
  void SetUp() override {
    NpcRangeTest::SetUp();
    WriteSilence("joke.wav", 3.0);
    for (const char* clip : {"follow.wav", "stay.wav", "moveto.wav"}) WriteSilence(clip, 0.5);
  }
  // A mono 16-bit WAV of `seconds` of silence in the range's sounds folder.
  void WriteSilence(const std::string& name, double seconds) {
    const uint32_t rate = 8000;
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(config_.contentDir / "sounds" / name, std::ios::binary);
    // Both helpers write the host's byte order, which matches the little-endian WAV format on a
    // little-endian machine.
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size of all that follows this field: 4 bytes of WAVE, 24 of the format chunk, 8 of the
    // data header, then the samples. Three seconds make 24000 samples, so 48000 bytes of data and
    // 48036 here.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    const std::vector<char> zeros(samples * 2, 0);
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }

  static json Ally(const std::string& name, const Vec3& at, json fields = json::object()) {
    // Set after the caller's fields, so these two values win over the same keys passed in.
    fields["factionNum"] = 1;
    fields["followOnUse"] = true;
    return Npc(name, at, fields);
  }
  // The range with `objects`, the player's order handling on the player and a use icon.
  void StartOrders(std::vector<json> objects) {
    objects.push_back({{"name", "UseIcon"}});
    StartRange(objects);
    // The icon and the player can be looked up only once the scene has started.
    icon_ = &Object("UseIcon");
    orders_ = Player().AddComponent<npc::PlayerOrders>();
    orders_->useIcon = icon_;
  }
  void Aim(const Vec3& from, const Vec3& at) {
    engine::Transform& camera = Object("Main Camera").transform();
    camera.SetPosition(from);
    camera.LookAt(at);
  }
  // Aimed from 1.5 m in front of the NPC (on the player's side), at its chest.
  void AimAt(const std::string& npc) {
    const Vec3 body = Object(npc).transform().position();
    Aim(body + Vec3(0, 1.2f, -1.5f), body + Vec3(0, 1.0f, 0));
  }
  // Holds the use button for `frames` frames, then lets go for one.
  void Use(int frames = 1) {
    touch::Input(runtime()).SetButton(touch::Button::Use, true);
    RunFrames(frames);
    // The frame without the button makes the next call a fresh press. A call therefore takes
    // frames + 1 frames.
    touch::Input(runtime()).SetButton(touch::Button::Use, false);
    RunFrames(1);
  }
  // Uses every `gap` seconds, `count` times.
  void UseEvery(float gap, int count) {
    // Rounds to whole frames, then subtracts the two that Use takes: 0.3 s is 18 frames, so 16 are
    // left to wait. A gap shorter than two frames would make the wait negative.
    const int frames = static_cast<int>(gap * 60 + 0.5f);
    for (int i = 0; i < count; ++i) {
      Use();
      RunFrames(frames - 2);
    }
  }
  int Plays(const std::string& clip) {
    int n = 0;
    // Matches part of the name, so two reply fields that share one file are counted together,
    // whichever of them was played.
    for (const auto& record : Played()) n += record.clipName.find(clip) != std::string::npos;
    return n;
  }
  void PinnedAlly(json fields = json::object()) {
    StartOrders({Ally("Ally", {0, 0, 0}, std::move(fields))});
    RunUntilSettled({"Ally"});
    // Pinned after settling, because the spawn routine places the NPC itself. Aiming comes last,
    // since AimAt reads the position at that moment.
    Pin("Ally", {0, 0, 0});
    AimAt("Ally");
  }

  npc::PlayerOrders* orders_ = nullptr;
  engine::SceneObject* icon_ = nullptr;
};

TEST_F(OrdersTest, LookingAtAnAllyShowsTheUseIcon) {
  PinnedAlly();
  RunFrames(1);
  EXPECT_TRUE(icon_->activeSelf());
  EXPECT_EQ(orders_->lookedAt.get(), &Ai("Ally"));
  // Looks from z = -5 towards z = -15, away from the ally at the origin.
  Aim({0, 1.6f, -5}, {0, 0, -15});
  RunFrames(1);
  EXPECT_FALSE(icon_->activeSelf());
}

TEST_F(OrdersTest, HoldingTheUseButtonForThirtyFramesGivesOneOrder) {
  PinnedAlly({{"jokeFx", "sounds/joke.wav"}});
  Use(30);
  EXPECT_TRUE(Ai("Ally").followPlayer);
  EXPECT_EQ(Ai("Ally").jokeCount, 1) << "one call of CommandNPC";
}

TEST_F(OrdersTest, AnOrderCancelsTheSprint) {
  PinnedAlly();
  auto& walker = *Player().GetComponent<fps::PlayerWalker>();
  walker.RequestSprint();
  ASSERT_TRUE(walker.sprintActive);
  Use();
  EXPECT_FALSE(walker.sprintActive);
  EXPECT_TRUE(Ai("Ally").followPlayer);
}

TEST_F(OrdersTest, ADisabledAllyIgnoresCommandNpcWhoeverCalls) {
  PinnedAlly({{"jokeFx", "sounds/joke.wav"}});
  npc::AI& ally = Ai("Ally");
  RunFrames(40);  // past the order guard
  ally.SetEnabled(false);
  const float commandedBefore = ally.commandedTime;
  ally.CommandNPC();
  EXPECT_FALSE(ally.followPlayer) << "a disabled ally took a follow order";
  EXPECT_FLOAT_EQ(ally.commandedTime, commandedBefore);
  EXPECT_EQ(ally.jokeCount, 0) << "a disabled ally counted a use towards its joke";
  ally.SetEnabled(true);
  ally.CommandNPC();
  EXPECT_TRUE(ally.followPlayer) << "enabled again, it takes the order";
}

TEST_F(OrdersTest, AnAllyBehindAWallWithinReachGetsNoOrder) {
  // The screen spans z = -0.85 to -0.75 and is 2 m high, so it cuts the line from the camera at z
  // = -1.5 to the ally's chest.
  StartOrders({Ally("Ally", {0, 0, 0}), Box("Screen", {0, 1, -0.8f}, {2, 2, 0.1f})});
  RunUntilSettled({"Ally"});
  Pin("Ally", {0, 0, 0});
  AimAt("Ally");
  Use();
  EXPECT_FALSE(Ai("Ally").followPlayer);
  EXPECT_FLOAT_EQ(Ai("Ally").commandedTime, 0);
  EXPECT_FALSE(Ai("Ally").orderedMove) << "a wall within reach is no spot for a move order";
}

TEST_F(OrdersTest, TwoUsesAThirdOfASecondApartGiveOneOrderAndCountTwiceTowardsTheJoke) {
  PinnedAlly({{"jokeFx", "sounds/joke.wav"}, {"followFx1", "sounds/follow.wav"}, {"followFx2", "sounds/follow.wav"}});
  npc::AI& ally = Ai("Ally");
  UseEvery(0.3f, 2);
  EXPECT_TRUE(ally.followPlayer) << "the second use changed nothing";
  EXPECT_EQ(ally.jokeCount, 2);
  EXPECT_EQ(Plays("follow"), 1);
}

TEST_F(OrdersTest, UsesSixTenthsOfASecondApartAlternateAndBuildNoJoke) {
  PinnedAlly({{"jokeFx", "sounds/joke.wav"}, {"jokeActivate", 1}});
  npc::AI& ally = Ai("Ally");
  std::vector<bool> following;
  for (int i = 0; i < 6; ++i) {
    // One use and its wait fill 36 frames, so successive presses are 0.6 s apart across the loop
    // as well.
    UseEvery(0.6f, 1);
    following.push_back(ally.followPlayer);
    EXPECT_LE(ally.jokeCount, 1);
  }
  EXPECT_EQ(following, (std::vector<bool>{true, false, true, false, true, false}));
  EXPECT_EQ(Plays("joke"), 0);
}

TEST_F(OrdersTest, ThirtyFourQuickUsesTellTheJokeAndSilenceTheRepliesForItsLength) {
  PinnedAlly({{"jokeFx", "sounds/joke.wav"},
              {"followFx1", "sounds/follow.wav"},
              {"followFx2", "sounds/follow.wav"},
              {"stayFx1", "sounds/stay.wav"},
              {"stayFx2", "sounds/stay.wav"}});
  npc::AI& ally = Ai("Ally");
  UseEvery(0.1f, 33);
  EXPECT_EQ(Plays("joke"), 0);
  EXPECT_EQ(ally.jokeCount, 33);
  UseEvery(0.1f, 1);
  EXPECT_EQ(Plays("joke"), 1) << "the 34th use";
  EXPECT_EQ(ally.jokeCount, 0);
  const float jokeStarted = ally.jokePlaying;

  // Orders within the joke's 3 s take effect in silence (past the order guard of the last one).
  RunFrames(30);
  audio().ClearPlayed();
  const bool before = ally.followPlayer;
  UseEvery(0.55f, 4);
  EXPECT_LT(Now(), jokeStarted + 3);
  // Each order flips following and staying, so an even number ends where it began.
  EXPECT_EQ(ally.followPlayer, before) << "four orders";
  EXPECT_EQ(Plays("follow") + Plays("stay"), 0);
  // After it, replies again.
  RunFrames(60);
  UseEvery(0.6f, 1);
  EXPECT_EQ(Plays("follow") + Plays("stay"), 1);
}

TEST_F(OrdersTest, AnAllyWithOnlyOneStayClipAnswersAboutHalfItsStayOrders) {
  // The fixed seed keeps the choice between the two stay clips repeatable; it is set before the
  // restart.
  config_.seed = 11;
  Restart();
  PinnedAlly({{"stayFx1", "sounds/stay.wav"}});
  int stays = 0;
  for (int i = 0; i < 60; ++i) {
    UseEvery(0.6f, 2);  // follow, then stay
    ++stays;
  }
  // With an even chance for each clip, 60 stay orders give 30 replies on average with a deviation
  // of about 3.9, so 18 to 42 allows roughly three deviations either way.
  EXPECT_GE(Plays("stay"), 18);
  EXPECT_LE(Plays("stay"), 42);
  EXPECT_LT(Plays("stay"), stays) << "a missing second clip plays nothing";
}

// ---- The move order ---------------------------------------------------------------------------

TEST_F(OrdersTest, AMoveOrderSendsEveryFollowerAndOneAnswers) {
  const json replies = {{"followPlayer", true}, {"moveToFx1", "sounds/moveto.wav"}, {"moveToFx2", "sounds/moveto.wav"}};
  // The two followers stand 6 m to either side of the aimed line, leaving the view to the floor
  // open.
  StartOrders({Ally("First", {6, 0, 0}, replies), Ally("Second", {-6, 0, 0}, replies),
               Ally("Stayer", {10, 0, 5}, {{"moveToFx1", "sounds/moveto.wav"}})});
  RunUntilSettled({"First", "Second", "Stayer"});
  audio().ClearPlayed();
  Aim({0, 1.6f, -5}, {0, 0, 5});  // the floor 10 m ahead: nothing within reach
  Use();
  for (const char* name : {"First", "Second"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Ai(name).orderedMove);
    EXPECT_FALSE(Ai(name).followPlayer);
    EXPECT_VEC_NEAR(Ai(name).startPosition, Vec3(0, 0, 5), 0.05f);
  }
  EXPECT_FALSE(Ai("Stayer").orderedMove) << "a staying ally is not sent";
  EXPECT_EQ(Plays("moveto"), 1);
  EXPECT_FLOAT_EQ(Ai("First").vocalFx->spatialBlend, 0) << "the first in the list answers, heard everywhere";
  // Use runs one more frame after the press, so the order is one frame old by now.
  EXPECT_FLOAT_EQ(orders_->lastMoveOrderTime, Now() - 1.0f / 60);
}

TEST_F(OrdersTest, AMoveOrderAimedAtSomethingOffTheGroundDoesNothing) {
  json crate = Box("Crate", {0, 1, 5}, {2, 2, 0.5f});
  crate["layer"] = 5;
  StartOrders({Ally("First", {6, 0, 0}, {{"followPlayer", true}}), crate});
  RunUntilSettled({"First"});
  // The crate's front face at z = 4.75 stops the view before it can reach the floor behind.
  Aim({0, 1.6f, -5}, {0, 1, 5});
  Use();
  EXPECT_FALSE(Ai("First").orderedMove);
  EXPECT_TRUE(Ai("First").followPlayer);
}

TEST_F(OrdersTest, AfterAMoveTheAllyStandsThereAndTheNextUseMakesItFollow) {
  StartOrders({Ally("First", {6, 0, 0}, {{"followPlayer", true}})});
  RunUntilSettled({"First"});
  Aim({0, 1.6f, -5}, {0, 0, 5});
  Use();
  npc::AI& ally = Ai("First");
  // The ally starts about 7.8 m from the spot, so coming within 2.5 m proves that it walked.
  ASSERT_TRUE(RunUntil([&] { return engine::Distance(ally.transform().position(), Vec3(0, 0, 5)) < 2.5f; }, 600));
  RunFrames(60);
  EXPECT_LT(engine::Distance(ally.transform().position(), Vec3(0, 0, 5)), 2.6f) << "it stays there";
  EXPECT_FALSE(ally.followPlayer);

  // Aims at where the ally has stopped, as it is not pinned in this test.
  AimAt("First");
  Use();
  EXPECT_TRUE(ally.followPlayer);
  EXPECT_FALSE(ally.orderedMove);
}

}  // namespace
}  // namespace npc_test
