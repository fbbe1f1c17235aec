#pragma once
// What every benchmark's runtime shares: no disk, no log output, content from the given folder.

#include <filesystem>

#include "platform/engine/core/runtime.h"

namespace benchsupport {

inline engine::RuntimeConfig QuietRuntimeConfig(const std::filesystem::path& contentDir = "/nonexistent") {
  engine::RuntimeConfig config;
  config.contentDir = contentDir;
  config.inMemoryStore = true;
  config.logToStderr = false;
  config.logToFile = false;
  return config;
}

}  // namespace benchsupport
