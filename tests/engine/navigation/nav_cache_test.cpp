#include "platform/engine/navigation/nav_cache.h"

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include "platform/engine/navigation/nav_blob.h"
#include "tests/engine/navigation/nav_test_level.h"
#include "tests/support/bounded_child.h"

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

// Where each of a tile's arrays starts in its bytes, from its header's counts.
struct TileLayout {
  dtMeshHeader header{};
  std::size_t verts = 0, polys = 0, links = 0, detailMeshes = 0, detailVerts = 0, detailTris = 0, bvTree = 0;
};

TileLayout LayoutOf(const Bytes& tile) {
  TileLayout t;
  std::memcpy(&t.header, tile.data(), sizeof t.header);
  auto align = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
  auto count = [](int n) { return static_cast<std::size_t>(n); };
  std::size_t at = align(sizeof(dtMeshHeader));
  t.verts = at;
  at += align(12 * count(t.header.vertCount));
  t.polys = at;
  at += align(sizeof(dtPoly) * count(t.header.polyCount));
  t.links = at;
  at += align(sizeof(dtLink) * count(t.header.maxLinkCount));
  t.detailMeshes = at;
  at += align(sizeof(dtPolyDetail) * count(t.header.detailMeshCount));
  t.detailVerts = at;
  at += align(12 * count(t.header.detailVertCount));
  t.detailTris = at;
  at += align(4 * count(t.header.detailTriCount));
  t.bvTree = at;
  return t;
}

template <typename T>
void Patch(Bytes& tile, std::size_t offset, T value) {
  std::memcpy(tile.data() + offset, &value, sizeof value);
}

