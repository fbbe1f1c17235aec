#include <gtest/gtest.h>

#include <string>

#include "platform/engine/animation/animator.h"
#include "tests/support/runtime_fixture.h"

namespace {

using engine::Animator;
using engine::AnimatorCondition;
using engine::AnimatorController;
using engine::AnimatorTransition;

AnimatorTransition Transition(const char* to, AnimatorCondition condition, const char* parameter, int equals = 0) {
  AnimatorTransition transition;
  transition.to = to;
  transition.condition = condition;
  transition.parameter = parameter;
  transition.equals = equals;
  return transition;
}

// A soldier's table, registered as a preset the way a game registers its models' tables: the
// integer "AnimState" selects Idle (0), Walk (1), Run (2) or Attack (3) from any state, the
// trigger "Attack" restarts Attack, and Attack plays once and returns to Idle.
AnimatorController SoldierTable() {
  AnimatorController table;
  table.states = {{"Idle", 2.0f, true, ""}, {"Walk", 1.0f, true, ""}, {"Run", 0.6f, true, ""},
                  {"Attack", 0.7f, false, "Idle"}};
  table.defaultState = "Idle";
  table.transitions = {Transition("Attack", AnimatorCondition::Trigger, "Attack"),
                       Transition("Idle", AnimatorCondition::IntegerEquals, "AnimState", 0),
                       Transition("Walk", AnimatorCondition::IntegerEquals, "AnimState", 1),
                       Transition("Run", AnimatorCondition::IntegerEquals, "AnimState", 2),
                       Transition("Attack", AnimatorCondition::IntegerEquals, "AnimState", 3)};
  return table;
}

// One soldier model on the registered table, and one model whose table the test writes.
class AnimatorTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    engine::RegisterAnimationComponents();
    engine::RegisterAnimatorPreset("soldier", &SoldierTable);
    RuntimeTest::SetUp();
  }

  Animator& StartWithTable(const std::string& controllerJson) {
    WriteScene("Anim", R"({"objects": [
      {"name": "Soldier", "components": [{"type": "Animator", "preset": "soldier"}]},
      {"name": "Model", "components": [{"type": "Animator", "controller": )" +
                           controllerJson + R"(}]}
    ]})");
    Start("Anim");
    return *runtime().Find("Model")->GetComponent<Animator>();
  }

  Animator& StartSoldier() {
    StartWithTable(R"({"states": [{"name": "Pose", "length": 1}]})");
    return *runtime().Find("Soldier")->GetComponent<Animator>();
  }
};

constexpr float kTolerance = 1e-4f;

TEST_F(AnimatorTest, AnimStateSelectsIdleWalkRunAndAttackFromAnyState) {
  Animator& soldier = StartSoldier();
  EXPECT_TRUE(soldier.IsInState("Idle"));
  EXPECT_EQ(soldier.GetInteger("AnimState"), 0);
  EXPECT_EQ(soldier.GetInteger("NeverSet"), 0);

  // Each step leaves the state the one before it chose; one frame is 1/60 s into the new state.
  struct Step {
    int animState;
    const char* state;
    float length;
  };
  const Step steps[] = {{1, "Walk", 1.0f}, {2, "Run", 0.6f}, {0, "Idle", 2.0f}, {3, "Attack", 0.7f},
                        {2, "Run", 0.6f},  {1, "Walk", 1.0f}, {3, "Attack", 0.7f}, {0, "Idle", 2.0f}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.state);
    soldier.SetInteger("AnimState", step.animState);
    RunFrames(1);
    EXPECT_EQ(soldier.GetInteger("AnimState"), step.animState);
    EXPECT_TRUE(soldier.IsInState(step.state)) << "playing " << soldier.CurrentState().name;
    EXPECT_NEAR(soldier.CurrentState().normalizedTime, (1.0f / 60.0f) / step.length, kTolerance);
  }

  // A parameter that keeps selecting the playing state lets it run on rather than restart it:
  // 31 frames of Walk are 31/60 s into its 1 s cycle.
  soldier.SetInteger("AnimState", 1);
  RunFrames(31);
  EXPECT_TRUE(soldier.IsInState("Walk"));
  EXPECT_NEAR(soldier.CurrentState().normalizedTime, 31.0f / 60.0f, kTolerance);
}

