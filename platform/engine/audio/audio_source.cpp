#include "platform/engine/audio/audio_source.h"

#include <algorithm>

#include "platform/engine/base/content_path.h"
#include "platform/engine/audio/ogg_clip.h"

namespace engine {

// A null clears the reference. On failure `out` keeps its old value, because it is written only
// after all checks.
bool FieldCodec<AudioClipRef>::Decode(const nlohmann::json& j, AudioClipRef& out, FieldContext& c) {
  if (j.is_null()) {
    out = {};
    return true;
  }
  if (!j.is_string()) return c.Fail("expected a clip path under the content folder");
  std::string path = j.get<std::string>();
  // Clips come from the content folder only: no absolute paths, no way out of it.
  std::filesystem::path p(path);
  if (p.is_absolute()) return c.Fail("a clip path must be relative to the content folder");
  for (const auto& part : p) {
    // Whole path parts are compared, so "a/../b.wav" is refused while "a..b.wav" passes.
    if (part == "..") return c.Fail("a clip path may not leave the content folder");
  }
  out.path = std::move(path);
  return true;
}

AudioService::AudioService(Runtime& runtime, std::unique_ptr<AudioSystem> system)
    : runtime_(runtime), system_(std::move(system)) {}

std::shared_ptr<const AudioClip> AudioService::Clip(const AudioClipRef& clip) {
  if (clip.empty()) return nullptr;
  if (auto pending = loading_.find(clip.path); pending != loading_.end()) {
    pending->second.wait();  // being read already: wanted now, so wait for that read
    CollectLoaded();
  }
  if (auto found = clips_.find(clip.path); found != clips_.end()) return found->second;
  std::string error;
  std::filesystem::path file;
  std::shared_ptr<const AudioClip> loaded;
  error = ClipFile(clip.path, file);
  if (error.empty()) loaded = LoadClipFile(file, &error);
  if (!loaded) runtime_.log().Warning("audio clip '" + clip.path + "' not loaded: " + error);
  clips_[clip.path] = loaded;
  return loaded;
}

std::string AudioService::ClipFile(const std::string& path, std::filesystem::path& file) const {
  // The scene's check keeps ".." out; a link inside the content folder may still lead away.
  std::string error = ResolveContentPath(runtime_.contentDir(), path, file);
  const auto& library = runtime_.config().libraryContentDir;
  std::error_code ec;
  if (!library || (error.empty() && std::filesystem::exists(file, ec))) return error;
  std::filesystem::path built;
  if (ResolveContentPath(*library, path, built).empty() && std::filesystem::exists(built, ec)) {
    file = built;
    return {};
  }
  return error;
}

AudioService::~AudioService() {
  for (auto& [path, pending] : loading_) pending.wait();
}

std::shared_ptr<const AudioClip> AudioService::ClipSoon(const AudioClipRef& clip) {
  if (clip.empty()) return nullptr;
  CollectLoaded();
  if (auto found = clips_.find(clip.path); found != clips_.end()) return found->second;
  if (loading_.count(clip.path) == 0) {
    std::filesystem::path file;
    if (const std::string error = ClipFile(clip.path, file); !error.empty()) {
      runtime_.log().Warning("audio clip '" + clip.path + "' not loaded: " + error);
      clips_[clip.path] = nullptr;
      return nullptr;
    }
    // The thread reads the file only; the cache and the log stay on this thread.
    loading_[clip.path] = std::async(std::launch::async, [file] {
      Loaded out;
      out.clip = LoadClipFile(file, &out.error);
      return out;
    });
  }
  return nullptr;
}

void AudioService::CollectLoaded() {
  for (auto it = loading_.begin(); it != loading_.end();) {
    if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++it;
      continue;
    }
    Loaded loaded = it->second.get();
    if (!loaded.clip) runtime_.log().Warning("audio clip '" + it->first + "' not loaded: " + loaded.error);
    clips_[it->first] = loaded.clip;
    it = loading_.erase(it);
  }
}

void AudioService::AfterFrame(Runtime& runtime) {
  if (!loading_.empty()) CollectLoaded();
  // The main camera is searched for only when the one we follow is gone or no longer it.
  SceneObject* camera = listenerCamera_.get();
  if (!camera || !camera->activeInHierarchy() || camera->destroyRequested() || !camera->CompareTag("MainCamera")) {
    camera = runtime.MainCameraObject();
    listenerCamera_ = camera;
  }
  if (camera) {
    const Transform& t = camera->transform();
    system_->SetListener(t.position(), t.forward(), t.up());
  }
  for (AudioSource* source : sources_) source->Sync();
  system_->Update(runtime.clock().unscaledDeltaTime());
}

