#include "platform/engine/render/surface_shaders.h"

namespace engine {
namespace {

// The object-space inputs, in metres: the unit primitive's position times the object's size
// along its own axes (the lengths of the model matrix's columns), so a pattern keeps its scale on
// a crate of any size and turns with it.
const char* kSurfaceVertex = R"(
#ifdef SURFACE_PATTERN
out vec3 vLocal;        // metres from the object's centre, along its own axes
out vec3 vLocalNormal;  // the primitive's normal, along the same axes
out vec3 vHalfSize;     // half the object's size, metres
void SurfaceVertex(vec3 position, vec3 normal) {
  vec3 size = vec3(length(uModel[0].xyz), length(uModel[1].xyz), length(uModel[2].xyz));
  vLocal = position * size;
  vLocalNormal = normal;
  vHalfSize = size * 0.5;
}
#else
void SurfaceVertex(vec3 position, vec3 normal) {}
#endif
)";

// Cheap on purpose: a hash without sin, a value noise of four hashes, at most two noises a kind,
// no loops. `px` is the metres one pixel spans there; a line or a cell fades to its average as
// pixels grow past it, so distant joints and ribs do not crawl. Derivatives are taken before the
// distance test, outside any branch.
const char* kSurfaceFragment = R"(
#ifdef SURFACE_PATTERN
in vec3 vLocal;
in vec3 vLocalNormal;
in vec3 vHalfSize;
const float kDetailNear = 24.0;  // metres: full pattern up to here
const float kDetailFar = 42.0;   // flat colour from here on

float Hash21(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float ValueNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = Hash21(i), b = Hash21(i + vec2(1.0, 0.0));
  float c = Hash21(i + vec2(0.0, 1.0)), d = Hash21(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// The face's own two axes: a box's top shows x and z, its sides the horizontal axis and y.
vec2 FaceCoords(vec3 p, vec3 n) {
  vec3 a = abs(n);
  return a.y > max(a.x, a.z) ? p.xz : (a.x > a.z ? p.zy : p.xy);
}

// Which face: a number per side, so each side gets its own tones.
float FaceSeed(vec3 n) { return dot(step(vec3(0.5), n), vec3(1.0, 2.0, 3.0)) + dot(step(vec3(0.5), -n), vec3(4.0, 5.0, 6.0)); }

// 1 where the pattern is sharp, 0 where a pixel covers a good part of a cell `cell` metres wide.
float Sharp(float cell, float px) { return 1.0 - smoothstep(cell * 0.12, cell * 0.45, px); }

// Coverage of a line `width` metres either side of `d` = 0, box-filtered over a pixel.
float Line(float d, float width, float px) { return clamp((width - abs(d)) / max(px, 1e-4) + 0.5, 0.0, 1.0); }

// Metres to the nearest multiple of `period`.
float ToGrid(float x, float period) { return (fract(x / period + 0.5) - 0.5) * period; }

// Metres to the face's nearest edge.
float EdgeDistance(vec2 uv, vec2 halfSize) { return min(halfSize.x - abs(uv.x), halfSize.y - abs(uv.y)); }

vec3 Pattern(vec3 base, float px) {
  vec2 uv = FaceCoords(vLocal, vLocalNormal);
  vec2 halfSize = FaceCoords(vHalfSize, vLocalNormal);
  float seed = FaceSeed(vLocalNormal);
  vec3 c = base;
#if defined(SURFACE_GROUND)
  // Earth: broad patches of darker and lighter soil, trodden lighter in places.
  vec2 p = vWorldPosition.xz;
  float patches = ValueNoise(p * 0.21);
  float wear = ValueNoise(p * 1.3 + 17.0);
  c = base * (0.84 + 0.32 * patches);
  c *= mix(1.0, 0.9 + 0.2 * wear, Sharp(0.75, px));
#elif defined(SURFACE_GRASS)
  // Grass: greener and drier patches, tufts up close.
  vec2 p = vWorldPosition.xz;
  float patches = ValueNoise(p * 0.23);
  float tufts = ValueNoise(p * 2.9);
  c = base * (0.8 + 0.4 * patches);
  c = mix(c, base * vec3(1.3, 1.2, 0.7), smoothstep(0.62, 0.9, patches) * 0.6);
  c *= 1.0 + (tufts - 0.5) * 0.3 * Sharp(0.35, px);
#elif defined(SURFACE_CONCRETE)
  // Cast panels 1.5 x 1.2 m, each its own grey, with dark joints and faint stains.
  vec2 cell = vec2(1.5, 1.2);
  vec2 id = floor(uv / cell + 0.5);
  float sharp = Sharp(1.2, px);
  c = base * (1.0 + (Hash21(id + seed * 7.1) - 0.5) * 0.16 * sharp);
  c *= 0.92 + 0.14 * ValueNoise(uv * 0.8 + seed);
  float joint = max(Line(ToGrid(uv.x, cell.x), 0.012, px), Line(ToGrid(uv.y, cell.y), 0.012, px));
  c *= 1.0 - 0.4 * joint * sharp;
#elif defined(SURFACE_METAL)
  // Bare metal: faint streaks along the face.
  c = base * (1.0 + 0.2 * (ValueNoise(uv * vec2(0.7, 5.0) + seed) - 0.5) * Sharp(0.3, px));
#elif defined(SURFACE_WOOD)
  // Wood: grain running up the trunk or along the beam.
  float grain = ValueNoise(vec2(uv.x * 10.0, uv.y * 0.9) + seed);
  c = base * (0.84 + 0.32 * grain * Sharp(0.15, px) + 0.16 * (1.0 - Sharp(0.15, px)));
#elif defined(SURFACE_PAVING)
  // Slabs 0.9 x 0.6 m in a running bond, each its own tone, with dark joints.
  vec2 q = uv / vec2(0.9, 0.6);
  q.x += 0.5 * mod(floor(q.y), 2.0);
  vec2 id = floor(q);
  vec2 f = fract(q);
  float sharp = Sharp(0.6, px);
  c = base * (1.0 + (Hash21(id) - 0.5) * 0.22 * sharp);
  float d = min(min(f.x, 1.0 - f.x) * 0.9, min(f.y, 1.0 - f.y) * 0.6);
  c *= 1.0 - 0.45 * Line(d, 0.014, px) * sharp;
#elif defined(SURFACE_PLANKS)
  // Boards 15 cm high with gaps, each its own tone and grain, in a frame round the face.
  float sharp = Sharp(0.15, px);
  float board = floor(uv.y / 0.15);
  float grain = ValueNoise(vec2(uv.x * 1.6, uv.y * 22.0) + seed);
  c = base * (1.0 + ((Hash21(vec2(board, seed)) - 0.5) * 0.26 + (grain - 0.5) * 0.22) * sharp);
  c *= 1.0 - 0.5 * Line(ToGrid(uv.y, 0.15), 0.007, px) * sharp;
  float edge = EdgeDistance(uv, halfSize);
  float frame = Line(edge, 0.1, px) * step(0.3, min(halfSize.x, halfSize.y));
  c = mix(c, base * 0.86, frame * Sharp(0.1, px));
  c *= 1.0 - 0.4 * Line(edge - 0.1, 0.008, px) * sharp;
#elif defined(SURFACE_RIBBED_METAL)
  // Corrugated sheet: ribs every 28 cm shading light and dark, corner posts, a little dirt.
  float sharp = Sharp(0.28, px);
  float rib = sin(uv.x * 22.44);
  float side = 1.0 - step(0.5, abs(vLocalNormal.y));
  c = base * (1.0 + rib * 0.16 * sharp * side);
  float edge = EdgeDistance(uv, halfSize);
  c *= 1.0 - 0.22 * Line(edge, 0.12, px) * step(0.5, min(halfSize.x, halfSize.y));
  c *= 0.9 + 0.16 * ValueNoise(uv * vec2(0.6, 1.4) + seed);
#elif defined(SURFACE_SANDBAGS)
  // Bags 55 x 25 cm laid in courses, each swelling to its middle.
  vec2 q = uv / vec2(0.55, 0.25);
  q.x += 0.5 * mod(floor(q.y), 2.0);
  vec2 id = floor(q);
  vec2 f = fract(q) - 0.5;
  float sharp = Sharp(0.25, px);
  float fx = f.x * f.x * 4.0;
  // Averages about one over a bag, so the wall keeps its colour from afar.
  float swell = 1.22 - 0.4 * fx * fx - 0.5 * f.y * f.y * 4.0;
  c = base * (1.0 + (Hash21(id + seed) - 0.5) * 0.2 * sharp);
  c *= mix(0.97, swell, sharp);
#elif defined(SURFACE_PAINTED_METAL)
  // Paint worn through to grey metal along the edges, in patches.
  float edge = EdgeDistance(uv, halfSize);
  float patches = ValueNoise(uv * 5.0 + seed);
  float worn = (1.0 - smoothstep(0.03, 0.16, edge)) * smoothstep(0.3, 0.6, patches);
  c = base * (0.94 + 0.12 * ValueNoise(uv * 0.45 + seed * 3.0));
  c = mix(c, vec3(0.46, 0.46, 0.45), worn * Sharp(0.08, px));
#elif defined(SURFACE_CAMO_WOODLAND) || defined(SURFACE_CAMO_DESERT)
  // Blotches of three colours over the base, and a fourth in smaller spots.
#if defined(SURFACE_CAMO_WOODLAND)
  vec3 second = vec3(0.20, 0.24, 0.13), third = vec3(0.33, 0.25, 0.15), fourth = vec3(0.07, 0.07, 0.06);
#else
  vec3 second = vec3(0.74, 0.63, 0.45), third = vec3(0.56, 0.45, 0.31), fourth = vec3(0.40, 0.31, 0.21);
#endif
  float large = ValueNoise(uv * 1.1 + seed * 5.3);
  float small = ValueNoise(uv * 2.3 + 11.0 + seed);
  float soft = 0.02 + px * 1.5;
  c = mix(c, second, smoothstep(0.52 - soft, 0.52 + soft, large));
  c = mix(c, third, smoothstep(0.6 - soft, 0.6 + soft, (1.0 - large) * 0.55 + (1.0 - small) * 0.45));
  c = mix(c, fourth, smoothstep(0.72 - soft, 0.72 + soft, small) * 0.9);
#endif
  return c;
}

// The foot of a thing darker, as the ground round it hides part of the sky: on the sides, up to
// 60 cm (or its height, for low things) above its base.
float FootShade() {
  float height = vLocal.y + vHalfSize.y;
  float reach = min(0.6, vHalfSize.y * 1.6);
  float side = 1.0 - abs(vLocalNormal.y);
  return 1.0 - 0.42 * side * (1.0 - smoothstep(0.0, reach, height));
}

vec3 SurfaceAlbedo(vec3 base) {
  vec3 dpx = dFdx(vWorldPosition), dpy = dFdy(vWorldPosition);
  float px = sqrt(max(dot(dpx, dpx), dot(dpy, dpy)));
  float eyeDistance = length(vWorldPosition - uCameraPosition);
  float detail = 1.0 - smoothstep(kDetailNear, kDetailFar, eyeDistance);
  vec3 c = base;
  // Only where some pattern shows: far pixels skip the arithmetic.
  if (detail > 0.0) c = mix(base, Pattern(base, px), detail);
  return c * FootShade();
}
#else
vec3 SurfaceAlbedo(vec3 base) { return base; }
#endif
)";

std::string_view DefineName(SurfaceKind kind) {
  switch (kind) {
    case SurfaceKind::Ground: return "SURFACE_GROUND";
    case SurfaceKind::Grass: return "SURFACE_GRASS";
    case SurfaceKind::Concrete: return "SURFACE_CONCRETE";
    case SurfaceKind::Metal: return "SURFACE_METAL";
    case SurfaceKind::Wood: return "SURFACE_WOOD";
    case SurfaceKind::Paving: return "SURFACE_PAVING";
    case SurfaceKind::Planks: return "SURFACE_PLANKS";
    case SurfaceKind::RibbedMetal: return "SURFACE_RIBBED_METAL";
    case SurfaceKind::Sandbags: return "SURFACE_SANDBAGS";
    case SurfaceKind::PaintedMetal: return "SURFACE_PAINTED_METAL";
    case SurfaceKind::CamoWoodland: return "SURFACE_CAMO_WOODLAND";
    case SurfaceKind::CamoDesert: return "SURFACE_CAMO_DESERT";
    case SurfaceKind::Plain: return "SURFACE_PLAIN";
  }
  return "SURFACE_PLAIN";
}

bool Known(SurfaceKind kind) {
  const int n = static_cast<int>(kind);
  return n >= 0 && n < kSurfaceKindCount;
}

}  // namespace

std::vector<SurfaceKind> AllSurfaceKinds() {
  std::vector<SurfaceKind> kinds;
  for (int n = 0; n < kSurfaceKindCount; ++n) kinds.push_back(static_cast<SurfaceKind>(n));
  return kinds;
}

std::string_view SurfaceKindName(SurfaceKind kind) {
  switch (kind) {
    case SurfaceKind::Ground: return "ground";
    case SurfaceKind::Grass: return "grass";
    case SurfaceKind::Concrete: return "concrete";
    case SurfaceKind::Metal: return "metal";
    case SurfaceKind::Wood: return "wood";
    case SurfaceKind::Paving: return "paving";
    case SurfaceKind::Planks: return "planks";
    case SurfaceKind::RibbedMetal: return "ribbed_metal";
    case SurfaceKind::Sandbags: return "sandbags";
    case SurfaceKind::PaintedMetal: return "painted_metal";
    case SurfaceKind::CamoWoodland: return "camo_woodland";
    case SurfaceKind::CamoDesert: return "camo_desert";
    case SurfaceKind::Plain: return "plain";
  }
  return "unknown";
}

std::string LitVariantName(const LitVariant& variant) {
  std::string name = "lit";
  if (variant.surface != SurfaceKind::Plain) name += "_" + std::string(SurfaceKindName(variant.surface));
  if (variant.shadows) name += "_shadows";
  if (variant.skinned) name += "_skinned";
  return name;
}

std::string LitVariantDefines(const LitVariant& variant) {
  std::string defines = "#define " + std::string(DefineName(variant.surface)) + " 1\n";
  if (variant.surface != SurfaceKind::Plain) defines += "#define SURFACE_PATTERN 1\n";
  if (variant.shadows) defines += "#define SHADOWS 1\n";
  if (variant.skinned) defines += "#define SKINNED 1\n";
  return defines;
}

const char* SurfaceVertexSource() { return kSurfaceVertex; }
const char* SurfaceFragmentSource() { return kSurfaceFragment; }

LitVariant VariantFor(const DrawItem& item, bool shadows, bool materials) {
  LitVariant variant;
  variant.shadows = shadows;
  // A number no kind has (a hand-edited scene) draws flat rather than with no program.
  variant.surface = materials && Known(item.surface) ? item.surface : SurfaceKind::Plain;
  return variant;
}

std::vector<LitBatch> PlanLitBatches(const SceneView& view, bool shadows, bool materials) {
  std::vector<LitBatch> batches;
  for (size_t i = 0; i < view.items.size(); ++i) {
    const LitVariant variant = VariantFor(view.items[i], shadows, materials);
    auto batch = batches.begin();
    while (batch != batches.end() && batch->variant != variant) ++batch;
    if (batch == batches.end()) batch = batches.insert(batches.end(), LitBatch{variant, {}});
    batch->items.push_back(i);
  }
  return batches;
}

}  // namespace engine
