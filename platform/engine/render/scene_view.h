#pragma once
// What one frame draws, gathered from the scene without any GL: the camera's view, the lights,
// the fog and every mesh with its world matrix. The renderer and the benchmark's bare loop both
// draw from this, and tests check it headless.

#include <array>
#include <memory>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/engine/core/runtime.h"
#include "platform/engine/render/figure_mesh.h"
#include "platform/engine/render/primitive_mesh.h"
#include "platform/engine/render/render_components.h"
#include "platform/engine/render/shaders.h"

namespace engine {

struct DrawItem {
  glm::mat4 model{1.0f};
  Color color;
  PrimitiveShape shape = PrimitiveShape::Box;
  float capsuleAspect = 2;  // height over diameter, for capsules
  // A loaded model drawn in place of the shape (kept for the run by ContentModel); null: the shape.
  const PrimitiveMesh* mesh = nullptr;
  // Map: drawn into the sun's shadow map. Parts of moving figures and the view's own gun are
  // None here; figures get a blob instead.
  ShadowCasting shadow = ShadowCasting::Map;
  // Picks the lit program: the mesh renderer's kind; what the game draws of its own (figures)
  // is one flat colour.
  SurfaceKind surface = SurfaceKind::Plain;
};

// One skinned figure: where it stands, its bones' skin matrices (in the rig's size; `model`
// scales it to the figure's height), its colours and its mesh (its headgear and held gun).
struct FigureDraw {
  glm::mat4 model{1.0f};
  std::vector<glm::mat4> skin;
  std::array<Color, kFigureSlotCount> palette;
  std::shared_ptr<const SkinnedMesh> mesh;
};

// A soft dark disc on the ground under something that moves.
struct BlobShadow {
  Vec3 position{0, 0, 0};  // the feet
  float radius = 0.5f;
};

struct SkyLook {
  bool enabled = false;
  Vec3 top{0.22f, 0.42f, 0.72f};
  Vec3 horizon{0.68f, 0.78f, 0.88f};
  Vec3 ground{0.36f, 0.38f, 0.36f};
  float sunSize = 1.5f;  // degrees
};

struct LocalLight {
  Vec3 position{0, 0, 0};
  float range = 10;
  Vec3 color{1, 1, 1};  // x intensity
  bool spot = false;
  Vec3 direction{0, 0, 1};
  float cosHalfAngle = 1;
};

// One see-through effect: a unit quad (-0.5..0.5 on x and y) placed by `model`, in `color`,
// its alpha falling off towards the quad's rim (round), or towards its long edges only (a band).
struct EffectDraw {
  glm::mat4 model{1.0f};
  Color color;
  bool round = true;
};

struct SceneView {
  bool hasCamera = false;
  glm::mat4 viewProjection{1.0f};
  Vec3 cameraPosition{0, 0, 0};
  Vec3 cameraForward{0, 0, 1};
  Color background{0.35f, 0.45f, 0.6f, 1};
  float fieldOfView = 60;  // as drawn, degrees
  Vec3 ambient{0.25f, 0.25f, 0.28f};
  Vec3 sunDirection{0, -1, 0};
  Vec3 sunColor{0, 0, 0};
  std::vector<LocalLight> lights;  // nearest first, at most kMaxLocalLights
  bool fog = false;
  Vec3 fogColor{0.6f, 0.65f, 0.7f};
  float fogStart = 20, fogEnd = 120;
  SkyLook sky;
  std::vector<DrawItem> items;
  std::vector<FigureDraw> figures;
  std::vector<BlobShadow> blobs;
  // The effects' own lights (at most kMaxFlashLights, newest first) beside the level's, and the
  // effects themselves, farthest first.
  std::vector<LocalLight> flashLights;
  std::vector<EffectDraw> effects;
};

// `aspect` is width over height; `fieldOfViewOffset` is added to the main camera's field of view
// (the player's setting over the scene's default), the sum kept within [20, 150] degrees.
SceneView GatherSceneView(Runtime& runtime, float aspect, float fieldOfViewOffset = 0);

}  // namespace engine