// Without a service nothing was registered in OnCreated. Otherwise the source must leave sources_,
// which holds raw pointers that AfterFrame calls through.
AudioSource::~AudioSource() {
  if (!service_) return;
  transform().RemoveObserver(*this);
  service_->system().DestroySource(id_);
  auto& list = service_->sources_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The position is passed in so that Sync can reuse the last one. A new setting has to be copied
// here to reach the backend; rolloff is not copied and keeps its default.
AudioSourceSettings AudioSource::CurrentSettings(const Vec3& position) const {
  AudioSourceSettings s;
  s.volume = volume;
  s.pitch = pitch;
  s.loop = loop;
  s.spatialBlend = spatialBlend;
  s.dopplerLevel = dopplerLevel;
  s.minDistance = minDistance;
  s.maxDistance = maxDistance;
  s.bypassEffects = bypassEffects;
  s.bypassListenerEffects = bypassListenerEffects;
  s.bypassReverbZones = bypassReverbZones;
  s.music = music;
  s.position = position;
  return s;
}

void AudioSource::OnCreated() {
  service_ = runtime().service<AudioService>();
  if (!service_) return;  // a runtime without sound: every call below is a no-op
  id_ = service_->system().CreateSource();
  service_->sources_.push_back(this);
  // Watched from here on: every later move marks the position for the next push.
  transform().AddObserver(*this);
  // Gives Sync a baseline to compare with. The clip is not sent here but by the first Sync.
  pushed_ = CurrentSettings(transform().position());
  service_->system().SetSettings(id_, pushed_);
}

void AudioSource::Sync() {
  if (!service_) return;
  // If only the volume changed, the last pushed position is reused and the transform is not read.
  const Vec3 position = moved_ ? transform().position() : pushed_.position;
  moved_ = false;
  const AudioSourceSettings now = CurrentSettings(position);
  if (!(now == pushed_)) {
    pushed_ = now;
    service_->system().SetSettings(id_, now);
  }
  // Compares paths, not clips: a path that failed to load is remembered as well and not sent again
  // each frame. Both start empty, so a source without a clip sends nothing.
  if (loadedClip_ != clip.path) {
    loadedClip_ = clip.path;
    service_->system().SetClip(id_, service_->Clip(clip));
  }
}

// The flag makes this happen once per component: disabling stops the sound, and enabling again
// does not restart it.
void AudioSource::OnEnabled() {
  if (playOnAwake && !playedOnAwake_) {
    playedOnAwake_ = true;
    Play();
  }
}

void AudioSource::OnDisabled() {
  if (service_) service_->system().Stop(id_);
}

void AudioSource::Play() {
  if (!service_) return;
  // Sends a clip or volume assigned just before this call, so the sound starts with the new
  // values.
  Sync();
  service_->system().Play(id_);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
  if (!service_) return;
  PlayOneShot(service_->Clip(oneShot), volumeScale);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!service_ || !oneShot) return;
  Sync();
  service_->system().PlayOneShot(id_, std::move(oneShot), volumeScale);
}

void AudioSource::Stop() {
  if (service_) service_->system().Stop(id_);
}

// One-shots count as well, so this can be true while time() is 0.
bool AudioSource::isPlaying() const { return service_ && service_->system().IsPlaying(id_); }

double AudioSource::time() const { return service_ ? service_->system().PlaybackTime(id_) : 0.0; }

// A new scene setting needs an entry here as well as a line in CurrentSettings.
void AudioSource::Describe(Describer<AudioSource>& d) {
  d.Field("clip", &AudioSource::clip);
  d.Field("volume", &AudioSource::volume);
  d.Field("pitch", &AudioSource::pitch);
  d.Field("loop", &AudioSource::loop);
  d.Field("playOnAwake", &AudioSource::playOnAwake);
  d.Field("spatialBlend", &AudioSource::spatialBlend);
  d.Field("dopplerLevel", &AudioSource::dopplerLevel);
  d.Field("minDistance", &AudioSource::minDistance, kNonNegative);
  d.Field("maxDistance", &AudioSource::maxDistance, kNonNegative);
  d.Field("bypassEffects", &AudioSource::bypassEffects);
  d.Field("bypassListenerEffects", &AudioSource::bypassListenerEffects);
  d.Field("bypassReverbZones", &AudioSource::bypassReverbZones);
  d.Field("music", &AudioSource::music);
  d.Operation("Play", &AudioSource::Play);
  d.Operation("Stop", &AudioSource::Stop);
}

void RegisterAudioComponents() { TypeRegistry::Instance().Register<AudioSource>("AudioSource"); }

}  // namespace engine
