// The automation interface on the session bus as other programs reach it: a
// private session bus (dbus-daemon), an X server (Xvfb), the application
// started on them as a user would start it, and gdbus calling its methods.
// One application per test; each test ends it with Quit and expects status 0.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/BusService.h"
#include "common/AppRun.h"
#include "common/Bars.h"
#include "common/Cups.h"
#include "common/PrivateBus.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "toolbox/SessionBus.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts a program with the environment given; standard output and error
// into files (or /dev/null). The process id, 0 when it could not start.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& stdoutPath,
            const std::string& stderrPath, const std::string& workDir = "") {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, stderrPath.empty() ? "/dev/null" : stderrPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit status of a process once it ends, -1 when it had not ended within
// the time (it is then killed, unless stop is false: it runs on, -2) or
// ended by a signal.
int WaitForExit(pid_t pid, int seconds, bool stop = true) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      if (!stop) return -2;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using qvtest::PrivateBus;

struct Call {
  int status = -1;
  std::string output;  // gdbus's answer, or its error
};

class DbusService : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"dbus-daemon", "gdbus", "Xvfb", "xdotool"})
      ASSERT_TRUE(qvtest::OnPath(program)) << program << " is missing: install the packages of quorvel-packages";
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    home_ = qvtest::ScratchDir("dbus-home-" + name);
    out_ = qvtest::ScratchDir("dbus-" + name);
    bus_ = std::make_unique<PrivateBus>();
    ASSERT_TRUE(bus_->ok()) << "dbus-daemon did not start";
    xvfb_ = std::make_unique<qvtest::Xvfb>();
    ASSERT_TRUE(xvfb_->ok()) << "Xvfb did not start";
    // gdbus, xdotool and a second launch reach the same bus and screen.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    setenv("DISPLAY", xvfb_->display().c_str(), 1);
    app_ = StartApp({});
    ASSERT_NE(app_, 0) << "the application did not start";
    ASSERT_EQ(qvtest::RunProgram({"gdbus", "wait", "--session", "--timeout", "120", kBusName}), 0)
        << "the application did not take its name on the bus: " << Errors();
  }

  void TearDown() override {
    if (app_) {
      const Call quit = Method("Quit", {});
      EXPECT_EQ(quit.status, 0) << quit.output;
      EXPECT_EQ(WaitForExit(app_, 120), 0) << Errors();
    }
    xvfb_.reset();
    bus_.reset();
  }

  // The environment of a run as a user starts it: a home of the test's own,
  // the sanitizers' settings, the test's screen and bus.
  std::vector<std::string> AppEnvironment() const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      bool drop = false;
      for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=", "LSAN_OPTIONS="})
        drop = drop || v.rfind(name, 0) == 0;
      if (!drop) env.push_back(v);
    }
    env.push_back("HOME=" + home_);
    env.push_back("XDG_CONFIG_HOME=" + home_ + "/.config");
    env.push_back("ASAN_OPTIONS=detect_leaks=1:abort_on_error=1");
    env.push_back("LSAN_OPTIONS=suppressions=" QV_LSAN_SUPPRESSIONS);
    return env;
  }

  pid_t StartApp(const std::vector<std::string>& args, const std::string& errors = "") {
    std::vector<std::string> all{qvtest::AppBinary()};
    all.insert(all.end(), args.begin(), args.end());
    return Spawn(all, AppEnvironment(), "", errors.empty() ? home_ + "/app-stderr.txt" : errors, out_);
  }

  std::string Errors() const { return qvtest::ReadFile(home_ + "/app-stderr.txt"); }

  // gdbus call of a method of the interface, the arguments as gdbus reads
  // them (GVariant text).
  Call Method(const std::string& method, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"gdbus", "call", "--session", "--timeout", "120", "--dest", kBusName,
                                  "--object-path", kBusPath, "--method", std::string(kBusInterface) + "." + method};
    argv.insert(argv.end(), args.begin(), args.end());
    Call c;
    c.status = qvtest::RunProgram(argv, &c.output);
    return c;
  }

  // A text as gdbus reads a string: in single quotes, with \ and ' escaped.
  static std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
      if (c == '\\' || c == '\'') out += '\\';
      out += c;
    }
    return out + "'";
  }

  // The name of the window that has the keyboard focus, or whose name
  // matches: xdotool's answer.
  static std::string FocusedWindowName() {
    std::string out;
    qvtest::RunProgram({"xdotool", "getwindowfocus", "getwindowname"}, &out);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Whether a window of that name shows within 30 seconds.
  static bool WindowShown(const std::string& name) {
    std::string out;
    return qvtest::RunProgram({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + name + "$"},
                              &out) == 0 &&
           !out.empty();
  }

  std::string home_, out_;
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<qvtest::Xvfb> xvfb_;
  qvtest::EnvironmentGuard env_{{"DBUS_SESSION_BUS_ADDRESS", "DISPLAY"}};
  pid_t app_ = 0;
};

