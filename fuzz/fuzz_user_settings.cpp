// The player's settings file on arbitrary bytes: whatever it holds, the settings read are in
// their ranges, and a file of ours round-trips.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/base/log.h"
#include "platform/engine/ui/user_settings.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("fuzz-user-settings-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  // libFuzzer ends the run through exit(): the folder goes with it.
  static const bool removedAtExit = (std::atexit([] {
                                       std::error_code ignored;
                                       std::filesystem::remove_all(Folder(), ignored);
                                     }),
                                     true);
  (void)removedAtExit;
  return folder;
}

bool Within(float value, float lo, float hi) { return !std::isnan(value) && value >= lo && value <= hi; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = Folder() / engine::kUserSettingsFileName;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::Log log;  // no sinks: the lines go nowhere
  const engine::UserSettings read = engine::LoadUserSettings(file, log);
  if (!Within(read.masterVolume, 0, 1) || !Within(read.musicVolume, 0, 1) ||
      !Within(read.lookSensitivity, 0.1f, 5) || !Within(read.fieldOfView, 40, 110)) {
    __builtin_trap();
  }
  // What was read saves and reads back the same.
  if (!engine::SaveUserSettings(file, read, log)) __builtin_trap();
  if (!(engine::LoadUserSettings(file, log) == read)) __builtin_trap();
  return 0;
}
