// The menus as a user meets them: choices made by posted presses, moves and
// releases through the menu bar and the settings window's pop-ups, taken by
// the application's own event loop.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "SettingsKit.h"
#include "app/Defaults.h"
#include "app/ShellWindows.h"
#include "codes/Codes.h"
#include "common/Bars.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/Pascal.h"
#include "dialogs/DialogKit.h"
#include "eps/ColourLibraries.h"
#include "label/LabelItems.h"
#include "support/FileDialogs.h"
#include "support/Paths.h"
#include "toolbox/Scrap.h"
#include "label/Editing.h"
#include "toolbox/Files.h"
#include "render/Print.h"
#include "toolbox/Menus.h"
#include "ui/Canvas.h"
#include "ui/MenuCommands.h"

namespace {

Point Centre(const Rect& r) { return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)}; }

std::string ItemText(MenuHandle m, short item) {
  Str255 text;
  GetMenuItemText(m, item, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class MenusTest : public SettingsWindowTest {
 public:
  // Pulls down a menu of the bar, walks through the submenus of the given
  // items and releases on the last: the path's items, outermost first.
  // A menu whose title does not fit the bar is reached through "»".
  static void Choose(short barMenu, std::initializer_list<short> items) {
    std::vector<short> path(items);
    Rect title = QvMenuTitleRect(barMenu);
    if (EmptyRect(&title)) {
      MenuHandle more = GetMenuHandle(kQvMenuOverflowID);
      ASSERT_NE(more, nullptr) << barMenu;
      short at = 0;
      for (short k = 1; k <= CountMenuItems(more); ++k)
        if ((*more)->items[size_t(k) - 1].submenuID == barMenu) at = k;
      ASSERT_NE(at, 0) << barMenu;
      path.insert(path.begin(), at);
      barMenu = kQvMenuOverflowID;
      title = QvMenuTitleRect(barMenu);
    }
    Rect frame = QvPullDownFrame(barMenu);
    MenuHandle m = GetMenuHandle(barMenu);
    ASSERT_NE(m, nullptr) << barMenu;
    QvPostMouseDown(nullptr, Centre(title), 0);
    Point last{};
    size_t i = 0;
    for (short item : path) {
      last = Centre(QvMenuItemRect(m, frame, item));
      QvPostMouseMove(nullptr, last);
      if (++i == path.size()) break;
      MenuHandle sub = GetMenuHandle((*m)->items[size_t(item) - 1].submenuID);
      ASSERT_NE(sub, nullptr);
      frame = QvSubmenuFrame(m, frame, item, sub);
      m = sub;
    }
    QvPostMouseUp(nullptr, last, 0);
    Pump();
  }
  // Pops up the menu under a box of the settings window (window
  // coordinates of the press and of the pop-up's place) and releases on
  // item.
  // With subItem, item opens a submenu and the release is on its subItem.
  static void PopUp(Point press, short menuID, Point at, short item, short subItem = 0) {
    MenuHandle m = GetMenuHandle(menuID) ? GetMenuHandle(menuID) : GetMenu(menuID);
    ASSERT_NE(m, nullptr) << menuID;
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(wp));
    Point global = at;
    LocalToGlobal(&global);
    Point pressed = press;
    LocalToGlobal(&pressed);
    SetPort(saved);
    // The output kinds open at the current one.
    const short shown = menuID == 133 ? std::max<short>(1, QvOutputKindItem()) : 1;
    const Rect frame = QvPopUpFrame(m, global.v, global.h, shown);
    Point target = Centre(QvMenuItemRect(m, frame, item));
    QvPostMouseDown(nullptr, pressed, 0);
    QvPostMouseMove(nullptr, target);
    if (subItem) {
      MenuHandle sub = GetMenuHandle((*m)->items[size_t(item) - 1].submenuID);
      ASSERT_NE(sub, nullptr);
      target = Centre(QvMenuItemRect(sub, QvSubmenuFrame(m, frame, item, sub), subItem));
      QvPostMouseMove(nullptr, target);
    }
    QvPostMouseUp(nullptr, target, 0);
    Pump();
  }
};

}  // namespace

