// The on-screen controls fit every screen from 1280 x 720 to a phone's 19.5:9: on screen, apart,
// and big enough for a thumb.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/touch/touch_controls.h"

namespace {

// Checks the layout computed for each of four screen sizes, with no window or runtime. The size is
// the test parameter, and each test asks for a fresh layout at that size. One test treats the move
// stick and the buttons as circles and compares them with the screen's edges and with each other.
// The other asks the layout's own hit tests about points whose answer is known.
struct Screen {
  const char* name;
  engine::Vec2 size;
};

class OnScreenControls : public ::testing::TestWithParam<Screen> {};

TEST_P(OnScreenControls, EveryButtonOnScreenApartAndAtLeastSevenPercentHigh) {
  const engine::Vec2 screen = GetParam().size;
  const touch::OnScreenLayout layout = touch::LayOutOnScreenControls(screen);
  // Asserted first, so that a layout with buttons missing stops here instead of passing with few
  // circles to compare.
  ASSERT_GE(layout.buttons.size(), 7u);
  struct Circle {
    std::string name;
    engine::Vec2 centre;
    float radius;
  };
  std::vector<Circle> all{{"move stick", layout.stickCentre, layout.stickRadius}};
  for (const auto& b : layout.buttons) all.push_back({touch::ButtonName(b.button).data(), b.centre, b.radius});
  for (size_t i = 0; i < all.size(); ++i) {
    const Circle& a = all[i];
    // The diameter counts, against the height: at least 50.4 px at 720 and 75.6 px at 1080.
    EXPECT_GE(2 * a.radius, 0.07f * screen.y) << a.name;
    EXPECT_GE(a.centre.x - a.radius, 0) << a.name;
    EXPECT_GE(a.centre.y - a.radius, 0) << a.name;
    EXPECT_LE(a.centre.x + a.radius, screen.x) << a.name;
    EXPECT_LE(a.centre.y + a.radius, screen.y) << a.name;
    for (size_t j = i + 1; j < all.size(); ++j) {
      EXPECT_GT(glm::length(a.centre - all[j].centre), a.radius + all[j].radius) << a.name << " overlaps " << all[j].name;
    }
  }
}

TEST_P(OnScreenControls, EachButtonIsFoundAtItsCentreAndTheLookAreaIsClearOfTheStick) {
  const engine::Vec2 screen = GetParam().size;
  const touch::OnScreenLayout layout = touch::LayOutOnScreenControls(screen);
  for (const auto& b : layout.buttons) {
    // An assert, since the next line dereferences the result.
    ASSERT_TRUE(layout.ButtonAt(b.centre).has_value()) << touch::ButtonName(b.button);
    EXPECT_EQ(*layout.ButtonAt(b.centre), b.button);
  }
  // This point lies outside the stick's circle, 0.4 of a radius past its rim, and still must not
  // turn the view.
  EXPECT_FALSE(layout.InLookArea(layout.stickCentre + engine::Vec2{layout.stickRadius * 1.4f, 0}));
  EXPECT_TRUE(layout.InLookArea({screen.x * 0.75f, screen.y * 0.25f}));
}

INSTANTIATE_TEST_SUITE_P(Screens, OnScreenControls,
                         ::testing::Values(Screen{"720p", {1280, 720}}, Screen{"16:9 1080p", {1920, 1080}},
                                           Screen{"19.5:9 phone", {2340, 1080}}, Screen{"19.5:9 small", {1560, 720}}),
                         [](const ::testing::TestParamInfo<Screen>& screen) {
                           std::string n = screen.param.name;
                           // gtest takes only letters, digits and underscores in these names:
                           // "16:9 1080p" becomes "16_9_1080p". The cast keeps a negative char out
                           // of isalnum.
                           for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