TEST_F(AnimatorTest, AttackTriggerEntersAttackOnceAndRestartsItOnTheNextShot) {
  Animator& soldier = StartSoldier();
  // The shot routine sets "AnimState" 3 and fires the trigger.
  soldier.SetInteger("AnimState", 3);
  soldier.SetTrigger("Attack");
  RunFrames(1);
  EXPECT_TRUE(soldier.IsInState("Attack"));
  EXPECT_FALSE(soldier.IsTriggerSet("Attack"));

  RunFrames(20);
  EXPECT_NEAR(soldier.CurrentState().normalizedTime, (21.0f / 60.0f) / 0.7f, kTolerance);
  soldier.SetTrigger("Attack");
  RunFrames(1);
  EXPECT_TRUE(soldier.IsInState("Attack"));
  EXPECT_NEAR(soldier.CurrentState().normalizedTime, (1.0f / 60.0f) / 0.7f, kTolerance) << "a new shot restarts";
  EXPECT_FALSE(soldier.IsTriggerSet("Attack"));

  // The trigger alone, with no integer selecting a state: the attack plays its 0.7 s (42
  // frames) and returns to Idle, carrying nothing of the trigger along.
  soldier.SetInteger("AnimState", -1);
  soldier.Play("Idle");
  soldier.SetTrigger("Attack");
  RunFrames(41);
  EXPECT_TRUE(soldier.IsInState("Attack"));
  EXPECT_NEAR(soldier.CurrentState().normalizedTime, 41.0f / 42.0f, kTolerance);
  RunFrames(1);
  EXPECT_TRUE(soldier.IsInState("Idle"));
  RunFrames(60);
  EXPECT_TRUE(soldier.IsInState("Idle"));
}

TEST_F(AnimatorTest, TriggerWaitsForAStateThatCanTakeItAndResetClearsIt) {
  Animator& model = StartWithTable(R"({"default": "Stand", "states": [
      {"name": "Stand", "length": 1}, {"name": "Aim", "length": 1}, {"name": "Fire", "length": 0.25, "loop": false}],
    "transitions": [{"from": "Aim", "to": "Fire", "trigger": "Shoot"}]})");
  model.SetTrigger("Shoot");
  RunFrames(10);
  EXPECT_TRUE(model.IsInState("Stand"));
  EXPECT_TRUE(model.IsTriggerSet("Shoot"));

  model.Play("Aim");
  RunFrames(1);
  EXPECT_TRUE(model.IsInState("Fire"));
  EXPECT_FALSE(model.IsTriggerSet("Shoot"));

  model.Play("Aim");
  model.SetTrigger("Shoot");
  model.ResetTrigger("Shoot");
  RunFrames(5);
  EXPECT_TRUE(model.IsInState("Aim"));
}

// An animator with nothing to take stops looking until its state or a parameter changes: each
// kind of change must make it look again.
TEST_F(AnimatorTest, ASettledAnimatorLooksAgainAfterAnExitATriggerOrAnInteger) {
  Animator& model = StartWithTable(R"({"default": "Intro", "states": [
      {"name": "Intro", "length": 0.1, "loop": false, "exitTo": "Aim"}, {"name": "Aim", "length": 1},
      {"name": "Fire", "length": 0.25, "loop": false}, {"name": "Stand", "length": 1}],
    "transitions": [{"from": "Aim", "to": "Fire", "trigger": "Shoot"},
                    {"from": "Fire", "to": "Stand", "integer": "Mode", "equals": 1},
                    {"from": "Stand", "to": "Aim", "trigger": "Ready"}]})");
  model.SetTrigger("Shoot");
  RunFrames(3);
  EXPECT_TRUE(model.IsInState("Intro"));
  RunFrames(6);  // Intro's exit enters Aim, which takes the waiting trigger
  EXPECT_TRUE(model.IsInState("Fire"));
  EXPECT_FALSE(model.IsTriggerSet("Shoot"));

  RunFrames(30);  // Fire holds its last pose, nothing to take
  EXPECT_TRUE(model.IsInState("Fire"));
  model.SetInteger("Mode", 1);
  RunFrames(1);
  EXPECT_TRUE(model.IsInState("Stand"));

  RunFrames(10);
  model.SetTrigger("Ready");
  RunFrames(1);
  EXPECT_TRUE(model.IsInState("Aim"));
}

