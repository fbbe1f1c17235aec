#include "game/reply_subtitles.h"

#include "game/combat_sounds.h"
#include "npc/ai.h"
#include "npc/npc_registry.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/ui/user_settings.h"
#include "platform/engine/ui/widgets.h"

namespace game {

namespace {

// The line of a reply clip, or empty for any other clip (a joke, a taunt).
std::string LineOf(const npc::AI& ally, const engine::AudioClipRef& clip) {
  auto is = [&clip](const engine::AudioClipRef& a, const engine::AudioClipRef& b) {
    return !clip.empty() && (clip.path == a.path || clip.path == b.path);
  };
  if (is(ally.followFx1, ally.followFx2)) return "Following you";
  if (is(ally.stayFx1, ally.stayFx2)) return "Holding here";
  if (is(ally.moveToFx1, ally.moveToFx2)) return "Moving";
  return {};
}

}  // namespace

void ReplySubtitles::OnLateUpdate() {
  auto* audio = runtime().service<engine::AudioService>();
  auto* registry = runtime().FindObjectOfType<npc::NPCRegistry>();
  if (audio && registry) {
    for (const engine::Ref<npc::AI>& entry : registry->Npcs) {
      const npc::AI* ally = entry.get();
      const engine::AudioSource* voice = ally ? ally->vocalFx.get() : nullptr;
      if (!voice) continue;
      const int sounding = audio->system().VoiceCount(voice->id());
      const engine::AudioSourceId id = voice->id();
      int& before = voices_[(uint64_t{id.generation} << 32) | id.index];
      // A new voice on the ally's source: a clip started, and it is the one the source names.
      if (sounding > before) {
        const std::string text = LineOf(*ally, voice->clip);
        const auto clip = text.empty() ? nullptr : audio->Clip(voice->clip);
        if (clip) Show(text, clip->Length() / std::max(0.05f, voice->pitch));
      }
      before = sounding;
    }
  }
  if (!showing_.empty() && runtime().clock().unscaledTime() >= until_) {
    showing_.clear();
    if (line) line->SetActive(false);
  }
}

void ReplySubtitles::Show(const std::string& text, double seconds) {
  if (CombatSounds::active && &CombatSounds::active->runtime() == &runtime()) {
    CombatSounds::active->DuckForReply(seconds);
  }
  if (!engine::Settings(runtime()).settings().subtitles) return;
  showing_ = text;
  until_ = runtime().clock().unscaledTime() + seconds;
  if (!line) return;
  if (auto* label = line->GetComponent<engine::Label>()) label->text = text;
  line->SetActive(true);
}

void ReplySubtitles::Describe(engine::Describer<ReplySubtitles>& d) { d.Field("line", &ReplySubtitles::line); }

}  // namespace game
