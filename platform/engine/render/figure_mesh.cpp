#include "platform/engine/render/figure_mesh.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/engine/animation/soldier_rig.h"
#include "platform/engine/render/figure_pose.h"

namespace engine {
namespace {

using B = SoldierBone;

struct Part {
  SoldierBone bone;
  Vec3 centre;  // at rest, metres, in the figure's frame
  Vec3 size;
  FigureSlot slot;
  // A limb's upper end bends with the joint above it: its top four corners weigh this much on
  // the parent bone, so an elbow or a knee folds instead of splitting.
  float topOnParent = 0;
};

void AddBox(SkinnedMesh& mesh, const Part& part, int parentBone) {
  const Vec3 h = part.size * 0.5f;
  // Six faces, each with its own four corners so the normals stay flat.
  static const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    const Vec3 a = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 b = glm::cross(n, a);
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      SkinnedVertex v;
      const Vec3 unit = n + a * c[0] + b * c[1];
      v.position = part.centre + unit * h;
      v.normal = n;
      v.bones[0] = static_cast<float>(BoneIndex(part.bone));
      v.bones[1] = static_cast<float>(parentBone >= 0 ? parentBone : BoneIndex(part.bone));
      const bool top = unit.y > 0.5f;
      v.weights[1] = top ? part.topOnParent : 0;
      v.weights[0] = 1 - v.weights[1];
      v.slot = static_cast<float>(part.slot);
      mesh.vertices.push_back(v);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
  }
}

std::vector<Part> BodyParts() {
  using S = FigureSlot;
  std::vector<Part> parts = {
      {B::Pelvis, {0, 0.95f, 0}, {0.34f, 0.18f, 0.2f}, S::Uniform},
      {B::Spine, {0, 1.12f, 0}, {0.32f, 0.16f, 0.19f}, S::Uniform},
      {B::Chest, {0, 1.33f, 0}, {0.42f, 0.3f, 0.26f}, S::Gear},  // the vest
      {B::Chest, {0, 1.44f, -0.02f}, {0.36f, 0.1f, 0.2f}, S::Uniform},  // shoulders above it
      {B::Spine, {0, 1.09f, 0.12f}, {0.3f, 0.1f, 0.07f}, S::Gear},  // the belt's pouches
      {B::Chest, {-0.1f, 1.28f, 0.15f}, {0.1f, 0.12f, 0.06f}, S::Gear},  // magazine pouches
      {B::Chest, {0.1f, 1.28f, 0.15f}, {0.1f, 0.12f, 0.06f}, S::Gear},
      {B::Chest, {0, 1.3f, -0.17f}, {0.3f, 0.32f, 0.1f}, S::Gear},  // a pack on the back
      {B::Neck, {0, 1.52f, 0}, {0.1f, 0.09f, 0.1f}, S::Skin},
      {B::Head, {0, 1.66f, 0.01f}, {0.19f, 0.22f, 0.21f}, S::Skin},
      {B::Head, {0, 1.69f, -0.095f}, {0.2f, 0.16f, 0.03f}, S::Boots},  // hair: the back of the head is no face
  };
  for (float side : {-1.0f, 1.0f}) {
    const bool left = side < 0;
    const SoldierBone upperArm = left ? B::LeftUpperArm : B::RightUpperArm;
    const SoldierBone lowerArm = left ? B::LeftLowerArm : B::RightLowerArm;
    const SoldierBone hand = left ? B::LeftHand : B::RightHand;
    const SoldierBone upperLeg = left ? B::LeftUpperLeg : B::RightUpperLeg;
    const SoldierBone lowerLeg = left ? B::LeftLowerLeg : B::RightLowerLeg;
    const SoldierBone foot = left ? B::LeftFoot : B::RightFoot;
    const float arm = 0.21f * side, leg = 0.1f * side;
    parts.push_back({upperArm, {arm, 1.32f, 0}, {0.12f, 0.3f, 0.12f}, S::Uniform});
    parts.push_back({lowerArm, {arm, 1.05f, 0}, {0.1f, 0.27f, 0.1f}, S::Uniform, 0.5f});
    parts.push_back({hand, {arm, 0.87f, 0}, {0.08f, 0.11f, 0.09f}, S::Boots});
    parts.push_back({upperLeg, {leg, 0.7f, 0}, {0.16f, 0.44f, 0.17f}, S::Uniform});
    parts.push_back({lowerLeg, {leg, 0.3f, 0}, {0.13f, 0.4f, 0.14f}, S::Uniform, 0.5f});
    parts.push_back({lowerLeg, {leg, 0.48f, 0.075f}, {0.12f, 0.1f, 0.03f}, S::Gear});  // knee pad
    parts.push_back({foot, {leg, 0.05f, 0.04f}, {0.12f, 0.1f, 0.26f}, S::Boots});
  }
  return parts;
}

// What tells the sides apart from far off: a round steel helmet with a flared rim, a soft cap
// with a long peak, or a close-fitting helmet with goggles on it.
std::vector<Part> HeadgearParts(FigureHeadgear headgear) {
  using S = FigureSlot;
  switch (headgear) {
    case FigureHeadgear::Helmet:
      return {{B::Head, {0, 1.79f, -0.01f}, {0.27f, 0.12f, 0.29f}, S::Headgear},
              {B::Head, {0, 1.735f, -0.01f}, {0.33f, 0.035f, 0.35f}, S::Headgear}};
    case FigureHeadgear::Cap:
      return {{B::Head, {0, 1.8f, 0}, {0.22f, 0.08f, 0.23f}, S::Headgear},
              {B::Head, {0, 1.765f, 0.17f}, {0.2f, 0.02f, 0.13f}, S::Headgear}};
    case FigureHeadgear::Goggles:
      return {{B::Head, {0, 1.785f, -0.01f}, {0.24f, 0.14f, 0.25f}, S::Headgear},
              {B::Head, {0, 1.745f, 0.12f}, {0.2f, 0.05f, 0.04f}, S::Boots}};
  }
  return {};
}

// A unit shape's faces as flat quads and fans: a box, or a prism of eight sides standing along y
// for the round shapes.
void AddHeldPart(SkinnedMesh& mesh, const HeldPart& part, const glm::mat4& toRest) {
  const glm::mat4 m = toRest * part.model;
  const glm::mat3 n = glm::inverseTranspose(glm::mat3(m));
  const float hand = static_cast<float>(BoneIndex(SoldierBone::RightHand));
  auto vertex = [&](Vec3 p, Vec3 normal) {
    SkinnedVertex v;
    v.position = Vec3{m * glm::vec4(p, 1)};
    v.normal = glm::normalize(n * normal);
    v.bones[0] = v.bones[1] = hand;
    v.color[0] = part.color.r;
    v.color[1] = part.color.g;
    v.color[2] = part.color.b;
    v.own = 1;
    mesh.vertices.push_back(v);
  };
  auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    for (const Vec3& p : {a, b, c, d}) vertex(p, normal);
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
  };
  if (part.shape == PrimitiveShape::Box) {
    for (int axis = 0; axis < 3; ++axis) {
      for (float sign : {-0.5f, 0.5f}) {
        Vec3 normal{0, 0, 0}, a{0, 0, 0}, b{0, 0, 0};
        normal[axis] = sign * 2;
        a[(axis + 1) % 3] = 0.5f;
        b[(axis + 2) % 3] = 0.5f;
        const Vec3 c = normal * 0.5f;
        quad(c - a - b, c + a - b, c + a + b, c - a + b, normal);
      }
    }
    return;
  }
  constexpr int kSides = 8;
  const float pi = 3.14159265f;
  auto rim = [&](int i, float y) {
    const float a = 2 * pi * static_cast<float>(i) / kSides;
    return Vec3{0.5f * std::cos(a), y, 0.5f * std::sin(a)};
  };
  for (int i = 0; i < kSides; ++i) {
    const Vec3 mid = glm::normalize(rim(i, 0) + rim(i + 1, 0));
    quad(rim(i, -0.5f), rim(i + 1, -0.5f), rim(i + 1, 0.5f), rim(i, 0.5f), mid);
  }
  for (float y : {-0.5f, 0.5f}) {
    const auto centre = static_cast<uint32_t>(mesh.vertices.size());
    vertex({0, y, 0}, {0, y * 2, 0});
    for (int i = 0; i < kSides; ++i) vertex(rim(i, y), {0, y * 2, 0});
    for (int i = 0; i < kSides; ++i) {
      for (uint32_t k : {0u, static_cast<uint32_t>(1 + i), static_cast<uint32_t>(1 + (i + 1) % kSides)}) {
        mesh.indices.push_back(centre + k);
      }
    }
  }
}

}  // namespace

