/*
 * Holds the parts of field decoding that need complete scene types or the type registry: object
 * paths, colours and operation bindings. A binding may be decoded in two modes, chosen by the
 * context: one checks the JSON and the path, the other also finds the target object and confirms
 * that it offers the operation. Decoders write their output only on success.
 */
#include "platform/engine/core/field_codec.h"

#include <cctype>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/scene_object.h"

namespace engine {

std::string ObjectPathOf(const Object* target) {
  // A null target fails both casts and gives an empty path, as does an object of any other kind.
  if (auto* object = dynamic_cast<const SceneObject*>(target)) return object->path();
  if (auto* component = dynamic_cast<const Component*>(target)) return component->object().path();
  return {};
}

Component* FirstComponentOn(SceneObject* object, bool (*matches)(Component*)) {
  if (!object) return nullptr;
  for (const auto& component : object->components()) {
    if (matches(component.get())) return component.get();
  }
  return nullptr;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

bool DecodeColor(const nlohmann::json& j, Color& out, FieldContext& c) {
  const char* expected = "expected a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB\"";
  if (j.is_string()) {
    std::string text = j.get<std::string>();
    if (text.size() != 7 && text.size() != 9) return c.Fail(expected);
    if (text[0] != '#') return c.Fail(expected);
    float channels[4] = {1, 1, 1, 1};
    // Each pair of digits fills one channel: in "#FF8000" the green pair 80 is 8 * 16 + 0 = 128,
    // giving 128 / 255, about 0.502. Seven characters leave alpha at 1; nine set it.
    for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
      int high = HexDigit(text[i]);
      int low = HexDigit(text[i + 1]);
      if (high < 0 || low < 0) return c.Fail(expected);
      channels[k] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = Color{channels[0], channels[1], channels[2], channels[3]};
    return true;
  }
  float v[4] = {1, 1, 1, 1};
  // Three numbers are enough, leaving alpha at 1. Values outside 0..1 are accepted as they are,
  // and the message naming a bad element is replaced by the general one.
  if (!DecodeFloats<4>(j, v, 3, c)) return c.Fail(expected);
  out = Color{v[0], v[1], v[2], v[3]};
  return true;
}

namespace {
bool HasOperation(const Component& component, const std::string& typeName, const std::string& operation) {
  const TypeInfo* type = component.typeInfo();
  if (!type) return false;
  // An empty type name accepts a component of any kind.
  if (!typeName.empty() && type->name != typeName) return false;
  return type->FindOperation(operation) != nullptr;
}
}  // namespace

bool FieldCodec<OperationBinding>::Decode(const nlohmann::json& j, OperationBinding& out, FieldContext& c) {
  if (!j.is_object()) return c.Fail("expected {\"target\": path, \"operation\": name}");
  for (const auto& [key, value] : j.items()) {
    // Refusing unknown keys keeps a misspelled "argument" from quietly becoming the default 0.
    if (key != "target" && key != "component" && key != "operation" && key != "argument") {
      return c.Fail("unknown key '" + key + "' in an operation binding");
    }
  }
  OperationBinding binding;
  if (!j.contains("operation") || !j["operation"].is_string()) return c.Fail("the binding needs an \"operation\" name");
  binding.operation = j["operation"].get<std::string>();
  if (j.contains("component")) {
    if (!j["component"].is_string()) return c.Fail("\"component\" must be a component kind");
    binding.component = j["component"].get<std::string>();
    // With a kind given, the operation can be checked from the registry alone, so a bad name fails
    // even when objects are not being resolved.
    const TypeInfo* type = TypeRegistry::Instance().Find(binding.component);
    if (!type) return c.Fail("unknown component kind '" + binding.component + "'");
    if (!type->FindOperation(binding.operation)) {
      return c.Fail(binding.component + " has no operation '" + binding.operation + "'");
    }
  }
  if (j.contains("argument") && !FieldCodec<int>::Decode(j["argument"], binding.argument, c)) {
    c.error = "argument: " + c.error;
    return false;
  }
  if (!j.contains("target") || !j["target"].is_string()) return c.Fail("the binding needs a \"target\" object path");
  const std::string path = j["target"].get<std::string>();
  SceneObject* target = nullptr;
  if (!c.ResolveObject(path, target)) return false;
  // Without resolving, target is still null here and must not be read; the binding is then stored
  // with an empty target.
  if (c.resolving()) {
    bool found = false;
    for (const auto& component : target->components()) {
      if (HasOperation(*component, binding.component, binding.operation)) found = true;
    }
    if (!found) return c.Fail("object '" + path + "' has no operation '" + binding.operation + "'");
    binding.target = target;
  }
  out = std::move(binding);
  return true;
}

nlohmann::json FieldCodec<OperationBinding>::Encode(const OperationBinding& v) {
  nlohmann::json j = {{"target", v.target ? v.target->path() : std::string()}, {"operation", v.operation}};
  if (!v.component.empty()) j["component"] = v.component;
  // Zero is left out because decoding starts from the same default.
  if (v.argument != 0) j["argument"] = v.argument;
  return j;
}

void FieldCodec<OperationBinding>::Copy(const OperationBinding& from, OperationBinding& to, const RefRemap& remap) {
  to = from;
  // A target inside the cloned subtree becomes its clone; one outside keeps pointing at the
  // original.
  to.target = static_cast<SceneObject*>(remap.Map(from.target.get()));
}

}  // namespace engine
