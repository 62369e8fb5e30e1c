// What the settings window's fields and marks show after a value changes
// elsewhere (the defaults of a custom code type, the settings comment of an
// opened EPS), the colour advice as the black field is typed, and the
// options panel's style settings.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SettingsKit.h"
#include "app/Defaults.h"
#include "app/EventHandlers.h"
#include "app/ScriptStrings.h"
#include "codes/Codes.h"
#include "common/Cups.h"
#include "common/SheetFixture.h"
#include "label/LabelItems.h"
#include "label/LabelSetup.h"
#include "render/Print.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/Menus.h"
#include "ui/MenuCommands.h"

namespace {

class PanelFieldsTest : public SettingsWindowTest {
 public:
  // Pixels of the settings window's port in the rectangle: those drawn in
  // the advice's red, and those in black.
  static void CountInk(const Rect& r, int* red, int* black) {
    *red = *black = 0;
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(wp));
    for (short v = r.top; v < r.bottom; ++v)
      for (short h = r.left; h < r.right; ++h) {
        RGBColor c;
        GetCPixel(h, v, &c);
        if (c.red > 0x8000 && c.green < 0x4000 && c.blue < 0x4000) ++*red;
        if (c.red < 0x2000 && c.green < 0x2000 && c.blue < 0x2000) ++*black;
      }
    SetPort(saved);
  }
  static bool Marked(MenuHandle m, short item) { return (*m)->items[size_t(item) - 1].checked; }
  // Whether the whole of the settings window waits to be drawn again.
  static bool AllOwedARedraw() {
    RgnHandle owed = NewRgn(), rest = NewRgn();
    GetWindowUpdateRgn(wp, owed);
    Rect all;
    GetWindowPortBounds(wp, &all);
    RectRgn(rest, &all);
    DiffRgn(rest, owed, rest);
    const bool whole = EmptyRgn(rest);
    DisposeRgn(owed);
    DisposeRgn(rest);
    return whole;
  }
};

// The advice under the colour fields turns red, all four lines of it, as
// soon as the black field takes a value below 60 (cyan being 0).
TEST_F(PanelFieldsTest, ColourAdviceTurnsRedAsTheBlackFieldIsTyped) {
  LowerTab(3);
  ASSERT_EQ(background, 4);
  ASSERT_EQ(black2, 100);
  const Rect lastLine{240, 12, 253, 126}, firstLines{187, 12, 236, 126};
  int red = 0, black = 0;
  CountInk(lastLine, &red, &black);
  ASSERT_EQ(red, 0);
  ASSERT_GT(black, 20);
  ClickField(TEBlac);
  Type("10");
  ASSERT_EQ(black2, 10);
  CountInk(firstLines, &red, &black);
  EXPECT_GT(red, 60);
  CountInk(lastLine, &red, &black);
  EXPECT_GT(red, 20) << "the fourth line";
  EXPECT_EQ(black, 0) << "the fourth line";
}

// The tracking field of the custom-text sub-panel gives its whole number to
// the style settings and, with its hundredths, the tracking; a typed bar
// height clears HeiDec; choosing a code type clears the first style setting.
TEST_F(PanelFieldsTest, OptionFieldsStoreTheStyleSettingsAndTheHeightClearsHeiDec) {
  LowerTab(4);
  ASSERT_EQ(background, 3);
  ASSERT_EQ(opTab, 1);
  ClickField(TEBack3[5]);
  ASSERT_EQ(c_TE3, 5);
  Type("2.25");
  EXPECT_EQ(chStyle[1], 2);
  EXPECT_DOUBLE_EQ(gTrackAdjust, 2.25);

  LowerTab(0);
  HeiDec = 7;
  ClickField(TEHeight);
  Type("30");
  EXPECT_DOUBLE_EQ(Hei, 30);
  EXPECT_EQ(HeiDec, 0);

  chStyle[0] = 9;
  doMenu(2, 239);  // Code 128, from the Industrial submenu of the code types
  EXPECT_EQ(code, kCodeCode128);
  EXPECT_EQ(chStyle[0], 0);
  EXPECT_EQ(chStyle[1], 2) << "only the first is cleared";
}

