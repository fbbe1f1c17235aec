#pragma once
// Footsteps as events: whoever walks announces each step it sounds, for whoever listens for them
// (a player listening for someone coming). The walker knows nothing of its listeners; a
// listener never changes a game field. Listeners are process-wide like the fights' ones; main
// thread only; an event's pointers are valid for the call only.

#include "platform/engine/math/math.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace fps {

struct StepEvent {
  const engine::SceneObject* walker = nullptr;
  engine::Vec3 feet{0.0f};
  float volume = 1;  // softer crouched or prone
  float reach = 0;   // metres the step carries
};

using StepListener = void (*)(engine::Runtime& runtime, const StepEvent& event);

// Adding a listener that is already there does nothing.
void SubscribeSteps(StepListener listener);
void UnsubscribeSteps(StepListener listener);
void AnnounceStep(engine::Runtime& runtime, const StepEvent& event);

}  // namespace fps
