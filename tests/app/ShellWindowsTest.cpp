// The shell's modal windows driven by posted events: the Preferences window
// and its file, the prompt window with "How Many", and the About box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/ShellWindows.h"
#include "common/AppRun.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "render/Print.h"
#include "state/Shared.h"
#include "label/Batch.h"
#include "support/Support.h"
#include "toolbox/Cursors.h"
#include "toolbox/Events.h"
#include "toolbox/PictureKit.h"
#include "toolbox/Windows.h"

namespace {

// The windows' content lies at these global points (their top-left corners).
constexpr short kPrefLeft = 300, kPrefTop = 100;
constexpr short kPromptLeft = 300, kPromptTop = 100;

void ClickGlobal(short h, short v) {
  QvPostMouseDown(nullptr, Point{v, h}, 0);
  QvPostMouseUp(nullptr, Point{v, h}, 0);
}
void ClickPrefMark(int index) {
  const Point p = QvPreferenceMark(index);
  ClickGlobal(short(kPrefLeft + p.h), short(kPrefTop + p.v));
}
void ClickPrefButton() { ClickGlobal(kPrefLeft + 338, kPrefTop + 335); }
void ClickPromptCancel() { ClickGlobal(kPromptLeft + 252, kPromptTop + 85); }
void ClickPromptOK() { ClickGlobal(kPromptLeft + 348, kPromptTop + 85); }
// The close box in the title bar above the content: 6 pixels in from the
// frame's left edge, centred in the 22-pixel bar.
void ClickPromptCloseBox() { ClickGlobal(kPromptLeft - 1 + 6 + 6, kPromptTop - 22 + 11); }
void Type(const std::string& text, EventModifiers modifiers = 0) {
  for (unsigned char c : text) QvPostKey(c, 0, modifiers);
}

class ShellWindows : public testing::Test {
 protected:
  void SetUp() override {
    home_ = qvtest::ScratchDir(std::string("shell-home-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    const char* old = std::getenv("HOME");
    oldHome_ = old ? old : "";
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    QvResetEvents();
    qvtest::CaptureMessages();
  }
  void TearDown() override {
    QvResetEvents();
    setenv("HOME", oldHome_.c_str(), 1);
  }
  std::string home_, oldHome_;
};

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values)
    for (int shift : {24, 16, 8, 0}) out += char((unsigned(v) >> shift) & 0xFF);
  return out;
}

// The seven marks are independent switches: each is drawn as a check box,
// a square frame (an oval leaves its corners in the window's grey) crossed
// when its setting is on, whatever the interface style.
TEST_F(ShellWindows, PreferencesSwitchesAreCheckBoxes) {
  const Rect bounds{kPrefTop, kPrefLeft, short(kPrefTop + 360), short(kPrefLeft + 400)};
  for (const int style : {0, 1}) {
    greyInterface = style;
    hideIF = 1, printScreen = 0, printForever = 1, askForRepeat = 0, startLabels = 1;
    barco = 2;
    const bool on[7] = {true, false, true, false, true, false, true};
    win[kWinSlotPrefs] = BuildWindowItem(&bounds, 137, 11, true, 16, 0, false, 0);
    ASSERT_NE(win[kWinSlotPrefs], nullptr);
    prefUpdate();
    GrafPtr port = GetWindowPort(win[kWinSlotPrefs]);
    const std::string png = qvtest::OutDir() + "/preferences-" + std::to_string(style) + ".png";
    EXPECT_TRUE(QvSaveWindowPNG(win[kWinSlotPrefs], png.c_str()));
    const auto dark = [&](int h, int v) { return (qdtest::Pixel(port, h, v) & 0xFF) < 0x60; };
    for (int i = 0; i < 7; ++i) {
      SCOPED_TRACE("mark " + std::to_string(i) + ", style " + std::to_string(style));
      const Point p = QvPreferenceMark(i);  // the middle of the mark
      const int left = p.h - 5, top = p.v - 4, right = p.h + 6, bottom = p.v + 7;
      for (const auto& [h, v] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}})
        EXPECT_TRUE(dark(h, v)) << "no corner at " << h << "," << v << " (" << png << ")";
      EXPECT_EQ(dark(p.h + 1, p.v + 2), on[i]) << png;
    }
    DisposeWindow(win[kWinSlotPrefs]);
    win[kWinSlotPrefs] = nullptr;
  }
}

