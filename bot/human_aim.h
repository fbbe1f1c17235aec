#pragma once
// A person's hand and eye for the bot's human profile: one settings table, and the aim that
// obeys it. It reacts to a new figure only after a reaction drawn for that figure, turns no
// faster than a wrist can and slows as the crosshair closes in, and its aim is off by an error
// that grows with distance and the target's speed. It knows nothing of the scene: the caller
// tells it how far off the view is and how far and fast the figure is.

#include <cstdint>
#include <random>

namespace bot {

// What of a person each figure models.
struct HumanProfile {
  // Seeing a new figure to the first move of the hand: a person's simple reaction time to
  // something appearing on screen, drawn per figure.
  float reactionMinSeconds = 0.25f;
  float reactionMaxSeconds = 0.45f;
  // The fastest sweep of a wrist on a mouse: a flick across a quarter of a turn takes a third
  // of a second or more.
  float maxTurnDegreesPerSecond = 300;
  // The hand slows as the crosshair nears the target: it closes the rest over about this long.
  float easeSeconds = 0.12f;
  // The smallest error of a steady hand at a still figure: down the sights, and from the hip.
  float aimedErrorDegrees = 1.0f;
  float hipErrorDegrees = 3.0f;
  // Far figures are small and their edges blur: the error grows per metre of distance.
  float errorDegreesPerMetre = 0.02f;
  // Leading a moving figure is guesswork: the error grows per m/s of its speed.
  float errorDegreesPerSpeed = 0.6f;
  // The eye follows a moving figure a little late: the aim point trails it by this long.
  float trackingLagSeconds = 0.15f;
  // Where a soldier was last seen is kept in mind this long.
  float memorySeconds = 4;
  // Smaller than this (pixels tall at 1280x720) a figure goes unnoticed.
  float minFigurePixels = 6;
};

inline constexpr HumanProfile kHumanProfile{};

class HumanAim {
 public:
  HumanAim(const HumanProfile& profile, uint64_t seed);

  // A figure came into view that was not the one aimed at: a new reaction is drawn.
  void NewFigure();
  // The reaction drawn for the current figure (s).
  float reaction() const { return reaction_; }
  // Seconds since the current figure was noticed.
  float sinceNoticed() const { return sinceNoticed_; }
  bool reacted() const { return sinceNoticed_ >= reaction_; }

  struct Turn {
    float yaw = 0;    // degrees to turn this frame, signed as the error
    float pitch = 0;
  };
  // This frame's turn towards a point `yawError` and `pitchError` degrees off the view, over
  // `dt` seconds: nothing before the reaction, then an eased turn never faster than the limit.
  Turn Step(float yawError, float pitchError, float dt);

  // The error (degrees, each way) of a shot at a figure `distance` metres off moving at
  // `speed` m/s, down the sights or from the hip.
  float ErrorDegrees(bool aimed, float distance, float speed) const;
  // One drawn error within that bound, sideways and up or down (degrees).
  void DrawError(bool aimed, float distance, float speed, float& yaw, float& pitch);

  const HumanProfile& profile() const { return profile_; }

 private:
  HumanProfile profile_;
  std::mt19937_64 random_;
  float reaction_ = 0;
  float sinceNoticed_ = 0;
};

}  // namespace bot
