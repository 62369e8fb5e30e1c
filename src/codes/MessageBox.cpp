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
constexpr short kMostExtra = 600;  // the box grows at most this much, within any screen

// The box as it is open: as above, or grown downwards by the lines its text
// takes beyond the three the text box holds (a detail such as a file's
// path), so that the whole text shows.
struct BoxLayout {
  Rect bounds = kBoxBounds, content = kBoxContent, left = kLeftPanel, right = kRightPanel, text = kTextBox,
       button = kButton;
};
BoxLayout sBox;

void GrowBox(const char* text) {
  cTextShape shape;
  cTextShapeInit(&shape, text, -1, kTextBox, "Geneva", 10, normal, 0, kJustCentre, kAlignCentre);
  const long depth = cTextShapeGetActualTextDepth(&shape);
  cTextShapeDrawCleanup(&shape);
  const short extra = short(std::clamp<long>(depth - (kTextBox.bottom - kTextBox.top), 0, kMostExtra));
  if (extra == 0) return;
  // The button goes below the text's last line, which may be as wide as
  // the box, and the foot with it.
  const short shift = short(extra + kTextBox.bottom - kButton.top);
  sBox.text.bottom = short(sBox.text.bottom + extra);
  for (Rect* r : {&sBox.bounds, &sBox.content, &sBox.left, &sBox.right}) r->bottom = short(r->bottom + shift);
  OffsetRect(&sBox.button, 0, shift);
}

ControlHandle sButton = nullptr;
char sText[128 + kMessageTextSize];  // the text of the open box (a context of up to 128 and a message), for the report when nobody answers

// Nobody can answer the box: the text goes to standard error and, unless it
// only informs, the run counts a failure, so that its exit status shows it.
void ReportUnanswered(int number, const char* text) {
  const std::string utf8 = MacRomanToUtf8(text ? text : "");
  if (number > 0) std::fprintf(stderr, "Quorvel message %d: %s\n", number, utf8.c_str());
  else std::fprintf(stderr, "Quorvel message: %s\n", utf8.c_str());
  std::fflush(stderr);
  if (!QvMessageOnlyInforms(number)) QvRecordFailure();
}

void DrawMessageText(const char* text) {
  TextFace(normal);
  BuildTextItem(text, -1, sBox.text, "Geneva", 10, normal, 0, kJustCentre, kAlignCentre);
}

}  // namespace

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
  DrawDiagonals(&sBox.left, phase);
  DrawDiagonals(&sBox.right, phase);
}

int DrawDefaultButton(const Rect*) { return 0; }

namespace {

// The whole box with the text it shows.
void drawBox(const char* text) {
  if (!disp) return;
  carbSetPort(disp);
  SetFractEnable(true);
  setGrey();
  EraseRect(&sBox.content);
  DrawDias(1);
  DrawMessageText(text);
  DrawControls(disp);
  DrawDefaultButton(&sBox.button);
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
        ReportUnanswered(n, sText);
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
  sBox = BoxLayout{};
  disp = BuildWindowItem(&sBox.bounds, 137, 27, true, dBoxProc, 0, false, 1);
  if (!disp) return nullptr;
  // The text measured in the box's own port and font.
  carbSetPort(disp);
  GrowBox(sText);
  if (sBox.content.bottom != kBoxContent.bottom) SizeWindow(disp, sBox.content.right, sBox.content.bottom, true);
  SelectWindowF(disp);
  InitCursor();
  sButton = BuildButtonItem(disp, sBox.button.left, sBox.button.top, sBox.button.right, sBox.button.bottom, 139, 1);
  // The text raised, which may say more than the list's (a detail, the
  // record it names).
  drawBox(sText);
  return disp;
}

void QvCloseMessageBox() {
  if (disp) DisposeWindow(disp);
  disp = nullptr;
  sButton = nullptr;
  SetFractEnable(false);
  ForeColor(blackColor);
}

void QvMessageBox(int number, const char* text) {
  if (QvIsUnattended()) {
    ReportUnanswered(number, text);
    return;
  }
  GrafPtr saved;
  GetPort(&saved);
  if (QvOpenMessageBox(number, text)) {
    messEvent(short(number));
  } else {
    ReportUnanswered(number, sText);
  }
  QvCloseMessageBox();
  SetPort(saved);
}
