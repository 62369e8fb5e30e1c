// The two rows of tabs along the settings window's lower edge: four picture
// tabs for the production panels (single code, serial numbers, import,
// manual entry) and six narrow tabs for the code panel, the three options
// sub-panels and the two colour sets.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codes/Codes.h"
#include "label/NumberEntry.h"
#include "support/Support.h"
#include "toolbox/Events.h"
#include "toolbox/Numbers.h"
#include "toolbox/Resources.h"
#include "toolbox/Windows.h"
#include "ui/PanelKit.h"
#include "ui/Settings.h"

// The upper tab last chosen, 0 to 3, or -1 while an options or colour panel is chosen. It works
// together with tablayer: 0 for the production panels, 1 for options, 2 for colours. CheckTabs
// derives background from the two.
int tabselect = 0;
int tablayer = 0;

namespace {

using qvui::Line2;

struct UpperTab {
  short x, width;
  const char* title;  // a backslash, the icon's id and a closing character
};
constexpr UpperTab kUpper[4] = {{0, 34, "\\128\\"}, {34, 34, "\\134\\"}, {68, 34, "\\135\\"}, {102, 33, "\\140\\"}};
constexpr short kUpperBase = 258;
constexpr short kLowerBase = 280;
constexpr short kLowerX[6] = {0, 23, 46, 69, 92, 115};
constexpr short kLowerWidth = 21;

// Only these panels have the upper row of tabs; panels 3 (options) and 4 (colours) use that space
// themselves.
bool productionPanel() { return background == 0 || background == 1 || background == 2 || background == 5; }

// The reverse of kPanelOfTab in CheckTabs: panel 5 belongs to tab 3. A change to one mapping needs
// the same change in the other.
int upperTabOfPanel() {
  switch (background) {
    case 1: return 1;
    case 2: return 2;
    case 5: return 3;
    default: return 0;
  }
}

// The lower tab of the panel on show, or -1.
int lowerTabOfPanel() {
  // Panels 1, 2 and 5 have no lower tab and give -1, for which DrawTabs leaves out the line. The
  // numbers follow the left-to-right order in kLowerX, so the colour sets sit between the first
  // and second options tabs.
  if (background == 0) return 0;
  if (background == 3) return opTab == 0 ? 1 : opTab == 1 ? 4 : opTab == 2 ? 5 : -1;
  if (background == 4) return colTab == 1 ? 2 : colTab == 0 ? 3 : -1;
  return -1;
}

// A line along y from 0 to 136 with a gap from gapLeft to gapRight.
void lineWithGap(short y, short gapLeft, short gapRight) {
  // The gap joins the current tab to the panel above it. The line is two pixels thick, and the pen
  // is set back to one for whatever is drawn next.
  PenSize(1, 2);
  if (gapLeft > 0) Line2(0, y, gapLeft, y);
  if (gapRight < 136) Line2(gapRight, y, 136, y);
  PenSize(1, 1);
}

// Turns a C string into a Pascal string with a length byte in front and a zero behind. At most 255
// characters are taken, so out must hold up to 257 bytes, the size the callers use for resource
// strings.
void length(unsigned char* out, const char* text) {
  const size_t n = strnlen(text, 255);
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, text, n);
  out[n + 1] = 0;
}

}  // namespace

// The tab hangs down from the panel: y is its lower edge, the lower right corner is a quarter arc
// and the right side rises 18 pixels above y. Text and icon use the current port's settings, so
// callers set the font beforehand.
void drawtab(short x, short y, short width, const unsigned char* title, int lit) {
  PenSize(1, 1);
  Line2(x, y, short(x + width - 9), y);
  Rect arc = qvui::Box(short(x + width - 17), short(y - 17), short(x + width + 1), short(y + 1));
  FrameArc(&arc, 90, 90);
  Line2(short(x + width), short(y - 9), short(x + width), short(y - 18));
  // A second contour one pixel inside gives the tab its depth: dark grey when lit, white when not.
  // TabClick makes its flash by switching between the two.
  RGBColor inner = lit ? RGBColor{kGreyDark, kGreyDark, kGreyDark} : RGBColor{65535, 65535, 65535};
  RGBForeColor(&inner);
  InsetRect(&arc, 1, 1);
  FrameArc(&arc, 90, 90);
  Line2(short(x + width - 1), short(y - 9), short(x + width - 1), short(y - 15));
  Line2(short(x + 1), short(y - 1), short(x + width - 9), short(y - 1));
  ForeColor(blackColor);
  PenNormal();
  // An empty title ends the drawing after the outline, so TabClick can redraw the edges without
  // touching the label.
  if (!lit || !title || title[0] == 0) return;
  if (title[1] == '\\') {
    // The digits after the backslash, the closing character left out.
    char digits[16] = {};
    const int n = std::min<int>(title[0] - 2, 15);
    if (n > 0) std::memcpy(digits, title + 2, size_t(n));
    // Point takes v before h. Centring assumes an icon 16 pixels wide: in a tab of 34 it starts 9
    // pixels from the left.
    DrawSICN(short(std::atoi(digits)), 0, Point{y, short(x + (width - 16) / 2)});
    return;
  }
  MoveTo(short(x + (width - StringWidth(title)) / 2), short(y - 6));
  TextMode(srcOr);
  DrawString(title);
}

