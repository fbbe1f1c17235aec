#include <gtest/gtest.h>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/main_menu_script.h"
#include "game/sound_manager.h"
#include "tests/game/screens_fixture.h"

namespace {

using gametest::ScreensTest;

class MainMenuTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Open("MainMenu");
  }
  game::mainmenuscript& menu() { return Get<game::mainmenuscript>("MenuController"); }
  // Searches everything in the recorded list for a clip name containing lowercase "click", so a
  // test calls ClearPlayed before the action; otherwise an earlier click would satisfy it.
  bool clicked() {
    for (const auto& played : audio().Played()) {
      if (played.clipName.find("click") != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(MainMenuTest, TheCoinLabelFollowsTheBalanceOnTheNextFrame) {
  EXPECT_EQ(text("Canvas/CoinBalance/Amount"), "0");
  // As a rewarded video pays: the balance changes between two frames.
  setKey(game::keys::kGameCurrency, 1800);
  RunFrames(1);
  EXPECT_EQ(text("Canvas/CoinBalance/Amount"), "1800");
}

TEST_F(MainMenuTest, PlayAndGunStoreBothOpenTheStoreWithAClick) {
  for (const char* control : {"Canvas/PlayButton", "Canvas/GunStoreButton"}) {
    SCOPED_TRACE(control);
    // The previous pass ended in the gunstore scene, where the second control could not be tapped.
    Open("MainMenu");
    audio().ClearPlayed();
    Tap(control);
    EXPECT_EQ(scene(), "gunstore");
    EXPECT_TRUE(clicked());
  }
}

TEST_F(MainMenuTest, TheGunStoreButtonClicksAfterAskingForTheStoreAndTheClickOutlivesTheMenu) {
  audio().ClearPlayed();
  // Called directly rather than tapped, so that no frame passes before the two checks below.
  menu().Gunstorebutton();
  // The load is already on its way when the click plays: nothing switches until the frame ends,
  // and the click comes from the persistent sound singleton, which the switch keeps.
  EXPECT_TRUE(clicked());
  EXPECT_EQ(scene(), "MainMenu");
  game::SoundManager* singleton = game::SoundManager::instance;
  RunFrames(1);
  EXPECT_EQ(scene(), "gunstore");
  EXPECT_EQ(game::SoundManager::instance, singleton);
  // The same pointer alone would not reveal a second manager arriving with the new scene; the
  // count does.
  EXPECT_EQ(runtime().FindObjectsOfType<game::SoundManager>().size(), 1u);
}

TEST_F(MainMenuTest, ExitShowsThePanelAndHidesTheDragAreaAndNoBringsItBack) {
  ASSERT_TRUE(shown("Canvas/DragArea"));
  ASSERT_FALSE(shown("Canvas/ExitPanel"));
  Tap("Canvas/ExitButton");
  EXPECT_TRUE(shown("Canvas/ExitPanel"));
  EXPECT_FALSE(shown("Canvas/DragArea"));

  Tap("Canvas/ExitPanel/NoButton");
  EXPECT_FALSE(shown("Canvas/ExitPanel"));
  EXPECT_TRUE(shown("Canvas/DragArea"));
  EXPECT_FALSE(runtime().app().quitRequested());
}

TEST_F(MainMenuTest, YesOnTheExitPanelQuits) {
  Tap("Canvas/ExitButton");
  Tap("Canvas/ExitPanel/YesButton");
  EXPECT_TRUE(runtime().app().quitRequested());
}

TEST_F(MainMenuTest, ThePanelTakesPressesMeantForTheButtonsUnderIt) {
  // Measured before the panel opens, so both lookups probe the same point: first the play button
  // answers, then no button at all.
  const engine::Vec2 play = centreOf("Canvas/PlayButton");
  EXPECT_EQ(engine::ui::ButtonAt(runtime(), play, screenSize()), &Get<engine::Button>("Canvas/PlayButton"));
  Tap("Canvas/ExitButton");
  EXPECT_EQ(engine::ui::ButtonAt(runtime(), play, screenSize()), nullptr);
}

struct LinkCase {
  bool amazon;
  const char* control;
  const char* opens;
};

class StoreLinkTest : public MainMenuTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(StoreLinkTest, EachStoreLinkLeadsToTheStoreTheBuildChose) {
  // Set after SetUp has opened the scene, so the script has to consult the flag when the button is
  // pressed.
  menu().Amazon = GetParam().amazon;
  audio().ClearPlayed();
  Tap(GetParam().control);
  // Comparing the whole list also fails when one tap opens a link twice.
  EXPECT_EQ(openedLinks, std::vector<std::string>{GetParam().opens});
  EXPECT_TRUE(clicked());
  EXPECT_EQ(scene(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StoreLinkTest,
    testing::Values(
        LinkCase{false, "Canvas/RateUsButton", "https://play.google.com/store/apps/details?id=com.squadfire.game"},
        LinkCase{true, "Canvas/RateUsButton", "https://www.amazon.com/gp/mas/dl/android?p=com.squadfire.game"},
        LinkCase{false, "Canvas/MoreGamesButton", "https://play.google.com/store/apps/dev?id=squadfire.games"},
        LinkCase{true, "Canvas/MoreGamesButton",
                 "https://www.amazon.com/gp/mas/dl/android?s=squadfire.games&showAll=1"}));

TEST_F(MainMenuTest, RateUsKeepsTheLinkItOpened) {
  menu().Amazon = true;
  Tap("Canvas/RateUsButton");
  EXPECT_EQ(menu().rateUs, "https://www.amazon.com/gp/mas/dl/android?p=com.squadfire.game");
  // Switching the flag in the same scene shows that a second tap replaces the stored link instead
  // of keeping the first.
  menu().Amazon = false;
  Tap("Canvas/RateUsButton");
  EXPECT_EQ(menu().rateUs, "https://play.google.com/store/apps/details?id=com.squadfire.game");
}

}  // namespace

namespace {

class CreditsPanelTest : public gametest::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Open("MainMenu");
  }
};

TEST_F(CreditsPanelTest, CreditsShowEveryAuthorAndLicenceOfTheManifestAndBackCloses) {
  ASSERT_FALSE(shown("Canvas/CreditsPanel"));
  Tap("Canvas/CreditsButton");
  ASSERT_TRUE(shown("Canvas/CreditsPanel"));
  EXPECT_FALSE(shown("Canvas/DragArea")) << "a drag on the credits must not turn the showcase";
  std::string all;
  for (int i = 0; shown("Canvas/CreditsPanel/Line" + std::to_string(i)); ++i) {
    all += text("Canvas/CreditsPanel/Line" + std::to_string(i)) + "\n";
  }
  std::ifstream in(testsupport::ProjectContentDir() / "third_party.json");
  const auto manifest = nlohmann::json::parse(in)["files"];
  ASSERT_FALSE(manifest.empty());
  for (const auto& row : manifest) {
    SCOPED_TRACE(row["file"].get<std::string>());
    EXPECT_NE(all.find(row["author"].get<std::string>()), std::string::npos);
    EXPECT_NE(all.find(row["package"].get<std::string>()), std::string::npos);
  }
  EXPECT_NE(all.find("THIRD_PARTY.md"), std::string::npos);
  Tap("Canvas/CreditsPanel/BackButton");
  EXPECT_FALSE(shown("Canvas/CreditsPanel"));
  EXPECT_TRUE(shown("Canvas/DragArea"));
}

// A panel opened over the menu is drawn over every button and takes every press on itself: a
// button of the menu that came later in the scene (CREDITS did) would sit over the panel's own.
TEST_F(MainMenuTest, EveryButtonOfAnOpenPanelIsTheOneAPressAtItsCentreReaches) {
  for (const char* opener : {"Canvas/SettingsButton", "Canvas/ExitButton", "Canvas/CreditsButton"}) {
    SCOPED_TRACE(opener);
    Open("MainMenu");
    Tap(opener);
    RunFrames(1);
    size_t checked = 0;
    for (engine::Button* button : runtime().FindObjectsOfType<engine::Button>()) {
      const std::string path = button->object().path();
      if (!button->object().activeInHierarchy() || path.find("Panel/") == std::string::npos) continue;
      EXPECT_EQ(engine::ui::ButtonAt(runtime(), centreOf(path), screenSize()), button) << path;
      ++checked;
    }
    EXPECT_GT(checked, 0u);
  }
}

}  // namespace
