#pragma once
// The table an animator plays: its states with their lengths, the state it starts in, and the
// transitions between states. Plain data, written in scene files as one field:
//
//   "controller": {
//     "default": "Idle",
//     "states": [ {"name": "Idle", "length": 2, "loop": true},
//                 {"name": "Attack", "length": 0.7, "loop": false, "exitTo": "Idle"} ],
//     "transitions": [ {"to": "Attack", "trigger": "Attack"},
//                      {"from": "Attack", "to": "Idle", "integer": "Mode", "equals": 0} ]
//   }
//
// The whole table is one field so that a transition naming a state the table lacks fails the
// scene load, like any other bad field, before the running scene is touched.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/core/field_codec.h"

namespace engine {

struct AnimatorState {
  std::string name;     // unique and non-empty within its table
  float length = 1;     // seconds one pass of the state takes; above 0
  bool loop = true;     // a looping state plays on; any other holds its last pose when it finishes
  std::string exitTo;   // non-looping states only: entered when this one finishes; "" holds the pose
};

enum class AnimatorCondition : int {
  IntegerEquals = 0,  // the integer parameter `parameter` equals `equals`
  Trigger = 1,        // the trigger `parameter` is set; taking the transition consumes it
};

struct AnimatorTransition {
  std::string from;  // the state it leaves; "" for any state
  std::string to;
  AnimatorCondition condition = AnimatorCondition::IntegerEquals;
  std::string parameter;  // the integer parameter or the trigger the condition reads
  int equals = 0;         // integer conditions only
};

struct AnimatorController {
  std::vector<AnimatorState> states;
  std::string defaultState;                     // "" for the first state
  std::vector<AnimatorTransition> transitions;  // tried in this order each frame
};

// Empty when the table is sound; otherwise the first problem, naming the entry ("transitions[2]:
// unknown state 'Jump' in \"to\"").
std::string CheckAnimatorController(const AnimatorController& controller);

// Named tables that scene files can give as "preset" instead of writing the table out. The
// engine registers none of its own: a game registers the tables of its models at start-up,
// before any scene loads. Registering a name again replaces its table. Safe to read from the
// loader's thread.
using AnimatorPresetFactory = AnimatorController (*)();
void RegisterAnimatorPreset(std::string name, AnimatorPresetFactory make);  // make: not null
// The table registered under `name`; nullopt for a name that has none.
std::optional<AnimatorController> AnimatorPreset(std::string_view name);
// Every registered name, sorted.
std::vector<std::string> AnimatorPresetNames();

// A scene field naming a registered table; "" names none.
struct AnimatorPresetName {
  std::string name;
  bool empty() const { return name.empty(); }
};

template <>
struct FieldCodec<AnimatorController> {
  static bool Decode(const nlohmann::json& j, AnimatorController& out, FieldContext& c);
  static nlohmann::json Encode(const AnimatorController& v);
  static void Copy(const AnimatorController& from, AnimatorController& to, const RefRemap&) { to = from; }
};

template <>
struct FieldCodec<AnimatorPresetName> {
  static bool Decode(const nlohmann::json& j, AnimatorPresetName& out, FieldContext& c);
  static nlohmann::json Encode(const AnimatorPresetName& v) { return v.name; }
  static void Copy(const AnimatorPresetName& from, AnimatorPresetName& to, const RefRemap&) { to = from; }
};

}  // namespace engine
