// What every backend must do alike: voices keep their play position (pitch, loops, ends, volume
// 0), one-shots overlap on one source and stop with it, the voice pool is shared fairly, and
// destroyed ids stay dead.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/audio/audio_system.h"
#include "tests/engine/audio/backend_harness.h"
#include "tests/engine/audio/test_clips.h"

namespace {

using engine::AudioSourceId;
using engine::AudioSourceSettings;

// Each test here runs once per harness type. The fixture opens the harness, and a test then acts
// only through Audio() and lets time pass only through Advance(), so the same expectations hold
// however a backend keeps time. GoogleTest builds a new fixture for every test, so no voices or
// sources carry over and tests may check pool-wide counts as absolute numbers.
template <typename Harness>
class AudioBackend : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // A skip in SetUp keeps the test body from running. That matters for the loopback harness,
    // whose Audio() dereferences a pointer that stays null when opening fails.
    if (!harness_.Open(&why)) GTEST_SKIP() << Harness::kName << " unavailable: " << why;
  }

  engine::AudioSystem& Audio() { return harness_.Audio(); }
  void Advance(double seconds) { harness_.Advance(seconds); }

  // A source with `clip` as its main clip and the given settings.
  AudioSourceId Source(std::shared_ptr<const engine::AudioClip> clip,
                       AudioSourceSettings settings = {}) {
    // Nothing sounds until the test calls Play or PlayOneShot. A null clip gives a source that can
    // only sound through one-shots, which several tests use to count those alone.
    const AudioSourceId id = Audio().CreateSource();
    Audio().SetSettings(id, settings);
    Audio().SetClip(id, std::move(clip));
    return id;
  }

  // The loopback mixer advances in whole resampled steps; a few milliseconds covers that.
  static constexpr double kTimeTolerance = 0.004;

  Harness harness_;
};

using Backends = testing::Types<sf_test::SilentHarness, sf_test::LoopbackHarness>;
// GoogleTest calls GetName for each type in the list and puts the result in the suite name in
// place of a bare index. The names have no spaces, unlike kName, because they become part of the
// test name used in filters.
class BackendNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    // Every type other than SilentHarness gets the second name, so a third backend in the list
    // needs its own branch here.
    return std::is_same_v<T, sf_test::SilentHarness> ? "Silent" : "OpenAlLoopback";
  }
};
TYPED_TEST_SUITE(AudioBackend, Backends, BackendNames);

TYPED_TEST(AudioBackend, PlayPositionAdvancesByTimeTimesClampedPitch) {
  struct Case {
    float pitch;
    double advance;
    double expected;
  };
  const Case cases[] = {
      {1.0f, 0.50, 0.50},
      {2.0f, 0.50, 1.00},
      {0.5f, 0.50, 0.25},
      {10.0f, 0.25, 1.00},  // clamped to 4
      {std::numeric_limits<float>::quiet_NaN(), 0.30, 0.30},  // a bad pitch plays at 1
  };
  // At 3 s the clip outlasts the furthest position in the table, 1.00 s, so no case reaches its
  // end and IsPlaying must stay true.
  auto clip = sf_test::Tone("long", 3.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch);
    AudioSourceSettings settings;
    settings.pitch = c.pitch;
    // The explicit this-> is needed in every typed test: the body belongs to a class template, and
    // names from its dependent base are not found without it.
    const AudioSourceId id = this->Source(clip, settings);
    this->Audio().Play(id);
    this->Advance(c.advance);
    EXPECT_TRUE(this->Audio().IsPlaying(id));
    EXPECT_NEAR(this->Audio().PlaybackTime(id), c.expected, this->kTimeTolerance);
    this->Audio().DestroySource(id);
  }
}

