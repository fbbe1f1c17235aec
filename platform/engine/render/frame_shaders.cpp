// The shaders of the passes round the lit meshes: the sun's depth map, the sky and the blob
// shadows. Same subset of GLSL 330 core and ES 300 as the lit program.

#include "platform/engine/render/shaders.h"

namespace engine {
namespace {

const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * (uModel * vec4(aPosition, 1.0)); }
)";

const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Drawn after the opaque meshes with depth LEQUAL at the far plane, so only pixels nothing
// covered are shaded.
// The far plane's point under each corner, before the divide: it is linear across the screen,
// so interpolated it is exact, and the fragments skip a matrix product each.
const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec4 vFar;
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  vFar = uInverseViewProjection * vec4(corner, 1.0, 1.0);
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec4 vFar;
uniform vec3 uCameraPosition;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uHaze;          // the fog's colour (the horizon's without fog)
uniform vec3 uSunDirection;  // the way the light travels
uniform vec3 uSunColor;
uniform float uSunCos;       // cosine of the disc's half angle
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w - uCameraPosition);
  float up = dir.y;
  vec3 above = mix(uHorizon, uTop, sqrt(clamp(up, 0.0, 1.0)));
  vec3 below = mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
  vec3 colour = mix(below, above, step(0.0, up));
  // Haze: thickest at the horizon, where distant fogged ground meets the sky.
  colour = mix(colour, uHaze, exp(-abs(up) * 14.0) * 0.85);
  float toSun = dot(dir, -uSunDirection);
  vec3 sun = uSunColor / max(max(uSunColor.r, max(uSunColor.g, uSunColor.b)), 1e-4);
  // Powers by squaring: t^48 and t^6 without pow's log and exp.
  float t = max(toSun, 0.0), t2 = t * t, t4 = t2 * t2, t16 = t4 * t4 * t4 * t4, t32 = t16 * t16;
  float glow = t32 * t16 * 0.45 + t4 * t2 * 0.12;
  float disc = smoothstep(uSunCos - 0.00005, uSunCos + 0.00005, toSun);
  colour += sun * glow * step(0.0, up + 0.02);
  colour = mix(colour, vec3(1.0, 0.98, 0.9) * max(sun, vec3(0.9)), disc * step(-0.01, up));
  fragColor = vec4(colour, 1.0);
}
)";

const char* kBlobVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec2 vLocal;
void main() {
  vLocal = aPosition.xz * 2.0;  // the unit plane's corners at +-1
  gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

const char* kBlobFragment = R"(
in vec2 vLocal;
uniform float uStrength;
out vec4 fragColor;
void main() {
  float r2 = clamp(dot(vLocal, vLocal), 0.0, 1.0);
  float a = (1.0 - r2) * (1.0 - r2) * uStrength;
  fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

}  // namespace

ShaderProgramSource ShadowDepthShaderSource(GlslDialect dialect) {
  const std::string h = ShaderHeader(dialect);
  return {"shadow_depth", h + kDepthVertex, h + kDepthFragment};
}

ShaderProgramSource SkyShaderSource(GlslDialect dialect) {
  const std::string h = ShaderHeader(dialect);
  return {"sky", h + kSkyVertex, h + kSkyFragment};
}

ShaderProgramSource BlobShadowShaderSource(GlslDialect dialect) {
  const std::string h = ShaderHeader(dialect);
  return {"blob_shadow", h + kBlobVertex, h + kBlobFragment};
}

}  // namespace engine