SkinnedMesh BuildFigureMesh(FigureHeadgear headgear, const std::vector<HeldPart>& gun) {
  const SoldierRig& rig = TheSoldierRig();
  SkinnedMesh mesh;
  std::vector<Part> parts = BodyParts();
  for (const Part& p : HeadgearParts(headgear)) parts.push_back(p);
  for (const Part& part : parts) AddBox(mesh, part, rig.skeleton.bones[BoneIndex(part.bone)].parent);
  // The gun is bound where the hand is at rest, gripped as the hand holds it.
  const glm::mat4 toRest = glm::inverse(rig.inverseRest[BoneIndex(SoldierBone::RightHand)]) * GripInHand();
  for (const HeldPart& part : gun) AddHeldPart(mesh, part, toRest);
  return mesh;
}

std::shared_ptr<const SkinnedMesh> SharedFigureMesh(FigureHeadgear headgear, const std::vector<HeldPart>& gun) {
  // Keyed by the headgear and the gun's numbers as they are, so equal guns share one mesh.
  std::string key(1, static_cast<char>(headgear));
  for (const HeldPart& part : gun) {
    key.push_back(static_cast<char>(part.shape));
    key.append(reinterpret_cast<const char*>(&part.model), sizeof part.model);
    key.append(reinterpret_cast<const char*>(&part.color), sizeof part.color);
  }
  static std::map<std::string, std::shared_ptr<const SkinnedMesh>> cache;
  auto& slot = cache[key];
  if (!slot) slot = std::make_shared<const SkinnedMesh>(BuildFigureMesh(headgear, gun));
  return slot;
}

std::array<Color, kFigureSlotCount> FigurePalette(const PosedFigure& figure) {
  return {figure.color, figure.gearColor, figure.headgearColor, Color{0.78f, 0.6f, 0.47f, 1},
          Color{0.14f, 0.13f, 0.12f, 1}};
}

}  // namespace engine
