#pragma once
// Stand-in for the Orrin Ads SDK: whether the service is supported on the device and
// initialised; initialise with a game id; whether the default placement or a named placement is
// ready; show the default placement; show a placement with options whose result callback hears
// failed, skipped or finished.
//
// Once initialised the SDK loads its placements by itself: the default one at once, a named one
// from the first time it is asked about, and each again after it was shown.

#include <functional>
#include <map>
#include <string>

#include "platform/adsdk/ad_sdks.h"

namespace adsdk::orrin {

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;
};

class OrrinAds {
 public:
  explicit OrrinAds(AdSdks& sdks) : sdks_(sdks) {}

  bool isSupported() const { return supported_; }
  bool isInitialized() const { return initialized_; }
  void Initialize(const std::string& gameId);
  // An empty placement is the default one.
  bool IsReady(const std::string& placement = {});
  void Show(const std::string& placement = {}, ShowOptions options = {});

  // For tests: a device the service does not run on.
  void SetSupported(bool supported) { supported_ = supported; }
  int initializeCalls() const { return initializeCalls_; }

 private:
  struct Placement {
    bool ready = false;
    bool loading = false;
  };
  void Load(const std::string& placement);
  static Unit UnitOf(const std::string& placement) { return placement.empty() ? Unit::OrrinDefault : Unit::OrrinRewarded; }

  AdSdks& sdks_;
  bool supported_ = true;
  bool initialized_ = false;
  int initializeCalls_ = 0;
  std::string gameId_;
  std::map<std::string, Placement> placements_;
};

}  // namespace adsdk::orrin
