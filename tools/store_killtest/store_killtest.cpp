// store_killtest: kills a process that is writing saved keys, again and again, at random moments,
// and checks after every kill that each write which had returned is on disk and that the store
// still opens as ours (never set aside). Run through tools/killtest.
//
// The writer is a child process that writes through engine::KeyStore and reports the number of
// each write on a pipe once SetInt has returned. Writes go round a ring of slots, so the file
// stays small however many runs there are, and each value is the write's number: a slot must hold
// at least the latest returned write into it.
//
// With --batches the writer wins levels instead: each win is one batch of the pay, a slot and the
// progress counter, as the game saves it, and after every kill the coins must be exactly the pay
// of the wins on disk (coins and progress move together), with every returned win kept.

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/engine/base/log.h"
#include "platform/engine/store/key_store.h"

namespace {

// Enough slots that early runs insert new keys and later ones overwrite old ones.
constexpr int32_t kSlots = 3000;
constexpr const char* kNextKey = "next";

std::string SlotKey(int32_t slot) { return "slot-" + std::to_string(slot); }

struct Options {
  int runs = 1000;
  int maxDelayMicros = 100000;  // the kill lands between 0 and this long after the writer starts
  int freshEvery = 100;        // every n-th run starts from no file, to kill the store's creation too
  uint64_t seed = 0;
  bool seedGiven = false;
  bool batches = false;
  std::filesystem::path folder;
};

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseOptions(int argc, char** argv, Options& options) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--runs" && hasValue && ParseNumber(args[i + 1], options.runs) && options.runs > 0) {
      ++i;
    } else if (arg == "--max-delay-us" && hasValue &&
               ParseNumber(args[i + 1], options.maxDelayMicros) && options.maxDelayMicros > 0) {
      ++i;
    } else if (arg == "--fresh-every" && hasValue &&
               ParseNumber(args[i + 1], options.freshEvery) && options.freshEvery > 0) {
      ++i;
    } else if (arg == "--seed" && hasValue && ParseNumber(args[i + 1], options.seed)) {
      options.seedGiven = true;
      ++i;
    } else if (arg == "--batches") {
      options.batches = true;
    } else if (arg == "--folder" && hasValue && !args[i + 1].empty()) {
      options.folder = std::string(args[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: store_killtest [--runs N] [--max-delay-us U] [--fresh-every N] "
                   "[--seed S] [--folder DIR] [--batches]\nbad or incomplete option '%s'\n",
                   std::string(arg).c_str());
      return false;
    }
  }
  return true;
}

constexpr const char* kCoinsKey = "GameCurrency";
constexpr const char* kProgressKey = "LevelInfo";
constexpr int32_t kPay = 300;

// The child: opens the store, carries on from where the last writer stopped, writes until killed.
[[noreturn]] void RunWriter(const std::filesystem::path& file, int reports, bool batches) {
  engine::Log log;
  log.AddSink(std::make_shared<engine::StderrSink>());  // a set-aside store shows up here
  std::unique_ptr<engine::KeyStore> store = engine::KeyStore::Open(file, log);
  if (store->File().empty()) {
    _exit(3);
  }
  if (batches) {
    // A win: the pay first and the progress last, with a slot between to widen the window a kill
    // can land in. Reports the progress the win left.
    for (;;) {
      const int32_t win = store->GetInt(kProgressKey);
      store->Apply(engine::KeyBatch()
                       .Add(kCoinsKey, kPay)
                       .Set(SlotKey(win % kSlots), win)
                       .Add(kProgressKey, 1));
      const int32_t progress = store->GetInt(kProgressKey);
      if (::write(reports, &progress, sizeof progress) != sizeof progress) {
        _exit(4);
      }
    }
  }
  for (int32_t write = store->GetInt(kNextKey);; ++write) {
    store->SetInt(SlotKey(write % kSlots), write);
    store->SetInt(kNextKey, write + 1);
    if (::write(reports, &write, sizeof write) != sizeof write) {
      _exit(4);
    }
  }
}