// A tile whose sizes add up and whose checksum holds, but one of whose indices points outside
// its array: Detour follows indices without a bound, so each must be caught before it sees them.
TEST_F(NavCacheTest, ATileWithAnIndexOutsideItsArraysIsRejectedAndRebaked) {
  const NavLoadResult good = LoadOrBake(level, settings, dir.path());
  ASSERT_TRUE(good) << good.error;
  const Bytes original = ReadAll(good.cacheFile);
  const Bytes tile(original.begin() + nav_blob::kHeaderSize, original.end());
  const TileLayout t = LayoutOf(tile);
  ASSERT_GT(t.header.maxLinkCount, 0);
  ASSERT_GT(t.header.detailTriCount, 0);
  ASSERT_GT(t.header.bvNodeCount, 1);
  // The tree's first node is the root, which covers the rest: an inner node when there are more.
  int root = 0;
  std::memcpy(&root, tile.data() + t.bvTree + offsetof(dtBVNode, i), sizeof root);
  ASSERT_LT(root, 0);
  // A leaf of the tree: the last node.
  const std::size_t leaf = t.bvTree + sizeof(dtBVNode) * static_cast<std::size_t>(t.header.bvNodeCount - 1);
  const auto polyCount = static_cast<unsigned short>(t.header.polyCount);

  const struct {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* reason;
  } cases[] = {
      {"a polygon vertex past the vertices",
       [&](Bytes& b) { Patch(b, t.polys + offsetof(dtPoly, verts), static_cast<unsigned short>(t.header.vertCount)); },
       "vertex outside"},
      {"a neighbour past the polygons",
       [&](Bytes& b) { Patch(b, t.polys + offsetof(dtPoly, neis), static_cast<unsigned short>(polyCount + 1)); },
       "neighbour outside"},
      {"too many corners", [&](Bytes& b) { Patch(b, t.polys + offsetof(dtPoly, vertCount), std::uint8_t{7}); },
       "7 vertices"},
      {"a first link past the links",
       [&](Bytes& b) { Patch(b, t.polys + offsetof(dtPoly, firstLink), static_cast<unsigned>(t.header.maxLinkCount)); },
       "link outside"},
      {"a link continuing past the links",
       [&](Bytes& b) { Patch(b, t.links + offsetof(dtLink, next), static_cast<unsigned>(t.header.maxLinkCount + 9)); },
       "continues outside"},
      {"detail vertices past the detail vertices",
       [&](Bytes& b) {
         Patch(b, t.detailMeshes + offsetof(dtPolyDetail, vertBase), static_cast<unsigned>(t.header.detailVertCount));
         Patch(b, t.detailMeshes + offsetof(dtPolyDetail, vertCount), std::uint8_t{1});
       },
       "vertices outside"},
      {"detail triangles past the triangles",
       [&](Bytes& b) { Patch(b, t.detailMeshes + offsetof(dtPolyDetail, triBase), static_cast<unsigned>(t.header.detailTriCount)); },
       "triangles outside"},
      {"a triangle corner past its mesh", [&](Bytes& b) { Patch(b, t.detailTris, std::uint8_t{250}); },
       "corner outside"},
      {"a triangle with a corner twice", [&](Bytes& b) { Patch(b, t.detailTris + 1, tile[t.detailTris]); },
       "corner twice"},
      // Detour's closest point on such a polygon reads through a null pointer.
      {"triangles without a boundary edge",
       [&](Bytes& b) {
         for (int k = 0; k < t.header.detailTriCount; ++k) Patch(b, t.detailTris + 4 * static_cast<std::size_t>(k) + 3, std::uint8_t{0});
       },
       "no boundary edge"},
      {"a polygon without triangles",
       [&](Bytes& b) { Patch(b, t.detailMeshes + offsetof(dtPolyDetail, triCount), std::uint8_t{0}); }, "no triangles"},
      {"a tree leaf naming a polygon past the polygons",
       [&](Bytes& b) { Patch(b, leaf + offsetof(dtBVNode, i), t.header.polyCount); }, "polygon outside"},
      {"a tree skip past its end",
       [&](Bytes& b) { Patch(b, t.bvTree + offsetof(dtBVNode, i), -(t.header.bvNodeCount + 5)); }, "skips past"},
      {"a vertex that is not a number",
       [&](Bytes& b) { Patch(b, t.verts, std::numeric_limits<float>::quiet_NaN()); }, "vertex outside its bounds"},
      {"a vertex far outside the bounds", [&](Bytes& b) { Patch(b, t.verts, -1.7e38f); }, "vertex outside its bounds"},
      {"bounds that are not numbers",
       [&](Bytes& b) { Patch(b, offsetof(dtMeshHeader, bmax), std::numeric_limits<float>::infinity()); }, "bad bounds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged = tile;
    c.damage(damaged);
    WriteAll(good.cacheFile, nav_blob::Write(good.mesh->InputHash(), damaged));
    const NavLoadResult rebaked = LoadOrBake(level, settings, dir.path());
    ASSERT_TRUE(rebaked) << rebaked.error;
    EXPECT_FALSE(rebaked.usedCache);
    EXPECT_NE(rebaked.cacheNote.find("cache file rejected"), std::string::npos) << rebaked.cacheNote;
    EXPECT_NE(rebaked.cacheNote.find(c.reason), std::string::npos) << rebaked.cacheNote;
    EXPECT_EQ(ReadAll(good.cacheFile), original) << "the bake is written back";
    EXPECT_TRUE(rebaked.mesh->IsOnMesh(nav_test::kStart));
  }
}

// The header is looked at before the file is read: a file that is far too large, or is not ours
// at all, costs no more memory than the header. Run under an address-space cap smaller than the
// files, so reading one whole fails the child.
TEST_F(NavCacheTest, AHugeOrForeignFileIsRefusedFromItsHeaderWithoutBeingRead) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the cap allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the cap allows";
#endif
#endif
  const NavLoadResult good = LoadOrBake(level, settings, dir.path());
  ASSERT_TRUE(good) << good.error;
  const Bytes original = ReadAll(good.cacheFile);
  const struct {
    const char* name;
    bool ourHeader;
    std::uint64_t size;
    const char* reason;
  } cases[] = {
      {"our header in front of a gigabyte", true, std::uint64_t{1} << 30, "too large"},
      {"200 megabytes of zeros", false, std::uint64_t{200} << 20, "bad magic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::ofstream out(good.cacheFile, std::ios::binary | std::ios::trunc);
      Bytes header(nav_blob::kHeaderSize, 0);
      if (c.ourHeader) {
        std::memcpy(header.data(), original.data(), header.size());
        const std::uint64_t payload = c.size - nav_blob::kHeaderSize;
        std::memcpy(header.data() + 24, &payload, sizeof payload);
      }
      out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    }
    std::filesystem::resize_file(good.cacheFile, c.size);  // sparse: no disk used
    const std::string problem = sf_test::RunInChildWithin(std::chrono::seconds(60), [&]() -> std::string {
      rlimit cap{};
      getrlimit(RLIMIT_AS, &cap);
      // What the process maps now, and half the file's size more.
      std::ifstream status("/proc/self/status");
      std::string line;
      std::uint64_t mappedKb = 0;
      while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) mappedKb = std::stoull(line.substr(7));
      }
      cap.rlim_cur = mappedKb * 1024 + c.size / 2;
      if (setrlimit(RLIMIT_AS, &cap) != 0) return "cannot cap the address space";
      const NavLoadResult result = LoadOrBake(level, settings, dir.path());
      if (!result || result.usedCache) return "not rebaked";
      if (result.cacheNote.find(c.reason) == std::string::npos) return "wrong note: " + result.cacheNote;
      return {};
    });
    EXPECT_EQ(problem, "");
  }
}

TEST_F(NavCacheTest, OnlyOurOwnStaleTemporariesAreRemoved) {
  const std::filesystem::path cache = dir.path();
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  auto make = [&](const std::string& name, bool aged) {
    WriteAll(cache / name, {1, 2, 3});
    if (aged) std::filesystem::last_write_time(cache / name, old);
    return cache / name;
  };
  const std::filesystem::path stale = make("navmesh-0123456789abcdef.bin.tmp-Ab3xYz", true);
  const std::vector<std::filesystem::path> kept = {
      make("navmesh-0123456789abcdef.bin.tmp-Qw9eRt", false),  // young: another game may be writing it
      make("navmesh-0123456789abcdef.bin", true),                // the cache itself
      make("notes.txt.tmp-Ab3xYz", true),                        // not a name of ours
      make("navmesh-0123456789abcdef.bin.tmp-toolong", true),
  };
  // A link of our naming is not followed: what it points to stays.
  const std::filesystem::path target = make("target.bin", true);
  std::filesystem::create_symlink(target, cache / "navmesh-fedcba9876543210.bin.tmp-Lk5Lk5");
  EXPECT_EQ(RemoveStaleCacheTemporaries(cache), 1);
  EXPECT_FALSE(std::filesystem::exists(stale));
  for (const auto& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(RemoveStaleCacheTemporaries(cache / "missing"), 0);
}

}  // namespace
}  // namespace engine