// What each item of the code-type menus chooses, from EAN-13 standard: the
// code type, its variant and the name the settings window shows
// (nullptr: the catalogue has no name for that variant, and the field keeps
// its text).
struct Chosen {
  short menu, item;
  int code, variant;
  const char* name;
};
const Chosen kChosen[] = {
    {238, 1, 0, 0, "EAN-UCC 13"}, {238, 2, 3, 0, "EAN-UCC 8"}, {238, 3, 4, 15, "ITF 14 - GS1 14"},
    {238, 4, 7, 0, "GS1 128"}, {238, 5, 10, 0, "UPCA-UPC12-UCC12"}, {238, 6, 11, 0, "UPC E"},
    {238, 7, 9, 0, "Small EAN"}, {238, 8, 14, 0, "ITF6 NoCheck"}, {238, 9, 4, 0, "ITF NC"},
    {238, 10, 4, 0, "ITF-UCC"}, {238, 11, 4, 5, "ITF 3551"}, {238, 12, 4, 5, "ITF 3551"}, {238, 13, 4, 0, "DUN 16"},
    {238, 14, 10, 1, "UPCA-UPC12-UCC12"}, {238, 15, 24, 0, "ITF Dirov Izevud"}, {238, 16, 3, 1, "WHS 6"},
    {238, 17, 4, 0, "ITF-UCC"}, {238, 18, 0, 4, "WPC 13"}, {238, 19, 3, 5, "WPC 8"}, {238, 20, 0, 5, "JAN 13"},
    {238, 21, 3, 6, "JAN 8"}, {238, 22, 11, 1, "UPC E"}, {238, 23, 4, 10, "EAN14 ITF-UCC"},
    {238, 24, 7, 10, "EAN14 E128-UCC128"}, {238, 25, 7, 11, "SSCC 14"}, {238, 26, 7, 12, "SSCC 18"},
    {238, 27, 7, 14, "UCC/EAN128 Coupon"}, {238, 28, 4, 11, "SCC 14"}, {238, 29, 4, 13, "ITF 12551"},
    {239, 1, 6, 0, "Code 39"}, {239, 2, 5, 0, "Code 128"}, {239, 3, 8, 0, "Codabar"}, {239, 4, 5, 1, "Code 128"},
    {239, 5, 4, 0, "ITF NC"}, {239, 6, 21, 0, "2 OF 5 A"}, {239, 7, 4, 0, "ITF NC"}, {239, 8, 4, 0, "ITF NC"},
    {239, 9, 4, 0, "ITF NC"}, {239, 10, 6, 1, "Code 39"}, {239, 11, 6, 1, "Code 39"}, {239, 12, 6, 0, "Code 39"},
    {239, 13, 4, 3, "ITF Space"}, {239, 14, 4, 3, "ITF Space"}, {239, 15, 4, 3, "ITF Space"},
    {239, 16, 4, 3, "ITF Space"}, {239, 17, 4, 4, "ITF Check"}, {239, 18, 21, 1, "2 OF 5 B"},
    {239, 19, 21, 2, "2 OF 5 Matrix"}, {239, 20, 5, 5, "Code 128 A"}, {239, 21, 6, 10, "Full Ascii C39"},
    {239, 22, 6, 10, "Full Ascii C39"}, {239, 23, 5, 8, "Code 128 B"}, {239, 24, 4, 15, "ITF 14 - GS1 14"},
    {240, 1, 1, 3, "ISBN-13"}, {240, 2, 1, 3, "ISBN-13"}, {240, 3, 2, 0, "ISSN OCR B"}, {240, 4, 2, 0, "ISSN OCR A"},
    {240, 5, 10, 0, "UPCA-UPC12-UCC12"}, {240, 6, 1, 0, "ISBN OCR B"}, {240, 7, 1, 1, "ISBN -OCRB Type K"},
    {240, 8, 1, 2, "ISMN"}, {240, 9, 2, 1, "ISSN No Text"}, {240, 10, 5, 13, "SICI - SISAC"},
    {240, 11, 1, 3, "ISBN-13"}, {240, 12, 2, 255, "ISSN Text Below Addon"}, {240, 13, 0, 256, "EAN Presscode 414"},
    {240, 14, 0, 257, "EAN Presscode 419"}, {240, 15, 1, 4, "ISBN-13-10"}, {241, 1, 12, 0, "SICK"},
    {241, 2, 17, 0, "Laetus Standard"}, {241, 3, 28, 0, "Code 93"}, {241, 4, 28, 0, "Code 93"},
    {241, 5, 17, 0, "Laetus Standard"}, {241, 6, 6, 3, "Code 32"}, {241, 7, 6, 4, "PZN7"},
    {241, 8, 6, 5, "HIBC Code 39"}, {241, 9, 35, 1, "Belgian MSI"}, {241, 10, 6, 6, "Dutch Pharmaceutical"},
    {241, 11, 6, 7, "Portugese Pharmaceutical"}, {241, 12, 5, 4, "APEX Mod 23"}, {241, 13, 6, 8, "ACT 39"},
    {241, 14, 17, 1, "Laetus Mini"}, {241, 15, 10, 3, "NDC UPC 5-3-2"}, {241, 16, 10, 4, "NDC UPC 4-4-2"},
    {241, 17, 17, 2, "Laetus Bar Input"}, {241, 18, 10, 5, "NDC UPC 5-5"}, {241, 19, 10, 6, "NDC UPC 5-5 Alt"},
    {241, 20, 6, 14, "PZN8"}, {241, 21, 6, 15, "CIP7"}, {241, 22, 38, 3, "CIP13 Datamatrix"},
    {241, 23, 5, 14, "CIP13"}, {242, 1, 13, 0, "M&S BEL"}, {242, 2, 15, 0, "M&S Shoe"}, {242, 3, 15, 0, "M&S Shoe"},
    {242, 4, 16, 0, "MS 7A"}, {242, 5, 16, 1, "MS 7B"}, {242, 6, 16, 3, "MS 7C"}, {242, 7, 13, 0, "M&S BEL"},
    {242, 8, 15, 0, "M&S T&B"}, {242, 9, 15, 0, "M&S T&B"}, {242, 10, 16, 4, "MS 7B"},
    {242, 11, 5, 2, "M&S BOC Long"}, {242, 12, 5, 3, "M&S BOC Short"}, {242, 13, 5, 2, "M&S BOC Long"},
    {242, 14, 16, 5, "MS 8A"}, {242, 15, 16, 6, "MS 8B"}, {242, 16, 16, 7, "MS 8C"}, {243, 1, 19, 0, "Code 11"},
    {243, 2, 20, 0, "PLESSEY"}, {243, 3, 20, 0, "PLESSEY"}, {243, 4, 35, 0, "MSI"}, {243, 5, 35, 0, "MSI"},
    {243, 6, 8, 0, "Codabar Dynix"}, {243, 7, 6, 2, "Code 39 Dynix"}, {243, 8, 36, 0, "Telepen"},
    {243, 9, 36, 2, "Telepen Dynix"}, {243, 10, 36, 3, "Telepen Limerick"}, {243, 11, 20, 1, "PLESSEY"},
    {243, 12, 6, 9, "ALICE"}, {243, 13, 6, 11, "RSA CARL 39"}, {243, 14, 6, 12, "Code 39 Ameritech MOD 10"},
    {243, 15, 8, 2, "Codabar Ameritech Mod10"}, {243, 16, 6, 13, "Code 39 MSI MOD 10"},
    {243, 17, 8, 3, "Codabar MSI Mod10"}, {243, 18, 35, 2, "MSI 10-10"}, {244, 1, 6, 0, "Code 39"},
    {245, 1, 25, 0, "MC"}, {245, 2, 26, 0, "Plus Code"}, {245, 3, 0, 0, "EAN-UCC 13"}, {245, 4, 3, 0, "EAN-UCC 8"},
    {245, 5, 4, 14, "IKEA"}, {245, 6, 0, 1, "Littlewoods"}, {245, 7, 3, 2, "Wickes 8"}, {245, 8, 0, 2, "Torvus 13"},
    {245, 9, 4, 2, "Next"}, {245, 10, 3, 3, "Woolworth 8"}, {245, 11, 3, 4, "ASDA 8"}, {245, 12, 0, 3, "Debenhams"},
    {245, 13, 10, 2, "GAP"}, {245, 14, 0, 6, "Halfords"}, {245, 15, 8, 1, "Codabar Film"}, {245, 16, 0, 7, "Coty 5"},
    {245, 17, 0, 8, "Coty 6"}, {245, 18, 0, 10, "Coty 6-2"}, {245, 19, 0, 9, "CADW"}, {245, 20, 0, 10, "Coty 6-2"},
    {245, 21, 0, 0, "EAN-UCC 13"}, {245, 22, 0, 11, "EAN Text Above"}, {245, 23, 5, 7, "JC Penney"},
    {245, 24, 7, 1, nullptr}, {245, 25, 4, 7, "Accessorize10"}, {245, 26, 4, 8, "Accessorize12"},
    {245, 27, 3, 8, "Primark 7"}, {245, 28, 7, 15, "Comet EAN128"}, {245, 29, 4, 16, "Next 9"},
    {246, 1, 30, 0, "Royal Mail"}, {246, 2, 31, 0, "Postnet ZIP 4+"}, {246, 3, 32, 0, "FIM"},
    {246, 4, 30, 1, "KIX NL"}, {248, 1, 3, 7, "Peacocks EAN 8"}, {248, 2, 4, 6, "Peacocks ITF"},
    {248, 3, 0, 12, "Peacocks EAN 13"}, {248, 4, 4, 9, "Peacocks New ITF"}, {249, 1, 37, 0, "Databar14"},
    {249, 2, 37, 1, "Databar14 Truncated"}, {249, 3, 37, 4, "Databar Limited"}, {249, 4, 37, 5, "Databar Expanded"},
    {249, 5, 37, 2, "Databar14 Stacked"}, {249, 6, 37, 3, "Databar14 Stacked Omnidirectional"},
    {249, 7, 37, 6, "Databar"}, {250, 1, 38, 0, "Datamatrix"}, {250, 3, 40, 0, "QRCode"},
    {250, 4, 41, 0, "Micro PDF417"}, {250, 5, 42, 1, "PDF417 BC"}, {250, 6, 42, 0, "PDF417"},
    {250, 7, 42, 2, "PDF417 Trunc"}, {250, 8, 43, 0, "Aztec"}, {250, 9, 43, 2, "Aztec Rune"},
    {250, 10, 44, 0, "Code One"}, {250, 11, 45, 0, "Micro QRCode"}, {253, 1, 0, 0, "EAN-UCC 13"},
    {253, 2, 0, 0, "EAN-UCC 13"}, {253, 3, 3, 0, "EAN-UCC 8"}, {253, 4, 3, 0, "EAN-UCC 8"},
    {253, 5, 10, 0, "UPCA-UPC12-UCC12"}, {253, 6, 10, 0, "UPCA-UPC12-UCC12"}, {253, 7, 4, 10, "EAN14 ITF-UCC"},
    {253, 8, 4, 10, "EAN14 ITF-UCC"}, {253, 9, 7, 10, "EAN14 E128-UCC128"}, {253, 10, 7, 10, "EAN14 E128-UCC128"},
    {253, 11, 38, 2, "EAN Datamatrix"}, {254, 1, 0, 0, "EAN-UCC 13"}, {254, 2, 0, 0, "EAN-UCC 13"},
    {254, 3, 3, 0, "EAN-UCC 8"}, {254, 4, 3, 0, "EAN-UCC 8"}, {254, 5, 10, 0, "UPCA-UPC12-UCC12"},
    {254, 6, 10, 0, "UPCA-UPC12-UCC12"}, {254, 7, 4, 10, "EAN14 ITF-UCC"}, {254, 8, 4, 10, "EAN14 ITF-UCC"},
    {254, 9, 7, 10, "EAN14 E128-UCC128"}, {254, 10, 7, 10, "EAN14 E128-UCC128"}, {254, 11, 7, 0, "GS1 128"},
    {254, 12, 38, 2, "EAN Datamatrix"}, {254, 14, 37, 0, "Databar14"}, {254, 15, 37, 1, "Databar14 Truncated"},
    {254, 16, 37, 4, "Databar Limited"}, {254, 17, 37, 5, "Databar Expanded"}, {254, 18, 37, 2, "Databar14 Stacked"},
    {254, 19, 37, 3, "Databar14 Stacked Omnidirectional"}, {254, 20, 37, 6, "Databar"},
    {254, 22, 38, 2, "EAN Datamatrix"}, {254, 23, 43, 1, "GS1 Aztec"}, {254, 24, 40, 1, "GS1 QRCode"},
    {254, 25, 0, 0, "EAN-UCC 13"},

};

class CodeTypeMenuTest : public MenusTest, public testing::WithParamInterface<short> {};

