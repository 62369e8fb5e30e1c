// The program left alone on a desktop: Xvfb with openbox and a session bus
// of the test's own, as a user's desktop has them. In each state a user
// leaves it in (the settings window with a focused field and its caret
// blinking, the preview, the canvas with a label, the print window) it wakes
// at most 10 times a second and does not keep a processor busy, counted over
// 10 seconds from /proc for all its threads (the waits they went into
// themselves, and their time on the processor). Left so, the focused field's
// caret still blinks every half second.
//
// And a label whose placed EPS item names a file that is not a regular file
// (/dev/zero, /dev/null, a FIFO, a folder) keeps the program answering: the
// canvas says message 94 once, draws the item's frame, stays idle, and the
// bus answers GetData.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/BusService.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Pascal.h"
#include "common/PrivateBus.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "state/Shared.h"

// A namespace of its own: the folder's tests are compiled together.
namespace desktopidle {

namespace fs = std::filesystem;
using qvtest::AppOnDisplay;
using qvtest::User;

constexpr double kMeasured = 10;     // seconds
constexpr double kMostWakeUps = 10;  // a second
// A program that waits for input uses a few hundredths of a percent of a
// core on a quiet machine (the benchmark IdleDesktop follows the figure) and
// a few tenths on a busy one, whose other programs make each of its passes
// dearer; one that never waits takes a good part of a core even then.
constexpr double kMostShare = 10;  // percent of a core

void ExpectIdle(const User& user, const std::string& state) {
  const User::Use use = user.LeftAlone(kMeasured);
  EXPECT_LE(use.wakeUps, kMostWakeUps) << state;
  EXPECT_LT(use.share, kMostShare) << state;
  std::printf("idle, %s: %.1f wake-ups a second, %.2f%% of a core\n", state.c_str(), use.wakeUps, use.share);
}

// The caret of a focused field at (x, y) of a window blinks while the program
// is left alone: every half second (12 changes in 6 seconds; a blink or
// three late on a busy machine), and it never stops (never 1.5 seconds
// without a blink, three blinks' time).
void ExpectCaretBlinks(const User& user, unsigned long window, int x, int y) {
  user.Settle();
  constexpr double kWatched = 6;  // seconds
  const std::vector<double> changes =
      qvtest::PixelChanges(user.display(), window, x - 60, y - 10, 240, 20, kWatched);
  EXPECT_GE(changes.size(), 9u) << "blinks in " << kWatched << " s";
  double since = 0, longest = 0;
  for (const double t : changes) longest = std::max(longest, t - std::exchange(since, t));
  longest = std::max(longest, kWatched - since);
  EXPECT_LE(longest, 1.5) << "seconds without a blink";
  std::printf("caret: %zu blinks in %.0f s, at most %.2f s apart\n", changes.size(), kWatched, longest);
}

// The desktop of a test: an X server with openbox and a session bus, which
// the program and gdbus reach.
class Desktop : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"dbus-daemon", "gdbus", "Xvfb", "xdotool", "openbox"})
      ASSERT_TRUE(qvtest::OnPath(program)) << program << " is missing: install the packages of quorvel-packages";
    bus_ = std::make_unique<qvtest::PrivateBus>();
    ASSERT_TRUE(bus_->ok()) << "dbus-daemon did not start";
    server_ = std::make_unique<qvtest::Xvfb>("1280x1024x24");
    ASSERT_TRUE(server_->ok()) << "cannot start Xvfb";
    manager_ = std::make_unique<qvtest::WindowManager>(server_->display());
    ASSERT_TRUE(manager_->ok()) << "cannot start the window manager (openbox)";
    guard_ = std::make_unique<qvtest::EnvironmentGuard>(std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS"});
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    home_ = qvtest::ScratchDir("desktop-home-" + name);
    work_ = qvtest::ScratchDir("desktop-" + name);
  }
  void TearDown() override {
    guard_.reset();
    manager_.reset();
    server_.reset();
    bus_.reset();
  }
  // The program's answer to a method of its interface (gdbus's output), and
  // gdbus's exit status.
  int Call(const std::string& method, const std::vector<std::string>& args, std::string* output) const {
    std::vector<std::string> argv{"gdbus", "call", "--session", "--timeout", "30", "--dest", kBusName,
                                  "--object-path", kBusPath, "--method", std::string(kBusInterface) + "." + method};
    argv.insert(argv.end(), args.begin(), args.end());
    return qvtest::RunProgram(argv, output);
  }
  // The program serves the bus (it takes its name there once it runs).
  bool Serving() const {
    return qvtest::RunProgram({"gdbus", "wait", "--session", "--timeout", "120", kBusName}) == 0;
  }

  std::unique_ptr<qvtest::PrivateBus> bus_;
  std::unique_ptr<qvtest::Xvfb> server_;
  std::unique_ptr<qvtest::WindowManager> manager_;
  std::unique_ptr<qvtest::EnvironmentGuard> guard_;
  std::string home_, work_;
};

