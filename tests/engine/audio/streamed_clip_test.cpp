// Long clips (music) are streamed: kept compressed, decoded a piece at a time while they play,
// heard without gaps, looping whole, with their play position where the listener hears it.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/audio/ogg_clip.h"
#include "platform/engine/audio/openal_audio.h"
#include "platform/engine/audio/silent_audio.h"

namespace {

const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

std::shared_ptr<const engine::AudioClip> LongTone() {
  std::string error;
  auto clip = engine::LoadOgg(kData / "long_tone.ogg", &error);  // 50 s of 500 Hz at 8 kHz
  EXPECT_NE(clip, nullptr) << error;
  return clip;
}

TEST(StreamedClip, ALongOggIsStreamedWithItsWholeLengthAndAShortOneIsNot) {
  auto clip = LongTone();
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->Streamed());
  EXPECT_EQ(clip->FrameCount(), 400000u);
  EXPECT_NEAR(clip->Length(), 50.0, 1e-6);
  EXPECT_TRUE(clip->Samples().empty()) << "never held whole";
  // Every stream decodes it all, and again from the start after a restart.
  auto stream = clip->OpenStream();
  std::vector<int16_t> piece(4096);
  size_t frames = 0;
  for (size_t got; (got = stream->Read(piece)) > 0;) frames += got;
  EXPECT_EQ(frames, 400000u);
  ASSERT_TRUE(stream->Restart());
  EXPECT_EQ(stream->Read(piece), piece.size());

  std::string error;
  auto shortClip = engine::LoadOgg(kData / "tone_stereo.ogg", &error);
  ASSERT_NE(shortClip, nullptr) << error;
  EXPECT_FALSE(shortClip->Streamed());
}

TEST(StreamedClip, TheSilentBackendKeepsItsTimeLikeAnyClip) {
  engine::SilentAudio audio;
  const auto id = audio.CreateSource();
  engine::AudioSourceSettings s;
  s.loop = true;
  audio.SetSettings(id, s);
  audio.SetClip(id, LongTone());
  audio.Play(id);
  audio.Update(49.5);
  EXPECT_NEAR(audio.PlaybackTime(id), 49.5, 1e-6);
  audio.Update(1.0);
  EXPECT_NEAR(audio.PlaybackTime(id), 0.5, 1e-6) << "looped";
}

class StreamedLoopback : public testing::Test {
 protected:
  static constexpr int kRate = 8000;
  void SetUp() override {
    std::string why;
    audio_ = engine::OpenAlAudio::OpenLoopback(log_, kRate, &why);
    if (!audio_) GTEST_SKIP() << "no loopback device: " << why;
    audio_->SetListener(engine::Vec3{0, 0, 0}, engine::kForward, engine::kUp);
  }
  // RMS of the left channel over `seconds`, rendered in steps of a 60th with an Update each.
  double Render(double seconds) {
    std::vector<float> frames(2 * (kRate / 60));
    double sum = 0;
    size_t count = 0;
    for (int step = 0; step < static_cast<int>(seconds * 60); ++step) {
      audio_->Update(1.0 / 60);
      audio_->RenderLoopback(frames);
      for (size_t i = 0; i < frames.size(); i += 2) sum += double(frames[i]) * frames[i];
      count += frames.size() / 2;
    }
    return std::sqrt(sum / static_cast<double>(count));
  }
  engine::Log log_;
  std::unique_ptr<engine::OpenAlAudio> audio_;
};

TEST_F(StreamedLoopback, ItSoundsWithoutGapsPastItsFirstBuffersAndKeepsItsPosition) {
  const auto id = audio_->CreateSource();
  audio_->SetSettings(id, engine::AudioSourceSettings{});
  audio_->SetClip(id, LongTone());
  audio_->Play(id);
  const double first = Render(0.5);
  ASSERT_GT(first, 0.05);
  // Second after second, well past the queue's first buffers: the same level, no drop-out.
  for (int second = 1; second <= 4; ++second) {
    SCOPED_TRACE(second);
    EXPECT_NEAR(Render(1.0), first, first * 0.1);
  }
  EXPECT_TRUE(audio_->IsPlaying(id));
  EXPECT_NEAR(audio_->PlaybackTime(id), 4.5, 0.1);
  audio_->Stop(id);
  EXPECT_FALSE(audio_->IsPlaying(id));
  EXPECT_LT(Render(0.2), 1e-4) << "stopped";
}

TEST_F(StreamedLoopback, ALoopingStreamGoesRoundAndAOneShotEnds) {
  // A clip streamed from our own stream: 1 s of a tone, for a quick loop.
  struct Tone final : engine::ClipStream {
    size_t at = 0;
    size_t Read(std::span<int16_t> out) override {
      size_t n = 0;
      for (; n < out.size() && at < kRate; ++n, ++at) {
        out[n] = static_cast<int16_t>(12000 * std::sin(6.283185307 * 400 * static_cast<double>(at) / kRate));
      }
      return n;
    }
    bool Restart() override {
      at = 0;
      return true;
    }
  };
  std::string error;
  auto second = engine::AudioClip::CreateStreamed("second", 1, kRate, kRate, [] { return std::make_unique<Tone>(); },
                                                  &error);
  ASSERT_NE(second, nullptr) << error;
  const auto looped = audio_->CreateSource();
  engine::AudioSourceSettings s;
  s.loop = true;
  audio_->SetSettings(looped, s);
  audio_->SetClip(looped, second);
  audio_->Play(looped);
  const double level = Render(0.9);
  ASSERT_GT(level, 0.05);
  EXPECT_NEAR(Render(2.0), level, level * 0.1) << "round again without a gap";
  EXPECT_TRUE(audio_->IsPlaying(looped));
  EXPECT_NEAR(audio_->PlaybackTime(looped), 0.9, 0.1);
  audio_->Stop(looped);

  const auto once = audio_->CreateSource();
  audio_->SetSettings(once, engine::AudioSourceSettings{});
  audio_->PlayOneShot(once, second);
  Render(0.5);
  EXPECT_TRUE(audio_->IsPlaying(once));
  Render(1.0);
  EXPECT_FALSE(audio_->IsPlaying(once)) << "a one-shot never loops";
  EXPECT_EQ(audio_->PlayingVoiceCount(), 0);
}

}  // namespace
