// The settings window as the application opens it: its menu bar, the code
// panel's typing and OK, the preview picture read back by zxing-cpp, the six
// panels through the tabs, and Tab order.
#include <filesystem>
#include <fstream>
#include <vector>

#include "SettingsKit.h"
#include "app/StandardMenus.h"
#include "common/Pascal.h"
#include "common/Pictures.h"
#include "eps/Eps.h"
#include "support/FileDialogs.h"
#include "support/Paths.h"
#include "render/Render.h"
#include "render/Tiff.h"
#include "toolbox/Cursors.h"
#include "label/LabelItems.h"
#include "render/RenderKit.h"
#include "common/Ghostscript.h"
#include "common/Xvfb.h"
#include "toolbox/Menus.h"
#include "toolbox/PictureKit.h"
#include "toolbox/Scrap.h"
#include "toolbox/Sound.h"
#include "toolbox/HighLevelEvents.h"
#include "app/Defaults.h"
#include "ui/Canvas.h"
#include "ui/MenuCommands.h"

namespace {

// EPS files made into the folder, without a dialog.
void EpsIntoFolder(const std::string& folder) {
  SettingsWindowTest::OutputInto(folder);
  tool = kOutEps, ill = kIllAi5, purePost = kPostEps, outToFile = kToFile;
}

}  // namespace

void SettingsWindowTest::PressPreviewForEps(const std::string& folder) {
  EpsIntoFolder(folder);
  PressPreview();
}

qvtest::Bitmap SettingsWindowTest::PreviewBitmap() {
  if (!Pict) return {};
  const Rect frame = qvtest::PictureDrawing(Pict);
  Rect to{20, 20, short(20 + (frame.bottom - frame.top) / 5), short(20 + (frame.right - frame.left) / 5)};
  GrafPtr saved = QvCurrentPort();
  qvtest::Bitmap b;
  {
    rtest::World world(0, 0, short(to.right + 20), short(to.bottom + 20));
    Rect all = world.w->portRect;
    EraseRect(&all);
    DrawPicture(Pict, &to);
    b = rtest::toBitmap(world.w);
  }
  SetPort(saved);
  return b;
}

namespace {

bool Active(TEHandle te) { return te && (*te)->active != 0; }

}  // namespace

TEST_F(SettingsWindowTest, StartsWithTheWindowAndTheMenuBarAndTheCodePanel) {
  ASSERT_NE(wp, nullptr);
  EXPECT_TRUE(IsWindowVisible(wp));
  EXPECT_EQ(QvMenuBarWindow(), wp);
  Str255 title;
  GetWTitle(wp, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Quorvel x11");
  Rect r;
  GetWindowPortBounds(wp, &r);
  EXPECT_EQ(r.right - r.left, 140);
  EXPECT_EQ(r.bottom - r.top, 280);
  EXPECT_NE(GetMenuHandle(129), nullptr);  // File
  EXPECT_EQ(background, 0);
  EXPECT_EQ(activeWindow, wp);
  // The catalogue's texts show in the window's fields.
  EXPECT_EQ(Text(TEType), TeF);
  EXPECT_FALSE(Text(TESize).empty());
  Save("ui-start");
}

TEST_F(SettingsWindowTest, TypedCodeAndOKMakeThePreviewThatDecodes) {
  ClickField(TEH);
  EXPECT_EQ(c_TE, 0);
  Type("590123412345");
  // The EAN-13 filter puts its hyphen after the sixth digit.
  EXPECT_EQ(Text(TEH), "5901234-12345");
  Save("ui-typed");
  PressOK();
  Save("ui-ok");
  ASSERT_NE(Pict, nullptr);
  ASSERT_NE(disp2, nullptr);  // the preview window shows the code
  const qvtest::Bitmap b = PreviewBitmap();
  qvtest::WritePng(b, qvtest::OutDir() + "/ui-preview-picture.png");
  const qvtest::Decoded d = qvtest::DecodeBitmap(b, "EAN-13");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.text, "5901234123457");
  // Every panel through its tab, each saved.
  const struct {
    bool upper;
    int tab;
    int background, opTab, colTab;
    const char* name;
  } kPanels[] = {
      {true, 1, 1, 0, 0, "ui-panel-serial"},  {true, 2, 2, 0, 0, "ui-panel-import"},
      {true, 3, 5, 0, 0, "ui-panel-manual"},  {false, 1, 3, 0, 0, "ui-panel-options"},
      {false, 3, 4, 0, 0, "ui-panel-colour"}, {false, 0, 0, 0, 0, "ui-panel-code"},
  };
  for (const auto& p : kPanels) {
    if (p.upper) UpperTab(p.tab);
    else LowerTab(p.tab);
    EXPECT_EQ(background, p.background) << p.name;
    if (p.background == 3) {
      EXPECT_EQ(opTab, p.opTab) << p.name;
    }
    if (p.background == 4) {
      EXPECT_EQ(colTab, p.colTab) << p.name;
    }
    Save(p.name);
  }
  // The code field kept its text through the panels.
  EXPECT_EQ(Text(TEH), "5901234-12345");
}

