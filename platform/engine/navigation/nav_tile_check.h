#pragma once
// Checks a Detour tile read from disk before Detour sees it. Detour trusts a tile completely: its
// counts lay out the arrays and its indices are followed without a bound, so a tile whose bytes
// were damaged (or made up) with a matching checksum would have Detour read outside the tile.
// Internal to the navigation module.

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// Empty when the header's counts add up to exactly the bytes given and every index in the tile
// (polygon vertices and neighbours, links, detail meshes with their vertices and triangles, the
// bounding-volume tree, off-mesh connections) points inside its array; otherwise the first fault.
std::string CheckNavTile(std::span<const std::uint8_t> tile);

}  // namespace engine
