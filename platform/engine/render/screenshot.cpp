#include "platform/engine/render/screenshot.h"

#include <stb_image_write.h>

#include <cstring>

#include "platform/engine/base/regular_file.h"
#include "platform/engine/render/gl.h"

namespace engine {

std::array<uint8_t, 4> Pixels::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Pixels ReadFramebuffer(int width, int height) {
  Pixels p;
  p.width = width;
  p.height = height;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL's rows start at the bottom; files and tests count from the top.
  p.rgba.resize(bottomUp.size());
  for (int y = 0; y < height; ++y) {
    std::memcpy(&p.rgba[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(height - 1 - y) * row], row);
  }
  // The UI's blending leaves destination alpha as it found it, which some configs keep below 1.
  for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

bool WritePng(const std::filesystem::path& path, const Pixels& pixels, std::string& error) {
  if (pixels.width <= 0 || pixels.height <= 0) {
    error = "nothing to write to " + path.string();
    return false;
  }
  // Encoded in memory and written by the game's own writer, so a named pipe or a device at the
  // path is refused rather than waited on.
  std::string png;
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4)) {
    error = "cannot encode the screenshot for " + path.string();
    return false;
  }
  std::string problem;
  if (!ReplaceRegularFile(path, png, ".tmp", problem)) {
    error = "cannot write the screenshot: " + problem;
    return false;
  }
  return true;
}

}  // namespace engine
