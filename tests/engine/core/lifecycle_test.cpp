/*
 * Small scenes are started and stepped frame by frame to pin down when each hook runs: on load,
 * activation, enabling, cloning, reparenting and destruction. Most tests compare the shared
 * journal with an exact sequence, so an extra hook fails them just as a missing one does. Start
 * runs the created and enabled hooks, while started and the updates need a frame, so where
 * RunFrames stands in a test decides what the journal can hold.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/core/journal_components.h"
#include "tests/support/runtime_fixture.h"

namespace {

using coretest::Journal;
using coretest::Recorder;
using engine::Ref;
using engine::SceneObject;
using testing::ElementsAre;

class LifecycleTest : public testsupport::RuntimeTest {
 protected:
  // The types must be known before a scene names them, and the journal is cleared because it keeps
  // its entries between tests.
  void SetUp() override {
    coretest::RegisterCoreTestTypes();
    RuntimeTest::SetUp();
    Journal().clear();
  }
};

TEST_F(LifecycleTest, SceneLoadRunsAllCreatedThenAllEnabledThenStartedBeforeFirstFrame) {
  WriteScene("Order", R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "A"}],
     "children": [{"name": "A1", "components": [{"type": "Recorder", "label": "A1"}]}]},
    {"name": "B", "components": [{"type": "Recorder", "label": "B"}]}
  ]})");
  Start("Order");
  // Within each phase a parent comes before its child, and the roots follow file order. A1 is
  // created before A is enabled, so an enabled hook can rely on every active object of the scene
  // having been created.
  EXPECT_THAT(Journal(), ElementsAre("A:created", "A1:created", "B:created", "A:enabled", "A1:enabled", "B:enabled"));
  Journal().clear();
  RunFrames(1);
  EXPECT_THAT(Journal(), ElementsAre("A:started", "A1:started", "B:started", "A:first-update", "A1:first-update",
                                     "B:first-update"));
}

TEST_F(LifecycleTest, ObjectsUnderAnInactiveParentWaitUntilActivated) {
  WriteScene("Hidden", R"({"objects": [
    {"name": "Panel", "active": false,
     "children": [{"name": "Button", "components": [{"type": "Recorder", "label": "Button"}]}]}
  ]})");
  Start("Hidden");
  RunFrames(3);
  EXPECT_TRUE(Journal().empty());
  // Find skips inactive objects, and everything below them, so the panel is reached through the
  // scene's root list instead.
  EXPECT_EQ(runtime().Find("Button"), nullptr);

  SceneObject* panel = runtime().activeScene()->roots[0];
  panel->SetActive(true);
  // Activation runs these hooks before SetActive returns; only started waits for the next frame.
  EXPECT_THAT(Journal(), ElementsAre("Button:created", "Button:enabled"));
  RunFrames(1);
  EXPECT_THAT(Journal(), ElementsAre("Button:created", "Button:enabled", "Button:started", "Button:first-update"));

  Journal().clear();
  panel->SetActive(false);
  panel->SetActive(true);
  RunFrames(1);
  // Created and started happen once in an object's life.
  EXPECT_THAT(Journal(), ElementsAre("Button:disabled", "Button:enabled"));
}

TEST_F(LifecycleTest, DisabledComponentGetsCreatedButNotEnabled) {
  WriteScene("Off", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "label": "A"}]}]})");
  Start("Off");
  auto* recorder = runtime().Find("A")->GetComponent<Recorder>();
  // The component is switched off after its enabled hook but before any frame, so the journal
  // shows no "A:started" even after two frames.
  recorder->SetEnabled(false);
  RunFrames(2);
  EXPECT_EQ(recorder->updates, 0);
  EXPECT_THAT(Journal(), ElementsAre("A:created", "A:enabled", "A:disabled"));
  recorder->SetEnabled(true);
  RunFrames(1);
  // The two frames spent disabled are not made up for: the count is 1, not 3.
  EXPECT_EQ(recorder->updates, 1);
}

// Dup asks for its own destruction while the scene is still in its created phase. Its enabled hook
// is skipped and it has no "destroyed" entry either, since it was never enabled or started.
// Lookups by name and by tag miss it at once, before any frame has run.
TEST_F(LifecycleTest, ObjectDestroyedInItsOwnCreatedHookGetsNoFurtherHookAndIsNeverFound) {
  WriteScene("Dup", R"({"objects": [
    {"name": "Keeper", "components": [{"type": "Recorder", "label": "Keeper"}]},
    {"name": "Dup", "tag": "Singleton",
     "components": [{"type": "Recorder", "label": "Dup", "destroySelfWhenCreated": true}]}
  ]})");
  Start("Dup");
  EXPECT_EQ(runtime().Find("Dup"), nullptr);
  EXPECT_EQ(runtime().FindWithTag("Singleton"), nullptr);
  RunFrames(2);
  EXPECT_THAT(Journal(), ElementsAre("Keeper:created", "Dup:created", "Keeper:enabled", "Keeper:started",
                                     "Keeper:first-update"));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesHandles) {
  WriteScene("D", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "label": "A"}],
                                   "children": [{"name": "Child"}]}]})");
  Start("D");
  RunFrames(1);
  SceneObject* a = runtime().Find("A");
  // Three kinds of handle are taken, to the object, its child and its component, because
  // destroying the object has to empty them all.
  Ref<SceneObject> objectRef = a;
  Ref<SceneObject> childRef = runtime().Find("Child");
  Ref<Recorder> componentRef = a->GetComponent<Recorder>();
  runtime().Destroy(*a);
  EXPECT_TRUE(objectRef);  // still there until the frame ends
  // A pending destruction already hides the object from Find, although handles to it still hold.
  EXPECT_EQ(runtime().Find("A"), nullptr);
  RunFrames(1);
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(componentRef);
  EXPECT_EQ(Journal().back(), "A:destroyed");
}

TEST_F(LifecycleTest, ComponentAddedAtRunTimeGetsItsHooks) {
  WriteScene("Empty", R"({"objects": [{"name": "Host"}]})");
  Start("Empty");
  auto* added = runtime().Find("Host")->AddComponent<Recorder>();
  // The label is still "?" because no scene data filled it, and both hooks have run by the time
  // AddComponent returns.
  EXPECT_THAT(Journal(), ElementsAre("?:created", "?:enabled"));
  RunFrames(1);
  EXPECT_EQ(added->updates, 1);
  EXPECT_EQ(Journal()[2], "?:started");
}

// Frame hooks overridden in each way a type can: the runtime calls only the hooks a type
// overrides, so each of these must still hear exactly the hooks it has, as often as a type
// that overrides all three.
struct CountsEveryHook : engine::Component {
  int updates = 0, lateUpdates = 0, fixedUpdates = 0;
  void OnUpdate() override { ++updates; }
  void OnLateUpdate() override { ++lateUpdates; }
  void OnFixedUpdate() override { ++fixedUpdates; }
};
// The override is protected and sits in a base class; the derived type below adds nothing, so
// detection has to look through inheritance.
struct UpdatesInItsBase : engine::Component {
  int updates = 0;

 protected:
  void OnUpdate() override { ++updates; }
};
struct InheritsItsUpdate : UpdatesInItsBase {};
// A private override cannot be named from outside the class, yet it still has to be detected and
// called.
class LateUpdatesPrivately : public engine::Component {
 public:
  int lateUpdates = 0;

 private:
  void OnLateUpdate() override { ++lateUpdates; }
};
struct FixedUpdatesOnly : engine::Component {
  int fixedUpdates = 0;
  void OnFixedUpdate() override { ++fixedUpdates; }
};
struct NoFrameHook : engine::Component {};

using C = engine::Component;
// These checks run at compile time, so a type whose hooks are detected wrongly stops the build
// before a test runs. A hook missing from the mask would not be called.
static_assert(C::FrameHooksOf<CountsEveryHook>() == C::kEveryFrameHook);
static_assert(C::FrameHooksOf<InheritsItsUpdate>() == C::kUpdateHook);
static_assert(C::FrameHooksOf<LateUpdatesPrivately>() == C::kLateUpdateHook);
static_assert(C::FrameHooksOf<FixedUpdatesOnly>() == C::kFixedUpdateHook);
static_assert(C::FrameHooksOf<NoFrameHook>() == 0);

TEST_F(LifecycleTest, EachFrameHookReachesEveryTypeThatOverridesItHoweverItDoes) {
  WriteScene("Empty", R"({"objects": [{"name": "Host"}]})");
  Start("Empty");
  SceneObject& host = *runtime().Find("Host");
  auto* every = host.AddComponent<CountsEveryHook>();
  // A component without frame hooks sits among the others, so skipping it must not disturb its
  // neighbours.
  host.AddComponent<NoFrameHook>();
  auto* inherited = host.AddComponent<InheritsItsUpdate>();
  auto* hidden = host.AddComponent<LateUpdatesPrivately>();
  auto* fixed = host.AddComponent<FixedUpdatesOnly>();
  // Ninety frames are enough for fixed steps to occur, which the check above zero confirms;
  // otherwise the last comparison could pass with 0 on both sides.
  RunFrames(90);
  ASSERT_EQ(every->updates, 90);
  EXPECT_GT(every->fixedUpdates, 0);
  EXPECT_EQ(inherited->updates, every->updates);
  EXPECT_EQ(hidden->lateUpdates, every->lateUpdates);
  EXPECT_EQ(fixed->fixedUpdates, every->fixedUpdates);
}

// A reference to something inside the cloned subtree has to move to the clone's counterpart, while
// one to an outside object keeps its target. The scene has both: the soldier refers to its own
// gun, and the gun refers to "Outside".
TEST_F(LifecycleTest, CloneCopiesFieldsRemapsInnerReferencesAndRunsHooks) {
  WriteScene("Template", R"({"objects": [
    {"name": "Outside"},
    {"name": "Soldier", "active": false, "components": [
       {"type": "Recorder", "label": "S", "partner": "Soldier/Gun", "partnerRecorder": "Soldier/Gun"}],
     "children": [{"name": "Gun", "components": [{"type": "Recorder", "label": "G", "partner": "Outside"}]}]}
  ]})");
  Start("Template");
  // The template is inactive, so Find would not return it; it is the second root in the file.
  SceneObject* original = runtime().activeScene()->roots[1];
  SceneObject* clone = runtime().Instantiate(*original, engine::Vec3(5, 0, 0), engine::Quat(1, 0, 0, 0));
  EXPECT_TRUE(Journal().empty());  // the template was inactive, so is the clone
  clone->SetActive(true);
  EXPECT_THAT(Journal(), ElementsAre("S:created", "G:created", "S:enabled", "G:enabled"));

  auto* soldier = clone->GetComponent<Recorder>();
  // The gun is looked up below the clone's transform, so this cannot be the original's gun.
  SceneObject* cloneGun = &clone->transform().Find("Gun")->object();
  EXPECT_EQ(soldier->label, "S");
  EXPECT_EQ(soldier->partner.get(), cloneGun);  // inside the subtree: points into the clone
  EXPECT_EQ(soldier->partnerRecorder.get(), cloneGun->GetComponent<Recorder>());
  EXPECT_EQ(cloneGun->GetComponent<Recorder>()->partner.get(), runtime().Find("Outside"));  // outside: kept
  EXPECT_FLOAT_EQ(clone->transform().position().x, 5.0f);
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveObjectDisables) {
  WriteScene("P", R"({"objects": [{"name": "Off", "active": false},
                                  {"name": "A", "components": [{"type": "Recorder", "label": "A"}]}]})");
  Start("P");
  SceneObject* off = runtime().activeScene()->roots[0];
  SceneObject* a = runtime().Find("A");
  a->transform().SetParent(&off->transform());
  EXPECT_FALSE(a->activeInHierarchy());
  // Moving an active object under an inactive one disables it within SetParent; no frame is run
  // before this check.
  EXPECT_EQ(Journal().back(), "A:disabled");
  EXPECT_EQ(runtime().Find("A"), nullptr);
}

}  // namespace
