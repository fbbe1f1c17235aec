#pragma once
// The surface kinds' looks. Each kind is its own build of the lit program: the pattern is picked
// by a #define, so a program pays only for its own kind's arithmetic (a branch on a uniform would
// make the slow rasterisers pay for every kind at every pixel). Patterns are computed from the
// object's own position and normal in metres, with no texture files, and fade to the flat colour
// far off so distant pixels are cheap and do not shimmer. Every kind but Plain also darkens the
// foot of what it is drawn on.

#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/render/render_components.h"
#include "platform/engine/render/scene_view.h"

namespace engine {

// What one lit program is compiled for; each distinct key is its own program.
struct LitVariant {
  SurfaceKind surface = SurfaceKind::Plain;
  bool shadows = false;  // samples the sun's map
  bool skinned = false;  // the vertex stage bends the mesh by its joints (not built yet)
  auto operator<=>(const LitVariant&) const = default;
};

// Every kind in number order.
std::vector<SurfaceKind> AllSurfaceKinds();
// Lower case with underscores, as in program names: "ribbed_metal". "unknown" for no kind.
std::string_view SurfaceKindName(SurfaceKind kind);
// The program's name: "lit", "lit_planks", "lit_planks_shadows" ...
std::string LitVariantName(const LitVariant& variant);
// The #define lines the variant's stages are compiled with.
std::string LitVariantDefines(const LitVariant& variant);
// GLSL for the vertex stage: the object-space inputs the patterns read, passed on by
// SurfaceVertex(position, normal) with the (unit primitive's) position and normal.
const char* SurfaceVertexSource();
// GLSL for the fragment stage: SurfaceAlbedo(base) gives the pattern's colour at the fragment.
const char* SurfaceFragmentSource();

// The program a draw item takes: its own kind, or Plain with materials off.
LitVariant VariantFor(const DrawItem& item, bool shadows, bool materials);

// The lit draws of a frame grouped by program, in the order the programs first appear, each
// group's items in the view's order: one program switch per kind drawn.
struct LitBatch {
  LitVariant variant;
  std::vector<size_t> items;  // indices into SceneView::items
};
std::vector<LitBatch> PlanLitBatches(const SceneView& view, bool shadows, bool materials);

}  // namespace engine
