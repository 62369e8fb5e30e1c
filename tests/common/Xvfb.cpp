#include "common/Xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "toolbox/Events.h"

extern char** environ;

namespace qvtest {

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  size_t at = 0;
  while (at <= rest.size()) {
    size_t end = rest.find(':', at);
    if (end == std::string::npos) end = rest.size();
    if (access((rest.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

Xvfb::Xvfb() {
  for (int n = 200 + getpid() % 300; n < 1000 && pid_ == 0; n += 7) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
    display_ = ":" + std::to_string(n);
    const char* argv[] = {"Xvfb", display_.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) pid = 0;
    pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 100 && pid_ && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (pid_ && !std::filesystem::exists(socket)) Stop();
  }
}

Xvfb::~Xvfb() { Stop(); }

void Xvfb::Stop() {
  if (!pid_) return;
  kill(pid_, SIGTERM);
  int status;
  waitpid(pid_, &status, 0);
  pid_ = 0;
}

int RunWhilePumping(const std::vector<const char*>& argv, const std::string& output) {
  std::vector<char*> args;
  for (const char* a : argv) args.push_back(const_cast<char*>(a));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    EventRecord e;
    EventAvail(everyEvent, &e);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

EnvironmentGuard::EnvironmentGuard(std::vector<std::string> names) : names_(std::move(names)) {
  for (const std::string& n : names_) {
    const char* v = std::getenv(n.c_str());
    saved_.emplace_back(v != nullptr, v ? v : "");
  }
}

EnvironmentGuard::~EnvironmentGuard() {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (saved_[i].first) setenv(names_[i].c_str(), saved_[i].second.c_str(), 1);
    else unsetenv(names_[i].c_str());
  }
}

}  // namespace qvtest
