#pragma once
// How many pixels the game draws for a window. A high-density screen (a phone at 2.6 device
// pixels per point) would otherwise be drawn in full: six or seven times the pixels for little a
// player can see. The ratio is capped by the player's setting (`UserSettings::pixelRatioCap`) and
// the picture scaled up to the window.

namespace window {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The drawable for a window of `windowPoints` on a screen of `pixelRatio` device pixels per
// point: the screen's ratio up to `ratioCap` (below one, or not a number, reads as one; infinity
// caps nothing); a ratio
// that is not a positive number reads as one. Each side at least one pixel, unless it has none.
PixelSize DrawableSizeFor(PixelSize windowPoints, float pixelRatio, float ratioCap);

// The 3D view's share of a drawable of `drawable` pixels when no more than `capped` are wanted:
// `renderScale` times the share the cap leaves (at most 1, so a drawable within the cap is
// drawn as it is today).
float CappedRenderScale(float renderScale, PixelSize drawable, PixelSize capped);

}  // namespace window