TYPED_TEST(AudioBackend, MainVoiceEndsAtClipLengthUnlessLooping) {
  auto clip = sf_test::Tone("half", 0.5);
  const AudioSourceId once = this->Source(clip);
  AudioSourceSettings looping;
  looping.loop = true;
  const AudioSourceId loop = this->Source(clip, looping);
  this->Audio().Play(once);
  this->Audio().Play(loop);

  this->Advance(0.3);
  EXPECT_TRUE(this->Audio().IsPlaying(once));
  EXPECT_NEAR(this->Audio().PlaybackTime(once), 0.3, this->kTimeTolerance);

  this->Advance(0.4);  // 0.7 s in: past the 0.5 s end
  EXPECT_FALSE(this->Audio().IsPlaying(once));
  // An ended voice reports exactly 0, not the clip's length, so no tolerance is needed.
  EXPECT_EQ(this->Audio().PlaybackTime(once), 0.0);
  EXPECT_TRUE(this->Audio().IsPlaying(loop));
  // The loop has wrapped once: 0.7 - 0.5 = 0.2.
  EXPECT_NEAR(this->Audio().PlaybackTime(loop), 0.2, this->kTimeTolerance);

  // 1.2 - 2 * 0.5 = 0.2, the same position as before, because this step is exactly one clip
  // length.
  this->Advance(0.5);  // 1.2 s: wrapped twice
  EXPECT_NEAR(this->Audio().PlaybackTime(loop), 0.2, this->kTimeTolerance);
}

TYPED_TEST(AudioBackend, VolumeZeroKeepsPlayingSoVolumeOneResumesWhereItReached) {
  auto music = sf_test::Tone("music", 4.0);
  AudioSourceSettings settings;
  settings.loop = true;
  const AudioSourceId id = this->Source(music, settings);
  this->Audio().Play(id);
  this->Advance(1.0);

  // The same settings object is sent again with only the volume changed, so loop stays set. A
  // voice paused or dropped at volume 0 would report 1.0 or 0 below instead of 1.5.
  settings.volume = 0.0f;
  this->Audio().SetSettings(id, settings);
  this->Advance(0.5);
  EXPECT_TRUE(this->Audio().IsPlaying(id));
  EXPECT_NEAR(this->Audio().PlaybackTime(id), 1.5, this->kTimeTolerance);

  settings.volume = 1.0f;
  this->Audio().SetSettings(id, settings);
  this->Advance(0.25);
  EXPECT_NEAR(this->Audio().PlaybackTime(id), 1.75, this->kTimeTolerance);
}

TYPED_TEST(AudioBackend, PlayAgainRestartsTheMainVoiceFromTheStart) {
  const AudioSourceId id = this->Source(sf_test::Tone("tune", 2.0));
  this->Audio().Play(id);
  this->Advance(0.8);
  this->Audio().Play(id);
  this->Advance(0.1);
  // A single voice shows that the second Play replaced the first instead of layering over it.
  // Without the restart the position would be 0.9.
  EXPECT_EQ(this->Audio().VoiceCount(id), 1);
  EXPECT_NEAR(this->Audio().PlaybackTime(id), 0.1, this->kTimeTolerance);
}

TYPED_TEST(AudioBackend, OneShotsOverlapOnOneSourceEachEndingOnItsOwn) {
  auto click = sf_test::Tone("click", 0.2);
  const AudioSourceId id = this->Source(sf_test::Tone("music", 3.0));
  this->Audio().Play(id);
  this->Audio().PlayOneShot(id, click, 1.0f);
  this->Audio().PlayOneShot(id, click, 0.5f);
  this->Advance(0.1);
  this->Audio().PlayOneShot(id, click, 1.0f);
  EXPECT_EQ(this->Audio().VoiceCount(id), 4);  // the music and three clicks at once
  EXPECT_EQ(this->Audio().PlayingVoiceCount(), 4);

  // The third click began 0.1 s later and is only 0.15 s into its 0.2 s, so it and the music
  // remain.
  this->Advance(0.15);  // the first two clicks are 0.25 s in, past their end
  EXPECT_EQ(this->Audio().VoiceCount(id), 2);
  // One-shots never move the main voice's position.
  EXPECT_NEAR(this->Audio().PlaybackTime(id), 0.25, this->kTimeTolerance);

  // Now the third click is 0.25 s in and has ended too, leaving the music alone.
  this->Advance(0.1);
  EXPECT_EQ(this->Audio().VoiceCount(id), 1);
}

TYPED_TEST(AudioBackend, OneShotsNeverLoopEvenOnALoopingSource) {
  AudioSourceSettings settings;
  settings.loop = true;
  // With no main clip, IsPlaying can only be reporting the one-shot. It would still be true after
  // 0.3 s if the click inherited the source's loop setting.
  const AudioSourceId id = this->Source(nullptr, settings);
  this->Audio().PlayOneShot(id, sf_test::Tone("click", 0.2), 1.0f);
  EXPECT_TRUE(this->Audio().IsPlaying(id));
  this->Advance(0.3);
  EXPECT_FALSE(this->Audio().IsPlaying(id));
}

