/*
 * Turns what the main camera looks at, plus a press of the use button, into orders for allied
 * NPCs. Each frame OnUpdate casts a short ray through LookAt, which uses AgentOf to get from the
 * hit object to its agent, and refreshes the icon from the result. An ally found there takes the
 * press itself. Only when that ray met nothing can the press become a move order, passed to the
 * registry that Registry looks up.
 */
#include "npc/player_orders.h"

#include "npc/ai.h"
#include "npc/body_part_damage.h"
#include "npc/factions.h"
#include "npc/npc_registry.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/layers.h"
#include "platform/fps/player_walker.h"
#include "platform/touch/touch_input.h"

namespace npc {
namespace {

// The move order's ray, and the least time between two move orders.
constexpr float kMoveOrderRange = 500;
constexpr float kMoveOrderGapSeconds = 0.5f;
// The player's own body never blocks its view.
constexpr engine::LayerMask kUseRayMask =
    engine::kAllLayers & ~engine::LayerBit(fps::layers::kPlayerBody) & ~engine::LayerBit(fps::layers::kPlayerLean);

// The faction and followOnUse tests match those CommandNPC starts with, so the icon does not show
// for an NPC that would ignore the use.
bool Orderable(const AI& npc) { return npc.factionNum == kPlayerFaction && npc.followOnUse && npc.enabled(); }

}  // namespace

AI* AgentOf(engine::SceneObject& object) {
  if (AI* own = object.GetComponent<AI>()) return own;
  if (BodyPartDamage* part = object.GetComponent<BodyPartDamage>()) return part->Agent();
  return nullptr;
}

NPCRegistry* PlayerOrders::Registry() {
  // Looked up on first need and again whenever the reference reads empty; the result is null while
  // no manager object is found.
  if (!registry_) {
    if (engine::SceneObject* manager = runtime().Find(kNpcManagerObject)) registry_ = manager->GetComponent<NPCRegistry>();
  }
  return registry_.get();
}

AI* PlayerOrders::LookAt(const engine::Vec3& origin, const engine::Vec3& direction, bool& nothing) const {
  // Stays true on a miss and without a physics service; any hit clears it, even one that yields no
  // agent.
  nothing = true;
  engine::PhysicsService* physics = runtime().service<engine::PhysicsService>();
  if (!physics) return nullptr;
  const std::optional<engine::PhysicsHit> hit = physics->Raycast(origin, direction, reach, kUseRayMask);
  if (!hit) return nullptr;
  nothing = false;
  if (!hit->object || hit->object->layer() != fps::layers::kNpcBody) return nullptr;
  AI* npc = AgentOf(*hit->object);
  return npc && Orderable(*npc) ? npc : nullptr;
}

void PlayerOrders::OnUpdate() {
  engine::SceneObject* camera = runtime().MainCameraObject();
  if (!camera) return;
  const engine::Transform& view = camera->transform();
  const engine::Vec3 origin = view.position();
  const engine::Vec3 direction = view.forward();

  bool nothing = true;
  AI* npc = LookAt(origin, direction, nothing);
  lookedAt = npc;
  if (engine::SceneObject* icon = useIcon.get()) icon->SetActive(npc != nullptr);

  const bool usePressed = touch::Input(runtime()).pressed(touch::Button::Use);
  if (npc) {
    if (!usePressed) return;
    npc->CommandNPC();
    if (fps::PlayerWalker* walker = GetComponent<fps::PlayerWalker>()) walker->CancelSprint();
    return;
  }

  // Nothing within reach: perhaps a spot on the ground to send the followers to.
  const float now = static_cast<float>(runtime().clock().time());
  // With the initial -16, a press at time 0 passes, since 0 > -15.5.
  if (!nothing || !usePressed || !(now > lastMoveOrderTime + kMoveOrderGapSeconds)) return;
  engine::PhysicsService* physics = runtime().service<engine::PhysicsService>();
  const std::optional<engine::PhysicsHit> ground =
      physics ? physics->Raycast(origin, direction, kMoveOrderRange, kUseRayMask) : std::nullopt;
  if (!ground || !ground->object || ground->object->layer() != fps::layers::kLevelGeometry) return;
  if (NPCRegistry* registry = Registry()) registry->MoveOrder(ground->point);
  // Stamped even if no ally was sent, but not when the ground ray fails the test above, so the
  // player can retry at once.
  lastMoveOrderTime = now;
}

void PlayerOrders::Describe(engine::Describer<PlayerOrders>& d) {
  d.Field("reach", &PlayerOrders::reach);
  d.Field("useIcon", &PlayerOrders::useIcon);
}

}  // namespace npc
