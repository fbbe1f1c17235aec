#pragma once
// One place that readies a runtime with the engine's own component kinds and services, used by
// the application and by tests alike.

#include "platform/engine/audio/audio_system.h"
#include "platform/engine/core/runtime.h"

namespace engine {

// Registers every component kind of the engine with the type registry (idempotent).
void RegisterEngineComponents();

struct EngineServiceOptions {
  AudioBackendChoice audio = AudioBackendChoice::Auto;
};

// Adds the engine's services to a fresh runtime, in frame order.
void AddEngineServices(Runtime& runtime, const EngineServiceOptions& options);

}  // namespace engine