namespace {

// The cursor each render and each EPS writer saw once it had encoded the code.
std::vector<ThemeCursor> gCursorsSeen;
int RenderSeeingTheCursor(short x, short y, int dest) {
  const int result = PICout2(x, y, dest);
  gCursorsSeen.push_back(QvCurrentCursor());
  return result;
}
int EpsSeeingTheCursor(short fileRef) {
  const int result = EPSout(fileRef);
  gCursorsSeen.push_back(QvCurrentCursor());
  return result;
}

}  // namespace

// The busy cursor shows while OK makes the code (the render that encoded it
// sees the watch), and the arrow is back once the code is made; the same
// for a press on the preview, whose EPS file makes the code again.
TEST_F(SettingsWindowTest, BusyCursorWhileACodeIsMadeThenTheArrow) {
  QvSetOutputHooks({RenderSeeingTheCursor, EpsSeeingTheCursor, nullptr, QvWriteTiff, QvWriteConvertedPdf, QvCodePagePicture});
  gCursorsSeen.clear();
  showDia = 0;
  ClickField(TEH);
  Type("590123412345");
  PressOK();
  ASSERT_NE(disp2, nullptr);
  EXPECT_EQ(gCursorsSeen, std::vector<ThemeCursor>{kThemeWatchCursor});
  EXPECT_EQ(QvCurrentCursor(), kThemeArrowCursor);

  // The preview's press writes the EPS file into a folder, without a dialog.
  const std::string folder = qvtest::ScratchDir("busy-cursor");
  EpsIntoFolder(folder);
  gCursorsSeen.clear();
  PressPreview();
  EXPECT_EQ(qvtest::FolderFiles(folder).size(), 1u);
  EXPECT_EQ(gCursorsSeen, std::vector<ThemeCursor>{kThemeWatchCursor});
  EXPECT_EQ(QvCurrentCursor(), kThemeArrowCursor);
}

namespace {

std::string gPanelFolder;  // where the save panel below confirms its proposal

}  // namespace

