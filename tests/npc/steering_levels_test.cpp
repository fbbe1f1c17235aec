// The crowd's distance levels leave the NPCs near the player alone: the same seeded scene played
// with the levels on and off gives the near NPCs the same decisions.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/engine/navigation/nav_agent.h"
#include "tests/npc/npc_range.h"

namespace npc_test {
namespace {

struct Fighter {
  std::string name;
  Vec3 position;
  int faction;
};

class SteeringLevelsTest : public NpcRangeTest {
 protected:
  struct Run {
    std::map<std::string, std::string> traces;  // per NPC, every decision kept
    std::map<std::string, std::string> choices;  // the same without their times
    std::map<std::string, float> farthestFromPlayer;  // m, over the run
    int distantSteps = 0;  // agent-frames steered at the distant level
  };

  // Plays the scene for `frames` from a fresh runtime (same seed, same folders) and records
  // every NPC's decisions.
  Run Play(const std::vector<Fighter>& fighters, const std::vector<json>& extra, bool levels, int frames) {
    Restart();
    std::vector<json> objects = extra;
    std::vector<std::string> names;
    for (const Fighter& f : fighters) {
      objects.push_back(Npc(f.name, f.position, {{"factionNum", f.faction}}));
      names.push_back(f.name);
    }
    StartRange(objects, {0, 0, 0});
    engine::NavigationService& navigation = *runtime().service<engine::NavigationService>();
    navigation.SetDistanceLevels(levels);
    std::vector<npc::AI*> agents;
    for (const std::string& name : names) agents.push_back(&Ai(name));
    Run run;
    const Vec3 player = Player().transform().position();
    for (int frame = 0; frame < frames; ++frame) {
      RunFrames(1);
      for (npc::AI* agent : agents) {
        const std::string& name = agent->object().name();
        const float distance = engine::Distance(agent->transform().position(), player);
        run.farthestFromPlayer[name] = std::max(run.farthestFromPlayer[name], distance);
        if (auto* nav = agent->GetComponent<engine::NavAgent>();
            nav && navigation.crowd()->Steering(nav->id()) == engine::NavSteering::Distant) {
          ++run.distantSteps;
        }
      }
    }
    for (npc::AI* agent : agents) {
      const std::string& name = agent->object().name();
      run.traces[name] = agent->trace().Describe();
      for (const npc::Decision& d : agent->trace().Decisions()) {
        npc::Decision timeless = d;
        timeless.time = 0;
        run.choices[name] += timeless.Describe() + "\n";
      }
    }
    return run;
  }
};

TEST_F(SteeringLevelsTest, ASkirmishWithinThirtyMetresPlaysAsAtFullQuality) {
  // Two sides and the player's allies, all within 12 m of the player.
  std::vector<Fighter> fighters;
  for (int i = 0; i < 6; ++i) {
    fighters.push_back({"Ally" + std::to_string(i), {float(i) * 1.5f - 4, 0, -3}, 1});
    fighters.push_back({"Red" + std::to_string(i), {float(i) * 1.5f - 4, 0, 9}, 2});
    fighters.push_back({"Blue" + std::to_string(i), {10, 0, float(i) * 1.5f - 4}, 3});
  }
  const Run full = Play(fighters, {}, false, 600);
  const Run levelled = Play(fighters, {}, true, 600);
  int decisions = 0;
  for (const Fighter& f : fighters) {
    ASSERT_LT(levelled.farthestFromPlayer.at(f.name), 30.0f) << f.name << " left the 30 m the test is about";
    EXPECT_EQ(levelled.traces.at(f.name), full.traces.at(f.name)) << f.name;
    decisions += static_cast<int>(std::count(full.traces.at(f.name).begin(), full.traces.at(f.name).end(), '\n'));
  }
  EXPECT_GT(decisions, 3 * static_cast<int>(fighters.size())) << "too few decisions to compare";
}

TEST_F(SteeringLevelsTest, InABiggerBattleTheNearNpcsDecideAsAtFullQualityForTenSeconds) {
  // A 200 m field: a skirmish round the player, and two more 70 m out that the levels steer
  // cheaply.
  const std::vector<json> field{Box("Field", {0, -0.3f, 0}, {200, 0.5f, 200}, true)};
  std::vector<Fighter> fighters;
  for (int i = 0; i < 6; ++i) {
    fighters.push_back({"NearAlly" + std::to_string(i), {float(i) * 1.5f - 4, 0, -3}, 1});
    fighters.push_back({"NearRed" + std::to_string(i), {float(i) * 1.5f - 4, 0, 10}, 2});
  }
  for (const float x : {-70.0f, 70.0f}) {
    for (int i = 0; i < 10; ++i) {
      const std::string side = x < 0 ? "West" : "East";
      fighters.push_back({side + "Red" + std::to_string(i), {x + float(i % 5) * 1.2f, 0, float(i / 5) * 1.2f - 6}, 2});
      fighters.push_back({side + "Blue" + std::to_string(i), {x + float(i % 5) * 1.2f, 0, float(i / 5) * 1.2f + 6}, 3});
    }
  }
  const Run full = Play(fighters, field, false, 600);
  const Run levelled = Play(fighters, field, true, 600);
  EXPECT_EQ(full.distantSteps, 0);
  EXPECT_GT(levelled.distantSteps, 600 * 20) << "the far skirmishes were not steered at the distant level";
  // The same choices in the same order. Their times may shift: the far NPCs draw from the
  // game's one random stream too, and at the distant level they draw at other moments, which
  // moves the near NPCs' random waits (the steering itself never reaches them).
  int near = 0;
  for (const Fighter& f : fighters) {
    if (f.name.rfind("Near", 0) != 0) continue;
    ++near;
    EXPECT_EQ(levelled.choices.at(f.name), full.choices.at(f.name)) << f.name;
  }
  EXPECT_EQ(near, 12);
}

}  // namespace
}  // namespace npc_test
