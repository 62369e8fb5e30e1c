// The label setup screen driven by posted presses and keys: measurements
// typed in the user's unit, a template chosen from the list, a change of
// unit, and the refusals of a sheet that is incomplete or too small.
#include <gtest/gtest.h>

#include <string>

#include "state/Shared.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "label/LabelSetup.h"
#include "label/Templates.h"
#include "support/Support.h"
#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/Menus.h"
#include "toolbox/Windows.h"

namespace {

// Hands the posted events to the setup screen until none is left.
void Pump() {
  EventRecord e;
  while (WaitNextEvent(everyEvent, &e, 0, nullptr)) QvLabelWindowEvent(e);
}

void Click(const Rect& r) {
  const Point p{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)};
  QvPostMouseDown(LabelWin, p, 0);
  QvPostMouseUp(LabelWin, p, 0);
  Pump();
}

void Type(const std::string& keys) {
  for (const char c : keys) QvPostKey(static_cast<unsigned char>(c), 0, 0);
  Pump();
}

std::string FieldText(int k) {
  Handle h = TEGetText(TELocal[k]);
  return std::string(*h, size_t((*TELocal[k])->teLength));
}

const QvLabelSetupLayout& L() { return QvLabelSetupWindowLayout(); }

class LabelSetup : public testing::Test {
 protected:
  void SetUp() override {
    qvtest::CaptureMessages();
    initLabelItems();
    gMeasType = kMeasMm;
    currentSel = -1;
    QvOpenLabelSetupWindow();
    ASSERT_NE(LabelWin, nullptr);
  }
  void TearDown() override {
    if (LabelWin) KillLocalWin(LabelWin, 1);
  }
  // The measurements of an A4 sheet of 3 x 8 labels of 70 x 36 mm, with
  // the sheet width given.
  static void TypeSheet(const std::string& sheetWidth) {
    Click(L().measurementsTab);
    Click(L().fields[kFieldLabelWidth]);
    Type("70\t36\t3\t8\t4.5\t0\t0\t0\t" + sheetWidth + "\t297\t0\t0");
  }
};

TEST_F(LabelSetup, TypedMeasurementsBecomeTheSheet) {
  labelBack.topItem = -1;
  TypeSheet("210");
  EXPECT_EQ(FieldText(kFieldLabelWidth), "70");
  Type("\r");
  EXPECT_EQ(LabelWin, nullptr);
  EXPECT_TRUE(qvtest::Messages().empty());
  EXPECT_EQ(labelBack.labelWidth, 1984);  // 70 mm in 1/720 inch
  EXPECT_EQ(labelBack.labelHeight, 1020);
  EXPECT_EQ(labelBack.topMargin, 127);
  EXPECT_EQ(labelBack.across, 3);
  EXPECT_EQ(labelBack.down, 8);
  EXPECT_EQ(labelBack.sheetWidth, 5952);
  EXPECT_EQ(labelBack.sheetHeight, 8418);
  EXPECT_EQ(labelBack.shapeFlags & kLayoutUnits720, kLayoutUnits720);
  EXPECT_EQ(TELocal[1], nullptr);
  EXPECT_EQ(curLocalTE, 0);
}

// A label set up where there was none begins its records at the first,
// whatever the label closed before kept; setting up the open label's sheet
// again keeps its First record.
TEST_F(LabelSetup, ANewLabelBeginsItsRecordsAtTheFirst) {
  QvSetLabelFirstRecord(7);  // the First record of the label closed before
  labelBack.topItem = -1;
  TypeSheet("210");
  Type("\r");
  ASSERT_EQ(LabelWin, nullptr);
  EXPECT_EQ(QvLabelFirstRecord(), 1);
  QvSetLabelFirstRecord(3);
  QvOpenLabelSetupWindow();
  ASSERT_NE(LabelWin, nullptr);
  TypeSheet("210");
  Type("\r");
  ASSERT_EQ(LabelWin, nullptr);
  EXPECT_EQ(QvLabelFirstRecord(), 3);
}