TEST_F(ShellWindows, PreferencesRoundTripThroughTheWindowAndARestart) {
  barco = 2;  // the start value: bit 1 on
  gaplen = 12;
  const int heatBefore = heat;  // the fields are only read back
  greyInterface = 1;
  ClickPrefMark(0);  // hideIF on
  ClickPrefMark(1);  // printScreen twice: as it was
  ClickPrefMark(1);
  ClickPrefMark(3);  // askForRepeat on
  // The two marks of barco share the row at 300, at x 100 and 200.
  EXPECT_EQ(QvPreferenceMark(5).v, QvPreferenceMark(6).v);
  EXPECT_EQ(QvPreferenceMark(6).h - QvPreferenceMark(5).h, 100);
  ClickPrefMark(5);  // barco bit 0 on
  ClickPrefMark(6);  // barco bit 1 off
  Type("77");        // keys change nothing in this window
  ClickPrefButton();
  SetPreferences();
  EXPECT_EQ(win[kWinSlotPrefs], nullptr);
  EXPECT_EQ(hideIF, 1);
  EXPECT_EQ(printScreen, 0);
  EXPECT_EQ(askForRepeat, 1);
  EXPECT_EQ(barco, 1);
  EXPECT_EQ(heat, heatBefore);

  // Nine big-endian values in the order of the file, nothing else.
  EXPECT_EQ(qvtest::ReadFile(QvPreferencesFilePath()), Bytes({1, 0, 0, 0, 1, 0, 12, 1, 1}));
  EXPECT_EQ(QvPreferencesFilePath(), home_ + "/.config/quorvel/Pref.def");
  // The thermal fields' values went to the thermal settings file as well.
  gaplen = 0;
  ThermalGetDefault();
  EXPECT_EQ(gaplen, 12);

  // A restart reads them back.
  hideIF = askForRepeat = barco = gaplen = greyInterface = 0;
  GetPrefernces();
  EXPECT_EQ(hideIF, 1);
  EXPECT_EQ(askForRepeat, 1);
  EXPECT_EQ(barco, 1);
  EXPECT_EQ(gaplen, 12);
  EXPECT_EQ(greyInterface, 1);
  EXPECT_TRUE(qvtest::Messages().empty());
}

TEST_F(ShellWindows, PreferencesClosesOnReturnEnterAndEscapeAsItsButtonDoes) {
  for (const char* keys : {"\r", "\x03", "\x1b"}) {
    SCOPED_TRACE(int(keys[0]));
    hideIF = 0;
    ClickPrefMark(0);  // hideIF on: the marks stand as clicked
    Type(keys);
    Type("z");  // after the window: still queued
    SetPreferences();
    EXPECT_EQ(win[kWinSlotPrefs], nullptr);
    EXPECT_EQ(hideIF, 1);
    EventRecord left;
    ASSERT_TRUE(GetNextEvent(keyDownMask, &left)) << "the window took the keys after it";
    EXPECT_EQ(left.message & charCodeMask, 'z');
    QvResetEvents();
  }
}

