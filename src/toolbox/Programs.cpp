/*
 * Starts other programs with posix_spawnp and sees to it that they are reaped. The two run
 * functions block until their program ends, through WaitFor, which turns to QvStopChild when an
 * interrupt is noted. Desktop openers are not waited for: QvOpenWithDesktop records their process
 * ids in sOpeners, and QvCollectOpeners must be called later to reap them and count failures.
 */
#include "toolbox/Programs.h"

#include <algorithm>
#include <cerrno>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "toolbox/Events.h"

extern char** environ;

namespace {

constexpr int kGraceMs = 500;  // from SIGTERM to SIGKILL

// Polls instead of blocking in waitpid, so that an interrupt is noticed within about 2 ms. An end
// by signal gives -1, like a failed wait.
int WaitFor(pid_t pid) {
  int status = 0;
  for (;;) {
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) return -1;
    if (QvInterruptSignal()) {
      QvStopChild(pid, true);
      return -1;
    }
    usleep(2000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int QvStopChild(pid_t pid, bool now) {
  // To kill(), 0 or a negative pid means a whole group of processes, so neither may get through.
  if (pid <= 0) return -1;
  if (now) kill(pid, SIGTERM);
  bool termed = now;
  int status = 0;
  timespec start{};
  // The monotonic clock keeps the grace period right when the system time is changed.
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) return status;
    if (got < 0 && errno != EINTR) return -1;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // The nanosecond part may be negative: from 10.9 s to 11.45 s it is 1000 - 450 = 550 ms, past
    // the grace.
    const long ms = (t.tv_sec - start.tv_sec) * 1000 + (t.tv_nsec - start.tv_nsec) / 1000000;
    if (ms > kGraceMs) {
      if (termed) {
        kill(pid, SIGKILL);
        return waitpid(pid, &status, 0) == pid ? status : -1;
      }
      kill(pid, SIGTERM);
      termed = true;
      // Restarts the clock, so the child gets a full grace after SIGTERM too; without now, SIGKILL
      // comes about a second after the call.
      start = t;
    }
    usleep(2000);
  }
}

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
  // Close-on-exec keeps both pipe ends out of the program; the copy that adddup2 puts on
  // descriptor 1 stays open there.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // As long as this process held the write end, read() would never report the end of the output.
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
    // The size test also keeps the subtraction from wrapping. With limit 5000 and two reads of
    // 4096 bytes, the second adds 904.
    if (out && out->size() < limit) out->append(buffer, std::min(size_t(n), limit - out->size()));
  }
  close(pipeEnds[0]);
  return WaitFor(pid);
}

namespace {

// The openers started and not yet collected; watched ones count when they fail.
struct Opener {
  pid_t pid;
  bool watched;
};
// An entry stays until its process is reaped, so no failure is counted twice.
std::vector<Opener> sOpeners;

}  // namespace

bool QvOpenWithDesktop(const std::string& target, bool watched) {
  if (target.empty()) return false;
  const char* argv[] = {"xdg-open", target.c_str(), nullptr};
  // Its standard input is not ours: a program it starts in the terminal
  // must not take the keys typed there.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  sOpeners.push_back(Opener{pid, watched});
  return true;
}

int QvCollectOpeners(bool wait) {
  int failed = 0;
  std::erase_if(sOpeners, [&](const Opener& o) {
    int status = 0;
    pid_t got;
    do {
      // Without wait, WNOHANG returns 0 for a running opener, which stays listed for a later call.
      got = waitpid(o.pid, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0) return false;  // still running
    // An opener reaped elsewhere (got < 0) is gone all the same.
    if (got == o.pid && o.watched && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) ++failed;
    return true;
  });
  return failed;
}
