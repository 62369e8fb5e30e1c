// The message box window: a small modal box with two striped side panels,
// the message and one button, running its own short event loop until the
// button is clicked or a key is pressed. Unattended runs write the message
// to standard error instead and count it as a failure.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Cursors.h"
#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/Launch.h"
#include "toolbox/Resources.h"
#include "toolbox/TextFit.h"
#include "toolbox/Windows.h"

void (*click_ptr)(int) = nullptr;

namespace {

constexpr short kMessageList = 136;
constexpr UInt32 kSleepTicks = 6;
const Rect kBoxBounds{65, 220, 135, 580};   // global: 360 x 70 around (400, 100)
const Rect kBoxContent{0, 0, 70, 360};
const Rect kLeftPanel{0, 0, 70, 20};
const Rect kRightPanel{0, 340, 70, 360};
const Rect kTextBox{10, 35, 50, 325};
const Rect kButton{46, 257, 63, 323};

ControlHandle sButton = nullptr;
char sText[128 + kMessageTextSize];  // the text of the open box (a context of up to 128 and a message), for the report when nobody answers

// Where the open box's parts lie: the 360 x 70 box while its text keeps
// above the button (two lines); a longer text makes the box as tall as the
// text needs, the button below the text, up to the height of the screen.
struct BoxLayout {
  Rect bounds = kBoxBounds;  // global
  Rect text = kTextBox;      // local, as the rest
  Rect button = kButton;
  short height = kBoxContent.bottom;
};
BoxLayout sLayout;
constexpr short kButtonGap = 2;  // between the text and the button of a grown box

constexpr const char* kMessageFont = "Geneva";
constexpr short kMessageSize = 10;

// The current port set to the message's font.
void MessageFont() {
  TextFont(QvFontNumber(kMessageFont));
  TextSize(kMessageSize);
  TextFace(normal);
}

// The text as the box shows it, in the current port's font: a word wider
// than a line (a path, most often) shortened in its middle, so that both
// its start and its end show; everything else as it is, to be wrapped.
std::string ShownText(const char* text) {
  const std::string all = text ? text : "";
  // A little narrower than the line: its width is measured in whole
  // pixels, the line's in fractions of one.
  const short width = short(kTextBox.right - kTextBox.left - 2);
  std::string shown;
  for (size_t at = 0; at < all.size();) {
    const size_t end = std::min(all.find_first_of(" \t\r", at), all.size());
    shown += QvTextMiddleToFit(all.substr(at, end - at), width);
    if (end < all.size()) shown += all[end];
    at = end + 1;
  }
  return shown;
}

// The box's parts for the text shown, measured in the current port.
BoxLayout LayOut(const std::string& shown) {
  BoxLayout layout;
  MessageFont();
  const long lines = cTextShapeFigureNumberLines_Mac(shown.c_str(), long(shown.size()),
                                                     Fixed(kTextBox.right - kTextBox.left) << 16);
  const long needed = lines * CP_FontHeight();
  // The 360 x 70 box while the text, centred in its rectangle, keeps above
  // the button's top.
  if (needed <= kTextBox.bottom - kTextBox.top - 2 * (kTextBox.bottom - kButton.top)) return layout;
  // Below the text the button, then the usual margin under it; the frame
  // and the menu bar take their part of the screen.
  const short below = short(kButtonGap + (kButton.bottom - kButton.top) + (kBoxContent.bottom - kButton.bottom));
  const Rect screen = QvDesktopBounds();
  const Rect bar = QvMenuBarRect();
  const short frame = 8;
  const short top = short(std::max<int>(screen.top, bar.bottom) + frame);
  const short most = short(std::max(screen.bottom - frame - top, int(kBoxContent.bottom)));
  layout.height = short(std::min<long>(std::max<long>(kTextBox.top + needed + below, kBoxContent.bottom), most));
  layout.text.bottom = short(layout.height - below);
  layout.button.top = short(layout.text.bottom + kButtonGap);
  layout.button.bottom = short(layout.button.top + (kButton.bottom - kButton.top));
  // Where the 360 x 70 box stands, unless the screen's foot would cut it.
  layout.bounds.top = short(std::max<int>(top, std::min<int>(kBoxBounds.top, screen.bottom - frame - layout.height)));
  layout.bounds.bottom = short(layout.bounds.top + layout.height);
  return layout;
}

void DrawMessageText(const char* text) {
  MessageFont();
  const std::string shown = ShownText(text);
  BuildTextItem(shown.c_str(), -1, sLayout.text, kMessageFont, kMessageSize, normal, 0, kJustCentre, kAlignCentre);
}

}  // namespace

void QvMessageToStandardError(int number, const char* text) {
  const std::string utf8 = MacRomanToUtf8(text ? text : "");
  if (number > 0) std::fprintf(stderr, "Quorvel message %d: %s\n", number, utf8.c_str());
  else std::fprintf(stderr, "Quorvel message: %s\n", utf8.c_str());
  std::fflush(stderr);
  if (!QvMessageOnlyInforms(number)) QvRecordFailure();
}

int DrawDiagonals(const Rect* rect, int phase) {
  if (!rect) return 0;
  Rect r = *rect;
  PaintRect(&r);
  r.bottom = short(r.bottom - 1);
  const short h = short(r.bottom - r.top);
  const short s = short(r.right - r.left - 3);
  if (s <= 0) return 0;
  static const RGBColor kYellow{65535, 65535, 0}, kAmber{65535, 52428, 0}, kBrown{52428, 39321, 0};
  auto dot = [](short x, short y) {
    MoveTo(x, y);
    LineTo(x, y);
  };
  PenSize(1, 6);
  for (short y = phase != 0 ? -20 : -10; y < h; y = short(y + s)) {
    RGBForeColor(&kYellow);
    dot(short(r.left + 1), short(r.top + y));
    RGBForeColor(&kAmber);
    dot(short(r.left + 2), short(r.top + y + 1));
    RGBForeColor(&kBrown);
    for (short i = 2; i <= s; ++i) dot(short(r.left + i + 1), short(r.top + y + i));
  }
  PenSize(1, 1);
  ForeColor(blackColor);
  return 0;
}

