/*
 * Checks which button a press at a screen point reaches when other widgets overlap it. Each test
 * builds a scene as JSON text, starts the runtime on it and asks ButtonAt for the point, comparing
 * the result with the component found by its path. Objects later in the scene are drawn on top, so
 * list order decides what covers what.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/engine/ui/widgets.h"
#include "tests/support/runtime_fixture.h"

namespace {

// A button in the middle of the screen and, drawn after it, whatever the case puts over it.
struct OverCase {
  const char* name;
  const char* over;          // objects after the button, as scene JSON (may be empty)
  const char* buttonExtras;  // children of the button, as scene JSON (may be empty)
  bool interactable;
  bool reachesButton;
};

// Registers the UI component types before the base setup, so that scenes started by the tests can
// name them.
class UiTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    engine::RegisterUiComponents();
    RuntimeTest::SetUp();
  }
};

class ButtonAtTest : public UiTest, public testing::WithParamInterface<OverCase> {};

// Anchors at opposite corners with zero extra size stretch the rectangle over its whole parent.
constexpr char kFull[] = R"({"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]})";

TEST_P(ButtonAtTest, APressReachesTheButtonOnlyThroughWhatLetsPressesThrough) {
  const OverCase& c = GetParam();
  std::string scene = R"({"objects": [{"name": "Canvas", "components": [)" + std::string(kFull) + R"(], "children": [
    {"name": "Button", "components": [{"type": "UiRect", "size": [200, 80]}, {"type": "Image"},
                                      {"type": "Button", "interactable": )" +
                      std::string(c.interactable ? "true" : "false") + R"(}],
     "children": [)" + c.buttonExtras + R"(]})";
  // The covering object becomes a later sibling of the button. The comma is added only with it,
  // since a trailing comma isn't valid JSON.
  if (*c.over) scene += std::string(",") + c.over;
  scene += "]}]}";
  WriteScene("Ui", scene);
  Start("Ui");
  auto* button = runtime().Find("Canvas/Button")->GetComponent<engine::Button>();
  // The middle of a 1280 by 720 screen. The button is 200 by 80, so it spans x 540 to 740 and y
  // 320 to 400 around this point.
  engine::Button* hit = engine::ui::ButtonAt(runtime(), {640, 360}, {1280, 720});
  EXPECT_EQ(hit, c.reachesButton ? button : nullptr);
  // Off every widget, nothing is pressed.
  EXPECT_EQ(engine::ui::ButtonAt(runtime(), {5, 5}, {1280, 720}), nullptr);
}

// An image blocks the press, even one on a locked button, which takes the press and yields
// nothing. A label, an inactive panel and the button's own icon let it through. The side panel is
// centered 400 to the right, spanning x 940 to 1140, and so misses the point.
INSTANTIATE_TEST_SUITE_P(
    Layers, ButtonAtTest,
    testing::Values(
        OverCase{"alone", "", "", true, true},
        OverCase{"not interactable", "", "", false, false},
        OverCase{"under a panel", R"({"name": "Panel", "components": [)" "{\"type\": \"UiRect\", \"anchorMin\": [0, 0], \"anchorMax\": [1, 1], \"size\": [0, 0]}" R"(, {"type": "Image"}]})", "", true, false},
        OverCase{"under an inactive panel", R"({"name": "Panel", "active": false, "components": [)" "{\"type\": \"UiRect\", \"anchorMin\": [0, 0], \"anchorMax\": [1, 1], \"size\": [0, 0]}" R"(, {"type": "Image"}]})", "", true, true},
        OverCase{"under a label", R"({"name": "Caption", "components": [{"type": "UiRect", "size": [400, 100]}, {"type": "Label", "text": "hi"}]})", "", true, true},
        OverCase{"under a panel beside it", R"({"name": "Side", "components": [{"type": "UiRect", "anchoredPosition": [400, 0], "size": [200, 200]}, {"type": "Image"}]})", "", true, true},
        OverCase{"with its own icon on top", "", R"({"name": "Icon", "components": [{"type": "UiRect", "size": [60, 60]}, {"type": "Image"}]})", true, true},
        OverCase{"under a locked button", R"({"name": "Locked", "components": [{"type": "UiRect", "size": [300, 100]}, {"type": "Image"}, {"type": "Button", "interactable": false}]})", "", true, false}),
    [](const testing::TestParamInfo<OverCase>& param) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "under a panel" becomes
      // under_a_panel. The cast is needed because isalnum is undefined for negative char values.
      for (const char* p = param.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(UiTest, APanelsOwnButtonTakesThePressOverTheButtonUnderIt) {
  WriteScene("Ui", std::string(R"({"objects": [{"name": "Canvas", "components": [)") + kFull + R"(], "children": [
    {"name": "Level", "components": [{"type": "UiRect", "size": [200, 80]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Panel", "components": [)" + kFull + R"(, {"type": "Image"}], "children": [
      {"name": "Ok", "components": [{"type": "UiRect", "size": [100, 50]}, {"type": "Image"}, {"type": "Button"}]}]}]}]})");
  Start("Ui");
  EXPECT_EQ(engine::ui::ButtonAt(runtime(), {640, 360}, {1280, 720}),
            runtime().Find("Canvas/Panel/Ok")->GetComponent<engine::Button>());
  // Beside the panel's button, on the panel's empty area over the level button: nothing.
  EXPECT_EQ(engine::ui::ButtonAt(runtime(), {640 + 80, 360}, {1280, 720}), nullptr);
}

}  // namespace
