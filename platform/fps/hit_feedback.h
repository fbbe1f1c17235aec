#pragma once
// What the HUD shows of the fights' events (combat_events.h), each on its own HUD object:
//   - PlayerHitFeedback: when the player is hit, the edge of the screen flashes red (the Image on
//     `edgeFlash`, strokes along its rectangle's edges, fading over `flashTime`) and a mark on a
//     ring round the centre (the Image on `directionMark`) points where the attacker stood, as
//     the player now faces, fading over `markTime`. A hit with no attacker (a fall) flashes only.
//   - KillConfirmation: the Label on this object (its text is the scene's, "+1") shows for
//     `showTime` after each kill the player's shot confirms.
// Game time drives both: while the game is paused what shows stays as it is.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"
#include "platform/fps/combat_events.h"

namespace engine {
class Image;
}

namespace fps {

class PlayerHitFeedback : public engine::Component {
 public:
  // ---- Scene settings ----
  engine::Ref<engine::Image> edgeFlash;
  engine::Ref<engine::Image> directionMark;
  float flashTime = 0.45f;
  float markTime = 1.5f;
  float edgeWidth = 28;  // reference pixels
  engine::Color flashColor{0.85f, 0.05f, 0.05f, 0.55f};
  engine::Color markColor{1, 0.15f, 0.1f, 0.95f};

  // ---- Run-time state ----
  float lastHitTime = -16;                 // game time of the last hit on the player
  bool hitFromSomeone = false;             // the last hit had an attacker
  engine::Vec3 attackerPosition{0, 0, 0};  // where that attacker stood
  // Where the mark points: degrees from straight ahead, clockwise seen from above (90 is right).
  float markAngle = 0;

  void TakeHit(const CombatEvent& hit);
  bool flashShowing() const;
  bool markShowing() const;
  // The angle of `target` from where the main camera looks, on the ground plane (see markAngle).
  float AngleFromView(const engine::Vec3& target) const;

  static void Describe(engine::Describer<PlayerHitFeedback>& d);

 protected:
  void OnStarted() override;
  void OnLateUpdate() override;

 private:
  void DrawEdges(engine::Image& image) const;
  void DrawMark(engine::Image& image) const;
};

class KillConfirmation : public engine::Component {
 public:
  float showTime = 1.2f;
  float lastKillTime = -16;  // game time of the last confirmed kill
  int kills = 0;             // kills confirmed this level

  void Confirm();
  bool showing() const;

  static void Describe(engine::Describer<KillConfirmation>& d);

 protected:
  void OnStarted() override;
  void OnLateUpdate() override;
};

// Hands the player's hits and confirmed kills to the HUD components above; registered with the
// component kinds.
void ShowCombatOnHud(engine::Runtime& runtime, const CombatEvent& event);

}  // namespace fps