TEST_F(ShellWindows, DamagedPreferencesFallBackToTheBuiltInValuesWithAMessage) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut short", Bytes({1, 0, 0, 0, 1, 0, 12, 1}) + "\x00\x00\x00", },
      {"too long", Bytes({1, 0, 0, 0, 1, 0, 12, 1, 1, 0})},
      {"switch out of range", Bytes({2, 0, 0, 0, 1, 0, 12, 1, 1})},
      {"negative gap", Bytes({1, 0, 0, 0, 1, 0, -5, 1, 1})},
      {"grey out of range", Bytes({1, 0, 0, 0, 1, 0, 12, 3, 1})},
      {"unknown barco bits", Bytes({1, 0, 0, 0, 1, 0, 12, 1, 4})},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(home_ + "/.config/quorvel");
    std::ofstream(QvPreferencesFilePath(), std::ios::binary) << c.bytes;
    qvtest::CaptureMessages();
    hideIF = 0;
    gaplen = 7;
    barco = 2;
    GetPrefernces();
    EXPECT_EQ(hideIF, 0);
    EXPECT_EQ(gaplen, 7);
    EXPECT_EQ(barco, 2);
    ASSERT_EQ(qvtest::Messages().size(), 1u);
    EXPECT_EQ(qvtest::Messages()[0].number, kMsgPreferencesDamaged);
  }
  // No file at all is no damage: nothing is said.
  std::filesystem::remove(QvPreferencesFilePath());
  qvtest::CaptureMessages();
  GetPrefernces();
  EXPECT_TRUE(qvtest::Messages().empty());
}

