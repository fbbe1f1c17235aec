#pragma once
// The ad configuration file's values, read from its text. The ad manager reads the file a scene
// names and copies these into its fields; a damaged file leaves them as they were.

#include <string>
#include <vector>

#include "ads/ad_manager.h"

namespace ads {

struct AdConfiguration {
  std::vector<AdSequence> adSequences;
  bool admobBanner = false;
  BannerSize admobBannerSize = BannerSize::SmartBanner;
  adsdk::admob::AdPosition admobBannerPosition = adsdk::admob::AdPosition::Top;
  std::string aSAdmobAppID, aSAdmobBannerID, aSAdmobInterstitialID, aSAdmobRewardedID;
  std::string aSChartboostID, aSChartboostSignature, aSOrrinAdsID, FbInterstitialID, FbRewardedID;
  bool isRewardedUsed = false;
};

// Empty with `out` filled when `text` is a configuration; otherwise what is wrong, naming the
// field and where in the text but never a value (a value may be a credential), and `out` as it
// was. Every key is optional; an unknown key, a value of the wrong kind or a bad syntax makes the
// whole text count as damaged.
std::string ParseAdConfiguration(const std::string& text, AdConfiguration& out);

}  // namespace ads
