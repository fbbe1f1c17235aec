// The silent backend's record of what played, which the game's tests read instead of listening.

#include <string>

#include <gtest/gtest.h>

#include "platform/engine/audio/silent_audio.h"
#include "tests/engine/audio/test_clips.h"

namespace {

using engine::AudioSourceSettings;
using engine::SilentAudio;

TEST(SilentAudioRecord, EachStartIsRecordedWithItsSourceClipKindAndGain) {
  SilentAudio audio;
  auto music = sf_test::Tone("music_loop", 2.0);
  auto click = sf_test::Tone("click", 0.06);
  const auto bg = audio.CreateSource();
  const auto ui = audio.CreateSource();
  AudioSourceSettings settings;
  settings.volume = 0.8f;
  audio.SetSettings(bg, settings);
  audio.SetClip(bg, music);

  audio.Play(bg);
  // A one-shot's recorded gain is the source volume times its own: 0.8 * 0.5 = 0.4. The source ui
  // keeps its default settings, and there 3.0 is recorded unchanged.
  audio.PlayOneShot(bg, click, 0.5f);
  audio.PlayOneShot(ui, click, 3.0f);
  audio.PlayOneShot(ui, click, 9.0f);  // 9 is past the gain limit of 4

  // Expected holds one row per start, in the order of the calls above.
  struct Expected {
    engine::AudioSourceId source;
    const char* clip;
    bool oneShot;
    float volume;
  };
  const Expected expected[] = {
      {bg, "music_loop", false, 0.8f},
      {bg, "click", true, 0.4f},
      {ui, "click", true, 3.0f},
      {ui, "click", true, 4.0f},
  };
  // This must be an ASSERT: the loop indexes Played() by the expected rows and would read past its
  // end if a record were missing.
  ASSERT_EQ(audio.Played().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const auto& record = audio.Played()[i];
    EXPECT_EQ(record.source, expected[i].source);
    EXPECT_EQ(record.clipName, expected[i].clip);
    EXPECT_EQ(record.oneShot, expected[i].oneShot);
    EXPECT_FLOAT_EQ(record.volume, expected[i].volume);
  }
}

TEST(SilentAudioRecord, SilencingTheMusicIsNotANewPlay) {
  SilentAudio audio;
  const auto bg = audio.CreateSource();
  audio.SetClip(bg, sf_test::Tone("music_loop", 2.0));
  audio.Play(bg);
  // Volume 0 and back to the default is a change of settings while the clip keeps playing. Only
  // starts are recorded, so the single Play stays the only record.
  AudioSourceSettings muted;
  muted.volume = 0.0f;
  audio.SetSettings(bg, muted);
  audio.Update(0.5);
  audio.SetSettings(bg, AudioSourceSettings{});
  EXPECT_EQ(audio.Played().size(), 1u);
}

TEST(SilentAudioRecord, OnlyTheNewestRecordsAreKept) {
  SilentAudio audio;
  const auto id = audio.CreateSource();
  auto a = sf_test::Tone("a", 0.01);
  auto b = sf_test::Tone("b", 0.01);
  // This fills the record exactly to its limit. The next one-shot must then push an old entry out:
  // the size stays at kMaxPlayRecords while the newest entry, b, is at the back.
  for (size_t i = 0; i < SilentAudio::kMaxPlayRecords; ++i) audio.PlayOneShot(id, a, 1.0f);
  audio.PlayOneShot(id, b, 1.0f);
  EXPECT_EQ(audio.Played().size(), SilentAudio::kMaxPlayRecords);
  EXPECT_EQ(audio.Played().back().clipName, "b");
  audio.ClearPlayed();
  EXPECT_TRUE(audio.Played().empty());
}

}  // namespace