// Labels that do not fit the sheet are refused with a message and the
// screen stays open; a sheet made large enough is taken.
TEST_F(LabelSetup, SheetTooSmallIsRefused) {
  const LabelLayout before = labelBack;
  TypeSheet("200");  // 3 x 70 mm do not fit 200 mm
  Type("\r");
  ASSERT_NE(LabelWin, nullptr);
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, kMsgSheetTooSmall);
  EXPECT_EQ(labelBack.labelWidth, before.labelWidth);
  // The extra gutter counts too.
  Click(L().fields[kFieldSheetWidth]);
  Type("215\t297\t1\t10");
  Click(L().buttons[kButtonOK]);
  ASSERT_NE(LabelWin, nullptr);
  EXPECT_EQ(qvtest::Messages().size(), 2u);
  Click(L().fields[kFieldGutterWidth]);
  Type("5");
  Click(L().buttons[kButtonOK]);
  EXPECT_EQ(LabelWin, nullptr);
  EXPECT_EQ(labelBack.across, 3 + 1280);
  EXPECT_EQ(labelBack.down, 8 + 1280 * 141);
}

TEST_F(LabelSetup, EmptyMeasurementsAreNamed) {
  struct Case {
    int field;
    short message;
  };
  const Case cases[] = {{kFieldLabelWidth, 35}, {kFieldLabelHeight, 36}, {kFieldAcross, 37}, {kFieldDown, 38}};
  for (const Case& c : cases) {
    TypeSheet("210");
    Click(L().fields[c.field]);
    Type("0");
    Type("\r");
    ASSERT_NE(LabelWin, nullptr);
    ASSERT_FALSE(qvtest::Messages().empty());
    EXPECT_EQ(qvtest::Messages().back().number, c.message);
  }
  Click(L().buttons[kButtonCancel]);
  EXPECT_EQ(LabelWin, nullptr);
  EXPECT_EQ(labelBack.labelWidth, 0);
}

TEST_F(LabelSetup, TemplateFromTheListAndAChangeOfUnit) {
  Click(L().templatesTab);
  const Rect first{L().list.top, L().list.left, short(L().list.top + L().lineHeight), L().list.right};
  Click(first);
  EXPECT_EQ(currentSel, 0);
  QvSavePortPNG(reinterpret_cast<GrafPtr>(GetWindowPort(LabelWin)),
                (qvtest::OutDir() + "/label-setup-templates.png").c_str());
  Click(L().measurementsTab);
  QvSavePortPNG(reinterpret_cast<GrafPtr>(GetWindowPort(LabelWin)),
                (qvtest::OutDir() + "/label-setup-measurements.png").c_str());
  EXPECT_EQ(FieldText(kFieldAcross), "3");
  EXPECT_EQ(FieldText(kFieldLabelWidth), "70");  // 69.998 mm, to a tenth as millimetres show
  Click(L().units[kMeasPoint]);
  EXPECT_EQ(gMeasType, kMeasPoint);
  EXPECT_EQ(FieldText(kFieldLabelWidth), "198.4");
  Click(L().buttons[kButtonOK]);
  EXPECT_EQ(LabelWin, nullptr);
  EXPECT_EQ(labelBack.labelWidth, 1984);
  EXPECT_EQ(labelBack.across, 3);
}

// A list box in the setup window stands for its template list: a new
// selection chooses that template, a double click confirms the window.
TEST_F(LabelSetup, ListBoxChoosesTheTemplateAndConfirmsTheWindow) {
  Click(L().templatesTab);
  const Rect view{20, 20, 120, 200};
  ListHandle list = cListCreateListItem(LabelWin, &view);
  ASSERT_NE(list, nullptr);
  for (const char* row : {"first", "second"}) cListAddItem(list, 100, row);
  EXPECT_EQ(cListGetNumItems(list), 0);
  cListClearList(list);
  EXPECT_EQ((*list)->cells.size(), 2u) << "clearing does nothing";

  struct Step {
    short select;  // -1: none selected
    int currentSel;
  } steps[] = {{-1, -1}, {1, 1}, {0, 0}, {-1, 0}};
  for (const Step& s : steps) {
    Cell cell{0, 0};
    if (LGetSelect(true, &cell, list)) LSetSelect(false, cell, list);
    if (s.select >= 0) LSetSelect(true, Cell{s.select, 0}, list);
    cListSelectionChanged(list);
    EXPECT_EQ(currentSel, s.currentSel) << s.select;
  }
  EXPECT_EQ(labelBack.labelWidth, 0) << "nothing is taken before the window is confirmed";
  Click(L().measurementsTab);
  EXPECT_EQ(FieldText(kFieldAcross), "3");
  EXPECT_EQ(FieldText(kFieldLabelWidth), "70");

  cListDoubleClick(list);
  EXPECT_EQ(LabelWin, nullptr);
  EXPECT_EQ(labelBack.labelWidth, 1984);
  EXPECT_EQ(labelBack.across, 3);
  cListDisposeList(list);
}

