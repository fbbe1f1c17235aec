// The player's music level scales the main clips of music sources only; the master level scales
// everything. Checked on what each backend reports and on what OpenAL actually mixes.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/audio/openal_audio.h"
#include "platform/engine/audio/silent_audio.h"
#include "tests/engine/audio/test_clips.h"

namespace {

using engine::AudioSourceSettings;

AudioSourceSettings Flat(float volume, bool music) {
  AudioSourceSettings s;
  s.volume = volume;
  s.music = music;
  s.loop = true;
  return s;
}

TEST(MusicVolume, HeardVolumeScalesMusicByTheMusicLevelAndEverythingByTheMaster) {
  engine::SilentAudio audio;
  const auto music = audio.CreateSource();
  const auto effects = audio.CreateSource();
  audio.SetSettings(music, Flat(0.8f, true));
  audio.SetSettings(effects, Flat(0.8f, false));
  struct Case {
    float master, musicLevel, heardMusic, heardEffects;
  };
  const Case cases[] = {
      {1.0f, 1.0f, 0.8f, 0.8f},
      {1.0f, 0.5f, 0.4f, 0.8f},
      {1.0f, 0.0f, 0.0f, 0.8f},
      {0.5f, 1.0f, 0.4f, 0.4f},
      {0.5f, 0.5f, 0.2f, 0.4f},
      // Out of range levels are held to [0, 1].
      {2.0f, -1.0f, 0.0f, 0.8f},
      {std::nanf(""), 0.5f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "master " << c.master << " music " << c.musicLevel);
    audio.SetMasterVolume(c.master);
    audio.SetMusicVolume(c.musicLevel);
    EXPECT_NEAR(audio.HeardVolume(music), c.heardMusic, 1e-6f);
    EXPECT_NEAR(audio.HeardVolume(effects), c.heardEffects, 1e-6f);
  }
  EXPECT_EQ(audio.HeardVolume(engine::AudioSourceId{}), 0.0f);
}

TEST(MusicDuck, TheDuckLowersMusicOnTopOfTheMusicLevelAndNeverLiftsASilencedSource) {
  engine::SilentAudio audio;
  const auto music = audio.CreateSource();
  const auto silenced = audio.CreateSource();
  const auto effects = audio.CreateSource();
  audio.SetSettings(music, Flat(1.0f, true));
  audio.SetSettings(silenced, Flat(0.0f, true));
  audio.SetSettings(effects, Flat(1.0f, false));
  audio.SetMusicVolume(0.5f);
  for (float duck : {1.0f, 0.4f, 0.0f, 1.0f}) {
    SCOPED_TRACE(duck);
    audio.SetMusicDuck(duck);
    EXPECT_NEAR(audio.HeardVolume(music), 0.5f * duck, 1e-6f);
    EXPECT_EQ(audio.HeardVolume(silenced), 0.0f);
    EXPECT_EQ(audio.HeardVolume(effects), 1.0f);
  }
  audio.SetMusicDuck(7.0f);  // held to [0, 1]
  EXPECT_EQ(audio.musicDuck(), 1.0f);
  audio.SetMusicDuck(std::nanf(""));
  EXPECT_EQ(audio.musicDuck(), 0.0f);
}

class MusicVolumeLoopback : public testing::Test {
 protected:
  static constexpr int kRate = 48000;

  void SetUp() override {
    std::string why;
    audio_ = engine::OpenAlAudio::OpenLoopback(log_, kRate, &why);
    if (!audio_) GTEST_SKIP() << "no loopback device: " << why;
    tone_ = sf_test::Tone("tone", 1.0, kRate, 1, 1000.0, 0.5);
    audio_->SetListener(engine::Vec3{0, 0, 0}, engine::kForward, engine::kUp);
  }

  // RMS of the left channel while one source sounds: its looping main clip, or the tone as a
  // one-shot on it. `change` runs while it already sounds, so levels set then must reach it too.
  double Render(bool music, bool oneShot, const std::function<void()>& change = [] {}) {
    const auto id = audio_->CreateSource();
    audio_->SetSettings(id, Flat(1.0f, music));
    if (oneShot) {
      audio_->PlayOneShot(id, sf_test::Tone("long", 3.0, kRate, 1, 1000.0, 0.5));
    } else {
      audio_->SetClip(id, tone_);
      audio_->Play(id);
    }
    audio_->Update(0.0);
    std::vector<float> frames(2 * 4800);
    audio_->RenderLoopback(frames);
    change();
    audio_->Update(0.0);
    audio_->RenderLoopback(frames);  // past the gain change's fade
    audio_->RenderLoopback(frames);
    audio_->DestroySource(id);
    audio_->Update(0.0);
    double sum = 0;
    for (size_t i = 0; i < frames.size(); i += 2) sum += double(frames[i]) * frames[i];
    return std::sqrt(sum / static_cast<double>(frames.size() / 2));
  }

  engine::Log log_;
  std::unique_ptr<engine::OpenAlAudio> audio_;
  std::shared_ptr<const engine::AudioClip> tone_;
};

TEST_F(MusicVolumeLoopback, TheMusicLevelTurnsDownSoundingMusicOnlyAndTheMasterEverything) {
  const double full = Render(false, false);
  ASSERT_GT(full, 0.05);
  auto halfMusic = [&] { audio_->SetMusicVolume(0.5f); };
  EXPECT_NEAR(Render(true, false, halfMusic), full * 0.5, full * 0.03) << "music";
  EXPECT_NEAR(Render(false, false), full, full * 0.03) << "effects under a half music level";
  EXPECT_NEAR(Render(true, true), full, full * 0.03) << "a one-shot on the music source";
  audio_->SetMusicVolume(1.0f);
  auto halfMaster = [&] { audio_->SetMasterVolume(0.5f); };
  EXPECT_NEAR(Render(false, false, halfMaster), full * 0.5, full * 0.03) << "effects under a half master";
  EXPECT_NEAR(Render(true, false), full * 0.5, full * 0.03) << "music under a half master";
}

TEST_F(MusicVolumeLoopback, ADuckTurnsDownSoundingMusicAndNotEffects) {
  const double full = Render(false, false);
  ASSERT_GT(full, 0.05);
  auto duck = [&] { audio_->SetMusicDuck(0.25f); };
  EXPECT_NEAR(Render(true, false, duck), full * 0.25, full * 0.03) << "music";
  EXPECT_NEAR(Render(false, false), full, full * 0.03) << "effects under a duck";
  auto recover = [&] { audio_->SetMusicDuck(1.0f); };
  EXPECT_NEAR(Render(true, false, recover), full, full * 0.03) << "music after the duck";
}

}  // namespace
