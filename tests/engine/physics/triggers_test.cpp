/*
 * Drives the physics world directly, with no scene or runtime, to pin down when a trigger and a
 * tracked collider report entering and leaving. The fixture sets up one trigger box and one
 * tracked sphere, and the tests move, disable, ignore or remove them. Nothing is reported until
 * UpdateTriggers runs, and each run replaces the previous event list. A test must therefore read
 * or copy the events before the next update.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/physics/physics_world.h"
#include "tests/engine/physics/level_builder.h"

namespace engine {
namespace {

using physics_test::AddSphere;
using physics_test::AddTriggerBox;

// Leaves the owners out, so events can be compared by kind and handles alone; the defaulted
// equality lets whole vectors be compared, order included.
struct Seen {
  TriggerEventKind kind;
  ColliderHandle trigger;
  ColliderHandle other;
  bool operator==(const Seen&) const = default;
};

// Returns a copy, which stays valid after the next UpdateTriggers has replaced the world's own
// list.
std::vector<Seen> Events(const PhysicsWorld& world) {
  std::vector<Seen> seen;
  for (const TriggerEvent& event : world.TriggerEvents()) seen.push_back({event.kind, event.trigger, event.other});
  return seen;
}

// A water volume 2 m deep along z (z in [4, 6]) and a tracked player sphere walking through it.
class TriggerVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last vector is half extents: 1 either side of z = 5 gives the 2 m depth.
    water = AddTriggerBox(world, {0, 0, 5}, {2, 2, 1}, &waterOwner);
    ColliderDesc desc;
    desc.shape = SphereShape{0.4f};
    desc.owner = &playerOwner;
    player = world.AddCollider(desc);
    // Without tracking, the sphere would cause no events, however deep in the water it lay.
    world.SetTracked(player, true);
  }
  // One update per placement, so the events read afterwards belong to this pose alone.
  void PlaceAndUpdate(float z) {
    world.SetPose(player, {0, 0, z}, kIdentity);
    world.UpdateTriggers();
  }
  PhysicsWorld world;
  // Only the addresses of these two ints matter, as identities to find again in the events.
  int waterOwner = 0;
  int playerOwner = 0;
  ColliderHandle water;
  ColliderHandle player;
};

TEST_F(TriggerVolume, ReportsEnterAndExitOncePerCrossing) {
  const Seen enter{TriggerEventKind::Enter, water, player};
  const Seen exit{TriggerEventKind::Exit, water, player};
  std::vector<Seen> all;
  // Steps of 0.25 m from z = 0 to z = 10, then back again to z = 2.
  for (int step = 0; step <= 40; ++step) {
    PlaceAndUpdate(0.25f * step);
    const std::vector<Seen> now = Events(world);
    // Gathered at every step, so a repeated event anywhere along the way would make the final
    // comparison fail.
    all.insert(all.end(), now.begin(), now.end());
    // The sphere (r 0.4) first overlaps at z = 3.75 and last at z = 6.25.
    if (step == 15) {
      EXPECT_EQ(now, std::vector<Seen>{enter});
    }
    // At step 26 (z = 6.5) the sphere's rear is at 6.1, just past the far side at 6; one step
    // earlier it was at 5.85, still inside.
    if (step == 26) {
      EXPECT_EQ(now, std::vector<Seen>{exit});
    }
  }
  EXPECT_EQ(all, (std::vector<Seen>{enter, exit}));

  all.clear();
  // Coming back, the sides swap: it enters at step 25 (z = 6.25) and exits at step 14 (z = 3.5,
  // its edge at 3.9).
  for (int step = 40; step >= 8; --step) {
    PlaceAndUpdate(0.25f * step);
    const std::vector<Seen> now = Events(world);
    all.insert(all.end(), now.begin(), now.end());
  }
  EXPECT_EQ(all, (std::vector<Seen>{enter, exit}));
}

TEST_F(TriggerVolume, EventsCarryBothOwners) {
  PlaceAndUpdate(5);
  ASSERT_EQ(world.TriggerEvents().size(), 1u);
  EXPECT_EQ(world.TriggerEvents()[0].triggerOwner, &waterOwner);
  EXPECT_EQ(world.TriggerEvents()[0].otherOwner, &playerOwner);
  // Nothing changed: no events, and the last ones are gone.
  world.UpdateTriggers();
  EXPECT_TRUE(world.TriggerEvents().empty());
}

// The sphere stays at z = 5 throughout. Each case has to end overlapping again, because the next
// one expects its exit from that state.
TEST_F(TriggerVolume, LeavingWithoutMovingStillExitsOnce) {
  const Seen exit{TriggerEventKind::Exit, water, player};
  const Seen enter{TriggerEventKind::Enter, water, player};
  struct Case {
    const char* what;
    void (*leave)(PhysicsWorld&, ColliderHandle water, ColliderHandle player);
    void (*comeBack)(PhysicsWorld&, ColliderHandle water, ColliderHandle player);
  };
  const std::vector<Case> cases = {
      {"trigger disabled", [](PhysicsWorld& w, ColliderHandle t, ColliderHandle) { w.SetEnabled(t, false); },
       [](PhysicsWorld& w, ColliderHandle t, ColliderHandle) { w.SetEnabled(t, true); }},
      {"player disabled", [](PhysicsWorld& w, ColliderHandle, ColliderHandle p) { w.SetEnabled(p, false); },
       [](PhysicsWorld& w, ColliderHandle, ColliderHandle p) { w.SetEnabled(p, true); }},
      {"pair ignored", [](PhysicsWorld& w, ColliderHandle t, ColliderHandle p) { w.IgnoreCollision(t, p); },
       [](PhysicsWorld& w, ColliderHandle t, ColliderHandle p) { w.IgnoreCollision(t, p, false); }},
      {"player untracked", [](PhysicsWorld& w, ColliderHandle, ColliderHandle p) { w.SetTracked(p, false); },
       [](PhysicsWorld& w, ColliderHandle, ColliderHandle p) { w.SetTracked(p, true); }},
  };
  PlaceAndUpdate(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.leave(world, water, player);
    world.UpdateTriggers();
    EXPECT_EQ(Events(world), std::vector<Seen>{exit});
    // A second update with nothing changed shows that the exit is not repeated while the pair
    // stays apart.
    world.UpdateTriggers();
    EXPECT_TRUE(Events(world).empty());
    c.comeBack(world, water, player);
    world.UpdateTriggers();
    EXPECT_EQ(Events(world), std::vector<Seen>{enter});
  }
}

// Unlike disabling, removal gives no exit, so a listener can't count on one for a collider that is
// gone.
TEST_F(TriggerVolume, RemovedCollidersDropTheirOverlapsSilently) {
  PlaceAndUpdate(5);
  ASSERT_TRUE(world.RemoveCollider(water));
  world.UpdateTriggers();
  EXPECT_TRUE(Events(world).empty());
}

TEST_F(TriggerVolume, OnlyTrackedCollidersAndOnlyTriggersCount) {
  // An untracked body inside the water, and a solid box the player overlaps.
  AddSphere(world, {1, 0, 5}, 0.4f);
  // The box spans z 5.2 to 5.8 and the sphere reaches 5.4, so they really do overlap.
  physics_test::AddBox(world, {0, 0, 5.5f}, Vec3{0.3f});
  PlaceAndUpdate(5);
  EXPECT_EQ(Events(world), (std::vector<Seen>{{TriggerEventKind::Enter, water, player}}));
}

TEST_F(TriggerVolume, EachTrackedColliderGetsItsOwnEvents) {
  const ColliderHandle buddy = AddSphere(world, {0, 0, 20}, 0.4f);
  world.SetTracked(buddy, true);
  const ColliderHandle pool = AddTriggerBox(world, {0, 0, 20}, Vec3{1});
  PlaceAndUpdate(5);
  // The comparison is ordered: the player, tracked first, comes before the buddy, which enters
  // without ever being moved.
  const std::vector<Seen> expected = {{TriggerEventKind::Enter, water, player},
                                      {TriggerEventKind::Enter, pool, buddy}};
  EXPECT_EQ(Events(world), expected);
}

}  // namespace
}  // namespace engine
