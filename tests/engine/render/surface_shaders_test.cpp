// The surface kinds, headless: a scene's kinds reach the draw items and pick one program each,
// drawn flat with materials off; every kind is its own compile-time variant of the lit program.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/engine/animation/animator.h"
#include "platform/engine/render/render_components.h"
#include "platform/engine/render/scene_view.h"
#include "platform/engine/render/shaders.h"
#include "platform/engine/render/surface_shaders.h"
#include "tests/support/runtime_fixture.h"

namespace {

using engine::LitVariant;
using engine::SurfaceKind;

class SurfaceKindsTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    engine::RegisterRenderComponents();
    engine::RegisterAnimationComponents();
    RuntimeTest::SetUp();
  }
  // A camera, a figure and one box per entry, in that order, with the given surface numbers
  // (absent: the field left out).
  void StartBoxes(const std::vector<int>& surfaces) {
    std::string objects = R"({"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Figure", "components": [{"type": "PosedFigure"}]})";
    for (size_t i = 0; i < surfaces.size(); ++i) {
      const std::string surface = surfaces[i] < 0 ? "" : R"(, "surface": )" + std::to_string(surfaces[i]);
      objects += R"(, {"name": "Box)" + std::to_string(i) + R"(", "components": [{"type": "MeshRenderer")" + surface + "}]}";
    }
    WriteScene("Boxes", "{\"objects\": [" + objects + "]}");
    Start("Boxes");
  }
};

TEST_F(SurfaceKindsTest, ASceneKindsReachTheItemsAndEachKindIsOneBatchInFirstSeenOrder) {
  // planks, ribbed metal, planks again, the default (ground), plain, sandbags
  StartBoxes({6, 7, 6, -1, 12, 8});
  const engine::SceneView view = engine::GatherSceneView(runtime(), 1.5f);
  std::multiset<SurfaceKind> fromMeshes, onItems;
  for (engine::MeshRenderer* mesh : runtime().FindObjectsOfType<engine::MeshRenderer>()) fromMeshes.insert(mesh->surface);
  for (const engine::DrawItem& item : view.items) onItems.insert(item.surface);
  EXPECT_EQ(onItems, fromMeshes);
  // The figure is drawn by the skinned program of its own, never one of the surface batches.
  EXPECT_EQ(view.figures.size(), 1u);

  const auto batches = engine::PlanLitBatches(view, true, true);
  std::map<SurfaceKind, size_t> itemsOfKind;
  std::vector<SurfaceKind> order;
  for (const engine::LitBatch& batch : batches) {
    EXPECT_TRUE(batch.variant.shadows);
    EXPECT_FALSE(batch.variant.skinned);
    order.push_back(batch.variant.surface);
    for (size_t index : batch.items) {
      ASSERT_LT(index, view.items.size());
      EXPECT_EQ(view.items[index].surface, batch.variant.surface);
    }
    itemsOfKind[batch.variant.surface] = batch.items.size();
  }
  std::vector<SurfaceKind> firstSeen;
  size_t drawn = 0;
  for (const engine::DrawItem& item : view.items) {
    if (std::find(firstSeen.begin(), firstSeen.end(), item.surface) == firstSeen.end()) firstSeen.push_back(item.surface);
  }
  for (const auto& [kind, count] : itemsOfKind) drawn += count;
  EXPECT_EQ(order, firstSeen);
  EXPECT_EQ(drawn, view.items.size());
  EXPECT_EQ(itemsOfKind[SurfaceKind::Planks], 2u);
  EXPECT_EQ(itemsOfKind[SurfaceKind::Ground], 1u);
  EXPECT_EQ(itemsOfKind[SurfaceKind::Plain], 1u);
}

TEST_F(SurfaceKindsTest, WithMaterialsOffEveryItemTakesTheFlatProgramOfItsShadows) {
  StartBoxes({6, 7, 9, 10});
  const engine::SceneView view = engine::GatherSceneView(runtime(), 1.5f);
  for (bool shadows : {false, true}) {
    const auto batches = engine::PlanLitBatches(view, shadows, false);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].variant, (LitVariant{SurfaceKind::Plain, shadows, false}));
    EXPECT_EQ(batches[0].items.size(), view.items.size());
  }
}

TEST(SurfaceVariants, AKindNoSceneCanNameDrawsFlat) {
  engine::DrawItem item;
  item.surface = static_cast<SurfaceKind>(engine::kSurfaceKindCount);
  EXPECT_EQ(engine::VariantFor(item, false, true).surface, SurfaceKind::Plain);
  item.surface = static_cast<SurfaceKind>(-1);
  EXPECT_EQ(engine::VariantFor(item, true, true), (LitVariant{SurfaceKind::Plain, true, false}));
}

TEST(SurfaceVariants, EveryKindAndShadowsIsItsOwnProgramChosenByDefinesAlone) {
  std::set<std::string> names, fragments;
  for (SurfaceKind kind : engine::AllSurfaceKinds()) {
    for (bool shadows : {false, true}) {
      const LitVariant variant{kind, shadows, false};
      const engine::ShaderProgramSource source = engine::LitShaderSource(engine::GlslDialect::Core330, variant);
      SCOPED_TRACE(source.name);
      EXPECT_TRUE(names.insert(source.name).second);
      EXPECT_TRUE(fragments.insert(source.fragment).second);
      const std::string defines = engine::LitVariantDefines(variant);
      EXPECT_NE(source.fragment.find(defines), std::string::npos);
      EXPECT_EQ(defines.find("SURFACE_PATTERN") != std::string::npos, kind != SurfaceKind::Plain);
      EXPECT_EQ(defines.find("SHADOWS") != std::string::npos, shadows);
      // The kind is a define, never a uniform the shader branches on.
      EXPECT_EQ(source.fragment.find("uSurface"), std::string::npos);
    }
  }
  EXPECT_EQ(names.size(), 2u * engine::kSurfaceKindCount);
  // The flat programs keep the names the shader check and the logs always had.
  EXPECT_EQ(engine::LitShaderSource(engine::GlslDialect::Es300, false).name, "lit");
  EXPECT_EQ(engine::LitShaderSource(engine::GlslDialect::Es300, true).name, "lit_shadows");
  EXPECT_EQ(engine::LitVariantName({SurfaceKind::RibbedMetal, true, false}), "lit_ribbed_metal_shadows");
  EXPECT_EQ(engine::LitVariantName({SurfaceKind::Planks, false, true}), "lit_planks_skinned");
}

TEST(SurfaceVariants, TheShaderCheckSeesEveryVariantInBothDialects) {
  for (engine::GlslDialect dialect : {engine::GlslDialect::Core330, engine::GlslDialect::Es300}) {
    std::set<std::string> checked;
    for (const engine::ShaderProgramSource& source : engine::AllShaderSources(dialect)) checked.insert(source.name);
    for (SurfaceKind kind : engine::AllSurfaceKinds()) {
      for (bool shadows : {false, true}) {
        EXPECT_EQ(checked.count(engine::LitVariantName({kind, shadows, false})), 1u)
            << engine::LitVariantName({kind, shadows, false});
      }
    }
  }
}

}  // namespace