// One code gets one file name on every road that writes it: OK with the
// output box ticked, a press on the preview, Return in the preview, File >
// Output from Preview and File > Save, the name the save panel proposes,
// and a script; the EAN-13 with its check digit, the Code 128 without its
// check character (a symbol value, which no text shows), the QR Code with
// its whole text, blanks and all, whether its text shows below it (as a
// script leaves it) or not (as the window's code types leave it); a blank
// of a Code 128 becomes '-' and loses no character after it.
TEST_F(SettingsWindowTest, OneCodeOneFileNameOnEveryRoad) {
  const std::string folder = qvtest::ScratchDir("one-name-every-road");
  EpsIntoFolder(folder);
  fileTyp = 1;
  gPanelFolder = folder;
  QvSetFilePanelHooks(
      [](QvFilePanel* panel) {
        panel->GoTo(gPanelFolder);
        panel->Confirm();
      },
      [] { return false; });
  const char* script = nullptr;  // the case's code as a script names it
  const std::pair<const char*, std::function<void()>> roads[] = {
      {"OK with the output box", [] {
         showDia = 1;
         PressOK();
       }},
      {"the preview pressed", [] {
         showDia = 0;
         PressOK();
         PressPreview();
       }},
      {"Return in the preview", [] {
         showDia = 0;
         PressOK();
         ASSERT_NE(disp2, nullptr);
         SelectWindowF(disp2);
         Key('\r');
       }},
      {"File > Output from Preview", [] {
         showDia = 0;
         PressOK();
         ASSERT_NE(disp2, nullptr);
         DoFile(5);
         Pump();
       }},
      {"File > Save", [] {
         showDia = 0;
         PressOK();
         DoFile(3);
         Pump();
       }},
      {"the save panel's proposal", [&] {
         showDia = 0;
         PressOK();
         fileDia = 0;
         DoFile(3);
         Pump();
         EpsIntoFolder(folder);
       }},
      {"a script", [&] {
         // Made as the window's own, the script's code put back after it.
         showDia = 0;
         PressOK();
         EXPECT_EQ(qvtest::DoScript(std::string("{type:\"") + script + "\", data:\"" + Text(TEH) +
                                    "\", saved:\"eps5\", saveto:\"" + folder + "/\"}"),
                   noErr);
         Pump();
       }},
  };
  struct Case {
    short menuItem, menu;
    const char* script;
    const char* data;
    const char* name;
  } cases[] = {
      {1, 238, "EAN-UCC 13", "400638133393", "EAN-UCC-13-4006381333931.EPS"},
      {2, 239, "Code 128", "OPT1", "Code-128-OPT1.EPS"},
      {2, 239, "Code 128", "OPT9", "Code-128-OPT9.EPS"},
      {4, 239, "Code 128", "HELLO", "Code-128-HELLO.EPS"},  // without check character
      // A blank becomes '-', the character after it kept.
      {2, 239, "Code 128", "AB CD", "Code-128-AB-CD.EPS"},
      {3, 250, "QRCode", "HELLO WORLD", "QRCode-HELLO WORLD.EPS"},
  };
  for (const Case& c : cases) {
    doMenu(c.menuItem, c.menu);
    Pump();
    ClickField(TEH);
    Type(c.data);
    script = c.script;
    for (const auto& [road, take] : roads) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
      take();
      EXPECT_EQ(qvtest::FolderFiles(folder), std::vector<std::string>{c.name}) << c.data << " by " << road;
      if (disp2) ClosePreview();
    }
    ClickField(TEH);
    for (size_t i = 0; i < std::strlen(c.data); ++i) Key(8);
  }
  QvSetFilePanelHooks(nullptr, nullptr);
}

TEST_F(SettingsWindowTest, ReturnPressesOK) {
  ClickField(TEH);
  Type("590123412345\r");
  ASSERT_NE(Pict, nullptr);
  EXPECT_EQ(std::string(chMainCode3), "5901234123457");
}

