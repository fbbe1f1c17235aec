#pragma once
// Each component type describes itself once, in a static Describe function:
//
//   static void Describe(engine::Describer<Countdown>& d) {
//     d.Field("seconds", &Countdown::seconds);
//     d.Field("range", &Countdown::range, kNonNegative);  // a size: never below 0
//     d.Operation("Pause", &Countdown::Pause);            // void()
//     d.Operation("AddSeconds", &Countdown::AddSeconds);  // void(int)
//     d.Routine("RunOut", &Countdown::RunOut);
//   }
//
// Scene files, button bindings, delayed calls by name and routines started by name all read
// this one description.

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/core/field_codec.h"
#include "platform/engine/core/routine.h"

namespace engine {

class Component;

struct FieldInfo {
  std::string name;
  nlohmann::json defaultValue;
  // Checks a scene-file value without touching a component (runs on the loader's thread).
  std::function<bool(const nlohmann::json&, FieldContext&)> validate;
  std::function<bool(Component&, const nlohmann::json&, FieldContext&)> apply;
  std::function<nlohmann::json(const Component&)> read;
  // Copies the value between two components of the type, remapping references (cloning).
  std::function<void(Component&, const Component&, const RefRemap&)> copy;
};

struct OperationInfo {
  std::string name;
  bool takesInt = false;
  std::function<void(Component&, int)> call;
};

struct RoutineInfo {
  std::string name;
  std::function<Routine(Component&)> make;
};

struct TypeInfo {
  std::string name;
  bool autoNamed = false;  // registered on first use under its C++ name
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::vector<RoutineInfo> routines;
  // Component::FrameHooksOf the type: which per-frame hooks the runtime calls. Every one until
  // the type is registered.
  uint8_t frameHooks = 0xff;

  const FieldInfo* FindField(std::string_view field) const;
  const OperationInfo* FindOperation(std::string_view operation) const;
  const RoutineInfo* FindRoutine(std::string_view routine) const;
};

template <class T>
class Describer {
 public:
  explicit Describer(TypeInfo& info) : info_(info) {}

  // The fields, operations and routines of a base class that has its own Describe.
  template <class Base>
  void Inherit() {
    static_assert(std::is_base_of_v<Base, T>);
    Describer<Base> base(info_);
    Base::Describe(base);
  }

  template <class V>
  void Field(std::string name, V T::*member) {
    AddField<V>(std::move(name), member, nullptr);
  }
  // A size: refused when negative (see NonNegative).
  template <NonNegativeCheckable V>
  void Field(std::string name, V T::*member, NonNegative) {
    AddField<V>(std::move(name), member, &CheckNonNegative<V>);
  }

  void Operation(std::string name, void (T::*method)()) {
    OperationInfo op{std::move(name), false,
                     [method](Component& c, int) { (static_cast<T&>(c).*method)(); }};
    Replace(info_.operations, std::move(op));
  }
  void Operation(std::string name, void (T::*method)(int)) {
    OperationInfo op{std::move(name), true,
                     [method](Component& c, int argument) { (static_cast<T&>(c).*method)(argument); }};
    Replace(info_.operations, std::move(op));
  }
  void Routine(std::string name, engine::Routine (T::*method)()) {
    RoutineInfo routine{std::move(name), [method](Component& c) { return (static_cast<T&>(c).*method)(); }};
    Replace(info_.routines, std::move(routine));
  }

  // One default-constructed instance per type: the source of every field's default value.
  static const T& Defaults()
    requires(std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
  {
    static const T defaults{};
    return defaults;
  }

 private:
  // A derived class may describe a member again (other default, say): the later one wins.
  template <class Entry>
  static void Replace(std::vector<Entry>& entries, Entry entry) {
    for (Entry& existing : entries) {
      if (existing.name == entry.name) {
        existing = std::move(entry);
        return;
      }
    }
    entries.push_back(std::move(entry));
  }

  // `limit`, when given, checks a decoded value beyond what its type holds.
  template <class V>
  void AddField(std::string name, V T::*member, bool (*limit)(const V&, FieldContext&)) {
    FieldInfo field;
    field.name = std::move(name);
    field.validate = [limit](const nlohmann::json& value, FieldContext& context) {
      V scratch{};
      return FieldCodec<V>::Decode(value, scratch, context) && (!limit || limit(scratch, context));
    };
    field.apply = [member, limit](Component& component, const nlohmann::json& value, FieldContext& context) {
      if (!limit) return FieldCodec<V>::Decode(value, static_cast<T&>(component).*member, context);
      V decoded{};
      if (!FieldCodec<V>::Decode(value, decoded, context) || !limit(decoded, context)) return false;
      static_cast<T&>(component).*member = std::move(decoded);
      return true;
    };
    field.read = [member](const Component& component) {
      return FieldCodec<V>::Encode(static_cast<const T&>(component).*member);
    };
    field.copy = [member](Component& to, const Component& from, const RefRemap& remap) {
      FieldCodec<V>::Copy(static_cast<const T&>(from).*member, static_cast<T&>(to).*member, remap);
    };
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      field.defaultValue = FieldCodec<V>::Encode(Defaults().*member);
    }
    Replace(info_.fields, std::move(field));
  }

  TypeInfo& info_;
};

template <class T>
concept SelfDescribing = requires(Describer<T>& d) { T::Describe(d); };

// Every component type the scene files may name. Filled once at start-up by the registration
// functions of each library, read-only afterwards (the loader thread reads it too).
class TypeRegistry {
 public:
  static TypeRegistry& Instance();

  template <class T>
  const TypeInfo& Register(std::string name) {
    if (const TypeInfo* existing = Find(typeid(T))) return Rename(*existing, std::move(name));
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->frameHooks = T::template FrameHooksOf<T>();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      info->create = [] { return std::unique_ptr<Component>(new T()); };
    }
    if constexpr (SelfDescribing<T>) {
      Describer<T> describer(*info);
      T::Describe(describer);
    }
    return Add(std::move(info));
  }

  // The type's description, registering it under its C++ name when nobody did.
  template <class T>
  const TypeInfo& Get() {
    if (const TypeInfo* existing = Find(typeid(T))) return *existing;
    const TypeInfo& info = Register<T>(typeid(T).name());
    const_cast<TypeInfo&>(info).autoNamed = true;
    return info;
  }

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  std::vector<std::string> Names() const;

 private:
  const TypeInfo& Add(std::unique_ptr<TypeInfo> info);
  // A type first met through AddComponent gets its proper name when it is registered.
  const TypeInfo& Rename(const TypeInfo& existing, std::string name);
  // The loader's thread reads while the main thread may still meet a type for the first time.
  mutable std::shared_mutex mutex_;
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, const TypeInfo*> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

}  // namespace engine
