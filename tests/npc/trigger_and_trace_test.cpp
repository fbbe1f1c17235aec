// Move triggers, and the behaviour trace: what it keeps, how it reads, and the one warning of a
// switching storm.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "npc/behaviour_trace.h"
#include "npc/move_trigger.h"
#include "tests/npc/npc_range.h"
#include "tests/support/math_expect.h"

namespace npc_test {
namespace {

using TriggerTest = NpcRangeTest;

// The trigger finds its NPC and its destination by object name, so npcToMove and movePosition must
// match the Buddy and Spot objects placed in the range.
TEST_F(TriggerTest, AMoveTriggerSendsItsNpcWhenThePlayerEntersAndTurnsItToThePlayerOnArrival) {
  json zone = {{"name", "Zone"},
               {"position", {0, 1, -20}},
               {"components",
                {{{"type", "BoxCollider"}, {"size", {4, 2, 4}}, {"isTrigger", true}},
                 {{"type", "MoveTrigger"}, {"npcToMove", "Buddy"}, {"movePosition", "Spot"}}}}};
  StartRange({Npc("Buddy", {0, 0, 0}, {{"factionNum", 1}}), {{"name", "Spot"}, {"position", {8, 0, 0}}}, zone});
  RunUntilSettled({"Buddy"});
  npc::AI& buddy = Ai("Buddy");
  auto& trigger = *Object("Zone").GetComponent<npc::MoveTrigger>();
  trigger.OnTriggerEnter(*Stance().bodyCapsule);  // as the physics step reports the player walking in
  EXPECT_TRUE(buddy.orderedMove);
  // The order moves the NPC's startPosition to Spot within the call itself, before Buddy has taken
  // a step.
  EXPECT_VEC_NEAR(buddy.startPosition, Vec3(8, 0, 0), 1e-5f);
  trigger.OnTriggerEnter(*Stance().bodyCapsule);  // once only
  // faced turning true has to mark the arrival: the distance check after it would fail if the turn
  // began on the way. Being within pickNextDestDist of the spot is enough.
  ASSERT_TRUE(RunUntil([&] { return trigger.faced; }, 600));
  EXPECT_LE(engine::Distance(buddy.transform().position(), Vec3(8, 0, 0)), buddy.pickNextDestDist);
  RunFrames(150);  // the turn's 2 s
  EXPECT_FALSE(buddy.turning);
  const Vec3 toPlayer = engine::Normalized(Player().transform().position() - buddy.transform().position());
  // Height is left out of the comparison, and 0.95 allows an angle of about 18 degrees. A player
  // standing higher or lower shortens the flat vector, which only makes the check stricter.
  EXPECT_GT(glm::dot(buddy.transform().forward(), Vec3(toPlayer.x, 0, toPlayer.z)), 0.95f) << "it faces the player";
}

// ---- The trace ---------------------------------------------------------------------------------

TEST(BehaviourTraceTest, KeepsOnlyChangesOfBranchAndTheNewestDecisions) {
  npc::BehaviourTrace trace;
  EXPECT_TRUE(trace.Decisions().empty());
  trace.Record({1.0f, "StandWatch", "at home: stop"});
  EXPECT_EQ(trace.Record({1.3f, "StandWatch", "at home: stop"}), npc::BehaviourTrace::Outcome::Repeat)
      << "the same choice again is no decision";
  trace.Record({1.6f, "StandWatch", "follow the player"});
  ASSERT_EQ(trace.Decisions().size(), 2u);
  EXPECT_EQ(trace.Decisions()[1].Describe(), "1.60 StandWatch: follow the player");
  EXPECT_EQ(npc::Decision({7.25f, "AttackTarget", "target lost", 6, "s"}).Describe(), "7.25 AttackTarget: target lost 6.0 s");

  // The branch flips on each call, so all 100 count as changes, at 10, 12 and so on up to 208 s,
  // and the oldest give way once kCapacity is reached.
  for (int i = 0; i < 100; ++i) trace.Record({10.0f + 2.0f * static_cast<float>(i), "Patrol", i % 2 ? "a" : "b"});
  const std::vector<npc::Decision> kept = trace.Decisions();
  ASSERT_EQ(kept.size(), npc::BehaviourTrace::kCapacity);
  EXPECT_FLOAT_EQ(kept.back().time, 10.0f + 2 * 99);
  // The oldest survivor is call 100 - kCapacity; a capacity of 32, for example, would make that i
  // = 68, at 146 s.
  EXPECT_FLOAT_EQ(kept.front().time, 10.0f + 2 * (100 - static_cast<float>(npc::BehaviourTrace::kCapacity)));
  EXPECT_FALSE(trace.stormReported()) << "one switch every 2 s is no storm";
  EXPECT_EQ(trace.Last("StandWatch"), nullptr) << "pushed out of the ring";
  EXPECT_STREQ(trace.Last("Patrol")->branch, "a");
}

TEST(BehaviourTraceTest, ASwitchingStormIsReportedOnce) {
  npc::BehaviourTrace trace;
  // The switching goes on to 2.9 s, well past the limit, so a second StormStarted would show in
  // this sum.
  int reports = 0;
  // Nine switches within 0.9 s is one more than the limit.
  for (int i = 0; i < 30; ++i) reports += trace.Record({0.1f * static_cast<float>(i), "StandWatch", i % 2 ? "a" : "b"}) ==
                                             npc::BehaviourTrace::Outcome::StormStarted;
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(trace.stormReported());

  npc::BehaviourTrace calm;
  for (int i = 0; i < 30; ++i) calm.Record({0.2f * static_cast<float>(i), "StandWatch", i % 2 ? "a" : "b"});
  EXPECT_FALSE(calm.stormReported()) << "five switches a second";
}

TEST_F(TriggerTest, AnNpcStuckBetweenTwoChoicesLogsOneWarningWithItsLastDecisions) {
  StartRange({Npc("Dither", {0, 0, 0}, {{"factionNum", 1}})});
  RunUntilSpawned({"Dither"});
  npc::AI& npc = Ai("Dither");
  for (int i = 0; i < 40; ++i) {
    npc.Trace("StandWatch", i % 2 ? "walk home" : "at home: stop");
    RunFrames(1);
  }
  EXPECT_EQ(logs().Count("switches StandWatch more than"), 1);
  // The loop traces this branch 20 times, so a single hit also shows that the decisions are not
  // logged one by one.
  EXPECT_EQ(logs().Count("StandWatch: walk home"), 1) << "the warning lists the decisions";
}

TEST_F(TriggerTest, TheWatchedNpcsDecisionsReachTheWatcherAsTheyHappen) {
  std::vector<std::string> heard;
  // Set before the range starts, so that the very first decision, made while spawning, is heard.
  npc::WatchNpcDecisions("Guard", [&](const npc::AI& npc, const npc::Decision& d) {
    heard.push_back(npc.object().name() + " " + d.routine + ": " + d.branch);
  });
  StartRange({Npc("Guard", {0, 0, 0}, {{"factionNum", 1}}), Npc("Other", {5, 0, 0}, {{"factionNum", 1}})});
  RunUntilSpawned({"Guard", "Other"});
  RunFrames(10);
  // The watcher holds a reference to the local heard, so it is replaced with null before the
  // ASSERT below can leave the test early.
  npc::WatchNpcDecisions("", nullptr);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "Guard SpawnNPC: stand watch");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // a decision of Other would fail.
  for (const std::string& line : heard) EXPECT_EQ(line.rfind("Guard ", 0), 0u) << line;
}

}  // namespace
}  // namespace npc_test
