/*
 * Runs the window in which a label sheet is set up, either by picking a template from a list or by
 * typing its measurements, with a miniature of the sheet beside them. Opening the window copies
 * labelBack into labelBack2 with the lengths multiplied by 1000; templates, keys and the shape
 * menu then change that working copy, and the fields and the miniature are drawn from it.
 * DoLabelOK checks the copy, divides the lengths back and stores the result in labelBack.
 * KillLocalWin closes the window and brings the canvas into line with labelBack, so labelBack has
 * to be final before it runs.
 */
#include "label/LabelSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "label/Batch.h"
#include "label/DialogHooks.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Templates.h"
#include "label/Units.h"
#include "support/Paths.h"
#include "support/Strings.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/Menus.h"
#include "toolbox/Resources.h"
#include "toolbox/Windows.h"

// Indexed by field number: the setup window fills slots 1 to 12 and leaves slot 0 null. A null
// slot means the field does not exist, and the loops over the fields skip it.
TEHandle TELocal[13];
ControlHandle LocalButton[10];
// The field that has, or will get, the typing; 0 for none. It is kept while the template page is
// showing, so that returning to the measurements finds the same field.
int curLocalTE = 0;
// The page on show: 1 for the template list, 0 for the measurements. It is not reset when the
// window closes, so the next opening starts on the same page.
int glablayer = 1;

