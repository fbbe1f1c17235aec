#include "platform/engine/animation/soldier_rig.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace engine {
namespace {

using B = SoldierBone;

BoneTrack Track(SoldierBone bone, std::initializer_list<BoneKey> keys) { return {BoneIndex(bone), keys}; }

Skeleton BuildSkeleton() {
  Skeleton s;
  auto add = [&](const char* name, int parent, Vec3 offset) { s.bones.push_back({name, parent, offset}); };
  add("Pelvis", -1, {0, 0.95f, 0});
  add("Spine", BoneIndex(B::Pelvis), {0, 0.1f, 0});
  add("Chest", BoneIndex(B::Spine), {0, 0.2f, 0});
  add("Neck", BoneIndex(B::Chest), {0, 0.24f, 0});
  add("Head", BoneIndex(B::Neck), {0, 0.08f, 0});
  add("LeftUpperArm", BoneIndex(B::Chest), {-0.21f, 0.2f, 0});
  add("LeftLowerArm", BoneIndex(B::LeftUpperArm), {0, -0.28f, 0});
  add("LeftHand", BoneIndex(B::LeftLowerArm), {0, -0.25f, 0});
  add("RightUpperArm", BoneIndex(B::Chest), {0.21f, 0.2f, 0});
  add("RightLowerArm", BoneIndex(B::RightUpperArm), {0, -0.28f, 0});
  add("RightHand", BoneIndex(B::RightLowerArm), {0, -0.25f, 0});
  add("LeftUpperLeg", BoneIndex(B::Pelvis), {-0.1f, -0.04f, 0});
  add("LeftLowerLeg", BoneIndex(B::LeftUpperLeg), {0, -0.43f, 0});
  add("LeftFoot", BoneIndex(B::LeftLowerLeg), {0, -0.42f, 0});
  add("RightUpperLeg", BoneIndex(B::Pelvis), {0.1f, -0.04f, 0});
  add("RightLowerLeg", BoneIndex(B::RightUpperLeg), {0, -0.43f, 0});
  add("RightFoot", BoneIndex(B::RightLowerLeg), {0, -0.42f, 0});
  return s;
}

// The rifle held across the body, muzzle low and ahead: arms of idle, walking and crouching.
// Angles are pitch (negative swings a hanging limb forward), yaw, roll, in degrees.
void LowReady(Clip& c) {
  c.tracks.push_back(Track(B::RightUpperArm, {{0, {-20, 0, 12}}}));
  c.tracks.push_back(Track(B::RightLowerArm, {{0, {-75, 0, 0}}}));
  c.tracks.push_back(Track(B::RightHand, {{0, {30, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftUpperArm, {{0, {-38, 28, 0}}}));
  c.tracks.push_back(Track(B::LeftLowerArm, {{0, {-55, 0, 0}}}));
}

// The rifle at the shoulder, looking down its sights: the right elbow out and the hand before
// the shoulder, the left arm reaching along the gun.
void Shouldered(Clip& c) {
  c.tracks.push_back(Track(B::RightUpperArm, {{0, {-55, -20, 0}}}));
  c.tracks.push_back(Track(B::RightLowerArm, {{0, {-40, 0, 0}}}));
  c.tracks.push_back(Track(B::RightHand, {{0, {5, 0, 20}}}));
  c.tracks.push_back(Track(B::LeftUpperArm, {{0, {-81, 21, 0}}}));
  c.tracks.push_back(Track(B::LeftLowerArm, {{0, {-5, 0, 0}}}));
  c.tracks.push_back(Track(B::Head, {{0, {10, 6, 0}}}));
}

Clip Idle() {
  Clip c{"Idle", 2.0f, true, {}, {}};
  LowReady(c);
  c.tracks.push_back(Track(B::Chest, {{0, {0, 0, 0}}, {1.0f, {2.5f, 0, 0}}}));  // a slow breath
  c.tracks.push_back(Track(B::Head, {{0, {0, 0, 0}}, {1.0f, {-2, 4, 0}}}));
  return c;
}

// A stride: each leg swings through and bends at the knee as it passes under the body.
void Stride(Clip& c, float swing, float knee, float lift) {
  const float L = c.length, h = L / 2, q = L / 4;
  c.tracks.push_back(Track(B::LeftUpperLeg, {{0, {-swing, 0, 0}}, {h, {swing, 0, 0}}}));
  c.tracks.push_back(Track(B::RightUpperLeg, {{0, {swing, 0, 0}}, {h, {-swing, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftLowerLeg, {{0, {5, 0, 0}}, {h, {10, 0, 0}}, {h + q, {knee, 0, 0}}}));
  c.tracks.push_back(Track(B::RightLowerLeg, {{0, {10, 0, 0}}, {q, {knee, 0, 0}}, {h, {5, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftFoot, {{0, {-10, 0, 0}}, {h, {15, 0, 0}}}));
  c.tracks.push_back(Track(B::RightFoot, {{0, {15, 0, 0}}, {h, {-10, 0, 0}}}));
  c.root = {{0, {0, -lift, 0}}, {q, {0, 0, 0}}, {h, {0, -lift, 0}}, {h + q, {0, 0, 0}}};
}

Clip Walk() {
  Clip c{"Walk", 1.0f, true, {}, {}};
  Stride(c, 26, 40, 0.03f);
  LowReady(c);
  c.tracks.push_back(Track(B::Spine, {{0, {3, 4, 0}}, {0.5f, {3, -4, 0}}}));
  return c;
}

Clip Run() {
  Clip c{"Run", 0.6f, true, {}, {}};
  Stride(c, 45, 80, 0.06f);
  c.tracks.push_back(Track(B::Spine, {{0, {14, 6, 0}}, {0.3f, {14, -6, 0}}}));
  c.tracks.push_back(Track(B::RightUpperArm, {{0, {-30, 0, 15}}, {0.3f, {-20, 0, 15}}}));
  c.tracks.push_back(Track(B::RightLowerArm, {{0, {-80, 0, 0}}}));
  c.tracks.push_back(Track(B::RightHand, {{0, {30, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftUpperArm, {{0, {-45, 30, 0}}, {0.3f, {-35, 30, 0}}}));
  c.tracks.push_back(Track(B::LeftLowerArm, {{0, {-60, 0, 0}}}));
  return c;
}

Clip Crouch() {
  Clip c{"Crouch", 2.0f, true, {}, {}};
  // Down on the right knee, the left foot planted ahead.
  c.root = {{0, {0, -0.4f, 0}}};
  c.tracks.push_back(Track(B::LeftUpperLeg, {{0, {-80, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftLowerLeg, {{0, {85, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftFoot, {{0, {-5, 0, 0}}}));
  c.tracks.push_back(Track(B::RightUpperLeg, {{0, {-15, 0, 0}}}));
  c.tracks.push_back(Track(B::RightLowerLeg, {{0, {110, 0, 0}}}));
  c.tracks.push_back(Track(B::RightFoot, {{0, {-60, 0, 0}}}));
  c.tracks.push_back(Track(B::Spine, {{0, {12, 0, 0}}, {1.0f, {14, 0, 0}}}));
  Shouldered(c);
  return c;
}

// Moving crouched: short strides on bent knees, low, the rifle up.
Clip CrouchWalk() {
  Clip c{"CrouchWalk", 1.2f, true, {}, {}};
  const float h = 0.6f, q = 0.3f;
  c.root = {{0, {0, -0.3f, 0}}, {q, {0, -0.27f, 0}}, {h, {0, -0.3f, 0}}, {h + q, {0, -0.27f, 0}}};
  c.tracks.push_back(Track(B::LeftUpperLeg, {{0, {-75, 0, 0}}, {h, {-20, 0, 0}}}));
  c.tracks.push_back(Track(B::RightUpperLeg, {{0, {-20, 0, 0}}, {h, {-75, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftLowerLeg, {{0, {70, 0, 0}}, {h, {60, 0, 0}}, {h + q, {100, 0, 0}}}));
  c.tracks.push_back(Track(B::RightLowerLeg, {{0, {60, 0, 0}}, {q, {100, 0, 0}}, {h, {70, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftFoot, {{0, {5, 0, 0}}, {h, {-30, 0, 0}}}));
  c.tracks.push_back(Track(B::RightFoot, {{0, {-30, 0, 0}}, {h, {5, 0, 0}}}));
  c.tracks.push_back(Track(B::Spine, {{0, {22, 3, 0}}, {h, {22, -3, 0}}}));
  Shouldered(c);
  return c;
}

Clip Aim() {
  Clip c{"Aim", 1.0f, true, {}, {}};
  Shouldered(c);
  c.tracks.push_back(Track(B::Spine, {{0, {6, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftUpperLeg, {{0, {-8, 0, -4}}}));
  c.tracks.push_back(Track(B::RightUpperLeg, {{0, {8, 0, 4}}}));
  return c;
}

// Laid over the upper body: the rifle at the shoulder jumping back and up, and settling.
Clip Shoot() {
  Clip c{"Shoot", 0.25f, false, {}, {}};
  c.tracks.push_back(Track(B::Chest, {{0, {0, 0, 0}}, {0.05f, {-5, 0, 0}}, {0.25f, {0, 0, 0}}}));
  c.tracks.push_back(Track(B::Spine, {{0, {6, 0, 0}}}));
  c.tracks.push_back(Track(B::RightUpperArm, {{0, {-55, -20, 0}}, {0.05f, {-62, -20, 0}}, {0.25f, {-55, -20, 0}}}));
  c.tracks.push_back(Track(B::RightLowerArm, {{0, {-40, 0, 0}}}));
  c.tracks.push_back(Track(B::RightHand, {{0, {5, 0, 20}}, {0.05f, {-5, 0, 20}}, {0.25f, {5, 0, 20}}}));
  c.tracks.push_back(Track(B::LeftUpperArm, {{0, {-81, 21, 0}}, {0.05f, {-88, 21, 0}}, {0.25f, {-81, 21, 0}}}));
  c.tracks.push_back(Track(B::LeftLowerArm, {{0, {-5, 0, 0}}}));
  c.tracks.push_back(Track(B::Head, {{0, {10, 6, 0}}, {0.05f, {4, 6, 0}}, {0.25f, {10, 6, 0}}}));
  return c;
}

// Laid over the upper body: thrown back, the arms out, the head snapping.
Clip Hit() {
  Clip c{"Hit", 0.4f, false, {}, {}};
  c.tracks.push_back(Track(B::Spine, {{0, {-14, 0, 0}}}));
  c.tracks.push_back(Track(B::Chest, {{0, {-12, 0, 6}}}));
  c.tracks.push_back(Track(B::Head, {{0, {-25, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftUpperArm, {{0, {-50, 0, -40}}}));
  c.tracks.push_back(Track(B::LeftLowerArm, {{0, {-30, 0, 0}}}));
  c.tracks.push_back(Track(B::RightUpperArm, {{0, {-50, 0, 40}}}));
  c.tracks.push_back(Track(B::RightLowerArm, {{0, {-40, 0, 0}}}));
  return c;
}

// Knees give, the body goes over backwards and ends on its back, arms flung out.
Clip Death() {
  Clip c{"Death", 1.0f, false, {}, {}};
  c.root = {{0, {0, 0, 0}}, {0.35f, {0, -0.3f, 0}}, {1.0f, {0, -0.82f, -0.1f}}};
  c.tracks.push_back(Track(B::Pelvis, {{0, {0, 0, 0}}, {0.35f, {-20, 0, 0}}, {1.0f, {-90, 0, 0}}}));
  c.tracks.push_back(Track(B::Spine, {{0, {10, 0, 0}}, {0.5f, {-10, 0, 0}}, {1.0f, {0, 0, 0}}}));
  c.tracks.push_back(Track(B::Head, {{0, {0, 0, 0}}, {1.0f, {-10, 35, 0}}}));
  c.tracks.push_back(Track(B::LeftUpperLeg, {{0, {0, 0, 0}}, {0.35f, {-45, 0, 0}}, {1.0f, {-5, 0, -8}}}));
  c.tracks.push_back(Track(B::LeftLowerLeg, {{0, {0, 0, 0}}, {0.35f, {70, 0, 0}}, {1.0f, {10, 0, 0}}}));
  c.tracks.push_back(Track(B::RightUpperLeg, {{0, {0, 0, 0}}, {0.35f, {-30, 0, 0}}, {1.0f, {-25, 0, 10}}}));
  c.tracks.push_back(Track(B::RightLowerLeg, {{0, {0, 0, 0}}, {0.35f, {60, 0, 0}}, {1.0f, {40, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftUpperArm, {{0, {-30, 0, -10}}, {1.0f, {-20, 0, -75}}}));
  c.tracks.push_back(Track(B::LeftLowerArm, {{0, {-40, 0, 0}}, {1.0f, {-15, 0, 0}}}));
  c.tracks.push_back(Track(B::RightUpperArm, {{0, {-30, 0, 10}}, {1.0f, {-40, 0, 80}}}));
  c.tracks.push_back(Track(B::RightLowerArm, {{0, {-50, 0, 0}}, {1.0f, {-30, 0, 0}}}));
  return c;
}

// Face down in the water, the arms pulling in turn and the legs kicking.
Clip Swim() {
  Clip c{"Swim", 1.2f, true, {}, {}};
  c.root = {{0, {0, -0.55f, 0}}, {0.6f, {0, -0.6f, 0}}};
  c.tracks.push_back(Track(B::Pelvis, {{0, {80, 0, 0}}}));
  c.tracks.push_back(Track(B::Head, {{0, {-55, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftUpperArm, {{0, {-170, 0, -10}}, {0.6f, {-20, 0, -20}}}));
  c.tracks.push_back(Track(B::RightUpperArm, {{0, {-20, 0, 20}}, {0.6f, {-170, 0, 10}}}));
  c.tracks.push_back(Track(B::LeftLowerArm, {{0, {-10, 0, 0}}, {0.6f, {-40, 0, 0}}}));
  c.tracks.push_back(Track(B::RightLowerArm, {{0, {-40, 0, 0}}, {0.6f, {-10, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftUpperLeg, {{0, {-15, 0, 0}}, {0.3f, {15, 0, 0}}, {0.6f, {-15, 0, 0}}, {0.9f, {15, 0, 0}}}));
  c.tracks.push_back(Track(B::RightUpperLeg, {{0, {15, 0, 0}}, {0.3f, {-15, 0, 0}}, {0.6f, {15, 0, 0}}, {0.9f, {-15, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftLowerLeg, {{0, {15, 0, 0}}}));
  c.tracks.push_back(Track(B::RightLowerLeg, {{0, {15, 0, 0}}}));
  return c;
}

// Flat on the belly, the rifle ahead on the elbows.
Clip Prone() {
  Clip c{"Prone", 2.0f, true, {}, {}};
  c.root = {{0, {0, -0.8f, -0.1f}}};
  c.tracks.push_back(Track(B::Pelvis, {{0, {88, 0, 0}}}));
  c.tracks.push_back(Track(B::Chest, {{0, {-12, 0, 0}}, {1.0f, {-13, 0, 0}}}));
  c.tracks.push_back(Track(B::Head, {{0, {-60, 0, 0}}}));
  c.tracks.push_back(Track(B::RightUpperArm, {{0, {-150, 0, 15}}}));
  c.tracks.push_back(Track(B::RightLowerArm, {{0, {-60, 0, 0}}}));
  c.tracks.push_back(Track(B::RightHand, {{0, {45, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftUpperArm, {{0, {-165, 20, 0}}}));
  c.tracks.push_back(Track(B::LeftLowerArm, {{0, {-20, 0, 0}}}));
  c.tracks.push_back(Track(B::LeftUpperLeg, {{0, {0, 0, -12}}}));
  c.tracks.push_back(Track(B::RightUpperLeg, {{0, {0, 0, 12}}}));
  c.tracks.push_back(Track(B::LeftFoot, {{0, {60, 0, 0}}}));
  c.tracks.push_back(Track(B::RightFoot, {{0, {60, 0, 0}}}));
  return c;
}

SoldierRig BuildRig() {
  SoldierRig rig;
  rig.skeleton = BuildSkeleton();
  rig.clips = {Idle(), Walk(), Run(), Crouch(), Aim(), Shoot(), Hit(), Death(), Swim(), Prone(), CrouchWalk()};
  rig.inverseRest = InverseRestFrames(rig.skeleton);
  rig.upperBody.assign(rig.skeleton.bones.size(), false);
  for (SoldierBone b : {B::Spine, B::Chest, B::Neck, B::Head, B::LeftUpperArm, B::LeftLowerArm, B::LeftHand,
                        B::RightUpperArm, B::RightLowerArm, B::RightHand}) {
    rig.upperBody[BoneIndex(b)] = true;
  }
  return rig;
}

}  // namespace

const SoldierRig& TheSoldierRig() {
  static const SoldierRig rig = BuildRig();
  return rig;
}

void ClipMixer::SetBase(SoldierClip clip) {
  if (clip == base_) return;
  previous_ = base_;
  previousTime_ = baseTime_;
  base_ = clip;
  baseTime_ = 0;
  fadeLeft_ = kFadeSeconds;
}

void ClipMixer::Shoot() { shootTime_ = 0; }

void ClipMixer::Advance(float seconds) {
  if (!(seconds > 0)) return;
  baseTime_ += seconds;
  previousTime_ += seconds;
  fadeLeft_ = std::max(0.0f, fadeLeft_ - seconds);
  if (shootTime_ >= 0) {
    shootTime_ += seconds;
    if (shootTime_ >= TheSoldierRig().clip(SoldierClip::Shoot).length) shootTime_ = -1;
  }
}

SkeletonPose ClipMixer::Pose(float hit, float baseSeconds) const {
  const SoldierRig& rig = TheSoldierRig();
  SkeletonPose pose = SampleClip(rig.skeleton, rig.clip(base_), baseSeconds >= 0 ? baseSeconds : baseTime_);
  if (fadeLeft_ > 0) {
    const SkeletonPose before = SampleClip(rig.skeleton, rig.clip(previous_), previousTime_);
    // Eased, so the change neither jerks off nor lands.
    const float t = 1 - fadeLeft_ / kFadeSeconds;
    pose = BlendPoses(before, pose, t * t * (3 - 2 * t));
  }
  if (shootTime_ >= 0) {
    const Clip& shot = rig.clip(SoldierClip::Shoot);
    // In quickly, out over the last part, so the kick sits on whatever the legs do.
    const float weight = std::min(1.0f, std::min(shootTime_ / 0.04f, (shot.length - shootTime_) / 0.08f));
    pose = LayerPose(pose, SampleClip(rig.skeleton, shot, shootTime_), weight, rig.upperBody);
  }
  if (hit > 0) {
    const Clip& flinch = rig.clip(SoldierClip::Hit);
    pose = LayerPose(pose, SampleClip(rig.skeleton, flinch, flinch.length * 0.5f), hit, rig.upperBody);
  }
  return pose;
}

}  // namespace engine
