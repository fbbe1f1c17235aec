#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "game/sound_library.h"
#include "tests/support/game_fixture.h"

namespace {

const std::filesystem::path kRoot = testsupport::ProjectContentDir().parent_path();

// The manifest's rows (a copy: safe to loop over straight from the call).
nlohmann::json Manifest() {
  std::ifstream in(testsupport::ProjectContentDir() / "third_party.json");
  return nlohmann::json::parse(in)["files"];
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where tools/setup has run (CI, a developer's machine), the packages the manifest draws from are
// installed and the build has taken its files out of them.
bool PackagesInstalled() {
  for (const auto& row : Manifest()) {
    if (!std::filesystem::exists("/usr/share/doc/" + row["package"].get<std::string>() + "/copyright")) return false;
  }
  return true;
}

TEST(ThirdPartyManifest, EveryRowNamesAnAllowedLicenceAndItsWholeSource) {
  const std::set<std::string> allowed = {"CC0-1.0",      "public-domain", "CC-BY-3.0",    "CC-BY-4.0",
                                         "CC-BY-SA-3.0", "CC-BY-SA-4.0",  "MIT",          "BSD-2-Clause",
                                         "BSD-3-Clause", "OFL-1.1"};
  const auto rows = Manifest();
  ASSERT_FALSE(rows.empty());
  std::set<std::string> files;
  for (const auto& row : rows) {
    const std::string file = row.value("file", "");
    SCOPED_TRACE(file);
    EXPECT_TRUE(files.insert(file).second) << "listed twice";
    EXPECT_EQ(allowed.count(row.value("licence", "")), 1u) << row.value("licence", "");
    for (const char* field : {"package", "version", "source", "author", "changed"}) {
      EXPECT_FALSE(row.value(field, "").empty()) << field;
    }
  }
}

TEST(ThirdPartyManifest, ThirdPartyCreditsListTheSameFiles) {
  std::set<std::string> manifest;
  for (const auto& row : Manifest()) manifest.insert(row["file"].get<std::string>());
  std::set<std::string> credited;
  std::ifstream in(kRoot / "THIRD_PARTY.md");
  ASSERT_TRUE(in) << "THIRD_PARTY.md is missing at the project's root";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| sounds/", 0) != 0 && line.rfind("| models/", 0) != 0) continue;
    credited.insert(line.substr(2, line.find(" |", 2) - 2));
  }
  EXPECT_EQ(credited, manifest);
}

TEST(ThirdPartyManifest, EverySlotTheGamePlaysHasAManifestFile) {
  std::set<std::string> manifest;
  for (const auto& row : Manifest()) manifest.insert(row["file"].get<std::string>());
  for (const std::string& slot : game::AllSoundSlots()) {
    EXPECT_EQ(manifest.count(game::SoundLibrary::SlotPath(slot)), 1u) << slot;
  }
}

class SoundLibraryTest : public testsupport::GameTest {};

TEST_F(SoundLibraryTest, WhereThePackagesAreInstalledNoSlotIsServedByAGeneratedSound) {
  if (!PackagesInstalled()) GTEST_SKIP() << "the manifest's packages are not installed (tools/setup installs them)";
  for (const auto& row : Manifest()) {
    EXPECT_TRUE(std::filesystem::is_regular_file(testsupport::LibraryContentDir() / row["file"].get<std::string>()))
        << row["file"] << " was not made by the build's content step";
  }
  config_.libraryContentDir = testsupport::LibraryContentDir();
  Restart();
  game::SoundLibrary library(runtime());
  for (const std::string& slot : game::AllSoundSlots()) {
    EXPECT_FALSE(library.Generated(slot)) << slot;
    EXPECT_GT(library.Clip(slot)->Length(), 0.05) << slot;
  }
  EXPECT_EQ(logs().Count("generated sounds in use"), 0u);
}

TEST_F(SoundLibraryTest, NoTwoWeaponKindsShareAFile) {
  if (!PackagesInstalled()) GTEST_SKIP() << "the manifest's packages are not installed (tools/setup installs them)";
  std::map<std::string, std::string> sources;  // manifest source and its edit -> weapon
  std::map<std::string, std::string> contents;
  std::map<std::string, nlohmann::json> rows;
  for (const auto& row : Manifest()) rows[row["file"].get<std::string>()] = row;
  for (const game::WeaponSounds& weapon : game::WeaponSoundTable()) {
    SCOPED_TRACE(std::string(weapon.weapon));
    const std::string file = game::SoundLibrary::SlotPath(weapon.fire);
    ASSERT_EQ(rows.count(file), 1u);
    const std::string source = rows[file]["source"].get<std::string>() + " " + rows[file]["changed"].get<std::string>();
    EXPECT_TRUE(sources.emplace(source, weapon.weapon).second) << "same source as " << sources[source];
    const std::string bytes = ReadAll(testsupport::LibraryContentDir() / file);
    EXPECT_TRUE(contents.emplace(bytes, weapon.weapon).second) << "same sound as " << contents[bytes];
  }
}

TEST_F(SoundLibraryTest, WithoutTheBuiltLibraryEverySlotGetsAStandInAndOneLineSaysSo) {
  config_.libraryContentDir = folder_.path() / "no-library";
  Restart();
  game::SoundLibrary library(runtime());
  for (const std::string& slot : game::AllSoundSlots()) {
    EXPECT_TRUE(library.Generated(slot)) << slot;
    ASSERT_NE(library.Clip(slot), nullptr);
    EXPECT_GT(library.Clip(slot)->Length(), 0.0);
  }
  EXPECT_EQ(logs().Count("generated sounds in use"), 1u);
}

TEST_F(SoundLibraryTest, ABrokenRecordingFallsBackAloneWithAMessageNamingIt) {
  const auto library = folder_.path() / "library";
  std::filesystem::create_directories(library / "sounds" / "library");
  std::ofstream(library / "third_party.json") << "{}";
  std::ofstream(library / "sounds" / "library" / "fire_rifle.ogg") << "OggS but not really";
  config_.libraryContentDir = library;
  Restart();
  game::SoundLibrary sounds(runtime());
  EXPECT_TRUE(sounds.Generated("fire_rifle"));
  EXPECT_NE(sounds.Clip("fire_rifle"), nullptr);
  EXPECT_EQ(logs().Count("fire_rifle.ogg"), 1u);
  EXPECT_EQ(logs().Count("generated sounds in use"), 0u);
}

// Every kind sounds as one of the five with recordings; the five keep their own, and a kind's
// impact and steps are those of its group.
TEST(SurfaceSounds, EveryKindSoundsAsTheNearestRecordedSurface) {
  using engine::SurfaceKind;
  const std::pair<SurfaceKind, SurfaceKind> cases[] = {
      {SurfaceKind::Ground, SurfaceKind::Ground},        {SurfaceKind::Grass, SurfaceKind::Grass},
      {SurfaceKind::Concrete, SurfaceKind::Concrete},    {SurfaceKind::Metal, SurfaceKind::Metal},
      {SurfaceKind::Wood, SurfaceKind::Wood},            {SurfaceKind::Paving, SurfaceKind::Concrete},
      {SurfaceKind::Planks, SurfaceKind::Wood},          {SurfaceKind::RibbedMetal, SurfaceKind::Metal},
      {SurfaceKind::Sandbags, SurfaceKind::Ground},      {SurfaceKind::PaintedMetal, SurfaceKind::Metal},
      {SurfaceKind::CamoWoodland, SurfaceKind::Metal},   {SurfaceKind::CamoDesert, SurfaceKind::Metal},
      {SurfaceKind::Plain, SurfaceKind::Concrete},
      // A number no kind has sounds as the default.
      {static_cast<SurfaceKind>(engine::kSurfaceKindCount), SurfaceKind::Ground},
  };
  for (const auto& [kind, group] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(game::SoundingSurface(kind), group);
    EXPECT_EQ(game::ImpactSlot(kind, false), game::ImpactSlot(group, false));
    for (int step = 0; step < 4; ++step) EXPECT_EQ(game::StepSlot(kind, step), game::StepSlot(group, step));
  }
  // Every slot a kind can play is one the game ships.
  const std::vector<std::string> slots = game::AllSoundSlots();
  for (int n = 0; n < engine::kSurfaceKindCount; ++n) {
    const auto kind = static_cast<SurfaceKind>(n);
    EXPECT_NE(std::find(slots.begin(), slots.end(), game::ImpactSlot(kind, false)), slots.end()) << n;
    EXPECT_NE(std::find(slots.begin(), slots.end(), game::StepSlot(kind, 3)), slots.end()) << n;
  }
}

}  // namespace