TEST_F(SettingsWindowTest, TheCodeFieldReadsAsTypedWhenFilledFromTheStoredCode) {
  // Typed, the EAN-13 field takes its hyphen; filled from the stored code
  // (an item selected) it reads the same. A text the filter would not take
  // whole (a check digit past its count, a character it refuses) shows as
  // it is stored; refused keys of the replay are not beeped.
  const struct {
    int type;
    const char* stored;
    const char* shown;
  } cases[] = {
      {kCodeEAN13, "590123412345", "5901234-12345"},
      {kCodeEAN13, "5901234123457", "5901234123457"},
      {kCodeEAN13, "", ""},
      {kCodeCode128, "QV-128 ok", "QV-128 ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    code = c.type;
    variation1 = 0;
    std::snprintf(chMainCode, sizeof chMainCode, "%s", c.stored);
    proMode = 0;
    QvResetBeeps();
    setPallitem(kItemBarcode);
    EXPECT_EQ(Text(TEH), c.shown);
    EXPECT_EQ(QvBeepCount(), 0);
  }
}

namespace {

// A label of 3 x 8 holding one selected serial EAN-13 item as a print
// leaves it: its next value 0010 with the prefix 59012341 behind it
// (parted by VT), the end value 0010, the step 1; shown in the serial panel.
LabelItem* PrintedSerialItem(bool printedToTheEnd) {
  killLabelItems();
  initLabelItems();
  labelBack.labelWidth = 1980;
  labelBack.labelHeight = 1020;
  labelBack.across = 3;
  labelBack.down = 8;
  code = kCodeEAN13;
  EXPECT_EQ(addLabelItem(), 0);
  LabelItem* item = QvLabelItem(labelParts[0]);
  item->iteTyp = kItemBarcode;
  item->selected = 1;
  item->humanBits = int16_t(1 | (1 << 1));  // serial
  item->len1 = 12;
  if (printedToTheEnd) item->checkBits = int16_t(item->checkBits | kCheckSerialRunOver);
  std::snprintf(item->chMainCode, sizeof item->chMainCode, "0010\v59012341\v");
  std::snprintf(item->serPos, sizeof item->serPos, "0010\v59012341\v");
  std::snprintf(item->serEnd, sizeof item->serEnd, "0010");
  std::snprintf(item->incAmount, sizeof item->incAmount, "0001");
  SettingsWindowTest::UpperTab(1);
  SetPallette(0);
  return item;
}

}  // namespace

// A label's serial item after a print holds its next value with the prefix
// and suffix behind it (parted by VT): selected, it fills the serial panel
// with that value and the whole code's length, and OK there stores the
// values as printing steps them, padded to the code's width.
TEST_F(SettingsWindowTest, APrintedSerialItemFillsTheSerialPanelWithItsValue) {
  LabelItem* item = PrintedSerialItem(false);
  EXPECT_EQ(Text(TEBack1[0]), "0010");
  EXPECT_EQ(Text(TEBack1[6]), "59012341");
  EXPECT_EQ(Text(TEBack1[3]), "12");

  // The first value typed again, the increment without its zeros: OK keeps
  // the item's values at the code's width of four digits.
  QvSetFieldText(TEBack1[0], "1");
  QvSetFieldText(TEBack1[2], "1");
  PressOK();
  item = QvLabelItem(labelParts[0]);
  EXPECT_STREQ(item->serPos, "0001");
  EXPECT_STREQ(item->incAmount, "0001");
  EXPECT_STREQ(item->serEnd, "0010");
  EXPECT_EQ(item->len1, 12);
}

// A serial item printed to the end of its range shows the last value it
// printed. OK with that value still in the first field goes on after it
// (when a later last value leaves room) or keeps the item printed to its
// end; a first value typed anew starts there. An item not at its end keeps
// the value shown.
TEST_F(SettingsWindowTest, OKOnASerialItemPrintedToItsEndGoesOnAfterItsLastValue) {
  const struct {
    bool printedToTheEnd;
    const char *first, *last;  // typed over the fields; null: left as shown
    const char* next;          // the value the item prints next
    bool stillAtTheEnd;
  } cases[] = {
      {true, nullptr, nullptr, "0010", true},
      {true, nullptr, "12", "0011", false},
      {true, "5", "12", "0005", false},
      {false, nullptr, "12", "0010", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first ? c.first : "-") + " " + (c.last ? c.last : "-") + (c.printedToTheEnd ? " at the end" : ""));
    LabelItem* item = PrintedSerialItem(c.printedToTheEnd);
    if (c.first) QvSetFieldText(TEBack1[0], c.first);
    if (c.last) QvSetFieldText(TEBack1[1], c.last);
    PressOK();
    item = QvLabelItem(labelParts[0]);
    EXPECT_STREQ(item->serPos, c.next);
    EXPECT_EQ((item->checkBits & kCheckSerialRunOver) != 0, c.stillAtTheEnd);
  }
}

