#pragma once
// Counts the GL calls the game's code makes to libGL's state queries (glGet*, glIsEnabled) and
// its draws. The counting versions of those entry points are defined in this test program, so
// every call compiled against the GL header lands in them before going on to libGL's own.
// ImGui's GL3 backend loads its entry points itself and is not counted.

namespace windowtest {

struct GlCallCounts {
  int queries = 0;  // glGet*, glIsEnabled
  int draws = 0;    // glDrawElements
};

GlCallCounts& GlCalls();
inline void ResetGlCalls() { GlCalls() = {}; }

}  // namespace windowtest