namespace {


constexpr short kWindowLeft = 300, kWindowTop = 100, kWindowWidth = 580, kWindowHeight = 295;
constexpr short kLineHeight = 13;
constexpr int kListRows = 15;
constexpr int kPreviewLabelsMax = 64;  // columns and rows drawn in the sheet picture
constexpr const char* kFont = "Geneva";
constexpr unsigned char kTab = 9, kReturn = 13, kEnter = 3, kBackspace = 8, kDelete = 127;
constexpr unsigned char kLeftArrow = 28, kRightArrow = 29, kUpArrow = 30, kDownArrow = 31;

// Indexed by field number, hence the blank entry 0. The order has to follow the numbering of the
// kField constants, because drawMeasurements pairs caption k with field k.
const char* const kCaptions[kSetupFields + 1] = {"",
                                                  "Label width",
                                                  "Label height",
                                                  "Labels across",
                                                  "Labels down",
                                                  "Top margin",
                                                  "Left margin",
                                                  "Horizontal gap",
                                                  "Vertical gap",
                                                  "Sheet width",
                                                  "Sheet height",
                                                  "Gutter column",
                                                  "Gutter width"};
// Indexed by gMeasType, in the same order as the unit boxes of the layout; a click on box u stores
// u as the unit.
const char* const kUnitNames[4] = {"in", "cm", "mm", "pt"};
const char* const kButtonTitles[kSetupButtons] = {"Load Format", "Save Format", "Cancel", "OK"};
constexpr int kShapes = kShapeRoundRect + 1;  // the shapes the pop-up offers

// Drawing and hit testing both read these rectangles, so moving one here moves both. The fields
// stand in two columns of six: field 1 is at top 40, left 116, field 7 beside it at top 40, left
// 296, and field 8 one step of 26 lower at top 66.
QvLabelSetupLayout MakeLayout() {
  QvLabelSetupLayout l{};
  l.templatesTab = Rect{8, 10, 28, 110};
  l.measurementsTab = Rect{8, 112, 28, 232};
  l.list = Rect{36, 14, short(36 + kListRows * kLineHeight), 350};
  l.listBar = Rect{35, 351, short(37 + kListRows * kLineHeight), 367};
  l.shapePopUp = Rect{262, 250, 282, 390};
  for (int k = 1; k <= kSetupFields; ++k) {
    const short top = short(40 + 26 * ((k - 1) % 6));
    const short left = (k - 1) < 6 ? 116 : 296;
    l.fields[k] = Rect{top, left, short(top + 16), short(left + 66)};
  }
  for (int u = 0; u < 4; ++u) l.units[u] = Rect{204, short(116 + 44 * u), 220, short(152 + 44 * u)};
  l.buttons[kButtonLoadFormat] = Rect{262, 10, 282, 120};
  l.buttons[kButtonSaveFormat] = Rect{262, 128, 282, 238};
  l.buttons[kButtonCancel] = Rect{262, 400, 282, 480};
  l.buttons[kButtonOK] = Rect{262, 490, 282, 570};
  l.lineHeight = kLineHeight;
  l.listRows = kListRows;
  return l;
}

const QvLabelSetupLayout kLayout = MakeLayout();
const Rect kContent{32, 10, 252, 372};
const Rect kPreview{36, 380, 250, 570};

// The template names as one text, each line ended by a return; gListLines counts the returns, and
// gListTop is the first line shown.
char gList[kTemplateListSize];
int gListLines = 0;
int gListTop = 0;

bool IsCount(int k) { return k == kFieldAcross || k == kFieldDown || k == kFieldGutterColumn; }

// Gives the place of a plain length in the record, or null for the two counts, the gutter column
// and the gutter width. Those four are packed in pairs into across and down, so loops that scale
// lengths must skip them, as the null makes them do.
int32_t* LengthOf(LabelLayout& l, int k) {
  switch (k) {
    case kFieldLabelWidth: return &l.labelWidth;
    case kFieldLabelHeight: return &l.labelHeight;
    case kFieldTopMargin: return &l.topMargin;
    case kFieldLeftMargin: return &l.leftMargin;
    case kFieldHGap: return &l.hGap;
    case kFieldVGap: return &l.vGap;
    case kFieldSheetWidth: return &l.sheetWidth;
    case kFieldSheetHeight: return &l.sheetHeight;
    default: return nullptr;
  }
}

// A working copy in thousandths as a sheet record in 1/720 inch (the
// gutter width is so already).
LabelLayout InSheetUnits(const LabelLayout& working) {
  // Integer division drops the fraction: 1234567 becomes 1234. The packed counts, the gutter and
  // the shape flags are carried over unchanged.
  LabelLayout sheet = working;
  for (int k = 1; k <= kSetupFields; ++k)
    if (int32_t* v = LengthOf(sheet, k)) *v /= 1000;
  return sheet;
}

// Cuts off the fraction and limits the value before the cast, since converting a double outside
// the range of int32_t is undefined. 12.9 gives 12, and -3.7 gives 0.
int32_t Clamped(double v, double high) { return int32_t(std::clamp(std::trunc(v), 0.0, high)); }

// The text is made from the working copy. Dividing by 1000.0 rather than 1000 keeps the part of a
// length below one sheet unit, so a typed length survives a change of measuring unit more exactly.
std::string FieldText(int k) {
  char text[80];
  if (k == kFieldAcross) std::snprintf(text, sizeof text, "%d", QvLabelCount(labelBack2.across));
  else if (k == kFieldDown) std::snprintf(text, sizeof text, "%d", QvLabelCount(labelBack2.down));
  else if (k == kFieldGutterColumn) std::snprintf(text, sizeof text, "%d", QvPackedExtra(labelBack2.across));
  else if (k == kFieldGutterWidth) return QvLengthText(QvPackedExtra(labelBack2.down));
  else return QvLengthText(*LengthOf(labelBack2, k) / 1000.0);
  return text;
}

// A number typed into field k, into the working copy.
void StoreField(int k, double v) {
  // maxExtra is the largest extra for which extra * kLabelCountModulus + maxCount still fits in 32
  // bits; the gutter width is held to it.
  const int maxCount = kLabelCountModulus - 1;
  const int maxExtra = (INT32_MAX - maxCount) / kLabelCountModulus;
  LabelLayout& w = labelBack2;
  // The packed cases read the other half of their pair and pack it again, so typing a count keeps
  // the gutter and the reverse. Lengths are stored in thousandths but the gutter width is not: one
  // inch becomes 720000 in a length field and 720 as a gutter width.
  switch (k) {
    case kFieldAcross: w.across = QvPackCount(Clamped(v, maxCount), QvPackedExtra(w.across)); break;
    case kFieldDown: w.down = QvPackCount(Clamped(v, maxCount), QvPackedExtra(w.down)); break;
    case kFieldGutterColumn: w.across = QvPackCount(QvLabelCount(w.across), Clamped(v, maxCount)); break;
    case kFieldGutterWidth: w.down = QvPackCount(QvLabelCount(w.down), Clamped(convertFromMeas(v), maxExtra)); break;
    default: *LengthOf(w, k) = Clamped(convertFromMeas(v) * 1000, INT32_MAX); break;
  }
}

// Goes one way, from the working copy to the fields. Nothing is read back from the texts, so the
// rounding in what they show does not reach the stored lengths.
void resetTexts() {
  for (int k = 1; k <= kSetupFields; ++k) {
    if (!TELocal[k]) continue;
    const std::string text = FieldText(k);
    TESetText(text.data(), long(text.size()), TELocal[k]);
  }
}

// The text block carries no closing NUL, so its size has to come from teLength. A missing field or
// block gives an empty string.
std::string TextOf(TEHandle te) {
  const Handle h = te ? TEGetText(te) : nullptr;
  return h && *h ? std::string(*h, size_t((*te)->teLength)) : std::string();
}

void UseFont() {
  TextFont(QvFontNumber(kFont));
  TextSize(10);
  TextFace(normal);
}

void Invalidate() {
  if (!LabelWin) return;
  Rect all;
  InvalWindowRect(LabelWin, GetWindowPortBounds(LabelWin, &all));
}

// On the template page this just records the field number; activation waits until the measurements
// are shown. Callers that switch pages must therefore set glablayer first. Selecting the whole
// text lets the next digit replace the old number.
void Focus(int k) {
  if (curLocalTE >= 1 && curLocalTE <= kSetupFields && TELocal[curLocalTE]) TEDeactivate(TELocal[curLocalTE]);
  curLocalTE = k;
  if (TELocal[k] && glablayer == 0) {
    TEActivate(TELocal[k]);
    TESetSelect(0, kQvTEMaxLength, TELocal[k]);
  }
}

void ScrollListTo(int top);

void LoadList() {
  // Emptied first, so that the list counts as having no lines if nothing is written into it.
  gList[0] = 0;
  const int kept = currentSel;
  currentSel = -1;  // listing applies nothing
  LoadLabelTemplates(gList, sizeof gList);
  currentSel = kept;
  gListLines = int(std::count(gList, gList + strnlen(gList, sizeof gList), '\r'));
  if (ControlHandle bar = LocalButton[kTemplateScrollBar])
    SetControlMaximum(bar, short(std::max(0, gListLines - kListRows)));
  // Scrolls to the old position again, because a list that has become shorter may no longer reach
  // it.
  ScrollListTo(gListTop);
}

// The list's top line follows the scroll bar.
void ScrollListTo(int top) {
  // Keeps the last page full: 40 lines with 15 rows allow a top line of at most 25, and a list of
  // 15 lines or fewer stays at 0.
  gListTop = std::clamp(top, 0, std::max(0, gListLines - kListRows));
  if (ControlHandle bar = LocalButton[kTemplateScrollBar]) SetControlValue(bar, short(gListTop));
}

// Accepts a line of the loaded list and ignores others, which lets the arrow keys and clicks pass
// a line beyond either end. Applying a template overwrites the measurements typed so far in the
// working copy.
void SelectTemplate(int line) {
  if (line < 0 || line >= gListLines) return;
  currentSel = line;
  if (currentSel < gListTop) ScrollListTo(currentSel);
  if (currentSel >= gListTop + kListRows) ScrollListTo(currentSel - kListRows + 1);
  // Without a buffer to fill, this call applies the template that currentSel names, so currentSel
  // has to be set before it and the fields refilled after it.
  LoadLabelTemplates(nullptr, 0);
  resetTexts();
  Invalidate();
}

void DrawTabs() {
  for (int t = 0; t < 2; ++t) {
    const Rect& r = t == 0 ? kLayout.templatesTab : kLayout.measurementsTab;
    // Both comparisons agree for the tab of the current page: tab 0 with page 1, or tab 1 with
    // page 0.
    const bool lit = (t == 0) == (glablayer == 1);
    if (lit) setWhite();
    else setGrey();
    EraseRect(&r);
    ForeColor(blackColor);
    FrameRect(&r);
    UseFont();
    if (lit) TextFace(bold);
    BuildTextItem(t == 0 ? "Templates" : "Measurements", -1, r, kFont, 10, lit ? bold : normal, 0, kJustCentre,
                  kAlignCentre);
  }
  setWhite();
}

void DrawList() {
  setWhite();
  EraseRect(&kLayout.list);
  ForeColor(blackColor);
  Rect frame = kLayout.list;
  InsetRect(&frame, -1, -1);
  FrameRect(&frame);
  UseFont();
  const char* line = gList;
  // Steps over the lines scrolled out of sight. If the text ends early, the pointer moves to an
  // empty string and the drawing loop below does nothing.
  for (int i = 0; i < gListTop && *line; ++i) line = std::strchr(line, '\r') ? std::strchr(line, '\r') + 1 : "";
  for (int row = 0; row < kListRows && *line; ++row) {
    const char* end = std::strchr(line, '\r');
    const size_t n = end ? size_t(end - line) : std::strlen(line);
    Rect r{short(kLayout.list.top + row * kLineHeight), kLayout.list.left,
           short(kLayout.list.top + (row + 1) * kLineHeight), kLayout.list.right};
    BuildTextItem(std::string(line, n).c_str(), -1, Rect{r.top, short(r.left + 3), r.bottom, r.right}, kFont, 10,
                  normal, 0, kJustLeft, kAlignCentre);
    if (gListTop + row == currentSel) InvertRect(&r);
    line = end ? end + 1 : "";
  }
}

void drawMeasurements() {
  UseFont();
  for (int k = 1; k <= kSetupFields; ++k) {
    const Rect& f = kLayout.fields[k];
    const Rect caption{f.top, short(f.left - 104), f.bottom, short(f.left - 6)};
    BuildTextItem(kCaptions[k], -1, caption, kFont, 10, normal, 0, kJustRight, kAlignCentre);
    if (TELocal[k]) {
      ThreeDTE(TELocal[k]);
      TEUpdate(&(*TELocal[k])->viewRect, TELocal[k]);
    }
  }
  for (int u = 0; u < 4; ++u) {
    const Rect& r = kLayout.units[u];
    setWhite();
    EraseRect(&r);
    ForeColor(blackColor);
    FrameRect(&r);
    BuildTextItem(kUnitNames[u], -1, r, kFont, 10, u == gMeasType ? bold : normal, 0, kJustCentre, kAlignCentre);
    if (u == gMeasType) {
      Rect inner = r;
      InsetRect(&inner, 1, 1);
      // Inverted one pixel inside the box, so that its black frame stays visible around the chosen
      // unit.
      InvertRect(&inner);
    }
  }
}

// The shape is the low byte of the word; the bits above it are flags, such as kLayoutUnits720, and
// must survive a change of shape.
int Shape() { return labelBack2.shapeFlags & 0xFF; }

// The small outline of the working sheet's label shape with its top-left
// corner at (h, v): 19 x 10 for the long shapes, 10 x 10 for the square and
// the circle.
void updateLabelWindColour(short h, short v) {
  const int shape = Shape();
  const bool square = shape == kShapeSquare || shape == kShapeCircle;
  Rect r{v, h, short(v + 10), short(h + (square ? 10 : 19))};
  ForeColor(blackColor);
  PenSize(1, 1);
  switch (shape) {
    case kShapeRect:
    case kShapeSquare: FrameRect(&r); break;
    case kShapeOval:
    case kShapeCircle: FrameOval(&r); break;
    case kShapeRoundRect: FrameRoundRect(&r, 2, 2); break;
    default: break;
  }
}

// The shape pop-up: the current shape's outline and name, and the arrow.
void DrawShapePopUp() {
  const Rect& box = kLayout.shapePopUp;
  setWhite();
  EraseRect(&box);
  ForeColor(blackColor);
  FrameRect(&box);
  MoveTo(short(box.left + 1), box.bottom);
  LineTo(box.right, box.bottom);
  LineTo(box.right, short(box.top + 1));
  const short middle = short((box.top + box.bottom) / 2);
  updateLabelWindColour(short(box.left + 6), short(middle - 5));
  Str255 name{};
  // Menu items count from 1 and shapes from 0. A shape the menu does not offer leaves the name
  // with length 0, so the pop-up shows no name.
  if (Shape() < kShapes)
    if (MenuHandle menu = GetMenu(kShapeMenu)) GetMenuItemText(menu, short(Shape() + 1), name);
  const std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
  UseFont();
  BuildTextItem(text.c_str(), -1, Rect{box.top, short(box.left + 30), box.bottom, short(box.right - 16)}, kFont, 10,
                normal, 0, kJustLeft, kAlignCentre);
  // The arrow that says it opens a menu.
  for (short row = 0; row < 4; ++row) {
    MoveTo(short(box.right - 12 + row), short(middle - 2 + row));
    LineTo(short(box.right - 6 - row), short(middle - 2 + row));
  }
}

// Opens the shape menu over the pop-up; the chosen shape goes into the
// working copy's shape word (its flags stay).
void ChooseShape() {
  MenuHandle menu = GetMenu(kShapeMenu);
  if (!menu) return;
  for (short item = 1; item <= kShapes; ++item) CheckMenuItem(menu, item, item == Shape() + 1);
  // The menu is placed in screen coordinates, so the corner is converted from the window's own;
  // the setup window must be the current port here.
  Point at{kLayout.shapePopUp.top, kLayout.shapePopUp.left};
  LocalToGlobal(&at);
  const long choice = PopUpMenuSelect(menu, at.v, at.h, short(Shape() < kShapes ? Shape() + 1 : 1));
  // The low word of the result is the chosen item and is 0 when the menu was left without a
  // choice, which the range test below turns into no change.
  const int item = int(choice & 0xFFFF);
  if (item < 1 || item > kShapes) return;
  labelBack2.shapeFlags = int16_t((labelBack2.shapeFlags & ~0xFF) | (item - 1));
  Invalidate();
}

// The screen's static part: the tabs, the frame of their content and the
// shape pop-up.
void drawSetUpScreen() {
  DrawTabs();
  Rect content = kContent;
  ForeColor(blackColor);
  FrameRect(&content);
  DrawShapePopUp();
}

// A picture of the sheet and its labels, scaled into the preview box.
void DrawSheet() {
  setWhite();
  EraseRect(&kPreview);
  const LabelLayout sheet = InSheetUnits(labelBack2);
  int64_t needWidth = 0, needHeight = 0;
  QvSheetHoldsLabels(sheet, &needWidth, &needHeight);
  // Scales to the larger of the sheet and the space its labels need, so labels that overrun the
  // sheet are still drawn, past the page frame. The lower limit of 1 avoids a division by zero for
  // an empty sheet.
  const double w = std::max<double>(std::max<double>(sheet.sheetWidth, needWidth), 1);
  const double h = std::max<double>(std::max<double>(sheet.sheetHeight, needHeight), 1);
  // The smaller scale wins, so both directions fit. A sheet of 6120 x 7920 units (8.5 x 11 inches)
  // has 182 x 206 pixels available: 182/6120 is about 0.0297 and 206/7920 about 0.0260, so it is
  // drawn about 159 wide and 206 high.
  const double scale = std::min((kPreview.right - kPreview.left - 8) / w, (kPreview.bottom - kPreview.top - 8) / h);
  // Turns sheet units into window pixels, 4 inside the preview box. The 1 added to the far edges
  // keeps a label of no size visible as one pixel.
  auto at = [&](double x, double y, double x2, double y2) {
    return Rect{short(kPreview.top + 4 + y * scale), short(kPreview.left + 4 + x * scale),
                short(kPreview.top + 4 + y2 * scale + 1), short(kPreview.left + 4 + x2 * scale + 1)};
  };
  ForeColor(blackColor);
  if (sheet.sheetWidth > 0 && sheet.sheetHeight > 0) {
    Rect page = at(0, 0, sheet.sheetWidth, sheet.sheetHeight);
    FrameRect(&page);
  }
  // The miniature is redrawn after a typed change, so the limit bounds that work to 64 x 64
  // outlines however large a count is entered.
  const int across = std::min(QvLabelCount(sheet.across), kPreviewLabelsMax);
  const int down = std::min(QvLabelCount(sheet.down), kPreviewLabelsMax);
  const int shape = sheet.shapeFlags & 0xFF;
  for (int c = 1; c <= across; ++c) {
    for (int r = 1; r <= down; ++r) {
      int64_t left, top;
      QvLabelPosition(sheet, c, r, &left, &top);
      Rect label = at(double(left), double(top), double(left + sheet.labelWidth), double(top + sheet.labelHeight));
      if (shape == kShapeOval || shape == kShapeCircle) FrameOval(&label);
      else if (shape == kShapeRoundRect) FrameRoundRect(&label, 4, 4);
      else FrameRect(&label);
    }
  }
}

// Must run while the window still exists. The slots are set to null, so a second call releases
// nothing twice.
void CloseFields() {
  for (int k = 0; k <= 12; ++k) {
    if (TELocal[k]) TEDispose(TELocal[k]);
    TELocal[k] = nullptr;
  }
}

// Leaves labelBack as it was; the working copy is simply overwritten at the next opening.
void Cancel() { KillLocalWin(LabelWin, 1); }

// The print window and the setup screen share the local fields and buttons.
void ForgetLocalFields() {
  // Clears the pointers without releasing anything. For the setup window CloseFields has to come
  // first, or its text fields would be lost; its controls go with the window.
  std::fill(TELocal, TELocal + 13, nullptr);
  std::fill(LocalButton, LocalButton + 10, nullptr);
  curLocalTE = 0;
}

// Set through QvSetLabelCanvasOpener. While it is null, RefreshPreviewWindow opens no canvas.
void (*gOpenCanvas)() = nullptr;

void RefreshPreviewWindow() {
  // A label exists once it has both a width and a height. It then gets a canvas, or a redraw of
  // the one it has; without a label an open canvas is closed.
  if (labelBack.labelWidth != 0 && labelBack.labelHeight != 0) {
    if (!disp2 && gOpenCanvas) {
      gOpenCanvas();
    } else if (disp2) {
      Rect all;
      InvalWindowRect(disp2, GetWindowPortBounds(disp2, &all));
    }
  } else if (disp2) {
    ClosePreview();  // the Output button goes with it
  }
}

}  // namespace

