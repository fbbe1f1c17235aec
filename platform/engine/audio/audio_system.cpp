#include "platform/engine/audio/audio_system.h"

#include "platform/engine/audio/openal_audio.h"
#include "platform/engine/audio/silent_audio.h"
#include "platform/engine/audio/stderr_capture.h"

namespace engine {

float AudioSystem::HeardVolume(AudioSourceId id) const {
  const AudioSourceSettings* settings = Settings(id);
  if (settings == nullptr) return 0.0f;
  return ClampGain(settings->volume * GroupVolume(*settings, /*oneShot=*/false)) * masterVolume_;
}

std::unique_ptr<AudioSystem> CreateAudioSystem(Log& log, AudioBackendChoice choice,
                                               const AudioBackendOptions& options) {
  if (choice == AudioBackendChoice::Silent) return std::make_unique<SilentAudio>();

  // What the sound libraries print while the device opens becomes lines of our log.
  std::string error;
  StderrCapture libraryOutput;
  std::unique_ptr<OpenAlAudio> openal = OpenAlAudio::Open(log, options, &error);
  for (const std::string& line : libraryOutput.Finish()) log.Info("audio: from the sound library: " + line);
  if (openal) {
    log.Info("audio: OpenAL output on '" + openal->DeviceName() + "'");
    return openal;
  }
  // One line of ours, whatever went wrong: the game then runs the same, only without sound.
  const std::string line = "audio: " + error + "; running without sound";
  if (choice == AudioBackendChoice::OpenAL) {
    log.Error(line);
  } else {
    log.Warning(line);
  }
  return std::make_unique<SilentAudio>();
}

}  // namespace engine
