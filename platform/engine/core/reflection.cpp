/*
 * Keeps the process-wide registry of type descriptions, and searches a description's fields,
 * operations and routines by name. Two maps, by name and by C++ type, point into descriptions
 * owned by one list; a shared mutex lets lookups run together while additions and renames are
 * exclusive.
 */
#include "platform/engine/core/reflection.h"

#include "platform/engine/core/scene_object.h"

namespace engine {

namespace {
template <class Entry>
const Entry* FindNamed(const std::vector<Entry>& entries, std::string_view name) {
  // A linear search: the first entry with the name wins, and the result points into the vector, so
  // it lasts only while that vector is unchanged.
  for (const Entry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}
}  // namespace

const FieldInfo* TypeInfo::FindField(std::string_view field) const { return FindNamed(fields, field); }
const OperationInfo* TypeInfo::FindOperation(std::string_view operation) const {
  return FindNamed(operations, operation);
}
const RoutineInfo* TypeInfo::FindRoutine(std::string_view routine) const { return FindNamed(routines, routine); }

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
  std::unique_lock lock(mutex_);
  const TypeInfo* raw = info.get();
  // Adding a name or type again redirects its lookup to the newer description, while the older one
  // stays owned by the list.
  byName_[raw->name] = raw;
  byType_[raw->type] = raw;
  types_.push_back(std::move(info));
  return *raw;
}

const TypeInfo& TypeRegistry::Rename(const TypeInfo& existing, std::string name) {
  // Only an automatic name can be replaced, and only once, since the flag is cleared below.
  if (!existing.autoNamed || existing.name == name) return existing;
  std::unique_lock lock(mutex_);
  auto& info = const_cast<TypeInfo&>(existing);
  // The old key must go before the name changes, or the old name would still find this type.
  byName_.erase(info.name);
  info.name = std::move(name);
  info.autoNamed = false;
  byName_[info.name] = &info;
  return info;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  std::shared_lock lock(mutex_);
  auto found = byName_.find(std::string(name));
  return found == byName_.end() ? nullptr : found->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  std::shared_lock lock(mutex_);
  auto found = byType_.find(type);
  return found == byType_.end() ? nullptr : found->second;
}

std::vector<std::string> TypeRegistry::Names() const {
  std::shared_lock lock(mutex_);
  std::vector<std::string> names;
  for (const auto& type : types_) names.push_back(type->name);
  return names;
}

}  // namespace engine
