// The registry's grid search against a scan of the whole list, on random scenes: the same NPC
// every time, ties to the first registered, switched-off agents passed over, moves between two
// searches of one frame seen.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "npc/factions.h"
#include "platform/engine/navigation/nav_agent.h"
#include "tests/npc/npc_range.h"

namespace npc_test {
namespace {

// The reference: the search as a scan of the list in registration order.
npc::AI* NearestHostileByScan(const npc::NPCRegistry& registry, const npc::AI& npc, const Vec3& position, float radius,
                              int faction) {
  npc::AI* nearest = nullptr;
  float nearestDistance = radius;
  for (const engine::Ref<npc::AI>& entry : registry.Npcs) {
    npc::AI* other = entry.get();
    if (!other || other == &npc || !other->isActiveAndEnabled()) continue;
    if (!npc::IsHostileFaction(faction, other->factionNum)) continue;
    const float distance = engine::Distance(position, other->transform().position());
    if (distance < radius && (!nearest || distance < nearestDistance)) {
      nearest = other;
      nearestDistance = distance;
    }
  }
  return nearest;
}

std::string NameOf(const npc::AI* agent) { return agent ? agent->object().name() : std::string("nobody"); }

class RegistryGridTest : public NpcRangeTest {
 protected:
  static constexpr int kNpcs = 36;

  // The grid sizes its cells by how thinly the NPCs stand when it is built: `spacing` m apart.
  void StartScene(float spacing = 8) {
    std::vector<json> npcs;
    for (int i = 0; i < kNpcs; ++i) {
      const float x = (float(i % 6) - 2.5f) * spacing;
      const float z = (float(i / 6) - 2.5f) * spacing;
      npcs.push_back(Npc(Name(i), {x, 0, z}, {{"factionNum", 1 + i % 4}}));
    }
    StartRange(npcs, {0, 0, -28});
    std::vector<std::string> names;
    for (int i = 0; i < kNpcs; ++i) names.push_back(Name(i));
    RunUntilSpawned(names);
    for (const std::string& name : names) agents_.push_back(&Ai(name));
    Registry().NearestHostile(*agents_[0], {0, 0, 0}, 1, 1);  // builds the grid over them as they stand
  }

  // By the component, so that switched-off ones are reached too.
  void Place(int i, const Vec3& position) {
    npc::AI& agent = *agents_[i];
    if (auto* nav = agent.GetComponent<engine::NavAgent>()) nav->SetEnabled(false);
    agent.transform().SetPosition(position);
  }

  std::vector<npc::AI*> agents_;

  static std::string Name(int i) { return "Npc" + std::to_string(i); }

  // Stands every NPC somewhere new: on a coarse lattice half the time, so that equal distances
  // (ties) come up, and some exactly on cell borders; a few are switched off or change sides,
  // a few stand far off.
  void Scatter(std::mt19937& random) {
    std::uniform_real_distribution<float> anywhere(-28, 28);
    std::uniform_int_distribution<int> lattice(-7, 7);
    std::uniform_int_distribution<int> side(0, 4);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int i = 0; i < kNpcs; ++i) {
      const bool onLattice = percent(random) < 50;
      const Vec3 position = onLattice ? Vec3(float(lattice(random)) * 4, 0, float(lattice(random)) * 4)
                                      : Vec3(anywhere(random), percent(random) < 20 ? anywhere(random) * 0.1f : 0,
                                             anywhere(random));
      // Now and then one wanders past the grid's window, or so far out that it stays outside.
      const int far = percent(random);
      Place(i, far < 8 ? position + Vec3(3e5f, 0, 0) : far < 12 ? position + Vec3(0, 0, far % 2 ? 150 : -150) : position);
      agents_[i]->factionNum = side(random);
      agents_[i]->object().SetActive(percent(random) >= 10);
    }
  }

  // Every NPC searches with a few reaches; the grid and the scan must agree on each.
  int ExpectSearchesAgree(std::mt19937& random) {
    std::uniform_real_distribution<float> reach(0.5f, 45);
    int found = 0;
    for (int i = 0; i < kNpcs; ++i) {
      npc::AI& seeker = *agents_[i];
      const Vec3 position = seeker.transform().position();
      for (float radius : {reach(random), reach(random), 16.0f, 1e7f, 1e20f}) {
        const npc::AI* expected = NearestHostileByScan(Registry(), seeker, position, radius, seeker.factionNum);
        const npc::AI* got = Registry().NearestHostile(seeker, position, radius, seeker.factionNum);
        EXPECT_EQ(NameOf(got), NameOf(expected)) << Name(i) << " reach " << radius;
        if (expected) ++found;
      }
    }
    return found;
  }

  // Twelve scattered scenes, every search on each held against the scan.
  void ExpectRandomScenesAgree(unsigned seed) {
    std::mt19937 random(seed);
    int found = 0;
    for (int scene = 0; scene < 12; ++scene) {
      SCOPED_TRACE("scene " + std::to_string(scene));
      Scatter(random);
      found += ExpectSearchesAgree(random);
      // A frame passes between some scenes, none between others: moves are seen either way.
      if (scene % 2) RunFrames(1);
    }
    EXPECT_GT(found, 200) << "the scenes put too few hostiles in reach to compare";
  }
};

TEST_F(RegistryGridTest, FindsWhatAScanOfTheWholeListFindsOnRandomScenes) {
  StartScene();
  ExpectRandomScenesAgree(1913);
}

// Built over a tight crowd, the grid has its smallest cells, and the scenes spread far past them.
TEST_F(RegistryGridTest, FindsWhatAScanFindsWithCellsSizedForATightCrowd) {
  StartScene(1.5f);
  ExpectRandomScenesAgree(2024);
}

TEST_F(RegistryGridTest, ARegistrationOrAMoveInTheSameFrameChangesTheNextSearch) {
  StartScene();
  for (int i = 0; i < kNpcs; ++i) Pin(Name(i), {100, 0, float(i)});  // all off the floor, far away
  npc::AI& seeker = Ai(Name(0));
  Pin(Name(0), {0, 0, 0});
  seeker.factionNum = 2;
  Pin(Name(1), {12, 0, 0});
  Ai(Name(1)).factionNum = 1;
  ASSERT_EQ(NameOf(Registry().NearestHostile(seeker, {0, 0, 0}, 30, 2)), Name(1));

  // Moved across cells between two searches: the second sees the new place.
  Pin(Name(1), {40, 0, 0});
  EXPECT_EQ(NameOf(Registry().NearestHostile(seeker, {0, 0, 0}, 30, 2)), "nobody");
  // An equal distance with an earlier registration wins the tie; taken off the list, it is gone.
  Pin(Name(1), {0, 0, -7});
  Pin(Name(2), {7, 0, 0});
  Ai(Name(2)).factionNum = 3;
  EXPECT_EQ(NameOf(Registry().NearestHostile(seeker, {0, 0, 0}, 30, 2)), Name(1));
  Registry().Unregister(Ai(Name(1)));
  EXPECT_EQ(NameOf(Registry().NearestHostile(seeker, {0, 0, 0}, 30, 2)), Name(2));
  Registry().Register(Ai(Name(1)));  // back, but now registered last
  EXPECT_EQ(NameOf(Registry().NearestHostile(seeker, {0, 0, 0}, 30, 2)), Name(2));
}

}  // namespace
}  // namespace npc_test