void DrawDias(int phase) {
  DrawDiagonals(&kLeftPanel, phase);
  DrawDiagonals(&kRightPanel, phase);
}

int DrawDefaultButton(const Rect*) { return 0; }

namespace {

// The whole box with the text it shows.
void drawBox(const char* text) {
  if (!disp) return;
  carbSetPort(disp);
  SetFractEnable(true);
  setGrey();
  const Rect content{0, 0, sLayout.height, kBoxContent.right};
  EraseRect(&content);
  // The striped sides, the box's height.
  const Rect left{0, kLeftPanel.left, sLayout.height, kLeftPanel.right};
  const Rect right{0, kRightPanel.left, sLayout.height, kRightPanel.right};
  DrawDiagonals(&left, 1);
  DrawDiagonals(&right, 1);
  DrawMessageText(text);
  DrawControls(disp);
  DrawDefaultButton(&sLayout.button);
}

}  // namespace

// Draws the open box again: with the text it was opened with (a message's
// detail or context, which its number alone does not give), else the text of
// message n.
int messUpdate(short n) {
  char text[256];
  drawBox(sText[0] ? sText : StringResourceGetString(text, kMessageList, n));
  return 0;
}

void messEvent(short n) {
  for (;;) {
    if (!disp) return;
    EventRecord e;
    if (!WaitNextEvent(kQvModalEventMask, &e, kSleepTicks, nullptr)) {
      // Without a screen and with nothing left to come, nobody can ever
      // press the button: the box ends here instead of waiting for ever.
      if (!QvHasDisplay()) {
        QvMessageToStandardError(n, sText);
        return;
      }
      continue;
    }
    switch (e.what) {
      case mouseDown: {
        WindowPtr w = nullptr;
        if (FindWindow(e.where, &w) != inContent || w != disp) break;
        carbSetPort(disp);
        Point local = e.where;
        GlobalToLocal(&local);
        ControlHandle hit = nullptr;
        if (FindControl(local, disp, &hit) && hit == sButton) {
          // Released inside the button or not, the box is done.
          TrackControl(hit, local, nullptr);
          return;
        }
        break;
      }
      case keyDown:
      case autoKey: return;
      case updateEvt:
        // A numbered box is drawn again with the text it shows (a detail or
        // the record it names included).
        if (reinterpret_cast<WindowPtr>(e.message) == disp && n != 0) {
          BeginUpdate(disp);
          messUpdate(n);
          EndUpdate(disp);
        }
        break;
      default: break;  // taken from the queue and dropped
    }
  }
}

WindowPtr QvOpenMessageBox(int /*number*/, const char* text) {
  std::snprintf(sText, sizeof sText, "%s", text ? text : "");
  if (disp) QvCloseMessageBox();
  disp = BuildWindowItem(&kBoxBounds, 137, 27, false, dBoxProc, 0, false, 1);
  if (!disp) return nullptr;
  // Sized to its text before it shows.
  carbSetPort(disp);
  SetFractEnable(true);
  MessageFont();
  sLayout = LayOut(ShownText(sText));
  SizeWindow(disp, short(sLayout.bounds.right - sLayout.bounds.left), sLayout.height, false);
  MoveWindow(disp, sLayout.bounds.left, sLayout.bounds.top, false);
  ShowWindow(disp);
  SelectWindowF(disp);
  InitCursor();
  const Rect& b = sLayout.button;
  sButton = BuildButtonItem(disp, b.left, b.top, b.right, b.bottom, 139, 1);
  // The text raised, which may say more than the list's (a detail, the
  // record it names).
  drawBox(sText);
  return disp;
}

std::vector<std::string> QvMessageBoxLines() {
  std::vector<std::string> lines;
  if (!disp) return lines;
  GrafPtr saved;
  GetPort(&saved);
  carbSetPort(disp);
  SetFractEnable(true);
  MessageFont();
  const std::string shown = ShownText(sText);
  const Rect& r = sLayout.text;
  // The lines drawn: those whose baseline lies within the text rectangle.
  const long room = (r.bottom - r.top - CP_FontAscentHeight()) / CP_FontHeight() + 1;
  for (size_t at = 0; at < shown.size() && long(lines.size()) < room;) {
    short code;
    const long n = QvBreakLine(shown.data() + at, long(shown.size() - at), r.right - r.left, &code);
    if (n <= 0) break;
    lines.push_back(shown.substr(at, size_t(n)));
    at += size_t(n);
  }
  SetPort(saved);
  return lines;
}

Rect QvMessageBoxTextRect() { return disp ? sLayout.text : Rect{}; }

Rect QvMessageBoxButtonRect() { return disp ? sLayout.button : Rect{}; }

void QvCloseMessageBox() {
  if (disp) DisposeWindow(disp);
  disp = nullptr;
  sButton = nullptr;
  sLayout = BoxLayout{};
  SetFractEnable(false);
  ForeColor(blackColor);
}

void QvMessageBox(int number, const char* text) {
  if (QvIsUnattended()) {
    QvMessageToStandardError(number, text);
    return;
  }
  GrafPtr saved;
  GetPort(&saved);
  if (QvOpenMessageBox(number, text)) {
    messEvent(short(number));
  } else {
    QvMessageToStandardError(number, sText);
  }
  QvCloseMessageBox();
  SetPort(saved);
}
