#pragma once
// A control's way to the ad manager: its operations call the manager that AdManager::Instance
// returns at the press. A binding straight to a scene's own AdManager would reach a copy that
// destroyed itself as a duplicate; this looks the live one up instead. Put it on the control's
// object and bind to it: {"target": "Canvas/WatchVideoButton", "component": "AdManagerCall",
// "operation": "ShowSequence", "argument": 2}.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace ads {

class AdManagerCall : public engine::Component {
 public:
  void ShowSequence(int sequenceId);
  void ShowBanner();
  void HideBanner();

  static void Describe(engine::Describer<AdManagerCall>& d);
};

}  // namespace ads
