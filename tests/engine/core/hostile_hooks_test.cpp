// Hooks that change the world while the runtime walks it: objects and components added, destroyed
// or cloned from inside created, disabled and destroyed hooks, and loads started from a scene a
// load just switched in. Each of these once left a dangling pointer or ran forever.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/runtime_fixture.h"

namespace {

using engine::Component;
using engine::Ref;
using engine::Routine;
using engine::RoutineHandle;
using engine::SceneObject;

struct Counter : Component {
  int updates = 0;
  static void Describe(engine::Describer<Counter>&) {}
  void OnUpdate() override { ++updates; }
};

// Adds a counter to its object when created.
struct AddsCounter : Component {
  static void Describe(engine::Describer<AddsCounter>&) {}
  void OnCreated() override { object().AddComponent<Counter>(); }
};

// Destroys its own object when created (the duplicate-singleton pattern).
struct DestroysSelf : Component {
  static void Describe(engine::Describer<DestroysSelf>&) {}
  void OnCreated() override { runtime().Destroy(object()); }
};

// Destroys the root of its tree when created.
struct DestroysRoot : Component {
  static void Describe(engine::Describer<DestroysRoot>&) {}
  void OnCreated() override { runtime().Destroy(transform().root().object()); }
};

// Registers itself while alive.
struct Registered : Component {
  static inline Registered* instance = nullptr;
  static void Describe(engine::Describer<Registered>&) {}
  void OnCreated() override { instance = this; }
  void OnDestroyed() override {
    if (instance == this) instance = nullptr;
  }
};

// Leaves an effect behind when it goes, and a component when it is switched off.
struct LeavesTraces : Component {
  static void Describe(engine::Describer<LeavesTraces>&) {}
  void OnDisabled() override { object().AddComponent<Counter>(); }
  void OnDestroyed() override { runtime().CreateObject("Effect")->AddComponent<Counter>(); }
};

// When it goes, takes the scene's next root under its own object, so that one goes with it.
struct AdoptsTheNextRoot : Component {
  static inline int destroyedHooks = 0;
  static void Describe(engine::Describer<AdoptsTheNextRoot>&) {}
  void OnDestroyed() override {
    ++destroyedHooks;
    if (SceneObject* next = runtime().Find("Next")) next->transform().SetParent(&transform());
  }
};

// A routine waiting on another of the same component.
struct Waiter : Component {
  int resumed = 0;
  RoutineHandle inner;
  static void Describe(engine::Describer<Waiter>&) {}
  Routine Forever() {
    for (;;) co_await engine::NextFrame();
  }
  Routine Outer() {
    inner = StartRoutine(Forever());
    co_await inner;
    ++resumed;
  }
};

// Starts a routine from its destroyed hook.
struct LateStarter : Component {
  static void Describe(engine::Describer<LateStarter>&) {}
  Routine Tick() {
    for (;;) co_await engine::NextFrame();
  }
  void OnDestroyed() override { StartRoutine(Tick()); }
};

// Starts the next background load as soon as it is enabled (a loading screen).
struct LoadsNext : Component {
  static void Describe(engine::Describer<LoadsNext>&) {}
  void OnEnabled() override { next = runtime().LoadSceneAsync("Game"); }
  std::shared_ptr<engine::SceneLoadOperation> next;
};

class HostileHooksTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<Counter>("Counter");
    registry.Register<AddsCounter>("AddsCounter");
    registry.Register<DestroysSelf>("DestroysSelf");
    registry.Register<DestroysRoot>("DestroysRoot");
    registry.Register<Registered>("Registered");
    registry.Register<LeavesTraces>("LeavesTraces");
    registry.Register<Waiter>("Waiter");
    registry.Register<AdoptsTheNextRoot>("AdoptsTheNextRoot");
    registry.Register<LateStarter>("LateStarter");
    registry.Register<LoadsNext>("LoadsNext");
    RuntimeTest::SetUp();
    Registered::instance = nullptr;
    AdoptsTheNextRoot::destroyedHooks = 0;
  }
  int Counters() { return static_cast<int>(runtime().FindObjectsOfType<Counter>().size()); }
};

TEST_F(HostileHooksTest, AComponentAddedInACreatedHookGoesWithAnObjectThatDestroysItself) {
  WriteScene("S", R"({"objects": [{"name": "A", "components": [{"type": "AddsCounter"}, {"type": "DestroysSelf"}]},
                                  {"name": "B", "components": [{"type": "Counter"}]}]})");
  Start("S");
  RunFrames(3);
  EXPECT_EQ(runtime().Find("A"), nullptr);
  EXPECT_EQ(Counters(), 1);
  EXPECT_EQ(Object("B").GetComponent<Counter>()->updates, 3);
}

