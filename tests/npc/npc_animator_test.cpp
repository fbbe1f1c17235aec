// The NPC models' animation table as scene files get it: the "npc" preset that the NPC package
// registers, driven by the agent's "AnimState" values and the "Attack" trigger.

#include <gtest/gtest.h>

#include "npc/npc_animator.h"
#include "npc/npc_components.h"
#include "platform/engine/animation/animator.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::Animator;

// Checks how the preset turns the agent's integer and trigger into playing states. StartModel
// writes a one-object scene, starts it and hands back its animator, so it has to run before
// anything else in a test. The tests then set a parameter, step whole frames and read the current
// state. Progress is expected as frames times kFrame over the length of the state.
class NpcAnimatorTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    npc::RegisterNpcComponents();
    EngineTest::SetUp();
  }

  Animator& StartModel() {
    WriteScene("Model", R"({"objects": [{"name": "Soldier", "components": [{"type": "Animator", "preset": "npc"}]}]})");
    Start("Model");
    return Get<Animator>("Soldier");
  }
};

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTolerance = 1e-4f;

TEST_F(NpcAnimatorTest, AnimStateSelectsEachPoseFromAnyState) {
  Animator& model = StartModel();
  EXPECT_TRUE(model.IsInState("Idle"));
  EXPECT_TRUE(engine::AnimatorPreset(npc::kNpcAnimatorPreset).has_value());

  struct Step {
    npc::AnimState value;
    const char* state;
    float length;
  };
  // The order makes each state get entered from two different ones: Walk from Idle and Run, Run
  // from Walk and Attack, Idle from Run and Attack, Attack from Idle and Walk.
  const Step steps[] = {{npc::kAnimWalk, "Walk", 1.0f},   {npc::kAnimRun, "Run", 0.6f},
                        {npc::kAnimIdle, "Idle", 2.0f},   {npc::kAnimAttack, "Attack", 0.7f},
                        {npc::kAnimRun, "Run", 0.6f},     {npc::kAnimWalk, "Walk", 1.0f},
                        {npc::kAnimAttack, "Attack", 0.7f}, {npc::kAnimIdle, "Idle", 2.0f}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.state);
    model.SetInteger(npc::kAnimStateParameter, step.value);
    RunFrames(1);
    EXPECT_TRUE(model.IsInState(step.state)) << "playing " << model.CurrentState().name;
    EXPECT_NEAR(model.CurrentState().normalizedTime, kFrame / step.length, kTolerance);
  }
}

TEST_F(NpcAnimatorTest, AttackTriggerRestartsTheShotAndTheShotReturnsToIdle) {
  Animator& model = StartModel();
  model.SetInteger(npc::kAnimStateParameter, npc::kAnimAttack);
  model.SetTrigger(npc::kAnimAttackTrigger);
  // 21 frames are 0.35 s, half of the 0.7 s shot. The integer stays at kAnimAttack throughout, so
  // the drop from 0.5 to about 0.024 below comes from the second trigger.
  RunFrames(21);
  ASSERT_TRUE(model.IsInState("Attack"));
  EXPECT_NEAR(model.CurrentState().normalizedTime, 21 * kFrame / 0.7f, kTolerance);
  model.SetTrigger(npc::kAnimAttackTrigger);
  RunFrames(1);
  EXPECT_NEAR(model.CurrentState().normalizedTime, kFrame / 0.7f, kTolerance) << "a new shot restarts";
  EXPECT_FALSE(model.IsTriggerSet(npc::kAnimAttackTrigger));

  // With no integer choosing a state, the 0.7 s shot (42 frames) ends in Idle.
  model.SetInteger(npc::kAnimStateParameter, -1);
  // Leaves the running shot, so that the 42 frames are counted from a new entry into Attack.
  model.Play("Idle");
  model.SetTrigger(npc::kAnimAttackTrigger);
  RunFrames(41);
  EXPECT_TRUE(model.IsInState("Attack"));
  RunFrames(1);
  EXPECT_TRUE(model.IsInState("Idle"));
}

}  // namespace
