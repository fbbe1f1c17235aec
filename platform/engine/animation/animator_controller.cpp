/*
 * Reads animator tables from JSON, checks them, writes them back, and keeps a registry of named
 * table factories. Decoding has two stages: the Decode helpers check the shape and key types of
 * each entry, then CheckAnimatorController checks what needs the whole table, such as names that
 * refer to other states. The registry is shared between threads behind one mutex, and scene fields
 * that name a preset are checked against it while they are decoded.
 */
#include "platform/engine/animation/animator_controller.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace engine {

namespace {

using nlohmann::json;

bool HasState(const AnimatorController& controller, const std::string& name) {
  for (const AnimatorState& state : controller.states) {
    if (state.name == name) return true;
  }
  return false;
}

std::string Entry(const char* list, size_t index) { return std::string(list) + "[" + std::to_string(index) + "]"; }

// Scene-file entries are small objects; a misspelt key would otherwise be dropped unnoticed.
bool OnlyKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& where, FieldContext& c) {
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* name : allowed) known = known || key == name;
    if (!known) return c.Fail(where + ": unknown key '" + key + "'");
  }
  return true;
}

// A missing key counts as success and leaves `out` at its default, so callers test for required
// keys themselves. An empty string also passes; where a name must not be empty,
// CheckAnimatorController refuses it later.
bool ReadString(const json& j, const char* key, std::string& out, const std::string& where, FieldContext& c) {
  if (!j.contains(key)) return true;
  if (!j[key].is_string()) return c.Fail(where + ": \"" + key + "\" must be a string");
  out = j[key].get<std::string>();
  return true;
}

bool DecodeState(const json& j, AnimatorState& out, const std::string& where, FieldContext& c) {
  if (!j.is_object()) return c.Fail(where + ": expected {\"name\": ..., \"length\": seconds}");
  if (!OnlyKeys(j, {"name", "length", "loop", "exitTo"}, where, c)) return false;
  if (!j.contains("name")) return c.Fail(where + ": a state needs a \"name\"");
  // The name is read before the length so that the next message can quote it.
  if (!ReadString(j, "name", out.name, where, c)) return false;
  if (!j.contains("length")) return c.Fail(where + ": state '" + out.name + "' needs a \"length\" in seconds");
  if (!j["length"].is_number()) return c.Fail(where + ": \"length\" must be a number of seconds");
  // Only the type is checked here. The range is left to CheckAnimatorController, which sees the
  // value after narrowing: 1e-50 becomes 0 as a float and is refused there.
  out.length = j["length"].get<float>();
  // Left out, "loop" stays true. A state with an "exitTo" must therefore say "loop": false, or the
  // table check refuses it as a looping state that cannot finish.
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) return c.Fail(where + ": \"loop\" must be true or false");
    out.loop = j["loop"].get<bool>();
  }
  return ReadString(j, "exitTo", out.exitTo, where, c);
}

bool DecodeTransition(const json& j, AnimatorTransition& out, const std::string& where, FieldContext& c) {
  const char* expected = ": expected {\"to\": state, \"trigger\": name} or {\"to\": state, \"integer\": name, \"equals\": n}";
  if (!j.is_object()) return c.Fail(where + expected);
  if (!OnlyKeys(j, {"from", "to", "trigger", "integer", "equals"}, where, c)) return false;
  if (!ReadString(j, "from", out.from, where, c)) return false;
  if (!j.contains("to")) return c.Fail(where + ": a transition needs a \"to\" state");
  if (!ReadString(j, "to", out.to, where, c)) return false;
  const bool byTrigger = j.contains("trigger");
  const bool byInteger = j.contains("integer");
  // Equal flags mean that both keys are present or neither is, and both cases are refused.
  if (byTrigger == byInteger) return c.Fail(where + ": a transition needs exactly one of \"trigger\" and \"integer\"");
  if (byTrigger) {
    // Refused instead of ignored, since a trigger condition would never read the number.
    if (j.contains("equals")) return c.Fail(where + ": \"equals\" belongs to an \"integer\" condition");
    out.condition = AnimatorCondition::Trigger;
    return ReadString(j, "trigger", out.parameter, where, c);
  }
  out.condition = AnimatorCondition::IntegerEquals;
  if (!ReadString(j, "integer", out.parameter, where, c)) return false;
  if (!j.contains("equals")) return c.Fail(where + ": an \"integer\" condition needs the value it \"equals\"");
  if (!FieldCodec<int>::Decode(j["equals"], out.equals, c)) {
    // The integer codec does not know which entry it is reading, so the place is put in front of
    // its message.
    c.error = where + ": \"equals\": " + c.error;
    return false;
  }
  return true;
}

