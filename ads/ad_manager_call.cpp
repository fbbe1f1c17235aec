/*
 * Forwards a control's operations to the ad manager, looked up afresh on each call. The lookup can
 * itself register and initialise a manager; when it finds none, the operation does nothing.
 */
#include "ads/ad_manager_call.h"

#include "ads/ad_manager.h"

namespace ads {

void AdManagerCall::ShowSequence(int sequenceId) {
  if (AdManager* manager = AdManager::Instance(runtime())) manager->ShowSequence(sequenceId);
}

void AdManagerCall::ShowBanner() {
  if (AdManager* manager = AdManager::Instance(runtime())) manager->ShowBanner();
}

void AdManagerCall::HideBanner() {
  if (AdManager* manager = AdManager::Instance(runtime())) manager->HideBanner();
}

void AdManagerCall::Describe(engine::Describer<AdManagerCall>& d) {
  d.Operation("ShowSequence", &AdManagerCall::ShowSequence);
  d.Operation("ShowBanner", &AdManagerCall::ShowBanner);
  d.Operation("HideBanner", &AdManagerCall::HideBanner);
}

}  // namespace ads