std::string EanScript(const std::string& path) {
  return "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + path + "\"}";
}

TEST_F(DbusService, ScriptsMakeFilesAndRefusalsAnswerWithTheirMessage) {
  const std::string eps = out_ + "/by-script.eps";
  Call c = Method("DoScript", {Quoted(EanScript(eps))});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  EXPECT_EQ(c.output, "()\n");
  EXPECT_NE(qvtest::ReadFile(eps).find("%%Options: {type:\"EAN 13\""), std::string::npos);

  // A code-type name the table has not: message 89, as text and number.
  c = Method("DoScript", {Quoted("{type:\"No Such Code\", data:\"1\"}")});
  EXPECT_NE(c.status, 0);
  EXPECT_NE(c.output.find(kBusErrorMessage), std::string::npos) << c.output;
  EXPECT_NE(c.output.find("Quorvel message 89: "), std::string::npos) << c.output;

  // Create element from a property record, into a folder.
  const std::string folder = qvtest::ScratchDir("dbus-make");
  c = Method("Make", {Quoted("{pnam:\"96385074\", PBTK:\"EAN 8\", bSav:\"eps\", bTat:\"" + folder + "\"}")});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  int made = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    made += qvtest::ReadFile(entry.path()).find("%%Options: {type:\"EAN 8\"") != std::string::npos;
  EXPECT_EQ(made, 1);

  // Set data, then get data: the value comes back.
  c = Method("SetData", {"data", "4006381333931"});
  ASSERT_EQ(c.status, 0) << c.output;
  c = Method("SetData", {"bwr", "15"});
  ASSERT_EQ(c.status, 0) << c.output;
  EXPECT_EQ(Method("GetData", {"data"}).output, "('4006381333931',)\n");
  EXPECT_EQ(Method("GetData", {"bwr"}).output, "('15',)\n");
}

TEST_F(DbusService, OpenShowsTheLabelAndASecondLaunchHandsItsFileOver) {
  const std::string sheet = out_ + "/sheet.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  const Call c = Method("OpenDocuments", {"[" + Quoted(sheet) + "]"});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  // The canvas is titled with the label file.
  EXPECT_TRUE(WindowShown(sheet));

  // Started again with another label (a relative name, in its own folder),
  // the program hands it to the running one and ends.
  const std::string second = out_ + "/second.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), second, fs::copy_options::overwrite_existing);
  const pid_t launch = StartApp({"second.lbl"}, home_ + "/second-stderr.txt");
  ASSERT_NE(launch, 0);
  EXPECT_EQ(WaitForExit(launch, 120), 0) << qvtest::ReadFile(home_ + "/second-stderr.txt");
  EXPECT_TRUE(WindowShown(second));
  EXPECT_EQ(Method("GetData", {"item"}).status, 0);

  // A damaged label file: the second launch fails with the first one's message.
  const std::string damaged = out_ + "/damaged.lbl";
  { std::FILE* f = std::fopen(damaged.c_str(), "wb"); std::fputs("not a label", f); std::fclose(f); }
  const pid_t refused = StartApp({damaged}, home_ + "/damaged-stderr.txt");
  EXPECT_EQ(WaitForExit(refused, 120), 1);
  EXPECT_NE(qvtest::ReadFile(home_ + "/damaged-stderr.txt").find("Quorvel message"), std::string::npos)
      << qvtest::ReadFile(home_ + "/damaged-stderr.txt");
}

TEST_F(DbusService, VerifyPassesAWrittenCodeAndFailsAWidenedBar) {
  const std::string eps = out_ + "/verify.eps";
  ASSERT_EQ(Method("DoScript", {Quoted(EanScript(eps))}).status, 0) << Errors();
  Call c = Method("Verify", {Quoted(eps)});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  EXPECT_EQ(c.output.rfind("(true, [", 0), 0u) << c.output;
  EXPECT_NE(c.output.find("'Within readable specification - PASS'"), std::string::npos) << c.output;

  const std::string widened = out_ + "/widened.eps";
  {
    const std::string bad = qvtest::WidenEpsBar(qvtest::ReadFile(eps), 10, 0.141732);
    std::FILE* f = std::fopen(widened.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bad.data(), 1, bad.size(), f);
    std::fclose(f);
  }
  c = Method("Verify", {Quoted(widened)});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  EXPECT_EQ(c.output.rfind("(false, [", 0), 0u) << c.output;
  EXPECT_NE(c.output.find("'Out of readable specification - FAIL'"), std::string::npos) << c.output;
}

