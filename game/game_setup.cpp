#include "game/game_setup.h"

#include "ads/ads_setup.h"
#include "ads/reward_events.h"
#include "camera/camera_control.h"
#include "effects/effects_setup.h"
#include "game/combat_sounds.h"
#include "game/drag_code.h"
#include "game/footsteps.h"
#include "game/game_manager.h"
#include "game/gun_selection_script.h"
#include "game/level_controller.h"
#include "game/level_selection_script.h"
#include "game/main_menu_script.h"
#include "game/panel_closer.h"
#include "game/reply_subtitles.h"
#include "game/scene_music.h"
#include "game/scene_switches.h"
#include "game/saved_keys.h"
#include "game/sound_manager.h"
#include "game/mission_hint.h"
#include "game/splash_script.h"
#include "npc/npc_components.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/fps/fps_components.h"
#include "platform/minimap/minimap.h"
#include "platform/soldiers/soldier_components.h"
#include "platform/soldiers/soldier_events.h"
#include "services/services_setup.h"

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
    // One batch on the stored balance, held at the top like a win's pay.
    engine::KeyBatch reward;
    reward.Add(keys::kGameCurrency, end.coins);
    if (state.IsForHealth) reward.Set(keys::kForHealthFunc, 1);
    runtime.keys().Apply(reward);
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
  services::RegisterServiceComponents();
  effects::RegisterEffectComponents();

  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<SoundManager>("SoundManager");
  registry.Register<CombatSounds>("CombatSounds");
  registry.Register<Footsteps>("Footsteps");
  registry.Register<SceneMusic>("SceneMusic");
  registry.Register<ReplySubtitles>("ReplySubtitles");
  registry.Register<GameController>("GameController");
  registry.Register<MissionHint>("MissionHint");
  // The screens.
  registry.Register<SplasScript>("SplasScript");
  registry.Register<mainmenuscript>("mainmenuscript");
  registry.Register<levelselectionScript>("levelselectionScript");
  registry.Register<GunSelectionScript>("GunSelectionScript");
  registry.Register<dragCode>("dragCode");
  registry.Register<PanelCloser>("PanelCloser");
  registry.Register<CutSceneController>("CutSceneController");
  registry.Register<ControllerScript>("ControllerScript");
  registry.Register<myscript>("myscript");

  soldiers::SubscribeSoldierCounted(&CountKilledSoldier);
  ads::SubscribeRewardedVideoEnded(&BookRewardedVideo);
  SubscribeCombatSounds();

  engine::RegisterSingletonReset(&GameManager::ResetForNewRuntime);
  engine::RegisterSingletonReset(&SoundManager::ResetForNewRuntime);
  engine::RegisterSingletonReset(&CombatSounds::ResetForNewRuntime);
}

}  // namespace game
