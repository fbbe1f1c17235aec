#pragma once
// Short one-shot reactions a figure plays over whatever its animator plays: a flinch when hit, a
// fall when it dies. They are only what is drawn: nothing here moves the object or changes any
// field of what it belongs to. A reaction is known by its name; the figure's drawing asks how far
// through one is, so clips of the same names can replace the procedural poses later.
// Game time drives them: while the game is paused a reaction holds where it is.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace engine {

inline constexpr char kFlinchReaction[] = "Flinch";
inline constexpr char kFallReaction[] = "Fall";

class Reactions : public Component {
 public:
  // Starts the reaction now for `seconds`; one already playing under that name starts over.
  void Play(std::string_view name, float seconds);
  // 0 at the start to 1 at the end of the reaction of that name under way; empty when none is.
  std::optional<float> Progress(std::string_view name) const;

  static void Describe(Describer<Reactions>& d);

 private:
  struct Playing {
    std::string name;
    double start = 0;
    float seconds = 0;
  };
  std::vector<Playing> playing_;
};

}  // namespace engine