void QvSetLabelCanvasOpener(void (*openCanvas)()) { gOpenCanvas = openCanvas; }

// The label's canvas, when a label is open, in front with the keys.
static void keysBackToCanvas() {
  if (!disp2 || labelBack.labelWidth == 0) return;
  SelectWindowF(disp2);
  activeWindow = disp2;
}

void ShowLabelWin() {
  // The "Layout" dialog of the description file; it has written the sheet
  // into labelBack when it was confirmed. Then the canvas follows the sheet
  // and takes the keys again, whether the dialog was confirmed or cancelled.
  QvRunDescribedDialog("Layout");
  RefreshPreviewWindow();
  keysBackToCanvas();
}

// The screen's buttons, the template list's scroll bar and the fields,
// filled from the working sheet.
static void drawLabelContent() {
  Str255 title;
  for (int b = 0; b < kSetupButtons; ++b) {
    c2pstrcpy(title, kButtonTitles[b]);
    LocalButton[b] = NewControl(LabelWin, &kLayout.buttons[b], title, true, 0, 0, 1, pushButProc, 0);
  }
  const Boolean isDefault = true;
  SetControlData(LocalButton[kButtonOK], kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault,
                 &isDefault);
  LocalButton[kTemplateScrollBar] =
      NewControl(LabelWin, &kLayout.listBar, reinterpret_cast<ConstStr255Param>(""), glablayer == 1, 0, 0, 0,
                 scrollBarProc, 0);
  for (int k = 1; k <= kSetupFields; ++k) TELocal[k] = TENew(&kLayout.fields[k], &kLayout.fields[k]);
  // The controls and fields have to exist by now: LoadList sets the scroll bar's range and
  // position, and resetTexts skips fields that have not been made.
  LoadList();
  // A sheet without labels yet takes the template the list highlights, so
  // that the fields, the miniature and the highlight agree from the start.
  if (labelBack2.labelWidth == 0 || labelBack2.labelHeight == 0) SelectTemplate(currentSel);
  // Still needed after the line above, which does nothing for a sheet that already has labels or
  // when no template is highlighted.
  resetTexts();
}

