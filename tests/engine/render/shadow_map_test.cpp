// The sun's shadow map: it lies round a point ahead of the camera on a grid of whole texels, only
// casters marked for the map whose bounds reach its square are drawn into it, and it is drawn
// again only when its square moves or a caster changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/render/shadow_map.h"

namespace {

using engine::DrawItem;
using engine::SceneView;
using engine::ShadowCasting;
using engine::Vec3;

SceneView SunnyView(const Vec3& camera) {
  SceneView view;
  view.hasCamera = true;
  view.cameraPosition = camera;
  view.cameraForward = {0, 0, 1};
  view.sunDirection = glm::normalize(Vec3{0.3f, -1, 0.4f});
  view.sunColor = {1, 1, 1};
  return view;
}

DrawItem Crate(const Vec3& at, ShadowCasting shadow = ShadowCasting::Map, float size = 1) {
  DrawItem item;
  item.model = glm::scale(glm::translate(glm::mat4(1.0f), at), Vec3{size});
  item.shadow = shadow;
  return item;
}

TEST(ShadowMap, NoSunNoMap) {
  SceneView view = SunnyView({0, 1.6f, 0});
  view.sunColor = {0, 0, 0};
  EXPECT_FALSE(engine::PlanShadowMap(view, {}).enabled);
}

TEST(ShadowMap, CastersAreCulledToTheMapsSquare) {
  SceneView view = SunnyView({0, 1.6f, 0});
  const engine::ShadowMapSettings settings;  // 96 m, centred 24 m ahead
  view.items = {Crate({0, 0.5f, 10}),                          // 0: in the square
                Crate({0, 0.5f, 300}),                         // 1: far ahead
                Crate({-200, 0.5f, 0}),                        // 2: far aside
                Crate({0, 0.5f, 10}, ShadowCasting::None),     // 3: the gun in view
                Crate({0, 0.5f, 10}, ShadowCasting::Blob),     // 4: a figure
                Crate({60, 0.5f, 24}, ShadowCasting::Map, 30), // 5: a wall mostly outside but reaching in
                Crate({0, 60, 24})};                           // 6: overhead, between the sun and the square
  const engine::ShadowMapFrame frame = engine::PlanShadowMap(view, settings);
  ASSERT_TRUE(frame.enabled);
  EXPECT_EQ(engine::CullShadowCasters(view, frame), (std::vector<size_t>{0, 5, 6}));
  // What the map holds projects inside it, and the camera's feet lie within the square.
  const glm::vec4 feet = frame.lightViewProjection * glm::vec4(0, 0, 0, 1);
  EXPECT_LE(std::abs(feet.x), 1);
  EXPECT_LE(std::abs(feet.y), 1);
}

TEST(ShadowMap, TheSquareMovesInWholeTexelStepsAndOnlyThenIsTheMapRedrawn) {
  const engine::ShadowMapSettings settings;
  engine::ShadowMapCache cache;
  SceneView view = SunnyView({0, 1.6f, 0});
  view.items = {Crate({0, 0.5f, 10}), Crate({5, 0.5f, 20})};
  auto redrawAt = [&](const Vec3& camera) {
    view.cameraPosition = camera;
    const engine::ShadowMapFrame frame = engine::PlanShadowMap(view, settings);
    return cache.NeedsRedraw(frame, engine::CasterSignature(view, engine::CullShadowCasters(view, frame)));
  };
  EXPECT_TRUE(redrawAt({0, 1.6f, 0})) << "the first map is drawn";
  // A 20 m walk in 5 cm steps: drawn again only on the few steps that move the square (a grid
  // step is 12 m).
  int redraws = 0, squareMoves = 0;
  glm::ivec3 square = engine::PlanShadowMap(view, settings).square;
  for (int step = 1; step <= 400; ++step) {
    const Vec3 at{0.03f * step, 1.6f, 0.04f * step};
    view.cameraPosition = at;
    const glm::ivec3 now = engine::PlanShadowMap(view, settings).square;
    squareMoves += now != square;
    square = now;
    redraws += redrawAt(at);
  }
  EXPECT_EQ(redraws, squareMoves);
  EXPECT_GE(squareMoves, 1);
  EXPECT_LE(squareMoves, 6);
  EXPECT_EQ(cache.redraws(), 1 + redraws);
  // A long walk moves the square: drawn again, once per move.
  EXPECT_TRUE(redrawAt({0, 1.6f, 40}));
  EXPECT_FALSE(redrawAt({0, 1.6f, 40}));
  // A caster that moves (a level switched in) redraws it while the square stays.
  view.items[1] = Crate({6, 0.5f, 45});
  EXPECT_TRUE(redrawAt({0, 1.6f, 40}));
  EXPECT_FALSE(redrawAt({0, 1.6f, 40}));
  cache.Invalidate();
  EXPECT_TRUE(redrawAt({0, 1.6f, 40})) << "a forgotten map is drawn again";
}

TEST(ShadowMap, TheSquaresCornerLiesOnTheTexelGrid) {
  // Two cameras a fraction of a grid step apart in the same square get the very same matrix, so
  // the shadows' edges do not crawl as the player moves.
  const engine::ShadowMapSettings settings;
  SceneView a = SunnyView({3.0f, 1.6f, 2.0f});
  SceneView b = SunnyView({3.3f, 1.6f, 2.2f});
  const engine::ShadowMapFrame fa = engine::PlanShadowMap(a, settings), fb = engine::PlanShadowMap(b, settings);
  ASSERT_EQ(fa.square, fb.square);
  EXPECT_EQ(fa.lightViewProjection, fb.lightViewProjection);
  // A world point lands on a texel at the same place in the map's texels whichever square.
  SceneView c = SunnyView({60, 1.6f, 2.0f});
  const engine::ShadowMapFrame fc = engine::PlanShadowMap(c, settings);
  ASSERT_NE(fa.square, fc.square);
  const glm::vec4 p(10, 0, 30, 1);
  const float texA = (fa.lightViewProjection * p).x * 0.5f * static_cast<float>(settings.size);
  const float texC = (fc.lightViewProjection * p).x * 0.5f * static_cast<float>(settings.size);
  const float shift = texA - texC;
  EXPECT_NEAR(shift, std::round(shift), 1e-2);
}

}  // namespace
