// The surface kinds drawn for real, on a wall seen from 5 m: each kind draws its own pixels (and
// Plain one flat colour), each program is compiled once, on the first frame that needs it; with
// materials off every kind draws as Plain; far away a pattern fades to the flat colour; the
// foot of the wall is darker than its middle.

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/render/render_components.h"
#include "platform/engine/render/scene_view.h"
#include "platform/engine/render/surface_shaders.h"
#include "platform/engine/ui/user_settings.h"
#include "tests/window_gl/pixels.h"
#include "tests/window_gl/window_fixture.h"

namespace {

using engine::SurfaceKind;
using windowtest::Brightness;

// A wall 8 x 4 m whose face looks at the camera 5 m away, lit from over the camera's shoulder.
const char* kWallScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 2, 0], "components": [
    {"type": "Camera", "fieldOfView": 60, "background": [0.1, 0.1, 0.1, 1]}]},
  {"name": "Sun", "rotation": [30, 0, 0], "components": [{"type": "Light", "lightType": 0, "intensity": 0.9}]},
  {"name": "Look", "components": [{"type": "RenderSettings", "ambient": [0.3, 0.3, 0.3, 1]}]},
  {"name": "Floor", "position": [0, -0.1, 0], "components": [
    {"type": "MeshRenderer", "shape": 0, "color": [0.4, 0.4, 0.4, 1], "size": [40, 0.2, 40], "surface": 12}]},
  {"name": "Wall", "position": [0, 2, 5], "components": [
    {"type": "MeshRenderer", "shape": 0, "color": [0.55, 0.5, 0.42, 1], "size": [8, 4, 0.3]}]}
]})";

// The brightness of a block of the wall's face, row by row.
struct Patch {
  std::vector<int> values;
  double Mean() const {
    double sum = 0;
    for (int v : values) sum += v;
    return sum / static_cast<double>(values.size());
  }
  double Spread() const {
    const double mean = Mean();
    double sum = 0;
    for (int v : values) sum += (v - mean) * (v - mean);
    return std::sqrt(sum / static_cast<double>(values.size()));
  }
  // Mean difference pixel by pixel.
  double Unlike(const Patch& other) const {
    double sum = 0;
    for (size_t i = 0; i < values.size(); ++i) sum += std::abs(values[i] - other.values[i]);
    return sum / static_cast<double>(values.size());
  }
};

class SurfaceKinds : public windowtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WriteScene("Wall", kWallScene);
    Start("Wall");
    OpenWindow();
  }
  void Materials(bool on) {
    engine::UserSettings s = engine::Settings(runtime()).settings();
    ASSERT_TRUE(s.ApplyGraphicsPreset("default"));
    s.materials = on;
    engine::Settings(runtime()).Change(s);
  }
  engine::MeshRenderer& Wall() { return *Object("Wall").GetComponent<engine::MeshRenderer>(); }
  // Where a world point shows in the frame.
  std::pair<int, int> PixelOf(const engine::Pixels& frame, const engine::Vec3& p) {
    const engine::SceneView view =
        engine::GatherSceneView(runtime(), static_cast<float>(frame.width) / static_cast<float>(frame.height));
    const glm::vec4 clip = view.viewProjection * glm::vec4(p, 1);
    return {static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(frame.width)),
            static_cast<int>((1 - (clip.y / clip.w * 0.5f + 0.5f)) * static_cast<float>(frame.height))};
  }
  // The face between two world corners (x0, y0) and (x1, y1) on its plane.
  Patch FacePatch(const engine::Pixels& frame, float x0, float y0, float x1, float y1) {
    const float z = 5 - 0.15f;
    const auto [left, top] = PixelOf(frame, {x0, y1, z});
    const auto [right, bottom] = PixelOf(frame, {x1, y0, z});
    Patch patch;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) patch.values.push_back(Brightness(frame.At(x, y)));
    }
    return patch;
  }
  Patch DrawKind(SurfaceKind kind) {
    Wall().surface = kind;
    const engine::Pixels& frame = Draw(1);
    return FacePatch(frame, -1.5f, 1.0f, 1.5f, 3.0f);
  }
};