void QvOpenLabelSetupWindow(bool closeBox) {
  if (LabelWin) return;
  // The working copy is completed before the window is made, because drawLabelContent fills the
  // list and the fields from it.
  labelBack2 = labelBack;
  if (labelBack2.across == 0) labelBack2.across = 1;
  if (labelBack2.down == 0) labelBack2.down = 1;
  // Lengths above 2147483 units would overflow when multiplied by 1000, so they are held at
  // INT32_MAX.
  for (int k = 1; k <= kSetupFields; ++k)
    if (int32_t* v = LengthOf(labelBack2, k)) *v = Clamped(double(*v) * 1000, INT32_MAX);
  const Rect bounds{kWindowTop, kWindowLeft, short(kWindowTop + kWindowHeight), short(kWindowLeft + kWindowWidth)};
  Str255 title;
  GetIndString(title, 139, 12);
  LabelWin = NewCWindow(nullptr, &bounds, title, true, noGrowDocProc, kQvInFront, closeBox, 0);
  if (!LabelWin) return;
  SelectWindowF(LabelWin);
  carbSetPort(LabelWin);
  setWhite();
  UseFont();
  drawLabelContent();
  // Field 10 is the sheet height. If the window opens on the template page, it is merely
  // remembered as the field to activate later.
  Focus(10);
  LabelUpdate();
}

