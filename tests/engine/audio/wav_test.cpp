// Reading clips from WAV: the committed game sounds, every sample format the reader accepts, and
// the files it must turn away with a reason instead of reading garbage.

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/engine/audio/audio_clip.h"
#include "tests/support/bounded_child.h"
#include "tests/engine/audio/test_clips.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::AudioClip;
using engine::LoadWav;
using engine::ParseWav;
using sf_test::WavImage;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty result and no
// error, so callers have to check the size.
std::vector<std::byte> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) bytes[i] = static_cast<std::byte>(raw[i]);
  return bytes;
}

// What a sound in the content folder must load as. The values are fixed here, so replacing one of
// those sounds means updating its row.
struct CommittedClip {
  const char* file;
  double seconds;
  int sampleRate;
  size_t frames;
};

TEST(WavContent, CommittedClipsLoadWithTheirLengths) {
  // The lengths follow from frames / rate: 2646 / 44100 = 0.06 s and 131072 / 22050 = 5.94431 s.
  // The second is written to four decimals, hence the tolerance of 1e-4 below.
  const CommittedClip cases[] = {
      {"sounds/click.wav", 0.060, 44100, 2646},
      {"sounds/music_loop.wav", 5.9443, 22050, 131072},  // 16 notes of 8192 frames
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    auto clip = LoadWav(sf_test::ContentDir() / c.file, &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->SampleRate(), c.sampleRate);
    EXPECT_EQ(clip->FrameCount(), c.frames);
    EXPECT_NEAR(clip->Length(), c.seconds, 1e-4);
    // The clip is named after the file without folder or extension, so sounds/click.wav becomes
    // click.
    EXPECT_EQ(clip->Name(), std::filesystem::path(c.file).stem().string());
  }
}

TEST(WavContent, MusicLoopStartsAndEndsInSilenceSoTheLoopPointIsClean) {
  std::string error;
  auto clip = LoadWav(sf_test::ContentDir() / "sounds/music_loop.wav", &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->Samples().front(), 0);
  EXPECT_EQ(clip->Samples().back(), 0);
}

// ---- Sample formats ---------------------------------------------------------------------------

struct FormatCase {
  // The name labels the failure trace and also serves as the clip's name.
  const char* name;
  uint32_t tag;
  uint32_t bits;
  // Raw bytes of the data chunk, in little-endian order.
  std::vector<uint8_t> data;
  std::vector<int16_t> expected;
};