TYPED_TEST(AudioBackend, StopEndsTheMainVoiceAndItsOneShotsOnly) {
  auto click = sf_test::Tone("click", 1.0);
  const AudioSourceId id = this->Source(sf_test::Tone("music", 3.0));
  // A second source playing the same clip shows that Stop goes by source and not by clip.
  const AudioSourceId other = this->Source(nullptr);
  this->Audio().Play(id);
  this->Audio().PlayOneShot(id, click, 1.0f);
  this->Audio().PlayOneShot(id, click, 1.0f);
  this->Audio().PlayOneShot(other, click, 1.0f);
  this->Advance(0.1);

  this->Audio().Stop(id);
  EXPECT_FALSE(this->Audio().IsPlaying(id));
  EXPECT_EQ(this->Audio().VoiceCount(id), 0);
  EXPECT_EQ(this->Audio().PlaybackTime(id), 0.0);
  EXPECT_EQ(this->Audio().VoiceCount(other), 1);
  EXPECT_EQ(this->Audio().PlayingVoiceCount(), 1);

  // The stopped source plays again from the start.
  this->Audio().Play(id);
  // The position is 0.2 and not 0.3, so the 0.1 s played before Stop is forgotten.
  this->Advance(0.2);
  EXPECT_NEAR(this->Audio().PlaybackTime(id), 0.2, this->kTimeTolerance);
}

TYPED_TEST(AudioBackend, ChangingTheClipStopsTheMainVoiceButTheSameClipDoesNot) {
  auto first = sf_test::Tone("first", 2.0);
  const AudioSourceId id = this->Source(first);
  this->Audio().Play(id);
  this->Audio().PlayOneShot(id, sf_test::Tone("click", 1.0), 1.0f);
  this->Advance(0.2);

  // Setting the clip that is already there must leave both the main voice and the one-shot
  // untouched.
  this->Audio().SetClip(id, first);
  EXPECT_NEAR(this->Audio().PlaybackTime(id), 0.2, this->kTimeTolerance);
  EXPECT_EQ(this->Audio().VoiceCount(id), 2);

  // The new clip is assigned but not started, so the position reads 0 until the next Play.
  this->Audio().SetClip(id, sf_test::Tone("second", 2.0));
  EXPECT_EQ(this->Audio().PlaybackTime(id), 0.0);
  EXPECT_EQ(this->Audio().VoiceCount(id), 1);  // the one-shot sounds on
}

TYPED_TEST(AudioBackend, PlaysWithoutAPlayableClipDoNothing) {
  // A clip with no samples is still a valid object, so callers can pass one, and it has to be
  // ignored just as a null clip is.
  auto empty = engine::AudioClip::Create("empty", 1, 8000, {}, nullptr);
  ASSERT_NE(empty, nullptr);
  const AudioSourceId none = this->Source(nullptr);
  const AudioSourceId silent = this->Source(empty);
  this->Audio().Play(none);
  this->Audio().Play(silent);
  this->Audio().PlayOneShot(none, nullptr, 1.0f);
  this->Audio().PlayOneShot(none, empty, 1.0f);
  EXPECT_EQ(this->Audio().PlayingVoiceCount(), 0);
}