// Closes the window without the follow-up of KillLocalWin: the canvas is neither opened, redrawn
// nor closed, and the keys are not handed on.
void QvCloseLabelSetupWindow() {
  CloseFields();
  if (LabelWin) DisposeWindow(LabelWin);
  LabelWin = nullptr;
  ForgetLocalFields();
}

// The value of which tells whose pointer to clear: 0 the print window, 1 the setup window, 3 the
// gauge. The text fields go before their window, and the pointers are cleared before the canvas is
// refreshed, so that nothing called from there finds a window already disposed of.
void KillLocalWin(WindowPtr window, int which) {
  if (which == 1) CloseFields();
  if (window) DisposeWindow(window);
  switch (which) {
    case 0: PrintWin = nullptr; break;
    case 1: LabelWin = nullptr; break;
    case 3: Gauge = nullptr; break;
    default: break;
  }
  if (which == 0 || which == 1) ForgetLocalFields();
  if (which == 1) RefreshPreviewWindow();
  if (wp) {
    SelectWindowF(wp);
    carbSetPort(wp);
    ForeColor(blackColor);
    Rect all;
    InvalWindowRect(wp, GetWindowPortBounds(wp, &all));
  }
  // Back to the label the setup or print window was opened over: its canvas
  // takes the keys again.
  if (which == 0 || which == 1) keysBackToCanvas();
}

