/*
 * Readies a runtime in two independent steps: registering the component kinds takes no runtime at
 * all, while adding the services builds each one and moves it into the runtime given.
 */
#include "platform/engine/boot/engine_setup.h"

#include "platform/engine/animation/animator.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/navigation/navigation_service.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/engine/render/render_components.h"
#include "platform/engine/ui/widgets.h"

namespace engine {

void RegisterEngineComponents() {
  RegisterRenderComponents();
  RegisterUiComponents();
  RegisterAudioComponents();
  RegisterPhysicsComponents();
  RegisterNavigationComponents();
  RegisterAnimationComponents();
}

void AddEngineServices(Runtime& runtime, const EngineServiceOptions& options) {
  // Physics first: its fixed step runs before anything else of the frame reads colliders.
  runtime.AddService(std::make_unique<PhysicsService>());
  runtime.AddService(std::make_unique<NavigationService>(runtime));
  // The audio system is made from the runtime's log and the chosen backend, then handed to the
  // service that wraps it.
  runtime.AddService(std::make_unique<AudioService>(runtime, CreateAudioSystem(runtime.log(), options.audio)));
}

}  // namespace engine
