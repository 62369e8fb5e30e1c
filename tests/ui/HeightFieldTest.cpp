// The settings window's entries of the bar height take only a height the
// settings keep (the defaults file keeps hundredths, truncated: a height
// below 0.01 mm, 0 or negative is kept as none, and every later code would
// have no bars): the height field, the icon of the code-type box, and the
// default height that a size typed works out.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SettingsKit.h"
#include "common/Messages.h"
#include "common/Readme.h"
#include "app/Defaults.h"
#include "codes/Codes.h"
#include "label/NumberEntry.h"
#include "toolbox/Sound.h"
#include "ui/MenuCommands.h"

namespace {

// The code the preview's Output writes into a folder of its own: the
// settings comment it records, size and height as "size height".
std::string MadeSizeAndHeight(const std::string& folder) {
  std::filesystem::create_directories(folder);
  showDia = 0;  // OK shows the code; the preview's press writes it
  SettingsWindowTest::PressOK();
  SettingsWindowTest::PressPreviewForEps(folder);
  const std::vector<std::string> written = qvtest::FolderFiles(folder);
  if (written.size() != 1) return "(" + std::to_string(written.size()) + " files)";
  const std::string eps = qvtest::ReadFile(folder + "/" + written[0]);
  return qvtest::ScriptValue(eps, "size") + " " + qvtest::ScriptValue(eps, "height");
}

// The height the made code's settings comment records.
std::string MadeHeight(const std::string& folder) {
  const std::string both = MadeSizeAndHeight(folder);
  return both.substr(both.find(' ') + 1);
}

// The icon at the left end of the code-type box.
void ClickCodeTypeIcon() { SettingsWindowTest::Click(12, 15); }

}  // namespace

// A text that reads as no height the settings keep beeps and changes
// nothing: the height in use (20 mm, typed) makes the next code, is written
// to the defaults file at quit and comes back at the next start. Typing on
// to a height takes it; 0.01 mm is the least. With the height in percent of
// the type's own, the percentage that gives less than 0.01 mm beeps alike.
TEST_F(SettingsWindowTest, TheHeightFieldRefusesAHeightKeptAsNothing) {
  const std::string folder = qvtest::ScratchDir("height-field");
  ClickField(TEH);
  Type("590123412345");
  ClickField(TEHeight);
  Type("20");
  ASSERT_EQ(Hei, 20);
  ASSERT_EQ(MadeHeight(folder + "/before"), "20.000000");

  struct Refused {
    const char* keys;  // typed over the field's whole text
    int beeps;         // each key that leaves a text of no height beeps
  } refused[] = {{"0", 1}, {"0.00", 4}, {"0.004", 5}, {"-5", 2}, {"\b", 1}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.keys[0] == '\b' ? "Backspace" : r.keys);
    ClickField(TEHeight);
    const int beeps = QvBeepCount();
    Type(r.keys);
    EXPECT_EQ(QvBeepCount() - beeps, r.beeps);
    EXPECT_EQ(Hei, 20);
    EXPECT_EQ(cuHei, 20);
  }
  // The next code is made at the height in use.
  EXPECT_EQ(MadeHeight(folder + "/refused"), "20.000000");

  // Typed on to a height, the height is taken.
  ClickField(TEHeight);
  Type("0.01");
  EXPECT_DOUBLE_EQ(Hei, 0.01);
  ClickField(TEHeight);
  Type("20");

  // In percent of the type's height (26.26 mm at 100 %): 0.01 % would be
  // 0.0026 mm; the height in use (50 %) stays.
  doHeightMenu(1);
  ASSERT_EQ(hMode, 1);
  const double own = Hei;
  ClickField(TEHeight);
  Type("50");
  EXPECT_NEAR(Hei, own / 2, 1e-9);
  ClickField(TEHeight);
  const int beeps = QvBeepCount();
  Type("0.01");
  EXPECT_EQ(QvBeepCount() - beeps, 4);
  EXPECT_NEAR(Hei, own / 2, 1e-9);
  doHeightMenu(2);
  ClickField(TEHeight);
  Type("20");
  ASSERT_EQ(Hei, 20);

  // The icon at the left of the code-type box never gives a height of 0:
  // it loads the type's own; the height typed again is the one in use.
  const int iconBeeps = QvBeepCount();
  ClickCodeTypeIcon();
  EXPECT_EQ(QvBeepCount(), iconBeeps);
  EXPECT_DOUBLE_EQ(Hei, 26.26);
  ClickField(TEHeight);
  Type("20");
  ASSERT_EQ(Hei, 20);

  // Quit and start again: the defaults file kept the height in use.
  QvShutDown();
  QvLaunchOptions options;
  QvStartUp(options);
  Pump();
  EXPECT_EQ(Hei, 20);
  EXPECT_EQ(Text(TEHeight), "20.00");
}

