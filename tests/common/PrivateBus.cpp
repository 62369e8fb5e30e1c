/*
 * Starts a dbus-daemon as a child process and learns its address through a pipe. The constructor
 * picks the configuration, builds the argument and environment lists, spawns the daemon, then
 * reads one line. Failures do not throw: they leave the process id or the address empty, which
 * ok() reports. The destructor stops the daemon before it removes the socket folder.
 */
#include "common/PrivateBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/TestKit.h"
#include "common/Xvfb.h"

extern char** environ;

namespace qvtest {

PrivateBus::PrivateBus(bool services, const std::vector<std::string>& environment) {
  std::vector<std::string> args{"dbus-daemon", "--nofork", "--nopidfile"};
  if (services) {
    args.push_back("--session");
  } else {
    // The session's policy without its service folders. The socket goes
    // into a short folder of /tmp, as the session's own does: a socket's
    // path holds at most 107 bytes, which a build folder's path may exceed.
    char socketFolder[] = "/tmp/qvbus-XXXXXX";
    if (!mkdtemp(socketFolder)) return;
    socketFolder_ = socketFolder;
    const std::string config = ScratchDir("private-bus") + "/session.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
                          << socketFolder_
                          << "</listen>\n  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
    args.push_back("--config-file=" + config);
  }
  int fds[2];
  if (pipe(fds) != 0) return;
  // The daemon inherits the pipe's write end and is told its descriptor number.
  args.push_back("--print-address=" + std::to_string(fds[1]));
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool replaced = false;
    // The comparison takes in the '=', so an extra "HOME=/x" replaces HOME but not HOMEPAGE.
    for (const std::string& extra : environment)
      if (v.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(v);
  }
  env.insert(env.end(), environment.begin(), environment.end());
  // These pointers lead into the strings of args and env, so neither list may change before the
  // spawn.
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy closed, a daemon that exits early ends the read at once instead of
  // leaving it to time out.
  close(fds[1]);
  // The address, one line.
  pollfd p{fds[0], POLLIN, 0};
  // Reads byte by byte up to the line end; the time limit applies to each byte's wait, not to the
  // whole line.
  char c;
  while (pid_ && poll(&p, 1, int(kServerStart * 1000)) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') address_ += c;
  close(fds[0]);
}

PrivateBus::~PrivateBus() {
  if (pid_) {
    // Waiting after the signal reaps the child, so the daemon is gone before its folder is
    // removed.
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
  }
  if (!socketFolder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(socketFolder_, ec);
  }
}

}  // namespace qvtest
