#include "platform/engine/animation/skeleton.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

// The clip's own time for `seconds`: wrapped for a loop, held at the end otherwise.
float ClipTime(const Clip& clip, float seconds) {
  const float length = std::max(clip.length, 1e-4f);
  if (clip.loop) return Repeat(seconds, length);
  return std::clamp(seconds, 0.0f, length);
}

// The two keys round `time` and how far between them it is.
template <typename Key>
void Bracket(const std::vector<Key>& keys, float time, float length, bool loop, const Key*& a, const Key*& b,
             float& t) {
  a = &keys.front();
  b = a;
  t = 0;
  if (keys.size() == 1 || time <= keys.front().time) {
    if (loop && keys.size() > 1 && time < keys.front().time) {
      // Before the first key of a loop: easing in from the last key of the pass before.
      a = &keys.back();
      b = &keys.front();
      const float span = keys.front().time + (length - keys.back().time);
      t = span > 0 ? (time + length - keys.back().time) / span : 0;
    }
    return;
  }
  for (size_t i = 1; i < keys.size(); ++i) {
    if (time <= keys[i].time) {
      a = &keys[i - 1];
      b = &keys[i];
      const float span = b->time - a->time;
      t = span > 0 ? (time - a->time) / span : 1;
      return;
    }
  }
  a = &keys.back();
  b = a;
  if (loop) {
    // Past the last key of a loop: easing back towards the first.
    b = &keys.front();
    const float span = length - keys.back().time + keys.front().time;
    t = span > 0 ? (time - keys.back().time) / span : 0;
  }
}

}  // namespace

int Skeleton::Find(std::string_view name) const {
  for (size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

SkeletonPose RestPose(const Skeleton& skeleton) {
  SkeletonPose pose;
  pose.rotations.assign(skeleton.bones.size(), Quat{1, 0, 0, 0});
  return pose;
}

SkeletonPose SampleClip(const Skeleton& skeleton, const Clip& clip, float seconds) {
  SkeletonPose pose = RestPose(skeleton);
  const float time = ClipTime(clip, seconds);
  const float length = std::max(clip.length, 1e-4f);
  for (const BoneTrack& track : clip.tracks) {
    if (track.keys.empty() || track.bone < 0 || track.bone >= static_cast<int>(pose.rotations.size())) continue;
    const BoneKey *a = nullptr, *b = nullptr;
    float t = 0;
    Bracket(track.keys, time, length, clip.loop, a, b, t);
    pose.rotations[track.bone] = Slerp(Euler(a->angles), Euler(b->angles), t);
  }
  if (!clip.root.empty()) {
    const RootKey *a = nullptr, *b = nullptr;
    float t = 0;
    Bracket(clip.root, time, length, clip.loop, a, b, t);
    pose.rootOffset = Lerp(a->offset, b->offset, t);
  }
  return pose;
}

SkeletonPose BlendPoses(const SkeletonPose& a, const SkeletonPose& b, float t) {
  t = Clamp01(t);
  SkeletonPose out = a;
  out.rootOffset = Lerp(a.rootOffset, b.rootOffset, t);
  for (size_t i = 0; i < out.rotations.size() && i < b.rotations.size(); ++i) {
    out.rotations[i] = Slerp(a.rotations[i], b.rotations[i], t);
  }
  return out;
}

SkeletonPose LayerPose(const SkeletonPose& base, const SkeletonPose& layer, float weight, const std::vector<bool>& mask) {
  weight = Clamp01(weight);
  SkeletonPose out = base;
  if (weight <= 0) return out;
  for (size_t i = 0; i < out.rotations.size() && i < layer.rotations.size() && i < mask.size(); ++i) {
    if (mask[i]) out.rotations[i] = Slerp(base.rotations[i], layer.rotations[i], weight);
  }
  return out;
}

std::vector<glm::mat4> JointFrames(const Skeleton& skeleton, const SkeletonPose& pose) {
  std::vector<glm::mat4> frames(skeleton.bones.size(), glm::mat4(1.0f));
  for (size_t i = 0; i < skeleton.bones.size(); ++i) {
    const Bone& bone = skeleton.bones[i];
    const Quat turn = i < pose.rotations.size() ? pose.rotations[i] : Quat{1, 0, 0, 0};
    Vec3 offset = bone.offset;
    glm::mat4 parent(1.0f);
    if (bone.parent >= 0 && bone.parent < static_cast<int>(i)) {
      parent = frames[bone.parent];
    } else {
      offset += pose.rootOffset;
    }
    frames[i] = glm::translate(parent, offset) * glm::mat4_cast(turn);
  }
  return frames;
}

std::vector<glm::mat4> InverseRestFrames(const Skeleton& skeleton) {
  std::vector<glm::mat4> frames = JointFrames(skeleton, RestPose(skeleton));
  for (glm::mat4& frame : frames) frame = glm::inverse(frame);
  return frames;
}

std::vector<glm::mat4> SkinMatrices(const std::vector<glm::mat4>& posedFrames, const std::vector<glm::mat4>& inverseRest) {
  std::vector<glm::mat4> skin(posedFrames.size(), glm::mat4(1.0f));
  for (size_t i = 0; i < posedFrames.size() && i < inverseRest.size(); ++i) skin[i] = posedFrames[i] * inverseRest[i];
  return skin;
}

}  // namespace engine