TEST_F(SettingsWindowTest, TabsChooseEveryPanelAndSubPanel) {
  const struct {
    bool upper;
    int tab;
    int background, opTab, colTab, tabselect;
  } kTabs[] = {
      {true, 1, 1, -1, -1, 1},  {true, 2, 2, -1, -1, 2},  {true, 3, 5, -1, -1, 3},  {true, 0, 0, -1, -1, 0},
      {false, 1, 3, 0, -1, -1}, {false, 4, 3, 1, -1, -1}, {false, 5, 3, 2, -1, -1}, {false, 2, 4, -1, 1, -1},
      {false, 3, 4, -1, 0, -1}, {false, 0, 0, -1, -1, 0},
  };
  for (const auto& t : kTabs) {
    if (t.upper) UpperTab(t.tab);
    else LowerTab(t.tab);
    const std::string what = std::string(t.upper ? "upper " : "lower ") + std::to_string(t.tab);
    EXPECT_EQ(background, t.background) << what;
    if (t.opTab >= 0) {
      EXPECT_EQ(opTab, t.opTab) << what;
    }
    if (t.colTab >= 0) {
      EXPECT_EQ(colTab, t.colTab) << what;
    }
    EXPECT_EQ(tabselect, t.tabselect) << what;
  }
  // In the options panel the strip where the upper row would be belongs to
  // the panel: a click there changes nothing.
  LowerTab(1);
  Click(50, 250);
  EXPECT_EQ(background, 3);
  // The gap between two upper tabs chooses nothing.
  LowerTab(0);
  Click(34, 250);
  EXPECT_EQ(background, 0);
}

TEST_F(SettingsWindowTest, TabKeyWalksTheFieldsOfEachPanel) {
  ClickField(TEH);
  // Code panel: code, add-on, size, height, bar width reduction, code again.
  const std::vector<TEHandle> code = {TEX, TESize, TEHeight, TEBWR, TEH};
  for (TEHandle te : code) {
    Key('\t');
    EXPECT_TRUE(Active(te));
    int activeCount = 0;
    for (TEHandle f : {TEH, TEX, TESize, TEHeight, TEBWR}) activeCount += Active(f);
    EXPECT_EQ(activeCount, 1);
  }
  // Serial panel: prefix, first, suffix, last, increment, repeat, prefix.
  UpperTab(1);
  EXPECT_EQ(c_TE1, 6);  // the tab switch moved the focus as Tab does
  const int serial[] = {0, 7, 1, 2, 8, 6};
  for (int i : serial) {
    Key('\t');
    EXPECT_EQ(c_TE1, i);
    EXPECT_TRUE(Active(TEBack1[i]));
  }
  // Colour panel: cyan, magenta, yellow, black, line width, cyan.
  LowerTab(3);
  const int colour[] = {10, 11, 12, 13, 9};
  for (int i : colour) {
    Key('\t');
    EXPECT_EQ(c_TE, i);
  }
  // Option-arrows walk the panels and sub-panels.
  LowerTab(0);
  const struct { int background, opTab, colTab; } kWalk[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0},
                                                             {3, 2, 0}, {4, 0, 0}, {4, 0, 1}, {5, 0, 0}, {0, 0, 0}};
  for (const auto& w : kWalk) {
    Key(29, optionKey);
    EXPECT_EQ(background, w.background);
    if (w.background == 3) {
      EXPECT_EQ(opTab, w.opTab);
    }
    if (w.background == 4) {
      EXPECT_EQ(colTab, w.colTab);
    }
  }
}

