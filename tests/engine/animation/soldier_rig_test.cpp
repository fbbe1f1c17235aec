// The soldier's skeleton and clips: where the joints are at known times of each clip, how keys
// ease and wrap, and how the mixer cross-fades and lays a shot over the upper body.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/animation/skeleton.h"
#include "platform/engine/animation/soldier_rig.h"

namespace {

using engine::SoldierBone;
using engine::SoldierClip;

engine::Vec3 JointAt(const engine::SkeletonPose& pose, SoldierBone bone) {
  const auto frames = engine::JointFrames(engine::TheSoldierRig().skeleton, pose);
  return engine::Vec3{frames[engine::BoneIndex(bone)][3]};
}

engine::SkeletonPose ClipPose(SoldierClip clip, float seconds) {
  const auto& rig = engine::TheSoldierRig();
  return engine::SampleClip(rig.skeleton, rig.clip(clip), seconds);
}

float MaxJointHeight(const engine::SkeletonPose& pose) {
  float top = -1e9f;
  for (const auto& frame : engine::JointFrames(engine::TheSoldierRig().skeleton, pose)) top = std::max(top, frame[3].y);
  return top;
}

TEST(SoldierRig, SkeletonHasItsBonesInOrderAndStandsAFigureTall) {
  const auto& rig = engine::TheSoldierRig();
  ASSERT_EQ(rig.skeleton.bones.size(), static_cast<size_t>(engine::kSoldierBoneCount));
  for (size_t i = 0; i < rig.skeleton.bones.size(); ++i) {
    EXPECT_LT(rig.skeleton.bones[i].parent, static_cast<int>(i)) << rig.skeleton.bones[i].name;
  }
  EXPECT_EQ(rig.skeleton.Find("RightHand"), engine::BoneIndex(SoldierBone::RightHand));
  EXPECT_EQ(rig.skeleton.Find("Tail"), -1);
  const auto rest = engine::RestPose(rig.skeleton);
  EXPECT_NEAR(JointAt(rest, SoldierBone::Head).y, 1.57f, 0.05f);
  EXPECT_LT(JointAt(rest, SoldierBone::LeftFoot).y, 0.1f);
  EXPECT_LT(JointAt(rest, SoldierBone::LeftHand).x, 0);  // left is -x, facing +z
  for (size_t c = 0; c < rig.clips.size(); ++c) EXPECT_GT(rig.clips[c].length, 0) << rig.clips[c].name;
}

// The pose table: for a clip at a time, where a joint must be (in metres, the figure's frame:
// feet at the origin, facing +z).
struct PoseCase {
  SoldierClip clip;
  float seconds;
  SoldierBone bone;
  char axis;      // 'x', 'y' or 'z'
  float atLeast;  // the joint's coordinate lies in [atLeast, atMost]
  float atMost;
};

class ClipPoseTable : public ::testing::TestWithParam<PoseCase> {};

TEST_P(ClipPoseTable, JointSitsWhereTheClipPutsIt) {
  const PoseCase& c = GetParam();
  const engine::Vec3 at = JointAt(ClipPose(c.clip, c.seconds), c.bone);
  const float v = c.axis == 'x' ? at.x : c.axis == 'y' ? at.y : at.z;
  EXPECT_GE(v, c.atLeast) << engine::TheSoldierRig().clip(c.clip).name << " at " << c.seconds;
  EXPECT_LE(v, c.atMost) << engine::TheSoldierRig().clip(c.clip).name << " at " << c.seconds;
}

INSTANTIATE_TEST_SUITE_P(
    Clips, ClipPoseTable,
    ::testing::Values(
        // Idle: upright, the head up, the rifle hand in front of the belly.
        PoseCase{SoldierClip::Idle, 0.5f, SoldierBone::Head, 'y', 1.5f, 1.65f},
        PoseCase{SoldierClip::Idle, 0.5f, SoldierBone::RightHand, 'z', 0.15f, 0.6f},
        // Walk: the left foot ahead at the start of the stride, behind at its half, and back.
        PoseCase{SoldierClip::Walk, 0.0f, SoldierBone::LeftFoot, 'z', 0.12f, 0.5f},
        PoseCase{SoldierClip::Walk, 0.0f, SoldierBone::RightFoot, 'z', -0.5f, -0.12f},
        PoseCase{SoldierClip::Walk, 0.5f, SoldierBone::LeftFoot, 'z', -0.5f, -0.12f},
        PoseCase{SoldierClip::Walk, 1.0f, SoldierBone::LeftFoot, 'z', 0.12f, 0.5f},
        // Run: a longer stride, leaning into it.
        PoseCase{SoldierClip::Run, 0.0f, SoldierBone::LeftFoot, 'z', 0.4f, 0.9f},
        PoseCase{SoldierClip::Run, 0.1f, SoldierBone::Head, 'z', 0.08f, 0.4f},
        // Crouch: the hips low, the head under a standing chest.
        PoseCase{SoldierClip::Crouch, 1.0f, SoldierBone::Pelvis, 'y', 0.4f, 0.65f},
        PoseCase{SoldierClip::Crouch, 1.0f, SoldierBone::Head, 'y', 0.9f, 1.3f},
        // Crouch walk: low hips, the feet taking turns ahead.
        PoseCase{SoldierClip::CrouchWalk, 0.0f, SoldierBone::Pelvis, 'y', 0.5f, 0.75f},
        PoseCase{SoldierClip::CrouchWalk, 0.0f, SoldierBone::LeftFoot, 'z', 0.15f, 0.7f},
        PoseCase{SoldierClip::CrouchWalk, 0.6f, SoldierBone::RightFoot, 'z', 0.15f, 0.7f},
        PoseCase{SoldierClip::CrouchWalk, 0.3f, SoldierBone::RightHand, 'z', 0.2f, 0.7f},
        // Aim: the right hand raised ahead at the shoulder.
        PoseCase{SoldierClip::Aim, 0.3f, SoldierBone::RightHand, 'z', 0.25f, 0.6f},
        PoseCase{SoldierClip::Aim, 0.3f, SoldierBone::RightHand, 'y', 1.15f, 1.5f},
        PoseCase{SoldierClip::Aim, 0.3f, SoldierBone::LeftHand, 'z', 0.35f, 0.8f},
        // Shoot: once its kick has settled the rifle is at the shoulder again.
        PoseCase{SoldierClip::Shoot, 0.25f, SoldierBone::RightHand, 'z', 0.25f, 0.6f},
        // Hit: thrown back.
        PoseCase{SoldierClip::Hit, 0.2f, SoldierBone::Head, 'z', -0.4f, -0.05f},
        // Death: half down at a third, lying on its back at the end (the head behind the feet).
        PoseCase{SoldierClip::Death, 0.35f, SoldierBone::Pelvis, 'y', 0.45f, 0.8f},
        PoseCase{SoldierClip::Death, 1.0f, SoldierBone::Pelvis, 'y', 0.0f, 0.3f},
        PoseCase{SoldierClip::Death, 1.0f, SoldierBone::Head, 'y', 0.0f, 0.4f},
        PoseCase{SoldierClip::Death, 1.0f, SoldierBone::Head, 'z', -1.2f, -0.5f},
        PoseCase{SoldierClip::Death, 5.0f, SoldierBone::Head, 'y', 0.0f, 0.4f},  // held after the end
        // Swim: low in the water, the head ahead of the hips.
        PoseCase{SoldierClip::Swim, 0.3f, SoldierBone::Pelvis, 'y', 0.2f, 0.55f},
        PoseCase{SoldierClip::Swim, 0.3f, SoldierBone::Head, 'z', 0.4f, 0.9f},
        // Prone: flat, the head ahead and the feet behind.
        PoseCase{SoldierClip::Prone, 0.5f, SoldierBone::Head, 'y', 0.0f, 0.5f},
        PoseCase{SoldierClip::Prone, 0.5f, SoldierBone::Head, 'z', 0.4f, 1.0f},
        PoseCase{SoldierClip::Prone, 0.5f, SoldierBone::LeftFoot, 'z', -1.2f, -0.6f}));

TEST(SoldierRig, LyingClipsKeepEveryJointNearTheGround) {
  for (SoldierClip clip : {SoldierClip::Prone, SoldierClip::Death}) {
    const float end = engine::TheSoldierRig().clip(clip).length;
    EXPECT_LT(MaxJointHeight(ClipPose(clip, end)), 0.6f) << engine::TheSoldierRig().clip(clip).name;
  }
  EXPECT_GT(MaxJointHeight(ClipPose(SoldierClip::Idle, 0)), 1.5f);
}

TEST(ClipSampling, KeysEaseBetweenWrapInALoopAndHoldOtherwise) {
  engine::Skeleton skeleton;
  skeleton.bones = {{"Root", -1, {0, 0, 0}}, {"Arm", 0, {0, 1, 0}}};
  engine::Clip swing{"Swing", 2.0f, true, {{1, {{0, {0, 0, 0}}, {1, {90, 0, 0}}}}}, {{0, {0, 0, 0}}, {1, {0, 2, 0}}}};
  struct Case {
    bool loop;
    float seconds;
    float pitch;  // degrees the arm is turned
    float rootY;
  };
  for (const Case& c : {Case{true, 0.5f, 45, 1}, Case{true, 1.0f, 90, 2}, Case{true, 1.5f, 45, 1},
                        Case{true, 2.5f, 45, 1}, Case{false, 1.5f, 90, 2}, Case{false, 7, 90, 2},
                        Case{false, -1, 0, 0}}) {
    swing.loop = c.loop;
    const auto pose = engine::SampleClip(skeleton, swing, c.seconds);
    EXPECT_NEAR(engine::Angle(pose.rotations[1], engine::kIdentity), c.pitch, 0.1f) << c.loop << " " << c.seconds;
    EXPECT_NEAR(pose.rootOffset.y, c.rootY, 1e-4f) << c.loop << " " << c.seconds;
    EXPECT_NEAR(engine::Angle(pose.rotations[0], engine::kIdentity), 0, 1e-3f);  // no track: at rest
  }
}

TEST(ClipSampling, RestPoseSkinsEveryBoneInPlace) {
  const auto& rig = engine::TheSoldierRig();
  const auto skin = engine::SkinMatrices(engine::JointFrames(rig.skeleton, engine::RestPose(rig.skeleton)), rig.inverseRest);
  for (const auto& m : skin) {
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(m[i][j], i == j ? 1 : 0, 1e-5f);
    }
  }
  // A posed hand's skin carries a point bound at the rest hand to the posed hand.
  const auto pose = ClipPose(SoldierClip::Aim, 0);
  const auto frames = engine::JointFrames(rig.skeleton, pose);
  const auto posedSkin = engine::SkinMatrices(frames, rig.inverseRest);
  const int hand = engine::BoneIndex(SoldierBone::RightHand);
  const auto rest = engine::JointFrames(rig.skeleton, engine::RestPose(rig.skeleton));
  const glm::vec4 moved = posedSkin[hand] * rest[hand][3];
  EXPECT_NEAR(glm::distance(engine::Vec3{moved}, engine::Vec3{frames[hand][3]}), 0, 1e-4f);
}

