#pragma once

#include <cstdint>

namespace engine {

// Names a logical audio source. Generational: once destroyed, an id never names a source again,
// even when its slot is reused. The default id {0, 0} names nothing.
struct AudioSourceId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const AudioSourceId&) const = default;
};

}  // namespace engine
