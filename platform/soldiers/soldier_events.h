#pragma once
// "A soldier was counted": the event the soldiers package raises once per enemy soldier that
// dies, for whoever keeps the score (the game adds it to its kill counter). The package knows
// nothing of its listeners.
//
// Listeners are registered once at start-up, next to the component kinds, and are process-wide
// like the type registry; each call gets the runtime and the soldier, so no listener needs a
// context of its own. Main thread only.

namespace engine {
class Runtime;
}

namespace soldiers {

class EnemySoldier;

using SoldierCountedListener = void (*)(engine::Runtime& runtime, EnemySoldier& soldier);

// Adding a listener that is already there does nothing, so start-up code may run twice.
void SubscribeSoldierCounted(SoldierCountedListener listener);
void UnsubscribeSoldierCounted(SoldierCountedListener listener);
// Calls every listener, in the order they subscribed.
void AnnounceSoldierCounted(engine::Runtime& runtime, EnemySoldier& soldier);

}  // namespace soldiers