TEST_F(HostileHooksTest, ARootDestroyedByItsChildsCreatedHookStillHearsItIsDestroyed) {
  WriteScene("S", R"({"objects": [{"name": "P", "components": [{"type": "Registered"}],
                                   "children": [{"name": "C", "components": [{"type": "DestroysRoot"}]}]}]})");
  Start("S");
  RunFrames(1);
  EXPECT_EQ(runtime().Find("P"), nullptr);
  EXPECT_EQ(Registered::instance, nullptr);  // no dangling singleton
}

TEST_F(HostileHooksTest, WhatTheOldScenesHooksLeaveBehindGoesWithIt) {
  WriteScene("Old", R"({"objects": [{"name": "A", "components": [{"type": "LeavesTraces"}]}]})");
  WriteScene("New", R"({"objects": [{"name": "B"}]})");
  Start("Old");
  RunFrames(1);
  ASSERT_TRUE(runtime().LoadScene("New"));
  RunFrames(1);
  RunFrames(3);
  EXPECT_EQ(runtime().activeSceneName(), "New");
  EXPECT_EQ(Counters(), 0);  // neither the effect nor the late component outlived the old scene
}

TEST_F(HostileHooksTest, AComponentAddedWhileItsObjectIsSwitchedOffOrDestroyedIsSafe) {
  WriteScene("S", R"({"objects": [{"name": "A", "components": [{"type": "LeavesTraces"}]}]})");
  Start("S");
  RunFrames(1);
  Object("A").SetActive(false);
  runtime().Destroy(*runtime().activeScene()->roots[0]);
  RunFrames(2);
  EXPECT_TRUE(runtime().activeScene()->roots.size() == 1);  // only the effect remains
  EXPECT_EQ(runtime().activeScene()->roots[0]->name(), "Effect");
}

TEST_F(HostileHooksTest, AnObjectClonedUnderItselfIsClonedOnce) {
  WriteScene("S", R"({"objects": [{"name": "A", "children": [{"name": "Child"}]}]})");
  Start("S");
  SceneObject& a = Object("A");
  SceneObject* clone = runtime().Instantiate(a, &Object("A/Child").transform());
  EXPECT_EQ(clone->transform().childCount(), 1u);
  EXPECT_EQ(clone->transform().parent(), &Object("A/Child").transform());
  EXPECT_EQ(a.transform().childCount(), 1u);
}

TEST_F(HostileHooksTest, StoppingAllRoutinesNeverResumesOneThatWaitsOnAnother) {
  WriteScene("S", R"({"objects": [{"name": "A", "components": [{"type": "Waiter"}]},
                                  {"name": "B", "components": [{"type": "Waiter"}]}]})");
  Start("S");
  auto& filler = Get<Waiter>("B");
  auto& waiter = Get<Waiter>("A");
  // Free two routine slots so the waiter gets the later one and the routine it waits on the
  // earlier: stopping in slot order then finishes the awaited one first.
  RoutineHandle first = filler.StartRoutine(filler.Forever());
  RoutineHandle second = filler.StartRoutine(filler.Forever());
  filler.StopRoutine(first);
  filler.StopRoutine(second);
  waiter.StartRoutine(waiter.Outer());
  RunFrames(1);
  Object("A").SetActive(false);
  RunFrames(2);
  EXPECT_EQ(waiter.resumed, 0);
  EXPECT_EQ(runtime().scheduler().RunningCount(&waiter), 0u);
}

TEST_F(HostileHooksTest, ARoutineStartedFromADestroyedHookIsRefused) {
  WriteScene("S", R"({"objects": [{"name": "A", "components": [{"type": "LateStarter"}]}]})");
  Start("S");
  runtime().Destroy(Get<LateStarter>("A"));
  RunFrames(3);
  EXPECT_EQ(runtime().scheduler().RunningCount(), 0u);
  EXPECT_TRUE(logs().Contains("routine not started"));
}

TEST_F(HostileHooksTest, ASceneALoadSwitchedInMayStartTheNextLoad) {
  WriteScene("Boot", R"({"objects": []})");
  WriteScene("Loading", R"({"objects": [{"name": "L", "components": [{"type": "LoadsNext"}]}]})");
  WriteScene("Game", R"({"objects": [{"name": "G"}]})");
  Start("Boot");
  auto loading = runtime().LoadSceneAsync("Loading");
  ASSERT_TRUE(RunUntilReal([&] { return runtime().activeSceneName() == "Game"; }));
  EXPECT_TRUE(loading->done());
}

