// The settings window's entries of the bar height take only a height the
// settings keep (the defaults file keeps hundredths, truncated: a height
// below 0.01 mm, 0 or negative is kept as none, and every later code would
// have no bars): the height field, the icon of the code-type box, and the
// default height that a size typed works out.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SettingsKit.h"
#include "common/Readme.h"
#include "app/Defaults.h"
#include "codes/Codes.h"
#include "label/NumberEntry.h"
#include "toolbox/Sound.h"
#include "ui/MenuCommands.h"

namespace {

// The code the preview's Output writes into a folder of its own: the height
// its settings comment records.
std::string MadeHeight(const std::string& folder) {
  std::filesystem::create_directories(folder);
  showDia = 0;  // OK shows the code; the preview's press writes it
  SettingsWindowTest::PressOK();
  SettingsWindowTest::PressPreviewForEps(folder);
  const std::vector<std::string> written = qvtest::FolderFiles(folder);
  if (written.size() != 1) return "(" + std::to_string(written.size()) + " files)";
  return qvtest::ScriptValue(qvtest::ReadFile(folder + "/" + written[0]), "height");
}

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

  // The icon at the left of the code-type box would set a height of 0.
  const int iconBeeps = QvBeepCount();
  Click(12, 15);
  EXPECT_EQ(QvBeepCount() - iconBeeps, 1);
  EXPECT_EQ(Hei, 20);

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
