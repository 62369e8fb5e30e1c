/*
 * Starts the application as a child process and tells a test how it ended, or leaves it running on
 * an X display for the test to wait on. Both ways go through SpawnApp, which builds the
 * environment, arguments and redirections; Run then polls until the child ends or its time is up,
 * while AppOnDisplay keeps the process id and collects the exit status in Wait. Standard error
 * goes to a file in the home folder and is read back from there. HomeWritingKind prepares such a
 * home by setting shared globals for one call, so it has to put them back before it returns.
 */
#include "common/AppRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/Defaults.h"
#include "common/TestKit.h"
#include "label/NumberEntry.h"
#include "state/Shared.h"
#include "toolbox/Fonts.h"

extern char** environ;

namespace qvtest {

// Found through the running test's own executable, so the result does not depend on the folder the
// test was started from.
std::string AppBinary() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorvel").string();
}

AppRun RunApp(const std::vector<std::string>& args, const std::string& home, const std::string& workDir) {
  return RunAppAndSignal(args, 0, nullptr, home, workDir);
}

namespace {

// Starts bin with the arguments in workDir, its standard error into
// errPath, HOME and XDG_CONFIG_HOME in home, DISPLAY when display is not
// empty (no display at all otherwise) and the sanitizer options added to
// ours. Its process id, 0 when it did not start.
pid_t SpawnApp(const std::string& bin, const std::vector<std::string>& args, const std::string& home,
               const std::string& workDir, const std::string& errPath, const std::string& display,
               const std::string& sanitizerOptions = "", const std::string& pathFirst = "") {
  // The child gets a copy of the test's environment without the variables set further down, since
  // a name listed twice would leave it open which value counts. WAYLAND_DISPLAY and
  // SDL_VIDEODRIVER go without a replacement, so they cannot steer the child away from the display
  // asked for here.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
        v.rfind("HOME=", 0) == 0 || v.rfind("XDG_CONFIG_HOME=", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0 ||
        v.rfind("LSAN_OPTIONS=", 0) == 0 || (!pathFirst.empty() && v.rfind("PATH=", 0) == 0))
      continue;
    env.push_back(v);
  }
  if (!pathFirst.empty()) {
    const char* path = std::getenv("PATH");
    env.push_back("PATH=" + pathFirst + ":" + (path ? path : "/usr/bin:/bin"));
  }
  // A leak of the sanitized binary ends it with a report, which the exit
  // status shows; the system libraries' own caches are suppressed.
  env.push_back("ASAN_OPTIONS=detect_leaks=1:abort_on_error=1" + (sanitizerOptions.empty() ? "" : ":" + sanitizerOptions));
  env.push_back("LSAN_OPTIONS=" QV_LSAN_OPTIONS);
  env.push_back("HOME=" + home);
  env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  if (!display.empty()) {
    env.push_back("DISPLAY=" + display);
    // No session bus of the user's: SDL's input-method connection fails at
    // once instead of starting one through the X server (dbus-launch).
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");
  }
  // These pointers reach into the strings of env, so env must not grow or change after this point;
  // the same holds for all and argv below. Both pointer lists need the closing null that
  // posix_spawn looks for.
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> all{bin};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in the order they are added. The error file is opened before the
  // change of folder, so a relative errPath is taken from the test's folder and not from workDir.
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  pid_t pid = 0;
  // posix_spawn returns an error number instead of setting errno, so rc alone decides between the
  // process id and 0.
  const int rc = posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

AppRun Run(const std::string& bin, const std::vector<std::string>& args, int signal, const std::function<bool()>& ready,
           const std::string& homeIn, const std::string& workDirIn, const std::string& sanitizerOptions = "") {
  AppRun result;
  const std::string home = homeIn.empty() ? ScratchDir("app-home") : homeIn;
  const std::string workDir = workDirIn.empty() ? OutDir() : workDirIn;
  // The home folder must exist by now: opening the file creates it, but not the folders above it.
  const std::string errPath = home + "/.app-stderr.txt";
  const pid_t pid = SpawnApp(bin, args, home, workDir, errPath, "", sanitizerOptions);
  if (pid == 0) {
    result.errors = "cannot start " + bin;
    return result;
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  bool signalled = false;
  for (;;) {
    // The child is collected before a signal is considered, so kill is not sent to an id that has
    // already been given back to the system. After the signal the loop goes on waiting for the
    // child to end.
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (signal && !signalled && ready && ready()) {
      kill(pid, signal);
      signalled = true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // SIGKILL cannot be caught, so the blocking waitpid returns soon and leaves no zombie. The
      // status stays -1, and the message takes the place of the child's standard error.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.errors = "did not end by itself";
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child ended by a signal keeps the status -1 here, with its standard error still filled in;
  // AppOnDisplay::Wait gives 128 plus the signal instead.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.errors = ReadAll(errPath);
  return result;
}

}  // namespace

AppRun RunAppAndSignal(const std::vector<std::string>& args, int signal, const std::function<bool()>& ready,
                       const std::string& home, const std::string& workDir, const std::string& sanitizerOptions) {
  return Run(AppBinary(), args, signal, ready, home, workDir, sanitizerOptions);
}

AppRun RunAppBinary(const std::string& binary, const std::vector<std::string>& args, const std::string& home,
                    const std::string& workDir) {
  return Run(binary, args, 0, nullptr, home, workDir);
}

// errPath_ is built from home_, which works because the class declares home_ first. The
// constructor does not wait for the program; if the start failed, pid_ is 0 and started() answers
// false.
AppOnDisplay::AppOnDisplay(const std::vector<std::string>& args, const std::string& display, const std::string& home,
                           const std::string& workDir, const std::string& sanitizerOptions,
                           const std::string& binary)
    : home_(home.empty() ? ScratchDir("app-home") : home), errPath_(home_ + "/.app-stderr.txt") {
  pid_ = SpawnApp(binary.empty() ? AppBinary() : binary, args, home_, workDir.empty() ? OutDir() : workDir, errPath_, display, sanitizerOptions);
}

namespace {

// The arguments of a desktop entry's Exec line, as a launcher makes them
// (the Desktop Entry Specification): the value's escapes, then words split
// at blanks, a quoted word taking '\"', '\`', '\$' and '\\' as those
// characters; no files given, so %f, %F, %u and %U go, as do %i, %c, %k.
std::vector<std::string> ExecArguments(const std::string& entry) {
  // Stays empty when the file cannot be read or has no Exec line, and the result then has no
  // words.
  std::string value;
  std::istringstream lines(ReadAll(entry));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Exec=", 0) == 0) value = line.substr(5);
  // The first of two rounds of unescaping. A value holding \\$ becomes \$ here, and inside quotes
  // the second round turns that into a plain $. A backslash at the very end is kept.
  std::string unescaped;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      unescaped += value[i];
      continue;
    }
    const char c = value[++i];
    unescaped += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  std::vector<std::string> words;
  std::string word;
  // inWord is kept apart from word being empty so that "" still counts as an argument. Quotes may
  // also open in the middle of a word: a"b c"d gives the one word ab cd.
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    if (quoted) {
      if (c == '"') quoted = false;
      else if (c == '\\' && i + 1 < unescaped.size()) word += unescaped[++i];
      else word += c;
    } else if (c == '"') {
      quoted = inWord = true;
    } else if (c == ' ') {
      // Several blanks in a row add no empty words, since inWord is already false after the first.
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  std::vector<std::string> args;
  for (const std::string& w : words)
    if (w.size() != 2 || w[0] != '%' || std::string("fFuUick").find(w[1]) == std::string::npos)
      args.push_back(w == "%%" ? "%" : w);
  return args;
}

// A program named without a folder, looked for on the PATH.
std::string OnThePath(const std::string& name) {
  // posix_spawn takes a path and does not search the PATH itself, so the name is resolved here.
  // Empty entries are skipped, and a name found nowhere is returned unchanged.
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
  return name;
}

}  // namespace

AppOnDisplay::AppOnDisplay(FromDesktopEntry, const std::string& display, const std::string& home)
    : home_(home), errPath_(home_ + "/.app-stderr.txt") {
  std::vector<std::string> args = ExecArguments(std::string(QV_SOURCE_DIR) + "/packaging/org.quorvel.Quorvel.desktop");
  if (args.empty()) return;
  const std::string program = OnThePath(args.front());
  // SpawnApp puts the program in front of the arguments itself, so leaving the name in would pass
  // it twice.
  args.erase(args.begin());
  pid_ = SpawnApp(program, args, home_, "/", errPath_, display, "",
                  std::filesystem::path(AppBinary()).parent_path().string());
}

AppOnDisplay::~AppOnDisplay() {
  // Asking first keeps the kill away from a process id that was already collected. The wait
  // afterwards collects the killed child, which would otherwise stay as a zombie until the test
  // program ends.
  if (Running()) {
    kill(pid_, SIGKILL);
    Wait(10);
  }
}

// Wait answers -1 both for a running program and for one that never started; the process id tells
// them apart. Asking also collects a child that has just ended and stores its status.
bool AppOnDisplay::Running() { return Wait(0) == -1 && pid_ > 0; }

int AppOnDisplay::Wait(double seconds) {
  // An ended child can be collected only once. Without the stored status a second call would get
  // an error from waitpid and sit out its whole time.
  if (pid_ <= 0 || status_ != -1) return status_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // A program ended by SIGTERM (15) gives 143, one ended by SIGKILL (9) gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    // The time is checked after waitpid, so Wait(0) still asks once.
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string AppOnDisplay::Errors() const { return ReadAll(errPath_); }

std::string ElementStringOfTextFile(const std::string& path) {
  const std::string utf16 = ReadFile(path);
  // A file that is missing, too short or without the big-endian mark gives an empty string.
  if (utf16.size() < 2 || utf16.compare(0, 2, "\xFE\xFF") != 0) return "";
  std::string utf8;
  for (size_t i = 2; i + 1 < utf16.size(); i += 2) {
    // The high byte comes first: 20 AC makes 0x20AC, the euro sign, which goes out in UTF-8 as E2
    // 82 AC.
    const unsigned u = (static_cast<unsigned char>(utf16[i]) << 8) | static_cast<unsigned char>(utf16[i + 1]);
    if (u < 0x80) utf8 += static_cast<char>(u);
    else if (u < 0x800) utf8 += {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
    else
      utf8 += {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
               static_cast<char>(0x80 | (u & 0x3F))};
  }
  std::string elements = Utf8ToMacRoman(utf8);
  size_t crlf;
  while ((crlf = elements.find("\r\n")) != std::string::npos) elements.erase(crlf + 1, 1);
  return elements;
}

std::string HomeWritingKind(const std::string& name, int kind, int flavour, int post) {
  const std::string home = ScratchDir(name);
  // The choice is made through shared globals, so their values are kept and put back below;
  // otherwise later tests in the same process would run with this output kind. A further global
  // set here needs the same treatment.
  const int keptTool = tool, keptIll = ill, keptPost = purePost, keptTo = outToFile;
  const double keptHei = Hei;
  tool = kind;
  ill = flavour;
  purePost = post;
  outToFile = kToFile;
  // A run always has a bar height (start-up gives the code type's): the
  // file holds one, or the next start would take it as damaged.
  if (!QvBarHeightKept(Hei)) Hei = 26;
  // The path lies under the XDG_CONFIG_HOME that SpawnApp derives from the same home. EXPECT and
  // not ASSERT: a failed write must still reach the lines that restore the globals.
  EXPECT_EQ(SetAsDefault((home + "/.config/quorvel/quorvel6e.def").c_str(), "Default", 0), 1);
  tool = keptTool;
  ill = keptIll;
  purePost = keptPost;
  outToFile = keptTo;
  Hei = keptHei;
  return home;
}

}  // namespace qvtest
