// What a saved-value read costs next to a bare hash map, and what a durable write costs.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/base/log.h"
#include "platform/engine/store/key_store.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kKeyCount = 20;

std::vector<std::string> GameLikeKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kKeyCount; ++i) {
    keys.push_back("level." + std::to_string(i) + ".bestScore");
  }
  return keys;
}

void BM_KeyStoreGetInt(benchmark::State& state) {
  const testsupport::TempFolder folder("sf-bench");
  engine::Log log;
  std::unique_ptr<engine::KeyStore> store = engine::KeyStore::Open(folder.path() / "keys.db", log);
  const std::vector<std::string> keys = GameLikeKeys();
  for (int i = 0; i < kKeyCount; ++i) {
    store->SetInt(keys[static_cast<size_t>(i)], i);
  }
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->GetInt(keys[next]));
    next = (next + 1) % keys.size();
  }
  store.reset();
}
BENCHMARK(BM_KeyStoreGetInt);

// The floor a read can hope for: the same keys in a plain map.
void BM_PlainMapLookup(benchmark::State& state) {
  const std::vector<std::string> keys = GameLikeKeys();
  std::unordered_map<std::string, int32_t> map;
  for (int i = 0; i < kKeyCount; ++i) {
    map[keys[static_cast<size_t>(i)]] = i;
  }
  size_t next = 0;
  for (auto _ : state) {
    const auto found = map.find(keys[next]);
    benchmark::DoNotOptimize(found == map.end() ? 0 : found->second);
    next = (next + 1) % keys.size();
  }
}
BENCHMARK(BM_PlainMapLookup);

// Each iteration is one write that has reached the disk when it returns.
void BM_KeyStoreSetIntDurable(benchmark::State& state) {
  const testsupport::TempFolder folder("sf-bench");
  engine::Log log;
  std::unique_ptr<engine::KeyStore> store = engine::KeyStore::Open(folder.path() / "keys.db", log);
  const std::vector<std::string> keys = GameLikeKeys();
  int32_t value = 0;
  size_t next = 0;
  for (auto _ : state) {
    store->SetInt(keys[next], ++value);
    next = (next + 1) % keys.size();
  }
  state.counters["unsaved"] = static_cast<double>(store->UnsavedCount());
  store.reset();
}
BENCHMARK(BM_KeyStoreSetIntDurable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
