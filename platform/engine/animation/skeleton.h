#pragma once
// A skeleton of joints and the clips that pose it: plain data and the few sums that turn a clip at
// a moment into where every joint is. A skinned mesh is bound to the skeleton's rest pose; the
// skin matrices move its vertices from the rest pose to the posed one.

#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/engine/math/math.h"

namespace engine {

struct Bone {
  std::string name;
  int parent = -1;    // an earlier bone's index; -1 for the root
  Vec3 offset{0, 0, 0};  // the joint's place in its parent's frame at rest (the root's: in the model's)
};

struct Skeleton {
  std::vector<Bone> bones;  // parents before their children
  // -1 for a name the skeleton lacks.
  int Find(std::string_view name) const;
};

// Each bone's turn in its parent's frame, and how far the root moves from its rest place.
struct SkeletonPose {
  Vec3 rootOffset{0, 0, 0};
  std::vector<Quat> rotations;  // one per bone
};

SkeletonPose RestPose(const Skeleton& skeleton);

// A key of one bone: its turn (pitch, yaw, roll in degrees) at `time` seconds.
struct BoneKey {
  float time = 0;
  Vec3 angles{0, 0, 0};
};
struct BoneTrack {
  int bone = 0;
  std::vector<BoneKey> keys;  // by time, at least one
};
struct RootKey {
  float time = 0;
  Vec3 offset{0, 0, 0};
};

// Bones without a track keep their rest turn; keys are eased linearly (turns by slerp).
struct Clip {
  std::string name;
  float length = 1;  // seconds; above 0
  bool loop = true;  // a looping clip wraps; any other holds its last key
  std::vector<BoneTrack> tracks;
  std::vector<RootKey> root;  // empty: the root stays at rest
};

// The pose `seconds` into the clip.
SkeletonPose SampleClip(const Skeleton& skeleton, const Clip& clip, float seconds);
// From `a` (t = 0) to `b` (t = 1), every bone.
SkeletonPose BlendPoses(const SkeletonPose& a, const SkeletonPose& b, float t);
// `layer` over `base` with `weight` on the bones `mask` marks (by index; others keep the base).
SkeletonPose LayerPose(const SkeletonPose& base, const SkeletonPose& layer, float weight, const std::vector<bool>& mask);

// Each joint's frame in the model's frame (the joint at its origin), parents first.
std::vector<glm::mat4> JointFrames(const Skeleton& skeleton, const SkeletonPose& pose);
// The inverse of each joint's frame at rest: what binds a mesh to the skeleton.
std::vector<glm::mat4> InverseRestFrames(const Skeleton& skeleton);
// The matrices that carry a vertex bound at rest to where its bone is in the posed frames.
std::vector<glm::mat4> SkinMatrices(const std::vector<glm::mat4>& posedFrames, const std::vector<glm::mat4>& inverseRest);

}  // namespace engine
