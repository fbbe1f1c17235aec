#pragma once
// How each kind of scene field is read from a scene file, written back and copied when an
// object is cloned. A failed decode says what was expected in `context.error`.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/core/handle.h"
#include "platform/engine/math/math.h"

namespace engine {

class SceneObject;
class Component;

// Resolves object paths while a scene is read. On the loader's thread only the path is checked
// (resolving() is false and out stays null); on the main thread the object is returned.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  virtual bool resolving() const = 0;
  virtual bool ResolveObject(const std::string& path, SceneObject*& out) = 0;

  bool Fail(std::string message) {
    error = std::move(message);
    return false;
  }
  std::string error;
};

// Original object -> its clone, for references inside a cloned subtree.
struct RefRemap {
  std::unordered_map<const Object*, Object*> targets;
  Object* Map(Object* original) const {
    auto found = targets.find(original);
    return found == targets.end() ? original : found->second;
  }
};

// Out-of-line helpers so this header needs no complete scene types.
std::string ObjectPathOf(const Object* target);
Component* FirstComponentOn(SceneObject* object, bool (*matches)(Component*));

template <class V, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static bool Decode(const nlohmann::json& j, bool& out, FieldContext& c) {
    if (!j.is_boolean()) return c.Fail("expected true or false");
    out = j.get<bool>();
    return true;
  }
  static nlohmann::json Encode(bool v) { return v; }
  static void Copy(bool from, bool& to, const RefRemap&) { to = from; }
};

// "out of range (-2147483648 to 2147483647)", for a number the field's type cannot hold.
template <class N>
std::string OutOfRange() {
  auto text = [](auto v) {
    if constexpr (std::is_floating_point_v<N>) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
      return std::string(buffer);
    } else {
      return std::to_string(v);
    }
  };
  return "number out of range (" + text(std::numeric_limits<N>::lowest()) + " to " +
         text(std::numeric_limits<N>::max()) + ")";
}

template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static bool Decode(const nlohmann::json& j, I& out, FieldContext& c) {
    if (!j.is_number_integer()) return c.Fail("expected a whole number");
    if (j.is_number_unsigned()) {
      auto v = j.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<I>::max())) return c.Fail(OutOfRange<I>());
      out = static_cast<I>(v);
      return true;
    }
    auto v = j.get<int64_t>();
    if (v < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
        (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<I>::max()))) {
      return c.Fail(OutOfRange<I>());
    }
    out = static_cast<I>(v);
    return true;
  }
  static nlohmann::json Encode(I v) { return v; }
  static void Copy(I from, I& to, const RefRemap&) { to = from; }
};

// An enum a scene file may set declares its values once, beside the enum, as the first and
// last of a run of consecutive values; the codec refuses anything outside it:
//
//   constexpr engine::EnumValues<LightType> SceneValuesOf(LightType) {
//     return {LightType::Directional, LightType::Spot};
//   }
//
// (found by argument-dependent lookup, so it lives in the enum's own namespace).
template <class E>
struct EnumValues {
  E first;
  E last;
};

