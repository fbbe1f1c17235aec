#include "platform/soldiers/soldier_ai.h"

namespace soldiers {

void SoldierAI::Stop() {
  stopped_ = true;
  StopAllRoutines();
  CancelInvoke();
}

void SoldierAI::Describe(engine::Describer<SoldierAI>& d) { d.Operation("Stop", &SoldierAI::Stop); }

}  // namespace soldiers
