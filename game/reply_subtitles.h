#pragma once
// Subtitles for the allies' spoken replies: while a reply clip actually sounds on an ally's voice
// ("Following you", "Holding here", "Moving"), the line shows for the clip's length, and the
// music ducks under it. Nothing shows when no clip plays (an order answered by silence, a clip
// that did not load) or when the player turned subtitles off.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/engine/core/component.h"
#include "platform/engine/core/reflection.h"

namespace game {

class ReplySubtitles : public engine::Component {
 public:
  // Scene settings: the object shown with its Label's text (usually hidden).
  engine::Ref<engine::SceneObject> line;

  // The text showing now; empty when none.
  const std::string& showing() const { return showing_; }

  static void Describe(engine::Describer<ReplySubtitles>& d);

 protected:
  void OnLateUpdate() override;

 private:
  void Show(const std::string& text, double seconds);

  // Voices sounding on each ally's vocal source, by the source's id (generational: a new source
  // never inherits a gone one's count).
  std::unordered_map<uint64_t, int> voices_;
  std::string showing_;
  double until_ = 0;
};

}  // namespace game
