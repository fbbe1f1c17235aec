#pragma once
// The one skeleton every soldier, NPC and the player share, and its clips, made in code: where
// the joints sit for a figure 1.8 m tall (feet at the origin, facing +z), and keyframes per bone
// for each thing a figure does. ClipMixer plays them the way a figure needs: one clip at a time,
// cross-faded on a change, with a shot or a hit laid briefly over the upper body.

#include <array>
#include <vector>

#include "platform/engine/animation/skeleton.h"

namespace engine {

enum class SoldierBone : int {
  Pelvis, Spine, Chest, Neck, Head,
  LeftUpperArm, LeftLowerArm, LeftHand,
  RightUpperArm, RightLowerArm, RightHand,
  LeftUpperLeg, LeftLowerLeg, LeftFoot,
  RightUpperLeg, RightLowerLeg, RightFoot,
};
inline constexpr int kSoldierBoneCount = 17;
constexpr int BoneIndex(SoldierBone bone) { return static_cast<int>(bone); }

enum class SoldierClip : int { Idle, Walk, Run, Crouch, Aim, Shoot, Hit, Death, Swim, Prone, CrouchWalk };
inline constexpr int kSoldierClipCount = 11;

// The figure's height the skeleton is built for; other heights scale it.
inline constexpr float kSoldierHeight = 1.8f;

struct SoldierRig {
  Skeleton skeleton;
  std::array<Clip, kSoldierClipCount> clips;
  std::vector<glm::mat4> inverseRest;
  std::vector<bool> upperBody;  // the bones a shot or a hit moves
  const Clip& clip(SoldierClip which) const { return clips[static_cast<int>(which)]; }
};

// Built once, on first use; safe from any thread after that.
const SoldierRig& TheSoldierRig();

// Plays the rig's clips for one figure. Time is what the caller feeds it.
class ClipMixer {
 public:
  // Seconds a change of clip takes to blend from the old clip to the new.
  static constexpr float kFadeSeconds = 0.2f;

  // The clip the figure plays from now; a different one than now is cross-faded in from time 0.
  void SetBase(SoldierClip clip);
  // Lays a shot's kick over the upper body from now (one already playing starts over).
  void Shoot();
  void Advance(float seconds);

  SoldierClip base() const { return base_; }
  float baseTime() const { return baseTime_; }
  bool fading() const { return fadeLeft_ > 0; }
  bool shooting() const { return shootTime_ >= 0; }
  // The pose now. `hit` (0..1) lays the hit clip over the upper body at that weight and progress;
  // `baseSeconds` >= 0 plays the base clip at that time instead of its own (a fall's progress).
  SkeletonPose Pose(float hit = 0, float baseSeconds = -1) const;

 private:
  SoldierClip base_ = SoldierClip::Idle;
  float baseTime_ = 0;
  SoldierClip previous_ = SoldierClip::Idle;
  float previousTime_ = 0;
  float fadeLeft_ = 0;     // seconds of the cross-fade still to go
  float shootTime_ = -1;   // seconds into the shot layer; -1 for none
};

}  // namespace engine
