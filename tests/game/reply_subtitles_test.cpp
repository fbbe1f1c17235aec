#include <gtest/gtest.h>

#include "game/combat_sounds.h"
#include "game/reply_subtitles.h"
#include "npc/ai.h"
#include "npc/factions.h"
#include "npc/npc_registry.h"
#include "platform/engine/ui/user_settings.h"
#include "platform/engine/ui/widgets.h"
#include "tests/game/mission_fixture.h"

namespace {

// Level 0 has one ally, following the player from the start; a move order makes it answer.
class ReplySubtitlesTest : public gametest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    StartMission(0);
    RunFrames(30);
  }
  npc::NPCRegistry& registry() { return *runtime().FindObjectOfType<npc::NPCRegistry>(); }
  npc::AI& ally() {
    for (const auto& entry : registry().Npcs) {
      if (entry && entry->factionNum == npc::kPlayerFaction) return *entry.get();
    }
    throw std::runtime_error("no ally");
  }
  game::ReplySubtitles& subtitles() { return Get<game::ReplySubtitles>("Canvas"); }
  bool lineShown() { return runtime().Find("Canvas/Subtitle") != nullptr; }
  void Order() {
    const engine::Vec3 at = ally().transform().position() + engine::Vec3{3, 0, 3};
    ASSERT_EQ(registry().MoveOrder(at), 1);
  }
};

TEST_F(ReplySubtitlesTest, AReplyShowsItsLineForTheClipsLengthAndDucksTheMusic) {
  ASSERT_FALSE(lineShown());
  Order();
  RunFrames(1);
  EXPECT_EQ(subtitles().showing(), "Moving");
  ASSERT_TRUE(lineShown());
  EXPECT_EQ(Get<engine::Label>("Canvas/Subtitle").text, "Moving");
  RunFrames(1);  // the duck follows on the next frame
  EXPECT_LT(audio().musicDuck(), 0.5f);
  // It goes when the clip has played (each reply clip is under two seconds).
  ASSERT_TRUE(RunUntil([&] { return !lineShown(); }, 150));
  EXPECT_TRUE(subtitles().showing().empty());
  EXPECT_FALSE(ally().vocalFx->isPlaying());
}

TEST_F(ReplySubtitlesTest, NoLineWhenNoClipPlays) {
  ally().moveToFx1 = {"sounds/no_such_reply.wav"};
  ally().moveToFx2 = {"sounds/no_such_reply.wav"};
  Order();
  for (int i = 0; i < 30; ++i) {
    RunFrames(1);
    ASSERT_FALSE(lineShown()) << "frame " << i;
  }
  EXPECT_TRUE(subtitles().showing().empty());
}

TEST_F(ReplySubtitlesTest, SubtitlesOffShowNothingButTheReplyIsStillHeardOverTheMusic) {
  engine::UserSettings off = engine::Settings(runtime()).settings();
  off.subtitles = false;
  engine::Settings(runtime()).Change(off);
  Order();
  RunFrames(1);
  EXPECT_FALSE(lineShown());
  EXPECT_TRUE(ally().vocalFx->isPlaying());
  RunFrames(1);
  EXPECT_LT(audio().musicDuck(), 0.5f);
}

}  // namespace
