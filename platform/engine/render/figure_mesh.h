#pragma once
// The soldier figure's skinned mesh, built on the CPU in the rig's rest pose: boxes for the body,
// a vest with pouches and a headgear of the figure's kind, each vertex bound to one or two of the
// rig's bones with weights, and a palette slot that picks its colour. A few hundred triangles, so
// a field of soldiers stays cheap where the vertices are skinned on the GPU.

#include <array>
#include <cstdint>
#include <vector>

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
};

struct SkinnedMesh {
  std::vector<SkinnedVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
};

SkinnedMesh BuildFigureMesh(FigureHeadgear headgear);

// The palette of a figure: its uniform, gear and headgear colours with skin and boots.
std::array<Color, kFigureSlotCount> FigurePalette(const PosedFigure& figure);

}  // namespace engine
