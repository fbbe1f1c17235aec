#include "game/scene_music.h"

#include "game/saved_keys.h"
#include "game/sound_manager.h"
#include "platform/engine/core/runtime.h"

namespace game {

const engine::AudioClipRef& SceneMusic::Choice() const {
  if (levelTracks.empty()) return track;
  const int level = std::max(0, runtime().keys().GetInt(keys::kLevel));
  return levelTracks[static_cast<size_t>(level) % levelTracks.size()];
}

void SceneMusic::OnStarted() {
  if (SoundManager::instance) SoundManager::instance->PlayTrack(Choice());
}

void SceneMusic::Describe(engine::Describer<SceneMusic>& d) {
  d.Field("track", &SceneMusic::track);
  d.Field("levelTracks", &SceneMusic::levelTracks);
}

}  // namespace game