// Option-arrows walk the panels and their sub-panels one step at a time in
// both directions: left from the code panel wraps to the manual-entry panel
// and walks the colour and option sub-panels from their last; right from
// the manual-entry panel wraps to the code panel.
TEST_F(SettingsWindowTest, OptionArrowsWalkThePanelsBothWaysAndWrapAtBothEnds) {
  struct Step {
    unsigned char key;  // 28 left, 29 right
    int background, opTab, colTab;  // the sub-panel counts on panels 3 and 4 only
  };
  const Step kWalk[] = {
      {28, 5, 0, 0}, {28, 4, 0, 1}, {28, 4, 0, 0}, {28, 3, 2, 0}, {28, 3, 1, 0}, {28, 3, 0, 0}, {28, 2, 0, 0},
      {28, 1, 0, 0}, {28, 0, 0, 0}, {28, 5, 0, 0}, {29, 0, 0, 0}, {29, 1, 0, 0}, {28, 0, 0, 0}, {28, 5, 0, 0},
      {28, 4, 0, 1}, {29, 5, 0, 0}, {29, 0, 0, 0},
  };
  ASSERT_EQ(background, 0);
  int step = 0;
  for (const Step& s : kWalk) {
    SCOPED_TRACE(++step);
    Key(s.key, optionKey);
    EXPECT_EQ(background, s.background);
    if (s.background == 3) {
      EXPECT_EQ(opTab, s.opTab);
    }
    if (s.background == 4) {
      EXPECT_EQ(colTab, s.colTab);
    }
  }
}

TEST_F(SettingsWindowTest, MarksAndTheOutputCheckToggleSettings) {
  // The output mark of the code panel.
  const int before = showDia;
  Click(118, 118);
  EXPECT_EQ(showDia, before ^ 1);
  // The size-mode box toggles the width without quiet zones.
  Click(20, 150);
  EXPECT_EQ(lMode & 2, 2);
  // Options panel: cut marks add 10 points of inset and take them back.
  LowerTab(1);
  insetAmount = 3;
  Click(80, 42);
  EXPECT_EQ(cutMarks, 1);
  EXPECT_EQ(insetAmount, 13);
  Click(80, 42);
  EXPECT_EQ(cutMarks, 0);
  EXPECT_EQ(insetAmount, 3);
  // Bearer bars: the middle mark sets both and then clears both.
  Click(80, 142);
  EXPECT_EQ(para, 1);
  EXPECT_EQ(end_bars, 1);
  Click(80, 142);
  EXPECT_EQ(para, 0);
  EXPECT_EQ(end_bars, 0);
  Save("ui-options-marks");
}

