// The program on an X display of the test's own, ended from outside: the X
// server stops under it (with only the settings window up, and with a label
// on the canvas and the picture clipboard ours), or it is sent SIGTERM while
// idle, while a modal message box waits and while it starts. Each run must
// end within five seconds, with the status and the words a user or a
// session manager reads, and the user's defaults file as the run leaves it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Defaults.h"
#include "app/Shell.h"
#include "common/AppRun.h"
#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "state/Shared.h"
#include "toolbox/DisplayLoss.h"
#include "toolbox/Events.h"

namespace {

using qvtest::AppOnDisplay;
using qvtest::FindAppWindow;
using qvtest::WaitUntil;
using qvtest::Xvfb;

constexpr const char* kSettingsTitle = "Quorvel x11";
constexpr double kStartSeconds = 120;  // start-up of the sanitized binary on a loaded machine
constexpr double kEndSeconds = 5;      // what the program may take to end
constexpr int kEndedByExit = 99;       // a child that ran the program ended through exit()

bool Shown(const Xvfb& server, const AppOnDisplay& app, const std::string& title) {
  return FindAppWindow(server.display(), app.pid(), title) != 0;
}

// Seconds from now until the program ends (or kEndSeconds + 1 if it does not).
double SecondsToEnd(AppOnDisplay& app, int* status) {
  const auto start = std::chrono::steady_clock::now();
  *status = app.Wait(kEndSeconds);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(DisplayEnd, TheServerStopsUnderTheSettingsWindow) {
  Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  AppOnDisplay app({}, server.display());
  ASSERT_TRUE(app.started());
  ASSERT_TRUE(WaitUntil([&] { return Shown(server, app, kSettingsTitle); }, kStartSeconds)) << app.Errors();
  // A write to the lost server raises SIGPIPE, which must not end the
  // program before it can say what happened (whether the loss is seen by a
  // read or by a write is a race).
  ASSERT_EQ(kill(app.pid(), SIGPIPE), 0);
  EXPECT_EQ(app.Wait(0.5), -1) << "ended by SIGPIPE";
  server.Stop();
  int status = -1;
  const double took = SecondsToEnd(app, &status);
  EXPECT_NE(status, -1) << "still running " << took << " s after the display went";
  EXPECT_EQ(status, kQvDisplayLostStatus);
  EXPECT_LT(took, kEndSeconds);
  const std::string errors = app.Errors();
  EXPECT_NE(errors.find("the display " + server.display() + " was lost"), std::string::npos) << errors;
  // Said once, and Xlib's own report and exit never came.
  EXPECT_EQ(errors.find("was lost"), errors.rfind("was lost")) << errors;
  EXPECT_EQ(errors.find("XIO"), std::string::npos) << errors;
}

TEST(DisplayEnd, TheServerStopsWithALabelOnTheCanvasAndThePictureOnTheClipboard) {
  Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  const std::string work = qvtest::ScratchDir("display-end-label");
  const std::string label = work + "/sheet.labl";
  std::filesystem::copy_file(QV_SOURCE_DIR "/docs/canvas-label.labl", label);
  // The label opens on the canvas; the script's code is put on the
  // clipboard as a picture, which our own X connection then offers.
  AppOnDisplay app({label, "--script", "{type:\"EAN 13\", data:\"590123412345\", saved:\"pictclip\"}"},
                   server.display(), "", work);
  ASSERT_TRUE(app.started());
  ASSERT_TRUE(WaitUntil([&] { return Shown(server, app, label); }, kStartSeconds)) << app.Errors();
  std::string targets;
  ASSERT_TRUE(WaitUntil(
      [&] {
        return qvtest::RunOnDisplay(server.display(), {"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"},
                                    &targets) == 0 &&
               targets.find("image/png") != std::string::npos;
      },
      30))
      << targets << app.Errors();
  server.Stop();
  int status = -1;
  const double took = SecondsToEnd(app, &status);
  EXPECT_NE(status, -1) << "still running " << took << " s after the display went";
  EXPECT_NE(status, 0);
  EXPECT_LT(took, kEndSeconds);
  EXPECT_NE(app.Errors().find("was lost"), std::string::npos) << app.Errors();
  // No temporary file of an output was left behind.
  for (const auto& entry : std::filesystem::directory_iterator(work))
    EXPECT_EQ(entry.path().filename().string().rfind(".quorvel-", 0), std::string::npos) << entry.path();
}

TEST(DisplayEnd, SigtermEndsAnIdleRunAndOneWaitingInAModalDialog) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string waitFor;  // the window shown when the signal comes
  } cases[] = {
      {"idle", {}, kSettingsTitle},
      // A script the program refuses: its message box waits for OK.
      {"modal message box", {"--script", "{type:\"no such type\"}"}, "Quorvel Message"},
  };
  Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The leak check at exit runs, but its report is not symbolised: on a
    // loaded machine symbolising the system libraries' suppressed blocks
    // alone takes seconds, which are no part of the program's ending (a
    // leak still makes the status 23; run again with symbolize=1 to read it).
    AppOnDisplay app(c.args, server.display(), "", "", "symbolize=0");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(WaitUntil([&] { return Shown(server, app, c.waitFor); }, kStartSeconds)) << app.Errors();
    kill(app.pid(), SIGTERM);
    int status = -1;
    const double took = SecondsToEnd(app, &status);
    EXPECT_NE(status, -1) << "still running " << took << " s after SIGTERM";
    EXPECT_LT(took, kEndSeconds);
    EXPECT_EQ(status, 143) << app.Errors();
    const std::string errors = app.Errors();
    EXPECT_NE(errors.find("quorvel: interrupted by SIGTERM"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("LeakSanitizer"), std::string::npos) << errors;
  }
}

}  // namespace

// A signal that comes while the program starts, before it has read its
// defaults file, ends the run without writing the start values over the
// user's settings (the program, in a child process whose signal state the
// test binary does not share, with the signal noted before it starts).
TEST(DisplayEnd, ASignalWhileStartingLeavesTheDefaultsFileAsItWas) {
  Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  const std::string home = qvtest::ScratchDir("display-end-starting");
  const std::string defaults = home + "/.config/quorvel/quorvel6e.def";
  std::filesystem::create_directories(home + "/.config/quorvel");
  // The user's settings: Code 128 at 33 mm.
  qvtest::ResetAll();
  code = kCodeCode128;
  Siz = 100;
  Hei = 33;
  human = 1;
  black2 = 100;
  ASSERT_EQ(SetAsDefault(defaults.c_str(), "Default", 0), 1);
  const std::string before = qvtest::ReadFile(defaults);
  qvtest::ResetAll();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("DISPLAY", server.display().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    QvCatchInterrupts();
    raise(SIGTERM);  // noted, as it would be while the windows open
    // The run ends through exit(), whose leak check would count the
    // windows of the start-up cut short (and the test binary's own blocks):
    // the child ends there with a status of its own.
    std::atexit([] { _exit(kEndedByExit); });
    const char* const argv[] = {"quorvel", nullptr};
    _exit(QvApplicationMain(1, argv));
  }
  int status = 0;
  if (!WaitUntil([&] { return waitpid(child, &status, WNOHANG) != 0; }, kStartSeconds)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the program did not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kEndedByExit);
  EXPECT_EQ(qvtest::ReadFile(defaults), before);
}
