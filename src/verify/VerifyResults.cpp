// The verifier's results window, the routines of a scanned grey-level
// profile (graph, margins, elements, a list of numbers for the log) and the
// file references of a folder and name.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/Windows.h"
#include "ui/Settings.h"
#include "verify/Verifier.h"

namespace {

constexpr short kResultsX = 30, kResultsTop = 40, kResultsStep = 15, kResultsNoteX = 120;
constexpr int kMrdWithin = 20;  // the least reflectance difference in spec, percent

// The length is capped at 255 bytes, so a longer text is cut rather than wrapped.
void drawLine(short h, short v, const char* text) {
  MoveTo(h, v);
  DrawText(text, 0, short(strnlen(text, 255)));
}

}  // namespace

// Draws into the current port, so the caller sets that first, as DisplayResults does. The figures
// come from the shared state the last measurement left.
void DrawResults() {
  Rect all{0, 0, 280, 300};
  RGBColor grey{kGreyLight, kGreyLight, kGreyLight};
  RGBBackColor(&grey);
  EraseRect(&all);
  TextSize(10);
  TextMode(srcOr);
  ForeColor(blackColor);
  BuildTabItem(0, 280, 35, 1, 140, 30);
  BuildTabItem(35, 280, 35, 1, 140, 31);
  PenSize(2, 2);
  MoveTo(70, 262);
  LineTo(360, 262);
  PenNormal();

  // The shown code text is at most what a line holds.
  char reads[128] = {};
  std::snprintf(reads, sizeof reads, "%.100s", chMainCode3);
  // The worst case of contrast: the darkest space against the lightest bar. With spaceMin 70 and
  // barMax 15 it is 55.
  const int mrd = spaceMin - barMax;
  // Here the extremes count: spaceMax 80 and barMin 8 give 72 * 100 / 80 = 90. A spaceMax of 0
  // would divide by zero, so it gives 0.
  const int pcs = spaceMax > 0 ? (spaceMax - barMin) * 100 / spaceMax : 0;
  char lines[14][160];
  std::snprintf(lines[0], sizeof lines[0], "%s %s", "Code Type", codetype);
  std::snprintf(lines[1], sizeof lines[1], "%s %0.2f%%", "Code Size", tscale / 100.0);
  std::snprintf(lines[2], sizeof lines[2], "%s %s", "Code Reads", reads);
  std::snprintf(lines[3], sizeof lines[3], "%s", negImage ? "Negative Image" : "Positive Image");
  std::snprintf(lines[4], sizeof lines[4], "%s %0.2f", "Accuracy in Microns", acc / 100.0);
  std::snprintf(lines[5], sizeof lines[5], "%s %0.2f microns", "Average Bar Deviance", avbla / 100.0);
  std::snprintf(lines[6], sizeof lines[6], "%s %0.2f microns", "Left Margin", leftMargin / 100.0);
  std::snprintf(lines[7], sizeof lines[7], "%s %0.2f microns", "Right Margin", rightMargin / 100.0);
  std::snprintf(lines[8], sizeof lines[8], "%s", "                          Max    Min    %");
  std::snprintf(lines[9], sizeof lines[9], "%s %d %d", "Space r", spaceMax, spaceMin);
  std::snprintf(lines[10], sizeof lines[10], "%s %d %d", "Bar r", barMax, barMin);
  std::snprintf(lines[11], sizeof lines[11], "%s %d", "MRD", mrd);
  std::snprintf(lines[12], sizeof lines[12], "%s %d", "PCS", pcs);
  std::snprintf(lines[13], sizeof lines[13], "%s", failed ? "Out of Specification" : "Within Specification");
  for (int i = 0; i < 14; ++i) drawLine(kResultsX, short(kResultsTop + i * kResultsStep), lines[i]);
  // Rows 11 and 12 are the MRD and PCS entries of lines; moving those entries means moving these
  // notes too.
  drawLine(kResultsNoteX, short(kResultsTop + 11 * kResultsStep),
           mrd >= kMrdWithin ? "MRD within spec" : "MRD outside spec");
  drawLine(kResultsNoteX, short(kResultsTop + 12 * kResultsStep), "min PCS");
}

void DisplayResults() {
  if (disp3) DisposeWindow(disp3);
  // Top, left, bottom, right: 280 high and 300 wide, the area DrawResults erases.
  const Rect bounds{55, 160, 335, 460};
  disp3 = BuildWindowItem(&bounds, 139, 18, true, noGrowDocProc, 0, true, 0);
  if (!disp3) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(GetWindowPort(disp3));
  DrawResults();
  SetPort(saved);
  QvFlushWindow(disp3);
}

void DrawGraph(const uint8_t* samples, int count, const Rect* frame, int scale) {
  if (!frame) return;
  Rect box = *frame;
  InsetRect(&box, -2, -2);  // the bevel one pixel outside the frame
  ThreeD(&box, 1);
  // Without samples the empty bevelled box still appears.
  if (!samples || count <= 0 || scale <= 0) return;
  ForeColor(blackColor);
  PenSize(1, 1);
  for (int i = 0; i < count; ++i) {
    // A sample of 255 stands 60 pixels above the frame's bottom, 128 stands 30, and 0 lies on it.
    // Each pixel column takes scale samples.
    const short h = short(frame->left + i / scale), v = short(frame->bottom - samples[i] * 60 / 255);
    if (i == 0) MoveTo(h, v);
    else LineTo(h, v);
  }
}

