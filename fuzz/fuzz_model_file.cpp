// The glTF model reader on arbitrary bytes: a damaged or hostile model gives false and a reason,
// never a crash or a read outside the bytes; a mesh it returns is whole and fits the unit box.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/render/model_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::PrimitiveMesh mesh;
  std::string error;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!engine::ParseModel(bytes, "fuzz", mesh, error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) __builtin_trap();
  for (uint32_t index : mesh.indices) {
    if (index >= mesh.vertices.size()) __builtin_trap();
  }
  for (const engine::MeshVertex& v : mesh.vertices) {
    for (int i = 0; i < 3; ++i) {
      if (!(std::abs(v.position[i]) <= 0.5001f)) __builtin_trap();
    }
  }
  return 0;
}
