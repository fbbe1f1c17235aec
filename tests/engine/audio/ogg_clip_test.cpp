#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/audio/ogg_clip.h"
#include "tests/support/temp_folder.h"

namespace {

const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct GoodFile {
  const char* name;
  int channels;
  int sampleRate;
  size_t frames;
};

TEST(OggClip, DecodesWholeFilesToTheirLength) {
  const GoodFile files[] = {{"tone_mono.ogg", 1, 22050, 11025}, {"tone_stereo.ogg", 2, 44100, 55125}};
  for (const GoodFile& f : files) {
    SCOPED_TRACE(f.name);
    std::string error;
    auto clip = engine::LoadClipFile(kData / f.name, &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Name(), std::filesystem::path(f.name).stem().string());
    EXPECT_EQ(clip->Channels(), f.channels);
    EXPECT_EQ(clip->SampleRate(), f.sampleRate);
    EXPECT_EQ(clip->FrameCount(), f.frames);
    // A sine at half scale: the decoded peak is near it, not silence or noise at full scale.
    int peak = 0;
    for (int16_t s : clip->Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 12000);
    EXPECT_LT(peak, 24000);
  }
}

TEST(OggClip, BadFilesGiveOneMessageNamingTheFile) {
  testsupport::TempFolder folder;
  const std::string good = ReadAll(kData / "tone_stereo.ogg");
  ASSERT_GT(good.size(), 1000u);
  Write(folder.path() / "cut.ogg", good.substr(0, good.size() / 2));
  Write(folder.path() / "last_byte_missing.ogg", good.substr(0, good.size() - 1));
  std::string badHeader = good;
  badHeader[0] = 'X';
  Write(folder.path() / "bad_header.ogg", badHeader);
  std::string notVorbis = good;
  // The identification header's "vorbis" tag sits just after the first page's header.
  notVorbis.replace(notVorbis.find("vorbis"), 6, "VORBIS");
  Write(folder.path() / "not_vorbis.ogg", notVorbis);
  Write(folder.path() / "empty.ogg", "");
  std::filesystem::create_directory(folder.path() / "folder.ogg");
  {
    std::ofstream(folder.path() / "huge.ogg", std::ios::binary) << "OggS";
    std::filesystem::resize_file(folder.path() / "huge.ogg", engine::kMaxOggFileBytes + 1);
  }
  const char* cases[] = {"cut.ogg", "last_byte_missing.ogg", "bad_header.ogg", "not_vorbis.ogg", "empty.ogg",
                         "folder.ogg", "huge.ogg", "missing.ogg"};
  for (const char* name : cases) {
    SCOPED_TRACE(name);
    std::string error;
    auto clip = engine::LoadOgg(folder.path() / name, &error);
    EXPECT_EQ(clip, nullptr);
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(OggClip, AHeaderAskingForHugeTablesIsRefusedInsideTheDecodersOwnMemory) {
  // Found by the fuzz target: the decoder once asked the allocator for 16 EB.
  std::string error;
  EXPECT_EQ(engine::LoadOgg(kData / "huge_table.ogg", &error), nullptr);
  EXPECT_NE(error.find("huge_table.ogg"), std::string::npos) << error;
}

TEST(OggClip, ADamagedPageIsRefusedBeforeTheDecoderReadsIt) {
  // Found by the fuzz target: a few changed bytes in a header page crashed the decoder itself.
  std::string error;
  EXPECT_EQ(engine::LoadOgg(kData / "damaged_page.ogg", &error), nullptr);
  EXPECT_NE(error.find("damaged_page.ogg"), std::string::npos) << error;
  EXPECT_NE(error.find("checksum"), std::string::npos) << error;
  // One byte changed in the middle of a good file is found the same way.
  testsupport::TempFolder folder;
  std::string bytes = ReadAll(kData / "tone_stereo.ogg");
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
  Write(folder.path() / "flipped.ogg", bytes);
  EXPECT_EQ(engine::LoadOgg(folder.path() / "flipped.ogg", &error), nullptr);
  EXPECT_NE(error.find("checksum"), std::string::npos) << error;
}

TEST(OggClip, MoreThanTwoChannelsIsRefused) {
  std::string error;
  EXPECT_EQ(engine::LoadOgg(kData / "tone_three_channels.ogg", &error), nullptr);
  EXPECT_NE(error.find("3 channels"), std::string::npos) << error;
}

TEST(OggClip, EveryPrefixOfAStreamIsRefusedWithoutReadingPastIt) {
  const std::string good = ReadAll(kData / "tone_mono.ogg");
  // Each cut is its own exact-size buffer, so a read past its end is a sanitizer error.
  for (size_t cut = 0; cut < good.size(); cut += 97) {
    std::vector<std::byte> bytes(cut);
    std::transform(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut), bytes.begin(),
                   [](char c) { return static_cast<std::byte>(c); });
    std::string error;
    EXPECT_EQ(engine::ParseOgg(bytes, "cut", &error), nullptr) << cut;
  }
}

TEST(OggClip, WavFilesStillGoThroughTheWavReader) {
  std::string error;
  const auto click = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                     "content" / "sounds" / "click.wav";
  auto clip = engine::LoadClipFile(click, &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->Name(), "click");
}

}  // namespace
