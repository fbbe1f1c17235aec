#include "platform/engine/boot/engine_setup.h"

#include "platform/engine/animation/animator.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/render/render_components.h"
#include "platform/engine/ui/widgets.h"

namespace engine {

void RegisterEngineComponents() {
  RegisterRenderComponents();
  RegisterUiComponents();
  RegisterAudioComponents();
  RegisterAnimationComponents();
}

void AddEngineServices(Runtime& runtime, const EngineServiceOptions& options) {
  runtime.AddService(std::make_unique<AudioService>(runtime, CreateAudioSystem(runtime.log(), options.audio)));
}

}  // namespace engine
