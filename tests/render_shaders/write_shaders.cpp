// Writes every shader the renderer builds, in both dialects, as files glslangValidator can check:
// <dir>/<name>.<core|es>.<vert|frag>.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/engine/render/shaders.h"

// Returns 2 on a wrong argument count and 1 at the first file that fails, leaving the files before
// it in place. A program named sky gives sky.core.vert and sky.core.frag, then sky.es.vert and
// sky.es.frag in the second dialect.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_shaders OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  int written = 0;
  for (const auto& [dialect, tag] : {std::pair{engine::GlslDialect::Core330, "core"}, std::pair{engine::GlslDialect::Es300, "es"}}) {
    for (const engine::ShaderProgramSource& program : engine::AllShaderSources(dialect)) {
      for (const auto& [stage, text] : {std::pair{"vert", &program.vertex}, std::pair{"frag", &program.fragment}}) {
        const std::filesystem::path file = dir / (program.name + "." + tag + "." + stage);
        std::ofstream out(file);
        out << *text;
        // A stream that failed to open stays failed through the write, so this check catches that
        // too.
        if (!out) {
          std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
          return 1;
        }
        ++written;
      }
    }
  }
  std::printf("%d shader files\n", written);
  return 0;
}
