// The pixels drawn for a window: a high-density screen's ratio up to the player's cap, and the
// 3D view's scale that brings a larger drawable down to the cap.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/window/drawable_size.h"

namespace {

using window::PixelSize;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(DrawableSize, TheScreensRatioUpToTheCap) {
  struct Case {
    const char* name;
    PixelSize points;
    float ratio, cap;
    PixelSize drawable;
  };
  const std::vector<Case> cases = {
      {"desktop at one pixel a point", {1280, 720}, 1, 1.5f, {1280, 720}},
      {"phone landscape at 2.625, capped", {915, 412}, 2.625f, 1.5f, {1373, 618}},
      {"phone under the cap keeps its ratio", {915, 412}, 1.25f, 1.5f, {1144, 515}},
      {"a cap of two", {915, 412}, 2.625f, 2, {1830, 824}},
      {"retina laptop at two, capped", {1440, 900}, 2, 1.5f, {2160, 1350}},
      {"a screen below one pixel a point is not raised", {800, 600}, 0.5f, 1.5f, {400, 300}},
      {"a cap below one reads as one", {915, 412}, 2.625f, 0.5f, {915, 412}},
      {"a cap not a number reads as one", {915, 412}, 2.625f, kNaN, {915, 412}},
      {"an infinite cap leaves the ratio", {915, 412}, 2.625f, kInf, {2402, 1082}},
      {"a ratio not a number reads as one", {915, 412}, kNaN, 1.5f, {915, 412}},
      {"a zero ratio reads as one", {915, 412}, 0, 1.5f, {915, 412}},
      {"a negative ratio reads as one", {915, 412}, -2, 1.5f, {915, 412}},
      {"an empty window stays empty", {0, 0}, 2, 1.5f, {0, 0}},
      {"a tiny window keeps a pixel a side", {1, 1}, 0.1f, 1.5f, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelSize got = window::DrawableSizeFor(c.points, c.ratio, c.cap);
    EXPECT_EQ(got.width, c.drawable.width);
    EXPECT_EQ(got.height, c.drawable.height);
  }
}

TEST(DrawableSize, TheViewsScaleBringsALargerDrawableDownToTheCapAndLeavesOneWithinIt) {
  struct Case {
    const char* name;
    float renderScale;
    PixelSize drawable, capped;
    float scale;
  };
  const std::vector<Case> cases = {
      {"within the cap: as today", 1, {1280, 720}, {1280, 720}, 1},
      {"within the cap keeps the player's scale", 0.75f, {1280, 720}, {1280, 720}, 0.75f},
      {"a 2.625 phone capped at 1.5", 1, {2402, 1082}, {1373, 618}, 618.0f / 1082},
      {"with the low preset's scale", 0.75f, {2880, 1800}, {2160, 1350}, 0.75f * 0.75f},
      {"a cap above the drawable never enlarges", 1, {1280, 720}, {1920, 1080}, 1},
      {"an empty drawable is left alone", 0.8f, {0, 0}, {0, 0}, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(window::CappedRenderScale(c.renderScale, c.drawable, c.capped), c.scale);
  }
}

}  // namespace
