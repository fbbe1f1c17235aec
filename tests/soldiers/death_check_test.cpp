/*
 * Follows a soldier's death from the damage call to its effects: listeners hear of it first, then
 * the map marker is hidden, the controller stops and the health component is disabled. The fixture
 * subscribes RecordCounted, which writes to a list shared by all tests here, so SetUp empties it
 * before each scene starts. Hits are dealt directly and take effect within the call, so most
 * checks need no frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/boot/engine_setup.h"
#include "platform/fps/damage_receiver.h"
#include "platform/minimap/minimap.h"
#include "platform/soldiers/enemy_soldier.h"
#include "platform/soldiers/soldier_ai.h"
#include "platform/soldiers/soldier_components.h"
#include "platform/soldiers/soldier_events.h"
#include "platform/soldiers/soldier_health.h"
#include "tests/support/runtime_fixture.h"

namespace {

// What the listener heard, in order.
std::vector<std::string>& Counted() {
  // The listener is a plain function with no fixture to write to, hence a static list that lives
  // on from test to test.
  static std::vector<std::string> names;
  return names;
}

void RecordCounted(engine::Runtime&, soldiers::EnemySoldier& soldier) {
  // The marker is hidden after the announcement, so a listener still sees it on the map.
  const auto* marker = soldier.object().GetComponentInChildren<minimap::MinimapMarker>(true);
  // The suffix captures the marker's state at the moment of the call. A soldier without a marker
  // gives just its name.
  Counted().push_back(soldier.object().name() + (marker && marker->shown ? " (on map)" : ""));
}

// Runs forever until stopped, standing for the soldier's fighting loop.
class Patrol : public engine::Component {
 public:
  int steps = 0;
  static void Describe(engine::Describer<Patrol>&) {}
  // The count rises only after a wait ends, so it matches the number of frames run while the
  // routine is alive.
  engine::Routine Walk() {
    while (true) {
      co_await engine::NextFrame();
      ++steps;
    }
  }
};

class DeathCheckTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    engine::RegisterEngineComponents();
    minimap::RegisterMinimapComponents();
    soldiers::RegisterSoldierComponents();
    Counted().clear();
    soldiers::SubscribeSoldierCounted(&RecordCounted);
    RuntimeTest::SetUp();
    // Recruit has neither marker nor controller, and Helmet has no components of its own. Both
    // gaps are used by tests below.
    WriteScene("Yard", R"({"objects": [
      {"name": "Guard", "components": [
        {"type": "SoldierHealth", "health": 100}, {"type": "SoldierAI"},
        {"type": "EnemySoldier", "minimapMarker": "Guard/Marker"}],
       "children": [{"name": "Marker", "components": [{"type": "MinimapMarker"}]}, {"name": "Helmet"}]},
      {"name": "Recruit", "components": [{"type": "SoldierHealth", "health": 40}, {"type": "EnemySoldier"}]}
    ]})");
    Start("Yard");
  }
  void TearDown() override {
    // The subscription belongs to no runtime, so it would outlast this test if it were not
    // removed.
    soldiers::UnsubscribeSoldierCounted(&RecordCounted);
    RuntimeTest::TearDown();
  }

  engine::SceneObject& guard() { return *runtime().Find("Guard"); }
  soldiers::SoldierHealth& health() { return *guard().GetComponent<soldiers::SoldierHealth>(); }
  void Shoot(engine::SceneObject& target, float amount) {
    fps::DealDamage(target, fps::Damage{{0, 1.7f, 0}, amount, nullptr, false});
  }
};

struct HitCase {
  // Taken in one hit from the guard's 100 health.
  float damage;
  bool dies;
};

class LethalDamageTest : public DeathCheckTest, public testing::WithParamInterface<HitCase> {};

TEST_P(LethalDamageTest, ASoldierDiesAtZeroHealthOrBelow) {
  Shoot(guard(), GetParam().damage);
  EXPECT_EQ(guard().GetComponent<soldiers::EnemySoldier>()->isDead(), GetParam().dies);
  EXPECT_EQ(Counted().size(), GetParam().dies ? 1u : 0u);
}

// The cases sit around the limit: 99.5 leaves half a point and the soldier lives, 100 lands
// exactly on zero, and 250 goes far below it.
INSTANTIATE_TEST_SUITE_P(Damage, LethalDamageTest,
                         testing::Values(HitCase{0, false}, HitCase{99.5f, false}, HitCase{100, true},
                                         HitCase{250, true}));

TEST_F(DeathCheckTest, TheDeathIsAnnouncedThenTheSoldierLeavesTheMapAndTheFight) {
  auto& ai = *guard().GetComponent<soldiers::SoldierAI>();
  auto& patrol = *guard().AddComponent<Patrol>();
  // The routine is started on the controller, not on Patrol, so stopping the controller is what
  // must end it.
  ai.StartRoutine(patrol.Walk());
  RunFrames(2);
  ASSERT_EQ(patrol.steps, 2);

  // Helmet has no health, so the damage has to find its way up to the guard's.
  Shoot(*runtime().Find("Guard/Helmet"), 120);

  EXPECT_EQ(Counted(), std::vector<std::string>{"Guard (on map)"});
  EXPECT_FALSE(runtime().Find("Guard/Marker")->GetComponent<minimap::MinimapMarker>()->shown);
  EXPECT_TRUE(ai.stopped());
  EXPECT_FALSE(health().enabled());
  EXPECT_TRUE(guard().GetComponent<soldiers::EnemySoldier>()->counted());
  RunFrames(3);
  EXPECT_EQ(patrol.steps, 2) << "the stopped controller's routines ended";
}

TEST_F(DeathCheckTest, EachSoldierCountsOnce) {
  Shoot(guard(), 100);
  Shoot(guard(), 100);  // the body: its health is disabled
  // Brought back to fight and killed again (another package may revive a soldier): the death
  // check runs again but the kill was already counted.
  health().SetEnabled(true);
  health().health = 100;
  Shoot(guard(), 300);
  // Calling the check by hand on a soldier already dead must not announce it again.
  guard().GetComponent<soldiers::EnemySoldier>()->DeathCheck();

  Shoot(*runtime().Find("Recruit"), 40);
  EXPECT_EQ(Counted(), (std::vector<std::string>{"Guard (on map)", "Recruit"}));
  // The second death still disabled the health, though it added no count.
  EXPECT_FALSE(health().enabled());
}

TEST_F(DeathCheckTest, ASoldierWithoutMarkerOrControllerIsStillCounted) {
  auto& recruit = *runtime().Find("Recruit");
  // 50 against 40 health kills, and the steps for marker and controller must be skipped without
  // losing the announcement.
  Shoot(recruit, 50);
  EXPECT_EQ(Counted(), std::vector<std::string>{"Recruit"});
  EXPECT_FALSE(recruit.GetComponent<soldiers::SoldierHealth>()->enabled());
}

TEST_F(DeathCheckTest, ListenersSubscribeOnce) {
  // SetUp has already subscribed this function. If a repeat were kept as a second entry, one death
  // would be recorded twice.
  soldiers::SubscribeSoldierCounted(&RecordCounted);
  Shoot(guard(), 100);
  EXPECT_EQ(Counted().size(), 1u);
}

}  // namespace
