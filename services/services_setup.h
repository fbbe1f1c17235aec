#pragma once
// Readies the online games connection: its component kinds and how its singleton forgets itself
// when a new runtime starts. Call before creating a runtime.

namespace services {

void RegisterServiceComponents();

}  // namespace services
