// Hover help tags (a small tag naming the control under a resting mouse
// pointer in the canvas, the settings window and the tool palette) and two
// spare check-digit routines.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/Services.h"
#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/Windows.h"
#include "ui/Settings.h"

namespace {

// CheckStickyWins compares each mouse position with oldPoint, and once the pointer rests it turns
// the spot into text through QvHoverTagText and shows it through ShowPopWin. PopWin holds the one
// tag window between calls.
Point oldPoint{0, 0};
UInt32 oldTicks = 0;
constexpr UInt32 kRestTicks = 120;

// Limits must ascend, since the first one above the value wins: 40 against 16, 32, 60 gives the
// third text. A value at or past the last limit gives null.
const char* Pick(short value, std::initializer_list<std::pair<short, const char*>> limits) {
  for (const auto& [limit, text] : limits)
    if (value < limit) return text;
  return nullptr;
}

const char* const kToolTags[9] = {"Selection Tool", "Text Tool",     "Picture Tool",
                                  "Barcode Tool",   "Rectangle Tool", "Oval Tool",
                                  "Round Rectangle Tool", "Line Tool", "Rotate Tool"};

}  // namespace

std::string QvHoverTagText(WindowPtr window, Point local) {
  if (!window) return "";
  Rect r;
  GetWindowRect(window, &r);
  const short h = local.h, v = local.v;
  const char* text = nullptr;
  if (window == disp2 && labelBack.labelWidth != 0) {
    if (v > r.bottom - 16)
      text = Pick(h, {{16, "Scale Down"}, {32, "Scale Up"}, {60, "Scale menu"}, {105, "Drawing layer"},
                      {150, "Guide layer"}});
  } else if (window == wp) {
    const Rect switchArea{4, 4, 30, 23};
    if (background == 0 && PtInRect(local, &switchArea)) {
      text = "Numbers/Barcodes Switch";
    } else if (v > r.bottom - 20) {
      // Tested before the next branch, which therefore covers only the 20 pixels above this strip.
      text = Pick(h, {{23, "Information"}, {46, "Options"}, {69, "Fill Colour"}, {92, "Bar or Line Colour"},
                      {115, "Text Options"}, {136, "Sizes & Grid"}});
    } else if (v > r.bottom - 40 && tablayer == 0) {
      text = Pick(h, {{34, "Normal Entry"}, {68, "Serial Numbers"}, {102, "Importing"}, {136, "Print Time Entry"}});
    }
  } else if (window == ToolWin) {
    if (v < 100) {
      // Two columns, numbered row by row from 1: h 25, v 45 gives 2 + 2 * 2 = 6, the Oval Tool.
      // The right half of the fifth row gives 10, which has no tag.
      const int cell = (h <= 20 ? 1 : 2) + 2 * (v / 20);
      if (cell >= 1 && cell <= 9) text = kToolTags[cell - 1];
    } else if (v < 138) {
      text = "Align Items on Page";
    } else {
      text = "Lock items on Page";
    }
  }
  return text ? text : "";
}

// The text is a Pascal string, its length in the first byte. Any earlier tag window is disposed of
// first, so one exists at most.
int ShowPopWin(Point* globalPoint, const unsigned char* text) {
  if (!globalPoint || !text) return 0;
  GrafPtr saved;
  GetPort(&saved);
  if (PopWin) DisposeWindow(PopWin);
  PopWin = nullptr;
  const std::string tag(reinterpret_cast<const char*>(text + 1), text[0]);
  Str255 p;
  p[0] = text[0];
  std::memcpy(p + 1, text + 1, text[0]);
  // Sized by the text in Geneva 9, just above the point.
  const short width = short(std::min(400, int(tag.size()) * 7 + 10));
  // The tag ends 3 pixels above the point, so it does not cover the spot it names. Twenty
  // characters make it 150 wide.
  const Rect bounds{short(globalPoint->v - 18), globalPoint->h, short(globalPoint->v - 3),
                    short(globalPoint->h + width)};
  static const unsigned char kNoTitle[] = "\x00";
  PopWin = NewCWindow(nullptr, &bounds, kNoTitle, true, plainDBox, kQvInFront, false, 1);
  if (PopWin) {
    carbSetPort(PopWin);
    TextFont(QvFontNumber("Geneva"));
    TextSize(9);
    static const RGBColor kTagYellow{65535, 65535, 52428};
    RGBBackColor(&kTagYellow);
    Rect content;
    GetWindowPortBounds(PopWin, &content);
    EraseRect(&content);
    MoveTo(4, 11);
    DrawString(p);
  }
  SetPort(saved);
  return 0;
}

void CheckStickyWins() {
  GrafPtr saved;
  GetPort(&saved);
  Point mouse;
  GetMouse(&mouse);
  LocalToGlobal(&mouse);
  if (mouse.h != oldPoint.h || mouse.v != oldPoint.v) {
    oldPoint = mouse;
    // Only hidden here; the next ShowPopWin disposes of it.
    if (PopWin) HideWindow(PopWin);
    SetPort(saved);
    return;
  }
  WindowPtr window = nullptr;
  FindWindow(mouse, &window);
  if (!window || window == PopWin) {
    SetPort(saved);
    return;
  }
  const UInt32 now = TickCount();
  // The unsigned difference stays right when the tick count wraps.
  if (now - oldTicks > kRestTicks) {
    // GlobalToLocal converts by the current port, so the window's port must be set first.
    carbSetPort(window);
    Point local = mouse;
    GlobalToLocal(&local);
    const std::string text = QvHoverTagText(window, local);
    if (!text.empty()) {
      Str255 p;
      p[0] = static_cast<unsigned char>(std::min<size_t>(text.size(), 255));
      std::memcpy(p + 1, text.data(), p[0]);
      ShowPopWin(&mouse, p);
    }
    // Set even when no text was found, so the next lookup also waits.
    oldTicks = now;
  }
  SetPort(saved);
}

// Luhn test over the whole number, check digit included; 1 means it passes. For "59", 9 plus
// doubled 5 (10, counted 1 + 0) makes 10. Characters are not checked, and an empty string passes.
int CreditCardCheckDigit(const char* digits) {
  if (!digits) return 0;
  const long n = long(std::strlen(digits));
  long total = 0;
  for (long i = n - 1; i >= 0; i -= 2) {
    total += digits[i] - '0';
    if (i > 0) {
      const long doubled = 2 * (digits[i - 1] - '0');
      total += doubled / 10 + doubled % 10;
    }
  }
  return total % 10 == 0 ? 1 : 0;
}

// Works in place: the text is cut to 20 characters and the buffer needs room for three bytes after
// it. "AB" gets the byte values 65 and 66 % 47 = 19.
char* calccheck(char* text) {
  if (!text) return text;
  if (std::strlen(text) > 20) text[20] = 0;
  const size_t n = std::strlen(text);
  unsigned a = 0, b = 0;
  for (size_t i = 0; i < n; i += 2) a += static_cast<unsigned char>(text[i]);
  for (size_t i = 1; i <= n; i += 2) b += static_cast<unsigned char>(text[i]);  // text[n] is the zero
  text[n] = static_cast<char>(a % 79);
  text[n + 1] = static_cast<char>(b % 47);
  text[n + 2] = 0;
  return text;
}