template <class E>
concept DeclaresSceneValues = std::is_enum_v<E> && requires(E e) {
  { SceneValuesOf(e) } -> std::same_as<EnumValues<E>>;
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  using U = std::underlying_type_t<E>;
  static bool Decode(const nlohmann::json& j, E& out, FieldContext& c) {
    static_assert(DeclaresSceneValues<E>,
                  "an enum field needs its values declared: constexpr EnumValues<E> SceneValuesOf(E)");
    constexpr EnumValues<E> values = SceneValuesOf(E{});
    constexpr U first = static_cast<U>(values.first);
    constexpr U last = static_cast<U>(values.last);
    static_assert(first <= last);
    U raw{};
    if (!FieldCodec<U>::Decode(j, raw, c) || raw < first || raw > last) {
      return c.Fail("expected one of the values " + std::to_string(first) + " to " + std::to_string(last));
    }
    out = static_cast<E>(raw);
    return true;
  }
  static nlohmann::json Encode(E v) { return static_cast<U>(v); }
  static void Copy(E from, E& to, const RefRemap&) { to = from; }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static bool Decode(const nlohmann::json& j, F& out, FieldContext& c) {
    if (!j.is_number()) return c.Fail("expected a number");
    // Past the type's range the conversion would give infinity, which spreads through every
    // sum it touches (a collider of infinite size is silently not made).
    const double v = j.get<double>();
    if (!std::isfinite(v)) return c.Fail("expected a finite number");
    if (v < static_cast<double>(std::numeric_limits<F>::lowest()) ||
        v > static_cast<double>(std::numeric_limits<F>::max())) {
      return c.Fail(OutOfRange<F>());
    }
    out = static_cast<F>(v);
    return true;
  }
  static nlohmann::json Encode(F v) { return v; }
  static void Copy(F from, F& to, const RefRemap&) { to = from; }
};

template <>
struct FieldCodec<std::string> {
  static bool Decode(const nlohmann::json& j, std::string& out, FieldContext& c) {
    if (!j.is_string()) return c.Fail("expected a string");
    out = j.get<std::string>();
    return true;
  }
  static nlohmann::json Encode(const std::string& v) { return v; }
  static void Copy(const std::string& from, std::string& to, const RefRemap&) { to = from; }
};

// Vectors are arrays of numbers: [x, y] or [x, y, z] or [x, y, z, w].
template <int N>
bool DecodeFloats(const nlohmann::json& j, float (&out)[N], int minimum, FieldContext& c) {
  const std::string expected = "expected an array of " + std::to_string(N) + " numbers";
  if (!j.is_array() || static_cast<int>(j.size()) < minimum || static_cast<int>(j.size()) > N) {
    return c.Fail(expected);
  }
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return c.Fail(expected);
    if (!FieldCodec<float>::Decode(j[i], out[i], c)) {
      c.error = "element " + std::to_string(i) + ": " + c.error;
      return false;
    }
  }
  return true;
}

template <>
struct FieldCodec<Vec2> {
  static bool Decode(const nlohmann::json& j, Vec2& out, FieldContext& c) {
    float v[2] = {0, 0};
    if (!DecodeFloats<2>(j, v, 2, c)) return false;
    out = Vec2(v[0], v[1]);
    return true;
  }
  static nlohmann::json Encode(const Vec2& v) { return {v.x, v.y}; }
  static void Copy(const Vec2& from, Vec2& to, const RefRemap&) { to = from; }
};

template <>
struct FieldCodec<Vec3> {
  static bool Decode(const nlohmann::json& j, Vec3& out, FieldContext& c) {
    float v[3] = {0, 0, 0};
    if (!DecodeFloats<3>(j, v, 3, c)) return false;
    out = Vec3(v[0], v[1], v[2]);
    return true;
  }
  static nlohmann::json Encode(const Vec3& v) { return {v.x, v.y, v.z}; }
  static void Copy(const Vec3& from, Vec3& to, const RefRemap&) { to = from; }
};

