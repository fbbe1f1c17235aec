#include "game/ad_requests.h"

#include "ads/ad_manager.h"

namespace game {

bool ShowAdSequence(engine::Runtime& runtime, int32_t sequence) {
  // Instance() is the copy serving the run: a duplicate that destroyed itself is never asked.
  ads::AdManager* manager = ads::AdManager::Instance(runtime);
  if (!manager) {
    runtime.log().Warning("no ad manager in the running scenes; no ad sequence " + std::to_string(sequence));
    return false;
  }
  manager->ShowSequence(sequence);
  return true;
}

}  // namespace game
