// The browser build's writer lock. Every tab of the game on one site shares one saved-data
// store (IndexedDB), and a file lock means nothing in a tab's own file system, so the page
// decides before the game starts: the first tab takes the site's Web Lock and saves, a later
// one finds it taken and sets Module.sfSavingElsewhere. That answer takes the same road as a
// second process on a desktop: the saved values, changed in memory only, and the menu's notice.

#include <emscripten/emscripten.h>

#include <system_error>

#include "platform/engine/store/writer_lock.h"

namespace engine {

WriterLock TakeWriterLock(const std::filesystem::path& folder, const std::string& lockName, std::string& problem) {
  std::error_code error;
  std::filesystem::canonical(folder, error);
  if (error) {
    problem = "cannot find the folder \"" + folder.string() + "\": " + error.message();
    return WriterLock::Unavailable;
  }
  (void)lockName;  // one lock for the whole site: the page's
  const int elsewhere = MAIN_THREAD_EM_ASM_INT({ return Module["sfSavingElsewhere"] ? 1 : 0; });
  return elsewhere ? WriterLock::HeldElsewhere : WriterLock::Held;
}

}  // namespace engine
