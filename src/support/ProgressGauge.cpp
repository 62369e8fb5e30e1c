// The progress gauge: a small floating box with a title, a bar that grows
// from left to right and an optional line of text over the bar.
#include <algorithm>
#include <cstring>

#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Fonts.h"
#include "toolbox/Windows.h"

namespace {

constexpr short kGaugeWidth = 240;
constexpr short kGaugeHeight = 60;
constexpr short kThermalExtra = 200;  // a thermal printing gauge is this much taller
constexpr short kHiddenShift = 200;   // with the interface hidden it lies off the screen
constexpr short kBarLeft = 12;
constexpr short kBarMaxEnd = 228;
constexpr short kGaugeTextMax = 20;
constexpr size_t kGaugeTextLimit = 254;

void GaugeFont() {
  TextFont(QvFontNumber("Geneva"));
  TextSize(9);
  TextFace(normal);
}

// x of a run of width w centred on 10 .. 230.
short CentredX(short w) { return short((220 - w) / 2 + 10); }

// Runs draw with the gauge as the current port and put the caller's back.
QvGaugeRecord sHistory;
Rect sTextBox{};  // where the gauge's text stands, over the bar

template <typename F>
void InGauge(F draw) {
  if (!Gauge) return;
  GrafPtr saved;
  GetPort(&saved);
  carbSetPort(Gauge);
  draw();
  QDFlushPortBuffer(GetWindowPort(Gauge), nullptr);
  SetPort(saved);
}

}  // namespace

const QvGaugeRecord& QvGaugeHistory() { return sHistory; }

short QvGaugeEnd(long done, long total) {
  if (total <= 0) return kBarMaxEnd;  // nothing to count: the work is done
  const double end = 14.0 + 216.0 / (double(total) / double(done));
  return short(std::clamp(end, double(kBarLeft), double(kBarMaxEnd)));
}

void ShowGauge(ConstStr255Param title) {
  static const unsigned char kNoTitle[1] = {0};
  if (!title) title = kNoTitle;
  Rect r{140, 40, short(140 + kGaugeHeight), short(40 + kGaugeWidth)};
  const bool thermal = title[0] >= 7 && std::memcmp(title + 1, "Thermal", 7) == 0;
  if (thermal) r.bottom = short(r.bottom + kThermalExtra);
  else if (hideIF == 1) OffsetRect(&r, -kHiddenShift, -kHiddenShift);
  // One gauge at a time: an open one is replaced rather than left behind.
  if (Gauge) DisposeWindow(Gauge);
  Gauge = BuildWindowItem(&r, 136, 1, true, plainDBox, 0, false, 1);
  if (!Gauge) return;
  ++sHistory.shown;
  std::memcpy(sHistory.title, title, size_t(title[0]) + 1);
  sHistory.barEnd = 0;
  sHistory.texts.clear();
  sTextBox = Rect{};
  SelectWindowF(Gauge);
  InGauge([&] {
    setWhite();
    Rect all{0, 0, short(kGaugeHeight + kThermalExtra), kGaugeWidth};
    EraseRect(&all);
    GaugeFont();
    ForeColor(blackColor);
    MoveTo(CentredX(StringWidth(title)), 20);
    DrawString(title);
    PenSize(1, 1);
    Rect trough{28, 8, 47, 232};
    PaintRect(&trough);
    ForeColor(whiteColor);
    FrameRect(&trough);
    ForeColor(blackColor);
    InsetRect(&trough, -1, -1);
    FrameRect(&trough);
  });
}

void SetGauge(long done, long total) {
  if (done <= 0 || !Gauge) return;
  const short end = QvGaugeEnd(done, total);
  // A step whose bar ends where the last one did (most steps of a long run)
  // draws nothing.
  if (end == sHistory.barEnd) return;
  sHistory.barEnd = end;
  InGauge([&] {
    PenSize(1, 1);
    Rect upper{31, kBarLeft, 37, end};
    ForeColor(whiteColor);
    PaintRect(&upper);
    Rect lower{38, kBarLeft, 44, end};
    setForeGrey();
    PaintRect(&lower);
    ForeColor(blackColor);
  });
}

void SetGaugeText(const char* text, long length) {
  if (!text) return;
  const short n = short(std::clamp<long>(std::min<long>(length, long(strnlen(text, kGaugeTextLimit))), 0,
                                         kGaugeTextMax));
  if (Gauge) sHistory.texts.emplace_back(text, size_t(n));
  InGauge([&] {
    GaugeFont();
    // The text before it goes first, so that a shorter one leaves none of
    // its ends behind.
    ForeColor(blackColor);
    PaintRect(&sTextBox);
    const short width = TextWidth(text, 0, n);
    const short left = CentredX(width);
    FontInfo info;
    GetFontInfo(&info);
    sTextBox = Rect{short(40 - info.ascent), left, short(40 + info.descent), short(left + width)};
    MoveTo(left, 40);
    BackColor(blackColor);
    ForeColor(whiteColor);
    TextMode(srcCopy);
    DrawText(text, 0, n);
    TextMode(srcOr);
    ForeColor(blackColor);
    BackColor(whiteColor);
  });
}

void setMedGrey() {
  RGBColor grey{40000, 40000, 40000};
  RGBBackColor(&grey);
}
