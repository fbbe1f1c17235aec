/*
 * Plays the click, then works through two lists set in the scene, skipping unset entries; hiding
 * comes first, so an object in both lists ends up active.
 */
#include "game/panel_closer.h"

#include "game/sound_manager.h"

namespace game {

void PanelCloser::Close() {
  PlayClick();
  for (const auto& object : hide) {
    if (object) object->SetActive(false);
  }
  for (const auto& object : show) {
    if (object) object->SetActive(true);
  }
}

void PanelCloser::Describe(engine::Describer<PanelCloser>& d) {
  d.Field("hide", &PanelCloser::hide);
  d.Field("show", &PanelCloser::show);
  d.Operation("Close", &PanelCloser::Close);
}

}  // namespace game