void SaveScreen(const char* name) {
  QvSavePortPNG(reinterpret_cast<GrafPtr>(GetWindowPort(LabelWin)), (qvtest::OutDir() + "/" + name).c_str());
}

// The template list scrolls by its bar, arrows and page parts, no further
// than its last line; the shape pop-up sets the sheet's shape, which OK
// takes with the rest of the sheet.
TEST_F(LabelSetup, TemplateListScrollsAndShapePopUpChoosesTheShape) {
  Click(L().templatesTab);
  const Rect& bar = L().listBar;
  const Rect downArrow{short(bar.bottom - 16), bar.left, bar.bottom, bar.right};
  const Rect pageDown{short(bar.bottom - 40), bar.left, short(bar.bottom - 30), bar.right};
  auto firstLine = [] { return Rect{L().list.top, L().list.left, short(L().list.top + L().lineHeight), L().list.right}; };
  Click(downArrow);
  Click(firstLine());
  EXPECT_EQ(currentSel, 1);  // one line down: the second template is at the top
  Click(pageDown);  // ten lines down, held at the last page
  Click(firstLine());
  char list[kTemplateListSize] = {};
  const int templates = LoadLabelTemplates(list, sizeof list) - 1;
  ASSERT_GT(templates, L().listRows);
  EXPECT_EQ(currentSel, templates - L().listRows);  // the last page, and no further
  const Rect lastLine{short(L().list.bottom - L().lineHeight), L().list.left, L().list.bottom, L().list.right};
  Click(lastLine);
  EXPECT_EQ(currentSel, templates - 1);
  SaveScreen("label-setup-scrolled.png");

  // The pop-up opens with the current shape over it; the oval is chosen.
  MenuHandle shapes = GetMenu(kShapeMenu);
  ASSERT_NE(shapes, nullptr);
  const Rect& box = L().shapePopUp;
  const Rect content = QvContentRect(LabelWin);
  const Point at{short(content.top + box.top), short(content.left + box.left)};
  const Rect frame = QvPopUpFrame(shapes, at.v, at.h, short((labelBack2.shapeFlags & 0xFF) + 1));
  const Rect oval = QvMenuItemRect(shapes, frame, kShapeOval + 1);
  const Point choice{short((oval.top + oval.bottom) / 2 - content.top), short((oval.left + oval.right) / 2 - content.left)};
  const Point press{short((box.top + box.bottom) / 2), short((box.left + box.right) / 2)};
  QvPostMouseDown(LabelWin, press, 0);
  QvPostMouseMove(LabelWin, choice);
  QvPostMouseUp(LabelWin, choice, 0);
  Pump();
  EXPECT_EQ(labelBack2.shapeFlags & 0xFF, kShapeOval);
  SaveScreen("label-setup-oval.png");
  Click(L().buttons[kButtonOK]);
  EXPECT_EQ(LabelWin, nullptr);
  EXPECT_EQ(labelBack.shapeFlags & 0xFF, kShapeOval);
  EXPECT_EQ(labelBack.shapeFlags & kLayoutUnits720, kLayoutUnits720);
}

