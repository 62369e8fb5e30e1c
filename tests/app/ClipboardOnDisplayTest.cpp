// The program on an X display of the test's own, started as a user starts
// it (SDL on its X11 driver): what a script puts on the clipboard is read by
// another program (xclip) while the program runs.
#include <gtest/gtest.h>

#include <string>

#include "common/AppRun.h"
#include "common/TestKit.h"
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

}  // namespace clipboardondisplay
