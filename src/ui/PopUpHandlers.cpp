// The small pop-up menus of the settings window and the print window: the
// field name of a label item, text justification, cut marks, print
// direction, line widths and text sizes.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "codes/Codes.h"
#include "label/LabelItems.h"
#include "render/Print.h"
#include "support/Support.h"
#include "toolbox/Menus.h"
#include "toolbox/Windows.h"
#include "ui/MenuCommands.h"
#include "ui/Settings.h"

namespace {

// The part of the print window that shows the changed choice is invalidated
// and drawn again at once: erased to the window's grey (the window's parts
// draw over what is there) and the window's contents drawn.
void invalidatePrintWindow(short left, short top, short right, short bottom) {
  if (!PrintWin) return;
  Rect r;
  SetRect(&r, left, top, right, bottom);
  InvalWindowRect(PrintWin, &r);
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(PrintWin));
  setGrey();
  EraseRect(&r);
  drawPrintScreen();
  SetPort(saved);
}

// Writes text into both fields: the one on show is redrawn, the other only
// keeps the text (it is drawn when its panel shows).
void setBoth(TEHandle shown, TEHandle hidden, const char* text) {
  QvSetFieldText(shown, text);
  QvSetFieldText(hidden, text);
}

}  // namespace

void doFieldsMenu(short item) {
  if (item >= 9) {
    if (!QvMenuShell().LibAnswerS) {
      Message(kMsgNoPrompt);
      return;
    }
    char answer[256];
    std::memcpy(answer, gItName + 1, gItName[0]);
    answer[gItName[0]] = 0;
    QvMenuShell().LibAnswerS("What do you want to call this field?", answer, "", "");
    const size_t n = strnlen(answer, 254);
    gItName[0] = static_cast<unsigned char>(n);
    std::memcpy(gItName + 1, answer, n);
    gItName[n + 1] = 0;
  } else if (item >= 1) {
    if (MenuHandle names = GetMenuHandle(153)) {
      Str255 text;
      GetMenuItemText(names, item, text);
      std::memcpy(gItName, text, size_t(text[0]) + 1);
      gItName[text[0] + 1] = 0;
      DeleteMenu(153);
    }
  }
  setItemDataSelItems(2);
}

void doTextJustMenu(short item) {
  static const int kJust[] = {0, 1, -1, 128};
  if (item >= 1 && item <= 4) TEjust = kJust[item - 1];
  setItemDataSelItems(2);
}

void doMarksMenu(short item) {
  pCutMarks = item - 1;
  invalidatePrintWindow(315, 204, 430, 222);
}

void doDirectionMenu(short item) {
  direction = item - 1;
  invalidatePrintWindow(375, 188, 430, 206);
}

void doTextStyleMenu(short) {}

void doLineSizeMenu(short item) {
  static const double kWidths[] = {1, 2, 3, 4, 6, 8, 14, 255};
  if (item >= 1 && item <= 8) line = kWidths[item - 1];
  char text[32];
  std::snprintf(text, sizeof text, "%d", int(std::trunc(line)));
  if (background == 3) {
    setBoth(TEBack3[1], TELine, text);
    if (wp) invalMark(wp, 29, 100);
  } else {
    setBoth(TELine, TEBack3[1], text);
    if (wp) invalMark(wp, 10, 142);
  }
  setItemDataSelItems(12);
}

void doTextSizeMenu(short item) {
  static const int kSizes[] = {8, 10, 12, 14, 18, 24, 48, 72, 127};
  if (item >= 1 && item <= 9) customTeSize = kSizes[item - 1];
  char text[32];
  std::snprintf(text, sizeof text, "%d", customTeSize);
  if (background == 0) {
    setBoth(TETe1[1], TEBack3[0], text);
  } else {
    setBoth(TEBack3[0], TETe1[1], text);
    if (wp) invalMark(wp, 14, 17);
  }
  setItemDataSelItems(2);
}

void GetEditFieldRectangle(Rect* out, TEHandle te) {
  if (out && te) *out = (*te)->viewRect;
}

void copeWithCutMarks() { insetAmount = cutMarks == 1 ? 10 : 0; }
