#pragma once
// The heap across scene switches. A level is built partly on the loader thread and freed on the
// main thread; with the C library's usual arena per thread, the loader's arena keeps the holes
// each level leaves, and a long session's resident memory creeps up level after level. One
// arena for the process and handing freed pages back after a teardown keep it flat.

namespace engine {

// Once, at the start of main, before any other thread runs.
void UseOneHeapArena();
// After a large free (a scene torn down): gives the pages no longer used back to the system.
void ReturnFreedHeapPages();

}  // namespace engine
