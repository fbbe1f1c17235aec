#pragma once
// Which of the soldier rig's clips a figure plays for what it shows: the drawing side's only
// link between a figure's state and its clips, so nothing that plays the game knows of clips.

#include "platform/engine/animation/soldier_rig.h"
#include "platform/engine/render/render_components.h"

namespace engine {

// The base clip for a shown state, the owner's stance and whether it aims. Dead always plays the
// death; a figure that walks or runs strides (low when crouched; prone stays flat; swimming swims); one
// standing still takes its stance, aiming or at ease.
SoldierClip FigureClip(FigureState shown, FigureStance stance, bool aiming);

// Where the right hand holds a gun: the grip's place and turn in the hand joint's frame (the
// gun's +z, its muzzle's way, along the hand, its top towards the back of the hand).
glm::mat4 GripInHand();

}  // namespace engine
