// The shipped missions' surface kinds reach the renderer: every mesh drawn carries its renderer's
// kind, the frame's lit draws are grouped one program per kind, and each level shows several
// kinds (its floor, its props, the walls) while the gun in view and the figures stay flat.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/engine/render/render_components.h"
#include "platform/engine/render/scene_view.h"
#include "platform/engine/render/surface_shaders.h"
#include "tests/game/mission_fixture.h"

namespace {

using engine::SurfaceKind;
using gametest::MissionTest;

class LevelSurfacesTest : public MissionTest, public testing::WithParamInterface<int> {};

TEST_P(LevelSurfacesTest, EveryDrawnMeshCarriesItsKindAndEachKindIsOneProgram) {
  StartMission(GetParam());
  const engine::SceneView view = engine::GatherSceneView(runtime(), 16.0f / 9);
  std::multiset<SurfaceKind> fromMeshes;
  for (engine::MeshRenderer* mesh : runtime().FindObjectsOfType<engine::MeshRenderer>()) {
    if (mesh->isActiveAndEnabled()) fromMeshes.insert(mesh->surface);
  }
  // The figures' parts are what no mesh renderer made: one more plain item each.
  std::multiset<SurfaceKind> onItems;
  for (const engine::DrawItem& item : view.items) onItems.insert(item.surface);
  for (SurfaceKind kind : engine::AllSurfaceKinds()) {
    if (kind == SurfaceKind::Plain) {
      EXPECT_GE(onItems.count(kind), fromMeshes.count(kind));
    } else {
      EXPECT_EQ(onItems.count(kind), fromMeshes.count(kind)) << engine::SurfaceKindName(kind);
    }
  }

  const auto batches = engine::PlanLitBatches(view, true, true);
  std::set<SurfaceKind> kinds;
  size_t drawn = 0;
  for (const engine::LitBatch& batch : batches) {
    EXPECT_TRUE(kinds.insert(batch.variant.surface).second) << "one batch a kind";
    for (size_t index : batch.items) EXPECT_EQ(view.items[index].surface, batch.variant.surface);
    drawn += batch.items.size();
  }
  EXPECT_EQ(drawn, view.items.size());
  // The concrete walls, the flat gun and figures, and a floor or props of another kind.
  EXPECT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds.count(SurfaceKind::Concrete), 1u);
  EXPECT_EQ(kinds.count(SurfaceKind::Plain), 1u);
  // The gun in view draws flat: no pattern at a few centimetres.
  for (engine::MeshRenderer* mesh : runtime().FindObjectsOfType<engine::MeshRenderer>()) {
    const bool inView = mesh->object().path().rfind("CameraPivot/", 0) == 0;
    if (mesh->isActiveAndEnabled() && inView && mesh->shadow == engine::ShadowCasting::None) {
      EXPECT_EQ(mesh->surface, SurfaceKind::Plain) << mesh->object().name();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SomeLevels, LevelSurfacesTest, testing::Values(0, 5, 12, 14));

}  // namespace