// Picture output to the clipboard: after OK another program pastes the code
// from the X11 clipboard as a PNG image that decodes.
TEST_F(SettingsWindowTest, PictureOnTheClipboardPastesIntoOtherProgramsAsAPng) {
  const qvtest::ClipboardDisplay display;
  ASSERT_EQ(display.missing(), "");
  doMenu(7, 133);  // the output kind: picture to the clipboard
  ASSERT_EQ(tool, kOutPict);
  ClickField(TEH);
  Type("590123412345");
  PressOK();
  const std::string png = qvtest::ScratchDir("ui-clipboard") + "/pasted.png";
  ASSERT_EQ(qvtest::RunWhilePumping({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, png), 0);
  qvtest::Bitmap b;
  ASSERT_TRUE(qvtest::ReadPngGray(png, &b));
  const qvtest::Decoded d = qvtest::DecodeBitmap(b, "EAN-13");
  ASSERT_TRUE(d.ok) << b.width << " x " << b.height;
  EXPECT_EQ(d.text, "5901234123457");
  QvCloseSystemClipboard();
}

// Text output to the clipboard: after OK another program pastes the element
// string as plain text and, beside it, as HTML in the bar font at a tenth of
// the size, each row a line as high as the text is large, so that a paste
// into a styled document shows the bars.
TEST_F(SettingsWindowTest, TextOnTheClipboardPastesStyledInTheBarFont) {
  const qvtest::ClipboardDisplay display;
  ASSERT_EQ(display.missing(), "");
  doMenu(5, 133);  // the output kind: text to the clipboard
  ASSERT_EQ(tool, kOutText);
  ASSERT_EQ(outToFile, kToClipboard);
  showDia = 1;  // the output box ticked
  ClickField(TEH);
  Type("590123412345");
  PressOK();
  QvSetFieldText(TESize, "150");
  Siz = 150;
  PressOK();
  const std::string dir = qvtest::ScratchDir("ui-styled-clipboard");
  ASSERT_EQ(qvtest::RunWhilePumping({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, dir + "/targets"), 0);
  const std::string targets = qvtest::ReadFile(dir + "/targets");
  EXPECT_NE(targets.find("text/html"), std::string::npos) << targets;
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
  ASSERT_EQ(qvtest::RunWhilePumping({"xclip", "-selection", "clipboard", "-t", "UTF8_STRING", "-o"}, dir + "/plain"), 0);
  const std::string plain = qvtest::ReadFile(dir + "/plain");
  // The element string's bar rows and its text row, a line each.
  EXPECT_GE(std::count(plain.begin(), plain.end(), '\n'), 2) << plain;
  ASSERT_EQ(qvtest::RunWhilePumping({"xclip", "-selection", "clipboard", "-t", "text/html", "-o"}, dir + "/html"), 0);
  const std::string html = qvtest::ReadFile(dir + "/html");
  EXPECT_NE(html.find("font-family:'Quorvel'"), std::string::npos) << html;
  EXPECT_NE(html.find("font-size:15pt"), std::string::npos) << html;
  EXPECT_NE(html.find("line-height:15pt"), std::string::npos) << html;
  // The same text inside, its characters as HTML writes them.
  std::string escaped;
  for (char c : plain) {
    if (c == '&') escaped += "&amp;";
    else if (c == '<') escaped += "&lt;";
    else if (c == '>') escaped += "&gt;";
    else escaped += c;
  }
  EXPECT_NE(html.find(escaped), std::string::npos) << html;
  QvCloseSystemClipboard();
}

// A colour put into a field by number: drawn at once while the colour panel
// shows, only set while another panel shows.
TEST_F(SettingsWindowTest, ColourFieldsTakeATextByNumber) {
  auto pixels = [](TEHandle te) {
    std::vector<uint32_t> out;
    const Rect r = (*te)->viewRect;
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h) out.push_back(qdtest::Pixel(GetWindowPort(wp), h, v));
    return out;
  };
  LowerTab(3);  // the first colour set
  ASSERT_EQ(background, 4);
  TEHandle fields[4] = {TECyan, TEMage, TEYell, TEBlac};
  const unsigned char texts[4][4] = {"\x02" "12", "\x02" "34", "\x02" "56", "\x02" "78"};
  for (int which = 0; which < 4; ++which) {
    const std::vector<uint32_t> before = pixels(fields[which]);
    inscolour(texts[which], which);
    EXPECT_EQ(Text(fields[which]), std::string(reinterpret_cast<const char*>(texts[which] + 1), 2)) << which;
    EXPECT_NE(pixels(fields[which]), before) << which << ": drawn at once";
  }
  inscolour(texts[0], 4);
  inscolour(nullptr, 0);
  LowerTab(0);
  ASSERT_EQ(background, 0);
  inscolour(reinterpret_cast<const unsigned char*>("\x03" "100"), 1);
  EXPECT_EQ(Text(TEMage), "100");
}

// After an event that made a code with data and an add-on, the code and
// add-on fields show the code texts in use, whichever road the data came by
// (a script's "data", or a property record's data, which fills no field on
// its way): the window's next OK makes that code, and the defaults file
// written keeps it.
TEST_F(SettingsWindowTest, TheFieldsShowTheCodeTextsAnEventLeftInUse) {
  const std::string dir = qvtest::ScratchDir("fields-in-use");
  AppleEvent make;
  make.eventClass = kAECoreSuite;
  make.eventID = kAECreateElement;
  make.parameters = {{keyAEObjectClass, "bArc"}};
  make.properties = {{FOUR_CHAR_CODE("PBTK"), "EAN 13"}, {FOUR_CHAR_CODE("pnam"), "590123412345|12"}};
  make.hasProperties = true;
  const struct {
    const char* what;
    AppleEvent event;
  } roads[] = {
      {"do script", qvtest::TextEvent(kAEMiscStandards, kAEDoScript,
                                      "{type:\"EAN 13\", data:\"590123412345|12\", saved:\"eps\", export:\"" + dir +
                                          "/script.eps\"}")},
      {"create element", make},
      {"set data", qvtest::TextEvent(kCoreEventClass, kAESetData, "{data:\"590123412345|12\"}")},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.what);
    // The window's own EAN-13 with its add-on, made with OK.
    ClickField(TEH);
    Key('a', cmdKey);
    Type("400638133393");
    ClickField(TEX);
    Key('a', cmdKey);
    Type("05");
    PressOK();
    ASSERT_STREQ(chAddCode, "05");
    AppleEvent reply;
    qvtest::CaptureMessages();
    ASSERT_EQ(QvDispatchAppleEvent(road.event, &reply), noErr) << qvtest::MessagesAsWritten();
    Pump();
    EXPECT_STREQ(chAddCode, "12");
    EXPECT_EQ(Text(TEH), "590123412345");
    EXPECT_EQ(Text(TEX), "12");
    // The defaults written now hold the texts in use.
    const std::string defaults = dir + "/defaults.def";
    ASSERT_EQ(SetAsDefault(defaults.c_str(), "Default", 0), 1);
    QvSetMainFieldText(kFieldAddOn, "");
    ASSERT_EQ(GetTheDefault(defaults.c_str(), nullptr, 0), kDefaultsRead);
    EXPECT_EQ(Text(TEX), "12");
    // The window's OK makes that code.
    PressOK();
    EXPECT_STREQ(chAddCode, "12");
    EXPECT_STREQ(chMainCode, "590123412345");
  }
}