void BuildTabItem(short x, short y, short width, int lit, short list, short index) {
  char text[256];
  StringResourceGetString(text, list, index);
  unsigned char title[257];
  length(title, text);
  drawtab(x, y, width, title, lit);
}

void drawHelptabs2() {
  // Slot 0 and slots from kNumberedSlots upward are refused before win is indexed with the number.
  if (curWind <= 0 || curWind >= kNumberedSlots || !win[curWind]) return;
  GrafPtr saved = QvCurrentPort();
  carbSetPort(win[curWind]);
  setGrey();
  const Rect panel{1, 1, 278, 399};
  EraseRect(&panel);
  // Four tabs of 75 pixels, at 0, 75, 150 and 225, take entries 3 to 6 of list 140.
  for (short t = 0; t < 4; ++t) BuildTabItem(short(75 * t), 297, 75, 1, 140, short(3 + t));
  PenSize(2, 2);
  ForeColor(blackColor);
  MoveTo(0, 279);
  LineTo(0, 300);
  MoveTo(0, 279);
  LineTo(400, 279);
  PenSize(1, 1);
  SetPort(saved);
}

// Draws in the current port and takes the window from it, so the caller must set the port first,
// as doMouseTab does.
void TabClick(short x, short y, short width) {
  const unsigned char empty[1] = {0};
  // The window whose tab flashes: the settings window or the command tab bar.
  WindowPtr window = GetWindowFromPort(QvCurrentPort());
  drawtab(x, y, width, empty, 0);
  // The flash is for someone to see: without a display there is nobody.
  if (window && QvHasDisplay()) {
    // Puts the white contour on the screen before the wait; without it the flash might never be
    // seen. The delay of 20 ticks is about a third of a second.
    QvFlushWindow(window);
    Delay(20, nullptr);
  }
  drawtab(x, y, width, empty, 1);
  if (window) QvFlushWindow(window);
}

void DrawTabs() {
  ForeColor(blackColor);
  TextMode(srcOr);
  if (tabselect != -1 && productionPanel()) {
    const int current = upperTabOfPanel();
    for (int t = 0; t < 4; ++t) {
      unsigned char title[16];
      length(title, kUpper[t].title);
      TextFace(t == current ? bold : normal);
      drawtab(kUpper[t].x, kUpperBase, kUpper[t].width, title, 1);
    }
    TextFace(normal);
    const UpperTab& c = kUpper[current];
    // With tab 1 current the gap runs from 34 to 68. For tab 0 it starts at the edge, so there is
    // no left piece.
    lineWithGap(240, c.x, short(c.x + c.width));
  }
  for (int t = 0; t < 6; ++t) {
    char text[256];
    StringResourceGetString(text, 140, short(24 + t));
    unsigned char title[257];
    length(title, text);
    drawtab(kLowerX[t], kLowerBase, kLowerWidth, title, 1);
  }
  const int lower = lowerTabOfPanel();
  // The extra 2 carries the gap to the start of the next tab: 23 + 21 + 2 = 46. For the last tab
  // it ends at 138, past the panel's edge, so no right piece is drawn.
  if (lower >= 0) lineWithGap(262, kLowerX[lower], short(kLowerX[lower] + kLowerWidth + 2));
  PenNormal();
}