TEST_F(SurfaceKinds, EachKindDrawsItsOwnPixelsWithOneProgramBuiltOnce) {
  Materials(true);
  std::vector<Patch> patches;
  for (SurfaceKind kind : engine::AllSurfaceKinds()) patches.push_back(DrawKind(kind));
  const int builds = window_->renderer().programs().builds();
  const Patch& plain = patches[static_cast<int>(SurfaceKind::Plain)];
  ASSERT_FALSE(plain.values.empty());
  EXPECT_LT(plain.Spread(), 1.5) << "plain is one flat colour";
  for (size_t a = 0; a < patches.size(); ++a) {
    SCOPED_TRACE(std::string(engine::SurfaceKindName(static_cast<SurfaceKind>(a))));
    const auto kind = static_cast<SurfaceKind>(a);
    if (kind != SurfaceKind::Plain) {
      EXPECT_GT(patches[a].Spread(), 4.0) << "a pattern shows";
    }
    // A pattern shades round its flat colour, it does not recolour the wall; camouflage alone
    // paints colours of its own over it.
    if (kind != SurfaceKind::CamoWoodland && kind != SurfaceKind::CamoDesert) {
      EXPECT_NEAR(patches[a].Mean(), plain.Mean(), plain.Mean() * 0.2);
    }
    for (size_t b = a + 1; b < patches.size(); ++b) {
      EXPECT_GT(patches[a].Unlike(patches[b]), 3.0) << "against " << engine::SurfaceKindName(static_cast<SurfaceKind>(b));
    }
  }
  // The last frame drew the flat floor and the plain wall with one program: the shadowed flat one.
  const std::vector<engine::LitVariant> lastVariants = window_->renderer().lastVariants();
  EXPECT_EQ(lastVariants, (std::vector<engine::LitVariant>{{SurfaceKind::Plain, true, false}}));
  // Every kind again: nothing more is compiled.
  for (SurfaceKind kind : engine::AllSurfaceKinds()) DrawKind(kind);
  EXPECT_EQ(window_->renderer().programs().builds(), builds);
  // The flat pair made with the renderer, and one shadowed program per patterned kind.
  EXPECT_EQ(builds, 2 + engine::kSurfaceKindCount - 1);
  EXPECT_TRUE(window_->renderer().programError().empty()) << window_->renderer().programError();
}

TEST_F(SurfaceKinds, WithMaterialsOffEveryKindDrawsAsPlain) {
  Materials(true);
  const Patch plain = DrawKind(SurfaceKind::Plain);
  Materials(false);
  for (SurfaceKind kind : {SurfaceKind::Planks, SurfaceKind::CamoDesert, SurfaceKind::Ground}) {
    SCOPED_TRACE(std::string(engine::SurfaceKindName(kind)));
    EXPECT_LT(DrawKind(kind).Unlike(plain), 0.5);
    for (const engine::LitVariant& variant : window_->renderer().lastVariants()) EXPECT_EQ(variant.surface, SurfaceKind::Plain);
  }
}

TEST_F(SurfaceKinds, FarAwayAPatternFadesToItsFlatColour) {
  Materials(true);
  Object("Camera").transform().SetPosition({0, 2, -55});
  const Patch plain = DrawKind(SurfaceKind::Plain);
  for (SurfaceKind kind : {SurfaceKind::Planks, SurfaceKind::Paving, SurfaceKind::RibbedMetal}) {
    SCOPED_TRACE(std::string(engine::SurfaceKindName(kind)));
    EXPECT_LT(DrawKind(kind).Unlike(plain), 1.0);
  }
}

TEST_F(SurfaceKinds, TheFootOfAThingIsDarkerThanItsMiddleExceptWhenPlain) {
  Materials(true);
  auto footAndMiddle = [&](SurfaceKind kind) {
    Wall().surface = kind;
    const engine::Pixels& frame = Draw(1);
    return std::pair{FacePatch(frame, -1.5f, 0.02f, 1.5f, 0.12f).Mean(), FacePatch(frame, -1.5f, 1.5f, 1.5f, 2.5f).Mean()};
  };
  const auto [plainFoot, plainMiddle] = footAndMiddle(SurfaceKind::Plain);
  EXPECT_NEAR(plainFoot, plainMiddle, 2);
  for (SurfaceKind kind : {SurfaceKind::Concrete, SurfaceKind::PaintedMetal}) {
    SCOPED_TRACE(std::string(engine::SurfaceKindName(kind)));
    const auto [foot, middle] = footAndMiddle(kind);
    EXPECT_LT(foot, middle * 0.8);
  }
}

}  // namespace