TEST_F(ShellWindows, PromptReturnsTheTypedTextAndCancelEmpties) {
  struct Case {
    const char* what;
    void (*input)();
    const char* answer;
  } cases[] = {
      {"typed, then Return", [] { Type("Box 12"); Type("\r"); }, "Box 12"},
      {"typed, then Enter", [] { Type("A"); Type("\x03"); }, "A"},
      {"typed, then OK", [] { Type("xyz"); ClickPromptOK(); }, "xyz"},
      {"the proposal kept", [] { ClickPromptOK(); }, "proposal"},
      {"Backspace", [] { Type("ab\x08" "c\r"); }, "ac"},
      {"Cancel button", [] { Type("xyz"); ClickPromptCancel(); }, ""},
      {"Command-period", [] { Type("xyz"); Type(".", cmdKey); }, ""},
      // Keys after the answer are left for whoever comes next: a missed
      // Escape or close box would let them answer "xyzq".
      {"Escape", [] { Type("xyz\x1b" "q\r"); }, ""},
      {"the close box", [] { Type("xyz"); ClickPromptCloseBox(); Type("q\r"); }, ""},
      {"nobody answers", [] {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.input();
    char text[256] = "proposal";
    EXPECT_STREQ(LibAnswerS("Name of the code type?", text, "Name", "Code"), c.answer);
    EXPECT_EQ(win[kWinSlotAnswer], nullptr);
    QvResetEvents();
  }
  // Tab in a prompt with one field does nothing.
  Type("a\tb\r");
  char text[256] = "";
  EXPECT_STREQ(LibAnswerS("Question", text, "", ""), "ab");
}

// A question that comes in the middle of work that showed the busy cursor
// (a print-time prompt, the save question) shows the arrow.
TEST_F(ShellWindows, QuestionsShowTheArrow) {
  SetThemeCursor(kThemeWatchCursor);
  Type("a\r");
  char text[256] = "";
  EXPECT_STREQ(LibAnswerS("Question", text, "", ""), "a");
  EXPECT_EQ(QvCurrentCursor(), kThemeArrowCursor);
  SetThemeCursor(kThemeWatchCursor);
  Type("\r");
  EXPECT_EQ(QvAskTwoButtons(142, 15, 18, 19, 0), 0);
  EXPECT_EQ(QvCurrentCursor(), kThemeArrowCursor);
}

TEST_F(ShellWindows, HowManyAsksForTheNumberOfLabelsWhenAskedTo) {
  rnLabels = 5;
  askForRepeat = 0;
  Type("3\t7\r");  // no second field: the Tab goes nowhere
  char text[256] = "";
  EXPECT_STREQ(LibAnswerS("How many copies?", text, "Copies", "How Many"), "37");
  EXPECT_EQ(rnLabels, 5);

  askForRepeat = 1;
  struct Case {
    const char* keys;
    int labels;
    bool message;
  } cases[] = {{"2\t12\r", 12, false},           {"2\t0\r", 5, true},
               {"2\t12800\r", 12800, false},     {"2\tx\r", 5, false},
               {"2\t2147483647\r", 2147483647, false}, {"2\t2147483648\r", 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    rnLabels = 5;
    qvtest::CaptureMessages();
    Type(c.keys);
    char answer[256] = "";
    EXPECT_STREQ(LibAnswerS("How many copies?", answer, "Copies", "How Many"), "2");
    EXPECT_EQ(rnLabels, c.labels);
    EXPECT_EQ(!qvtest::Messages().empty(), c.message);
    if (c.message) {
      EXPECT_EQ(qvtest::Messages()[0].number, kMsgHowManyRange);
    }
  }
}

WindowPtr sAbout = nullptr;
std::string sAboutPng;
uint32_t sBar = 1, sSpace = 1, sRule = 1;
void SaveAbout(WindowPtr w) {
  sAbout = w;
  QvSaveWindowPNG(w, sAboutPng.c_str());
  // The logo (128.png) is drawn 1:1 from (10, 10).
  GrafPtr port = GetWindowPort(w);
  sBar = qdtest::Pixel(port, 10 + 43, 10 + 100);  // the first bar of the logo's barcode
  sSpace = qdtest::Pixel(port, 10 + 49, 10 + 100);
  sRule = qdtest::Pixel(port, 10 + 200, 10 + 212);  // the blue rule
}

TEST_F(ShellWindows, AboutBoxDrawsItsLogo) {
  sAboutPng = qvtest::OutDir() + "/about-box.png";
  std::filesystem::remove(sAboutPng);
  QvSetAboutObserver(SaveAbout);
  ClickGlobal(50, 50);  // a click anywhere, even outside, closes the About box
  DoAbout(2);
  QvSetAboutObserver(nullptr);
  ASSERT_NE(sAbout, nullptr);
  EXPECT_EQ(FrontWindow(), nullptr);  // gone
  EventRecord e;
  EXPECT_FALSE(EventAvail(everyEvent, &e));
  EXPECT_EQ(sBar, 0x000000u);
  EXPECT_EQ(sSpace, 0xFFFFFFu);
  EXPECT_EQ(sRule, 0x1A4F8Au);

  // The saved picture, read by an outside PNG reader.
  qvtest::Bitmap grey;
  ASSERT_TRUE(qvtest::ReadPngGray(sAboutPng, &grey)) << sAboutPng;
  EXPECT_EQ(grey.width, 460);
  EXPECT_EQ(grey.height, 310);
  EXPECT_LT(grey.at(10 + 43, 10 + 100), 20);
  EXPECT_GT(grey.at(10 + 49, 10 + 100), 235);

  // The splash ends by itself after its first drawing.
  sAbout = nullptr;
  QvSetAboutObserver(SaveAbout);
  DoAbout(0);
  QvSetAboutObserver(nullptr);
  EXPECT_NE(sAbout, nullptr);
  EXPECT_EQ(FrontWindow(), nullptr);
}

}  // namespace

namespace {

TEST(PreferencesRun, ADamagedFileAtStartUpIsSaidAndTheRunGoesOn) {
  const std::string home = qvtest::ScratchDir("pref-run-home");
  std::filesystem::create_directories(home + "/.config/quorvel");
  std::ofstream(home + "/.config/quorvel/Pref.def", std::ios::binary) << "12345";
  const qvtest::AppRun r = qvtest::RunApp({"--quit"}, home);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.errors.find("Quorvel message 170:"), std::string::npos) << r.errors;
}

}  // namespace
