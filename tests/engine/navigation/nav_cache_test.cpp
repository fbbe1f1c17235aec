/*
 * Exercises LoadOrBake, which returns a navigation mesh either read back from a cache file or
 * baked afresh. The tests call it on a scratch folder, then change the settings, spoil the file,
 * race several threads or block the folder, and read usedCache, cacheFile and cacheNote to see
 * which way the mesh came and what was said about it.
 */
#include "platform/engine/navigation/nav_cache.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "platform/engine/navigation/nav_blob.h"
#include "tests/engine/navigation/nav_test_level.h"

namespace engine {
namespace {

using nav_test::BoxLevel;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened reads as no bytes, so comparing it with real contents fails the
// test without a throw.
Bytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream closes on return, so the bytes are in the file before the next LoadOrBake opens it.
void WriteAll(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// GoogleTest builds a new fixture for each test, so no cache file or changed setting carries over
// to the next.
class NavCacheTest : public ::testing::Test {
 protected:
  nav_test::ScratchDir dir;
  NavBuildInput level = BoxLevel();
  NavBuildSettings settings;
};

TEST_F(NavCacheTest, SecondLoadUsesTheFileNamedByTheHash) {
  std::vector<float> fractions;
  const NavLoadResult first =
      LoadOrBake(level, settings, dir.path(), [&](float f) { fractions.push_back(f); });
  ASSERT_TRUE(first) << first.error;
  EXPECT_FALSE(first.usedCache);
  EXPECT_EQ(first.cacheFile, NavCacheFile(dir.path(), HashBakeInputs(level, settings)));
  EXPECT_TRUE(std::filesystem::exists(first.cacheFile));
  ASSERT_FALSE(fractions.empty());
  EXPECT_EQ(fractions.back(), 1.0f);

  // Emptied so that the final 1 checked below has to come from the second load's own progress
  // calls.
  fractions.clear();
  const NavLoadResult second =
      LoadOrBake(level, settings, dir.path(), [&](float f) { fractions.push_back(f); });
  ASSERT_TRUE(second) << second.error;
  EXPECT_TRUE(second.usedCache) << second.cacheNote;
  EXPECT_EQ(second.mesh->PolygonCount(), first.mesh->PolygonCount());
  EXPECT_EQ(second.mesh->Serialize(), first.mesh->Serialize());
  ASSERT_FALSE(fractions.empty());
  EXPECT_EQ(fractions.back(), 1.0f);
}

TEST_F(NavCacheTest, ChangedSettingsBakeAgainUnderANewName) {
  const NavLoadResult first = LoadOrBake(level, settings, dir.path());
  NavBuildSettings wider = settings;
  // The radius has to count in the input hash; otherwise this load would find the first file and
  // return a mesh for the wrong agent size.
  wider.agentRadius = 0.6f;
  const NavLoadResult second = LoadOrBake(level, wider, dir.path());
  ASSERT_TRUE(second) << second.error;
  EXPECT_FALSE(second.usedCache);
  EXPECT_NE(second.cacheFile, first.cacheFile);
  EXPECT_FLOAT_EQ(second.mesh->AgentRadius(), 0.6f);
}

TEST_F(NavCacheTest, DamagedCacheIsRebakedAndRewritten) {
  const NavLoadResult good = LoadOrBake(level, settings, dir.path());
  ASSERT_TRUE(good) << good.error;
  const Bytes original = ReadAll(good.cacheFile);
  // The cases below cut, flip and patch bytes by offset, so there must be a payload behind the
  // header to hit.
  ASSERT_GT(original.size(), nav_blob::kHeaderSize + 100);

  // A valid file of another level, to plant under this level's name.
  NavBuildInput other;
  AppendBox(other, {0, -0.25f, 0}, {6, 0.25f, 6});
  // Baked with the same settings, so the geometry alone sets this file apart from the right one.
  const Bytes otherLevel = NavMesh::Bake(other, settings).mesh->Serialize();

  // A file whose checksum holds but whose tile header claims more polygons than its bytes hold:
  // only the layout check stands between it and Detour reading past the buffer.
  Bytes lyingTile(original.begin() + nav_blob::kHeaderSize, original.end());
  int polyCount = 0;
  const std::size_t polyCountOffset = offsetof(dtMeshHeader, polyCount);
  // memcpy moves the count out and back because the byte buffer holds no int that a pointer could
  // properly refer to.
  std::memcpy(&polyCount, lyingTile.data() + polyCountOffset, sizeof polyCount);
  polyCount += 50;
  std::memcpy(lyingTile.data() + polyCountOffset, &polyCount, sizeof polyCount);
  // Writing the blob anew puts a matching header round the patched payload, under this level's own
  // input hash, so neither hash nor checksum gives it away.
  const Bytes lyingCounts = nav_blob::Write(good.mesh->InputHash(), lyingTile);

  // Each damage function gets its own copy of the original bytes, so no case builds on the one
  // before; the last two ignore it and return a prepared file.
  const struct {
    const char* name;
    std::function<Bytes(Bytes)> damage;
  } cases[] = {
      {"truncated", [](Bytes b) { b.resize(b.size() / 2); return b; }},
      {"cut inside the header", [](Bytes b) { b.resize(10); return b; }},
      {"empty", [](Bytes) { return Bytes{}; }},
      {"payload byte flipped", [](Bytes b) { b[b.size() / 2] ^= 0x5a; return b; }},
      {"last byte flipped", [](Bytes b) { b.back() ^= 0x01; return b; }},
      {"magic flipped", [](Bytes b) { b[0] ^= 0xff; return b; }},
      {"format version changed", [](Bytes b) { b[4] += 1; return b; }},
      {"extra bytes appended", [](Bytes b) { b.push_back(0); return b; }},
      {"another level's mesh", [&](Bytes) { return otherLevel; }},
      {"tile counts that do not match its size", [&](Bytes) { return lyingCounts; }},
  };
  for (const auto& c : cases) {
    WriteAll(good.cacheFile, c.damage(original));
    const NavLoadResult rebaked = LoadOrBake(level, settings, dir.path());
    ASSERT_TRUE(rebaked) << c.name << ": " << rebaked.error;
    EXPECT_FALSE(rebaked.usedCache) << c.name;
    EXPECT_FALSE(rebaked.cacheNote.empty()) << c.name;
    EXPECT_EQ(rebaked.mesh->PolygonCount(), good.mesh->PolygonCount()) << c.name;
    // Equal bytes also require the bake to be deterministic: the same level and settings must
    // serialize identically each time.
    EXPECT_EQ(ReadAll(good.cacheFile), original) << c.name << ": the file is rewritten";
    EXPECT_TRUE(LoadOrBake(level, settings, dir.path()).usedCache) << c.name;
  }
}

TEST_F(NavCacheTest, ConcurrentBakesOnWorkersLeaveOneIntactFile) {
  NavLoadResult results[3];
  std::vector<std::thread> workers;
  for (NavLoadResult& result : results) {
    // Each worker assigns a different element of results, so these writes need no lock; the joins
    // must finish before the elements are read.
    workers.emplace_back([&] { result = LoadOrBake(level, settings, dir.path()); });
  }
  for (std::thread& worker : workers) worker.join();
  for (const NavLoadResult& result : results) {
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.mesh->IsOnMesh(nav_test::kStart)) << "meshes made on workers answer here";
  }
  // The three loads share their inputs and so aim at one file name.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++files;
    EXPECT_EQ(entry.path(), results[0].cacheFile) << "no temporary file is left behind";
  }
  EXPECT_EQ(files, 1);
  // A hit here shows that the file left by the competing writers is whole and accepted.
  EXPECT_TRUE(LoadOrBake(level, settings, dir.path()).usedCache);
}

TEST_F(NavCacheTest, UnwritableCacheStillGivesTheMesh) {
  // A regular file stands where a parent folder is needed, so the cache folder cannot be created
  // whatever rights the test runs with.
  const std::filesystem::path notAFolder = dir.path() / "file";
  WriteAll(notAFolder, {1, 2, 3});
  const NavLoadResult result = LoadOrBake(level, settings, notAFolder / "cache");
  ASSERT_TRUE(result) << result.error;
  EXPECT_FALSE(result.usedCache);
  EXPECT_NE(result.cacheNote.find("cache folder"), std::string::npos) << result.cacheNote;
}

TEST_F(NavCacheTest, FailedBakeReportsItsErrorAndWritesNothing) {
  NavBuildInput empty;
  const NavLoadResult result = LoadOrBake(empty, settings, dir.path());
  EXPECT_FALSE(result);
  EXPECT_FALSE(result.error.empty());
  // is_empty throws if the folder is missing, so this also relies on the scratch folder still
  // being there.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace engine
