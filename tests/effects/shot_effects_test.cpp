// The shots' effects as the renderer gathers them, from the fights' events: a shot's flash and
// its light, a tracer to where the bullet met the wall and a mark there, a tracer along the aim
// for a miss, the flash lights in a list of their own beside eight level lights, a blade that
// shows nothing, and the ring of marks that stays bounded however long the shooting goes on.

#include <gtest/gtest.h>

#include <string>

#include "effects/effects_setup.h"
#include "effects/shot_effects.h"
#include "platform/engine/render/effect_layer.h"
#include "platform/engine/render/render_components.h"
#include "platform/fps/damage_receiver.h"
#include "platform/engine/render/scene_view.h"
#include "platform/fps/combat_events.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/weapon_set.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::Vec3;
using Kind = fps::CombatEventKind;

// Takes hits and goes down when told, like an NPC's hit points.
class Body : public fps::DamageReceiver {
 public:
  bool down = false;
  void ApplyDamage(const fps::Damage&) override {}
  bool alive() const override { return !down; }
  static void Describe(engine::Describer<Body>& d) { d.Field("down", &Body::down); }
};

class ShotEffectsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    effects::RegisterEffectComponents();
    engine::TypeRegistry::Instance().Register<Body>("Body");
    EngineTest::SetUp();
    // The camera at the origin looking along +z; eight level lamps round it; the effects.
    std::string lamps;
    for (int i = 0; i < 8; ++i) {
      lamps += R"({"name": "Lamp)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i - 4) +
               R"(, 3, 2], "components": [{"type": "Light", "lightType": 1, "range": 10, "intensity": 1}]},)";
    }
    WriteScene("Range", R"({"objects": [
      {"name": "Eyes", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60}]},
      )" + lamps + R"(
      {"name": "Shooter"},
      {"name": "Figure", "position": [0, 0, 10], "components": [{"type": "PosedFigure"}, {"type": "Reactions"},
                                                               {"type": "Body"}]},
      {"name": "Effects", "components": [{"type": "EffectLayer", "markCapacity": 16}, {"type": "ShotEffects"}]}
    ]})");
    Start("Range");
    RunFrames(1);
  }
  engine::EffectLayer& layer() { return Get<engine::EffectLayer>("Effects"); }
  engine::SceneView View() { return engine::GatherSceneView(runtime(), 16.0f / 9.0f); }
  fps::CombatEvent Shot(const Vec3& muzzle, const Vec3& aim) {
    fps::CombatEvent shot;
    shot.kind = Kind::kShot;
    shot.shooter = fps::Shooter::kSoldier;
    shot.source = runtime().Find("Shooter");
    shot.position = muzzle;
    shot.origin = muzzle;
    shot.direction = aim;
    shot.reach = 100;
    return shot;
  }
  void Fire(const Vec3& muzzle, const Vec3& aim, const Vec3* wallAt = nullptr) {
    const fps::CombatEvent shot = Shot(muzzle, aim);
    fps::AnnounceCombat(runtime(), shot);
    if (wallAt) {
      fps::CombatEvent impact = shot;
      impact.kind = Kind::kImpact;
      impact.position = *wallAt;
      impact.normal = -aim;
      fps::AnnounceCombat(runtime(), impact);
    }
  }
  int Count(engine::EffectShape shape) const {
    int n = 0;
    for (const engine::Effect& e : const_cast<ShotEffectsTest*>(this)->layer().effects) n += e.shape == shape;
    return n;
  }
};

TEST_F(ShotEffectsTest, AShotFlashesAtTheMuzzleAndLeavesATracerAndAMarkWhereItHit) {
  const Vec3 muzzle{0.2f, -0.2f, 0.5f};
  const Vec3 hit{0.2f, -0.2f, 20};
  Fire(muzzle, {0, 0, 1}, &hit);
  RunFrames(1);
  ASSERT_EQ(Count(engine::EffectShape::kGlow), 2) << "the flash and the puff";
  EXPECT_EQ(layer().effects.front().position, muzzle);
  ASSERT_EQ(Count(engine::EffectShape::kStreak), 1);
  for (const engine::Effect& e : layer().effects) {
    if (e.shape != engine::EffectShape::kStreak) continue;
    EXPECT_EQ(e.position, muzzle);
    EXPECT_EQ(e.end, hit);
  }
  ASSERT_EQ(layer().marks.size(), 1u);
  EXPECT_EQ(layer().marks[0].position, hit);
  ASSERT_EQ(layer().lights.size(), 1u);
  EXPECT_EQ(layer().lights[0].position, muzzle);

  // Drawn: all of it in the view, the flash lit; a moment later only the mark is left.
  const engine::SceneView view = View();
  EXPECT_EQ(view.effects.size(), 4u);
  EXPECT_EQ(view.flashLights.size(), 1u);
  RunFrames(30);
  EXPECT_EQ(View().effects.size(), 1u) << "the mark lasts";
  EXPECT_TRUE(View().flashLights.empty());
  EXPECT_TRUE(layer().effects.empty()) << "spent effects are dropped";
}

TEST_F(ShotEffectsTest, AMissDrawsItsTracerAlongTheAim) {
  Fire({0, 0, 0.5f}, {0, 0, 1});
  RunFrames(1);
  ASSERT_EQ(Count(engine::EffectShape::kStreak), 1);
  for (const engine::Effect& e : layer().effects) {
    if (e.shape == engine::EffectShape::kStreak) {
      EXPECT_NEAR(e.end.z, 0.5f + 60, 1e-3f);
    }
  }
  EXPECT_TRUE(layer().marks.empty());
}