// In inches the lengths show three decimals; OK takes what was typed and
// leaves every length not typed again as it was, whatever its text shows
// (8.268 inches read back would be 5952, not 5953).
TEST_F(LabelSetup, InchesShowThreeDecimalsAndLengthsNotTypedStay) {
  KillLocalWin(LabelWin, 1);
  labelBack.labelWidth = 1984;   // 70 mm
  labelBack.labelHeight = 1020;  // 36 mm
  labelBack.across = 3;
  labelBack.down = 8;
  labelBack.topMargin = 127;
  labelBack.leftMargin = 0;
  labelBack.sheetWidth = 5953;   // 210 mm
  labelBack.sheetHeight = 8419;  // 297 mm
  labelBack.topItem = -1;
  const LabelLayout before = labelBack;
  gMeasType = kMeasInch;
  QvOpenLabelSetupWindow();
  ASSERT_NE(LabelWin, nullptr);
  Click(L().measurementsTab);
  EXPECT_EQ(FieldText(kFieldSheetWidth), "8.268");
  EXPECT_EQ(FieldText(kFieldSheetHeight), "11.693");
  EXPECT_EQ(FieldText(kFieldLabelWidth), "2.756");
  EXPECT_EQ(FieldText(kFieldTopMargin), "0.176");
  // Into every field and on, typing only the labels down; the caret moved
  // in a field changes no text.
  Click(L().fields[kFieldSheetWidth]);
  Type("\x1C\x1D\t\x1D\x1C\t\t\t\t\t\t");
  Click(L().fields[kFieldDown]);
  Type("7");
  Type("\r");
  ASSERT_EQ(LabelWin, nullptr);
  EXPECT_TRUE(qvtest::Messages().empty());
  EXPECT_EQ(labelBack.down, 7);
  for (int32_t LabelLayout::*length : {&LabelLayout::labelWidth, &LabelLayout::labelHeight, &LabelLayout::topMargin,
                                       &LabelLayout::leftMargin, &LabelLayout::sheetWidth, &LabelLayout::sheetHeight})
    EXPECT_EQ(labelBack.*length, before.*length);
  EXPECT_EQ(labelBack.across, 3);

  // A length typed is read from its text.
  QvOpenLabelSetupWindow();
  Click(L().measurementsTab);
  Click(L().fields[kFieldSheetWidth]);
  Type("8.5\r");
  ASSERT_EQ(LabelWin, nullptr);
  EXPECT_EQ(labelBack.sheetWidth, 6120);
  EXPECT_EQ(labelBack.sheetHeight, before.sheetHeight);
}

// The gauge goes without touching the setup screen's fields; the screen's
// own closing forgets them.
TEST_F(LabelSetup, ClosingAuxiliaryWindows) {
  Rect bounds{40, 40, 80, 240};
  Gauge = NewCWindow(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\x05Gauge"), true, noGrowDocProc,
                     kQvInFront, false, 0);
  ASSERT_NE(Gauge, nullptr);
  KillLocalWin(Gauge, 3);
  EXPECT_EQ(Gauge, nullptr);
  EXPECT_NE(TELocal[1], nullptr);
  EXPECT_EQ(curLocalTE, 10);
  KillLocalWin(LabelWin, 1);
  EXPECT_EQ(LabelWin, nullptr);
  EXPECT_EQ(TELocal[1], nullptr);
}

}  // namespace

// The unit marks' helpers: boxMark frames a mark in black, InvalMarks has
// the marks drawn again, HiliteFrameRect draws its two-tone frame one pixel
// inside the rectangle.
TEST_F(LabelSetup, UnitMarksFramedAndRedrawnAndTwoToneFrame) {
  Click(L().measurementsTab);
  SetPort(GetWindowPort(LabelWin));
  auto grey = [](short h, short v) {
    RGBColor c{};
    GetCPixel(h, v, &c);
    return (int(c.red) + c.green + c.blue) / 3 >> 8;
  };
  const Rect mark = L().units[kMeasInch];
  const Rect inner{short(mark.top + 1), short(mark.left + 1), short(mark.bottom - 1), short(mark.right - 1)};
  // Wiped to white, then framed: its edge black, its inside still white.
  EraseRect(&mark);
  boxMark(kMeasInch);
  EXPECT_LT(grey(mark.left, short((mark.top + mark.bottom) / 2)), 64);
  EXPECT_GT(grey(short(mark.left + 3), short(mark.top + 3)), 192);
  // Painted over, then invalidated: the update draws the mark again, with
  // its name in it.
  PaintRect(&mark);
  InvalMarks();
  Pump();
  SetPort(GetWindowPort(LabelWin));
  EXPECT_GT(grey(short(inner.left + 1), short(inner.top + 1)), 192);
  EXPECT_LT(grey(mark.left, short((mark.top + mark.bottom) / 2)), 64);

  const Rect box{240, 20, 280, 120};
  EraseRect(&box);
  HiliteFrameRect(&box);
  EXPECT_GT(grey(21, 260), 240);  // left, white
  EXPECT_GT(grey(60, 241), 240);  // top, white
  const int right = grey(118, 260), bottom = grey(60, 278);
  EXPECT_GT(right, 64);
  EXPECT_LT(right, 128);  // dark grey
  EXPECT_GT(bottom, 64);
  EXPECT_LT(bottom, 128);
  EXPECT_GT(grey(60, 260), 240);  // nothing inside
}