TEST_F(HostileHooksTest, ANumberNoFloatHoldsFailsTheLoadWithAMessage) {
  WriteScene("Ok", R"({"objects": [{"name": "A"}]})");
  WriteScene("Big", R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})");
  Start("Ok");
  EXPECT_FALSE(runtime().LoadScene("Big"));
  EXPECT_TRUE(logs().Contains("Big.json: cannot be read"));
  auto load = runtime().LoadSceneAsync("Big");
  ASSERT_TRUE(RunUntilReal([&] { return load->failed(); }));
  EXPECT_EQ(runtime().activeSceneName(), "Ok");
}

}  // namespace

namespace {

// Starts another scene straight from its update, as a careless caller might.
struct StartsScene : Component {
  static void Describe(engine::Describer<StartsScene>&) {}
  int updates = 0;
  void OnUpdate() override {
    if (++updates == 1) runtime().StartScene("Next");
  }
};

TEST_F(HostileHooksTest, StartingASceneFromAHookWaitsForTheFramesEnd) {
  engine::TypeRegistry::Instance().Register<StartsScene>("StartsScene");
  WriteScene("First", R"({"objects": [{"name": "A", "components": [{"type": "StartsScene"}, {"type": "Counter"}]}]})");
  WriteScene("Next", R"({"objects": [{"name": "B"}]})");
  Start("First");
  RunFrames(1);  // the hook asked for the switch and its frame ran on safely
  EXPECT_EQ(runtime().activeSceneName(), "Next");
  RunFrames(2);
  EXPECT_NE(runtime().Find("B"), nullptr);
}

}  // namespace

namespace {

// Sets its object free of its parent when it hears it is going.
struct Escapes : Component {
  static void Describe(engine::Describer<Escapes>&) {}
  void OnDisabled() override { transform().SetParent(nullptr); }
};

TEST_F(HostileHooksTest, AChildTakenFromADestroyedParentBeforeTheFrameEndsStays) {
  WriteScene("S", R"({"objects": [{"name": "P", "children": [{"name": "C", "components": [{"type": "Counter"}]}]}]})");
  Start("S");
  RunFrames(1);
  SceneObject& child = Object("P/C");
  runtime().Destroy(Object("P"));
  child.transform().SetParent(nullptr);
  RunFrames(2);
  EXPECT_EQ(runtime().Find("P"), nullptr);
  ASSERT_NE(runtime().Find("C"), nullptr);
  EXPECT_FALSE(runtime().Find("C")->destroyRequested());
  EXPECT_EQ(runtime().Find("C")->GetComponent<Counter>()->updates, 3);
}

TEST_F(HostileHooksTest, AChildThatEscapesDuringItsOwnTeardownGoesAllTheSame) {
  engine::TypeRegistry::Instance().Register<Escapes>("Escapes");
  WriteScene("S", R"({"objects": [{"name": "P", "children": [{"name": "C", "components": [{"type": "Escapes"}]}]}]})");
  Start("S");
  RunFrames(1);
  runtime().Destroy(Object("P"));
  RunFrames(2);
  EXPECT_EQ(runtime().Find("C"), nullptr);
  EXPECT_TRUE(runtime().activeScene()->roots.empty());  // no root left pointing at freed memory
}

TEST_F(HostileHooksTest, ARootTakenUnderAGoingRootWhileTheSceneEndsGoesOnce) {
  WriteScene("Old", R"({"objects": [{"name": "First", "components": [{"type": "AdoptsTheNextRoot"}]},
                                    {"name": "Next", "components": [{"type": "Registered"}]},
                                    {"name": "Last", "components": [{"type": "Counter"}]}]})");
  WriteScene("New", R"({"objects": [{"name": "B"}]})");
  Start("Old");
  RunFrames(1);
  ASSERT_NE(Registered::instance, nullptr);
  ASSERT_TRUE(runtime().LoadScene("New"));
  RunFrames(1);
  EXPECT_EQ(runtime().activeSceneName(), "New");
  EXPECT_EQ(AdoptsTheNextRoot::destroyedHooks, 1);
  EXPECT_EQ(Registered::instance, nullptr);  // "Next" heard it was destroyed
  EXPECT_EQ(Counters(), 0);
  ASSERT_EQ(runtime().activeScene()->roots.size(), 1u);
}

}  // namespace