// Draws the whole window from the back forward: the grey ground, tabs and pop-up, the current
// page, then the miniature. The scroll bar is shown or hidden before DrawControls, so that it
// appears with the template list alone.
void LabelUpdate() {
  if (!LabelWin) return;
  carbSetPort(LabelWin);
  Rect all;
  GetWindowPortBounds(LabelWin, &all);
  setGrey();
  EraseRect(&all);
  drawSetUpScreen();
  if (glablayer == 1) DrawList();
  else drawMeasurements();
  if (ControlHandle bar = LocalButton[kTemplateScrollBar]) {
    if (glablayer == 1) ShowControl(bar);
    else HideControl(bar);
  }
  DrawSheet();
  setWhite();
  DrawControls(LabelWin);
  QvFlushWindow(LabelWin);
}

// Draws a raised edge one pixel inside the rectangle, light at the left and top, dark at the
// bottom and right. For a box from 10 to 30 each way the lines run at 11 and 28. The pen colour is
// black afterwards.
void HiliteFrameRect(const Rect* r) {
  if (!r) return;
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, darkGrey{0x5555, 0x5555, 0x5555};
  const short l = short(r->left + 1), t = short(r->top + 1), rt = short(r->right - 2), b = short(r->bottom - 2);
  PenSize(1, 1);
  RGBForeColor(&white);
  MoveTo(l, b);
  LineTo(l, t);
  LineTo(rt, t);
  RGBForeColor(&darkGrey);
  MoveTo(short(l + 1), b);
  LineTo(rt, b);
  LineTo(rt, short(t + 1));
  ForeColor(blackColor);
}

void InvalMarks() {
  if (!LabelWin) return;
  for (const Rect& r : kLayout.units) InvalWindowRect(LabelWin, &r);
}

void boxMark(int unit) {
  if (!LabelWin || unit < 0 || unit > 3) return;
  carbSetPort(LabelWin);
  ForeColor(blackColor);
  FrameRect(&kLayout.units[unit]);
}

// Draws into the current port, so the caller must have set it to the window that holds the fields.
void updateTexts() {
  for (int k = 0; k <= 12; ++k) {
    if (!TELocal[k]) continue;
    setWhite();
    EraseRect(&(*TELocal[k])->viewRect);
    ThreeDTE(TELocal[k]);
    ForeColor(blackColor);
    TEUpdate(&(*TELocal[k])->viewRect, TELocal[k]);
  }
}

// Used after a change of unit: the working copy does not depend on the unit, so rewriting the
// texts is enough to show the same lengths in the new one.
void updateLabelWind() {
  if (!LabelWin) return;
  resetTexts();
  LabelUpdate();
}

