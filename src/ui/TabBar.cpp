// The command tab bar: seven tabs 45 pixels wide along y 23, each running
// the File command of its place.
#include "ui/TabBar.h"

#include <cstring>

#include "state/Shared.h"
#include "label/LabelSetup.h"
#include "support/Support.h"
#include "toolbox/Fonts.h"
#include "toolbox/Resources.h"
#include "ui/PanelKit.h"
#include "ui/Settings.h"

namespace {

// Value-initialised, so DoFile is null until hooks are set; doMouseTab tests it before calling.
QvTabBarHooks gHooks{};

constexpr short kTabs = 7;
constexpr short kTabWidth = 45;
constexpr short kTabLeft = 5;
constexpr short kTabBase = 23;
constexpr short kTitleList = 140;  // entries 16 + t
constexpr short kFirstTitle = 16;
// The File command of each tab, and of the strip right of the last one.
constexpr int kFileItem[kTabs + 1] = {14, 1, 2, 9, 3, 5, 11, 12};

void UseBarFont() {
  TextFont(QvFontNumber("Geneva"));
  TextSize(9);
  TextFace(normal);
}

// Tab t starts at 5 + 45 * t, so the last one runs from 275 to 320, which is where the top line
// ends. Draws in the current port with its current font.
void DrawBar() {
  ForeColor(blackColor);
  for (short t = 0; t < kTabs; ++t) {
    Str255 title;
    GetIndString(title, kTitleList, short(kFirstTitle + t));
    drawtab(short(kTabLeft + kTabWidth * t), kTabBase, kTabWidth, title, 1);
  }
  qvui::Line2(5, 23, 5, 5);
  qvui::Line2(5, 5, 320, 5);
}

}  // namespace

void QvSetTabBarHooks(const QvTabBarHooks& hooks) { gHooks = hooks; }

void ShowTabWin() {
  // Opening and drawing change the current port, so the caller's port is kept and put back even
  // when no window could be made.
  GrafPtr saved = QvCurrentPort();
  if (TabWin) {
    KillLocalWin(TabWin, 2);
    TabWin = nullptr;
  }
  const Rect s = QvDesktopBounds();
  // The order is top, left, bottom, right: 29 pixels high and 324 wide, with its lower edge 19
  // above the bottom of the desktop.
  const Rect bounds{short(s.bottom - 48), short(s.left + 200), short(s.bottom - 19), short(s.left + 524)};
  Str255 title;
  GetIndString(title, 136, 1);
  TabWin = NewCWindow(nullptr, &bounds, title, false, kWindowFloatSideProc, kQvInFront, false, 1);
  if (TabWin) {
    QvShowPalette(TabWin);
    SetPort(GetWindowPort(TabWin));
    // TabUpdate sets no font itself, so the window's port must get it before the first drawing.
    UseBarFont();
    TabUpdate();
  }
  SetPort(saved);
}

void TabUpdate() {
  if (!TabWin) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(TabWin));
  BeginUpdate(TabWin);
  ResetBg(TabWin);
  DrawBar();
  EndUpdate(TabWin);
  SetPort(saved);
}

void doMouseTab(int /*ignored*/, WindowRef w, EventRecord* e) {
  if (!w || !e) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(w));
  Point pt = e->where;
  GlobalToLocal(&pt);
  if (pt.h < 0) {  // the side title bar
    // DragWindow takes a global point, hence e->where and not the converted pt.
    DragWindow(w, e->where, nullptr);
  } else {
    // Division truncates toward zero, so h from 0 to 4 still falls in tab 0. A press at h 100
    // gives 95 / 45 = 2, the third tab, and File item 2; from h 320 on the index is held at 7, the
    // last entry.
    const int t = (pt.h - kTabLeft) / kTabWidth;
    TabClick(short(kTabLeft + kTabWidth * t), kTabBase, kTabWidth);
    const int item = kFileItem[t < 0 ? 0 : t > kTabs ? kTabs : t];
    if (gHooks.DoFile) gHooks.DoFile(item);
  }
  SetPort(saved);
}
