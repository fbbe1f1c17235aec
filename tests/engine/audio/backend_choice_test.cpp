// Choosing the backend: OpenAL when a device opens, else the silent one and exactly one line.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/audio/audio_system.h"

namespace {

using engine::AudioBackendChoice;
using engine::CaptureSink;
using engine::LogLevel;

// Each row pairs a requested backend and device with the backend that results and the log lines
// owed. A missing device yields the silent backend either way, but costs a warning under Auto and
// an error when OpenAL was asked for by name. The system is never null.
TEST(AudioBackendChoice, EachChoiceGivesItsBackendAndTheLinesItOwes) {
  struct Case {
    const char* name;
    AudioBackendChoice choice;
    const char* device;
    const char* backend;
    size_t warnings;
    size_t errors;
  };
  const Case cases[] = {
      {"auto on the default device", AudioBackendChoice::Auto, "", "openal", 0, 0},
      {"auto on a missing device", AudioBackendChoice::Auto, "No Such Device", "silent", 1, 0},
      {"openal on a missing device", AudioBackendChoice::OpenAL, "No Such Device", "silent", 0, 1},
      {"silent", AudioBackendChoice::Silent, "", "silent", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new log and sink for each row keep the counts from adding up across rows.
    engine::Log log;
    auto capture = std::make_shared<CaptureSink>();
    log.AddSink(capture);
    auto audio = engine::CreateAudioSystem(log, c.choice, {c.device});
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->BackendName(), c.backend);
    EXPECT_EQ(capture->Count(LogLevel::Warning, ""), c.warnings);
    EXPECT_EQ(capture->Count(LogLevel::Error, ""), c.errors);
    if (c.warnings + c.errors > 0) {
      EXPECT_TRUE(capture->Contains("No Such Device"));
      EXPECT_TRUE(capture->Contains("without sound"));
    }
  }
}

// OpenAL Soft reads ALSOFT_DRIVERS once per process, so this runs in a fresh child process.
TEST(AudioBackendChoiceDeathTest, AutoFallsBackToSilentWhenNoDriverCanOpen) {
  // The threadsafe style re-executes the test binary for the child, where a plain fork would
  // inherit an OpenAL Soft that had already read its drivers.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto fallBack = [] {
    // The overwrite flag is 1 because main() has already put a value in this variable.
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    engine::Log log;
    auto capture = std::make_shared<CaptureSink>();
    log.AddSink(capture);
    auto audio = engine::CreateAudioSystem(log, AudioBackendChoice::Auto);
    const bool silent = audio != nullptr && audio->BackendName() == "silent";
    const bool oneLine = capture->Lines().size() == 1 &&
                         capture->Count(LogLevel::Warning, "without sound") == 1;
    if (silent && oneLine) {
      // The game carries on the same: sources work, time passes.
      const auto id = audio->CreateSource();
      // Three samples at 100 Hz last 0.03 s, so the one-shot must still be playing after the 0.01
      // s update.
      audio->PlayOneShot(id, engine::AudioClip::Create("c", 1, 100, {1, 2, 3}, nullptr), 1.0f);
      audio->Update(0.01);
      std::exit(audio->IsPlaying(id) ? 0 : 3);
    }
    // The exit code tells failures apart: 1 is the wrong backend, 2 the wrong log lines, 3 a
    // one-shot that is not playing.
    std::exit(silent ? 2 : 1);
  };
  EXPECT_EXIT(fallBack(), testing::ExitedWithCode(0), "");
}

}  // namespace