TEST(ClipMixer, ChangeOfClipCrossFadesAndAShotPassesOverTheUpperBody) {
  engine::ClipMixer mixer;
  mixer.Advance(0.3f);
  const engine::Vec3 idleHand = JointAt(mixer.Pose(), SoldierBone::LeftHand);
  mixer.SetBase(SoldierClip::Aim);
  EXPECT_TRUE(mixer.fading());
  EXPECT_NEAR(glm::distance(JointAt(mixer.Pose(), SoldierBone::LeftHand), idleHand), 0, 1e-3f);  // starts from idle
  mixer.Advance(engine::ClipMixer::kFadeSeconds * 0.5f);
  const engine::Vec3 halfway = JointAt(mixer.Pose(), SoldierBone::LeftHand);
  mixer.Advance(engine::ClipMixer::kFadeSeconds);
  EXPECT_FALSE(mixer.fading());
  const engine::Vec3 aimHand = JointAt(ClipPose(SoldierClip::Aim, mixer.baseTime()), SoldierBone::LeftHand);
  EXPECT_NEAR(glm::distance(JointAt(mixer.Pose(), SoldierBone::LeftHand), aimHand), 0, 1e-4f);
  EXPECT_GT(glm::distance(halfway, idleHand), 0.04f);
  EXPECT_GT(glm::distance(halfway, aimHand), 0.04f);

  // Setting the clip that plays changes nothing.
  const float before = mixer.baseTime();
  mixer.SetBase(SoldierClip::Aim);
  EXPECT_FALSE(mixer.fading());
  EXPECT_EQ(mixer.baseTime(), before);

  const engine::Vec3 neck = JointAt(mixer.Pose(), SoldierBone::Neck);
  const engine::Vec3 foot = JointAt(mixer.Pose(), SoldierBone::LeftFoot);
  mixer.Shoot();
  mixer.Advance(0.05f);
  EXPECT_TRUE(mixer.shooting());
  EXPECT_LT(JointAt(mixer.Pose(), SoldierBone::Neck).z, neck.z - 0.005f);  // kicked back
  EXPECT_NEAR(glm::distance(JointAt(mixer.Pose(), SoldierBone::LeftFoot), foot), 0, 1e-4f);  // legs untouched
  mixer.Advance(engine::TheSoldierRig().clip(SoldierClip::Shoot).length);
  EXPECT_FALSE(mixer.shooting());

  // A hit at full weight throws the head back; at none it is not there.
  const engine::Vec3 head = JointAt(mixer.Pose(), SoldierBone::Head);
  EXPECT_LT(JointAt(mixer.Pose(1), SoldierBone::Head).z, head.z - 0.05f);
  EXPECT_NEAR(glm::distance(JointAt(mixer.Pose(0), SoldierBone::Head), head), 0, 1e-5f);
}

}  // namespace
