// The OpenAL backend on a real output device (OpenAL Soft's null output under the test runner):
// it opens, plays, overlaps one-shots, stops them, and gives back what it takes.

#include <AL/al.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/engine/audio/openal_audio.h"
#include "tests/engine/audio/test_clips.h"

namespace {

using engine::AudioSourceSettings;
using engine::OpenAlAudio;

class OpenAlDevice : public testing::Test {
 protected:
  // An ASSERT that fails here ends SetUp at once, and the test body is then skipped, so the tests
  // use audio_ and click_ without checking them for null.
  void SetUp() override {
    std::string error;
    audio_ = OpenAlAudio::Open(log_, {}, &error);
    ASSERT_NE(audio_, nullptr) << error;
    click_ = engine::LoadWav(sf_test::ContentDir() / "sounds/click.wav", &error);
    ASSERT_NE(click_, nullptr) << error;
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped early, and audio_ is null if no device opened.
    if (audio_) {
      // Every call so far was legal OpenAL (no buffer swapped or deleted while in use).
      audio_->Update(0.0);
      // OpenAL keeps the first error until it is read, so one check here covers the whole test. It
      // has to come while audio_ still exists, because alGetError needs a current context.
      EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
  }

  engine::Log log_;
  std::unique_ptr<OpenAlAudio> audio_;
  std::shared_ptr<const engine::AudioClip> click_;
};

TEST_F(OpenAlDevice, PlaysAClipThatAdvancesInRealTime) {
  const auto id = audio_->CreateSource();
  AudioSourceSettings settings;
  settings.loop = true;
  audio_->SetSettings(id, settings);
  audio_->SetClip(id, sf_test::Tone("music", 2.0));
  audio_->Play(id);
  EXPECT_TRUE(audio_->IsPlaying(id));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  audio_->Update(0.15);
  EXPECT_TRUE(audio_->IsPlaying(id));
  // Only a lower bound is checked, since the device's progress is not tied exactly to the length
  // of the sleep.
  EXPECT_GT(audio_->PlaybackTime(id), 0.0);
}

TEST_F(OpenAlDevice, OneShotsOverlapOnOneSourceUntilStopped) {
  const auto id = audio_->CreateSource();
  audio_->SetClip(id, sf_test::Tone("music", 2.0));
  audio_->Play(id);
  for (int i = 0; i < 3; ++i) audio_->PlayOneShot(id, click_, 1.0f);
  // The clip started by Play and the three one-shots each hold a voice: 1 + 3 = 4.
  EXPECT_EQ(audio_->VoiceCount(id), 4);
  EXPECT_EQ(audio_->PlayingVoiceCount(), 4);

  audio_->Stop(id);
  EXPECT_FALSE(audio_->IsPlaying(id));
  EXPECT_EQ(audio_->PlayingVoiceCount(), 0);
}

TEST_F(OpenAlDevice, FinishedOneShotsGiveTheirVoiceBack) {
  const auto id = audio_->CreateSource();
  audio_->PlayOneShot(id, click_, 1.0f);  // 60 ms
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  audio_->Update(0.4);
  EXPECT_FALSE(audio_->IsPlaying(id));
  EXPECT_EQ(audio_->PlayingVoiceCount(), 0);
}

TEST_F(OpenAlDevice, ManyOneShotsReuseABoundedSetOfSources) {
  // One source keeps the default settings and the other is fully spatial, so both kinds compete
  // for voices.
  const auto a = audio_->CreateSource();
  const auto b = audio_->CreateSource();
  AudioSourceSettings spatial;
  spatial.spatialBlend = 1.0f;
  audio_->SetSettings(b, spatial);
  auto burst = [&] {
    // Odd rounds play on a and even ones on b, 500 each. Every tenth round updates, which makes
    // 100 updates in a burst.
    for (int i = 0; i < 1000; ++i) {
      audio_->PlayOneShot(i % 2 ? a : b, click_, 1.0f);
      if (i % 10 == 0) audio_->Update(1.0 / 60.0);
    }
  };
  burst();
  // This is the count after the first burst. The second burst must leave it unchanged, which shows
  // that stopped voices are used again instead of new ones being generated.
  const int generated = audio_->GeneratedVoiceCount();
  EXPECT_LE(generated, engine::kAudioVoiceLimit);
  EXPECT_LE(audio_->PlayingVoiceCount(), engine::kAudioVoiceLimit);

  audio_->Stop(a);
  audio_->Stop(b);
  EXPECT_EQ(audio_->PlayingVoiceCount(), 0);
  burst();
  EXPECT_EQ(audio_->GeneratedVoiceCount(), generated);
}

TEST_F(OpenAlDevice, AClipsBuffersGoOnceNothingPlaysOrHoldsIt) {
  const auto id = audio_->CreateSource();
  {
    auto clip = sf_test::Tone("short-lived", 2.0);
    audio_->PlayOneShot(id, clip, 1.0f);
    AudioSourceSettings spatial;
    spatial.spatialBlend = 1.0f;
    const auto stereoUser = audio_->CreateSource();
    audio_->SetSettings(stereoUser, spatial);
    // The clip is a temporary and the mono one goes out of scope below, so after the block the
    // test itself holds neither.
    audio_->PlayOneShot(stereoUser, sf_test::Tone("wide", 2.0, 24000, 2), 1.0f);
  }
  audio_->Update(0.0);
  // Still sounding: the mono clip's buffer and the stereo clip's downmix stay.
  EXPECT_EQ(audio_->BufferCount(), 2);

  // Only the mono clip's source is stopped. The stereo one plays on, so the count drops from 2 to
  // 1 and not to 0.
  audio_->Stop(id);
  audio_->Update(0.0);
  EXPECT_EQ(audio_->BufferCount(), 1);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

}  // namespace
