// The single-code preview as a user meets it on an X11 desktop, with openbox
// and without a window manager: a Code 128 chosen from the Codes menu, its
// data (with descenders) typed into the settings window and Return. The
// preview window's picture, taken from the screen, shows the whole code:
// its line and its bars as tall as Ghostscript shows them in the EPS of the
// same code, which a script run of the program writes. A script that a
// second start hands to the running program then makes its own code, and
// the window shows its own code type whole again, with the data the script
// left in use.
#include <gtest/gtest.h>

#include <string>

#include "app/BusService.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/InkBoxes.h"
#include "common/PrivateBus.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "state/Shared.h"

// A namespace of its own: the folder's tests are compiled together.
namespace previewwalk {

using qvtest::AppOnDisplay;
using qvtest::User;

constexpr const char* kPreview = "Preview";
constexpr const char* kData = "Quorvel-gjpqy";
// Codes > Industrial > Code 128.
constexpr short kCodesMenu = 144, kIndustrialItem = 2, kIndustrialMenu = 239, kCode128Item = 2;
// The preview's content: the strip above the picture, the button's below.
constexpr int kStrip = 20, kButtonStrip = 40;
// The program draws the frame itself without a window manager.
constexpr int kFrameSide = 1, kTitleBar = 22;
constexpr int kLineTolerance = 2, kBarTolerance = 3;

// GetData's answer for a key, as another program reads it from the bus.
std::string GetData(const std::string& key) {
  std::string out;
  qvtest::RunProgram({"gdbus", "call", "--session", "--timeout", "60", "--dest", kBusName, "--object-path", kBusPath,
                      "--method", std::string(kBusInterface) + ".GetData", key},
                     &out);
  return out;
}

void PreviewWalk(const std::string& display, bool managed) {
  const std::string mode = managed ? "managed" : "bare";
  // A session bus, through which a second start hands its script over.
  qvtest::PrivateBus bus(false);
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  const qvtest::EnvironmentGuard env({"DBUS_SESSION_BUS_ADDRESS"});
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  const std::string home = qvtest::ScratchDir("preview-walk-home-" + mode);
  const std::string work = qvtest::ScratchDir("preview-walk-" + mode);

  // The references: the EPS of the same codes, made by a script: the one
  // typed, and the one of the data a script gives later.
  const auto referenceOf = [&](const std::string& data, const std::string& eps, const std::string& more) {
    const qvtest::AppRun made = qvtest::RunApp(
        {"--reset-defaults", "--script",
         "{type:\"Code 128\", data:\"" + data + "\", size:\"100\", height:\"33\", " + more + "saved:\"eps5\", export:\"" +
             eps + "\"}",
         "--quit"},
        qvtest::ScratchDir("preview-walk-script-" + mode), work);
    EXPECT_EQ(made.status, 0) << made.errors;
    return qvtest::RenderWithGhostscript(eps, 72, {"-dTextAlphaBits=4", "-dGraphicsAlphaBits=4"});
  };
  const qvtest::GsRender reference = referenceOf(kData, work + "/reference.eps", "");
  ASSERT_TRUE(reference.ok) << reference.log;
  // The EAN 13 script's light margins last with its data.
  const qvtest::GsRender scripted = referenceOf("590123412345", work + "/scripted.eps", "options:\"LightInd\", ");
  ASSERT_TRUE(scripted.ok) << scripted.log;

  AppOnDisplay app({"--reset-defaults"}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), !managed);
  ASSERT_NE(user.Window(qvtest::kSettingsTitle, qvtest::kAppStart), 0u) << app.Errors();
  ASSERT_TRUE(user.OpenMenuOfBar(qvtest::kCodesMenuH));
  ASSERT_TRUE(user.PointAtMenuItem(kCodesMenu, kIndustrialItem));  // its submenu opens
  ASSERT_TRUE(user.PopUpItem(kIndustrialMenu, kCode128Item));
  ASSERT_TRUE(user.ClickSettings(68, 57));  // the code field
  ASSERT_TRUE(user.Type(kData));
  ASSERT_TRUE(user.Keys({"Return"}));
  const unsigned long window = user.Window(kPreview);
  ASSERT_NE(window, 0u) << app.Errors();
  user.Settle();

  // The preview as the screen shows it, against the EPS of the same code.
  auto previewShowsTheCode = [&](const qvtest::GsRender& reference, const std::string& when) {
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(qvtest::WindowOnScreen(display, window, &x, &y, &width, &height));
    if (!managed) {
      width -= 2 * kFrameSide;
      height -= kTitleBar + kFrameSide;
    }
    const std::string shot = qvtest::OutDir() + "/preview-walk-" + mode + when + ".png";
    ASSERT_TRUE(user.ShotOfContent(kPreview, 0, kStrip, width, height - kButtonStrip, shot));
    user.Screenshot(qvtest::OutDir() + "/preview-walk-" + mode + when + "-screen.png");
    qvtest::Bitmap shown;
    ASSERT_TRUE(qvtest::ReadPngGray(shot, &shown));
    const qvtest::CodeLayout want = qvtest::CodeLayoutOf(reference.bitmap), got = qvtest::CodeLayoutOf(shown);
    const std::string both = "the EPS: " + qvtest::DescribedLayout(want) + "; the screen: " + qvtest::DescribedLayout(got);
    EXPECT_NEAR(got.bars.Height(), want.bars.Height(), kBarTolerance) << both << "; " << shot;
    ASSERT_TRUE(got.hasBelow && want.hasBelow) << both << "; " << shot;
    EXPECT_NEAR(got.below.Height(), want.below.Height(), kLineTolerance) << both << "; " << shot;
  };
  previewShowsTheCode(reference, "");

  // A second start on the display hands its script to the running program,
  // which writes the script's EAN-13; the window keeps its own code type,
  // Code 128, and shows it with the data the script left in use: the
  // preview shows that Code 128 whole.
  const std::string handed = work + "/handed over.eps";
  AppOnDisplay second({"--script", "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + handed + "\"}"},
                      display, home, work);
  ASSERT_TRUE(second.started());
  ASSERT_EQ(second.Wait(qvtest::kAppStart), 0) << second.Errors() << app.Errors();
  const qvtest::GsRender written = qvtest::RenderWithGhostscript(handed, 300);
  ASSERT_TRUE(written.ok) << written.log;
  EXPECT_EQ(qvtest::DecodeBitmap(written.bitmap, "EAN-13").text, "5901234123457");
  user.Settle();
  previewShowsTheCode(scripted, "-after-script");
  EXPECT_EQ(GetData("type"), "('Code 128',)\n");
  EXPECT_EQ(GetData("data"), "('590123412345',)\n");

  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();
}

TEST(UserWalkPreview, ThePreviewShowsTheWholeCodeWithAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { PreviewWalk(display, true); });
}

TEST(UserWalkPreview, ThePreviewShowsTheWholeCodeWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { PreviewWalk(display, false); });
}

}  // namespace previewwalk