// NPCs set their state integer every frame, mostly to the value it holds: that must neither hold
// an animator in place nor hide the next real change.
TEST_F(AnimatorTest, AnIntegerSetToItsValueEveryFrameKeepsSelectingItsStateAndANewValueIsTaken) {
  Animator& model = StartWithTable(R"({"default": "Idle", "states": [
      {"name": "Idle", "length": 1}, {"name": "Walk", "length": 1},
      {"name": "Wave", "length": 0.1, "loop": false, "exitTo": "Idle"}],
    "transitions": [{"to": "Walk", "integer": "Move", "equals": 1},
                    {"to": "Wave", "integer": "Move", "equals": 2}]})");
  RunFrames(5);
  EXPECT_TRUE(model.IsInState("Idle"));
  int waves = 0;
  bool waving = false;
  for (int frame = 0; frame < 40; ++frame) {
    model.SetInteger("Move", 2);
    RunFrames(1);
    const bool now = model.IsInState("Wave");
    if (now && !waving) ++waves;
    waving = now;
    ASSERT_TRUE(now || model.IsInState("Idle")) << "frame " << frame;
  }
  // Each time the one-shot ends in Idle, the value it still holds plays it again.
  EXPECT_GE(waves, 5);
  for (int frame = 0; frame < 10; ++frame) {
    model.SetInteger("Move", 1);
    RunFrames(1);
    EXPECT_TRUE(model.IsInState("Walk")) << "frame " << frame;
  }
  model.SetInteger("Move", 0);
  RunFrames(3);
  EXPECT_TRUE(model.IsInState("Walk"));  // no transition for 0: it stays where it is
}

TEST_F(AnimatorTest, NormalisedTimeAdvancesWithScaledTimeByTheStateLength) {
  struct Case {
    const char* name;
    const char* state;  // JSON of the one state
    float timeScale;
    int frames;
    float normalized;  // hand-computed: frames / 60 × time scale / length
    float phase;
  };
  const Case cases[] = {
      {"half-second loop, 15 frames", R"({"name": "S", "length": 0.5})", 1, 15, 0.5f, 0.5f},
      {"third pass halfway", R"({"name": "S", "length": 0.5})", 1, 75, 2.5f, 0.5f},
      {"one-shot holds its last pose", R"({"name": "S", "length": 0.5, "loop": false})", 1, 45, 1.5f, 1.0f},
      {"half speed", R"({"name": "S", "length": 0.5})", 0.5f, 45, 0.75f, 0.75f},
      {"two-second state", R"({"name": "S", "length": 2})", 2, 30, 0.5f, 0.5f},
      {"time scale 0 freezes it", R"({"name": "S", "length": 0.5})", 0, 120, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Animator& model = StartWithTable(std::string(R"({"states": [)") + c.state + "]}");
    runtime().clock().SetTimeScale(c.timeScale);
    RunFrames(c.frames);
    EXPECT_TRUE(model.IsInState("S"));
    EXPECT_NEAR(model.CurrentState().normalizedTime, c.normalized, kTolerance);
    EXPECT_NEAR(model.CurrentState().phase(), c.phase, kTolerance);
  }
}

TEST_F(AnimatorTest, HalfSecondStatePassesPointNinetyNineOnFrameThirty) {
  Animator& model = StartWithTable(R"({"states": [{"name": "Kick", "length": 0.5}]})");
  int frames = 0;
  while (model.CurrentState().normalizedTime <= 0.99f && frames < 100) {
    RunFrames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 30);
}

TEST_F(AnimatorTest, TimeScaleZeroHoldsStateAndTransitionsUntilTimeRunsAgain) {
  Animator& soldier = StartSoldier();
  soldier.SetInteger("AnimState", 2);
  RunFrames(6);
  ASSERT_TRUE(soldier.IsInState("Run"));
  const float before = soldier.CurrentState().normalizedTime;

  runtime().clock().SetTimeScale(0);
  RunFrames(1);
  soldier.SetInteger("AnimState", 1);
  RunFrames(30);
  EXPECT_TRUE(soldier.IsInState("Run"));
  EXPECT_FLOAT_EQ(soldier.CurrentState().normalizedTime, before);

  runtime().clock().SetTimeScale(1);
  RunFrames(1);
  EXPECT_TRUE(soldier.IsInState("Walk"));
}

TEST_F(AnimatorTest, OneShotExitCarriesTheTimePastItsEndIntoTheNextState) {
  // 20 frames are 1/3 s: the 0.24 s flinch finishes inside frame 15 and the idle has played the
  // rest, 1/3 - 0.24 s of its 1 s, not just the 5 whole frames after the switch.
  Animator& model = StartWithTable(R"({"default": "Flinch", "states": [
      {"name": "Idle", "length": 1}, {"name": "Flinch", "length": 0.24, "loop": false, "exitTo": "Idle"}]})");
  EXPECT_TRUE(model.IsInState("Flinch"));
  RunFrames(20);
  EXPECT_TRUE(model.IsInState("Idle"));
  EXPECT_NEAR(model.CurrentState().normalizedTime, 1.0f / 3.0f - 0.24f, kTolerance);
}

