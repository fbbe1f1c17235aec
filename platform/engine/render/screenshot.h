#pragma once
// Reading back what was drawn, and writing it as a PNG.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom, alpha forced opaque
  // The pixel at (x, y) counted from the top-left; {0,0,0,0} outside.
  std::array<uint8_t, 4> At(int x, int y) const;
};

// The current GL framebuffer; call before the swap (the back buffer is undefined after it).
Pixels ReadFramebuffer(int width, int height);
// False with the reason in `error` when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const Pixels& pixels, std::string& error);

}  // namespace engine