const QvLabelSetupLayout& QvLabelSetupWindowLayout() { return kLayout; }

// Returns true when the sheet was taken. A refused sheet gives a message and leaves the window
// open with the working copy intact, to be corrected.
bool DoLabelOK() {
  const LabelLayout& w = labelBack2;
  short missing = 0;
  // Reports the first thing missing; the four messages are numbered in the order of the tests.
  // With a width and height but no labels across, the message is kMsgNoLabelWidth + 2.
  if (w.labelWidth == 0) missing = kMsgNoLabelWidth;
  else if (w.labelHeight == 0) missing = kMsgNoLabelWidth + 1;
  else if (QvLabelCount(w.across) == 0) missing = kMsgNoLabelWidth + 2;
  else if (QvLabelCount(w.down) == 0) missing = kMsgNoLabelWidth + 3;
  const LabelLayout sheet = InSheetUnits(w);
  bool taken = false, madeNew = false;
  if (missing) {
    QvDocumentMessage(missing);
  } else if (!QvSheetHoldsLabels(sheet, nullptr, nullptr)) {
    QvDocumentMessage(kMsgSheetTooSmall);
  } else {
    labelBack.sheetWidth = sheet.sheetWidth;
    labelBack.sheetHeight = sheet.sheetHeight;
    // For a print sheet the document takes over just the sheet size, and the full layout goes to
    // labelBack3 with its lengths still in thousandths.
    if (printsheet == 1) {
      labelBack3 = w;
      labelBack3.topItem = labelBack.topItem;
    } else {
      // A label set up where there was none, with nothing on it yet, is a
      // new one: no work of the user's until something changes it.
      madeNew = labelBack.labelWidth == 0 && labelBack.topItem < 0;
      // A label set up where there was none begins its records at the
      // first; the closed one's First record was that one's.
      if (labelBack.labelWidth == 0) QvStartLabelFirstRecord(1);
      // The item count belongs to the document, not to the sheet, so it is carried over the
      // assignment; the working copy's count dates from when the window was opened.
      const int16_t top = labelBack.topItem;
      labelBack = sheet;
      labelBack.topItem = top;
    }
    // Marks the lengths now in labelBack as being in 1/720 inch.
    labelBack.shapeFlags = int16_t(labelBack.shapeFlags | kLayoutUnits720);
    // Comes after the last change to labelBack, so that setting up the sheet does not itself count
    // as work to save.
    if (madeNew) QvLabelKeptAsIs();
    taken = true;
  }
  printsheet = 0;
  if (taken && LabelWin) KillLocalWin(LabelWin, 1);
  return taken;
}

// Without a window the row is just remembered, and the next opening highlights it and applies it
// to a sheet that has no labels yet.
void QvLabelListSelectionChanged(short row) {
  if (row < 0) return;
  if (!LabelWin) {
    currentSel = row;
    return;
  }
  SelectTemplate(row);  // a row the list does not hold changes nothing
  // The template list and the picture of the sheet.
  for (const Rect& r : {Rect{82, 12, 253, 324}, Rect{0, 350, 300, 560}}) InvalWindowRect(LabelWin, &r);
  LabelUpdate();
}

void doMouseLabel(const EventRecord& event) {
  if (!LabelWin) return;
  WindowPtr hit = nullptr;
  const short part = FindWindow(event.where, &hit);
  if (hit != LabelWin) return;
  if (part == inDrag) {
    DragWindow(LabelWin, event.where, nullptr);
    return;
  }
  if (part == inGoAway) {
    if (TrackGoAway(LabelWin, event.where)) Cancel();
    return;
  }
  if (part != inContent) return;
  if (LabelWin != QvFrontDocumentWindow()) SelectWindowF(LabelWin);
  // GlobalToLocal converts for the current port, so the port is set before the point is converted
  // and compared with the layout.
  carbSetPort(LabelWin);
  Point local = event.where;
  GlobalToLocal(&local);
  if (PtInRect(local, &kLayout.templatesTab) || PtInRect(local, &kLayout.measurementsTab)) {
    glablayer = PtInRect(local, &kLayout.templatesTab) ? 1 : 0;
    // Follows the change of glablayer, which decides whether Focus activates the field or only
    // deactivates it.
    Focus(curLocalTE ? curLocalTE : 10);
    Invalidate();
    LabelUpdate();
    return;
  }
  if (PtInRect(local, &kLayout.shapePopUp)) {
    ChooseShape();
    LabelUpdate();
    return;
  }
  ControlHandle control = nullptr;
  if (const ControlPartCode part = FindControl(local, LabelWin, &control); part && control) {
    if (control == LocalButton[kTemplateScrollBar]) {
      // The thumb is tracked without an action routine; the arrows and page areas call scrollProc
      // repeatedly while the button is held. The list then takes its top line from the value the
      // bar ends with.
      TrackControl(control, local, part == inThumb ? nullptr : scrollProc);
      ScrollListTo(GetControlValue(control));
      LabelUpdate();
      return;
    }
    // A press released outside the button reports no part and has no effect.
    if (TrackControl(control, local, nullptr) == kControlNoPart) return;
    if (control == LocalButton[kButtonOK]) {
      DoLabelOK();
    } else if (control == LocalButton[kButtonCancel]) {
      Cancel();
    } else if (control == LocalButton[kButtonLoadFormat]) {
      loadSavedFormat();
      resetTexts();
      LabelUpdate();
    } else if (control == LocalButton[kButtonSaveFormat]) {
      saveFormat();
    }
    // OK and Cancel may have disposed of the window and cleared its controls, so nothing may use
    // them after this point.
    return;
  }
  if (glablayer == 1) {
    // The row under the pointer is added to the top line: 40 pixels below the list's top gives 40
    // / 13 = row 3. A click below the last name yields a line SelectTemplate ignores.
    if (PtInRect(local, &kLayout.list)) SelectTemplate(gListTop + (local.v - kLayout.list.top) / kLineHeight);
    LabelUpdate();
    return;
  }
  for (int u = 0; u < 4; ++u) {
    if (PtInRect(local, &kLayout.units[u])) {
      gMeasType = u;
      updateLabelWind();
      return;
    }
  }
  for (int k = 1; k <= kSetupFields; ++k) {
    // A press in a field takes its whole number, to be typed over.
    if (TELocal[k] && PtInRect(local, &kLayout.fields[k])) {
      Focus(k);
      return;
    }
  }
}

