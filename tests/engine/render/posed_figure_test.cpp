// The skinned figure as a scene draws it: which clip it plays for what its animator, its owner
// and its motion say, that its joints follow, the gun kept in its hand, and its mesh.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/engine/animation/animator.h"
#include "platform/engine/animation/reactions.h"
#include "platform/engine/render/figure_mesh.h"
#include "platform/engine/render/figure_pose.h"
#include "platform/engine/render/render_components.h"
#include "platform/engine/render/scene_view.h"
#include "tests/support/runtime_fixture.h"

namespace {

using engine::FigureStance;
using engine::FigureState;
using engine::SoldierBone;
using engine::SoldierClip;

TEST(FigureClip, StateStanceAndAimPickTheClip) {
  struct Case {
    FigureState state;
    FigureStance stance;
    bool aiming;
    SoldierClip clip;
  };
  for (const Case& c : {
           Case{FigureState::Idle, FigureStance::Stand, false, SoldierClip::Idle},
           Case{FigureState::Idle, FigureStance::Stand, true, SoldierClip::Aim},
           Case{FigureState::Attack, FigureStance::Stand, false, SoldierClip::Aim},
           Case{FigureState::Walk, FigureStance::Stand, true, SoldierClip::Walk},
           Case{FigureState::Run, FigureStance::Stand, false, SoldierClip::Run},
           Case{FigureState::Idle, FigureStance::Crouch, true, SoldierClip::Crouch},
           Case{FigureState::Attack, FigureStance::Prone, false, SoldierClip::Prone},
           Case{FigureState::Walk, FigureStance::Swim, false, SoldierClip::Swim},
           Case{FigureState::Walk, FigureStance::Crouch, false, SoldierClip::CrouchWalk},
           Case{FigureState::Run, FigureStance::Prone, true, SoldierClip::Prone},
           Case{FigureState::Idle, FigureStance::Swim, false, SoldierClip::Swim},
           Case{FigureState::Dead, FigureStance::Crouch, true, SoldierClip::Death},
           Case{FigureState::Dead, FigureStance::Swim, false, SoldierClip::Death},
       }) {
    EXPECT_EQ(engine::FigureClip(c.state, c.stance, c.aiming), c.clip)
        << static_cast<int>(c.state) << " " << static_cast<int>(c.stance) << " " << c.aiming;
  }
}

TEST(FigureMesh, EveryHeadgearIsAFewHundredTrianglesBoundToTheRig) {
  std::set<float> tops;
  for (auto headgear : {engine::FigureHeadgear::Helmet, engine::FigureHeadgear::Cap, engine::FigureHeadgear::Goggles}) {
    const engine::SkinnedMesh mesh = engine::BuildFigureMesh(headgear);
    const size_t triangles = mesh.indices.size() / 3;
    EXPECT_GE(triangles, 200u);
    EXPECT_LE(triangles, 600u);
    float top = 0, front = -1;
    for (const engine::SkinnedVertex& v : mesh.vertices) {
      EXPECT_NEAR(v.weights[0] + v.weights[1], 1, 1e-5f);
      for (float bone : v.bones) {
        EXPECT_GE(bone, 0);
        EXPECT_LT(bone, engine::kSoldierBoneCount);
      }
      EXPECT_GE(v.slot, 0);
      EXPECT_LT(v.slot, engine::kFigureSlotCount);
      top = std::max(top, v.position.y);
      if (v.position.y > 1.7f) front = std::max(front, v.position.z);
    }
    for (uint32_t i : mesh.indices) EXPECT_LT(i, mesh.vertices.size());
    EXPECT_GT(top, 1.75f);
    EXPECT_LE(top, 1.86f);
    tops.insert(std::round(front * 100) + std::round(top * 100) * 1000);
  }
  EXPECT_EQ(tops.size(), 3u);  // three outlines, not one
}

class PosedFigureTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    engine::RegisterRenderComponents();
    engine::RegisterAnimationComponents();
    RuntimeTest::SetUp();
  }
  static engine::Vec3 Joint(const engine::PosedFigure& figure, SoldierBone bone) {
    return engine::Vec3{figure.JointFrames()[engine::BoneIndex(bone)][3]};
  }
};

