// The build settings reader on an arbitrary content/build.json.

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/core/build_settings.h"

namespace {

std::filesystem::path ContentFolder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("fuzz-build-settings-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  // libFuzzer ends the run through exit(): the folder goes with it. Registered once the path is
  // built, so this runs before the path itself is destroyed.
  static const bool removedAtExit = (std::atexit([] {
                                       std::error_code ignored;
                                       std::filesystem::remove_all(ContentFolder(), ignored);
                                     }),
                                     true);
  (void)removedAtExit;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = ContentFolder();
  {
    std::ofstream out(folder / "build.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string error;
  const auto settings = engine::BuildSettings::Read(folder, error);
  if (settings.has_value() == !error.empty()) __builtin_trap();
  if (settings) {
    // Names that become paths must stay plain names.
    for (const std::string* name : {&settings->dataFolderName, &settings->storeFileName, &settings->logFileName}) {
      if (name->empty() || name->find('/') != std::string::npos || *name == "..") __builtin_trap();
    }
  }
  return 0;
}
