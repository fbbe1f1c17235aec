#include "platform/window/drawable_size.h"

#include <algorithm>
#include <cmath>

namespace window {

PixelSize DrawableSizeFor(PixelSize windowPoints, float pixelRatio, float ratioCap) {
  const float ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1.0f;
  const float cap = std::isnan(ratioCap) ? 1.0f : std::max(ratioCap, 1.0f);  // infinity: no cap
  const float used = std::min(ratio, cap);
  auto side = [used](int points) {
    if (points <= 0) return 0;
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(points) * used)));
  };
  return {side(windowPoints.width), side(windowPoints.height)};
}

float CappedRenderScale(float renderScale, PixelSize drawable, PixelSize capped) {
  if (drawable.width <= 0 || drawable.height <= 0) return renderScale;
  const float share = std::min(static_cast<float>(capped.width) / static_cast<float>(drawable.width),
                               static_cast<float>(capped.height) / static_cast<float>(drawable.height));
  return renderScale * std::min(1.0f, share);
}

}  // namespace window