TEST_F(DbusService, PrintOpensThePrintWindow) {
  const std::string sheet = out_ + "/print.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  // The call waits for the print handler, which may hold a modal print
  // dialog open: it runs beside the test.
  const std::string answer = home_ + "/print-answer.txt";
  const pid_t call = Spawn({"gdbus", "call", "--session", "--timeout", "120", "--dest", kBusName, "--object-path",
                            kBusPath, "--method", std::string(kBusInterface) + ".PrintDocuments",
                            "[" + Quoted(sheet) + "]"},
                           AppEnvironment(), answer, answer);
  ASSERT_NE(call, 0);
  EXPECT_TRUE(WindowShown("Print")) << Errors();
  // A dialog that waits for the user is cancelled; a window of its own
  // leaves the call answered by now.
  int status = WaitForExit(call, 5, false);
  if (status == -2) {
    qvtest::RunProgram({"xdotool", "search", "--name", "^Print$", "windowfocus", "--sync", "key", "Escape"});
    status = WaitForExit(call, 60);
  }
  EXPECT_GE(status, 0) << qvtest::ReadFile(answer);
}

TEST_F(DbusService, SwitchBringsTheSettingsWindowForward) {
  const std::string sheet = out_ + "/front.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(sheet) + "]"}).status, 0) << Errors();
  // The canvas came forward; the settings window is behind it.
  ASSERT_EQ(qvtest::RunProgram({"xdotool", "search", "--name", "^" + sheet + "$", "windowfocus", "--sync"}), 0);
  ASSERT_EQ(FocusedWindowName(), sheet);
  const Call c = Method("Switch", {});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  EXPECT_EQ(FocusedWindowName(), "Quorvel x11");
}

TEST_F(DbusService, MalformedCallsAreRefusedAndChangeNothing) {
  const std::string sheet = out_ + "/malformed.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  const auto sheetPath = [&] { return sheet; };
  ASSERT_EQ(Method("SetData", {"data", "5901234123457"}).status, 0);
  struct Case {
    const char* method;
    std::vector<std::string> args;
    const char* error;  // a part of the answer
  };
  const Case cases[] = {
      {"OpenDocuments", {"['" + out_ + "/missing.lbl']"}, "there is no file"},
      {"OpenDocuments", {"['relative.lbl']"}, "is not absolute"},
      {"OpenDocuments", {"@as []"}, "names no file"},
      {"Verify", {"'/nonexistent/x.eps'"}, "there is no file"},
      {"SetData", {"data", "a\"b"}, "cannot hold a quote"},
      {"SetData", {"nokey", "1"}, "is no key of a script"},
      {"GetData", {"nokey"}, "is no key that GetData answers"},
      {"Make", {Quoted("{pnam:1}")}, "not a record"},
      {"DoScript", {Quoted("{data:\"\xE4\xB8\xAD\"}")}, "Mac Roman"},  // a CJK character
      {"NoSuchMethod", {}, "UnknownMethod"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.method + std::string(" ") + (k.args.empty() ? "" : k.args[0]));
    const Call c = Method(k.method, k.args);
    EXPECT_NE(c.status, 0);
    EXPECT_NE(c.output.find(k.error), std::string::npos) << c.output;
  }

  // Arguments of other types than the method's (which gdbus would convert
  // from its command line), and a script of 10 MB, longer than a command
  // line takes: through gio from here.
  const struct {
    QvBusCall call;
    const char* error;
  } raw[] = {
      {{"DoScript", "(as)", {"{data:\"1\"}"}}, "(s)"},
      {{"OpenDocuments", "(s)", {sheetPath()}}, "(as)"},
      {{"SetData", "(s)", {"data"}}, "(ss)"},
      {{"Quit", "(s)", {"now"}}, "()"},
      {{"DoScript", "(s)", {"{data:\"" + std::string(10 << 20, '7') + "\"}"}}, "longer than 2047"},
  };
  for (const auto& k : raw) {
    SCOPED_TRACE(k.call.method + " " + k.call.signature);
    const QvBusAnswer answer = QvCallSessionBus(kBusName, kBusPath, kBusInterface, k.call, 120000);
    EXPECT_TRUE(answer.failed);
    EXPECT_EQ(answer.errorName, kBusErrorInvalidArgs);
    EXPECT_NE(answer.errorText.find(k.error), std::string::npos) << answer.errorText;
  }
  QvStopSessionBus();

  // Nothing changed, and the program answers.
  EXPECT_EQ(Method("GetData", {"data"}).output, "('5901234123457',)\n");
}

}  // namespace
