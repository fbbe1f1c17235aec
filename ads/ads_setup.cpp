/*
 * Registers the SDKs' component kinds, then the ads' own two by name, and hands the engine the
 * manager's reset function.
 */
#include "ads/ads_setup.h"

#include "ads/ad_manager.h"
#include "ads/ad_manager_call.h"
#include "platform/adsdk/ad_sdks.h"

namespace ads {

void RegisterAdsComponents() {
  adsdk::RegisterAdSdkComponents();
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<AdManager>("AdManager");
  registry.Register<AdManagerCall>("AdManagerCall");
  engine::RegisterSingletonReset(&AdManager::ResetForNewRuntime);
}

}  // namespace ads
