#pragma once
// Readies the process for the ads: the ad manager's component kinds, the stand-in SDKs' test
// panel, and how the manager's singleton forgets itself when a new runtime starts. Call before
// creating a runtime (the game's setup does).

namespace ads {

void RegisterAdsComponents();

}  // namespace ads
