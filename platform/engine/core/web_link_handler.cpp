#include <emscripten/emscripten.h>

#include "platform/engine/core/link_handler.h"

namespace engine {

std::string StartLinkHandler(const std::string& link) {
  // A new tab that cannot reach back into the game's page. window.open answers null with
  // "noopener" even when the tab opened, so there is nothing to check; a blocked pop-up is the
  // browser's to tell. On the page's thread: the window object lives there.
  MAIN_THREAD_EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, link.c_str());
  return {};
}

}  // namespace engine