// The registered tables. The loader's thread reads them while a scene's fields are decoded.
struct PresetTable {
  std::shared_mutex mutex;
  // The transparent comparison lets find take a string_view without building a string.
  std::map<std::string, AnimatorPresetFactory, std::less<>> byName;
};

// Built on first use, so registering works even from another file's static initialiser, whatever
// the order those run in.
PresetTable& Presets() {
  static PresetTable table;
  return table;
}

// Takes the shared lock through AnimatorPresetNames, so it must not be called while the registry's
// mutex is held.
std::string KnownPresets() {
  std::string known;
  for (const std::string& name : AnimatorPresetNames()) known += (known.empty() ? "\"" : ", \"") + name + "\"";
  return known.empty() ? "none are registered" : "known: " + known;
}

}  // namespace

// Checks states first, then the default, then transitions, and stops at the first problem. A table
// with no states, no default and no transitions passes, and Animator then simply plays nothing.
// Animator relies on these rules: it divides by the length and uses the state indices it looks up
// without testing them again.
std::string CheckAnimatorController(const AnimatorController& controller) {
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < controller.states.size(); ++i) {
    const AnimatorState& state = controller.states[i];
    const std::string where = Entry("states", i);
    if (state.name.empty()) return where + ": a state needs a non-empty \"name\"";
    if (!seen.insert(state.name).second) return where + ": a second state named '" + state.name + "'";
    // The negated comparison catches NaN as well as zero and negative lengths; infinity passes it
    // and is caught by isfinite.
    if (!(state.length > 0) || !std::isfinite(state.length)) {
      return where + ": state '" + state.name + "' needs a \"length\" above 0 seconds";
    }
    if (!state.exitTo.empty()) {
      if (state.loop) return where + ": state '" + state.name + "' loops, so it never finishes to leave by \"exitTo\"";
      // Searches the whole list and not just `seen`, so an exit may name a state that comes later,
      // or the state itself.
      if (!HasState(controller, state.exitTo)) return where + ": unknown state '" + state.exitTo + "' in \"exitTo\"";
    }
  }
  if (!controller.defaultState.empty() && !HasState(controller, controller.defaultState)) {
    return "unknown state '" + controller.defaultState + "' in \"default\"";
  }
  for (size_t i = 0; i < controller.transitions.size(); ++i) {
    const AnimatorTransition& transition = controller.transitions[i];
    const std::string where = Entry("transitions", i);
    if (!transition.from.empty() && !HasState(controller, transition.from)) {
      return where + ": unknown state '" + transition.from + "' in \"from\"";
    }
    // An empty "to" fails here too, because the loop above let no state have an empty name.
    if (!HasState(controller, transition.to)) return where + ": unknown state '" + transition.to + "' in \"to\"";
    if (transition.parameter.empty()) return where + ": the condition needs a parameter name";
  }
  return {};
}

void RegisterAnimatorPreset(std::string name, AnimatorPresetFactory make) {
  PresetTable& presets = Presets();
  std::unique_lock lock(presets.mutex);
  // Only the factory is stored; it runs at each lookup, not at registration.
  presets.byName[std::move(name)] = make;
}

std::optional<AnimatorController> AnimatorPreset(std::string_view name) {
  PresetTable& presets = Presets();
  AnimatorPresetFactory make = nullptr;
  {
    std::shared_lock lock(presets.mutex);
    auto found = presets.byName.find(name);
    if (found == presets.byName.end()) return std::nullopt;
    // The pointer is copied out so that the factory runs after the lock is released. A slow
    // factory then blocks nobody, and one that uses the registry itself cannot deadlock on this
    // mutex.
    make = found->second;
  }
  return make();
}

