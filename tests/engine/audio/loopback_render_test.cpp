// What the OpenAL backend actually renders, through a loopback device: linear roll-off between
// min and max distance, 2D sources at full level anywhere, panning that follows the listener.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/audio/openal_audio.h"
#include "tests/engine/audio/test_clips.h"

namespace {

using engine::AudioSourceSettings;
using engine::OpenAlAudio;
using engine::Vec3;

struct Level {
  double left = 0;
  double right = 0;
};

class LoopbackRender : public testing::Test {
 protected:
  static constexpr int kRate = 48000;

  void SetUp() override {
    std::string why;
    audio_ = OpenAlAudio::OpenLoopback(log_, kRate, &why);
    if (!audio_) GTEST_SKIP() << "no loopback device: " << why;
    tone_ = sf_test::Tone("tone", 1.0, kRate, 1, 1000.0, 0.5);
    audio_->SetListener(Vec3{0, 0, 0}, engine::kForward, engine::kUp);
  }

  // RMS per channel of a source playing `clip` alone with these settings, after the mixer's
  // start-up fade has passed.
  Level Render(const AudioSourceSettings& settings,
               std::shared_ptr<const engine::AudioClip> clip = nullptr) {
    const auto id = audio_->CreateSource();
    AudioSourceSettings looping = settings;
    looping.loop = true;
    audio_->SetSettings(id, looping);
    audio_->SetClip(id, clip ? clip : tone_);
    audio_->Play(id);
    audio_->Update(0.0);
    std::vector<float> frames(2 * 4800);
    audio_->RenderLoopback(frames);  // 100 ms warm-up
    audio_->RenderLoopback(frames);
    audio_->DestroySource(id);
    audio_->Update(0.0);
    double left = 0, right = 0;
    for (size_t i = 0; i < frames.size(); i += 2) {
      left += double(frames[i]) * frames[i];
      right += double(frames[i + 1]) * frames[i + 1];
    }
    const double n = static_cast<double>(frames.size() / 2);
    return {std::sqrt(left / n), std::sqrt(right / n)};
  }

  static AudioSourceSettings At(float blend, Vec3 position, float minDistance = 1.0f,
                                float maxDistance = 11.0f) {
    AudioSourceSettings s;
    s.spatialBlend = blend;
    s.position = position;
    s.minDistance = minDistance;
    s.maxDistance = maxDistance;
    return s;
  }

  engine::Log log_;
  std::unique_ptr<OpenAlAudio> audio_;
  std::shared_ptr<const engine::AudioClip> tone_;
};

TEST_F(LoopbackRender, DistanceFollowsTheLinearRolloffAndTwoDIgnoresIt) {
  // Full level: a 3D source straight ahead, inside its minimum distance.
  const Level full = Render(At(1.0f, Vec3{0, 0, 0.5f}));
  ASSERT_GT(full.left, 0.05);
  EXPECT_NEAR(full.left, full.right, full.left * 0.01);

  struct Case {
    const char* name;
    AudioSourceSettings settings;
    double expectedShare;  // of the full level, per channel
  };
  const Case cases[] = {
      // gain = 1 - (d - min) / (max - min), with min 1 and max 11
      {"3D at min distance", At(1.0f, Vec3{0, 0, 1}), 1.0},
      {"3D half way", At(1.0f, Vec3{0, 0, 6}), 0.5},
      {"3D at 8.5 m", At(1.0f, Vec3{0, 0, 8.5f}), 0.25},
      {"3D at max distance", At(1.0f, Vec3{0, 0, 11}), 0.0},
      {"3D beyond max distance", At(1.0f, Vec3{0, 0, 40}), 0.0},
      {"2D far beyond max distance", At(0.0f, Vec3{0, 0, 40}), 1.0},
      {"2D off to the side", At(0.0f, Vec3{30, 0, 0}), 1.0},
      // Half spatial: the source sounds from half its distance, 6 m of 12.
      {"half blend at 12 m", At(0.5f, Vec3{0, 0, 12}), 0.5},
      // min >= max must not silence or break the source near the listener.
      {"min beyond max, close", At(1.0f, Vec3{0, 0, 2}, 5.0f, 3.0f), 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Level level = Render(c.settings);
    EXPECT_NEAR(level.left, full.left * c.expectedShare, full.left * 0.03);
    EXPECT_NEAR(level.right, full.right * c.expectedShare, full.right * 0.03);
  }
}

TEST_F(LoopbackRender, VolumeScalesTheLevelAboveOneToo) {
  const Level full = Render(At(0.0f, Vec3{0, 0, 0}));
  const float volumes[] = {0.0f, 0.5f, 2.0f};
  for (float volume : volumes) {
    SCOPED_TRACE(volume);
    AudioSourceSettings settings = At(0.0f, Vec3{0, 0, 0});
    settings.volume = volume;
    const Level level = Render(settings);
    EXPECT_NEAR(level.left, full.left * volume, full.left * 0.02);
  }
}

TEST_F(LoopbackRender, ThreeDSourcesPanByWhereTheListenerFaces) {
  struct Case {
    const char* name;
    Vec3 listenerForward;
    Vec3 source;
    bool heardOnTheRight;
  };
  // The engine's frame is left-handed: facing +z, +x is to the right.
  const Case cases[] = {
      {"facing +z, source at +x", Vec3{0, 0, 1}, Vec3{3, 0, 0}, true},
      {"facing +z, source at -x", Vec3{0, 0, 1}, Vec3{-3, 0, 0}, false},
      {"facing -z, source at +x", Vec3{0, 0, -1}, Vec3{3, 0, 0}, false},
      {"facing +x, source at -z", Vec3{1, 0, 0}, Vec3{0, 0, -3}, true},
  };
  auto stereo = sf_test::Tone("wide", 1.0, kRate, 2, 1000.0, 0.5);
  for (const auto& c : cases) {
    for (const auto& clip : {tone_, stereo}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << clip->Channels() << " channel(s)");
      audio_->SetListener(Vec3{0, 0, 0}, c.listenerForward, engine::kUp);
      const Level level = Render(At(1.0f, c.source), clip);
      const double near = c.heardOnTheRight ? level.right : level.left;
      const double far = c.heardOnTheRight ? level.left : level.right;
      EXPECT_GT(near, 0.05);
      EXPECT_LT(far, near * 0.1);  // a stereo clip is panned through its mono downmix
    }
  }
}

TEST_F(LoopbackRender, TheListenerPositionComesFromSetListener) {
  // The source sits 6 m from where the listener moves to, not from the origin.
  const Level full = Render(At(1.0f, Vec3{20, 0, 0.5f}));  // beyond max: silent
  EXPECT_LT(full.left + full.right, 1e-4);
  audio_->SetListener(Vec3{20, 0, -5.5f}, engine::kForward, engine::kUp);
  const Level halfWay = Render(At(1.0f, Vec3{20, 0, 0.5f}));
  audio_->SetListener(Vec3{20, 0, 0}, engine::kForward, engine::kUp);
  const Level close = Render(At(1.0f, Vec3{20, 0, 0.5f}));
  EXPECT_NEAR(halfWay.left, close.left * 0.5, close.left * 0.03);
}

}  // namespace

