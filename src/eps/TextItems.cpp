// The text of label items in EPS, PostScript and PDF output: text items (one
// line or a block wrapped into the item) and barcodes too short to print,
// written as their data text.
#include <cstring>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/Glyphs.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "label/ImportData.h"
#include "toolbox/Handles.h"

namespace {

// The text scale of an item's text size in points.
void ItemTextScale() {
  gCtexsize = gCtexsize2 = gCtexsizeX = QvTextItemSize() / 10.0;
}

void SelectFont(int item) {
  const int size = static_cast<int>(1000000 * gCtexsize);
  SetAnyEpsFontP(size, size, fontBelow, item);
}

}  // namespace

bool QvItemShownText(std::string* text) {
  std::string raw;
  if (proMode != 0) {
    int n = len1;
    if (n <= 0) n = static_cast<int>(strnlen(chMainCode, kMainCodeSize));
    if (n > kMainCodeSize) n = kMainCodeSize;
    raw.assign(chMainCode, strnlen(chMainCode, static_cast<size_t>(n)));
  } else {
    if (!externalH || !*externalH) return false;
    size_t n = static_cast<size_t>(GetHandleSize(externalH));
    const char* p = *externalH;
    while (n > 0 && p[n - 1] == 0) --n;  // trailing zero bytes are no text
    raw.assign(p, n);
  }
  *text = QvShownItemText(raw);
  return true;
}

namespace {

// The text scale and font of a text item, and its text; false when it has none.
bool StartItemText(int item, std::string* text) {
  ItemTextScale();
  SelectFont(item);
  return QvItemShownText(text) && !text->empty();
}

// The lines of a text wrapped into box (page points): each line as many
// words as it holds narrower than the box, a first word too wide for it cut;
// a carriage return ends a line. Nothing in a box under 5 points wide; the
// first line even when it is below the box.
std::vector<QvTextLine> BlockLines(const Rect& box, const char* text, int s, const unsigned char* font,
                                   int justification) {
  std::vector<QvTextLine> lines;
  const int bw = box.right - box.left;
  if (bw < 5) return lines;
  const int n = static_cast<int>(std::strlen(text));
  auto width = [&](int from, int to) { return MeasureTextInEPS2(text + from, to - from, s, font); };
  int y = static_cast<int>(box.top - 1.2 * s);
  int at = 0;
  bool firstLine = true;
  while (at < n && (firstLine || y > box.bottom)) {
    firstLine = false;
    if (text[at] == '\n') ++at;  // a line feed at the start of a line is not drawn
    const int start = at;
    int end = start;       // end of the line drawn (exclusive, blank included)
    int next = start;      // where the next line starts
    int p = start;
    bool any = false;
    while (true) {
      int w = p;
      while (w < n && text[w] != ' ' && text[w] != '\r') ++w;
      const bool fits = width(start, w) < bw;
      if (!fits) {
        if (!any) {
          // A first word as wide as the box: its longest beginning that fits,
          // at least one character.
          int k = start + 1;
          while (k < w && width(start, k + 1) < bw) ++k;
          end = next = k;
        }
        break;
      }
      any = true;
      if (w >= n) {
        end = next = n;
        break;
      }
      if (text[w] == '\r') {
        end = w;
        next = w + 1;
        break;
      }
      end = next = w + 1;  // the blank goes with the line
      p = w + 1;
    }
    if (next == start) next = start + 1;  // always move on
    const int wl = width(start, end);
    int x = box.left;
    if (justification == -1) x = box.right - wl;
    else if (justification == 1) x = box.left + (bw - wl) / 2;
    lines.push_back({start, end, x, y});
    at = next;
    y = static_cast<int>(y - 1.2 * s);
  }
  return lines;
}

}  // namespace

void QvEpsBarcodeAsText(const Rect& P) {
  ItemTextScale();
  SelectFont(-1);
  TextPositionAccurate(P.left * 100000, P.top * 100000);
  if (QUOrvel() == 0) DrawTextEPS(chMainCode, 0, len1 - 1);
}

int QvTextItemSize() { return customTeSize > 0 ? customTeSize : 12; }

std::vector<QvTextLine> QvTextItemLines(const Rect& P, const std::string& text, int size, const unsigned char* font,
                                        int justification) {
  const int w = MeasureTextInEPS2(text.data(), static_cast<int>(text.size()), size, font);
  // Wider than the rectangle, or broken into lines by the user or a link: wrapped.
  if (w > P.right - P.left || text.find('\r') != std::string::npos)
    return BlockLines(P, text.c_str(), size, font, justification);
  int x = P.left;
  if (justification == 1) x = P.left + (P.right - P.left - w) / 2;
  else if (justification == -1) x = P.right - w;
  return {{0, static_cast<int>(text.size()), x, static_cast<int>(P.top - size * 1.2)}};
}

void epsTextBlock(Rect box, const char* text, short justification) {
  for (const QvTextLine& l : BlockLines(box, text, customTeSize, fontBelow, justification)) {
    TextPosition(l.x, l.y);
    DrawTextEPS(text, l.start, l.end - 1);
  }
}

void QvEpsTextItemText(const Rect& P, int item) {
  std::string text;
  if (!StartItemText(item, &text)) return;
  // Laid out at the widths of the face it is set in.
  Str255 font{};
  QvItemFontName(fontBelow, item, font);
  for (const QvTextLine& l : QvTextItemLines(P, text, QvTextItemSize(), font, TEjust)) {
    TextPosition(l.x, l.y);
    DrawTextEPS(text.data(), l.start, l.end - 1);
  }
}

void QvEpsPressItemText(const Rect& P, int item) {
  std::string text;
  if (!StartItemText(item, &text)) return;
  TextPosition(P.left, P.bottom);
  DrawTextEPS(text.data(), 0, static_cast<int>(text.size()) - 1);
}