// A custom code type read from its file (its menu item) shows its colours in
// the colour fields, its line width in both line fields, the marks of the
// Options items it sets, and the whole window is drawn again.
TEST_F(PanelFieldsTest, CustomCodeTypeShowsItsColoursLineAndOptionMarks) {
  cyan2 = 10, magenta2 = 20, yellow2 = 30, black2 = 40;
  line = gline = 3;
  appID = 1, fileTyp = 0, features = 1;
  std::filesystem::create_directories(QvUserFolderPath("Library:Preferences:Custom"));
  SetAsDefault(QvCustomCodePath("Mine").c_str(), "Mine", 0);
  BuildCustMenu();
  // Back to other values, shown as the window shows them.
  cyan2 = magenta2 = yellow2 = 0, black2 = 100;
  line = gline = 0;
  appID = 0, fileTyp = 1, features = 0;
  for (short item : {3, 6, 10}) CheckMenuItem(menu3, item, false);
  LowerTab(3);
  setColourItems(0);
  QvSetFieldText(TELine, "0");
  QvSetFieldText(TEBack3[1], "0");
  Pump();
  ASSERT_EQ(Text(TEBlac), "100");

  doMenu(1, 151);  // the custom code types' menu: "Mine"
  EXPECT_TRUE(AllOwedARedraw());
  EXPECT_EQ(Text(TECyan), "10");
  EXPECT_EQ(Text(TEMage), "20");
  EXPECT_EQ(Text(TEYell), "30");
  EXPECT_EQ(Text(TEBlac), "40");
  EXPECT_EQ(Text(TELine), "3");
  EXPECT_EQ(Text(TEBack3[1]), "3");
  EXPECT_TRUE(Marked(menu3, 3)) << "no code-type name in file names";
  EXPECT_TRUE(Marked(menu3, 6)) << "no extension";
  EXPECT_TRUE(Marked(menu3, 10)) << "show written files";
  Pump();
  int red = 0, black = 0;
  CountInk(Rect{240, 12, 253, 126}, &red, &black);
  EXPECT_GT(red, 20) << "the advice of black 40 and cyan 10 drawn";
}

// Opening an EPS the program wrote restores its settings comment: the
// colour fields show its CMYK colour and the code and text-item fields its
// data.
TEST_F(PanelFieldsTest, OpenedEpsShowsItsColourAndDataInTheFields) {
  const std::string path = home_ + "/opened.eps";
  std::ofstream(path, std::ios::binary)
      << "%!PS-Adobe-3.0 EPSF-3.0\r%%Creator: Quorvel\r%%Title: x\r%%Options: {type:\"EAN 8\",data:\"9638507\","
         "colour:\"15 25 35 45\"}\r%%CreationDate: today\r";
  LowerTab(3);
  ASSERT_EQ(Text(TEBlac), "100");
  AppleEvent reply;
  ASSERT_EQ(QvDispatchAppleEvent(qvtest::TextEvent(kCoreEventClass, kAEOpenDocuments, path), &reply), noErr);
  EXPECT_EQ(cyan2, 15);
  EXPECT_EQ(Text(TECyan), "15");
  EXPECT_EQ(Text(TEMage), "25");
  EXPECT_EQ(Text(TEYell), "35");
  EXPECT_EQ(Text(TEBlac), "45");
  EXPECT_EQ(Text(TEH), "9638507");
  EXPECT_EQ(Text(TETe1[0]), "9638507");
}

