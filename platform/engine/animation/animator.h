#pragma once
// The animation controller of a model. It plays one state at a time (layer 0, the only layer)
// from its table, moves between states on integer parameters and triggers, and reports the
// state it plays and how far it has got. The renderer poses models procedurally from that
// report; there are no skeletons or clips.
//
// Scene fields:
//   "preset": "name"          a table the game registered (see RegisterAnimatorPreset)
//   "controller": { ... }     a table of the scene's own (see animator_controller.h)
// Give one of them. When a scene gives both, the controller is played and one warning says so.
//
// Each frame, after the routines and delayed calls (so parameters they set count in the same
// frame), the animator takes the first transition in table order whose state and condition
// hold, then advances the state by the frame's scaled time, then follows a finished
// non-looping state's exit. A transition into the state already playing is skipped, except by a
// trigger, which restarts it. At time scale 0 the animator is frozen: no time passes and no
// transition is taken; parameters and triggers set meanwhile act when time runs again.
//
// The state and the parameters are kept while the component is disabled. A clone starts afresh
// in its table's default state with every parameter at 0.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/animation/animator_controller.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace engine {

// The state the animator plays, as the game and the renderer read it. `name` points into the
// animator's table and stays valid until the table is replaced.
struct AnimatorStateInfo {
  std::string_view name;  // "" while the animator has no states
  float length = 0;       // seconds one pass takes
  bool loop = false;
  // Seconds in the state / length. It keeps growing: for a loop 2.5 is the third pass halfway;
  // a finished non-looping state that holds its last pose reads above 1.
  float normalizedTime = 0;

  bool IsName(std::string_view state) const { return !name.empty() && name == state; }
  // Where the pose is within one pass, 0..1: the fraction of the current loop, or the clamped
  // progress of a non-looping state.
  float phase() const;
};

class Animator : public Component {
 public:
  // Replaces the table and enters its default state at time 0; parameters keep their values.
  // False (with one error line, table unchanged) when the table is unsound.
  bool SetController(AnimatorController controller);
  // The table being played (the preset's when the scene named one).
  const AnimatorController& controller() const { return active_; }

  // A parameter never set reads 0.
  int GetInteger(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  // Stays set until a transition that uses it is taken, or it is reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  AnimatorStateInfo CurrentState() const;
  bool IsInState(std::string_view state) const { return CurrentState().IsName(state); }
  // Jumps to the state at time 0 now. An unknown name leaves the state as it is (one warning).
  void Play(std::string_view state);

  static void Describe(Describer<Animator>& d);

 protected:
  void OnCreated() override;
  void OnLateUpdate() override;

 private:
  struct StateSlot {
    float length = 1;
    bool loop = true;
    int exit = -1;  // state index entered when a non-looping state finishes; -1 holds the pose
  };
  struct TransitionSlot {
    int from = -1;  // -1 for any state
    int to = 0;
    bool byTrigger = false;
    int parameter = 0;  // index into integers_ or triggers_
    int equals = 0;
  };
  struct IntegerParameter {
    std::string name;
    int value = 0;
  };
  struct TriggerParameter {
    std::string name;
    bool set = false;
  };

  void Build();
  void Step(float seconds);
  bool TakeTransition();
  void FollowExits();
  void Enter(int state);
  int FindState(std::string_view name) const;
  int IntegerSlot(std::string_view name);
  int TriggerSlot(std::string_view name);

  // Scene fields.
  AnimatorPresetName preset_;
  AnimatorController controller_;

  AnimatorController active_;
  std::vector<StateSlot> states_;
  std::vector<TransitionSlot> transitions_;
  std::vector<IntegerParameter> integers_;
  std::vector<TriggerParameter> triggers_;
  int current_ = -1;
  // No transition could be taken at the last step, and neither the state nor a parameter has
  // changed since: the next step need not look again (most animators sit in one state).
  bool settled_ = false;
  double timeInState_ = 0;  // seconds; double so a long idle loop keeps its precision
};

void RegisterAnimationComponents();

}  // namespace engine
