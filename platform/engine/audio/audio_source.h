#pragma once
// The scene's audio source component and the engine service behind it: clips loaded from the
// content folder, a listener that follows the main camera, and the backend's per-frame update.

#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/audio/audio_system.h"
#include "platform/engine/core/field_codec.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace engine {

// A clip named in a scene file by its path under the content folder ("sounds/click.wav").
struct AudioClipRef {
  std::string path;
  bool empty() const { return path.empty(); }
};

template <>
struct FieldCodec<AudioClipRef> {
  static bool Decode(const nlohmann::json& j, AudioClipRef& out, FieldContext& c);
  static nlohmann::json Encode(const AudioClipRef& v) { return v.path; }
  static void Copy(const AudioClipRef& from, AudioClipRef& to, const RefRemap&) { to = from; }
};

class AudioSource;

class AudioService final : public EngineService {
 public:
  AudioService(Runtime& runtime, std::unique_ptr<AudioSystem> system);
  const char* name() const override { return "audio"; }
  void AfterFrame(Runtime& runtime) override;

  AudioSystem& system() { return *system_; }
  // Loaded once and shared (WAV or Ogg Vorbis, by extension); null (one log line per path) when
  // the file is missing or bad.
  std::shared_ptr<const AudioClip> Clip(const AudioClipRef& clip);
  // Where a clip path's file is, in `file`: under the content folder, else under the build's
  // library content, kept inside whichever holds it; otherwise why not.
  std::string ClipFile(const std::string& path, std::filesystem::path& file) const;
  // The clip when it is loaded; otherwise starts reading it on a thread of its own (once) and
  // answers null until a later frame has it. For long tracks (music), whose decoding would stall
  // a frame. A file that fails gives null for good, with the same one log line as Clip.
  std::shared_ptr<const AudioClip> ClipSoon(const AudioClipRef& clip);
  // True while ClipSoon is still reading the clip.
  bool Loading(const AudioClipRef& clip) const { return loading_.count(clip.path) != 0; }
  ~AudioService() override;

 private:
  friend class AudioSource;
  Runtime& runtime_;
  std::unique_ptr<AudioSystem> system_;
  std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
  struct Loaded {
    std::shared_ptr<const AudioClip> clip;
    std::string error;
  };
  std::unordered_map<std::string, std::future<Loaded>> loading_;
  void CollectLoaded();
  std::vector<AudioSource*> sources_;
  Ref<SceneObject> listenerCamera_;
};

class AudioSource : public Component, private TransformObserver {
 public:
  // Scene settings.
  AudioClipRef clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = true;  // plays when the object first comes alive
  float spatialBlend = 0;   // 0 heard at full level everywhere, 1 fully 3D
  float dopplerLevel = 1;
  float minDistance = 1;
  float maxDistance = 500;
  bool bypassEffects = false;
  bool bypassListenerEffects = false;
  bool bypassReverbZones = false;
  bool music = false;  // the player's music level scales the main clip (background music)

  ~AudioSource() override;

  void Play();
  // Plays `oneShot` once on top of what this source plays; several may overlap.
  void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
  void Stop();
  bool isPlaying() const;
  // Seconds into the main clip.
  double time() const;
  // The backend's source behind this component (invalid on a runtime without sound).
  AudioSourceId id() const { return id_; }
  // Pushes changed settings and the position to the backend (the service does it every frame).
  // The position is read again only after a write to the transform (or an ancestor's) since the
  // last push; the settings are compared every time, since they are plain fields.
  void Sync();

  static void Describe(Describer<AudioSource>& d);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnTransformChanged() override { moved_ = true; }

 private:
  AudioSourceSettings CurrentSettings(const Vec3& position) const;
  AudioService* service_ = nullptr;
  AudioSourceId id_{};
  AudioSourceSettings pushed_{};
  std::string loadedClip_;
  bool playedOnAwake_ = false;
  bool moved_ = false;  // the transform was written since the position was last read
};

void RegisterAudioComponents();

}  // namespace engine