// A code type without a height of its own (QR Code) scales the height in
// use by every size typed: typed again and again, the size never brings it
// to a height kept as none, and the defaults file is written at quit.
TEST_F(SettingsWindowTest, SizesTypedNeverScaleTheHeightToNothing) {
  doMenu(3, 250);  // QR Code, from the two-dimensional codes' submenu
  ASSERT_EQ(code, kCodeQRCode);
  for (int round = 0; round < 4; ++round) {
    ClickField(TESize);
    Type("100");
    EXPECT_TRUE(QvBarHeightKept(Hei)) << round << ": " << Hei;
  }
  qvtest::CaptureMessages();
  const std::string defaults = QvDefaultsFilePath();
  std::filesystem::remove(defaults);
  QvShutDown();
  EXPECT_TRUE(std::filesystem::exists(defaults));
  EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::MessagesAsWritten();
}

// The icon at the left end of the code-type box loads the code type's
// default size, height and options, whatever was typed or set since the
// type was chosen: the size, height and reduction fields show them and the
// next code is made with them, for code types of distinct defaults. The
// height field shows the height in the unit it is typed in.
TEST_F(SettingsWindowTest, TheCodeTypeIconLoadsTheTypesDefaults) {
  const std::string folder = qvtest::ScratchDir("code-type-icon");
  const struct {
    const char* what;
    short item, menu;
    const char* data;
    double size, height;  // the type's defaults: percent, millimetres
  } cases[] = {
      {"EAN-8", 2, 238, "9638507", 100, 22},
      {"Small EAN", 7, 238, "1234567", 100, 5},
      {"Code 32", 6, 241, "12345678", 26, 12},
      {"JC Penney", 23, 245, "12345678901", 38, 12},
      {"Royal Mail", 1, 246, "LE28HS9Z", 50, 10},
      {"PDF417", 6, 250, "QUORVEL", 100, 40},
      {"Comet EAN128", 28, 245, "(01)09501101530003", 120, 60},
  };
  const auto fixed = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return std::string(text);
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doMenu(c.item, c.menu);
    Pump();
    // Typed where a user's click leaves the caret or selection: after the
    // code type's own beginning of the code (its preset text), over a
    // number's whole text. Two clicks on a field within the double-click
    // time would select a word of it, one later places the caret, and the
    // loop's pace would decide which.
    const auto typeAt = [](TEHandle te, short from, const char* text) {
      ClickField(te);
      TESetSelect(from, 32767, te);
      Type(text);
    };
    const auto typeOver = [&](TEHandle te, const char* text) { typeAt(te, 0, text); };
    typeAt(TEH, 32767, c.data);
    // Other values typed, and options changed, since the type was chosen.
    typeOver(TESize, "150");
    typeOver(TEHeight, "44");
    typeOver(TEBWR, "30");
    customTeSize = 9, para = 0, end_bars = 0, extraMargin = 3;
    ASSERT_EQ(Siz, 150);
    ASSERT_EQ(Hei, 44);

    const int beeps = QvBeepCount();
    ClickCodeTypeIcon();
    EXPECT_EQ(QvBeepCount(), beeps);
    EXPECT_DOUBLE_EQ(Siz, c.size);
    EXPECT_DOUBLE_EQ(Hei, c.height);
    EXPECT_EQ(BWidthRed, 0);
    EXPECT_EQ(Text(TESize), fixed(c.size));
    EXPECT_EQ(Text(TEHeight), fixed(c.height));
    EXPECT_EQ(Text(TEBWR), "0");
    if (std::string(c.what) == "Comet EAN128") {
      // Its options: a text of 22 points, bearer bars, a margin of 20.
      EXPECT_EQ(customTeSize, 22);
      EXPECT_EQ(para, 1);
      EXPECT_EQ(end_bars, 1);
      EXPECT_EQ(extraMargin, 20);
    }
    // The next code is made with them.
    const std::string made = folder + "/" + std::to_string(n++);
    qvtest::CaptureMessages();
    char both[64];
    std::snprintf(both, sizeof both, "%f %f", c.size, c.height);
    EXPECT_EQ(MadeSizeAndHeight(made), both);
    EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::MessagesAsWritten();
    if (disp2) ClosePreview();
    ClickField(TEH);
    TESetSelect(32767, 32767, TEH);
    for (size_t i = 0; i < std::strlen(c.data); ++i) Key(8);
  }

  // With heights in inches the field shows the type's height in inches.
  doHeightMenu(3);
  ASSERT_EQ(hMode, 2);
  doMenu(2, 238);  // EAN-8
  Pump();
  ClickField(TEHeight);
  Type("2");
  ClickCodeTypeIcon();
  EXPECT_DOUBLE_EQ(Hei, 22);
  EXPECT_EQ(Text(TEHeight), fixed(22 / 25.4));
}
