// The tool palette ToolWin: ten cells choosing the tool of the next press on
// the canvas (or turning the selection), the align and lock buttons, the
// shape menu; also the 3-D push button and the thin drag bar of small
// floating windows.
#include <algorithm>
#include <cstring>

#include "label/Editing.h"
#include "label/LabelItems.h"
#include "support/Strings.h"
#include "support/Support.h"
#include "toolbox/Fonts.h"
#include "toolbox/Menus.h"
#include "toolbox/Resources.h"
#include "toolbox/Windows.h"
#include "ui/Canvas.h"
#include "ui/MenuCommands.h"
#include "ui/Settings.h"

namespace {

// Rectangles are given as top, left, bottom, right. kLockButton is where the button is drawn;
// kLockPress, shifted one pixel up and left, is what doMouseTool tests.
const Rect kLockButton{164, 9, 181, 44};
const Rect kLockPress{163, 8, 179, 43};
const Rect kAlignButton{148, 9, 163, 44};

void stroke(int h0, int v0, int h1, int v1) {
  MoveTo(short(h0), short(v0));
  LineTo(short(h1), short(v1));
}

// The cell that shows the current tool, 0 for none.
int currentCell() {
  // A shape and its filled form share one cell, so the palette looks the same for both. The rotate
  // tool has no case because rotateSelection replaces it at once.
  switch (pTool) {
    case kItemSelect: return 1;
    case kItemText: return 2;
    case kItemPicture: return 3;
    case kItemBarcode: return 4;
    case kItemRect: case kItemRectFilled: return 5;
    case kItemOval: case kItemOvalFilled: return 6;
    case kItemRoundRect: case kItemRoundRectFilled: return 7;
    case kItemLine: return 8;
    default: return 0;
  }
}

// x is in the palette's coordinates. The left column covers 6 to 26 and the right one 26 to 46, so
// the limits 15 and 35 split the cells near their middle: the right part gives the filled shape.
int toolOfCell(int cell, short x) {
  switch (cell) {
    case 1: return kItemSelect;
    case 2: return kItemText;
    case 3: return kItemPicture;
    case 4: return kItemBarcode;
    case 5: return x > 15 ? kItemRectFilled : kItemRect;
    case 6: return x > 35 ? kItemOvalFilled : kItemOval;
    case 7: return x > 15 ? kItemRoundRectFilled : kItemRoundRect;
    case 8: return kItemLine;
    case 9: return kItemRotate;
    default: return 10;
  }
}

// Accepts null, so doMouseTool can pass wp without knowing whether the settings window is open.
void invalidate(WindowPtr w) {
  if (!w) return;
  Rect all;
  GetWindowPortBounds(w, &all);
  myInvalWindowRect(w, &all);
}

void entryTitle(short list, short index, Str255 out) { GetIndString(out, list, index); }

// Turns the selection by 90 degrees: the current orientation steps and is
// stored into every selected item.
void rotateSelection() {
  // Wraps after a full turn: 270 + 90 = 360 gives 0.
  orient = (orient + 90) % 360;
  setItemDataSelItems(1);
  // Turning is a single action and not a lasting tool, so the palette falls back to selecting.
  pTool = kItemSelect;
  if (disp2) {
    Rect all;
    GetWindowPortBounds(disp2, &all);
    myInvalWindowRect(disp2, &all);
  }
}

}  // namespace

void ShowToolWin() {
  if (ToolWin) {
    DisposeWindow(ToolWin);
    ToolWin = nullptr;
  }
  Rect D;
  GetWindowRect(nullptr, &D);
  Rect r;
  // A window 51 wide and 187 high, its right edge 69 pixels from the right of D.
  SetRect(&r, short(D.right - 120), short(D.top + 50), short(D.right - 69), short(D.top + 237));
  GrafPtr saved = QvCurrentPort();
  ToolWin = BuildWindowItem(&r, 139, 16, false, floatProc, 0, false, 1);
  if (!ToolWin) return;
  QvShowPalette(ToolWin);
  SetPort(saved);
  ToolUpdate();
  // Outside geditMode the palette still exists but stays hidden, so ToolWin being set does not
  // mean that it can be seen.
  if (!geditMode) HideWindow(ToolWin);
}

void DrawMiniDragBar(WindowPtr window, int vertical) {
  if (!window) return;
  Rect all;
  GetWindowPortBounds(window, &all);
  Rect bar = all;
  if (vertical) bar.right = short(bar.left + 10);
  else bar.bottom = short(bar.top + 10);
  setGrey();
  EraseRect(&bar);
  ThreeD(&bar, 0);
}

