#pragma once
// Brief effects drawn over the scene (flashes, tracers, puffs, marks on walls) and brief lights
// of their own, as plain scene data: whoever makes effects writes them into an EffectLayer, and
// the scene view draws the live ones. Effects are unlit and see-through, drawn after everything
// solid; their lights light the scene like point lights but from a short list of their own, so
// they never take a level light's place.

#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace engine {

// At most this many effect lights light a frame; the newest win.
inline constexpr int kMaxFlashLights = 2;

enum class EffectShape {
  kGlow,    // a soft round spot facing the camera (a flash, a puff)
  kStreak,  // a soft band from `position` to `end`, turned to face the camera (a tracer)
  kMark,    // a round spot lying on a surface whose normal is `normal` (a bullet mark)
};

struct Effect {
  EffectShape shape = EffectShape::kGlow;
  Vec3 position{0, 0, 0};
  Vec3 end{0, 0, 0};
  Vec3 normal{0, 1, 0};
  float size = 0.2f;     // m across (a streak's width)
  float grow = 0;        // m the size gains over the effect's life (a puff spreading)
  Color color{1, 1, 1, 1};
  double born = 0;       // game time
  float life = 0.1f;     // s; it fades out over the last `fade` share of it
  float fade = 1;
};

struct EffectLight {
  Vec3 position{0, 0, 0};
  Vec3 color{1, 0.8f, 0.5f};  // x intensity
  float range = 6;
  double born = 0;
  float life = 0.05f;
};

class EffectLayer : public Component {
 public:
  std::vector<Effect> effects;
  std::vector<EffectLight> lights;
  // Lasting marks: a fixed ring of `markCapacity`, the oldest reused for a new one.
  std::vector<Effect> marks;
  int markCapacity = 64;

  void AddMark(const Effect& mark);
  // Drops what has run its life, so the lists hold what is live.
  void DropExpired();

  static void Describe(Describer<EffectLayer>& d);

 private:
  size_t nextMark_ = 0;
};

// How much of an effect shows at `now`: 1 while fresh, down to 0 at the end of its life; 0
// before it was born or after it ended.
float EffectStrength(const Effect& effect, double now);

}  // namespace engine