// Every item of the code-type menu, chosen through the menu bar (the "»"
// title, the code-type menu, the submenu, the item).
TEST_P(CodeTypeMenuTest, EveryItemChoosesItsCodeTypeAndVariant) {
  const short menuID = GetParam();
  MenuHandle codes = GetMenuHandle(144), sub = GetMenuHandle(menuID);
  ASSERT_NE(codes, nullptr);
  ASSERT_NE(sub, nullptr);
  short parent = 0;
  for (short k = 1; k <= CountMenuItems(codes); ++k)
    if ((*codes)->items[size_t(k) - 1].submenuID == menuID) parent = k;
  ASSERT_NE(parent, 0);
  int checked = 0;
  for (short item = 1; item <= CountMenuItems(sub); ++item) {
    if ((*sub)->items[size_t(item) - 1].separator) continue;
    if ((menuID == 249 && item >= 8) || (menuID == 254 && item == 21)) continue;  // the coupon form
    const std::string what = std::to_string(menuID) + "/" + std::to_string(item) + " " + ItemText(sub, item);
    const Chosen* expected = nullptr;
    for (const Chosen& c : kChosen)
      if (c.menu == menuID && c.item == item) expected = &c;
    ASSERT_NE(expected, nullptr) << what;
    code = kCodeEAN13;
    variation1 = kVarEAN13Standard;
    QvSetFieldText(TEType, "unchanged");
    Choose(144, {parent, item});
    EXPECT_EQ(code, expected->code) << what;
    EXPECT_EQ(variation1, expected->variant) << what;
    EXPECT_EQ(Text(TEType), expected->name ? expected->name : "unchanged") << what;
    if (expected->name) {
      // The catalogue names what the menu chose (DUN-16 is named before it
      // becomes ITF).
      TeF[0] = 0;
      GetCodeActualText();
      EXPECT_NE(TeF[0], 0) << what;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Menus, CodeTypeMenuTest,
                         testing::Values(238, 239, 240, 241, 242, 243, 244, 245, 246, 248, 249, 250, 253, 254));

namespace {

// The prompt window's stand-in: every question gets this answer.
std::string gAnswer;
std::vector<std::string> gQuestions;
char* Answer(const char* question, char* text, const char*, const char*) {
  gQuestions.push_back(question);
  std::snprintf(text, 255, "%s", gAnswer.c_str());
  return text;
}
void AnswerPrompts(const std::string& answer) {
  gAnswer = answer;
  gQuestions.clear();
  QvMenuShellHooks hooks = QvMenuShell();
  hooks.LibAnswerS = Answer;
  QvSetMenuShellHooks(hooks);
}

std::string CustomFolder() {
  char path[1024];
  GetUserFolder(path, "Library:Preferences:Custom");
  return path;
}

std::vector<std::string> MenuTexts(MenuHandle m) {
  std::vector<std::string> texts;
  for (short i = 1; m && i <= CountMenuItems(m); ++i) texts.push_back(ItemText(m, i));
  return texts;
}

}  // namespace

// A code-type choice sets the variant of its row; an item that keeps the
// variant leaves the one chosen before; the single code's preview closes.
TEST_F(MenusTest, CodeTypeChoicesKeepOrSetTheVariant) {
  Type("590123412345");
  PressOK();
  ASSERT_NE(disp2, nullptr);
  Choose(144, {8, 6});  // Retail: Littlewoods
  EXPECT_EQ(disp2, nullptr);
  EXPECT_EQ(variation1, kVarEAN13Littlewoods);
  EXPECT_EQ(Text(TEH), "");
  Choose(144, {8, 3});  // Retail: EAN-13 without margin marks keeps the variant
  EXPECT_EQ(code, kCodeEAN13);
  EXPECT_EQ(variation1, kVarEAN13Littlewoods);
  EXPECT_EQ(non_light, 0);
  Choose(144, {1, 1});  // EAN-13
  EXPECT_EQ(variation1, kVarEAN13Standard);
  EXPECT_EQ(non_light, 1);
  // The type field's pop-up is the same menu.
  PopUp(Point{10, 50}, 144, Point{19, 5}, 7, 1);  // Code 39
  EXPECT_EQ(code, kCodeCode39);
}

// The serial panel's base pop-up: Codabar, Plessey and MSI number only in
// their own digits, so AlphaNumeric is shown disabled and choosing it
// changes nothing; Code 128 takes every base.
TEST_F(MenusTest, SerialBaseOffersAlphaNumericOnlyWhereTheCodeTypeTakesIt) {
  const Point press{155, 70}, at{164, 10};
  PopUp(Point{10, 50}, 144, Point{19, 5}, 2, 3);  // Codabar
  ASSERT_EQ(code, kCodeCodabar);
  UpperTab(1);
  ASSERT_EQ(background, 1);
  ASSERT_EQ(anumer, 2);
  PopUp(press, 132, at, 2);  // AlphaNumeric, disabled
  EXPECT_EQ(alpha, 0);
  EXPECT_EQ(Text(TEBack1[4]), "Numeric");
  PopUp(press, 132, at, 3);
  EXPECT_EQ(alpha, 2);
  EXPECT_EQ(Text(TEBack1[4]), "Hexadecimal");
  // The item is enabled again once the menu is down.
  MenuHandle bases = GetMenuHandle(132) ? GetMenuHandle(132) : GetMenu(132);
  EXPECT_TRUE((*bases)->items[1].enabled);

  UpperTab(0);
  PopUp(Point{10, 50}, 144, Point{19, 5}, 2, 2);  // Code 128
  ASSERT_EQ(code, kCodeCode128);
  UpperTab(1);
  ASSERT_EQ(anumer, 0);
  PopUp(press, 132, at, 2);
  EXPECT_EQ(alpha, 1);
  EXPECT_EQ(Text(TEBack1[4]), "AlphaNumeric");
}

// The size, height and bar-width-reduction pop-ups of the code panel.
TEST_F(MenusTest, SizeHeightAndReductionPopUps) {
  cLength = 38;
  PopUp(Point{150, 110}, 251, Point{158, 99}, 3);  // length in inches
  EXPECT_EQ(spec, 2);
  EXPECT_EQ(Text(TESize), "1.50");
  PopUp(Point{150, 110}, 251, Point{158, 99}, 9);  // 120 %
  EXPECT_EQ(Siz, 120);
  EXPECT_EQ(spec, 0);
  EXPECT_EQ(lMode & 1, 0);
  EXPECT_EQ(Text(TESize), "120.00");
  PopUp(Point{170, 110}, 252, Point{179, 99}, 3);  // height in inches
  EXPECT_EQ(hMode, 2);
  char inches[32];
  std::snprintf(inches, sizeof inches, "%.2f", Hei / 25.4);
  EXPECT_EQ(Text(TEHeight), inches);

  // Reductions: one step of the element alphabet is 50 um at the size.
  struct Case {
    double size;
    int type, output, before;
    short item;
    int reduction, steps;
  } cases[] = {
      {100, kCodeEAN13, kOutPict, 0, 6, 80, 1},  {40, kCodeEAN13, kOutPict, 0, 6, 80, 3},
      {40, kCodeCode39, kOutPict, 0, 6, 80, 4},  {100, kCodeEAN13, kOutEps, 0, 6, 80, 0},
      {100, kCodeEAN13, kOutPict, -30, 1, -30, 2}, {100, kCodeEAN13, kOutPict, -30, 2, 30, 2},
  };
  for (const Case& c : cases) {
    Siz = c.size;
    code = c.type;
    tool = c.output;
    BWidthRed = c.before;
    BW = 2;
    QvSetFieldText(TEBWR, std::to_string(c.before).c_str());
    PopUp(Point{192, 20}, 140, Point{200, 2}, c.item);
    EXPECT_EQ(BWidthRed, c.reduction) << c.item << " at " << c.size;
    EXPECT_EQ(BW, c.steps) << c.item << " at " << c.size;
    EXPECT_EQ(Text(TEBWR), std::to_string(c.reduction)) << c.item;
  }
}

// The bar-width-reduction pop-up's first two items do what they say to the
// bars a file gets, as Ghostscript draws them: chosen by their texts from
// a reduction of the other sign, "Widen the Bars" gives bars wider than
// none at all, "Reduce the Bars" narrower.
TEST_F(MenusTest, WidenAndReduceTheBarsDoWhatTheySay) {
  MenuHandle menu = GetMenuHandle(140) ? GetMenuHandle(140) : GetMenu(140);
  ASSERT_NE(menu, nullptr);
  short widen = 0, reduce = 0;
  for (short k = 1; k <= CountMenuItems(menu); ++k) {
    if (ItemText(menu, k) == "Widen the Bars") widen = k;
    if (ItemText(menu, k) == "Reduce the Bars") reduce = k;
  }
  ASSERT_NE(widen, 0);
  ASSERT_NE(reduce, 0);
  const std::string eps = qvtest::ScratchDir("widen-reduce") + "/code.eps";
  tool = kOutEps, ill = kIllAi5, purePost = kPostEps, outToFile = kToFile;
  showDia = 1;
  fileDia = 4;
  std::snprintf(reinterpret_cast<char*>(globFolS), sizeof globFolS, "%s", eps.c_str());
  ClickField(TEH);
  Type("590123412345");
  // The first bar of the EAN-13 (its guard, one module) in pixels at
  // 1200 dpi, with the reduction as chosen.
  const auto firstBar = [&](int reduction, short item) {
    BWidthRed = reduction;
    QvSetFieldText(TEBWR, std::to_string(reduction).c_str());
    if (item) PopUp(Point{192, 20}, 140, Point{200, 2}, item);
    std::filesystem::remove(eps);
    PressOK();
    EXPECT_TRUE(std::filesystem::exists(eps)) << item;
    const qvtest::GsRender r = qvtest::RenderWithGhostscript(eps, 1200);
    EXPECT_TRUE(r.ok) << r.log;
    const std::vector<qvtest::Element> row = qvtest::MeasureRow(r.bitmap, r.bitmap.height / 3);
    return std::make_pair(row.empty() ? 0 : row[0].width, BWidthRed);
  };
  const int none = firstBar(0, 0).first;
  const auto [wide, widened] = firstBar(80, widen);
  const auto [narrow, reduced] = firstBar(-80, reduce);
  EXPECT_GT(none, 0);
  EXPECT_GT(wide, none) << "after \"Widen the Bars\" the reduction is " << widened;
  EXPECT_LT(narrow, none) << "after \"Reduce the Bars\" the reduction is " << reduced;
}

// A custom code type saved under a name is an item of menu 151 after a
// restart and brings its settings back; its file deleted, it is gone at
// the next start.
TEST_F(MenusTest, CustomCodeTypesSurviveARestart) {
  Choose(144, {4, 7});  // Pharmaceutical: PZN 7
  Siz = 135;
  Hei = 21.5;
  BWidthRed = 20;
  cyan2 = 40;
  magenta2 = 10;
  black2 = 70;
  QvSetFieldText(TEH, "PZN-1234562");
  AnswerPrompts("Pharma Blue");
  Choose(134, {9});  // View: Save Custom Code Type
  ASSERT_EQ(gQuestions, std::vector<std::string>{"Name this custom code type"});
  EXPECT_TRUE(std::filesystem::exists(CustomFolder() + "/Pharma Blue"));

  QvShutDown();
  QvLaunchOptions options;
  QvStartUp(options);
  Pump();
  ASSERT_EQ(MenuTexts(GetMenuHandle(151)), std::vector<std::string>{"Pharma Blue"});
  Choose(144, {1, 1});  // EAN-13, and other settings
  Siz = 100;
  cyan2 = magenta2 = 0;
  black2 = 100;
  Choose(144, {16, 1});
  EXPECT_EQ(code, kCodeCode39);
  EXPECT_EQ(variation1, kVarCode39PZN7);
  EXPECT_EQ(Siz, 135);
  EXPECT_DOUBLE_EQ(Hei, 21.5);
  EXPECT_EQ(BWidthRed, 20);
  EXPECT_EQ(cyan2, 40);
  EXPECT_EQ(magenta2, 10);
  EXPECT_EQ(black2, 70);
  EXPECT_STREQ(TeF, "Pharma Blue");
  EXPECT_EQ(std::string(QvMainFieldText(kFieldCode)), "PZN-1234562");

  std::filesystem::remove(CustomFolder() + "/Pharma Blue");
  QvShutDown();
  QvStartUp(options);
  Pump();
  EXPECT_TRUE(MenuTexts(GetMenuHandle(151)).empty());
}

// Names that are no file name, and files that are no custom code type.
TEST_F(MenusTest, CustomCodeTypeNamesAndFilesThatAreRefused) {
  qvtest::CaptureMessages();
  for (const std::string& name : {std::string(), std::string("a/b"), std::string("a:b"), std::string(".hidden"),
                                 std::string(64, 'x')}) {
    AnswerPrompts(name);
    Choose(134, {9});
    ASSERT_FALSE(qvtest::Messages().empty()) << name;
    EXPECT_EQ(qvtest::Messages().back().number, kMsgCustomNameRefused) << name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(CustomFolder()));
  EXPECT_TRUE(MenuTexts(GetMenuHandle(151)).empty());

  // A damaged file and a hidden one beside a good one: one item, one message.
  AnswerPrompts(std::string(63, 'y'));
  Choose(134, {9});
  std::ofstream(CustomFolder() + "/Damaged") << "12<end>\nDamaged<end>\n";
  std::filesystem::copy_file(CustomFolder() + "/" + std::string(63, 'y'), CustomFolder() + "/.old");
  const size_t before = qvtest::Messages().size();
  BuildCustMenu();
  EXPECT_EQ(MenuTexts(GetMenuHandle(151)), std::vector<std::string>{std::string(63, 'y')});
  ASSERT_EQ(qvtest::Messages().size(), before + 1);
  EXPECT_EQ(qvtest::Messages().back().number, 84);
}

namespace {

std::vector<QvPanelKind> gPanels;
int gSnapshotTop;

std::string ScrapText() {
  Handle h = NewHandle(0);
  long offset = 0;
  const long n = GetScrap(h, FOUR_CHAR_CODE("TEXT"), &offset);
  std::string text = n > 0 ? std::string(*h, size_t(n)) : std::string();
  DisposeHandle(h);
  return text;
}

}  // namespace

// Each command key (Ctrl stands for Command) does what its menu item does:
// the same state after the key as after the menu.
TEST_F(MenusTest, CommandKeysReachTheSameCommandsAsTheMenus) {
  qvtest::CaptureMessages();
  QvSetFilePanelHooks(
      [](QvFilePanel* panel) {
        gPanels.push_back(panel->kind());
        panel->Cancel();
      },
      [] { return false; });
  struct Case {
    const char* what;
    unsigned char key;
    short menu, item;
    void (*before)();
    std::string (*after)();
  };
  const Case kCases[] = {
      {"quit", 'q', 129, 14, [] { gRunning = 0; }, [] { return std::to_string(gRunning); }},
      {"print", 'p', 129, 11, [] {},
       [] { return std::to_string(qvtest::Messages().empty() ? 0 : qvtest::Messages().back().number); }},
      {"open", 'o', 129, 2, [] { gPanels.clear(); },
       [] {
         return std::to_string(gPanels.size()) + " " + std::to_string(int(gPanels.at(0))) + " " +
                std::to_string(qvtest::Messages().back().number);
       }},
      // Without a label, save writes the single code (made by OK, with the
      // output check box off): the save panel asks.
      {"save", 's', 129, 3,
       [] {
         tool = kOutEps;
         outToFile = kToFile;
         fileDia = 0;
         showDia = 0;
         ClickField(TEH);
         QvSetFieldText(TEH, "590123412345");
         PressOK();
         gPanels.clear();
       },
       [] { return std::to_string(gPanels.size()) + " " + std::to_string(gPanels.empty() ? -1 : int(gPanels[0])); }},
      {"new", 'n', 129, 1, [] { globFilS[0] = 1; },
       [] { return std::string(reinterpret_cast<const char*>(globFilS + 1), globFilS[0]); }},
      {"copy", 'c', 130, 4,
       [] {
         ZeroScrap();
         ClickField(TEH);
         QvSetFieldText(TEH, "ABC-123");
         QvFocusField(TEH);
       },
       [] { return ScrapText() + "|" + Text(TEH); }},
      {"cut", 'x', 130, 3,
       [] {
         ZeroScrap();
         ClickField(TEH);
         QvSetFieldText(TEH, "XYZ");
         QvFocusField(TEH);
       },
       [] { return ScrapText() + "|" + Text(TEH); }},
      {"paste", 'v', 130, 5,
       [] {
         const char text[] = "12345";
         ZeroScrap();
         PutScrap(5, FOUR_CHAR_CODE("TEXT"), text);
         ClickField(TEH);
         QvFocusField(TEH);
       },
       [] { return Text(TEH); }},
      {"undo", 'z', 130, 1,
       // On a label: the snapshot's items come back.
       [] {
         labelBack.labelWidth = 720;
         addLabelItem();
         putUndoBuffer();
         gSnapshotTop = labelBack.topItem;
         addLabelItem();
       },
       [] {
         const bool back = labelBack.topItem == gSnapshotTop;
         labelBack.labelWidth = 0;
         return std::string(back ? "items of the snapshot" : "not undone");
       }},
  };
  const std::string expected[] = {"-1", "11", "1 0 70", "1 2", "Untitled", "ABC-123|ABC-123", "XYZ|",
                                  "12345", "items of the snapshot"};
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    c.before();
    Key(c.key, cmdKey);
    const std::string byKey = c.after();
    c.before();
    Choose(c.menu, {c.item});
    const std::string byMenu = c.after();
    EXPECT_EQ(byKey, expected[i]) << c.what;
    EXPECT_EQ(byMenu, expected[i]) << c.what;
  }
  gRunning = 0;
  QvSetFilePanelHooks(nullptr, nullptr);
}

// A folder chooser cancelled writes nothing and leaves the output as it was:
// the next output asks for the folder again and writes into the folder
// chosen then. Asked by OK with the output box ticked (and once for a whole
// serial run), and by View > Options > Save Output Into a Folder…
TEST_F(MenusTest, ACancelledFolderChooserWritesNothingAndTheNextOutputAsksAgain) {
  qvtest::CaptureMessages();
  static std::string out;
  static std::vector<bool> answers;  // true: choose out, false: cancel
  out = qvtest::ScratchDir("menus-cancelled-folder");
  answers.clear();
  gPanels.clear();
  QvSetFilePanelHooks(
      [](QvFilePanel* panel) {
        gPanels.push_back(panel->kind());
        const bool choose = !answers.empty() && answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        if (choose && panel->GoTo(out)) panel->Confirm();
        else panel->Cancel();
      },
      [] { return false; });
  tool = kOutEps, ill = kIllAi5, purePost = kPostEps, outToFile = kToFile;
  fileTyp = 1;
  fileDia = 0;
  showDia = 1;
  ClickField(TEH);
  Type("590123412345");
  const std::string name = "EAN-UCC-13-5901234123457.EPS";
  // Where the code's file is found: the folder chosen, or the folders a
  // cancelled choice could have put it in (the Documents folder, the root),
  // where it is removed again.
  const auto written = [&] {
    std::vector<std::string> files;
    for (const std::string& folder : {std::string(std::getenv("HOME")) + "/Documents", std::string(""), out})
      if (std::filesystem::exists(folder + "/" + name)) files.push_back(folder + "/" + name);
    for (const std::string& f : files)
      if (f.rfind(out, 0) != 0) std::filesystem::remove(f);
    return files;
  };
  const auto folderPanels = [] {
    return std::count(gPanels.begin(), gPanels.end(), QvPanelKind::kChooseFolder);
  };
  struct Road {
    const char* what;
    void (*cancel)();  // the chooser cancelled on this road
  } roads[] = {
      {"OK", [] { PressOK(); }},
      {"Save Output Into a Folder", [] { Choose(134, {11, 5}); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    std::filesystem::remove(out + "/" + name);
    gfoldername[0] = 0;
    gPanels.clear();
    answers = {false};
    road.cancel();
    EXPECT_EQ(folderPanels(), 1);
    EXPECT_EQ(written(), std::vector<std::string>{});
    EXPECT_EQ(qvtest::Messages().size(), 0u) << qvtest::Messages().front().text;
    // The next output asks again, and writes into the folder chosen.
    answers = {true};
    PressOK();
    EXPECT_EQ(folderPanels(), 2);
    EXPECT_EQ(written(), std::vector<std::string>{out + "/" + name});
    EXPECT_TRUE(qvtest::Messages().empty());
    qvtest::CaptureMessages();
  }
  // A serial run asks once; cancelled, it writes none of its codes.
  gfoldername[0] = 0;
  fileDia = 0;
  gPanels.clear();
  answers = {false};
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  UpperTab(1);
  for (const auto& [field, keys] : {std::pair<int, const char*>{0, "590123400001"}, {1, "590123400005"}, {2, "1"}}) {
    ClickField(TEBack1[field]);
    Type(keys);
  }
  ASSERT_EQ(showDia, 1);
  PressOK();
  EXPECT_EQ(folderPanels(), 1);
  EXPECT_TRUE(qvtest::FolderFiles(out).empty());
  QvSetFilePanelHooks(nullptr, nullptr);
}

// File > Save, Save As and Command-S without a label write the single code;
// before any code was made (no OK yet) there is none: nothing is written,
// on any output kind, no panel asks for a name, and the user is told to make
// the code first. After an OK, Save As writes that code on its own page.
TEST_F(MenusTest, SavingTheSingleCodeBeforeOKWritesNothing) {
  qvtest::CaptureMessages();
  static std::string folder;
  folder = qvtest::ScratchDir("menus-save-before-ok");
  QvSetFilePanelHooks(
      [](QvFilePanel* panel) {
        gPanels.push_back(panel->kind());
        panel->GoTo(folder);
        panel->Confirm();
      },
      [] { return false; });
  auto files = [] { return qvtest::FolderFiles(folder); };
  fileDia = 0;
  fileTyp = 1;
  showDia = 0;  // the save panel names the file
  ASSERT_EQ(labelBack.labelWidth, 0);
  ASSERT_LT(labelBack.topItem, 0) << "a code was made before OK";
  const struct {
    const char* what;
    int tool, ill, outToFile;
  } kKinds[] = {
      {"PDF", kOutEps, kIllPdf, kToFile},
      {"EPS", kOutEps, kIllAi5, kToFile},
      {"DOS EPS", kOutEpsPcPreview, kIllAi5, kToFile},
      {"converted PDF", kOutPdfConverted, kIllAi5, kToFile},
      {"PICT", kOutPict, kIllAi5, kToFile},
      {"TIFF", kOutTiff, kIllAi5, kToClipboard},
      {"BMP", kOutBmp72, kIllAi5, kToClipboard},
      {"text", kOutText, kIllPlainText, kToFile},
      {"text file", kOutTextFile, kIllPlainText, kToClipboard},
      {"text to the clipboard", kOutText, kIllPlainText, kToClipboard},
      {"picture to the clipboard", kOutPict, kIllAi5, kToClipboard},
  };
  const struct {
    const char* what;
    void (*run)();
  } kRoads[] = {
      {"File > Save", [] { Choose(129, {3}); }},
      {"File > Save As", [] { Choose(129, {4}); }},
      {"Command-S", [] { Key('s', cmdKey); }},
  };
  for (const auto& kind : kKinds) {
    for (const auto& road : kRoads) {
      SCOPED_TRACE(std::string(kind.what) + " by " + road.what);
      tool = kind.tool;
      ill = kind.ill;
      outToFile = kind.outToFile;
      gPanels.clear();
      const size_t before = qvtest::Messages().size();
      road.run();
      std::vector<int> told;
      for (size_t i = before; i < qvtest::Messages().size(); ++i) told.push_back(qvtest::Messages()[i].number);
      EXPECT_EQ(told, std::vector<int>{kMsgNoCodeMade});
      EXPECT_TRUE(gPanels.empty()) << "a panel asked for a name";
      const std::vector<std::string> written = files();
      EXPECT_TRUE(written.empty()) << written.front();
      for (const std::string& name : written) std::filesystem::remove(folder + "/" + name);
    }
  }

  // OK with the code field empty is refused as too short data is: no code
  // is made, and Save As still has none to write. A code item without data
  // (as a script may leave one) is not written either: its page would be
  // empty.
  tool = kOutEps;
  ill = kIllPdf;
  outToFile = kToFile;
  auto toldSince = [](size_t before) {
    std::vector<int> told;
    for (size_t i = before; i < qvtest::Messages().size(); ++i) told.push_back(qvtest::Messages()[i].number);
    return told;
  };
  ClickField(TEH);
  QvSetFieldText(TEH, "");
  size_t before = qvtest::Messages().size();
  PressOK();
  EXPECT_EQ(toldSince(before), std::vector<int>{kMsgCodeHasNoData});
  EXPECT_LT(labelBack.topItem, 0) << "an empty code was made";
  addNewCode();
  setItemDataSelItems(2);
  ASSERT_EQ(labelBack.topItem, 0);
  before = qvtest::Messages().size();
  Choose(129, {4});
  EXPECT_EQ(toldSince(before), std::vector<int>{kMsgCodeHasNoData});
  EXPECT_TRUE(files().empty());
  killLabelItems();

  // OK makes the code (the output check box off: nothing written yet); Save
  // As then writes it, on a page of the code's size (its box, of which the
  // rectangle holds the whole points).
  ClickField(TEH);
  QvSetFieldText(TEH, "590123412345");
  PressOK();
  ASSERT_GE(labelBack.topItem, 0);
  const Rect code = QvLabelItem(labelParts[0])->itRect;
  gPanels.clear();
  before = qvtest::Messages().size();
  Choose(129, {4});
  EXPECT_EQ(qvtest::Messages().size(), before);
  EXPECT_EQ(gPanels.size(), 1u);
  const std::vector<std::string> written = files();
  ASSERT_EQ(written.size(), 1u);
  double w = 0, h = 0;
  ASSERT_TRUE(qvtest::PdfPageSize(folder + "/" + written[0], &w, &h)) << "pdfinfo cannot read " << written[0];
  EXPECT_GT(code.right, 0);
  EXPECT_GT(code.bottom, 0);
  EXPECT_TRUE(w >= code.right && w < code.right + 1) << w << " wide, the code " << code.right;
  EXPECT_TRUE(h >= code.bottom && h < code.bottom + 1) << h << " high, the code " << code.bottom;
  QvSetFilePanelHooks(nullptr, nullptr);
}

// A code made once by OK and delivered again to a text kind: File > Save,
// Save As, Command-S, Output from Preview and a press on the preview each
// write the whole element string under the same name, as the first delivery
// wrote it (by one of them, or by OK itself with the output check box on,
// which shows no preview); a save once the preview is closed opens none.
TEST_F(MenusTest, EveryTextSaveOfTheSingleCodeWritesItWhole) {
  qvtest::CaptureMessages();
  const std::string folder = qvtest::ScratchDir("menus-text-saves");
  OutputInto(folder);
  fileTyp = 1;
  const struct {
    const char* what;
    int tool, ill, outToFile;
  } kKinds[] = {
      {"text file", kOutText, kIllPlainText, kToFile},
      {"UTF-16 text file", kOutText, kIllUnicodeText, kToFile},
      {"element text file", kOutTextFile, kIllPlainText, kToClipboard},
      {"text to the clipboard", kOutText, kIllPlainText, kToClipboard},
  };
  const struct {
    const char* what;
    bool onPreview;
    void (*run)();
  } kRoads[] = {
      {"File > Save", false, [] { Choose(129, {3}); }},
      {"File > Save As", false, [] { Choose(129, {4}); }},
      {"Command-S", false, [] { Key('s', cmdKey); }},
      {"Output from Preview", true, [] { Choose(129, {5}); }},
      {"a press on the preview", true, PressPreview},  // closes the preview
      {"File > Save, the preview closed", false, [] { Choose(129, {3}); }},
  };
  for (const auto& kind : kKinds) {
    // What the delivery wrote, after the file's name (the clipboard is
    // emptied, the file removed, so that the next must write its own); ""
    // when it wrote nothing.
    const auto delivered = [&] {
      if (kind.tool == kOutText && kind.outToFile == kToClipboard) {
        const std::string text = ScrapText();
        ZeroScrap();
        return text.empty() ? text : "clipboard:" + text;
      }
      const std::vector<std::string> files = qvtest::FolderFiles(folder);
      if (files.size() != 1) return std::string();
      const std::string bytes = qvtest::ReadFile(folder + "/" + files[0]);
      std::filesystem::remove(folder + "/" + files[0]);
      return bytes.empty() ? bytes : files[0] + ":" + bytes;
    };
    for (const int box : {0, 1}) {
      SCOPED_TRACE(std::string(kind.what) + (box ? ", output check box on" : ", output check box off"));
      tool = kind.tool;
      ill = kind.ill;
      outToFile = kind.outToFile;
      showDia = box;
      ZeroScrap();
      ClickField(TEH);
      QvSetFieldText(TEH, "590123412345");
      PressOK();
      ASSERT_EQ(disp2 != nullptr, box == 0);
      std::string first = box ? delivered() : std::string();
      for (const auto& road : kRoads) {
        if (road.onPreview && !disp2) continue;
        road.run();
        const std::string bytes = delivered();
        if (first.empty()) first = bytes;
        EXPECT_TRUE(bytes == first) << road.what << ": " << bytes.size() << " bytes, the first " << first.size();
      }
      EXPECT_EQ(disp2, nullptr) << "a save opened the preview again";
      // Rows of at least the 95 modules of an EAN-13, then its text with the
      // check digit (UTF-16 read without its high bytes).
      EXPECT_GT(first.size(), 2 * 95u);
      std::string text = first;
      std::erase(text, '\0');
      EXPECT_NE(text.find("901234"), std::string::npos);
      EXPECT_NE(text.find("123457"), std::string::npos);
    }
  }
  for (const auto& told : qvtest::Messages()) EXPECT_EQ(told.number, kMsgTextToClipboard);
}

// The output-kind menu (a pop-up of the code panel) sets the output kind;
// items 7 and 8 keep the rotation, the others set it upright.
TEST_F(MenusTest, OutputKindsAndTheirRotation) {
  const struct {
    short item;
    int tool, ill, purePost, outToFile, orient;
  } kCases[] = {
      {4, kOutEps, kIllAi5, kPostEps, kToFile, 0},       {7, kOutPict, kIllAi5, kPostEps, kToClipboard, 90},
      {8, kOutPict, kIllAi5, kPostEps, kToFile, 90},     {16, kOutEps, kIllAi5, kPostPjl, kToFile, 0},
      {20, kOutTextFile, kIllAi5, kPostEps, kToClipboard, 0}, {23, kOutText, kIllPlainText, kPostEps, kToFile, 0},
      {21, kOutEps, kIllPdf, kPostEps, kToFile, 0},
  };
  for (const auto& c : kCases) {
    tool = kOutEps;
    ill = kIllAi5;
    purePost = kPostEps;
    orient = 90;
    PopUp(Point{120, 30}, 133, Point{132, 5}, c.item);
    EXPECT_EQ(tool, c.tool) << c.item;
    EXPECT_EQ(ill, c.ill) << c.item;
    EXPECT_EQ(purePost, c.purePost) << c.item;
    EXPECT_EQ(outToFile, c.outToFile) << c.item;
    EXPECT_EQ(orient, c.orient) << c.item;
  }
}

// The options menu's marks follow their flags; the view menu's texts too.
TEST_F(MenusTest, OptionMarksAndViewTexts) {
  MenuHandle options = GetMenuHandle(236), view = GetMenuHandle(134);
  ASSERT_NE(options, nullptr);
  ASSERT_NE(view, nullptr);
  fileTyp = 0;
  doMenu(6, 236);
  EXPECT_EQ(fileTyp, 1);
  EXPECT_FALSE((*options)->items[5].checked);
  doMenu(6, 236);
  EXPECT_EQ(fileTyp, 0);
  EXPECT_TRUE((*options)->items[5].checked);
  doMenu(10, 236);
  EXPECT_EQ(features, 1);
  EXPECT_TRUE((*options)->items[9].checked);
  for (const char* text : {"Hide Item Types", "Show Item Types"}) {
    Choose(134, {4});
    EXPECT_EQ(ItemText(view, 4), text);
  }
  EXPECT_EQ(showTypes, 0);
  // A chosen output folder gets one ":" at its end.
  fileDia = 0;
  QvSetFilePanelHooks([](QvFilePanel* panel) { panel->GoTo("/tmp"), panel->Confirm(); }, [] { return false; });
  doMenu(5, 236);
  EXPECT_EQ(fileDia, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(globFolS + 1), globFolS[0]), "Root:tmp:");
  doMenu(5, 236);
  EXPECT_EQ(fileDia, 0);
  QvSetFilePanelHooks(nullptr, nullptr);
}

namespace {

bool Marked(MenuHandle m, short item) { return (*m)->items[size_t(item) - 1].checked; }

// The options menu's items of a switch: the flag and its bit.
struct OptionSwitch {
  short item;
  int* flag;
  int bit;
};
const OptionSwitch kOptionSwitches[] = {{3, &appID, 1},        {10, &features, 1},    {12, &barco, 1},
                                        {13, &barco, 2},       {15, &hideIF, 1},      {16, &printScreen, 1},
                                        {17, &printForever, 1}, {18, &startLabels, 1}};
constexpr short kViewOptions = 11;  // View > Options: menu 236

}  // namespace

// The options menu is View > Options. Each switch chosen there inverts its
// flag, and its mark shows the new value (No File Name Extensions is marked
// while fileTyp is 0); the three ways of saving without a dialog (naming
// modes 1, 2 and 3) are on one at a time, each marked while on: chosen while
// on it goes off, chosen while another is on it takes its place, the marks
// showing it (the folder item asks for its folder first, whatever mode is
// on); Save Settings as Default writes the defaults file and Save Custom
// Code Type asks for the type's name.
TEST_F(MenusTest, OptionsFromTheViewMenuSwitchFlagsAndMarks) {
  MenuHandle options = GetMenuHandle(236), view = GetMenuHandle(134);
  ASSERT_NE(options, nullptr);
  ASSERT_NE(view, nullptr);
  ASSERT_GE(CountMenuItems(view), kViewOptions);
  ASSERT_EQ((*view)->items[kViewOptions - 1].submenuID, 236);
  for (const OptionSwitch& o : kOptionSwitches) {
    for (int pass = 0; pass < 2; ++pass) {
      const int before = *o.flag & o.bit;
      Choose(134, {kViewOptions, o.item});
      EXPECT_NE(*o.flag & o.bit, before) << o.item;
      EXPECT_EQ(Marked(options, o.item), (*o.flag & o.bit) != 0) << o.item;
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    const int before = fileTyp;
    Choose(134, {kViewOptions, 6});
    EXPECT_EQ(fileTyp, before == 0 ? 1 : 0);
    EXPECT_EQ(Marked(options, 6), fileTyp == 0);
  }
  static std::string folder;
  folder = qvtest::ScratchDir("options-naming-modes");
  static int chooserShown;
  chooserShown = 0;
  QvSetFilePanelHooks(
      [](QvFilePanel* panel) {
        ++chooserShown;
        if (panel->kind() == QvPanelKind::kChooseFolder && panel->GoTo(folder)) panel->Confirm();
        else panel->Cancel();
      },
      [] { return false; });
  const auto marks = [&] {
    return std::to_string(Marked(options, 1)) + std::to_string(Marked(options, 4)) + std::to_string(Marked(options, 5));
  };
  fileDia = 0;
  const struct {
    short item;
    int mode, chooser;
    const char* marked;  // items 1, 4 and 5
  } steps[] = {
      {1, 1, 0, "100"}, {1, 0, 0, "000"}, {4, 2, 0, "010"}, {1, 1, 0, "100"}, {5, 3, 1, "001"},
      {4, 2, 0, "010"}, {5, 3, 1, "001"}, {5, 0, 0, "000"}, {4, 2, 0, "010"}, {4, 0, 0, "000"},
  };
  for (const auto& step : steps) {
    chooserShown = 0;
    Choose(134, {kViewOptions, step.item});
    EXPECT_EQ(fileDia, step.mode) << step.item;
    EXPECT_EQ(chooserShown, step.chooser) << step.item;
    EXPECT_EQ(marks(), step.marked) << step.item;
  }
  QvSetFilePanelHooks(nullptr, nullptr);
  const std::string defaults = QvDefaultsFilePath();
  std::filesystem::remove(defaults);
  Choose(134, {kViewOptions, 2});
  EXPECT_TRUE(std::filesystem::exists(defaults)) << defaults;
  AnswerPrompts("From Options");
  Choose(134, {kViewOptions, 8});
  EXPECT_EQ(gQuestions, std::vector<std::string>{"Name this custom code type"});
  EXPECT_TRUE(std::filesystem::exists(CustomFolder() + "/From Options"));
}

// The options menu's marks show the switches as the preferences and
// defaults files bring them at start-up, and as the Preferences window,
// which switches the same flags, leaves them.
TEST_F(MenusTest, OptionMarksShowTheSwitchesOfTheFilesAndThePreferences) {
  hideIF = 1;
  barco = 2;
  startLabels = 1;
  printScreen = printForever = 0;
  ASSERT_TRUE(QvWritePreferences());
  appID = 1;
  features = 1;
  fileTyp = 1;
  QvShutDown();  // writes the defaults file
  QvLaunchOptions options;
  QvStartUp(options);
  Pump();
  MenuHandle options236 = GetMenuHandle(236);
  ASSERT_NE(options236, nullptr);
  for (const OptionSwitch& o : kOptionSwitches)
    EXPECT_EQ(Marked(options236, o.item), (*o.flag & o.bit) != 0) << o.item;
  EXPECT_TRUE(Marked(options236, 13));
  EXPECT_TRUE(Marked(options236, 15));
  EXPECT_TRUE(Marked(options236, 3));
  EXPECT_FALSE(Marked(options236, 6));

  barco = 1;
  printScreen = 1;
  hideIF = 0;
  SetPreferences();  // nobody presses its button without a screen: it closes
  for (const OptionSwitch& o : kOptionSwitches)
    EXPECT_EQ(Marked(options236, o.item), (*o.flag & o.bit) != 0) << o.item;
  EXPECT_TRUE(Marked(options236, 16));
  EXPECT_FALSE(Marked(options236, 13));
}

// Cancel in the folder chooser of Save Output Into a Folder… leaves the
// output as it was, whatever it was: no mode switched on or off, no folder
// taken, the marks as they were; and the output then goes where it went
// before. Among the states, the one a script's "export" leaves: its exact
// path (a plain text, not a folder) in globFolS, its naming mode put back.
// A folder whose path is too long to keep is refused the same way.
TEST_F(MenusTest, ACancelledOutputFolderLeavesEveryStateAsItWas) {
  qvtest::CaptureMessages();
  static int choosers;
  QvSetFilePanelHooks(
      [](QvFilePanel* panel) {
        ++choosers;
        panel->Cancel();
      },
      [] { return false; });
  MenuHandle options = GetMenuHandle(236);
  ASSERT_NE(options, nullptr);
  const std::string work = qvtest::ScratchDir("menus-cancel-every-state");
  tool = kOutEps, ill = kIllAi5, purePost = kPostEps, outToFile = kToFile;
  fileTyp = 1;
  showDia = 1;
  ClickField(TEH);
  Type("590123412345");
  PressOK();  // asks for the folder: cancelled
  const auto scriptExport = [&] {
    EXPECT_EQ(qvtest::DoScript("{type:\"EAN 13\", data:\"400638133393\", saved:\"pictfile\", export:\"" + work +
                               "/some/where/x.pict\"}"),
              noErr);
    EXPECT_TRUE(std::filesystem::exists(work + "/some/where/x.pict"));
  };
  const auto folderBefore = [&] {
    char colon[512];
    PosixToHFS(work.c_str(), colon);
    qvtest::SetPascal(globFolS, std::string(colon) + ":");
  };
  const struct {
    const char* what;
    int mode;
    std::function<void()> state;
  } states[] = {
      {"a script's export before", 0, scriptExport},
      {"a folder of the option before", 0, folderBefore},
      {"nothing before", 0, [] { globFolS[0] = globFolS[1] = 0; }},
      {"without asking", 1, [] {}},
      {"under one name", 2, [] {}},
      {"a script's exact path", 4, scriptExport},
  };
  for (const auto& s : states) {
    SCOPED_TRACE(s.what);
    s.state();
    fileDia = s.mode;
    QvMarkOptionsMenu();
    unsigned char keptFolder[sizeof globFolS];
    std::memcpy(keptFolder, globFolS, sizeof globFolS);
    std::vector<bool> keptMarks;
    for (short item = 1; item <= CountMenuItems(options); ++item) keptMarks.push_back(Marked(options, item));
    qvtest::CaptureMessages();
    choosers = 0;
    Choose(134, {kViewOptions, 5});
    EXPECT_EQ(choosers, 1);
    EXPECT_EQ(fileDia, s.mode);
    EXPECT_EQ(std::memcmp(keptFolder, globFolS, sizeof globFolS), 0);
    for (short item = 1; item <= CountMenuItems(options); ++item)
      EXPECT_EQ(Marked(options, item), keptMarks[size_t(item) - 1]) << "item " << item;
    EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::Messages().front().text;
  }
  // Naming mode 0 as a script's export left it: the next OK asks for its
  // folder, as before, and writes nothing anywhere when that is cancelled.
  scriptExport();
  fileDia = 0;
  Choose(134, {kViewOptions, 5});
  qvtest::CaptureMessages();
  choosers = 0;
  gfoldername[0] = 0;
  PressOK();
  EXPECT_EQ(choosers, 1) << "no folder was asked for";
  EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::Messages().front().text;

  // A folder chosen whose path is too long to keep is refused with its
  // message, and the output stays as it was.
  static std::string deep;
  deep = work;
  while (deep.size() < 300) deep += "/" + std::string(40, 'f');
  std::filesystem::create_directories(deep);
  QvSetFilePanelHooks(
      [](QvFilePanel* panel) {
        if (panel->GoTo(deep)) panel->Confirm();
        else panel->Cancel();
      },
      [] { return false; });
  folderBefore();
  fileDia = 1;
  unsigned char keptFolder[sizeof globFolS];
  std::memcpy(keptFolder, globFolS, sizeof globFolS);
  qvtest::CaptureMessages();
  Choose(134, {kViewOptions, 5});
  EXPECT_EQ(fileDia, 1);
  EXPECT_EQ(std::memcmp(keptFolder, globFolS, sizeof globFolS), 0);
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, 183);
  QvSetFilePanelHooks(nullptr, nullptr);
}

// The CMYK presets are a submenu of the colour panel's pop-up: items 1 to 4
// put one ink at 100 percent, its field showing it, and leave the others;
// item 5 keeps the colour panel.
TEST_F(MenusTest, CmykPresetsFromTheColourPanelsPopUp) {
  MenuHandle libraries = GetMenuHandle(235);
  ASSERT_NE(libraries, nullptr);
  ASSERT_GE(CountMenuItems(libraries), 13);
  ASSERT_EQ((*libraries)->items[12].submenuID, 237);
  LowerTab(3);
  ASSERT_EQ(background, 4);
  struct Ink {
    int* value;
    TEHandle* field;
  };
  const Ink kInks[] = {{&black2, &TEBlac}, {&cyan2, &TECyan}, {&magenta2, &TEMage}, {&yellow2, &TEYell}};
  const Point press{11, 60}, at{19, 9};  // the pop-up box, and where the menu opens
  for (short item = 1; item <= 4; ++item) {
    black2 = 40, cyan2 = 10, magenta2 = 20, yellow2 = 30;
    setColourItems(1);
    const int kept[4] = {black2, cyan2, magenta2, yellow2};
    PopUp(press, 235, at, 13, item);
    for (short k = 1; k <= 4; ++k) {
      const Ink& ink = kInks[k - 1];
      const int want = k == item ? 100 : kept[k - 1];
      EXPECT_EQ(*ink.value, want) << item << " " << k;
      EXPECT_EQ(Text(*ink.field), std::to_string(want)) << item << " " << k;
    }
  }
  PopUp(press, 235, at, 13, 5);
  EXPECT_EQ(background, 4);
  EXPECT_EQ(tablayer, 2);
}

namespace {

// The coupon form's required fields in their order, then Create Code.
void FillCouponAndCreate(PortableViews::PortDialog& d) {
  const struct {
    int id;
    const char* text;
  } kFields[] = {{2, "0614141"}, {3, "123456"}, {4, "25"}, {5, "1"}, {7, "123"}};
  for (const auto& f : kFields) {
    if (f.id == 7) qvtest::ChoosePopupItem(d, 6, 2);  // "0 - Number of units"
    qvtest::Click(d, f.id);
    qvtest::Type(f.text);
  }
  qvtest::Click(d, kCouponCreate);
}

int gCouponForms = 0;

}  // namespace

// The coupon items of the code-type menus open the coupon form, whose data
// goes into the code and add-on fields, and the window's OK makes the code;
// a press in the coupon's code field opens the form again, unless the
// Option key is held.
TEST_F(MenusTest, TheCouponFormFillsTheCodeFieldAndPressesOK) {
  MenuHandle codes = GetMenuHandle(144);
  ASSERT_NE(codes, nullptr);
  short parent = 0;
  for (short k = 1; k <= CountMenuItems(codes); ++k)
    if ((*codes)->items[size_t(k) - 1].submenuID == 249) parent = k;
  ASSERT_NE(parent, 0);
  gCouponForms = 0;
  qvtest::WhenShown([](PortableViews::PortDialog& d) {
    ++gCouponForms;
    FillCouponAndCreate(d);
  });
  Choose(144, {parent, 8});
  EXPECT_EQ(gCouponForms, 1);
  EXPECT_EQ(code, kCodeDataBar);
  EXPECT_EQ(variation1, kVarDataBarCoupon);
  const std::string data = "8110" "1" "0614141" "123456" "2" "25" "1" "1" "0" "123";
  EXPECT_EQ(Text(TEH), "(8110)" + data.substr(4));
  EXPECT_EQ(Text(TEX), "8");
  ASSERT_NE(disp2, nullptr) << "OK made the code";
  const qvtest::Decoded d = qvtest::DecodeBitmap(PreviewBitmap(), "DataBarExpanded");
  ASSERT_TRUE(d.ok);
  EXPECT_NE(d.text.find("8110"), std::string::npos) << d.text;
  EXPECT_NE(d.text.find(data.substr(4)), std::string::npos) << d.text;

  qvtest::WhenShown([](PortableViews::PortDialog& d) {
    ++gCouponForms;
    qvtest::Click(d, kCouponCancel);
  });
  ClickField(TEH);
  EXPECT_EQ(gCouponForms, 2);
  EXPECT_EQ(Text(TEH), "(8110)" + data.substr(4)) << "Cancel leaves the code";
  QvHoldModifiers(optionKey);
  ClickField(TEH);
  QvHoldModifiers(0);
  EXPECT_EQ(gCouponForms, 2) << "with Option the field takes the click alone";
  EXPECT_EQ(c_TE, 0);
  qvtest::WhenShown(nullptr);
}

TEST(Catalogue, GetDirIDTellsFoldersFromFiles) {
  const std::string dir = qvtest::ScratchDir("catalogue");
  std::filesystem::create_directories(dir + "/Custom");
  std::ofstream(dir + "/plain") << "x";
  const long dirID = QvFolderID(dir);
  struct Case {
    std::string name;
    long inFolder;
    OSErr result;
    bool folder;
  };
  const Case cases[] = {
      {"Custom", dirID, noErr, true},
      {dir + "/Custom", 0, noErr, true},  // a full path needs no folder id
      {"plain", dirID, noErr, false},
      {"missing", dirID, fnfErr, false},
      {"plain/below", dirID, dirNFErr, false},
      {"Custom", 999999, dirNFErr, false},  // no such folder id
      {"", dirID, bdNamErr, false},
  };
  for (const Case& c : cases) {
    Str255 name;
    name[0] = static_cast<unsigned char>(c.name.size());
    std::memcpy(name + 1, c.name.data(), c.name.size());
    long id = -7;
    Boolean isFolder = 2;
    EXPECT_EQ(GetDirID(0, c.inFolder, name, &id, &isFolder), c.result) << c.name;
    if (c.result != noErr) continue;
    EXPECT_EQ(isFolder != 0, c.folder) << c.name;
    EXPECT_EQ(id, c.folder ? QvFolderID(dir + "/Custom") : 0) << c.name;
  }
}

TEST(CanvasRects, RectInRectCountsTheBorderAsInside) {
  const Rect outer{10, 20, 110, 220};  // top, left, bottom, right
  struct Case {
    Rect inner;
    int want;
  };
  const Case cases[] = {
      {{10, 20, 110, 220}, 1},   // the same rectangle
      {{50, 60, 60, 70}, 1},     // well inside
      {{9, 20, 110, 220}, 0},    // one above the top
      {{10, 20, 111, 220}, 0},   // one below the bottom
      {{10, 19, 110, 220}, 0},   // one left
      {{10, 20, 110, 221}, 0},   // one right
      {{0, 0, 300, 300}, 0},     // around it
  };
  for (const Case& c : cases)
    EXPECT_EQ(RectInRect(&outer, &c.inner), c.want)
        << c.inner.top << " " << c.inner.left << " " << c.inner.bottom << " " << c.inner.right;
}

namespace {

// Whether the bar shows the menu's title highlighted (drawn white on black).
bool gTitleLit = false;
void NoteViewTitle() {
  const Rect title = QvMenuTitleRect(134);
  GrafPtr saved = QvCurrentPort();
  SetPort(QvMenuBarPort());
  RGBColor c{};
  GetCPixel(short(title.left + 2), short(title.top + 2), &c);
  SetPort(saved);
  gTitleLit = c.red < 0x8000 && c.green < 0x8000 && c.blue < 0x8000;
}

}  // namespace

// A menu's title is normal again while the command it chose runs (here
// Preferences, whose window would stand under a dark title).
TEST_F(MenusTest, TheTitleIsUnhighlightedWhileTheChosenCommandRuns) {
  QvMenuShellHooks hooks = QvMenuShell();
  hooks.SetPreferences = NoteViewTitle;
  QvSetMenuShellHooks(hooks);
  HiliteMenu(134);
  NoteViewTitle();
  ASSERT_TRUE(gTitleLit) << "the check does not see a highlighted title";
  HiliteMenu(0);
  Choose(134, {8});  // View > Preferences
  EXPECT_FALSE(gTitleLit);
}

namespace {

// The pixels of a rectangle of the print window, for telling whether a
// part of it was drawn anew.
std::vector<uint16_t> PrintWindowPixels(const Rect& r) {
  std::vector<uint16_t> pixels;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(PrintWin));
  for (short v = r.top; v < r.bottom; ++v)
    for (short h = r.left; h < r.right; ++h) {
      RGBColor c;
      GetCPixel(h, v, &c);
      pixels.push_back(c.red);
    }
  SetPort(saved);
  return pixels;
}

}  // namespace

// The print window's direction box pops up menu 156 over itself: the item
// chosen sets the direction to item - 1 and the box shows it. Menu 152
// (cut marks, which no window pops up) sets the cut marks to item - 1 and
// redraws the window's mark.
TEST_F(MenusTest, PrintWindowDirectionAndCutMarksMenus) {
  labelBack.labelWidth = 1800;
  labelBack.labelHeight = 961;
  labelBack.across = 3;
  labelBack.down = 8;
  labelBack.sheetWidth = 5953;
  labelBack.sheetHeight = 8419;
  for (short id : {short(152), short(156)}) ASSERT_NE(GetMenu(id), nullptr) << id;
  EXPECT_EQ(CountMenuItems(GetMenu(156)), 4);
  EXPECT_EQ(CountMenuItems(GetMenu(152)), 3);
  ShowPrintWin();
  ASSERT_NE(PrintWin, nullptr);
  Pump();
  direction = 0;
  const Rect box{188, 375, 206, 430}, mark{209, 316, 219, 328};
  for (short item : {short(3), short(4), short(1)}) {
    SCOPED_TRACE(item);
    const std::vector<uint16_t> before = PrintWindowPixels(box);
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(PrintWin));
    Point pressed{197, 400}, at{box.top, box.left};
    LocalToGlobal(&pressed);
    LocalToGlobal(&at);
    SetPort(saved);
    MenuHandle menu = GetMenu(156);
    const Point target = Centre(QvMenuItemRect(menu, QvPopUpFrame(menu, at.v, at.h, 1), item));
    QvPostMouseDown(nullptr, pressed, 0);
    QvPostMouseMove(nullptr, target);
    QvPostMouseUp(nullptr, target, 0);
    Pump();
    EXPECT_EQ(direction, item - 1);
    EXPECT_NE(PrintWindowPixels(box), before) << "the box shows the choice";
  }
  pCutMarks = 0;
  PrintUpdate();
  for (short item : {short(2), short(1), short(3)}) {
    SCOPED_TRACE(item);
    const std::vector<uint16_t> before = PrintWindowPixels(mark);
    doMenu(item, 152);
    EXPECT_EQ(pCutMarks, item - 1);
    // The mark shows on only for the page cut marks (1).
    if (item != 3) {
      EXPECT_NE(PrintWindowPixels(mark), before) << "the mark is drawn anew";
    }
  }
  QvClosePrintWin();
}