// Returns 0 when margins were found, or 1 with the shared values untouched. Samples 200 200 50 200
// 60 200 with threshold 128 and pitch 500 give a left margin of 1000, a right margin of 500 and
// smlen2 1500.
int GetMarginsPaths(const uint8_t* samples, int count, int threshold, int32_t pitch) {
  if (!samples || count <= 0) return 1;
  int first = 0, last = count - 1;
  while (first < count && samples[first] >= threshold) ++first;
  // Past this check a dark sample exists, so the backward search needs no bound of its own.
  if (first == count) return 1;
  while (samples[last] >= threshold) --last;
  leftMargin = int32_t(int64_t(first) * pitch);
  rightMargin = int32_t(int64_t(count - 1 - last) * pitch);
  smlen2 = int64_t(last - first + 1) * pitch;
  // The leading octal byte counts the characters after it (022 is 18) and must change with the
  // text.
  OutputInfo2(leftMargin / 100, reinterpret_cast<const unsigned char*>("\022\rLeft Margin  mic "));
  OutputInfo2(rightMargin / 100, reinterpret_cast<const unsigned char*>("\021Right Margin mic "));
  return 0;
}

// Returns the number of bars, 0 on failure. Entry 0 of barWidths is the left margin, then bars
// take odd entries and spaces even ones. The samples 200 200 50 200 60 200 with threshold 128 and
// pitch 500 give 1000 500 500 500, current 4 and two bars. Unlike in GetMarginsPaths, smlen2
// includes the left margin, here 2500.
int MeasureElementsPaths(const uint8_t* samples, int count, int threshold, int32_t pitch) {
  std::fill(std::begin(barWidths), std::end(barWidths), 0);
  current = 0;
  smlen2 = 0;
  if (!samples || count <= 0) return 0;
  int first = 0, last = count - 1;
  while (first < count && samples[first] >= threshold) ++first;
  if (first == count) return 0;
  while (samples[last] >= threshold) --last;
  negImage = samples[0] < threshold ? 1 : 0;
  int entry = 0, bars = 0;
  barWidths[0] = int32_t(int64_t(first) * pitch);
  // Each range starts inverted, so the first sample of its kind sets both ends.
  short bMax = 0, bMin = 100, sMax = 0, sMin = 100;
  for (int i = 0; i < count; ++i) {
    const bool dark = samples[i] < threshold;
    const short r = short(samples[i] * 100 / 255);
    if (dark) bMax = std::max(bMax, r), bMin = std::min(bMin, r);
    else sMax = std::max(sMax, r), sMin = std::min(sMin, r);
    // Margin samples count towards the reflectances above but not towards the widths.
    if (i < first || i > last) continue;
    // Testing i == first before the comparison keeps samples[i - 1] from being read at index 0.
    if (i == first || dark != (samples[i - 1] < threshold)) {
      // A new bar or space; the last two entries stay the terminating zeros.
      if (++entry > kVerifyEntries - 3) {
        // Too many elements: the partial widths are cleared, while current and smlen2 are still 0
        // from the start.
        std::fill(std::begin(barWidths), std::end(barWidths), 0);
        return 0;
      }
      bars += dark ? 1 : 0;
    }
    barWidths[entry] += pitch;
  }
  barMax = bMax, barMin = bMin, spaceMax = sMax, spaceMin = sMin;
  current = short(entry + 1);
  for (int i = 0; i <= entry; ++i) smlen2 += barWidths[i];
  return bars;
}

// Values 3 and 7 are logged as "3,7," and a return; a null list logs the return alone.
void outPutAscii(const long* values, int count) {
  for (int i = 0; values && i < count; ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%ld,", values[i]);
    QvLogText(number);
  }
  QvLogText("\r");
}

// Succeeds only for an item that exists, and fills ref only after the checks have passed.
OSErr FSMakeFSRef(short vRefNum, long dirID, ConstStr255Param name, FSRef* ref) {
  if (!name || !ref) return paramErr;
  std::string posix;
  const OSErr e = QvResolvePath(std::string(reinterpret_cast<const char*>(name + 1), name[0]), vRefNum, dirID, &posix);
  if (e != noErr) return e;
  struct stat st;
  if (stat(posix.c_str(), &st) != 0) return fnfErr;
  // Equal length is refused too, as the terminating zero needs a byte.
  if (posix.size() >= sizeof ref->path) return bdNamErr;
  std::memcpy(ref->path, posix.c_str(), posix.size() + 1);
  return noErr;
}

OSErr FSMakePath(short vRefNum, long dirID, ConstStr255Param name, UInt8* path, UInt32 maxPathSize) {
  FSRef ref;
  const OSErr e = FSMakeFSRef(vRefNum, dirID, name, &ref);
  if (e != noErr) return e;
  const size_t n = std::strlen(ref.path);
  // A path of 10 bytes needs a maxPathSize of at least 11.
  if (!path || n >= maxPathSize) return bdNamErr;
  std::memcpy(path, ref.path, n + 1);
  return noErr;
}
