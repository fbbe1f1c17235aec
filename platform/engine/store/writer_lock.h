#pragma once
// One writer per data folder: the first process to take a folder's lock saves there for the rest
// of its life; a second copy of the game on the same folder finds the lock taken at once (it never
// waits) and plays without saving. The lock is an flock on a file in the folder, so it goes with
// the process however it ends. Runtimes of one process share it: asking again for a folder this
// process holds answers Held.

#include <filesystem>
#include <string>

namespace engine {

enum class WriterLock {
  Held,           // this process writes the folder
  HeldElsewhere,  // another process does: run without saving
  Unavailable,    // no lock file could be made (see `problem`): saving goes ahead unguarded
};

// Takes (or confirms) the lock on `folder` through the file `lockName` inside it. Never blocks.
WriterLock TakeWriterLock(const std::filesystem::path& folder, const std::string& lockName, std::string& problem);

}  // namespace engine
