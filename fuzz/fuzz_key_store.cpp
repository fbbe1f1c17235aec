// The saved key store opening an arbitrary file where its database should be: it must open (or
// set the file aside and start fresh), never crash, and still save a write afterwards.

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/base/log.h"
#include "platform/engine/store/key_store.h"

namespace {

std::filesystem::path StoreFolder() {
  static const std::filesystem::path folder = [] {
    return std::filesystem::temp_directory_path() / ("fuzz-key-store-" + std::to_string(getpid()));
  }();
  // libFuzzer ends the run through exit(): the folder goes with it. Registered once the path is
  // built, so this runs before the path itself is destroyed.
  static const bool removedAtExit = (std::atexit([] {
                                       std::error_code ignored;
                                       std::filesystem::remove_all(StoreFolder(), ignored);
                                     }),
                                     true);
  (void)removedAtExit;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = StoreFolder();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "saved.db";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::Log log;  // no sinks: the messages are not what is tested here
  bool savedToDisk = false;
  {
    std::unique_ptr<engine::KeyStore> store = engine::KeyStore::Open(file, log);
    if (!store) __builtin_trap();
    (void)store->GetInt("GameCurrency");
    store->SetInt("GameCurrency", 500);
    if (store->GetInt("GameCurrency") != 500) __builtin_trap();
    savedToDisk = !store->File().empty() && store->UnsavedCount() == 0;
  }
  // What was saved opens again and reads back.
  std::unique_ptr<engine::KeyStore> reopened = engine::KeyStore::Open(file, log);
  if (savedToDisk && reopened->GetInt("GameCurrency") != 500) __builtin_trap();
  return 0;
}
