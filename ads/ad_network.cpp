/*
 * Turns an ad source into the text that ShowSequence writes to the log.
 */
#include "ads/ad_network.h"

#include <string>

namespace ads {

std::string NetworkName(AdNetwork network) {
  switch (network) {
    case AdNetwork::EMPTY: return "EMPTY";
    case AdNetwork::ADMOBINTERSTITIAL: return "ADMOBINTERSTITIAL";
    case AdNetwork::CHARTBOOST: return "CHARTBOOST";
    case AdNetwork::ORRINADS: return "ORRINADS";
    case AdNetwork::FACEBOOKINTERSTITIAL: return "FACEBOOKINTERSTITIAL";
    case AdNetwork::ADMOBREWARDEDVIDEO: return "ADMOBREWARDEDVIDEO";
    case AdNetwork::ORRINADSREWARDEDVIDEO: return "ORRINADSREWARDEDVIDEO";
    case AdNetwork::CHARTBOOSTREWARDEDVIDEO: return "CHARTBOOSTREWARDEDVIDEO";
    case AdNetwork::FACEBOOKREWARDEDVIDEO: return "FACEBOOKREWARDEDVIDEO";
  }
  // The configuration may hold any int32, so a number outside the list gets this far: 9 reads as
  // "9".
  return std::to_string(static_cast<int32_t>(network));
}

}  // namespace ads
