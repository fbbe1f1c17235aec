#include "platform/engine/render/shaders.h"

#include "platform/engine/render/effect_layer.h"
#include "platform/engine/render/surface_shaders.h"

namespace engine {
namespace {

std::string Header(GlslDialect dialect) {
  // GLSL ES gives fragment shaders no default float precision, so the body's plain floats would
  // not compile without this line. The version directive must stay first.
  if (dialect == GlslDialect::Es300) return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
  return "#version 330 core\n";
}

const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorldPosition;
out vec3 vNormal;
#ifdef SHADOWS
uniform mat4 uShadowMatrix;  // world to the map's texture space
out vec4 vShadowCoord;
#endif
)";

const char* kLitVertexMain = R"(
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorldPosition = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  SurfaceVertex(aPosition, aNormal);
#ifdef SHADOWS
  // Pushed along the normal by about one and a half of the map's texels (9 cm), so a face
  // does not shadow itself in speckles.
  vShadowCoord = uShadowMatrix * vec4(world.xyz + normalize(vNormal) * 0.15, 1.0);
#endif
  gl_Position = uViewProjection * world;
}
)";

// Lambert lighting: ambient, one directional light and up to MAX_LIGHTS point or spot lights
// with a smooth fall-off to zero at their range; then linear distance fog.
const char* kLitFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
#ifdef SKINNED
in vec4 vColor;  // the figure's palette colour of the vertex
#define BASE_COLOR vColor
#else
uniform vec4 uColor;
#define BASE_COLOR uColor
#endif
uniform vec3 uAmbient;
uniform vec3 uSunDirection;  // the way the light travels
uniform vec3 uSunColor;      // colour x intensity; zero when there is no sun
uniform int uLightCount;
uniform vec4 uLightPosition[MAX_LIGHTS];   // xyz, w = range
uniform vec4 uLightColor[MAX_LIGHTS];      // rgb x intensity, w = 1 spot / 0 point
uniform vec4 uLightDirection[MAX_LIGHTS];  // xyz the way the spot points, w = cos of half angle
uniform int uFlashCount;                   // the effects' own point lights, beside the level's
uniform vec4 uFlashPosition[MAX_FLASHES];  // xyz, w = range
uniform vec3 uFlashColor[MAX_FLASHES];     // rgb x intensity
uniform vec3 uCameraPosition;
uniform vec4 uFogColor;   // rgb, w = 1 when fog is on
uniform vec2 uFogRange;   // start, end in metres
#ifdef SHADOWS
uniform highp sampler2DShadow uShadowMap;
in vec4 vShadowCoord;
// One filtered tap; outside the map's square, in the sun.
float SunVisibility() {
  vec3 c = vShadowCoord.xyz / vShadowCoord.w;
  vec3 inside = step(vec3(0.0), c) * step(c, vec3(1.0));
  float tap = texture(uShadowMap, c);
  return mix(1.0, tap, inside.x * inside.y * inside.z);
}
#else
float SunVisibility() { return 1.0; }
#endif
)";

// Then the surface's pattern (SurfaceAlbedo), then the lighting.
const char* kLitFragmentMain = R"(
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0) * SunVisibility();
  for (int i = 0; i < MAX_LIGHTS; ++i) {
    if (i >= uLightCount) break;
    vec3 toLight = uLightPosition[i].xyz - vWorldPosition;
    float dist = length(toLight);
    vec3 l = toLight / max(dist, 1e-4);
    float x = clamp(dist / max(uLightPosition[i].w, 1e-4), 0.0, 1.0);
    float falloff = (1.0 - x * x) * (1.0 - x * x);
    if (uLightColor[i].w > 0.5) {
      float cosAngle = dot(-l, normalize(uLightDirection[i].xyz));
      float edge = uLightDirection[i].w;
      falloff *= smoothstep(edge, edge + (1.0 - edge) * 0.2 + 1e-4, cosAngle);
    }
    light += uLightColor[i].rgb * falloff * max(dot(n, l), 0.0);
  }
  for (int i = 0; i < MAX_FLASHES; ++i) {
    if (i >= uFlashCount) break;
    vec3 toFlash = uFlashPosition[i].xyz - vWorldPosition;
    float dist = length(toFlash);
    float x = clamp(dist / max(uFlashPosition[i].w, 1e-4), 0.0, 1.0);
    float falloff = (1.0 - x * x) * (1.0 - x * x);
    light += uFlashColor[i] * falloff * max(dot(n, toFlash / max(dist, 1e-4)), 0.0);
  }
