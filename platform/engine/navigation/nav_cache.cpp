#include "platform/engine/navigation/nav_cache.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/engine/navigation/nav_blob.h"

namespace engine {
namespace {

// Larger files cannot be navigation tiles (Detour sizes them with an int).
constexpr std::uintmax_t kMaxCacheBytes =
    static_cast<std::uintmax_t>(std::numeric_limits<int>::max()) + nav_blob::kHeaderSize;

constexpr char kNoCacheFile[] = "no cache file";

std::string ErrnoText() { return std::error_code(errno, std::generic_category()).message(); }

// Reads the whole file, or says why not.
std::string ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error == std::errc::no_such_file_or_directory) return kNoCacheFile;
  if (error) return "cache file could not be read: " + error.message();
  if (size > kMaxCacheBytes) return "cache file is too large";
  std::ifstream in(path, std::ios::binary);
  bytes.resize(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return "cache file could not be read";
  }
  return {};
}

// Writes to a unique temporary next to the target, flushes it to disk, then renames it over the
// target: readers see the old file or the new one, never a partial one.
std::string WriteFileAtomically(const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& bytes) {
  std::string temp = path.string() + ".tmp-XXXXXX";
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
