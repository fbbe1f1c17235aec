// The player's orders to an ally: a use toggles following and staying (the ally turns to face
// the player and answers), and many quick uses make it tell a joke.

#include <memory>

#include "npc/ai.h"
#include "npc/factions.h"
#include "platform/engine/audio/audio_source.h"

namespace npc {
namespace {

// A use this soon after the last order is no order.
constexpr float kOrderGuardSeconds = 0.5f;
// Uses closer together than this build up a joke run.
constexpr float kJokeRunGapSeconds = 0.5f;
// The turn to face the player: slerp rate per second and time limit.
constexpr float kFacePlayerTurnSpeed = 10;
constexpr float kFacePlayerTurnSeconds = 2;
constexpr float kLowestReplyPitch = 0.94f;

}  // namespace

bool AI::JokePlaying() const {
  if (jokeFx.empty()) return false;
  engine::AudioService* audio = runtime().service<engine::AudioService>();
  std::shared_ptr<const engine::AudioClip> joke = audio ? audio->Clip(jokeFx) : nullptr;
  const float length = joke ? static_cast<float>(joke->Length()) : 0;
  return !(jokePlaying + length < Now());
}

void AI::PlayReply(const engine::AudioClipRef& first, const engine::AudioClipRef& second, bool checkJoke) {
  if (first.empty() && second.empty()) return;
  if (checkJoke && JokePlaying()) return;
  engine::Random& random = runtime().random();
  // Either clip is as likely; a missing one plays nothing.
  const engine::AudioClipRef& chosen = random.Value() > 0.5f ? first : second;
  engine::AudioSource* voice = vocalFx.get();
  if (chosen.empty() || !voice) return;
  voice->clip = chosen;
  voice->pitch = random.Range(kLowestReplyPitch, 1.0f);
  voice->spatialBlend = 1;
  voice->PlayOneShot(chosen);
}

void AI::CommandNPC() {
  // A disabled NPC (a dead one among them) takes no orders, whoever calls.
  if (factionNum != kPlayerFaction || !followOnUse || !enabled()) return;
  const float now = Now();

  // 1. The order itself, at most one every half second.
  if (now > commandedTime + kOrderGuardSeconds) {
    cancelRotate = false;
    orderedMove = false;
    commandedTime = now;
    freshOrder_ = true;
    if (attackFinished && !turning) {
      if (engine::SceneObject* player = playerTransform.get()) {
        StartTurn(player->transform().position(), kFacePlayerTurnSpeed, kFacePlayerTurnSeconds, false);
      }
    }
    if (followPlayer) {
      Trace("CommandNPC", "order: stay");
      PlayReply(stayFx1, stayFx2, true);
      startPosition = transform().position();
      followPlayer = false;
    } else {
      Trace("CommandNPC", "order: follow");
      PlayReply(followFx1, followFx2, true);
      followPlayer = true;
    }
  }

  // 2. The joke counter, on every use.
  if (jokeFx.empty()) return;
  if (jokeCount == 0) talkedTime = now;
  if (now < talkedTime + kJokeRunGapSeconds) {
    talkedTime = now;
    ++jokeCount;
    if (jokeCount > jokeActivate) {
      engine::Random& random = runtime().random();
      const engine::AudioClipRef& joke = jokeFx2.empty() || random.Value() > 0.5f ? jokeFx : jokeFx2;
      Trace("CommandNPC", "joke", static_cast<float>(jokeCount), "uses");
      PlayReply(joke, joke, false);
      jokePlaying = now;
      jokeCount = 0;
    }
  } else {
    jokeCount = 0;
  }
}

}  // namespace npc
