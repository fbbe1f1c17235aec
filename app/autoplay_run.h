#pragma once
// --autoplay: the bot plays missions, each on a runtime of its own, and prints one summary line
// per mission, the last line of the run being the last mission's:
//   autoplay level=<N> result=<won|lost> kills=<K> time_left=<seconds> coins=<coins after>[ seeded=1] <hits>
// kills is what the kill counter shows, time_left what the countdown shows, coins the saved
// "GameCurrency". seeded=1 says the saved progress was below the level and was set to it first
// (play never opens levels 12 to 14). <hits> are the totals of the player's hit log
// (fps::SummarizePlayerHits: hits=<n> hits_soldier=<n> ... hit_damage=<hp>); each hit is also a
// "player hit:" line in the log. With more than one mission each summary is preceded by
// "memory mission=<i> rss_kb=<resident kilobytes>" of this process. Before each summary,
// "mission health_left=<hundredths> trigger_pulls=<pulls> frames=<frames run> ended=<won, shot_down,
// timed_out or other>".
//
// In a window (there is a display and no --headless) the bot plays at real speed for a person to
// watch: the same fixed frame time and load frames as headless, each frame paced to the clock,
// so a seed prints the same lines either way. Closing the window ends the run with no summary.

#include <filesystem>

#include "app/command_line.h"

namespace app {

// Returns the process's exit code: 0 when every mission reached a result panel, 1 when one got
// stuck (a line on standard error says where), 2 for a bad level or a runtime that cannot start.
int RunAutoplay(const Options& options, const std::filesystem::path& contentDir, bool windowed = false);

// Resident memory of this process in kilobytes (VmRSS), 0 where /proc cannot tell.
long ResidentKilobytes();

}  // namespace app
