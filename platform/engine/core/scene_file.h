#pragma once
// Scene files: JSON under content/scenes, one per scene.
//
//   { "objects": [ { "name": "Clock", "tag": "Untagged", "layer": 0, "active": true,
//                    "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//                    "components": [ { "type": "Countdown", "seconds": 120 } ],
//                    "children": [ ... ] } ],
//     "settings": { ... } }
//
// Reading checks everything that can be checked without building objects (syntax, object keys,
// component kinds, field names and types, object paths), so a bad file fails before the current
// scene is touched. The message names the file, the object and the field.
//
// A file is refused whole when it is larger than kMaxSceneFileBytes, nests objects (through
// "children") deeper than kMaxObjectNesting, or nests JSON brackets deeper than
// kMaxJsonNesting anywhere (a field value or the settings deeper than kMaxValueNesting).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math/math.h"

namespace engine {

struct TypeInfo;

// Far above the largest shipped scene; a bigger file is a mistake, not a level.
constexpr std::size_t kMaxSceneFileBytes = 64u * 1024 * 1024;
// Levels of objects below the roots (a root is level 1).
constexpr int kMaxObjectNesting = 256;
// Brackets in the text, checked before parsing: bounds the parser's memory and leaves room for
// the object check above to name the object that went too deep.
constexpr int kMaxJsonNesting = 32768;
// Inside one field's value or the settings; such values are copied recursively.
constexpr int kMaxValueNesting = 64;

struct ComponentBlueprint {
  const TypeInfo* type = nullptr;
  nlohmann::json fields = nlohmann::json::object();
};

struct ObjectBlueprint {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  std::vector<ComponentBlueprint> components;
  std::vector<ObjectBlueprint> children;
};

struct SceneBlueprint {
  std::string name;  // the scene's own name (the file's), whichever alias loaded it
  std::string file;  // as shown in messages
  std::vector<ObjectBlueprint> roots;
  nlohmann::json settings = nlohmann::json::object();
  // What engine services prepared from it on the loader's thread (physics shapes, navigation).
  std::unordered_map<std::string, std::shared_ptr<void>> prepared;
};

struct SceneFileResult {
  std::shared_ptr<SceneBlueprint> scene;  // null on error
  std::string error;
};

SceneFileResult ParseSceneText(std::string_view text, const std::string& file, const std::string& sceneName);
SceneFileResult ReadSceneFile(const std::filesystem::path& path, const std::string& file,
                              const std::string& sceneName);

}  // namespace engine
