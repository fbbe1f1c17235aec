#include "game/main_menu_script.h"

#include "game/ad_requests.h"
#include "game/saved_keys.h"
#include "game/scene_names.h"
#include "game/sound_manager.h"

namespace game {

void mainmenuscript::OnStarted() {
  if (NotSavingNotice) NotSavingNotice->SetActive(runtime().savingElsewhere());
}

void mainmenuscript::OnUpdate() {
  // Read from the key store each frame, so a changed balance shows without a notification; a key
  // never written shows "0".
  if (InGameCurreny) InGameCurreny->text = std::to_string(runtime().keys().GetInt(keys::kGameCurrency));
}

void mainmenuscript::playbutton() {
  PlayClick();
  runtime().LoadScene(scenes::kGunStore);
}

void mainmenuscript::Gunstorebutton() {
  runtime().LoadScene(scenes::kGunStore);
  PlayClick();
}

void mainmenuscript::moregames() {
  PlayClick();
  const engine::BuildSettings& build = runtime().build();
  runtime().app().OpenLink(Amazon ? build.amazonDeveloperListing : build.developerPage);
}

void mainmenuscript::rateus() {
  PlayClick();
  const engine::BuildSettings& build = runtime().build();
  // The + binds tighter than the ?:, so the identifier is appended to the prefix only and the
  // Amazon page is used whole.
  rateUs = Amazon ? build.amazonStorePage : build.storePagePrefix + runtime().app().identifier();
  runtime().app().OpenLink(rateUs);
}

void mainmenuscript::exitbutton() {
  PlayClick();
  // Quitting waits for exitgame. Nothing in this class shows the drag area again; a PanelCloser
  // that lists it under show can.
  if (ExitPanel) ExitPanel->SetActive(true);
  if (DragArea) DragArea->SetActive(false);
}

void mainmenuscript::exitgame() {
  PlayClick();
  runtime().app().Quit();
}

void mainmenuscript::watcheVideo() {
  PlayClick();
  ShowAdSequence(runtime(), kRewardedVideoSequence);
}

void mainmenuscript::Describe(engine::Describer<mainmenuscript>& d) {
  d.Field("Amazon", &mainmenuscript::Amazon);
  d.Field("DragArea", &mainmenuscript::DragArea);
  d.Field("InGameCurreny", &mainmenuscript::InGameCurreny);
  d.Field("ExitPanel", &mainmenuscript::ExitPanel);
  d.Field("NotSavingNotice", &mainmenuscript::NotSavingNotice);
  d.Field("rateUs", &mainmenuscript::rateUs);
  d.Operation("playbutton", &mainmenuscript::playbutton);
  d.Operation("Gunstorebutton", &mainmenuscript::Gunstorebutton);
  d.Operation("moregames", &mainmenuscript::moregames);
  d.Operation("rateus", &mainmenuscript::rateus);
  d.Operation("exitbutton", &mainmenuscript::exitbutton);
  d.Operation("exitgame", &mainmenuscript::exitgame);
  d.Operation("watcheVideo", &mainmenuscript::watcheVideo);
}

}  // namespace game
