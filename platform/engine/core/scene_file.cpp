/*
 * Turns the JSON text of a scene into a tree of blueprints, or into one error message, without
 * building any object. The text passes a size limit and a bracket count before it is parsed.
 * ReadObject then walks the entries, fills the blueprints and collects every object path in a set
 * shared with PathCheck. Field values are validated in a second pass, CheckFields, because a
 * reference may name an object that comes later in the file. Problems are thrown as SceneError,
 * and ParseSceneText turns them into a result with a null scene.
 */
#include "platform/engine/core/scene_file.h"

#include <fstream>
#include <sstream>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/engine/base/regular_file.h"
#include "platform/engine/core/field_codec.h"
#include "platform/engine/core/reflection.h"

namespace engine {

namespace {

using nlohmann::json;

// Thrown only inside this file, to unwind a failed read into one message.
struct SceneError {
  std::string message;
};

// The offset counts from 0 and the result from 1, with columns counted in bytes. In "a", newline,
// "bc", offset 3 is the "c" and gives "2:2".
std::string LineAndColumn(std::string_view text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

// Where the brackets of the text nest deeper than `limit` (strings skipped), or npos.
size_t FindNestingPast(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Steps over the escaped character, so an escaped quote does not end the string and
        // brackets after it are still taken as text.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Whether a parsed value nests deeper than `limit`, without recursing.
bool NestsDeeperThan(const json& value, int limit) {
  // Each entry pairs a value with the number of arrays and objects around it. The explicit stack
  // replaces recursion, so deep input cannot exhaust the call stack here.
  std::vector<std::pair<const json*, int>> pending{{&value, 0}};
  while (!pending.empty()) {
    auto [at, depth] = pending.back();
    pending.pop_back();
    if (!at->is_structured()) continue;
    // A plain value adds no level, while an empty array adds one. With a limit of 1, [] passes and
    // [[]] is refused.
    if (depth + 1 > limit) return true;
    for (const json& inner : *at) pending.emplace_back(&inner, depth + 1);
  }
  return false;
}

// Checks references against the paths the file declares; builds nothing.
class PathCheck final : public FieldContext {
 public:
  explicit PathCheck(const std::unordered_set<std::string>& paths) : paths_(paths) {}
  bool resolving() const override { return false; }
  bool ResolveObject(const std::string& path, SceneObject*& out) override {
    // Stays null even when the path is known, since no object exists yet; the return value alone
    // says whether the path was declared.
    out = nullptr;
    std::string normal = path;
    // The set holds paths without a leading slash, so "/A/B" has to be looked up as "A/B". An
    // empty path is never in the set, because every object name is non-empty.
    if (!normal.empty() && normal.front() == '/') normal.erase(0, 1);
    if (paths_.count(normal)) return true;
    return Fail("no object at '" + path + "'");
  }

 private:
  const std::unordered_set<std::string>& paths_;
};

// Serves a single text: paths_ grows during Read and is not cleared, so a second Read would accept
// references to objects of the first. It keeps a reference to the file name, which must outlive
// it.
class Reader {
 public:
  explicit Reader(const std::string& file) : file_(file) {}

  std::shared_ptr<SceneBlueprint> Read(std::string_view text, const std::string& sceneName) {
    if (text.size() > kMaxSceneFileBytes) {
      throw SceneError{file_ + ": the file is " + std::to_string(text.size()) + " bytes, larger than the " +
                       std::to_string(kMaxSceneFileBytes) + " a scene may be"};
    }
    // The parser keeps its own stack, so this only bounds its time and memory; the values that
    // get copied (which recurses) are held to kMaxValueNesting below.
    if (size_t at = FindNestingPast(text, kMaxJsonNesting); at != std::string_view::npos) {
      throw SceneError{file_ + ":" + LineAndColumn(text, at) + ": nested deeper than " +
                       std::to_string(kMaxJsonNesting) + " levels of brackets"};
    }
    json document;
    try {
      document = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
      std::string what = e.what();
      size_t cut = what.find("parse error");
      // Drops the library's own prefix and keeps its text from "parse error" on.
      if (cut != std::string::npos) what = what.substr(cut);
      // The library counts the byte from 1, so one is taken off to get an offset; 0 stays at the
      // start of the text.
      throw SceneError{file_ + ":" + LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": syntax error: " + what};
    } catch (const json::exception& e) {
      // A number beyond what a double holds, say.
      throw SceneError{file_ + ": cannot be read: " + e.what()};
    }
    if (!document.is_object()) throw SceneError{file_ + ": the scene must be a JSON object"};
    for (const auto& [key, value] : document.items()) {
      if (key != "objects" && key != "settings") throw SceneError{file_ + ": unknown key '" + key + "'"};
    }
    auto scene = std::make_shared<SceneBlueprint>();
    scene->name = sceneName;
    scene->file = file_;
    if (document.contains("settings")) {
      if (!document["settings"].is_object()) throw SceneError{file_ + ": \"settings\" must be an object"};
      // Has to come before the copy into the blueprint, because copying a json value recurses once
      // per level.
      if (NestsDeeperThan(document["settings"], kMaxValueNesting)) {
        throw SceneError{file_ + ": \"settings\" nested deeper than " + std::to_string(kMaxValueNesting) + " levels"};
      }
      scene->settings = document["settings"];
    }
    if (!document.contains("objects") || !document["objects"].is_array()) {
      throw SceneError{file_ + ": the scene needs an \"objects\" array"};
    }
    for (const json& entry : document["objects"]) {
      scene->roots.push_back(ReadObject(entry, "", 1));
    }
    // Built after all roots are read, so paths_ is complete and references may point forward,
    // backward or into another root.
    PathCheck check(paths_);
    for (const ObjectBlueprint& root : scene->roots) CheckFields(root, "", check);
    return scene;
  }

 private:
  [[noreturn]] void FailAt(const std::string& path, const std::string& problem) const {
    throw SceneError{file_ + ": object '" + path + "': " + problem};
  }
  [[noreturn]] void FailAtField(const std::string& path, const std::string& type, const std::string& field,
                                const std::string& problem) const {
    throw SceneError{file_ + ": object '" + path + "', component '" + type + "', field '" + field + "': " + problem};
  }

  Vec3 ReadVec3(const json& value, const std::string& path, const char* key) const {
    // Decode needs a context to report through; here it just carries the error text.
    PathCheck none(paths_);
    Vec3 out{};
    if (!FieldCodec<Vec3>::Decode(value, out, none)) FailAt(path, std::string("\"") + key + "\": " + none.error);
    return out;
  }

  // `level` counts from 1 at the roots; the reader recurses once per level.
  ObjectBlueprint ReadObject(const json& entry, const std::string& parentPath, int level) {
    // Until the entry's own name is known to be valid, messages can name only its parent.
    const std::string where = parentPath.empty() ? "(root)" : parentPath;
    if (!entry.is_object()) FailAt(where, "a child entry must be an object");
    if (!entry.contains("name") || !entry["name"].is_string() || entry["name"].get<std::string>().empty()) {
      FailAt(where, "every object needs a non-empty \"name\"");
    }
    ObjectBlueprint object;
    object.name = entry["name"].get<std::string>();
    const std::string path = parentPath.empty() ? object.name : parentPath + "/" + object.name;
    // A slash separates the levels of a path, so a root named "A/B" could not be told from a child
    // "B" under "A".
    if (object.name.find('/') != std::string::npos) FailAt(path, "a name may not hold '/'");
    // Checked before the children are read, which bounds the recursion of this method and of
    // CheckFields: level 256 is accepted, level 257 is refused.
    if (level > kMaxObjectNesting) {
      FailAt(path, "objects nested deeper than " + std::to_string(kMaxObjectNesting) + " levels");
    }
    // Objects with the same path are allowed and share one entry in the set.
    paths_.insert(path);

    for (const auto& [key, value] : entry.items()) {
      // Already read above, because every message in this loop needs the path built from it.
      if (key == "name") continue;
      if (key == "tag") {
        if (!value.is_string()) FailAt(path, "\"tag\" must be a string");
        object.tag = value.get<std::string>();
      } else if (key == "layer") {
        // The number must be written as an integer: 3 passes, but 3.0 is parsed as floating point
        // and refused. The type is tested first, so get is not called on a string or an object.
        if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 31) {
          FailAt(path, "\"layer\" must be a whole number from 0 to 31");
        }
        object.layer = value.get<int>();
      } else if (key == "active") {
        if (!value.is_boolean()) FailAt(path, "\"active\" must be true or false");
        object.active = value.get<bool>();
      } else if (key == "position") {
        object.position = ReadVec3(value, path, "position");
      } else if (key == "rotation") {
        // The file gives three angles, which are stored as a quaternion.
        object.rotation = Euler(ReadVec3(value, path, "rotation"));
      } else if (key == "scale") {
        object.scale = ReadVec3(value, path, "scale");
      } else if (key == "components") {
        if (!value.is_array()) FailAt(path, "\"components\" must be an array");
        for (const json& component : value) object.components.push_back(ReadComponent(component, path));
      } else if (key == "children") {
        if (!value.is_array()) FailAt(path, "\"children\" must be an array");
        // Passes this object's path down, so the child's path is known before its own children are
        // read.
        for (const json& child : value) object.children.push_back(ReadObject(child, path, level + 1));
      } else {
        FailAt(path, "unknown key '" + key + "'");
      }
    }
    return object;
  }

  ComponentBlueprint ReadComponent(const json& entry, const std::string& path) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
      FailAt(path, "a component needs a \"type\"");
    }
    const std::string typeName = entry["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    // A registered type without a create function is refused as well, with the same message as an
    // unregistered one.
    if (!type || !type->create) FailAt(path, "unknown component '" + typeName + "'");
    ComponentBlueprint component;
    component.type = type;
    for (const auto& [key, value] : entry.items()) {
      if (key == "type") continue;
      // CheckFields relies on this test: it looks the field up again and uses the result without a
      // null check.
      if (!type->FindField(key)) FailAtField(path, typeName, key, "unknown field");
      if (NestsDeeperThan(value, kMaxValueNesting)) {
        FailAtField(path, typeName, key, "nested deeper than " + std::to_string(kMaxValueNesting) + " levels");
      }
      // The value is kept as raw JSON, and its type is not checked until CheckFields. The nesting
      // test above must come first, as this copy recurses.
      component.fields[key] = value;
    }
    return component;
  }

  void CheckFields(const ObjectBlueprint& object, const std::string& parentPath, PathCheck& check) const {
    // Rebuilt by the same rule as in ReadObject, so both passes name an object alike in messages.
    const std::string path = parentPath.empty() ? object.name : parentPath + "/" + object.name;
    for (const ComponentBlueprint& component : object.components) {
      for (const auto& [key, value] : component.fields.items()) {
        const FieldInfo* field = component.type->FindField(key);
        // One context serves all fields, so text left by an earlier field must not leak into this
        // one's message.
        check.error.clear();
        if (!field->validate(value, check)) {
          FailAtField(path, component.type->name, key, check.error);
        }
      }
    }
    for (const ObjectBlueprint& child : object.children) CheckFields(child, path, check);
  }

  const std::string& file_;
  std::unordered_set<std::string> paths_;
};

}  // namespace

// Failures of standard exception types leave here as a result, not as an exception. On success the
// error is empty; on failure the scene is null.
SceneFileResult ParseSceneText(std::string_view text, const std::string& file, const std::string& sceneName) {
  try {
    Reader reader(file);
    return {reader.Read(text, sceneName), {}};
  } catch (const SceneError& e) {
    return {nullptr, e.message};
  } catch (const std::exception& e) {
    return {nullptr, file + ": cannot be read: " + e.what()};
  }
}

// The size limit holds before the read, so an oversized file is never read into memory.
SceneFileResult ReadSceneFile(const std::filesystem::path& path, const std::string& file, const std::string& sceneName) {
  std::string text;
  std::string problem;
  // A failed read passes on the reader's own message, and nothing is parsed.
  if (ReadRegularFile(path, kMaxSceneFileBytes, text, problem) != FileStatus::Ok) return {nullptr, problem};
  return ParseSceneText(text, file, sceneName);
}

}  // namespace engine
