#pragma once
// "A rewarded video ended": the ad manager announces every rewarded video that paid (with its
// coins) and every one that ended without paying, for whoever books rewards (the game adds the
// coins to the coin balance, and turns a pending health request into the health reward or drops
// it). The ad manager knows nothing of its listeners.
//
// Listeners are registered once at start-up, next to the component kinds, and are process-wide
// like the type registry. Main thread only.

#include <cstdint>

namespace engine {
class Runtime;
}

namespace ads {

struct RewardedVideoEnd {
  bool paid = false;
  int32_t coins = 0;  // the reward when paid, 0 otherwise
};

using RewardedVideoListener = void (*)(engine::Runtime& runtime, const RewardedVideoEnd& end);

// Adding a listener that is already there does nothing, so start-up code may run twice.
void SubscribeRewardedVideoEnded(RewardedVideoListener listener);
void UnsubscribeRewardedVideoEnded(RewardedVideoListener listener);
// Calls every listener, in the order they subscribed.
void AnnounceRewardedVideoEnded(engine::Runtime& runtime, const RewardedVideoEnd& end);

}  // namespace ads