namespace {

// Doppler: a source closing in at speed v sounds at f * c / (c - v), c = 343.3 m/s, v scaled by
// the source's Doppler level. Measured by counting the rendered tone's rising zero crossings.
class LoopbackDoppler : public LoopbackRender {
 protected:
  enum class Mover { SourceBySetPosition, SourceBySettings, Listener };

  double RenderedFrequency(Mover mover, float dopplerLevel, float speed) {
    const auto id = audio_->CreateSource();
    AudioSourceSettings settings = At(1.0f, Vec3{0, 0, 10}, 1.0f, 500.0f);
    settings.loop = true;
    settings.dopplerLevel = dopplerLevel;
    audio_->SetSettings(id, settings);
    audio_->SetClip(id, tone_);
    audio_->Play(id);

    constexpr int kFramesPerUpdate = 480;
    constexpr double kStep = double(kFramesPerUpdate) / kRate;
    std::vector<float> frames(2 * kFramesPerUpdate);
    int rising = 0;
    float previous = 0.0f;
    const int warmUpdates = 5, measuredUpdates = 40;
    for (int update = 0; update < warmUpdates + measuredUpdates; ++update) {
      const float travelled = static_cast<float>(speed * kStep * update);
      switch (mover) {
        case Mover::SourceBySetPosition:
          audio_->SetPosition(id, Vec3{0, 0, 10 - travelled});
          break;
        case Mover::SourceBySettings:
          settings.position = Vec3{0, 0, 10 - travelled};
          audio_->SetSettings(id, settings);
          break;
        case Mover::Listener:
          audio_->SetListener(Vec3{0, 0, travelled}, engine::kForward, engine::kUp);
          break;
      }
      audio_->Update(kStep);
      audio_->RenderLoopback(frames);
      if (update < warmUpdates) continue;
      for (size_t i = 0; i < frames.size(); i += 2) {
        if (previous < 0.0f && frames[i] >= 0.0f) ++rising;
        previous = frames[i];
      }
    }
    audio_->DestroySource(id);
    return rising / (measuredUpdates * kStep);
  }
};

TEST_F(LoopbackDoppler, ApproachShiftsThePitchByTheSourcesDopplerLevel) {
  struct Case {
    const char* name;
    Mover mover;
    float level;
    float speed;
    double expectedHz;
  };
  const Case cases[] = {
      {"still", Mover::SourceBySetPosition, 1.0f, 0.0f, 1000.0},
      {"source at 20 m/s", Mover::SourceBySetPosition, 1.0f, 20.0f, 1061.9},
      {"same, pushed with the settings", Mover::SourceBySettings, 1.0f, 20.0f, 1061.9},
      {"level 0.5 halves the speed", Mover::SourceBySetPosition, 0.5f, 20.0f, 1030.0},
      {"level 0 is off", Mover::SourceBySettings, 0.0f, 20.0f, 1000.0},
      // The listener's own motion counts towards the closing speed.
      {"listener at 20 m/s", Mover::Listener, 1.0f, 20.0f, 1061.9},
      {"listener, level 0", Mover::Listener, 0.0f, 20.0f, 1000.0},
      // Faster than 50 m/s between two updates is a jump (a respawn), not a motion.
      {"jump", Mover::SourceBySetPosition, 1.0f, 400.0f, 1000.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    audio_->SetListener(Vec3{0, 0, 0}, engine::kForward, engine::kUp);
    EXPECT_NEAR(RenderedFrequency(c.mover, c.level, c.speed), c.expectedHz, 6.0);
  }
}

}  // namespace
