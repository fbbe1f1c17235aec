#pragma once
// The soldier figure's skinned mesh, built on the CPU in the rig's rest pose: boxes for the body,
// a vest with pouches and a headgear of the figure's kind, each vertex bound to one or two of the
// rig's bones with weights, and a palette slot that picks its colour. A few hundred triangles, so
// a field of soldiers stays cheap where the vertices are skinned on the GPU.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/engine/math/math.h"
#include "platform/engine/render/render_components.h"

namespace engine {

// The colours a figure is drawn in, by what they colour.
enum class FigureSlot : int { Uniform = 0, Gear = 1, Headgear = 2, Skin = 3, Boots = 4 };
inline constexpr int kFigureSlotCount = 5;

struct SkinnedVertex {
  Vec3 position;
  Vec3 normal;
  float bones[2] = {0, 0};    // bone indices (as floats: the attribute every GL takes)
  float weights[2] = {1, 0};  // summing to 1
  float slot = 0;             // a FigureSlot
  float color[3] = {0, 0, 0};  // its own colour, for the held gun's parts
  float own = 0;               // 1: drawn in `color`, not the palette's
};

// One primitive of the gun in the figure's hand: the unit shape placed by `model` in the gun's
// frame (grip at the origin, muzzle along +z), in its colour.
struct HeldPart {
  PrimitiveShape shape = PrimitiveShape::Box;
  glm::mat4 model{1.0f};
  Color color;
};

struct SkinnedMesh {
  std::vector<SkinnedVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
};

// `gun` goes in the right hand, bound to it (round parts as eight-sided prisms: a held gun is
// small on screen).
SkinnedMesh BuildFigureMesh(FigureHeadgear headgear, const std::vector<HeldPart>& gun = {});
// The same, built once per headgear and gun and shared by every figure that looks alike (the
// pointer stays valid while any figure holds it). Main thread only.
std::shared_ptr<const SkinnedMesh> SharedFigureMesh(FigureHeadgear headgear, const std::vector<HeldPart>& gun);

// The palette of a figure: its uniform, gear and headgear colours with skin and boots.
std::array<Color, kFigureSlotCount> FigurePalette(const PosedFigure& figure);

}  // namespace engine