// An import script's mode lasts with its import file, as what a script
// sets lasts (its record count is its own run's); one that failed changes
// neither.
TEST_F(SettingsWindowTest, AnImportScriptsModeLastsWithItsFile) {
  const std::string dir = qvtest::ScratchDir("import-mode-lasts");
  const struct {
    const char* word;
    int mode;
    const char* records;
  } modes[] = {
      {"tabs", 1, "a\t590123412345\r"},
      {"merge", 2, "a;590123412345\r"},
      {"basic", 3, "a,590123412345\n"},
      {"commas", 0, "a,590123412345\r"},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.word);
    const std::string file = dir + "/" + m.word + ".txt";
    std::ofstream(file, std::ios::binary) << m.records;
    impoMode = 4;
    externalImport = ExternalImport{};
    AppleEvent reply;
    const auto run = [&](const std::string& input) {
      qvtest::CaptureMessages();
      return QvDispatchAppleEvent(
          qvtest::TextEvent(kAEMiscStandards, kAEDoScript,
                            "{type:\"EAN 13\", import:\"" + std::string(m.word) + "," + input + ",12,2,1,1,1\", saveto:\"" +
                                dir + "/\", saved:\"eps\"}"),
          &reply);
    };
    ASSERT_EQ(run(dir + "/none.txt"), errAEEventFailed);
    EXPECT_EQ(impoMode, 4) << "a script that failed changed the mode";
    EXPECT_EQ(qvtest::Pascal(externalImport.file), "");
    ASSERT_EQ(run(file), noErr) << qvtest::MessagesAsWritten();
    EXPECT_TRUE(std::filesystem::exists(dir + "/a"));  // named by the record's title field
    std::filesystem::remove(dir + "/a");
    EXPECT_EQ(impoMode, m.mode);
    EXPECT_EQ(qvtest::Pascal(externalImport.file), file);
    EXPECT_EQ(externalImport.recordCount, 0);
  }
}
