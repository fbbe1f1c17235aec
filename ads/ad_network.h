#pragma once
// The ad sources a sequence can name, and the banner sizes the manager may ask AdMob for. Both
// are plain integers in the ad configuration.

#include <cstdint>
#include <string_view>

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

}  // namespace ads
