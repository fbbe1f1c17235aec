#include "platform/engine/audio/audio_system.h"

#include "platform/engine/audio/openal_audio.h"
#include "platform/engine/audio/silent_audio.h"

namespace engine {

std::unique_ptr<AudioSystem> CreateAudioSystem(Log& log, AudioBackendChoice choice,
                                               const AudioBackendOptions& options) {
  if (choice == AudioBackendChoice::Silent) return std::make_unique<SilentAudio>();

  std::string error;
  if (auto openal = OpenAlAudio::Open(log, options, &error)) {
    log.Info("audio: OpenAL output on '" + openal->DeviceName() + "'");
    return openal;
  }
  // One line, whatever went wrong: the game then runs the same, only without sound.
  const std::string line = "audio: " + error + "; running without sound";
  if (choice == AudioBackendChoice::OpenAL) {
    log.Error(line);
  } else {
    log.Warning(line);
  }
  return std::make_unique<SilentAudio>();
}

}  // namespace engine
