// The skinned variant of the lit program: its own vertex stage, the lit fragment stage with
// SKINNED defined (the colour comes from the vertex, not a uniform).

#include "platform/engine/animation/soldier_rig.h"
#include "platform/engine/render/figure_mesh.h"
#include "platform/engine/render/shaders.h"

namespace engine {
namespace {

const char* kSkinnedVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aBones;
layout(location = 3) in vec2 aWeights;
layout(location = 4) in float aSlot;
layout(location = 5) in vec3 aColor;
layout(location = 6) in float aOwn;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uBones[MAX_BONES];
uniform vec4 uPalette[PALETTE_SIZE];
out vec3 vWorldPosition;
out vec3 vNormal;
out vec4 vColor;
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
out vec4 vShadowCoord;
#endif
void main() {
  mat4 skin = uBones[int(aBones.x + 0.5)] * aWeights.x + uBones[int(aBones.y + 0.5)] * aWeights.y;
  vec4 world = uModel * (skin * vec4(aPosition, 1.0));
  vWorldPosition = world.xyz;
  vNormal = uNormalMatrix * (mat3(skin) * aNormal);
  vColor = mix(uPalette[int(aSlot + 0.5)], vec4(aColor, 1.0), aOwn);
#ifdef SHADOWS
  vShadowCoord = uShadowMatrix * vec4(world.xyz + normalize(vNormal) * 0.15, 1.0);
#endif
  gl_Position = uViewProjection * world;
}
)";

}  // namespace

ShaderProgramSource SkinnedLitShaderSource(GlslDialect dialect, bool shadows) {
  const ShaderProgramSource lit = LitShaderSource(dialect, shadows);
  const std::string header = ShaderHeader(dialect);
  const std::string defines = "#define SKINNED 1\n#define MAX_BONES " + std::to_string(kSoldierBoneCount) +
                              "\n#define PALETTE_SIZE " + std::to_string(kFigureSlotCount) + "\n" +
                              (shadows ? "#define SHADOWS 1\n" : "");
  // The lit fragment stage after its version line, with SKINNED defined in front of its body.
  std::string fragment = lit.fragment;
  fragment.insert(header.size(), "#define SKINNED 1\n#define FIGURE_MIN_LIGHT 0.55\n");
  return {shadows ? "lit_skinned_shadows" : "lit_skinned", header + defines + kSkinnedVertex, fragment};
}

}  // namespace engine
