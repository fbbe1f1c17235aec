#pragma once
// Catches what libraries print to standard error on their own, so it can go to the log instead.
// Sound libraries do this while an output device opens: OpenAL Soft prints its "AL lib:" lines,
// and ALSA its "ALSA lib" ones on a machine without a sound card. Between construction and
// Finish, the process's standard error goes to a temporary file; Finish puts it back and returns
// the lines written meanwhile. Nothing of ours may write to standard error in between (its lines
// would come back through Finish). When the file or the redirection cannot be had, nothing is
// caught and standard error stays as it was.

#include <cstdio>
#include <string>
#include <vector>

namespace engine {

class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();  // restores standard error if Finish was not called
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Restores standard error and returns the non-empty lines caught, without line ends.
  std::vector<std::string> Finish();

 private:
  void Restore();

  std::FILE* file_ = nullptr;
  int savedStderr_ = -1;
};

}  // namespace engine
