#include "platform/engine/navigation/nav_cache.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/engine/base/regular_file.h"
#include "platform/engine/navigation/nav_blob.h"

namespace engine {
namespace {

// A level's tile is a few megabytes at most; a file far larger is not one of ours, and reading
// it would only take the memory.
constexpr std::uint64_t kMaxCacheBytes = std::uint64_t{256} << 20;

constexpr char kNoCacheFile[] = "no cache file";
constexpr char kTemporaryMark[] = ".tmp-";

std::string ErrnoText() { return std::error_code(errno, std::generic_category()).message(); }

// Reads the whole file, or says why not. Only a regular file is opened (a pipe would hang the
// loader), and its header and size are checked before anything more is read.
std::string ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  RegularFile file;
  std::string problem;
  switch (RegularFile::OpenForReading(path, file, problem)) {
    case FileStatus::Missing:
      return kNoCacheFile;
    case FileStatus::Failed:
      return "cache file could not be read: " + problem;
    case FileStatus::Ok:
      break;
  }
  const std::uint64_t size = file.Size();
  if (size > kMaxCacheBytes) return "cache file is too large (" + std::to_string(size) + " bytes)";
  bytes.resize(nav_blob::kHeaderSize);
  std::size_t got = 0;
  if (!file.Read(reinterpret_cast<char*>(bytes.data()), bytes.size(), got, problem)) {
    return "cache file could not be read: " + problem;
  }
  bytes.resize(got);
  if (std::string header = nav_blob::CheckHeader(bytes, size); !header.empty()) {
    bytes.clear();
    return "cache file rejected: " + header;
  }
  // One byte more than the header promises tells a file that grew since it was opened.
  bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t payload = 0;
  if (!file.Read(reinterpret_cast<char*>(bytes.data()) + got, bytes.size() - got, payload, problem)) {
    bytes.clear();
    return "cache file could not be read: " + problem;
  }
  if (got + payload != size) {
    bytes.clear();
    return "cache file changed while it was read";
  }
  bytes.resize(static_cast<std::size_t>(size));
  return {};
}

// Writes to a unique temporary next to the target, flushes it to disk, then renames it over the
// target: readers see the old file or the new one, never a partial one.
std::string WriteFileAtomically(const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& bytes) {
  std::string temp = path.string() + kTemporaryMark + "XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return "cannot create a temporary cache file: " + ErrnoText();
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  std::string problem;
  if (written != bytes.size()) problem = "cannot write the cache file: " + ErrnoText();
  if (problem.empty() && fsync(fd) != 0) problem = "cannot flush the cache file: " + ErrnoText();
  if (close(fd) != 0 && problem.empty()) problem = "cannot close the cache file: " + ErrnoText();
  if (problem.empty() && std::rename(temp.c_str(), path.c_str()) != 0) {
    problem = "cannot move the cache file into place: " + ErrnoText();
  }
  if (!problem.empty()) std::remove(temp.c_str());
  return problem;
}

std::string Hex16(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

int RemoveStaleCacheTemporaries(const std::filesystem::path& cacheDir, std::chrono::seconds olderThan) {
  std::error_code error;
  std::filesystem::directory_iterator entries(cacheDir, error);
  if (error) return 0;
  const auto now = std::filesystem::file_time_type::clock::now();
  int removed = 0;
  for (const std::filesystem::directory_entry& entry : entries) {
    // Only names this file gives its temporaries: navmesh-<hash>.bin.tmp-<six characters>.
    const std::string name = entry.path().filename().string();
    const std::size_t mark = name.find(std::string(".bin") + kTemporaryMark);
    if (name.rfind("navmesh-", 0) != 0 || mark == std::string::npos ||
        name.size() != mark + 4 + std::strlen(kTemporaryMark) + 6) {
      continue;
    }
    // A regular file, not followed through a link; a young one may be another game's write.
    if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
    const auto modified = entry.last_write_time(error);
    if (error || now - modified < olderThan) continue;
    if (std::filesystem::remove(entry.path(), error)) ++removed;
  }
  return removed;
}

std::filesystem::path NavCacheFile(const std::filesystem::path& cacheDir, std::uint64_t inputHash) {
  return cacheDir / ("navmesh-" + Hex16(inputHash) + ".bin");
}

NavLoadResult LoadOrBake(const NavBuildInput& input, const NavBuildSettings& settings,
                         const std::filesystem::path& cacheDir, const NavProgress& progress) {
  NavLoadResult result;
  const std::uint64_t hash = HashBakeInputs(input, settings);
  result.cacheFile = NavCacheFile(cacheDir, hash);

  // 1. Try the cache: only a file that passes every check and was baked from these inputs.
  std::vector<std::uint8_t> bytes;
  result.cacheNote = ReadFile(result.cacheFile, bytes);
  const bool noFile = result.cacheNote == kNoCacheFile;
  if (result.cacheNote.empty()) {
    if (progress) progress(0.5f);
    NavMeshResult loaded = NavMesh::Load(bytes);
    if (!loaded) {
      result.cacheNote = "cache file rejected: " + loaded.error;
    } else if (loaded.mesh->InputHash() != hash) {
      result.cacheNote = "cache file was baked from other inputs";
    } else {
      result.mesh = std::move(loaded.mesh);
      result.usedCache = true;
      if (progress) progress(1.0f);
      return result;
    }
  }
  bytes.clear();
  bytes.shrink_to_fit();

  // 2. Bake, then refresh the cache; a cache that cannot be written costs only the next bake.
  NavMeshResult baked = NavMesh::Bake(input, settings, progress);
  if (!baked) {
    result.error = std::move(baked.error);
    return result;
  }
  result.mesh = std::move(baked.mesh);
  std::error_code error;
  std::filesystem::create_directories(cacheDir, error);
  if (error) {
    result.cacheNote += "; cannot create the cache folder: " + error.message();
    return result;
  }
  if (auto problem = WriteFileAtomically(result.cacheFile, result.mesh->Serialize());
      !problem.empty()) {
    result.cacheNote += "; " + problem;
  } else {
    result.firstBake = noFile;
  }
  return result;
}

}  // namespace engine
