#pragma once
// The music a scene wants: the menu track on the screens, a battle track chosen by level in a
// mission. It hands its choice to the sound singleton's background source (the one music source),
// which keeps playing across scenes; a scene asking for the track already playing changes nothing.

#include <vector>

#include "platform/engine/audio/audio_source.h"

namespace game {

class SceneMusic : public engine::Component {
 public:
  // Scene settings.
  engine::AudioClipRef track;                    // the scene's track when levelTracks is empty
  std::vector<engine::AudioClipRef> levelTracks;  // by the saved level number, in turn

  // What this scene asks for now.
  const engine::AudioClipRef& Choice() const;

  static void Describe(engine::Describer<SceneMusic>& d);

 protected:
  void OnStarted() override;
};

}  // namespace game
