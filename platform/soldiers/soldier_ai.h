#pragma once
// The controller an enemy soldier's fighting behaviour runs on. Its routines belong to it, so
// stopping it ends whatever the soldier was doing; a stopped controller stays stopped.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace soldiers {

class SoldierAI : public engine::Component {
 public:
  // Ends every routine of the controller and keeps it from acting again.
  void Stop();
  bool stopped() const { return stopped_; }

  static void Describe(engine::Describer<SoldierAI>& d);

 private:
  bool stopped_ = false;
};

}  // namespace soldiers