class DesktopIdle : public Desktop {};

TEST_F(DesktopIdle, SettingsFieldPreviewCanvasAndPrintWindowWakeRarely) {
  {
    AppOnDisplay app({}, server_->display(), home_, work_);
    User user(server_->display(), app.pid(), false);
    ASSERT_NE(user.Window(qvtest::kSettingsTitle, qvtest::kAppStart), 0u) << app.Errors();
    ASSERT_TRUE(Serving()) << app.Errors();
    ASSERT_TRUE(user.Keys({"Escape"}));  // the help window of the first start
    ASSERT_TRUE(user.Gone("Quorvel Help"));
    ASSERT_TRUE(user.ClickSettings(68, 57));  // the code field: its caret blinks
    ExpectCaretBlinks(user, user.Window(qvtest::kSettingsTitle), 68, 57);
    ExpectIdle(user, "settings window, code field focused");
    ASSERT_TRUE(user.Type("590123412345"));
    ASSERT_TRUE(user.Keys({"Return"}));  // the code made: the preview shows it
    ASSERT_NE(user.Window("Preview"), 0u) << app.Errors();
    ExpectIdle(user, "preview");
    ASSERT_TRUE(user.Keys({"ctrl+q"}));
    EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();
  }
  const std::string label = work_ + "/idle.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), label);
  AppOnDisplay app({label}, server_->display(), home_, work_);
  User user(server_->display(), app.pid(), false);
  ASSERT_NE(user.Window(label, qvtest::kAppStart), 0u) << app.Errors();
  ASSERT_TRUE(Serving()) << app.Errors();
  ExpectIdle(user, "canvas with a label");
  ASSERT_TRUE(user.Keys({"ctrl+p"}));
  ASSERT_NE(user.Window("Print"), 0u) << app.Errors();
  ExpectIdle(user, "print window");
  ASSERT_TRUE(user.Keys({"Escape"}));
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();
}

// ---------------------------------------------------------------- refused files

class RefusedPlacedFile : public Desktop {};

TEST_F(RefusedPlacedFile, TheCanvasSaysItOnceDrawsTheFrameAndTheProgramStaysIdleAndAnswers) {
  const std::string fifo = work_ + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(work_ + "/folder");
  struct Case {
    const char* what;
    std::string folder, name;
  };
  for (const Case& c : {Case{"zero", "/dev", "zero"}, Case{"null", "/dev", "null"}, Case{"fifo", work_, "pipe"},
                        Case{"folder", work_, "folder"}}) {
    SCOPED_TRACE(c.what);
    // sheet.lbl with its frame item made a placed EPS item naming the file.
    const std::string fixture = qvtest::ReadFile(qvtest::SheetFixturePath());
    ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(fixture.begin(), fixture.end()), nullptr));
    LabelItem* placed = QvLabelItem(labelParts[2]);
    placed->iteTyp = kItemPicture;
    placed->Hei = kPictRawBytes;
    qvtest::SetPascal(reinterpret_cast<unsigned char*>(placed->chAddCode), c.folder);
    qvtest::SetPascal(reinterpret_cast<unsigned char*>(placed->chMainCode), c.name);
    const std::vector<uint8_t> bytes = QvLabelFileBytes();
    const std::string label = work_ + "/" + c.what + ".lbl";
    std::ofstream(label, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));

    AppOnDisplay app({label}, server_->display(), home_, work_);
    User user(server_->display(), app.pid(), false);
    ASSERT_NE(user.Window(label, qvtest::kAppStart), 0u) << app.Errors();
    // Message 94 in its box, once.
    ASSERT_NE(user.Window(qvtest::kMessageTitle), 0u) << "no message; " << app.Errors();
    user.Screenshot(qvtest::OutDir() + "/refused-placed-" + c.what + ".png");
    ASSERT_TRUE(user.Keys({"Return"}));
    ASSERT_TRUE(user.Gone(qvtest::kMessageTitle));
    // Drawn again (a click on the canvas), the item says nothing more.
    ASSERT_TRUE(user.Click(label, 600, 300));
    EXPECT_EQ(user.Window(qvtest::kMessageTitle, 2), 0u) << "the message came again";
    ASSERT_TRUE(Serving()) << app.Errors();
    std::string answer;
    EXPECT_EQ(Call("GetData", {"data"}, &answer), 0) << answer;
    ExpectIdle(user, std::string("canvas with a placed ") + c.what);
    ASSERT_TRUE(user.Keys({"ctrl+q"}));
    EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();
  }
}

}  // namespace desktopidle