TEST_F(AnimatorTest, PlayJumpsToAStateAtZeroAndIgnoresUnknownNames) {
  Animator& soldier = StartSoldier();
  RunFrames(10);
  soldier.Play("Run");
  EXPECT_TRUE(soldier.IsInState("Run"));
  EXPECT_EQ(soldier.CurrentState().normalizedTime, 0.0f);

  soldier.Play("Dance");
  EXPECT_TRUE(soldier.IsInState("Run"));
  EXPECT_TRUE(logs().Contains("Animator on 'Soldier': no state 'Dance' to play"));
}

TEST_F(AnimatorTest, CloneStartsInTheDefaultStateWithItsOwnParameters) {
  Animator& soldier = StartSoldier();
  soldier.SetInteger("AnimState", 2);
  RunFrames(5);
  engine::SceneObject* copy = runtime().Instantiate(*runtime().Find("Soldier"));
  auto* clone = copy->GetComponent<Animator>();
  EXPECT_TRUE(clone->IsInState("Idle"));
  EXPECT_EQ(clone->GetInteger("AnimState"), 0);

  clone->SetInteger("AnimState", 1);
  RunFrames(2);
  EXPECT_TRUE(clone->IsInState("Walk"));
  EXPECT_TRUE(soldier.IsInState("Run"));
}

TEST_F(AnimatorTest, AnUnsoundTableFailsTheSceneLoadNamingTheField) {
  struct Case {
    const char* field;
    const char* value;
    const char* problem;
  };
  const Case cases[] = {
      {"controller", R"({"states": [{"name": "Idle", "length": 1}], "transitions": [
          {"to": "Idle", "trigger": "Attack"}, {"from": "Idle", "to": "Jump", "integer": "AnimState", "equals": 1}]})",
       "transitions[1]: unknown state 'Jump' in \"to\""},
      {"controller", R"({"states": [{"name": "Idle", "length": 1}], "transitions": [
          {"from": "Swim", "to": "Idle", "trigger": "Attack"}]})",
       "transitions[0]: unknown state 'Swim' in \"from\""},
      {"controller", R"({"states": [{"name": "Hit", "length": 1, "loop": false, "exitTo": "Fall"}]})",
       "states[0]: unknown state 'Fall' in \"exitTo\""},
      {"controller", R"({"default": "Run", "states": [{"name": "Idle", "length": 1}]})",
       "unknown state 'Run' in \"default\""},
      {"controller", R"({"states": [{"name": "Idle", "length": 1}, {"name": "Idle", "length": 2}]})",
       "states[1]: a second state named 'Idle'"},
      {"controller", R"({"states": [{"name": "Idle", "length": 0}]})",
       "state 'Idle' needs a \"length\" above 0 seconds"},
      {"controller", R"({"states": [{"name": "Idle"}]})", "state 'Idle' needs a \"length\" in seconds"},
      {"controller", R"({"states": [{"name": "Idle", "length": 1, "exitTo": "Idle"}]})",
       "state 'Idle' loops, so it never finishes"},
      {"controller", R"({"states": [{"name": "Idle", "length": 1, "lenght": 2}]})", "states[0]: unknown key 'lenght'"},
      {"controller", R"({"states": [{"name": "Idle", "length": 1}], "transitions": [{"to": "Idle"}]})",
       "exactly one of \"trigger\" and \"integer\""},
      {"controller", R"({"states": [{"name": "Idle", "length": 1}], "transitions": [
          {"to": "Idle", "integer": "AnimState"}]})",
       "needs the value it \"equals\""},
      {"preset", R"("zombie")", "unknown preset 'zombie' (known: \"soldier\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    WriteScene("Bad", std::string(R"({"objects": [{"name": "Model", "components": [{"type": "Animator", ")") +
                          c.field + "\": " + c.value + "}]}]}");
    const std::string error = runtime().StartScene("Bad");
    EXPECT_NE(error.find("object 'Model', component 'Animator', field '" + std::string(c.field) + "'"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

}  // namespace
