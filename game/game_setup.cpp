#include "game/game_setup.h"

#include "ads/ads_setup.h"
#include "ads/reward_events.h"
#include "camera/camera_control.h"
#include "game/game_manager.h"
#include "game/level_controller.h"
#include "game/saved_keys.h"
#include "game/sound_manager.h"
#include "npc/npc_components.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/fps/fps_components.h"
#include "platform/minimap/minimap.h"
#include "platform/soldiers/soldier_components.h"
#include "platform/soldiers/soldier_events.h"

namespace game {
namespace {

// Every enemy soldier the package counts is one kill of the running level.
void CountKilledSoldier(engine::Runtime&, soldiers::EnemySoldier&) { GameManager::Instance().KilledEnemiesCount += 1; }

// A rewarded video that paid adds its coins to the balance; if the in-mission button asked for
// it, it also becomes the health reward the level controller grants. A pending health request
// ends with the video either way, so a later video never heals.
void BookRewardedVideo(engine::Runtime& runtime, const ads::RewardedVideoEnd& end) {
  GameManager& state = GameManager::Instance();
  if (end.paid) {
    engine::KeyStore& keys = runtime.keys();
    keys.SetInt(keys::kGameCurrency, keys.GetInt(keys::kGameCurrency) + end.coins);
    if (state.IsForHealth) keys.SetInt(keys::kForHealthFunc, 1);
  }
  state.IsForHealth = false;
}

}  // namespace

void RegisterGameComponents() {
  engine::RegisterEngineComponents();
  fps::RegisterFpsComponents();
  minimap::RegisterMinimapComponents();
  soldiers::RegisterSoldierComponents();
  npc::RegisterNpcComponents();
  camera::RegisterCameraComponents();
  ads::RegisterAdsComponents();

  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<SoundManager>("SoundManager");
  registry.Register<GameController>("GameController");

  soldiers::SubscribeSoldierCounted(&CountKilledSoldier);
  ads::SubscribeRewardedVideoEnded(&BookRewardedVideo);

  engine::RegisterSingletonReset(&GameManager::ResetForNewRuntime);
  engine::RegisterSingletonReset(&SoundManager::ResetForNewRuntime);
}

}  // namespace game