// Takes a global point and returns 1 once the press lies in a tab row, even between two tabs, and
// 0 if the caller should look elsewhere. The state is set first, then background is derived from
// it, then the panel is redrawn.
int CheckTabs(Point where) {
  if (!wp) return 0;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(wp));
  Point pt = where;
  GlobalToLocal(&pt);
  const bool production = productionPanel();
  if (!((pt.v > 240 && production) || pt.v > 260)) {
    SetPort(saved);
    return 0;
  }
  Rect redraw;
  int upper = -1;
  // The ranges leave a pixel free between tabs, such as h 34. A press there leaves upper at -1 and
  // the panel as it was, though it is still redrawn.
  if (pt.v < 260 && production && tablayer == 0) {
    if (pt.h <= 33) upper = 0;
    else if (pt.h >= 35 && pt.h <= 67) upper = 1;
    else if (pt.h >= 69 && pt.h <= 101) upper = 2;
    else if (pt.h >= 103 && pt.h <= 135) upper = 3;
    if (upper >= 0) tabselect = upper;
    // The lower row stays as it is when only the production panel changes, so the area stops at
    // 260. The other branch can change both rows and goes down to 282.
    redraw = qvui::Box(0, 0, 136, 260);
  } else {
    redraw = qvui::Box(0, 0, 136, 282);
    if (pt.v > 260) {
      char text[64];
      if (pt.h <= 22) {
        tabselect = 0;
        tablayer = 0;
        upper = 0;
      } else if (pt.h >= 24 && pt.h <= 45) {
        tabselect = -1;
        tablayer = 1;
        opTab = 0;
        // The fields are filled from the settings before the panel appears, so they show the
        // current values and not text left from earlier.
        for (auto [field, value] : {std::pair{13, insetAmount}, {14, extraMargin}, {15, extrablocks}}) {
          std::snprintf(text, sizeof text, "%d", value);
          QvSetFieldText(TEBack3[field], text);
        }
      } else if (pt.h >= 47 && pt.h <= 68) {
        tabselect = -1;
        tablayer = 2;
        colTab = 1;
        setColourItems(1);
      } else if (pt.h >= 70 && pt.h <= 91) {
        tabselect = -1;
        tablayer = 2;
        colTab = 0;
        setColourItems(1);
      } else if (pt.h >= 93 && pt.h <= 114) {
        tabselect = -1;
        tablayer = 1;
        opTab = 1;
        // Shown without its sign, which doBaselineMenu changes separately.
        QvFormatFixed(text, sizeof text, gBaseAdjust < 0 ? -gBaseAdjust : gBaseAdjust, 3);
        QvSetFieldText(TEBack3[3], text);
        QvFormatFixed(text, sizeof text, gTrackAdjust, 3);
        QvSetFieldText(TEBack3[5], text);
      } else if (pt.h >= 116 && pt.h <= 135) {
        tabselect = -1;
        tablayer = 1;
        opTab = 2;
      }
    }
  }
  // Called while background still names the panel being left.
  deactivateAll();
  if (tablayer != 0) {
    // Layer 1 or 2 decides the panel alone; upper counts only in layer 0, where the first lower
    // tab has set it to 0 and so leads back to panel 0.
    background = tablayer == 2 ? 4 : 3;
    SetCodeLen();
  } else if (upper >= 0) {
    static constexpr int kPanelOfTab[4] = {0, 1, 2, 5};
    background = kPanelOfTab[upper];
    if (upper > 0 && curIteTyp == 1) SetCodeLen();
  }
  // Marked before doUpdate, so that the update has the changed area to redraw.
  InvalWindowRect(wp, &redraw);
  hideFields();
  doUpdate();
  ProcessTabs();
  SetPort(saved);
  return 1;
}

namespace {

// where (global) in wp's coordinates; false without the window.
bool localToSettings(Point where, Point* pt) {
  // pt is left unset when there is no window, so callers must test the result first. The port is
  // switched only for GlobalToLocal, which converts by the current port.
  if (!wp) return false;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(wp));
  *pt = where;
  GlobalToLocal(pt);
  SetPort(saved);
  return true;
}

void invalidate(short left, short top, short right, short bottom) {
  const Rect r = qvui::Box(left, top, right, bottom);
  InvalWindowRect(wp, &r);
}

}  // namespace

// Works in a band from v 137 to 154. A press at h 45 or beyond 89 keeps colTab but still redraws
// and returns 1.
int CheckTabsColour(Point where) {
  Point pt;
  if (!localToSettings(where, &pt) || pt.v < 137 || pt.v > 154) return 0;
  if (pt.h < 45) colTab = 0;
  else if (pt.h >= 46 && pt.h <= 89) colTab = 1;
  invalidate(5, 22, 130, 47);
  invalidate(0, 136, 136, 155);
  setColourItems(1);
  doUpdate();
  return 1;
}

// Handles the sub-panel tabs in the band from v 241 to 259; background is not touched, only opTab.
// Presses beyond h 89 choose the third sub-panel.
int CheckTabsOptions(Point where) {
  Point pt;
  if (!localToSettings(where, &pt) || pt.v < 241 || pt.v > 259) return 0;
  if (pt.h <= 44) opTab = 0;
  else if (pt.h >= 46 && pt.h <= 89) opTab = 1;
  else opTab = 2;
  deactivateAll();
  invalidate(0, 0, 136, 260);
  doUpdate();
  return 1;
}
