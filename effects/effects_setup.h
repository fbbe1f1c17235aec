#pragma once
// Makes the light effects known to scene files. Call before creating a runtime.

namespace effects {

void RegisterEffectComponents();

}  // namespace effects
