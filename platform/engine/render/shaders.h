#pragma once
// The renderer's shaders. One body per stage, written in the common subset of GLSL 3.30 core and
// GLSL ES 3.00, with the version line (and ES precision) put in front per dialect.

#include <string>
#include <vector>

namespace engine {

enum class GlslDialect { Core330, Es300 };

struct ShaderProgramSource {
  std::string name;  // file stem when the sources are written out for checking
  std::string vertex;
  std::string fragment;
};

// At most this many point and spot lights light a frame; the nearest to the camera win.
inline constexpr int kMaxLocalLights = 8;

// The version line (and ES precision) for a dialect.
std::string ShaderHeader(GlslDialect dialect);
struct LitVariant;
// The lit program for one surface kind; with `shadows` it darkens what the sun's map hides.
// Each is a compile-time variant, so a program pays nothing for what it is not built with.
ShaderProgramSource LitShaderSource(GlslDialect dialect, const LitVariant& variant);
// The flat-coloured (Plain) lit program.
ShaderProgramSource LitShaderSource(GlslDialect dialect, bool shadows = false);
// The lit program for skinned figures: each vertex moved by up to two of MAX_BONES bone
// matrices and coloured from the figure's palette by its slot; lit and fogged as the lit program.
ShaderProgramSource SkinnedLitShaderSource(GlslDialect dialect, bool shadows = false);
// Depth only, for the sun's shadow map.
ShaderProgramSource ShadowDepthShaderSource(GlslDialect dialect);
// One triangle over the screen at the far plane: gradient, sun disc and glow, horizon haze.
ShaderProgramSource SkyShaderSource(GlslDialect dialect);
// A soft dark disc on a flat quad, blended over the ground.
ShaderProgramSource BlobShadowShaderSource(GlslDialect dialect);
// The see-through effects: unlit quads in one colour, soft towards their rim.
ShaderProgramSource EffectShaderSource(GlslDialect dialect);
// The widgets' triangles from ImGui's draw lists: vertex colour times the font atlas.
ShaderProgramSource UiShaderSource(GlslDialect dialect);
// Every program the renderer and the UI build, for the shader check.
std::vector<ShaderProgramSource> AllShaderSources(GlslDialect dialect);

}  // namespace engine
