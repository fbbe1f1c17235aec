#include "platform/engine/render/effect_layer.h"

#include <algorithm>

namespace engine {

float EffectStrength(const Effect& effect, double now) {
  const double age = now - effect.born;
  if (age < 0 || age >= effect.life) return 0;
  const double fadeFrom = effect.life * (1 - std::clamp(effect.fade, 0.0f, 1.0f));
  if (age <= fadeFrom) return 1;
  return static_cast<float>(1 - (age - fadeFrom) / (effect.life - fadeFrom));
}

void EffectLayer::DropExpired() {
  const double now = runtime().clock().time();
  std::erase_if(effects, [&](const Effect& e) { return now >= e.born + e.life; });
  std::erase_if(lights, [&](const EffectLight& l) { return now >= l.born + l.life; });
}

void EffectLayer::AddMark(const Effect& mark) {
  const size_t capacity = static_cast<size_t>(std::max(1, markCapacity));
  if (marks.size() < capacity) {
    marks.push_back(mark);
    return;
  }
  if (marks.size() > capacity) marks.resize(capacity);
  marks[nextMark_ % capacity] = mark;
  nextMark_ = (nextMark_ + 1) % capacity;
}

void EffectLayer::Describe(Describer<EffectLayer>& d) { d.Field("markCapacity", &EffectLayer::markCapacity); }

}  // namespace engine
