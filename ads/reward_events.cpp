/*
 * Holds one list of plain function pointers for the whole process and calls them when a rewarded
 * video ends.
 */
#include "ads/reward_events.h"

#include <algorithm>
#include <vector>

namespace ads {
namespace {

std::vector<RewardedVideoListener>& Listeners() {
  static std::vector<RewardedVideoListener> listeners;
  return listeners;
}

}  // namespace

void SubscribeRewardedVideoEnded(RewardedVideoListener listener) {
  auto& listeners = Listeners();
  // Null is dropped here, so the announcing loop can call each entry unchecked.
  if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
    listeners.push_back(listener);
  }
}

void UnsubscribeRewardedVideoEnded(RewardedVideoListener listener) {
  auto& listeners = Listeners();
  listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void AnnounceRewardedVideoEnded(engine::Runtime& runtime, const RewardedVideoEnd& end) {
  // A listener may unsubscribe itself; walk a copy (a pointer or two, once per video).
  const std::vector<RewardedVideoListener> listeners = Listeners();
  // With the copy, a listener removed during this walk still gets this call, and one added waits
  // for the next video.
  for (RewardedVideoListener listener : listeners) listener(runtime, end);
}

}  // namespace ads