// A print script that opens its print window keeps what it set, and the
// windows' fields show it: each setting it names, sent alone with a count
// of labels, read in its field once its panel is on show, and the count in
// the print window's field. The keys are the program's own: those of the
// settings comment (which GetData answers), each with its row, and the
// option words that take a number. The colours are the exception: the
// print window lets the label's items go, and with nothing selected the
// colour panel shows the label's background, which stays as it was.
TEST_F(PanelFieldsTest, APrintScriptsSettingsShowInTheirFieldsEachSentAlone) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const auto colours = [] { return Text(TECyan) + " " + Text(TEMage) + " " + Text(TEYell) + " " + Text(TEBlac); };
  struct Row {
    std::string key;   // a key of the settings comment, or an option word
    std::string pair;  // the script's pair, beside the count
    int tab;           // the lower tab of the field's panel
    std::function<std::string()> field;
    std::string shown;
  };
  const Row rows[] = {
      {"type", "type:\"Code 128\"", 0, [] { return std::string(TeF); }, "Code 128"},
      {"size", "size:\"80\"", 0, [] { return Text(TESize); }, "80.00"},
      {"height", "height:\"12\"", 0, [] { return Text(TEHeight); }, "12.00"},
      {"bwr", "bwr:\"20\"", 0, [] { return Text(TEBWR); }, "20"},
      {"data", "data:\"590123412345\"", 0, [] { return Text(TEH); }, "590123412345"},
      {"addon", "addon:\"12\"", 0, [] { return Text(TEX); }, "12"},
      {"colour", "colour:\"10 20 30 40\"", 3, colours, "0 0 0 0"},  // the white background
      {"spotname", "spotname:\"Red 032:0 90 86 0\"", 3, colours, "0 0 0 0"},
      {"ExMarg", "options:\"ExMarg 7\"", 1, [] { return Text(TEBack3[14]); }, "7"},
      {"Inset", "options:\"Inset 9\"", 1, [] { return Text(TEBack3[13]); }, "9"},
      {"Line", "options:\"Line 3\"", 1, [] { return Text(TEBack3[1]); }, "3"},
      {"Line", "options:\"Line 3\"", 3, [] { return Text(TELine); }, "3"},
      {"FSize", "options:\"FSize 14\"", 4, [] { return Text(TEBack3[0]); }, "14"},
      {"FSize", "options:\"FSize 0\"", 4, [] { return Text(TEBack3[0]); }, "auto"},
      {"Baseline", "options:\"Baseline 2\"", 4, [] { return Text(TEBack3[3]); }, "2.000"},
  };
  for (const QvScriptPair& pair : QvSettingsPairs()) {
    bool listed = false;
    for (const Row& row : rows) listed = listed || row.key == pair.key;
    EXPECT_TRUE(listed) << "no row for the key " << pair.key;
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pair);
    AppleEvent reply;
    ASSERT_EQ(QvDispatchAppleEvent(
                  qvtest::TextEvent(kCoreEventClass, kAEOpenDocuments, qvtest::SheetFixturePath()), &reply),
              noErr);
    Pump();
    qvtest::CaptureMessages();
    ASSERT_EQ(QvDispatchAppleEvent(
                  qvtest::TextEvent(kCoreEventClass, kAEPrintDocuments, "{" + row.pair + ", number:\"2\"}"), &reply),
              noErr)
        << qvtest::MessagesAsWritten();
    Pump();
    ASSERT_TRUE(PrintWin);
    char labels[32] = {};
    QvFieldText(TELocal[1], labels, sizeof labels);
    EXPECT_STREQ(labels, "2");
    LowerTab(row.tab);
    EXPECT_EQ(row.field(), row.shown);
    QvClosePrintWin();
    killLabelItems();
  }

  // A print script refused before its window opens (no label) changes
  // nothing, in the fields either.
  labelBack = LabelLayout{};
  const std::string line = Text(TEBack3[1]), size = Text(TEBack3[0]), height = Text(TEHeight);
  AppleEvent reply;
  qvtest::CaptureMessages();
  EXPECT_NE(QvDispatchAppleEvent(qvtest::TextEvent(kCoreEventClass, kAEPrintDocuments,
                                                   "{options:\"Line 5,FSize 16\", height:\"30\", number:\"2\"}"),
                                 &reply),
            noErr);
  EXPECT_FALSE(PrintWin);
  EXPECT_EQ(Text(TEBack3[1]), line);
  EXPECT_EQ(Text(TELine), line);
  EXPECT_EQ(Text(TEBack3[0]), size);
  EXPECT_EQ(Text(TEHeight), height);
}

}  // namespace
