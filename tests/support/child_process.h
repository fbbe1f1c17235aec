#pragma once
// Runs part of a test in a child process that the parent can step through: the child and the
// parent hand each other turns over two pipes, and the child's last word (empty when all went
// well) comes back as its result. The child ends with _exit, closing nothing on the way, as a
// killed game would.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testsupport {

// One side's end of the turn-taking.
class Turns {
 public:
  Turns(int in, int out) : in_(in), out_(out) {}
  // Hands the turn over and waits for it to come back; false when the other side is gone.
  bool Pass() { return Give() && Wait(); }
  bool Give() {
    const char turn = 't';
    return write(out_, &turn, 1) == 1;
  }
  bool Wait() {
    char turn = 0;
    return read(in_, &turn, 1) == 1;
  }
  int out() const { return out_; }

 private:
  int in_;
  int out_;
};

class ChildProcess {
 public:
  // Starts `body` in a child; it gets the child's side of the turns and returns its verdict.
  explicit ChildProcess(const std::function<std::string(Turns&)>& body) {
    signal(SIGPIPE, SIG_IGN);  // a turn given to a child that has ended must not end the test
    int down[2];
    int up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return;
    const pid_t pid = fork();
    if (pid < 0) return;  // not started
    if (pid == 0) {
      close(down[1]);
      close(up[0]);
      Turns turns(down[0], up[1]);
      turns.Wait();  // the parent's first Pass starts the child
      const std::string verdict = "=" + body(turns);
      const bool sent = write(up[1], verdict.data(), verdict.size()) == static_cast<ssize_t>(verdict.size());
      _exit(sent ? 0 : 1);
    }
    pid_ = pid;
    close(down[0]);
    close(up[1]);
    in_ = up[0];
    out_ = down[1];
  }
  ~ChildProcess() { Finish(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ != 0; }
  pid_t pid() const { return pid_; }
  // Gives the child its turn and waits until it hands back (or ends).
  bool Pass() {
    Turns turns(in_, out_);
    if (!turns.Give()) return false;
    char turn = 0;
    if (read(in_, &turn, 1) != 1) return false;
    if (turn == 't') return true;
    heard_.push_back(turn);  // the child ended instead: the start of its verdict
    return false;
  }
  // Lets the child run to its end; its verdict, or what went wrong with it.
  std::string Finish() {
    if (pid_ <= 0) return pid_ == 0 ? "no child" : result_;
    Turns(in_, out_).Give();
    std::string text = heard_;
    char buffer[256];
    for (ssize_t got; (got = read(in_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    close(in_);
    close(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;  // finished: Finish answers the verdict again
    const size_t verdict = text.find('=');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || verdict == std::string::npos) {
      result_ = "the child failed (status " + std::to_string(status) + ")";
    } else {
      result_ = text.substr(verdict + 1);
    }
    return result_;
  }

 private:
  pid_t pid_ = 0;
  int in_ = -1;
  int out_ = -1;
  std::string result_;
  std::string heard_;
};

}  // namespace testsupport
