/*
 * Passes the master and music volumes unscaled to the audio system, looking the service up afresh
 * on each call.
 */
#include "platform/window/sound_levels.h"

#include "platform/engine/audio/audio_source.h"

namespace window {

void ApplySoundLevels(engine::Runtime& runtime, const engine::UserSettings& settings) {
  auto* audio = runtime.service<engine::AudioService>();
  if (!audio) return;
  audio->system().SetMasterVolume(settings.masterVolume);
  audio->system().SetMusicVolume(settings.musicVolume);
}

}  // namespace window
