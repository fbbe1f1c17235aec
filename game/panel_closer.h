#pragma once
// Closes a panel of a screen and brings back what it covered: the exit panel's "no", the
// not-enough-coins panel's "ok". The click first, as for every button.

#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace game {

class PanelCloser : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> hide;  // the panel
  std::vector<engine::Ref<engine::SceneObject>> show;  // what it hid

  void Close();

  static void Describe(engine::Describer<PanelCloser>& d);
};

}  // namespace game