TEST(WavFormats, EachSampleFormatConvertsToSixteenBit) {
  // Worked values: 8-bit samples become (byte - 128) * 256, so 0xFF gives 127 * 256 = 32512 and
  // 0x00 gives -32768. The 32-bit sample 0xC0000000 keeps its top half, 0xC000, which is -16384.
  const FormatCase cases[] = {
      // 8-bit is unsigned with 128 as silence.
      {"pcm8", 1, 8, {0x80, 0xFF, 0x00}, {0, 32512, -32768}},
      {"pcm16", 1, 16, {0x34, 0x12, 0x00, 0x80}, {0x1234, -32768}},
      // 24-bit keeps its top two bytes: 0x400000 -> 0x4000, 0xFFFFFF (-1) -> -1.
      {"pcm24", 1, 24, {0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF}, {16384, -1}},
      {"pcm32", 1, 32, {0x00, 0x00, 0x00, 0xC0}, {-16384}},
      // Floats: 0.5 -> 16384 (rounded from 16383.5), -1 -> -32767, 2 is clipped to full scale.
      {"float32", 3, 32, {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00, 0x40},
       {16384, -32767, 32767}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the tag, the bit depth and the data differ between cases. All are mono at 8000 Hz, so
    // each entry of expected is one frame.
    auto bytes = WavImage().Header().Format(c.tag, 1, 8000, c.bits).Data(c.data).Finish();
    std::string error;
    auto clip = ParseWav(bytes, c.name, &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->SampleRate(), 8000);
    EXPECT_EQ(clip->Samples(), c.expected);
  }
}

// The outer tag 0xFFFE only says that the real format follows in the extension. The reader has to
// take the tag from the sub-format, after which the data bytes FF 7F read as the 16-bit sample
// 32767.
TEST(WavFormats, ExtensibleHeaderUsesItsSubFormat) {
  // fmt chunk of 40 bytes: the base 16, cbSize 22, valid bits, channel mask, then a GUID that
  // starts with the real format tag (1 = PCM).
  auto bytes = WavImage()
                   .Header()
                   .Text("fmt ").U32(40).U16(0xFFFE).U16(1).U32(8000).U32(16000).U16(2).U16(16)
                   .U16(22).U16(16).U32(4)
                   .U16(1).Bytes({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA,
                                  0x00, 0x38, 0x9B, 0x71})
                   .Data({0xFF, 0x7F})
                   .Finish();
  std::string error;
  auto clip = ParseWav(bytes, "ext", &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->Samples(), std::vector<int16_t>{32767});
}

// The size field says 3 and leaves the pad byte out. A reader that advanced by 3 alone would look
// for the next chunk one byte early and miss the fmt chunk.
TEST(WavFormats, UnknownChunksAreSkippedIncludingTheirPadByte) {
  // A 3-byte LIST chunk is followed by one pad byte before the next chunk.
  auto bytes = WavImage()
                   .Header()
                   .Text("LIST").U32(3).Bytes({'a', 'b', 'c', 0})
                   .Format(1, 1, 8000, 16)
                   .Data({0x02, 0x00})
                   .Finish();
  std::string error;
  auto clip = ParseWav(bytes, "listed", &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->Samples(), std::vector<int16_t>{2});
}

TEST(WavFormats, StereoKeepsBothChannelsAndOffersAMonoDownmix) {
  auto bytes = WavImage()
                   .Header()
                   .Format(1, 2, 8000, 16)
                   // frames (100, 300), (-32768, -32768), (32767, -32767)
                   .Data({0x64, 0x00, 0x2C, 0x01, 0x00, 0x80, 0x00, 0x80, 0xFF, 0x7F, 0x01, 0x80})
                   .Finish();
  std::string error;
  auto clip = ParseWav(bytes, "wide", &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->FrameCount(), 3u);
  EXPECT_EQ(clip->Samples(), (std::vector<int16_t>{100, 300, -32768, -32768, 32767, -32767}));
  const auto mono = clip->MonoSamples();
  // Each mono sample is the average of its frame: (100 + 300) / 2 = 200. The sum for the second
  // frame is -65536, which does not fit in 16 bits, so the addition needs a wider type to arrive
  // at -32768.
  EXPECT_EQ(std::vector<int16_t>(mono.begin(), mono.end()), (std::vector<int16_t>{200, -32768, 0}));
  EXPECT_NEAR(clip->Length(), 3.0 / 8000.0, 1e-12);
}

TEST(WavFormats, SavedClipReadsBackUnchanged) {
  // 0.01 s at 11025 Hz is 110.25, which Tone rounds to 110 frames, or 220 samples over two
  // channels. The data is 16-bit from the start, so the round trip can be compared exactly.
  auto original = sf_test::Tone("saved", 0.01, 11025, 2, 1000.0, 0.9);
  const testsupport::TempFolder folder("sf-wav");
  const auto path = folder.path() / "saved.wav";
  std::string error;
  ASSERT_TRUE(engine::SaveWav(path, *original, &error)) << error;
  auto loaded = LoadWav(path, &error);
  ASSERT_NE(loaded, nullptr) << error;
  EXPECT_EQ(loaded->Name(), "saved");
  EXPECT_EQ(loaded->Channels(), 2);
  EXPECT_EQ(loaded->SampleRate(), 11025);
  EXPECT_EQ(loaded->Samples(), original->Samples());
}

// ---- Rejected files ----------------------------------------------------------------------------

struct BadFile {
  // Labels the case and is also the name passed to ParseWav.
  const char* name;
  std::vector<std::byte> bytes;
  const char* reason;  // expected in the error text
};

// Copies the first count bytes. The count must not exceed the size, or the end iterator would lie
// past the vector.
std::vector<std::byte> Prefix(const std::vector<std::byte>& bytes, size_t count) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(WavErrors, ForeignAndTruncatedFilesAreRefusedWithAReason) {
  const auto click = ReadFile(sf_test::ContentDir() / "sounds/click.wav");
  // An unreadable file would come back empty, and the fixed prefixes of 10, 30 and 36 bytes would
  // then run past its end.
  ASSERT_GT(click.size(), 1000u);
  // Four zero bytes are two 16-bit mono samples, enough data that a case built with them fails for
  // its header and not for a lack of samples.
  const std::vector<uint8_t> twoSamples = {0, 0, 0, 0};
  // The cut points follow the header layout: 12 bytes of RIFF header and 8 of chunk header put the
  // 16-byte fmt body at offsets 20 to 36. A cut at 30 falls inside it, and a cut at 36 falls right
  // behind it, where no data chunk follows.
  const BadFile cases[] = {
      {"empty", {}, "too short"},
      {"header cut", Prefix(click, 10), "too short"},
      {"RIFX", WavImage().Text("RIFX").U32(4).Text("WAVE").Finish(), "not a RIFF/WAVE"},
      {"AVI", WavImage().Text("RIFF").U32(4).Text("AVI ").Finish(), "not a RIFF/WAVE"},
      {"text", WavImage().Text("hell").Text("o wo").Text("rld!").Finish(), "not a RIFF/WAVE"},
      {"cut inside fmt", Prefix(click, 30), "truncated"},
      {"cut before data", Prefix(click, 36), "no data chunk"},
      {"cut inside data", Prefix(click, click.size() / 2), "truncated"},
      {"one byte short", Prefix(click, click.size() - 1), "truncated"},
      {"no fmt", WavImage().Header().Data(twoSamples).Finish(), "before the fmt"},
      {"short fmt", WavImage().Header().Text("fmt ").U32(4).U32(0x00010001).Finish(), "shorter"},
      {"adpcm", WavImage().Header().Format(2, 1, 8000, 4).Data(twoSamples).Finish(),
       "unsupported sample format"},
      {"12 bits", WavImage().Header().Format(1, 1, 8000, 12).Data(twoSamples).Finish(),
       "unsupported sample format"},
      {"six channels", WavImage().Header().Format(1, 6, 8000, 16).Data(twoSamples).Finish(),
       "channel count"},
      {"zero rate", WavImage().Header().Format(1, 1, 0, 16).Data(twoSamples).Finish(),
       "sample rate"},
      {"empty data", WavImage().Header().Format(1, 1, 8000, 16).Data({}).Finish(), "no complete"},
      // A data chunk claiming 4 GB in a small file must not be read.
      {"huge data size",
       WavImage().Header().Format(1, 1, 8000, 16).Text("data").U32(0xFFFFFFFF).Bytes(twoSamples)
           .Finish(),
       "truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // An exact-size copy, so a read past the end is a read outside the allocation.
    const std::vector<std::byte> exact(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(ParseWav(exact, c.name, &error), nullptr);
    // The reason is searched for as a part of the message, so the wording around it may change
    // freely.
    EXPECT_NE(error.find(c.reason), std::string::npos) << "error was: " << error;
  }
}

TEST(WavErrors, LoadErrorsNameTheFile) {
  std::string error;
  EXPECT_EQ(LoadWav("/nonexistent/folder/missing.wav", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/folder/missing.wav"), std::string::npos) << error;

  const testsupport::TempFolder folder("sf-wav");
  const auto path = folder.path() / "not_audio.wav";
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // LoadWav opens the file.
  std::ofstream(path) << "this is a text file, not audio";
  EXPECT_EQ(LoadWav(path, &error), nullptr);
  // A parse failure has to carry both the file and the reason, since the reason alone would not
  // tell which sound is broken.
  EXPECT_NE(error.find("not_audio.wav"), std::string::npos) << error;
  EXPECT_NE(error.find("not a RIFF/WAVE"), std::string::npos) << error;
}

// A sound path a build got wrong: a folder, or a named pipe nobody writes to. Each is refused with
// the path, in a child so that a stuck read or an uncaught exception fails only this test.
TEST(WavErrors, FoldersAndPipesAreRefusedWithoutBlockingOrCrashing) {
  const testsupport::TempFolder scratch("sf-wav-odd-files");
  const std::filesystem::path& folder = scratch.path();
  std::filesystem::create_directories(folder / "folder.wav");
  // Opening a pipe for reading normally waits until someone opens it for writing, and nobody does
  // here. The loader therefore has to find out what the path is before a blocking open.
  ASSERT_EQ(mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
  for (const auto& refused : std::vector<std::pair<const char*, const char*>>{
           {"folder.wav", "is a directory"}, {"pipe.wav", "is a named pipe"}}) {
    // Named, not bound: clang 14's lambdas cannot capture structured bindings.
    const char* name = refused.first;
    const char* reason = refused.second;
    SCOPED_TRACE(name);
    const auto path = folder / name;
    // The lambda reports through the string it returns, empty meaning success. A load that is
    // still stuck after five seconds counts as a failure.
    const std::string problem = sf_test::RunInChildWithin(std::chrono::seconds(5), [&] {
      std::string error;
      if (LoadWav(path, &error) != nullptr) return std::string("it was loaded");
      // rfind with position 0 can match only at the start, so this demands the full path, a colon
      // and a space first, and the reason somewhere in the message.
      if (error.rfind(path.string() + ": ", 0) != 0 || error.find(reason) == std::string::npos) {
        return "wrong message: " + error;
      }
      return std::string();
    });
    EXPECT_EQ(problem, "");
  }
}

TEST(WavErrors, ClipsRejectShapesPlaybackCannotHandle) {
  std::string error;
  // Three samples would be one complete frame of three channels, so the channel count is the only
  // thing wrong here.
  EXPECT_EQ(AudioClip::Create("c", 3, 8000, {0, 0, 0}, &error), nullptr);
  EXPECT_NE(error.find("channel count"), std::string::npos);
  EXPECT_EQ(AudioClip::Create("c", 1, 0, {0}, &error), nullptr);
  EXPECT_NE(error.find("sample rate"), std::string::npos);
  // Three samples over two channels make one and a half frames.
  EXPECT_EQ(AudioClip::Create("c", 2, 8000, {0, 0, 0}, &error), nullptr);
  EXPECT_NE(error.find("whole number of frames"), std::string::npos);
}

}  // namespace