struct RunResult {
  std::vector<int32_t> returned;  // writes reported before the kill, in order
  std::string problem;
};

RunResult KillOneWriter(const std::filesystem::path& file, std::chrono::microseconds delay, bool batches) {
  RunResult result;
  int reports[2];
  if (pipe(reports) != 0) {
    result.problem = "cannot make a pipe";
    return result;
  }
  const pid_t writer = fork();
  if (writer < 0) {
    result.problem = "cannot start the writer";
    return result;
  }
  if (writer == 0) {
    close(reports[0]);
    RunWriter(file, reports[1], batches);
  }
  close(reports[1]);

  const auto deadline = std::chrono::steady_clock::now() + delay;
  int32_t write = 0;
  bool open = true;
  while (open) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) break;
    pollfd ready{reports[0], POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      if (std::chrono::steady_clock::now() >= deadline) break;
      continue;
    }
    open = read(reports[0], &write, sizeof write) == sizeof write;
    if (open) result.returned.push_back(write);
  }
  kill(writer, SIGKILL);
  // Reports written between the decision and the kill landing are returned writes too.
  while (read(reports[0], &write, sizeof write) == sizeof write) {
    result.returned.push_back(write);
  }
  close(reports[0]);
  int status = 0;
  waitpid(writer, &status, 0);
  if (!WIFSIGNALED(status)) {
    result.problem = "the writer stopped on its own (exit code " +
                     std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
  }
  return result;
}

// What the store must hold: for every slot, the latest returned write into it; and "next" no lower
// than after the last check (what was on disk stays there) nor than the latest returned write.
// A write the kill caught half way may or may not have landed, and the next writer carries on
// from what is there, so the store can be ahead of the reports by one write per kill.
struct Expected {
  std::vector<int32_t> latestInSlot = std::vector<int32_t>(kSlots, -1);
  int32_t highestReturned = -1;
  int32_t nextOnDisk = 0;  // "next" as the last check found it: where the writer starts

  void Add(int32_t write) {
    latestInSlot[static_cast<size_t>(write % kSlots)] = write;
    highestReturned = std::max(highestReturned, write);
  }
};

std::string CheckStore(const std::filesystem::path& file, Expected& expected) {
  engine::Log log;
  auto capture = std::make_shared<engine::CaptureSink>();
  log.AddSink(capture);
  std::unique_ptr<engine::KeyStore> store = engine::KeyStore::Open(file, log);
  if (store->File().empty() || !capture->Lines().empty()) {
    return "the store did not open cleanly: " +
           (capture->Lines().empty() ? std::string("no file") : capture->Lines().front());
  }
  std::filesystem::path aside = file;
  aside += ".damaged-1";
  std::error_code ignored;
  if (std::filesystem::exists(aside, ignored)) {
    return "the store was set aside as " + aside.string();
  }
  const int32_t next = store->GetInt(kNextKey);
  // This run wrote from nextOnDisk on; at most one write past the last report can have landed.
  const int32_t lastStarted = std::max(expected.highestReturned, expected.nextOnDisk - 1) + 1;
  if (next < expected.nextOnDisk || next < expected.highestReturned + 1 || next > lastStarted + 1) {
    return "\"next\" is " + std::to_string(next) + " (it was " +
           std::to_string(expected.nextOnDisk) + " before the run, latest returned write " +
           std::to_string(expected.highestReturned) + ")";
  }
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    const int32_t latest = expected.latestInSlot[static_cast<size_t>(slot)];
    if (latest < 0) continue;
    const int32_t held = store->GetInt(SlotKey(slot));
    if (held < latest || held % kSlots != slot || held > next) {
      return "lost write " + std::to_string(latest) + ": " + SlotKey(slot) + " holds " +
             std::to_string(held);
    }
  }
  expected.nextOnDisk = next;
  return {};
}

