// The ad configuration reader on arbitrary text: either a configuration whose sequences are
// usable, or a message; a refused text leaves the configuration as it was and its message never
// quotes a value.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/ad_manager_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ads::AdConfiguration config;
  config.aSChartboostSignature = "kept-as-it-was";
  const std::string problem = ads::ParseAdConfiguration(text, config);
  if (!problem.empty()) {
    if (config.aSChartboostSignature != "kept-as-it-was" || !config.adSequences.empty()) __builtin_trap();
    return 0;
  }
  for (const ads::AdSequence& sequence : config.adSequences) {
    // A count names a place in its own sequence.
    if (sequence.count < 0 || (sequence.count > 0 && sequence.count >= static_cast<int32_t>(sequence.adSequence.size()))) {
      __builtin_trap();
    }
  }
  return 0;
}