TYPED_TEST(AudioBackend, DestroyedIdsStayInvalidWhenTheirSlotIsReused) {
  auto clip = sf_test::Tone("tune", 1.0);
  EXPECT_FALSE(this->Audio().IsValid(AudioSourceId{}));
  const AudioSourceId doomed = this->Source(clip);
  const AudioSourceId kept = this->Source(clip);
  this->Audio().Play(doomed);
  this->Audio().PlayOneShot(doomed, clip, 1.0f);

  this->Audio().DestroySource(doomed);
  EXPECT_FALSE(this->Audio().IsValid(doomed));
  EXPECT_TRUE(this->Audio().IsValid(kept));
  EXPECT_EQ(this->Audio().PlayingVoiceCount(), 0);  // its voices went with it

  const AudioSourceId reused = this->Source(clip);
  // The slot index is reused while the ids still compare unequal, so an id must carry more than
  // its index. Comparing indices alone would let the old id reach the new source.
  EXPECT_EQ(reused.index, doomed.index);
  EXPECT_FALSE(reused == doomed);
  EXPECT_FALSE(this->Audio().IsValid(doomed));

  // The dead id reaches nothing, in particular not the source now in its slot.
  AudioSourceSettings quiet;
  quiet.volume = 0.25f;
  this->Audio().SetSettings(doomed, quiet);
  this->Audio().Play(doomed);
  this->Audio().PlayOneShot(doomed, clip, 1.0f);
  // The new source still has its default volume. A value of 0.25 would mean the dead id had
  // written through to it.
  EXPECT_EQ(this->Audio().Settings(reused)->volume, 1.0f);
  EXPECT_FALSE(this->Audio().IsPlaying(reused));
  // Settings returns null for a dead id, so callers must check before dereferencing.
  EXPECT_EQ(this->Audio().Settings(doomed), nullptr);
  EXPECT_EQ(this->Audio().PlayingVoiceCount(), 0);
  this->Audio().DestroySource(doomed);  // a second destroy is harmless
  EXPECT_TRUE(this->Audio().IsValid(reused));
}

TYPED_TEST(AudioBackend, AFullPoolTakesOverTheOldestOneShotNeverAMainVoice) {
  auto click = sf_test::Tone("click", 1.0);
  const AudioSourceId music = this->Source(sf_test::Tone("music", 3.0));
  const AudioSourceId sfx = this->Source(nullptr);
  this->Audio().Play(music);
  // The music holds one voice, so kAudioVoiceLimit - 1 one-shots fit and the remaining 21 requests
  // find the pool full. No time passes in the loop, so no click ends and frees a voice by itself.
  for (int i = 0; i < engine::kAudioVoiceLimit + 20; ++i) this->Audio().PlayOneShot(sfx, click, 1.0f);
  EXPECT_EQ(this->Audio().PlayingVoiceCount(), engine::kAudioVoiceLimit);
  EXPECT_EQ(this->Audio().VoiceCount(sfx), engine::kAudioVoiceLimit - 1);
  this->Advance(0.1);
  EXPECT_TRUE(this->Audio().IsPlaying(music));
  // A position of 0.1 shows that the music kept its voice throughout and was not cut off and
  // restarted.
  EXPECT_NEAR(this->Audio().PlaybackTime(music), 0.1, this->kTimeTolerance);
}

TYPED_TEST(AudioBackend, SettingsAreKeptAsGivenIncludingTheBypassSwitches) {
  // Created directly and not through Source(), which would call SetSettings and hide the backend's
  // own defaults.
  const AudioSourceId id = this->Audio().CreateSource();
  const AudioSourceSettings* defaults = this->Audio().Settings(id);
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->volume, 1.0f);
  EXPECT_EQ(defaults->pitch, 1.0f);
  EXPECT_FALSE(defaults->loop);
  EXPECT_EQ(defaults->spatialBlend, 0.0f);
  EXPECT_EQ(defaults->dopplerLevel, 1.0f);
  EXPECT_EQ(defaults->minDistance, 1.0f);
  EXPECT_EQ(defaults->maxDistance, 500.0f);
  EXPECT_FALSE(defaults->bypassEffects || defaults->bypassListenerEffects ||
               defaults->bypassReverbZones);

  // The footstep source of an NPC: fully 3D, no Doppler, every bypass on, heard to 10 m.
  AudioSourceSettings footsteps;
  footsteps.spatialBlend = 1.0f;
  footsteps.volume = 0.5f;
  footsteps.dopplerLevel = 0.0f;
  footsteps.bypassEffects = footsteps.bypassListenerEffects = footsteps.bypassReverbZones = true;
  footsteps.maxDistance = 10.0f;
  this->Audio().SetSettings(id, footsteps);
  // SetPosition changes the position inside the stored settings, so the expected copy gets the
  // same value before the whole structs are compared.
  this->Audio().SetPosition(id, engine::Vec3{3, 0, 4});
  footsteps.position = engine::Vec3{3, 0, 4};
  EXPECT_EQ(*this->Audio().Settings(id), footsteps);
}

}  // namespace
