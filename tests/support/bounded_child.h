#pragma once
// Runs a piece of a test in a child process with a time limit, so that a call which would block
// for ever (opening a named pipe nobody writes to) or abort the process fails that one test
// instead of hanging or ending the whole suite.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <functional>
#include <string>

namespace sf_test {

// `body` returns an empty string when all is well, otherwise what went wrong. The result is that
// string, or a description of how the child failed to finish.
inline std::string RunInChildWithin(std::chrono::milliseconds limit,
                                    const std::function<std::string()>& body) {
  int result[2];
  if (pipe(result) != 0) return "cannot make a pipe";
  const pid_t child = fork();
  if (child < 0) return "cannot fork";
  if (child == 0) {
    close(result[0]);
    // Nothing may escape: the child must end here, not carry on running the rest of the suite.
    std::string problem;
    try {
      problem = body();
    } catch (const std::exception& e) {
      problem = std::string("threw: ") + e.what();
    } catch (...) {
      problem = "threw something that is not an exception";
    }
    const bool sent = write(result[1], problem.data(), problem.size()) ==
                      static_cast<ssize_t>(problem.size());
    _exit(sent ? 0 : 1);
  }
  close(result[1]);
  std::string problem;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool timedOut = false;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd ready{result[0], POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    const ssize_t got = read(result[0], buffer, sizeof buffer);
    if (got <= 0) break;
    problem.append(buffer, static_cast<size_t>(got));
  }
  if (timedOut) kill(child, SIGKILL);
  close(result[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (timedOut) return "still blocked after " + std::to_string(limit.count()) + " ms";
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed";
  return problem;
}

}  // namespace sf_test