// An NPC's table as the game registers it: four states on "AnimState", the attack on a trigger.
constexpr char kNpcFigure[] = R"({"objects": [
  {"name": "Npc", "components": [{"type": "PosedFigure"}, {"type": "Reactions"},
    {"type": "Animator", "controller": {"default": "Idle",
      "states": [{"name": "Idle", "length": 2}, {"name": "Walk", "length": 1}, {"name": "Run", "length": 0.6},
                 {"name": "Attack", "length": 0.7, "loop": false, "exitTo": "Idle"}],
      "transitions": [{"to": "Attack", "trigger": "Attack"},
                      {"to": "Idle", "integer": "AnimState", "equals": 0},
                      {"to": "Walk", "integer": "AnimState", "equals": 1},
                      {"to": "Run", "integer": "AnimState", "equals": 2},
                      {"to": "Attack", "integer": "AnimState", "equals": 3}]}}]},
  {"name": "Soldier", "components": [{"type": "PosedFigure", "heldGun": "Soldier/Gun"}, {"type": "Reactions"}],
   "children": [{"name": "Gun", "children": [
     {"name": "Rifle", "children": [
       {"name": "Receiver", "components": [{"type": "MeshRenderer", "size": [0.05, 0.08, 0.3], "color": "#FF0000"}]},
       {"name": "Barrel", "position": [0, 0.04, 0.35], "rotation": [90, 0, 0],
        "components": [{"type": "MeshRenderer", "shape": 3, "size": [0.02, 0.3, 0.02]}]}]},
     {"name": "Pistol", "active": false, "children": [
       {"name": "Slide", "components": [{"type": "MeshRenderer", "size": [0.03, 0.03, 0.18]}]}]}]}]}]})";

TEST_F(PosedFigureTest, NpcPlaysWhatAnimStateAndTheAttackTriggerSay) {
  WriteScene("Npc", kNpcFigure);
  Start("Npc");
  RunFrames(2);
  auto& figure = Get<engine::PosedFigure>("Npc");
  auto& animator = Get<engine::Animator>("Npc");
  struct Step {
    int animState;
    int frames;
    SoldierClip clip;
  };
  // After an attack the rifle stays up a moment (the figure's aim hold) before it is lowered.
  const int afterHold = static_cast<int>(figure.aimHoldSeconds / kFrameTime) + 5;
  for (const Step& step : {Step{1, 3, SoldierClip::Walk}, Step{2, 3, SoldierClip::Run}, Step{0, 3, SoldierClip::Idle},
                           Step{3, 3, SoldierClip::Aim}, Step{0, 3, SoldierClip::Aim},
                           Step{0, afterHold, SoldierClip::Idle}}) {
    animator.SetInteger("AnimState", step.animState);
    RunFrames(step.frames);
    EXPECT_EQ(figure.ShownClip(), step.clip) << "AnimState " << step.animState << " after " << step.frames;
  }
  // The shot routine: AnimState 3 and the trigger. Each pull of the trigger kicks anew.
  for (int shot = 0; shot < 2; ++shot) {
    animator.SetInteger("AnimState", 3);
    animator.SetTrigger("Attack");
    RunFrames(3);
    EXPECT_TRUE(figure.mixer().shooting()) << shot;
    EXPECT_EQ(figure.ShownClip(), SoldierClip::Aim);
    RunFrames(30);
    EXPECT_FALSE(figure.mixer().shooting()) << shot;
  }
}

TEST_F(PosedFigureTest, WalkerStridesAndTheDeadEndLyingInTheDeathPose) {
  WriteScene("Walker", kNpcFigure);
  Start("Walker");
  RunFrames(1);
  auto& figure = Get<engine::PosedFigure>("Soldier");
  std::set<int> leftFootAhead;
  for (int i = 0; i < 60; ++i) {
    Object("Soldier").transform().Translate({0, 0, 1.5f * kFrameTime});
    RunFrames(1);
    // The feet take turns ahead as the stride goes round.
    leftFootAhead.insert(Joint(figure, SoldierBone::LeftFoot).z > Joint(figure, SoldierBone::RightFoot).z ? 1 : 0);
  }
  EXPECT_EQ(figure.ShownClip(), SoldierClip::Walk);
  EXPECT_EQ(leftFootAhead.size(), 2u);
  EXPECT_GT(Joint(figure, SoldierBone::Head).y, 1.4f);

  figure.state = FigureState::Dead;
  RunFrames(2);
  EXPECT_EQ(figure.ShownClip(), SoldierClip::Death);
  EXPECT_GT(Joint(figure, SoldierBone::Head).y, 1.0f);  // falling, not yet down
  RunFrames(60);
  for (SoldierBone bone : {SoldierBone::Head, SoldierBone::Chest, SoldierBone::Pelvis, SoldierBone::RightHand}) {
    EXPECT_LT(Joint(figure, bone).y, 0.5f) << engine::BoneIndex(bone);
  }
  // Down for good: no flinch or shot moves it again.
  const engine::Vec3 head = Joint(figure, SoldierBone::Head);
  figure.Flinch();
  figure.Shoot();
  RunFrames(3);
  EXPECT_NEAR(glm::distance(Joint(figure, SoldierBone::Head), head), 0, 1e-4f);
}

