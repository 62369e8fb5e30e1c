// The optimized program a user builds, on a display: it is linked otherwise
// than the sanitized one the other suites run (the C++ runtime inside it,
// at a fixed address), and loads the dialog descriptions' reader, a C++
// library with a runtime of its own, only when a dialog first opens. Its
// settings window and a dialog open, the reader is the library then mapped,
// and Ctrl-Q ends it without a word on its standard error. CI names the program in
// QV_OPTIMIZED_PROGRAM.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/AppRun.h"
#include "common/PrivateBus.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"

namespace {

namespace fs = std::filesystem;

bool Maps(int pid, const std::string& library) {
  return qvtest::ReadFile("/proc/" + std::to_string(pid) + "/maps").find(library) != std::string::npos;
}

TEST(OptimizedProgram, OpensItsWindowsAndItsDialogs) {
  const char* optimized = std::getenv("QV_OPTIMIZED_PROGRAM");
  if (!optimized || !*optimized) GTEST_SKIP() << "QV_OPTIMIZED_PROGRAM names no optimized build of the program";
  ASSERT_TRUE(fs::is_regular_file(optimized)) << optimized;
  qvtest::Xvfb server("1024x768x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  const std::string home = qvtest::ScratchDir("optimized-home");
  const std::string work = qvtest::ScratchDir("optimized-work");
  // A session bus of its own, as a desktop has: the program offers its
  // calls there.
  qvtest::PrivateBus bus(false);
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  const qvtest::EnvironmentGuard env({"DBUS_SESSION_BUS_ADDRESS"});
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);

  qvtest::AppOnDisplay app({}, server.display(), home, work, "", optimized);
  ASSERT_TRUE(app.started());
  const qvtest::User user(server.display(), app.pid(), true);
  ASSERT_NE(user.Window(qvtest::kSettingsTitle, qvtest::kAppStart), 0u) << app.Errors();
  // File > New Label: the Layout dialog, read from its description.
  ASSERT_TRUE(user.FileMenu(qvtest::kFileNewLabel));
  ASSERT_NE(user.Window(qvtest::kLayoutTitle), 0u) << app.Errors();
  EXPECT_TRUE(Maps(app.pid(), "libtinyxml2")) << "the dialog was not read through the library";
  ASSERT_TRUE(user.Keys({"Escape"}));
  ASSERT_TRUE(user.Gone(qvtest::kLayoutTitle)) << app.Errors();
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();
  EXPECT_EQ(app.Errors(), "");
}

}  // namespace
