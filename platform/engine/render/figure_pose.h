#pragma once
// Procedural poses of the character figure: where each body part sits for a state at a moment.
// Parts are boxes in the figure's own frame (metres, feet at the origin, facing +z).

#include <vector>

#include "platform/engine/math/math.h"
#include "platform/engine/render/render_components.h"

namespace engine {

enum class FigurePart { Head, Body, LeftArm, RightArm, LeftLeg, RightLeg };

struct PosedPart {
  FigurePart part;
  Vec3 pivot;     // the joint the part turns about (neck, shoulder, hip)
  Quat rotation;  // about the pivot
  Vec3 centre;    // the box centre relative to the pivot before the turn
  Vec3 size;
};

// `height` scales the figure; `phase` is seconds into the gait or stance.
std::vector<PosedPart> PoseFigure(FigureState state, float height, float phase, const FigureOverlay& overlay = {});

}  // namespace engine