std::vector<std::string> AnimatorPresetNames() {
  PresetTable& presets = Presets();
  std::shared_lock lock(presets.mutex);
  std::vector<std::string> names;
  // The map iterates in key order, which gives the sorted result. The names are copied, so the
  // caller needs no lock to use them.
  for (const auto& entry : presets.byName) names.push_back(entry.first);
  return names;
}

bool FieldCodec<AnimatorController>::Decode(const json& j, AnimatorController& out, FieldContext& c) {
  if (!j.is_object()) return c.Fail("expected {\"states\": [...], \"transitions\": [...]}");
  if (!OnlyKeys(j, {"default", "states", "transitions"}, "the table", c)) return false;
  // Filled apart from `out`, which is assigned only once the whole table has passed, so a failed
  // decode leaves the caller's table as it was.
  AnimatorController controller;
  if (!ReadString(j, "default", controller.defaultState, "the table", c)) return false;
  if (j.contains("states")) {
    if (!j["states"].is_array()) return c.Fail("\"states\" must be an array");
    // Resizing creates entries with their default values, which is what keys absent from the JSON
    // keep.
    controller.states.resize(j["states"].size());
    for (size_t i = 0; i < controller.states.size(); ++i) {
      if (!DecodeState(j["states"][i], controller.states[i], Entry("states", i), c)) return false;
    }
  }
  if (j.contains("transitions")) {
    if (!j["transitions"].is_array()) return c.Fail("\"transitions\" must be an array");
    controller.transitions.resize(j["transitions"].size());
    for (size_t i = 0; i < controller.transitions.size(); ++i) {
      if (!DecodeTransition(j["transitions"][i], controller.transitions[i], Entry("transitions", i), c)) return false;
    }
  }
  if (std::string problem = CheckAnimatorController(controller); !problem.empty()) return c.Fail(std::move(problem));
  out = std::move(controller);
  return true;
}

// Writes a form that Decode accepts: optional names are left out when empty, and each transition
// gets the keys of its own condition only, since "equals" beside "trigger" would be refused.
// Lengths survive the trip: 0.7f is stored as the double 0.69999998..., which narrows back to the
// same float.
json FieldCodec<AnimatorController>::Encode(const AnimatorController& v) {
  json states = json::array();
  for (const AnimatorState& state : v.states) {
    json entry = {{"name", state.name}, {"length", state.length}, {"loop", state.loop}};
    if (!state.exitTo.empty()) entry["exitTo"] = state.exitTo;
    states.push_back(std::move(entry));
  }
  json transitions = json::array();
  for (const AnimatorTransition& transition : v.transitions) {
    json entry = {{"to", transition.to}};
    if (!transition.from.empty()) entry["from"] = transition.from;
    if (transition.condition == AnimatorCondition::Trigger) {
      entry["trigger"] = transition.parameter;
    } else {
      entry["integer"] = transition.parameter;
      entry["equals"] = transition.equals;
    }
    transitions.push_back(std::move(entry));
  }
  json table = {{"states", std::move(states)}, {"transitions", std::move(transitions)}};
  if (!v.defaultState.empty()) table["default"] = v.defaultState;
  return table;
}

bool FieldCodec<AnimatorPresetName>::Decode(const json& j, AnimatorPresetName& out, FieldContext& c) {
  if (!j.is_string()) return c.Fail("expected the name of a preset");
  std::string name = j.get<std::string>();
  // The lookup builds the table just to learn whether the name exists. Names are never removed
  // from the registry, so one accepted here still resolves when Animator::OnCreated dereferences
  // the result without a test.
  if (!name.empty() && !AnimatorPreset(name)) return c.Fail("unknown preset '" + name + "' (" + KnownPresets() + ")");
  out.name = std::move(name);
  return true;
}

}  // namespace engine
