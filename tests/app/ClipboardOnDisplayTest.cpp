// The program on an X display of the test's own, started as a user starts
// it (SDL on its X11 driver): what a script puts on the clipboard is read by
// another program (xclip) while the program runs, and what another program
// put there stays until an output to the clipboard is asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/BusService.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/PrivateBus.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "toolbox/Fonts.h"

namespace clipboardondisplay {

constexpr double kStartSeconds = 120;  // start-up of the sanitized binary on a loaded machine

// Text output to the clipboard: the element string of the code, as the text
// file of the same script holds it, pastes as plain text and, beside it, as
// HTML in the bar font at a tenth of the code's size.
TEST(ClipboardOnDisplay, TextOfAScriptPastesPlainAndStyledInOtherPrograms) {
  ASSERT_TRUE(qvtest::OnPath("xclip")) << "xclip is missing (Debian package xclip)";
  const std::string work = qvtest::ScratchDir("clipboard-on-display");
  const std::string code = "type:\"Code 128\", data:\"ABC\", size:\"150\"";
  const qvtest::AppRun file = qvtest::RunApp(
      {"--reset-defaults", "--script", "{" + code + ", saved:\"textfile\", export:\"" + work + "/code.txt\"}", "--quit"},
      "", work);
  ASSERT_EQ(file.status, 0) << file.errors;
  std::string expected = MacRomanToUtf8(qvtest::ElementStringOfTextFile(work + "/code.txt").c_str());
  for (char& c : expected)
    if (c == '\r') c = '\n';
  ASSERT_NE(expected.find('\n'), std::string::npos) << expected;

  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  qvtest::AppOnDisplay app({"--reset-defaults", "--script", "{" + code + ", saved:\"text\"}"}, server.display(), "",
                           work);
  ASSERT_TRUE(app.started());
  const auto paste = [&](const char* target, std::string* out) {
    return qvtest::RunOnDisplay(server.display(), {"xclip", "-selection", "clipboard", "-t", target, "-o"}, out) == 0;
  };
  std::string targets;
  ASSERT_TRUE(qvtest::WaitUntil([&] { return paste("TARGETS", &targets) && targets.find("text/html") != std::string::npos; },
                                kStartSeconds))
      << targets << app.Errors();
  for (const char* target : {"UTF8_STRING", "text/plain", "TEXT"}) {
    std::string plain;
    EXPECT_TRUE(paste(target, &plain)) << target;
    EXPECT_EQ(plain, expected) << target;
  }
  std::string html;
  ASSERT_TRUE(paste("text/html", &html));
  EXPECT_NE(html.find("font-family:'Quorvel';font-size:15pt;line-height:15pt"), std::string::npos) << html;
  EXPECT_NE(html.find(">" + expected + "</pre>"), std::string::npos) << html;
  EXPECT_TRUE(app.Running()) << app.Errors();
}

// The program starts with the picture to the clipboard as its output kind.
// Text another program copied stays on the clipboard while the label is
// drawn again: opened by another program's call, an item's data set by a
// call, an item dragged on the canvas, the drag undone. File > Output from
// Preview and a script naming "pictclip" put the label's picture there.
TEST(ClipboardOnDisplay, DrawingTheLabelLeavesTheClipboardAndAnOutputFillsIt) {
  for (const char* program : {"xclip", "dbus-daemon", "gdbus", "xdotool"})
    ASSERT_TRUE(qvtest::OnPath(program)) << program << " is missing: install the packages of quorvel-packages";
  const std::string work = qvtest::ScratchDir("clipboard-redraws"), home = qvtest::ScratchDir("clipboard-redraws-home");
  const std::string label = work + "/sheet.lbl";
  std::filesystem::copy_file(qvtest::SheetFixturePath(), label);
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  qvtest::PrivateBus bus(false);
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  const qvtest::EnvironmentGuard env({"DBUS_SESSION_BUS_ADDRESS"});
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  qvtest::AppOnDisplay app({"--reset-defaults"}, server.display(), home, work);
  ASSERT_TRUE(app.started());
  const qvtest::User user(server.display(), app.pid(), true);
  ASSERT_NE(user.Window(qvtest::kSettingsTitle, qvtest::kAppStart), 0u) << app.Errors();
  ASSERT_EQ(qvtest::RunProgram({"gdbus", "wait", "--session", "--timeout", "120", kBusName}), 0) << app.Errors();
  const auto call = [&](const std::string& method, const std::string& argument) {
    std::string answer;
    const int status = qvtest::RunProgram({"gdbus", "call", "--session", "--timeout", "120", "--dest", kBusName,
                                           "--object-path", kBusPath, "--method",
                                           std::string(kBusInterface) + "." + method, argument},
                                          &answer);
    EXPECT_EQ(status, 0) << method << " " << argument << ": " << answer << app.Errors();
  };
  const auto paste = [&](const char* target, std::string* out) {
    return qvtest::RunOnDisplay(server.display(), {"xclip", "-selection", "clipboard", "-t", target, "-o"}, out) == 0;
  };
  // Copied in another program (xclip serves it until another owner takes
  // the clipboard).
  const std::string copied = "copied elsewhere";
  const auto copy = [&] {
    qvtest::WriteFile(work + "/copied.txt", copied);
    ASSERT_EQ(qvtest::RunOnDisplay(server.display(), {"xclip", "-selection", "clipboard", "-i", work + "/copied.txt"}), 0);
    std::string text;
    ASSERT_TRUE(qvtest::WaitUntil([&] { return paste("UTF8_STRING", &text) && text == copied; }, qvtest::kAppStep))
        << text;
  };
  const auto stillCopied = [&](const char* road) {
    user.Settle();
    std::string text;
    EXPECT_TRUE(paste("UTF8_STRING", &text) && text == copied) << road << ": the clipboard holds " << text;
  };
  // The label's picture another program pastes, as a PNG: its Code 128.
  const auto pastedCode = [&] {
    std::string png;
    // Until the program holds the clipboard: xclip, holding the copied text
    // before, answers any target with it.
    if (!qvtest::WaitUntil([&] { return paste("image/png", &png) && png.rfind("\x89PNG", 0) == 0; }, qvtest::kAppStep))
      return std::string();
    qvtest::WriteFile(work + "/pasted.png", png);
    qvtest::Bitmap picture;
    return qvtest::ReadPngGray(work + "/pasted.png", &picture) ? qvtest::DecodeBitmap(picture, "Code128").text
                                                               : std::string();
  };
  copy();

  call("OpenDocuments", "['" + label + "']");
  ASSERT_NE(user.Window(label), 0u) << app.Errors();
  stillCopied("opened");
  call("SetData", "'{item:\"1\", data:\"QV-SET\"}'");
  stillCopied("data set");
  // The label's frame (its top item) dragged on the canvas, then the drag
  // undone.
  const auto canvasShot = [&](const std::string& name) {
    const std::string path = work + "/" + name + ".png";
    user.Settle();
    EXPECT_TRUE(user.ShotOfContent(label, 0, 40, 400, 240, path));
    return path;
  };
  const std::string before = canvasShot("before");
  int left = 0, top = 0;
  ASSERT_TRUE(user.ContentOrigin(label, false, &left, &top));
  ASSERT_TRUE(user.PressAndReleaseAt(label, 100, 110, left + 130, top + 130));
  ASSERT_NE(qvtest::SamePictures(before, canvasShot("dragged")), "") << "nothing was dragged";
  stillCopied("dragged");
  ASSERT_TRUE(user.Keys({"ctrl+z"}));
  ASSERT_EQ(qvtest::SamePictures(before, canvasShot("undone")), "") << "the drag was not undone";
  stillCopied("undone");

  // Asked for: File > Output from Preview, and a script.
  ASSERT_TRUE(user.FileMenu(4));
  EXPECT_EQ(pastedCode(), "QV-SET");
  user.Settle();
  if (user.Window(qvtest::kMessageTitle, 0)) {
    ASSERT_TRUE(user.Keys({"Return"}));
  }
  copy();
  call("DoScript", "'{saved:\"pictclip\"}'");
  EXPECT_EQ(pastedCode(), "QV-SET");

  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  ASSERT_TRUE(qvtest::WaitUntil([&] { return app.Wait(0) != -1 || user.Window("Question", 0) != 0; }, qvtest::kAppStep));
  if (app.Wait(0) == -1) {
    ASSERT_TRUE(user.Keys({"ctrl+d"}));
  }
  EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();
}

}  // namespace clipboardondisplay