TEST_F(PosedFigureTest, HeldGunIsSkinnedToTheRightHandAndPointsAheadWhenAiming) {
  WriteScene("Gun", kNpcFigure);
  Start("Gun");
  auto& figure = Get<engine::PosedFigure>("Soldier");
  const engine::Vec3 gunPlace = Object("Soldier/Gun").transform().position();
  for (const bool aiming : {false, true}) {
    figure.aiming = aiming;
    RunFrames(20);
    // Where the skin matrices put the gun's vertices: the red receiver at the grip, the barrel
    // ahead of it.
    const auto skin = figure.SkinMatrices();
    const auto mesh = figure.mesh();
    engine::Vec3 receiver{0, 0, 0}, barrel{0, 0, 0};
    int receivers = 0, barrels = 0;
    for (const engine::SkinnedVertex& v : mesh->vertices) {
      if (v.own != 1) continue;
      const engine::Vec3 at{skin[static_cast<int>(v.bones[0])] * glm::vec4(v.position, 1)};
      if (v.color[1] < 0.1f) {
        receiver += at;
        ++receivers;
      } else {
        barrel += at;
        ++barrels;
      }
    }
    ASSERT_GT(receivers, 0);
    ASSERT_GT(barrels, 0);
    receiver /= static_cast<float>(receivers);
    barrel /= static_cast<float>(barrels);
    EXPECT_LT(glm::distance(receiver, Joint(figure, SoldierBone::RightHand)), 0.15f) << aiming;
    if (aiming) {
      EXPECT_GT(glm::dot(glm::normalize(barrel - receiver), engine::Vec3{0, 0, 1}), 0.9f);
      EXPECT_GT(receiver.y, 1.1f);
    }
  }
  // Drawing moves no game field: the gun's object stays where the scene put it.
  EXPECT_NEAR(glm::distance(Object("Soldier/Gun").transform().position(), gunPlace), 0, 1e-6f);
}

TEST_F(PosedFigureTest, HeldGunIsDrawnWithTheFigureInOneDrawAndSwitchesWithItsActiveChild) {
  WriteScene("Held", kNpcFigure);
  Start("Held");
  RunFrames(1);
  auto& figure = Get<engine::PosedFigure>("Soldier");
  const engine::SceneView view = engine::GatherSceneView(runtime(), 1);
  EXPECT_TRUE(view.items.empty());  // the rifle's two parts are the figure's, not draws of their own
  ASSERT_EQ(view.figures.size(), 2u);
  const auto bare = engine::BuildFigureMesh(figure.headgear);
  const auto rifle = figure.mesh();
  ASSERT_TRUE(rifle);
  EXPECT_GT(rifle->vertices.size(), bare.vertices.size());
  // The gun's vertices ride on the right hand and keep their own colour.
  size_t red = 0;
  for (size_t i = bare.vertices.size(); i < rifle->vertices.size(); ++i) {
    const engine::SkinnedVertex& v = rifle->vertices[i];
    EXPECT_EQ(v.bones[0], engine::BoneIndex(SoldierBone::RightHand));
    EXPECT_EQ(v.own, 1);
    if (v.color[0] > 0.9f) ++red;
  }
  EXPECT_EQ(red, 24u);  // the receiver's box

  Object("Soldier/Gun/Rifle").SetActive(false);
  for (engine::Transform* child : Object("Soldier/Gun").transform().children()) {
    if (child->object().name() == "Pistol") child->object().SetActive(true);
  }
  RunFrames(1);
  const auto pistol = figure.mesh();
  EXPECT_NE(pistol.get(), rifle.get());
  EXPECT_EQ(pistol->vertices.size(), bare.vertices.size() + 24);
  EXPECT_TRUE(engine::GatherSceneView(runtime(), 1).items.empty());
  // Two figures with the same headgear and gun share one mesh.
  EXPECT_EQ(engine::SharedFigureMesh(figure.headgear, {}).get(), Get<engine::PosedFigure>("Npc").mesh().get());
}

TEST_F(PosedFigureTest, StanceAndLeanMoveTheBodyTheWayTheOwnerSays) {
  WriteScene("Stance", kNpcFigure);
  Start("Stance");
  auto& figure = Get<engine::PosedFigure>("Soldier");
  RunFrames(20);
  const float standingHead = Joint(figure, SoldierBone::Head).y;
  struct Case {
    FigureStance stance;
    float lean;
    float headAtMost;  // m above the feet
    float headSide;    // sign of the head's x: lean right is +x
  };
  for (const Case& c : {Case{FigureStance::Crouch, 0, 1.3f, 0}, Case{FigureStance::Prone, 0, 0.5f, 0},
                        Case{FigureStance::Stand, 1, 1.7f, 1}, Case{FigureStance::Stand, -1, 1.7f, -1}}) {
    figure.stance = c.stance;
    figure.lean = c.lean;
    RunFrames(20);
    const engine::Vec3 head = Joint(figure, SoldierBone::Head);
    EXPECT_LT(head.y, c.headAtMost) << static_cast<int>(c.stance) << " lean " << c.lean;
    if (c.headSide != 0) {
      EXPECT_GT(head.x * c.headSide, 0.08f) << "lean " << c.lean;
    }
  }
  EXPECT_GT(standingHead, 1.5f);
}

}  // namespace
