#include "platform/engine/animation/animator.h"

#include "platform/engine/animation/reactions.h"

#include <algorithm>
#include <cmath>

namespace engine {

float AnimatorStateInfo::phase() const {
  if (!loop) return std::clamp(normalizedTime, 0.0f, 1.0f);
  return normalizedTime - std::floor(normalizedTime);
}

void Animator::Describe(Describer<Animator>& d) {
  d.Field("preset", &Animator::preset_);
  d.Field("controller", &Animator::controller_);
}

void Animator::OnCreated() {
  if (!preset_.empty()) {
    if (controller_.states.empty()) {
      active_ = *AnimatorPreset(preset_.name);  // the field's codec admits registered names only
    } else {
      runtime().log().Warning("Animator on '" + object().path() + "': both \"preset\" and \"controller\" are set; " +
                              "the controller is played");
      active_ = controller_;
    }
  } else {
    active_ = controller_;
  }
  Build();
}

bool Animator::SetController(AnimatorController controller) {
  if (std::string problem = CheckAnimatorController(controller); !problem.empty()) {
    runtime().log().Error("Animator on '" + object().path() + "': table refused: " + problem);
    return false;
  }
  // Both scene fields are rewritten to match, so OnCreated run on a copy of them picks this table
  // and not the old preset. The copy into controller_ comes before the move that empties the
  // argument.
  preset_ = {};
  controller_ = controller;
  active_ = std::move(controller);
  Build();
  return true;
}

// Turns the table's names into indices once, so a frame compares numbers only.
void Animator::Build() {
  states_.clear();
  for (const AnimatorState& state : active_.states) {
    StateSlot slot;
    slot.length = state.length;
    slot.loop = state.loop;
    slot.exit = state.exitTo.empty() ? -1 : FindState(state.exitTo);
    states_.push_back(slot);
  }
  transitions_.clear();
  for (const AnimatorTransition& transition : active_.transitions) {
    TransitionSlot slot;
    slot.from = transition.from.empty() ? -1 : FindState(transition.from);
    slot.to = FindState(transition.to);
    slot.byTrigger = transition.condition == AnimatorCondition::Trigger;
    // Looking a parameter up adds it when it is new. integers_ and triggers_ are not cleared by a
    // rebuild, which is how values outlive a table change.
    slot.parameter = slot.byTrigger ? TriggerSlot(transition.parameter) : IntegerSlot(transition.parameter);
    slot.equals = transition.equals;
    transitions_.push_back(slot);
  }
  // Stays -1 for a table without states; Step and CurrentState test for it before they index
  // states_.
  current_ = -1;
  settled_ = false;
  if (!states_.empty()) Enter(active_.defaultState.empty() ? 0 : FindState(active_.defaultState));
}

void Animator::OnLateUpdate() { Step(runtime().clock().deltaTime()); }

void Animator::Step(float seconds) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative times.
  if (current_ < 0 || !(seconds > 0)) return;
  // A taken transition leaves settled_ false, so the next step looks again from the new state. The
  // frame's time is added afterwards and counts for the state just entered: a 0.1 second frame
  // leaves it at 0.1, not 0.
  if (!settled_) settled_ = !TakeTransition();
  timeInState_ += seconds;
  FollowExits();
}

bool Animator::TakeTransition() {
  for (const TransitionSlot& transition : transitions_) {
    // Tested before the trigger is touched, so a trigger meant for another state stays set until
    // that state plays.
    if (transition.from >= 0 && transition.from != current_) continue;
    if (transition.byTrigger) {
      TriggerParameter& trigger = triggers_[static_cast<size_t>(transition.parameter)];
      if (!trigger.set) continue;
      // Consumed here, so of several transitions on one trigger only the first that fits is taken.
      trigger.set = false;
      Enter(transition.to);
      return true;
    }
    // An integer that still selects the playing state must not hold it at time 0.
    if (transition.to == current_) continue;
    if (integers_[static_cast<size_t>(transition.parameter)].value != transition.equals) continue;
    Enter(transition.to);
    return true;
  }
  return false;
}

