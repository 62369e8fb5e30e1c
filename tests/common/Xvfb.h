// An X server of the test's own (Xvfb) for tests of what the application
// does on an X11 display, and the helpers such tests share.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qvtest {

// Whether a program of that name is on the PATH.
bool OnPath(const char* program);

// An X server on a display number no other test takes; stopped when it goes.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool ok() const { return pid_ != 0; }
  const std::string& display() const { return display_; }

 private:
  void Stop();
  int pid_ = 0;
  std::string display_;
};

// Runs a program with its standard output into a file while the event pump
// runs (EventAvail), so that the application can answer it (the clipboard);
// its exit status, -1 when it had to be stopped after ten seconds.
int RunWhilePumping(const std::vector<const char*>& argv, const std::string& output);

// Puts the environment variables named back as they were when it goes.
class EnvironmentGuard {
 public:
  explicit EnvironmentGuard(std::vector<std::string> names);
  ~EnvironmentGuard();

 private:
  std::vector<std::string> names_;
  std::vector<std::pair<bool, std::string>> saved_;
};

}  // namespace qvtest