// After wins: the coins are the pay of exactly the wins on disk, no returned win is lost, and at
// most the one win the kill caught landed beyond the reports.
std::string CheckWins(const std::filesystem::path& file, Expected& expected) {
  engine::Log log;
  auto capture = std::make_shared<engine::CaptureSink>();
  log.AddSink(capture);
  std::unique_ptr<engine::KeyStore> store = engine::KeyStore::Open(file, log);
  if (store->File().empty() || !capture->Lines().empty()) {
    return "the store did not open cleanly: " +
           (capture->Lines().empty() ? std::string("no file") : capture->Lines().front());
  }
  const int32_t progress = store->GetInt(kProgressKey);
  const int32_t coins = store->GetInt(kCoinsKey);
  if (int64_t{coins} != int64_t{progress} * kPay) {
    return "coins and progress parted: " + std::to_string(coins) + " coins for " + std::to_string(progress) +
           " wins";
  }
  const int32_t lastStarted = std::max(expected.highestReturned, expected.nextOnDisk) + 1;
  if (progress < expected.nextOnDisk || progress < expected.highestReturned || progress > lastStarted) {
    return "progress is " + std::to_string(progress) + " (it was " + std::to_string(expected.nextOnDisk) +
           " before the run, latest returned win left " + std::to_string(expected.highestReturned) + ")";
  }
  if (progress > 0 && store->GetInt(SlotKey((progress - 1) % kSlots)) != progress - 1) {
    return "the last win's slot is not with it";
  }
  expected.nextOnDisk = progress;
  return {};
}

void RemoveStore(const std::filesystem::path& file) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::path path = file;
    path += suffix;
    std::filesystem::remove(path, ignored);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  if (!options.seedGiven) options.seed = std::random_device{}();
  bool ownFolder = false;
  if (options.folder.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "killtest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("store_killtest: cannot make a folder");
      return 2;
    }
    options.folder = pattern;
    ownFolder = true;
  }
  const std::filesystem::path file = options.folder / "keys.db";
  RemoveStore(file);

  std::mt19937_64 random(options.seed);
  std::uniform_int_distribution<int> delays(0, options.maxDelayMicros);
  Expected expected;
  int64_t returnedWrites = 0;
  int killedBeforeAnyWrite = 0;
  const auto started = std::chrono::steady_clock::now();
  for (int run = 0; run < options.runs; ++run) {
    if (run % options.freshEvery == 0) {
      RemoveStore(file);
      expected = Expected();
    }
    const std::chrono::microseconds delay(delays(random));
    RunResult result = KillOneWriter(file, delay, options.batches);
    for (int32_t write : result.returned) {
      if (options.batches) {
        expected.highestReturned = std::max(expected.highestReturned, write);
      } else {
        expected.Add(write);
      }
    }
    returnedWrites += static_cast<int64_t>(result.returned.size());
    if (result.returned.empty()) ++killedBeforeAnyWrite;
    if (result.problem.empty()) {
      result.problem = options.batches ? CheckWins(file, expected) : CheckStore(file, expected);
    }
    if (!result.problem.empty()) {
      std::fprintf(stderr,
                   "killtest: FAILED on run %d of %d (kill after %lld us, seed %llu): %s\n"
                   "killtest: the store is kept in %s\n",
                   run + 1, options.runs, static_cast<long long>(delay.count()),
                   static_cast<unsigned long long>(options.seed), result.problem.c_str(),
                   options.folder.c_str());
      return 1;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "killtest: %d kills, %lld returned %s all kept%s, store opened as ours every time "
      "(%d kills before the first write returned; seed %llu; %.1f s)\n",
      options.runs, static_cast<long long>(returnedWrites), options.batches ? "wins" : "writes",
      options.batches ? ", coins and progress together every time" : "", killedBeforeAnyWrite,
      static_cast<unsigned long long>(options.seed), seconds);
  if (ownFolder) {
    std::error_code ignored;
    std::filesystem::remove_all(options.folder, ignored);
  }
  return 0;
}
