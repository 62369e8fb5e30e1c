#include "common/PrivateBus.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <vector>

extern char** environ;

namespace qvtest {

PrivateBus::PrivateBus() {
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string printAddress = "--print-address=" + std::to_string(fds[1]);
  const char* args[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", printAddress.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, const_cast<char* const*>(args), environ) != 0) pid = 0;
  pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  // The address, one line.
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (pid_ && poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') address_ += c;
  close(fds[0]);
}

PrivateBus::~PrivateBus() {
  if (!pid_) return;
  kill(pid_, SIGTERM);
  int status;
  waitpid(pid_, &status, 0);
}

}  // namespace qvtest
