#include "toolbox/Programs.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "toolbox/Events.h"

extern char** environ;

namespace {

constexpr int kOpenerWaitMs = 2000;

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int QvRunProgram(const char* const* argv) {
  if (!argv || !argv[0]) return -1;
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
  return WaitFor(pid);
}

int QvRunProgramOutput(const char* const* argv, std::string* out, size_t limit) {
  if (out) out->clear();
  if (!argv || !argv[0]) return -1;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (rc != 0) {
    close(pipeEnds[0]);
    return -1;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (out && out->size() < limit) out->append(buffer, std::min(size_t(n), limit - out->size()));
  }
  close(pipeEnds[0]);
  return WaitFor(pid);
}

namespace {

std::vector<pid_t> sOpeners;  // openers still running when we went on

// Collects the openers that ended since.
void ReapOpeners() {
  std::erase_if(sOpeners, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

bool QvOpenWithDesktop(const std::string& target) {
  if (target.empty()) return false;
  ReapOpeners();
  const char* argv[] = {"xdg-open", target.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  // An opener that fails says so at once; one that is still at work after
  // a moment runs the program it chose (some keep running with it), and the
  // application goes on with its windows meanwhile.
  // A signal cuts the moment short: the run is ending.
  for (int waited = 0; waited < kOpenerWaitMs && !QvInterruptSignal(); waited += 10) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 && errno != EINTR) return false;
    const timespec pause{0, 10 * 1000000L};
    nanosleep(&pause, nullptr);
  }
  sOpeners.push_back(pid);
  return true;
}
