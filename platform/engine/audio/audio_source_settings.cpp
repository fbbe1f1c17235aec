/*
 * Limits pitch and gain to their ranges, testing NaN first because std::clamp would hand it back
 * unchanged.
 */
#include "platform/engine/audio/audio_source_settings.h"

#include <algorithm>
#include <cmath>

namespace engine {

float ClampPitch(float pitch) {
  if (std::isnan(pitch)) return 1.0f;
  return std::clamp(pitch, kMinPitch, kMaxPitch);
}

float ClampGain(float gain) {
  if (std::isnan(gain)) return 0.0f;
  return std::clamp(gain, 0.0f, kMaxGain);
}

}  // namespace engine
