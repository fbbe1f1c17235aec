#pragma once
// The ad sources a sequence can name, and the banner sizes the manager may ask AdMob for. Both
// are plain integers in the ad configuration.

#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/engine/core/field_codec.h"

namespace ads {

enum class AdNetwork : int32_t {
  EMPTY = -1,  // none; counts as shown
  ADMOBINTERSTITIAL = 0,
  CHARTBOOST = 1,             // Chartboost interstitial
  ORRINADS = 2,               // Orrin Ads, default placement
  FACEBOOKINTERSTITIAL = 3,   // Audience Network interstitial
  ADMOBREWARDEDVIDEO = 4,
  ORRINADSREWARDEDVIDEO = 5,  // Orrin Ads, placement "rewardedVideo"
  CHARTBOOSTREWARDEDVIDEO = 6,
  FACEBOOKREWARDEDVIDEO = 7,  // Audience Network rewarded video
};

// The value's name as the enumeration spells it; a value outside it reads as its number.
std::string NetworkName(AdNetwork network);

// Each selects the AdMob standard banner size of the same name.
enum class BannerSize : int32_t { Banner = 0, MediumRectangle = 1, IABBanner = 2, Leaderboard = 3, SmartBanner = 4 };

// The configuration may name any number for either: the manager's own rules say what one outside
// the enumeration does (a source it does not know shows nothing, a size outside 0-4 requests no
// banner but counts as done), so the reader keeps every int32.
constexpr engine::EnumValues<AdNetwork> SceneValuesOf(AdNetwork) {
  return {static_cast<AdNetwork>(std::numeric_limits<int32_t>::min()),
          static_cast<AdNetwork>(std::numeric_limits<int32_t>::max())};
}
constexpr engine::EnumValues<BannerSize> SceneValuesOf(BannerSize) {
  return {static_cast<BannerSize>(std::numeric_limits<int32_t>::min()),
          static_cast<BannerSize>(std::numeric_limits<int32_t>::max())};
}

}  // namespace ads
