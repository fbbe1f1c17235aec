#pragma once
// Makes the light effects and the shots' effects known to scene files (and the shots' effects
// listen to the fights' events). Call before creating a runtime.

namespace effects {

void RegisterEffectComponents();

}  // namespace effects
