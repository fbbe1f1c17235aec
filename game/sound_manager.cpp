#include "game/sound_manager.h"

namespace game {

SoundManager* SoundManager::instance = nullptr;

void SoundManager::OnCreated() {
  if (instance == nullptr) {
    instance = this;
    runtime().DontDestroyOnLoad(object());
    // The player's music level applies to this source's clip; the clicks stay effects.
    if (BgSound) BgSound->music = true;
  } else {
    // A copy placed in a later scene: the first one keeps the music and the click.
    runtime().Destroy(object());
  }
}

void SoundManager::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

void SoundManager::OnButtonPressedSound() {
  if (auto* source = GetComponent<engine::AudioSource>()) source->PlayOneShot(ButtonClickedSound, 1.0f);
}

void SoundManager::StopBgMusic() {
  if (BgSound) BgSound->volume = 0;
}

void SoundManager::PlayBgSound() {
  if (BgSound) BgSound->volume = 1;
}

void SoundManager::PlayTrack(const engine::AudioClipRef& track) {
  pendingTrack_ = track;
  StartPendingTrack();
}

void SoundManager::OnUpdate() {
  if (!pendingTrack_.empty()) StartPendingTrack();
}

void SoundManager::StartPendingTrack() {
  auto* audio = runtime().service<engine::AudioService>();
  if (!BgSound || !audio || pendingTrack_.empty()) {
    pendingTrack_ = {};
    return;
  }
  if (BgSound->clip.path == pendingTrack_.path && BgSound->isPlaying()) {
    pendingTrack_ = {};
    return;
  }
  if (!audio->ClipSoon(pendingTrack_)) {
    if (!audio->Loading(pendingTrack_)) pendingTrack_ = {};  // it failed: the current track plays on
    return;
  }
  BgSound->clip = pendingTrack_;
  BgSound->loop = true;
  BgSound->Play();
  pendingTrack_ = {};
}

void SoundManager::Describe(engine::Describer<SoundManager>& d) {
  d.Field("BgSound", &SoundManager::BgSound);
  d.Field("ButtonClickedSound", &SoundManager::ButtonClickedSound);
  d.Operation("OnButtonPressedSound", &SoundManager::OnButtonPressedSound);
  d.Operation("StopBgMusic", &SoundManager::StopBgMusic);
  d.Operation("PlayBgSound", &SoundManager::PlayBgSound);
}

void PlayClick() {
  if (SoundManager::instance) SoundManager::instance->OnButtonPressedSound();
}

}  // namespace game