#ifdef SKINNED
  // Figures never sink below a floor of light, so a side's colours still read at night.
  light = max(light, vec3(FIGURE_MIN_LIGHT));
#endif
  vec3 colour = SurfaceAlbedo(BASE_COLOR.rgb) * light;
  if (uFogColor.w > 0.5) {
    float d = length(vWorldPosition - uCameraPosition);
    float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
    colour = mix(colour, uFogColor.rgb, f);
  }
  fragColor = vec4(colour, BASE_COLOR.a);
}
)";

const char* kEffectVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec2 vQuad;
void main() {
  vQuad = aPosition.xy * 2.0;
  gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

// Round: alpha falls off to the circle's rim (nothing outside it); a band: across it only.
const char* kEffectFragment = R"(
in vec2 vQuad;
uniform vec4 uColor;
uniform int uRound;
out vec4 fragColor;
void main() {
  float r2 = uRound == 1 ? dot(vQuad, vQuad) : vQuad.x * vQuad.x;
  if (r2 >= 1.0) discard;
  fragColor = vec4(uColor.rgb, uColor.a * (1.0 - r2));
}
)";

// The widgets: ImGui's vertices (pixel position, atlas coordinate, colour) through a pixel to
// clip space matrix, coloured by the vertex times the atlas (white where a shape has no glyph).
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uAtlas, vUv);
}
)";

}  // namespace

std::string ShaderHeader(GlslDialect dialect) { return Header(dialect); }

ShaderProgramSource LitShaderSource(GlslDialect dialect, const LitVariant& variant) {
  const std::string header = Header(dialect) + "#define MAX_LIGHTS " + std::to_string(kMaxLocalLights) + "\n" +
                             "#define MAX_FLASHES " + std::to_string(kMaxFlashLights) + "\n" +
                             LitVariantDefines(variant);
  return {LitVariantName(variant), header + kLitVertex + SurfaceVertexSource() + kLitVertexMain,
          header + kLitFragment + SurfaceFragmentSource() + kLitFragmentMain};
}

ShaderProgramSource LitShaderSource(GlslDialect dialect, bool shadows) {
  return LitShaderSource(dialect, LitVariant{SurfaceKind::Plain, shadows, false});
}

ShaderProgramSource EffectShaderSource(GlslDialect dialect) {
  const std::string header = Header(dialect);
  return {"effect", header + kEffectVertex, header + kEffectFragment};
}

ShaderProgramSource UiShaderSource(GlslDialect dialect) {
  const std::string header = Header(dialect);
  return {"ui", header + kUiVertex, header + kUiFragment};
}

std::vector<ShaderProgramSource> AllShaderSources(GlslDialect dialect) {
  std::vector<ShaderProgramSource> all;
  // Every surface kind, with and without the sun's map and the figures' skinned pair.
  for (SurfaceKind surface : AllSurfaceKinds()) {
    for (bool shadows : {false, true}) all.push_back(LitShaderSource(dialect, LitVariant{surface, shadows, false}));
  }
  for (auto& source : {ShadowDepthShaderSource(dialect), SkyShaderSource(dialect), BlobShadowShaderSource(dialect),
                       EffectShaderSource(dialect), UiShaderSource(dialect), SkinnedLitShaderSource(dialect, false),
                       SkinnedLitShaderSource(dialect, true)}) {
    all.push_back(source);
  }
  return all;
}

}  // namespace engine