// The time past the end carries into the next state, so a chain of one-shots keeps to the clock.
void Animator::FollowExits() {
  // The hop limit ends a ring of one-shots within a long frame. With two states of 0.1 seconds
  // that exit to each other, a 1 second step from time 0 makes two hops and stops with 0.8 seconds
  // still carried.
  for (size_t hops = 0; hops < states_.size(); ++hops) {
    const StateSlot& state = states_[static_cast<size_t>(current_)];
    if (state.loop || state.exit < 0 || timeInState_ < state.length) return;
    // Taken before Enter sets the time to 0. A 0.7 second state at 0.75 hands on 0.05.
    const double carried = timeInState_ - state.length;
    Enter(state.exit);
    timeInState_ = carried;
  }
}

void Animator::Enter(int state) {
  // What can be taken depends on the playing state, so each change of state calls for a new look
  // at the transitions.
  settled_ = false;
  current_ = state;
  timeInState_ = 0;
}

AnimatorStateInfo Animator::CurrentState() const {
  AnimatorStateInfo info;
  if (current_ < 0) return info;
  const StateSlot& state = states_[static_cast<size_t>(current_)];
  info.name = active_.states[static_cast<size_t>(current_)].name;
  info.length = state.length;
  info.loop = state.loop;
  info.normalizedTime = static_cast<float>(timeInState_ / state.length);
  return info;
}

void Animator::Play(std::string_view state) {
  const int found = FindState(state);
  if (found < 0) {
    runtime().log().Warning("Animator on '" + object().path() + "': no state '" + std::string(state) + "' to play");
    return;
  }
  Enter(found);
}

int Animator::FindState(std::string_view name) const {
  for (size_t i = 0; i < active_.states.size(); ++i) {
    if (active_.states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int Animator::GetInteger(std::string_view name) const {
  for (const IntegerParameter& parameter : integers_) {
    if (parameter.name == name) return parameter.value;
  }
  return 0;
}

void Animator::SetInteger(std::string_view name, int value) {
  // An unknown name gets a slot even if no transition reads it, so a table set later finds the
  // value. The reference is good only until the next slot is added, as the vector may reallocate.
  int& held = integers_[static_cast<size_t>(IntegerSlot(name))].value;
  // NPCs set their state every frame; the same value again cannot make a transition takeable.
  if (held == value) return;
  held = value;
  settled_ = false;
}

void Animator::SetTrigger(std::string_view name) {
  settled_ = false;
  triggers_[static_cast<size_t>(TriggerSlot(name))].set = true;
}

void Animator::ResetTrigger(std::string_view name) {
  settled_ = false;
  for (TriggerParameter& trigger : triggers_) {
    if (trigger.name == name) trigger.set = false;
  }
}

bool Animator::IsTriggerSet(std::string_view name) const {
  for (const TriggerParameter& trigger : triggers_) {
    if (trigger.name == name) return trigger.set;
  }
  return false;
}

int Animator::IntegerSlot(std::string_view name) {
  for (size_t i = 0; i < integers_.size(); ++i) {
    if (integers_[i].name == name) return static_cast<int>(i);
  }
  // Slots are appended and not removed or reordered, because TransitionSlot holds their indices.
  integers_.push_back({std::string(name), 0});
  return static_cast<int>(integers_.size() - 1);
}

int Animator::TriggerSlot(std::string_view name) {
  for (size_t i = 0; i < triggers_.size(); ++i) {
    if (triggers_[i].name == name) return static_cast<int>(i);
  }
  triggers_.push_back({std::string(name), false});
  return static_cast<int>(triggers_.size() - 1);
}

void RegisterAnimationComponents() {
  TypeRegistry::Instance().Register<Animator>("Animator");
  TypeRegistry::Instance().Register<Reactions>("Reactions");
}

}  // namespace engine