// Columns and rows count from 1. Column 1 of row 3 is cell 5, with its left edge at 6 and its top
// at 66. doMouseTool reverses this arithmetic, so the two must change together.
void DrawToolItem(int column, int row) {
  Rect r;
  SetRect(&r, short(20 * column - 14), short(20 * row + 6), short(20 * column + 6), short(20 * row + 26));
  const int cell = 2 * (row - 1) + column;
  PenSize(1, 1);
  ForeColor(blackColor);
  FrameRect(&r);
  InsetRect(&r, 1, 1);
  setGrey();
  EraseRect(&r);
  const bool current = cell == currentCell();
  auto edge = [](bool white) {
    if (white) ForeColor(whiteColor);
    else setForeDkGrey();
  };
  // White at the upper left and dark grey at the lower right make the cell look raised; for the
  // current tool the two are swapped and it looks pressed.
  edge(!current);
  stroke(r.left, r.bottom - 1, r.left, r.top);
  stroke(r.left, r.top, r.right - 1, r.top);
  edge(current);
  stroke(r.right - 1, r.top + 1, r.right - 1, r.bottom - 1);
  stroke(r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1);
  ForeColor(blackColor);
  DrawSICN(129, short(cell), Point{short(r.top + 1), short(r.left + 1)});
  // A small corner mark on the cells that have both a hollow and a filled shape.
  if (cell >= 5 && cell <= 7) {
    stroke(r.right - 2, r.bottom - 4, r.right - 2, r.bottom - 2);
    stroke(r.right - 2, r.bottom - 2, r.right - 4, r.bottom - 2);
  }
  // The chosen tool stands out: its cell is shown inverted.
  if (current) {
    InsetRect(&r, 1, 1);
    InvertRect(&r);
  }
}

// State 1 draws the button pressed. State -1 moves the title one pixel left and adds a small
// downward triangle at the lower right. The title is measured in the current font, so callers must
// choose it first.
void Draw3dButton(const unsigned char* title, const Rect* r, int state) {
  // Drawn over what is there: callers paint the button's ground.
  TextMode(srcOr);
  ThreeD(r, state == 1 ? 1 : 0);
  ForeColor(blackColor);
  FrameRect(r);
  FontInfo fi;
  GetFontInfo(&fi);
  const short w = StringWidth(title);
  short x = short(r->left + (r->right - r->left - w) / 2);
  if (state == -1) --x;
  // Centres the text by its ascent less its descent. With a height of 17, ascent 9 and descent 2,
  // the baseline lies (17 - 9 + 2) / 2 = 5 pixels above the bottom.
  const short y = short(r->bottom - (r->bottom - r->top - fi.ascent + fi.descent) / 2);
  MoveTo(x, y);
  DrawString(title);
  if (state == -1) {
    stroke(r->right - 6, r->bottom - 5, r->right - 4, r->bottom - 5);
    stroke(r->right - 5, r->bottom - 4, r->right - 5, r->bottom - 4);
  }
}

int Build3dButton(const Rect* r, int state, short list, short index) {
  if (!r) return 0;
  char text[256];
  StringResourceGetString(text, list, index);
  Str255 title;
  c2pstrcpy(title, text);
  Draw3dButton(title, r, state);
  return 0;
}

namespace {
int sDrawnTool = -1;  // the tool the palette shows
}  // namespace

// Catches tool changes made outside the palette. ToolUpdate records what it draws, so repeated
// calls ask for no further redraw until pTool changes again.
void QvToolPaletteFollowTool() {
  if (ToolWin && pTool != sDrawnTool) invalidate(ToolWin);
}

void ToolUpdate() {
  if (!ToolWin) return;
  sDrawnTool = pTool;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(ToolWin));
  PenMode(patCopy);
  Rect back;
  SetRect(&back, 0, 0, 80, 200);
  setGrey();
  EraseRect(&back);
  DrawMiniDragBar(ToolWin, 0);
  Rect badge;
  SetRect(&badge, 3, 2, 48, 20);
  setForeDkGrey();
  PaintRect(&badge);
  ForeColor(blackColor);
  for (int row = 1; row <= 5; ++row)
    for (int column = 1; column <= 2; ++column) DrawToolItem(column, row);
  PenNormal();
  QvUseFont("Geneva", 9, normal);
  Str255 title;
  entryTitle(141, 20, title);
  Draw3dButton(title, &kAlignButton, 0);
  // The title tells the state: entry 19 while iLock is 1, otherwise 18. doMouseTool picks the same
  // entry for its pressed drawing.
  entryTitle(141, short(iLock == 1 ? 19 : 18), title);
  Draw3dButton(title, &kLockButton, 0);
  QvUseFont("Arial", 12, bold);
  ForeColor(whiteColor);
  TextMode(srcOr);
  MoveTo(22, 16);
  DrawChar('T');
  ForeColor(blackColor);
  setWhite();
  SetPort(saved);
}

