#include "platform/engine/animation/reactions.h"

#include <algorithm>

namespace engine {

void Reactions::Play(std::string_view name, float seconds) {
  const double now = runtime().clock().time();
  // Finished reactions are dropped here, so the list stays as short as what plays.
  std::erase_if(playing_, [&](const Playing& p) { return p.name == name || now >= p.start + p.seconds; });
  playing_.push_back({std::string(name), now, std::max(seconds, 1e-3f)});
}

std::optional<float> Reactions::Progress(std::string_view name) const {
  const double now = runtime().clock().time();
  for (const Playing& p : playing_) {
    if (p.name != name) continue;
    const double t = (now - p.start) / p.seconds;
    if (t < 0 || t >= 1) return std::nullopt;
    return static_cast<float>(t);
  }
  return std::nullopt;
}

void Reactions::Describe(Describer<Reactions>&) {}

}  // namespace engine
