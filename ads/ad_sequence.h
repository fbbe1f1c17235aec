#pragma once
// One configured sequence of ad sources: the sources in rotation, the index of the next one, the
// fail-over network, and whether the first request after the app starts shows nothing.

#include <cstdint>
#include <vector>

#include "ads/ad_network.h"

namespace ads {

struct AdSequence {
  std::vector<AdNetwork> adSequence;  // the sources, in rotation
  int32_t count = 0;                  // index in adSequence of the source for the next request
  AdNetwork failOver = AdNetwork::EMPTY;  // tried once when the chosen source has nothing ready
  bool skipFirst = true;              // the first request after the app starts shows nothing
  bool isFirst = true;                // true until the first request

  int32_t Count() const { return count; }
  void Count(int32_t value) { count = value; }
  // Returns isFirst and clears it, in one step.
  bool IsFirst() {
    const bool first = isFirst;
    isFirst = false;
    return first;
  }
};

}  // namespace ads