void doMouseTool(short part, WindowPtr window, const EventRecord& event) {
  if (!ToolWin || window != ToolWin) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(ToolWin));
  Point p = event.where;
  GlobalToLocal(&p);
  if (part == inDrag || p.v < 0) {
    DragWindow(ToolWin, event.where, &dragRect);
  } else if (p.v < 125) {
    // At v 70 and h 10 the row index is 45 / 20 = 2 and the column 1, giving cell 5. From v 6 to
    // 24 the division truncates to 0, so the badge counts as part of the first row.
    if (p.v >= 6) {
      const int column = p.h > 25 ? 2 : 1;
      const int rowIndex = (p.v - 25) / 20;
      const int cell = 2 * rowIndex + column;
      pTool = toolOfCell(cell, p.h);
      // Must come before the tests below: it sets pTool back to kItemSelect, and they then treat
      // the press as a choice of the select tool.
      if (pTool == kItemRotate) rotateSelection();
      // Filled shapes clear transpar_ent, while text and hollow shapes set it; the remaining tools
      // leave it alone.
      if (pTool == kItemRectFilled || pTool == kItemOvalFilled || pTool == kItemRoundRectFilled) transpar_ent = 0;
      if (pTool == kItemText || pTool == kItemRect || pTool == kItemOval || pTool == kItemRoundRect)
        transpar_ent = 1;
      // Relies on the shape constants lying together between kItemRect and kItemLine. These tools
      // bring up the colour panel, the others the single code panel.
      if (pTool >= kItemRect && pTool <= kItemLine) {
        background = 4;
        tablayer = 2;
        colTab = 0;
      } else {
        background = tabselect = tablayer = 0;
      }
      // The menu opens only if the button is still down after 20 ticks; a short click just picks
      // the tool.
      if (pTool >= kItemRect && pTool <= kItemRoundRectFilled && StillDown()) {
        Delay(20, nullptr);
        if (StillDown()) {
          if (MenuHandle shapes = GetMenu(146)) {
            // Level with the top of the pressed cell and at the palette's right edge: row index 2
            // gives v 66.
            Point at{short(20 * (rowIndex + 1) + 6), 51};
            LocalToGlobal(&at);
            const long choice = PopUpMenuSelect(shapes, at.v, at.h, 1);
            // The low word of the result is the item number, 0 when the menu was left without a
            // choice.
            if ((choice & 0xFFFF) != 0) doMenu(short(choice & 0xFFFF), 146);
          }
        }
      }
      invalidate(ToolWin);
      invalidate(wp);
      hideFields();
    }
  } else if (p.v <= 162) {
    if (MenuHandle align = GetMenu(141)) {
      Point at{138, 2};
      LocalToGlobal(&at);
      const long choice = PopUpMenuSelect(align, at.v, at.h, 1);
      if ((choice & 0xFFFF) != 0) alignSelectedItems(int(choice & 0xFFFF));
    }
  } else if (PtInRect(p, &kLockPress)) {
    Str255 title;
    entryTitle(141, short(iLock == 1 ? 19 : 18), title);
    QvUseFont("Geneva", 9, normal);
    // Drawn pressed for 5 ticks before iLock changes; the redraw asked for afterwards shows the
    // button released with its new title.
    Draw3dButton(title, &kLockButton, 1);
    Delay(5, nullptr);
    iLock = iLock == 1 ? 0 : 1;
    myInvalWindowRect(ToolWin, &kLockButton);
  }
  SetPort(saved);
}

void doShapeMenu(int item) {
  // The limit is tested before addLabelItem is called, and the item is filled in only if that
  // returns 0. topItem is read again afterwards to find the new item.
  if (item == 1 && labelBack.topItem < kMaxLabelItems - 1 && addLabelItem() == 0) {
    const int n = labelBack.topItem;
    LabelItem* it = QvCanvasItem(n);
    it->iteTyp = int16_t(pTool);
    clearItemData(n);
    setItemData(n, 0);
    it->line = 1;
    // The new shape covers the label except for a margin of 5 on each side: a labelWidth of 1000
    // gives a right edge of 1000 / 10 - 5 = 95.
    SetRect(&it->itRect, 5, 5, short(labelBack.labelWidth / 10 - 5), short(labelBack.labelHeight / 10 - 5));
    it->selected = 1;
    QvInvalItem(n);
  }
  // Done for every item, even when nothing was added, so the shape tool does not stay active.
  pTool = kItemSelect;
  invalidate(ToolWin);
}

void UpdateMousePos() {}
