// The NPC spawner (clones of a template NPC, their settings and spawn routine, deaths reported
// back) and waypoint groups.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "npc/npc_spawner.h"
#include "npc/waypoint_group.h"
#include "tests/npc/npc_range.h"
#include "tests/support/math_expect.h"

namespace npc_test {
namespace {

// Runs a spawner built from JSON and checks the NPCs it clones: their settings, their places, and
// what happens when one dies or the template is unfit. StartSpawner must come first in a test that
// uses the other helpers, since these look the spawner up in the running scene. They read its
// spawnedNpcs list afresh on each call, so a result follows deaths and respawns. The last test
// needs no spawner and covers the lookup rules of waypoint groups.
class SpawnerTest : public NpcRangeTest {
 protected:
  // A spawner with an inactive template NPC below it and three spawn points; `spawner` fields on
  // top of the defaults.
  void StartSpawner(const json& spawner, const std::vector<json>& extra = {}) {
    // Both flags are switched on in the template, so finding them off in a clone proves that the
    // spawner cleared them.
    json templateNpc = Npc("Template", {0, 0, 0}, {{"walkOnPatrol", true}, {"standWatch", true}});
    templateNpc["active"] = false;
    json component = {{"type", "NPCSpawner"},
                      {"NPCPrefab", "Spawner/Template"},
                      {"spawnPoints", {"Spawner/A", "Spawner/B", "Spawner/C"}}};
    // Applied after the defaults, so a test can replace any of them, spawnPoints included, as well
    // as add fields.
    for (const auto& [key, value] : spawner.items()) component[key] = value;
    json children = json::array({templateNpc});
    const std::vector<std::pair<std::string, float>> points{{"A", -6.0f}, {"B", 0.0f}, {"C", 6.0f}};
    for (const auto& [name, x] : points) children.push_back({{"name", name}, {"position", {x, 0, 0}}});
    json spawnerObject = {
        {"name", "Spawner"}, {"position", {0, 0, 10}}, {"components", json::array({component})}, {"children", children}};
    std::vector<json> objects{spawnerObject};
    objects.insert(objects.end(), extra.begin(), extra.end());
    StartRange(objects);
    RunFrames(1);  // the spawner starts before its first frame
  }
  npc::NPCSpawner& Spawner() { return *Object("Spawner").GetComponent<npc::NPCSpawner>(); }
  // Entries whose NPC is gone are skipped, so the indices close up after a death: with two clones
  // and the first one killed, the survivor becomes index 0. Keep a pointer, not an index, across
  // such a change.
  std::vector<npc::AI*> Clones() {
    std::vector<npc::AI*> clones;
    for (const auto& npc : Spawner().spawnedNpcs) {
      if (npc) clones.push_back(npc.get());
    }
    return clones;
  }
  // A spawnTime above zero marks a clone whose spawning is finished. With no clones at all this is
  // true at once, so it says nothing about how many were made.
  bool AllOnTheMesh() {
    for (npc::AI* npc : Clones()) {
      if (npc->spawnTime <= 0) return false;
    }
    return true;
  }
};

TEST_F(SpawnerTest, ThreeNpcsFromOneTemplateAreEachRegisteredAndOnTheMesh) {
  StartSpawner({{"spawnAmount", 3}});
  ASSERT_EQ(Clones().size(), 3u);
  ASSERT_TRUE(RunUntil([&] { return AllOnTheMesh(); }, 30));

  std::set<const npc::AI*> distinct;
  const std::vector<Vec3> points{{-6, 0, 10}, {0, 0, 10}, {6, 0, 10}};
  for (size_t i = 0; i < 3; ++i) {
    npc::AI* clone = Clones()[i];
    SCOPED_TRACE(i);
    distinct.insert(clone);
    EXPECT_NE(&clone->object(), Spawner().NPCPrefab.get());
    EXPECT_TRUE(Registry().IsRegistered(*clone));
    EXPECT_TRUE(clone->GetComponent<engine::NavAgent>()->isOnNavMesh());
    EXPECT_TRUE(clone->spawned);
    EXPECT_FALSE(clone->walkOnPatrol);
    EXPECT_FALSE(clone->standWatch);
    EXPECT_EQ(clone->NPCSpawnerComponent.get(), &Spawner());
    EXPECT_VEC_NEAR(clone->transform().position(), points[i], 0.2f);
  }
  EXPECT_EQ(distinct.size(), 3u);
  EXPECT_EQ(Registry().Npcs.size(), 3u) << "the template itself never came alive";
  // One spawn routine each: it leaves exactly its footstep and walk-facing routines and its
  // patrol behind.
  for (npc::AI* clone : Clones()) EXPECT_EQ(RunningRoutines(*clone), 3u);
}

TEST_F(SpawnerTest, MakesHuntersAndPatrollersWhenAsked) {
  // Route has no position of its own, so the children's places are world places, and P0 at {10, 0,
  // 20} is the startPosition expected below.
  json route = {{"name", "Route"},
                {"components", {{{"type", "WaypointGroup"}}}},
                {"children", {{{"name", "P0"}, {"position", {10, 0, 20}}}, {{"name", "P1"}, {"position", {-10, 0, 20}}}}}};
  StartSpawner({{"spawnAmount", 1}, {"waypointGroup", "Route"}}, {route});
  ASSERT_TRUE(RunUntil([&] { return AllOnTheMesh(); }, 30));
  npc::AI& patroller = *Clones()[0];
  EXPECT_EQ(patroller.waypointGroup.get(), Object("Route").GetComponent<npc::WaypointGroup>());
  EXPECT_EQ(patroller.curWayPoint.get(), &Object("Route/P0")) << "standWatch was cleared";
  EXPECT_VEC_NEAR(patroller.startPosition, Vec3(10, 0, 20), 1e-5f);

  // Changed on the running spawner, after the patroller was made: Spawn reads the setting at the
  // time of the call, so the next clone is a hunter.
  Spawner().huntPlayer = true;
  npc::AI* hunter = Spawner().Spawn();
  ASSERT_NE(hunter, nullptr);
  ASSERT_TRUE(RunUntil([&] { return hunter->spawnTime > 0; }, 30));
  EXPECT_TRUE(hunter->huntPlayer);
  // No faction is named for the template in this test. Faction 2 treats the player as an enemy
  // without having been hurt by him first.
  EXPECT_EQ(hunter->factionNum, 2);
  EXPECT_EQ(hunter->target.get(), &Player());
}

TEST_F(SpawnerTest, ARallyPointGivesEveryNpcAnOrderedMove) {
  StartSpawner({{"spawnAmount", 2}, {"rallyPoint", "Rally"}, {"runToRallyPoint", false}},
               {{{"name", "Rally"}, {"position", {3, 0, -5}}}});
  // Checked straight after StartSpawner, without waiting for spawnTime, so the order has to be in
  // place as soon as the clone is listed. The startPosition is the rally point's {3, 0, -5}, not
  // that of the spawn point.
  for (npc::AI* clone : Clones()) {
    EXPECT_VEC_NEAR(clone->startPosition, Vec3(3, 0, -5), 1e-5f);
    EXPECT_FALSE(clone->orderedMove);
    EXPECT_TRUE(clone->cancelRotate);
  }
}

TEST_F(SpawnerTest, ADeathIsReportedBackAndARespawnFollows) {
  StartSpawner({{"spawnAmount", 2}, {"respawnDelay", 0.5}});
  ASSERT_TRUE(RunUntil([&] { return AllOnTheMesh(); }, 30));
  npc::AI* first = Clones()[0];
  first->GetComponent<npc::CharacterDamage>()->ApplyDamage({{0, 1, 0}, 1000, &Player(), false});
  // No frame runs between the damage and this check: the death has to reach the spawner's list
  // within ApplyDamage itself.
  ASSERT_EQ(Clones().size(), 1u);
  EXPECT_NE(Clones()[0], first);
  EXPECT_FALSE(Registry().IsRegistered(*first));

  // Brackets the respawnDelay of 0.5 s: still one clone after 28 frames, two after 32. At 60
  // frames a second the delay is 30 frames, which leaves two to spare on either side.
  RunFrames(28);
  EXPECT_EQ(Clones().size(), 1u);
  RunFrames(4);
  ASSERT_EQ(Clones().size(), 2u) << "a replacement half a second later";
  // Registration is only expected one frame after the replacement is listed. It stands at index 1,
  // behind the survivor.
  RunFrames(1);
  EXPECT_TRUE(Registry().IsRegistered(*Clones()[1]));
}

TEST_F(SpawnerTest, ATemplateWithoutAnAgentMakesNothing) {
  StartRange({{{"name", "Spawner"},
               {"components", {{{"type", "NPCSpawner"}, {"NPCPrefab", "Spawner/Crate"}}}},
               {"children", {{{"name", "Crate"}, {"active", false}}}}}});
  // Counts scene roots only. The template crate sits below Spawner and is not counted, so a count
  // above zero means a clone was left behind at the top of the scene.
  const auto crates = [&] {
    int count = 0;
    for (const engine::SceneObject* root : runtime().activeScene()->roots) count += root->name() == "Crate";
    return count;
  };
  RunFrames(1);
  EXPECT_TRUE(Object("Spawner").GetComponent<npc::NPCSpawner>()->spawnedNpcs.empty());
  EXPECT_EQ(logs().Count("has no AI component"), 1u);
  EXPECT_EQ(crates(), 0) << "the useless clone is gone";
}

// ---- Waypoint groups -------------------------------------------------------------------------

TEST_F(NpcRangeTest, AWaypointGroupIsItsChildrenInOrderUnlessListed) {
  // Route lists nothing and falls back on its children; Listed names two of those same objects in
  // another order, with an empty entry between them.
  StartRange({{{"name", "Route"},
               {"components", {{{"type", "WaypointGroup"}}}},
               {"children", {{{"name", "W0"}}, {{"name", "W1"}}, {{"name", "W2"}}}}},
              {{"name", "Listed"},
               {"components", {{{"type", "WaypointGroup"}, {"wayPoints", {"Route/W2", nullptr, "Route/W0"}}}}}}});
  const auto& route = *Object("Route").GetComponent<npc::WaypointGroup>();
  const auto& listed = *Object("Listed").GetComponent<npc::WaypointGroup>();
  EXPECT_EQ(route.Count(), 3);
  EXPECT_EQ(route.At(1), &Object("Route/W1"));
  EXPECT_EQ(route.IndexOf(&Object("Route/W2")), 2);
  // With three entries the valid indices are 0 to 2; one step past either end gives null instead
  // of failing.
  EXPECT_EQ(route.At(3), nullptr);
  EXPECT_EQ(route.At(-1), nullptr);

  // The empty entry keeps its slot: it is counted, and W0 stays at index 2 and does not move up to
  // 1.
  EXPECT_EQ(listed.Count(), 3);
  EXPECT_EQ(listed.At(0), &Object("Route/W2"));
  EXPECT_EQ(listed.At(1), nullptr) << "an empty entry is never present";
  EXPECT_EQ(listed.IndexOf(&Object("Route/W0")), 2);
  EXPECT_EQ(listed.IndexOf(&Object("Route/W1")), -1);
  // Null is not found although slot 1 is empty, so a caller with no waypoint gets -1 and not the
  // index of a gap.
  EXPECT_EQ(listed.IndexOf(nullptr), -1);
}

}  // namespace
}  // namespace npc_test