TEST_F(ShotEffectsTest, FlashLightsNeverTakeALevelLightsPlace) {
  const engine::SceneView before = View();
  ASSERT_EQ(before.lights.size(), 8u);
  // Three shots in one frame right by the camera, nearer than any lamp.
  for (int i = 0; i < 3; ++i) Fire({0, 0, 0.3f + 0.1f * static_cast<float>(i)}, {0, 0, 1});
  const engine::SceneView during = View();
  ASSERT_EQ(during.lights.size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(during.lights[i].position, before.lights[i].position);
  ASSERT_EQ(during.flashLights.size(), static_cast<size_t>(engine::kMaxFlashLights));
  EXPECT_NEAR(during.flashLights[0].position.z, 0.5f, 1e-5f) << "the newest first";
}

TEST_F(ShotEffectsTest, TheRingOfMarksStaysBoundedOverAThousandShots) {
  size_t liveHalfway = 0;
  for (int shot = 0; shot < 1000; ++shot) {
    const Vec3 hit{static_cast<float>(shot % 40) * 0.1f, 1, 15};
    Fire({0, 0, 0.5f}, {0, 0, 1}, &hit);
    if (shot % 10 == 9) RunFrames(1);
    if (shot == 499) liveHalfway = layer().effects.size();
  }
  RunFrames(1);
  ASSERT_EQ(layer().marks.size(), 16u);
  // The newest mark is there; the oldest were reused.
  bool newest = false;
  for (const engine::Effect& mark : layer().marks) newest |= mark.position == Vec3{39 * 0.1f, 1, 15};
  EXPECT_TRUE(newest);
  // What is not a mark is spent within a second: as many live at the end as halfway.
  EXPECT_LE(layer().effects.size(), liveHalfway + 30);
}

TEST_F(ShotEffectsTest, AHitFigureBleedsAndFlinchesAndOneThatGoesDownFallsOverHalfASecond) {
  auto& figure = Get<engine::PosedFigure>("Figure");
  fps::CombatEvent hit = Shot({0, 1.5f, 0}, {0, 0, 1});
  hit.kind = Kind::kImpact;
  hit.struck = &Object("Figure");
  hit.position = {0, 1.2f, 9.8f};
  hit.flesh = true;
  fps::AnnounceCombat(runtime(), hit);
  RunFrames(4);
  EXPECT_GT(figure.Overlay().flinch, 0.3f);
  EXPECT_TRUE(layer().marks.empty()) << "no mark on flesh";
  EXPECT_NE(figure.ShownState(), engine::FigureState::Dead);

  // The next hit downs it (its hit points are its owner's): the drawing falls into the dead pose.
  fps::AnnounceCombat(runtime(), hit);
  Get<Body>("Figure").down = true;
  RunFrames(1);
  ASSERT_EQ(figure.ShownState(), engine::FigureState::Dead);
  EXPECT_LT(figure.Overlay().fall, 0.1f) << "the fall has just begun";
  RunFrames(15);
  EXPECT_GT(figure.Overlay().fall, 0.1f);
  EXPECT_LT(figure.Overlay().fall, 0.9f);
  RunFrames(16);
  EXPECT_EQ(figure.Overlay().fall, 1) << "lying after half a second";
  EXPECT_EQ(Object("Figure").transform().position(), Vec3(0, 0, 10)) << "only the drawing moved";
}

TEST_F(ShotEffectsTest, ASilencedGunFlashesSmallAndWithoutLight) {
  fps::CombatEvent shot = Shot({0, 1.6f, 0}, {0, 0, 1});
  shot.silenced = true;
  fps::AnnounceCombat(runtime(), shot);
  RunFrames(1);
  ASSERT_EQ(Count(engine::EffectShape::kGlow), 1);
  EXPECT_LT(layer().effects.front().size, Get<effects::ShotEffects>("Effects").flashSize);
  EXPECT_TRUE(layer().lights.empty());
}

TEST_F(ShotEffectsTest, ABladesSwingShowsNoFlashNoTracerNoMark) {
  fps::RegisterFpsComponents();
  WriteScene("Blade", R"({"objects": [
    {"name": "Knife", "components": [{"type": "WeaponBehavior", "isMelee": true}]},
    {"name": "Effects", "components": [{"type": "EffectLayer"}, {"type": "ShotEffects"}]}]})");
  Start("Blade");
  RunFrames(1);
  fps::CombatEvent swing = Shot({0, 1.6f, 0}, {0, 0, 1});
  swing.shooter = fps::Shooter::kPlayer;
  swing.weapon = &Get<fps::WeaponBehavior>("Knife");
  fps::AnnounceCombat(runtime(), swing);
  fps::CombatEvent cut = swing;
  cut.kind = Kind::kImpact;
  cut.position = {0, 1.6f, 1.2f};
  fps::AnnounceCombat(runtime(), cut);
  // Only the puff where it cut; no flash, no light, no tracer, no mark.
  EXPECT_EQ(layer().effects.size(), 1u);
  EXPECT_EQ(Count(engine::EffectShape::kGlow), 1);
  EXPECT_TRUE(layer().lights.empty());
  EXPECT_TRUE(layer().marks.empty());
}

}  // namespace
