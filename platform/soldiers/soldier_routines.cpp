// The soldier's behaviour over time: watching, fighting, engaging. Each routine reads as what
// the soldier does; what it sees and hears this frame comes from SoldierAI::Sense, which runs
// in the frame's update, before the routines.

#include "platform/engine/core/routine.h"
#include "platform/soldiers/soldier_ai.h"

namespace soldiers {
namespace {

// How fast (degrees/s) a soldier that lost the player turns on the spot, looking for it.
constexpr float kSearchTurnSpeed = 60.0f;
// A guard this close (m) to its post stands at it.
constexpr float kAtPost = 1.0f;

}  // namespace

engine::Routine SoldierAI::Live() {
  while (true) {
    const engine::RoutineHandle watch = StartRoutine(Watch());
    co_await watch;
    const engine::RoutineHandle fight = StartRoutine(Fight());
    co_await fight;
    // A fight that ends at once (the player already down) must not spin the loop in one frame.
    co_await engine::NextFrame();
  }
}

engine::Routine SoldierAI::Watch() {
  engaging = false;
  if (waypoints.empty()) {
    // Guard: back to the post, then stand there facing the way it was placed.
    MoveTo(post_, walkSpeed);
    while (!alerted) {
      if (Arrived() && engine::Distance(transform().position(), post_) < kAtPost) {
        const float turn = turnSpeed * runtime().clock().deltaTime();
        transform().SetRotation(engine::RotateTowards(transform().rotation(), postFacing_, turn));
      }
      co_await engine::NextFrame();
    }
    co_return;
  }

  // Patrol: from waypoint to waypoint, round and round, pausing at each.
  while (!alerted) {
    const engine::SceneObject* point = waypoints[nextWaypoint_ % waypoints.size()].get();
    nextWaypoint_ = (nextWaypoint_ + 1) % waypoints.size();
    if (point) {
      // Turn to the next point first, then walk there: nobody patrols backwards.
      const engine::Vec3 goal = point->transform().position();
      while (!alerted && !Faces(goal)) {
        TurnTowards(goal, runtime().clock().deltaTime());
        co_await engine::NextFrame();
      }
      if (alerted) break;
      MoveTo(goal, walkSpeed);
    }
    co_await engine::NextFrame();
    while (!alerted && !Arrived()) co_await engine::NextFrame();

    const float pauseEnds = Now() + waypointPause;
    while (!alerted && Now() < pauseEnds) co_await engine::NextFrame();
  }
}

engine::Routine SoldierAI::Fight() {
  while (alerted && !PlayerDown()) {
    // In view and in range: stand and fire until that changes.
    if (PlayerInFireRange()) {
      const engine::RoutineHandle engage = StartRoutine(Engage());
      co_await engage;
      continue;
    }
    // Lost for too long: back to the watch.
    if (Now() > lastAwareTime + forgetSeconds) break;

    // Run to where the player was last seen or heard (closer, if seen beyond fire range);
    // there, turn about looking for it.
    MoveTo(lastKnownPlayerPosition, runSpeed);
    if (!seesPlayer && Arrived()) {
      transform().Rotate({0, kSearchTurnSpeed * runtime().clock().deltaTime(), 0}, engine::Space::World);
    }
    co_await engine::NextFrame();
  }
  alerted = false;
  engaging = false;
}

engine::Routine SoldierAI::Engage() {
  engaging = true;
  StandStill();

  // The moment it takes to bring the rifle up and aim.
  const float reaction = AimSeconds();
  co_await engine::Seconds(reaction);

  while (PlayerInFireRange() && !PlayerDown()) {
    FireAtPlayer();
    const float interval = fireInterval;
    co_await engine::Seconds(interval);
  }
  engaging = false;
}

}  // namespace soldiers
