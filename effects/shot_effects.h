#pragma once
// Shots you can see: what the fights' events (platform/fps/combat_events.h) look like, written
// into the EffectLayer on this object for the renderer to draw.
//   - a shot: a flash at the muzzle (smaller and without light for a silenced gun) and a brief
//     light from the effects' own short list; a tracer from the muzzle to where the bullet met
//     something, or along the aim for a miss;
//   - a bullet on level geometry: a puff and a mark that lasts (the layer's ring of marks);
//   - a bullet on a figure: a blood puff and a flinch of the figure (its drawing only); when what
//     it hit is down after the frame's fighting, the figure's drawing falls (PosedFigure::FallDown).
// A blade's swing shows nothing but what it cuts. Nothing here changes a game field: the effects
// read the events and write only the layer and the figures' reactions.

#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"
#include "platform/fps/combat_events.h"

namespace engine {
class EffectLayer;
}

namespace effects {

class ShotEffects : public engine::Component {
 public:
  // ---- Scene settings ----
  float flashSize = 0.35f;
  float flashSeconds = 0.05f;
  engine::Color flashColor{1, 0.85f, 0.45f, 0.95f};
  engine::Vec3 flashLight{1.2f, 0.9f, 0.45f};  // colour x intensity
  float flashLightRange = 4;
  float tracerWidth = 0.035f;
  float tracerSeconds = 0.06f;
  engine::Color tracerColor{1, 0.92f, 0.6f, 0.85f};
  float missLength = 60;  // m a tracer of a miss is drawn along the aim
  float puffSize = 0.25f;
  float puffSeconds = 0.4f;
  engine::Color puffColor{0.72f, 0.7f, 0.64f, 0.75f};
  engine::Color bloodColor{0.55f, 0.03f, 0.03f, 0.9f};
  float markSize = 0.09f;
  float markSeconds = 12;
  engine::Color markColor{0.06f, 0.05f, 0.05f, 0.9f};

  void Show(const fps::CombatEvent& event);

  static void Describe(engine::Describer<ShotEffects>& d);

 protected:
  void OnStarted() override;
  void OnLateUpdate() override;
  void OnDestroyed() override;

 private:
  struct PendingShot {
    const engine::SceneObject* source = nullptr;
    engine::Vec3 origin{0, 0, 0};
    engine::Vec3 direction{0, 0, 1};
    float reach = 0;
    bool met = false;
  };
  void Shot(engine::EffectLayer& layer, const fps::CombatEvent& shot);
  void Impact(engine::EffectLayer& layer, const fps::CombatEvent& impact);
  void Tracer(engine::EffectLayer& layer, const engine::Vec3& from, const engine::Vec3& to);
  engine::EffectLayer* layer_ = nullptr;
  std::vector<PendingShot> pending_;
  std::vector<engine::Ref<engine::SceneObject>> struck_;  // figures hit this frame
};

// The listener the effects register with the component kinds: hands each event to the running
// scenes' ShotEffects.
void ShowShotEffects(engine::Runtime& runtime, const fps::CombatEvent& event);

}  // namespace effects
