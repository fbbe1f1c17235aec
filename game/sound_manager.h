#pragma once
// The sound singleton: survives scene changes, plays every button's click and owns the
// background-music source. The first copy to come alive keeps its object across loads; later
// copies destroy themselves as their scene loads.

#include "platform/engine/audio/audio_source.h"

namespace game {

class SoundManager : public engine::Component {
 public:
  // Scene settings.
  engine::Ref<engine::AudioSource> BgSound;  // plays the music; clip, loop and start are its own settings
  engine::AudioClipRef ButtonClickedSound;

  // The live singleton, read by every button handler.
  static SoundManager* instance;

  // The click, once at full volume on this object's own audio source; may overlap a click
  // still sounding.
  void OnButtonPressedSound();
  // Silences the music without stopping it, so PlayBgSound resumes where it has reached.
  void StopBgMusic();
  void PlayBgSound();
  // Puts `track` on the music source, looping whole from its start, unless it is already the
  // track playing. The music's volume is left as it is: music the game silenced stays silent.
  // A long track is read off the frame: the current one plays on until it is ready. A track
  // that does not load leaves the current one playing.
  void PlayTrack(const engine::AudioClipRef& track);

  static void Describe(engine::Describer<SoundManager>& d);
  static void ResetForNewRuntime() { instance = nullptr; }

 private:
  void StartPendingTrack();
  engine::AudioClipRef pendingTrack_;

 protected:
  void OnCreated() override;
  void OnUpdate() override;
  void OnDestroyed() override;
};

// Plays the click through the singleton when there is one: every button handler starts here.
void PlayClick();

}  // namespace game