void ProcessCharsLabel(const EventRecord& event) {
  if (!LabelWin) return;
  const unsigned char c = static_cast<unsigned char>(event.message & charCodeMask);
  carbSetPort(LabelWin);
  // Tested before the plain Tab further down, which would otherwise take the key and move to the
  // next field instead of changing the page.
  if (c == kTab && (event.modifiers & optionKey)) {
    glablayer = glablayer == 1 ? 0 : 1;
    Focus(curLocalTE ? curLocalTE : 10);
    LabelUpdate();
    return;
  }
  if (c == kReturn || c == kEnter) {
    DoLabelOK();
    return;
  }
  if (QvIsCancelKey(event)) {
    Cancel();
    return;
  }
  if (c == kTab) {
    // Runs through 1 to 12 and round again: 10 goes to 11, 12 to 1, and 0, no field, to 1.
    Focus(curLocalTE % kSetupFields + 1);
    LabelUpdate();
    return;
  }
  if (glablayer == 1) {
    if (c == kUpArrow) SelectTemplate(currentSel - 1);
    else if (c == kDownArrow) SelectTemplate(currentSel < 0 ? 0 : currentSel + 1);
    LabelUpdate();
    return;
  }
  const int k = curLocalTE;
  if (k < 1 || k > kSetupFields || !TELocal[k]) return;
  const bool editing = c == kBackspace || c == kDelete || c == kLeftArrow || c == kRightArrow;
  // A decimal point is refused in the counts and the gutter column, which are whole numbers.
  const bool number = (c >= '0' && c <= '9') || (c == '.' && !IsCount(k));
  if (!editing && !number) return;  // only numbers go into the fields
  // The field's length is read from its text only when a key changed it: a
  // caret moved over the rounded text it shows leaves the length as it was.
  const std::string before = TextOf(TELocal[k]);
  TEKey(c, TELocal[k]);
  if (TextOf(TELocal[k]) == before) return;
  Str255 typed;
  c2pstrcpy(typed, TextOf(TELocal[k]).c_str());
  double v = 0;
  // An empty or unreadable entry is stored as 0, so a cleared label width or count is reported as
  // missing when OK is chosen.
  if (StringToDouble(&v, typed) != 1) v = 0;
  StoreField(k, v);
  // Just the miniature is redrawn. Refilling the fields here would replace the number while it is
  // still being typed.
  DrawSheet();
  QvFlushWindow(LabelWin);
}

// True means the event was used up here; false leaves it for the other windows.
bool QvLabelWindowEvent(const EventRecord& event) {
  if (!LabelWin) return false;
  switch (event.what) {
    case mouseDown: {
      WindowPtr hit = nullptr;
      FindWindow(event.where, &hit);
      if (hit != LabelWin) return false;
      // Set before the press is handled, because OK or Cancel may close the window and pass the
      // keys to the canvas, which must not be undone afterwards.
      activeWindow = LabelWin;
      doMouseLabel(event);
      return true;
    }
    case keyDown:
    case autoKey:
      // Keys go to the window that receives them, the one last clicked or
      // brought forward; the settings window floats in front of the screen,
      // so that need not be the front one.
      if (activeWindow != LabelWin || (event.modifiers & cmdKey)) return false;
      ProcessCharsLabel(event);
      return true;
    case updateEvt:
      if (reinterpret_cast<WindowPtr>(event.message) != LabelWin) return false;
      // BeginUpdate clears the area waiting to be redrawn; without it the same update event would
      // keep coming back.
      BeginUpdate(LabelWin);
      LabelUpdate();
      EndUpdate(LabelWin);
      return true;
    default:
      return false;
  }
}