// Rotations are written as Euler angles in degrees: [pitch, yaw, roll].
template <>
struct FieldCodec<Quat> {
  static bool Decode(const nlohmann::json& j, Quat& out, FieldContext& c) {
    float v[3] = {0, 0, 0};
    if (!DecodeFloats<3>(j, v, 3, c)) return false;
    out = Euler(v[0], v[1], v[2]);
    return true;
  }
  static nlohmann::json Encode(const Quat& q) {
    Vec3 e = EulerAngles(q);
    return {e.x, e.y, e.z};
  }
  static void Copy(const Quat& from, Quat& to, const RefRemap&) { to = from; }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
bool DecodeColor(const nlohmann::json& j, Color& out, FieldContext& c);

template <>
struct FieldCodec<Color> {
  static bool Decode(const nlohmann::json& j, Color& out, FieldContext& c) { return DecodeColor(j, out, c); }
  static nlohmann::json Encode(const Color& v) { return {v.r, v.g, v.b, v.a}; }
  static void Copy(const Color& from, Color& to, const RefRemap&) { to = from; }
};

// A reference is the path of an object from the scene root ("Canvas/PausePanel"), or null. A
// reference to a component names the object that carries it.
template <class T>
struct FieldCodec<Ref<T>> {
  static bool Decode(const nlohmann::json& j, Ref<T>& out, FieldContext& c) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
      out = nullptr;
      return true;
    }
    if (!j.is_string()) return c.Fail("expected an object path or null");
    SceneObject* object = nullptr;
    if (!c.ResolveObject(j.get<std::string>(), object)) return false;
    if (!c.resolving()) return true;
    if constexpr (std::is_same_v<T, SceneObject>) {
      out = object;
    } else {
      Component* found = FirstComponentOn(object, [](Component* any) { return dynamic_cast<T*>(any) != nullptr; });
      if (!found) return c.Fail("object '" + j.get<std::string>() + "' has no component of the referenced kind");
      out = dynamic_cast<T*>(found);
    }
    return true;
  }
  static nlohmann::json Encode(const Ref<T>& v) {
    if (!v) return nullptr;
    return ObjectPathOf(v.get());
  }
  static void Copy(const Ref<T>& from, Ref<T>& to, const RefRemap& remap) {
    to = static_cast<T*>(remap.Map(from.get()));
  }
};

template <class V>
struct FieldCodec<std::vector<V>> {
  static bool Decode(const nlohmann::json& j, std::vector<V>& out, FieldContext& c) {
    if (!j.is_array()) return c.Fail("expected an array");
    std::vector<V> values(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      if (!FieldCodec<V>::Decode(j[i], values[i], c)) {
        c.error = "element " + std::to_string(i) + ": " + c.error;
        return false;
      }
    }
    out = std::move(values);
    return true;
  }
  static nlohmann::json Encode(const std::vector<V>& v) {
    nlohmann::json array = nlohmann::json::array();
    for (const V& element : v) array.push_back(FieldCodec<V>::Encode(element));
    return array;
  }
  static void Copy(const std::vector<V>& from, std::vector<V>& to, const RefRemap& remap) {
    to.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) FieldCodec<V>::Copy(from[i], to[i], remap);
  }
};

// A field option for Describe: the value is a size (an extent, radius, height or range), so it
// and every component of it must be zero or more.
//   d.Field("size", &BoxCollider::size, kNonNegative);
struct NonNegative {};
inline constexpr NonNegative kNonNegative{};

template <class V>
concept NonNegativeCheckable = (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) ||
                               std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3>;

template <NonNegativeCheckable V>
bool CheckNonNegative(const V& value, FieldContext& c) {
  bool ok = true;
  if constexpr (std::is_arithmetic_v<V>) {
    ok = value >= V{0};
  } else {
    for (int i = 0; i < V::length(); ++i) ok = ok && value[i] >= 0.0f;
  }
  return ok || c.Fail("must be zero or more (a size)");
}

// A control's call of an operation on a component elsewhere in the scene, by name:
//   {"target": "Clock", "component": "Countdown", "operation": "AddSeconds", "argument": 30}
// "component" may be left out (the first component with that operation answers); "argument"
// is for operations that take an integer.
struct OperationBinding {
  Ref<SceneObject> target;
  std::string component;
  std::string operation;
  int argument = 0;
};

template <>
struct FieldCodec<OperationBinding> {
  static bool Decode(const nlohmann::json& j, OperationBinding& out, FieldContext& c);
  static nlohmann::json Encode(const OperationBinding& v);
  static void Copy(const OperationBinding& from, OperationBinding& to, const RefRemap& remap);
};

}  // namespace engine
