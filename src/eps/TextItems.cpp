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
#include "label/ImportData.h"
#include "toolbox/Handles.h"

namespace {

// The text scale of an item's text size in points.
void ItemTextScale() {
  gCtexsize = gCtexsize2 = gCtexsizeX = customTeSize / 10.0;
}

void SelectFont(int item) {
  const int size = static_cast<int>(1000000 * gCtexsize);
  SetAnyEpsFontP(size, size, fontBelow, item);
}

// The text an item shows: its main text while it is numbered (serial,
// import or manual entry), else its attached text.
bool ItemText(std::string* text, bool* numbered) {
  *numbered = proMode != 0;
  if (*numbered) {
    int n = len1;
    if (n <= 0) n = static_cast<int>(strnlen(chMainCode, kMainCodeSize));
    if (n > kMainCodeSize) n = kMainCodeSize;
    text->assign(chMainCode, n);
    return true;
  }
  if (!externalH || !*externalH) return false;
  size_t n = static_cast<size_t>(GetHandleSize(externalH));
  const char* p = *externalH;
  while (n > 0 && p[n - 1] == 0) --n;  // trailing zero bytes are no text
  // A link to another item's text is expanded in a buffer with room to spare.
  std::vector<char> buffer(n + 1024, 0);
  std::memcpy(buffer.data(), p, n);
  LinkIteText(buffer.data(), buffer.size());
  text->assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
  return true;
}

// The text scale and font of a text item, and its text; false when it has none.
bool StartItemText(int item, std::string* text, bool* numbered) {
  ItemTextScale();
  SelectFont(item);
  return ItemText(text, numbered) && !text->empty();
}

}  // namespace

void QvEpsBarcodeAsText(const Rect& P) {
  ItemTextScale();
  SelectFont(-1);
  TextPositionAccurate(P.left * 100000, P.top * 100000);
  if (QUOrvel() == 0) DrawTextEPS(chMainCode, 0, len1 - 1);
}

void QvEpsTextItemText(const Rect& P, int item) {
  std::string text;
  bool numbered = false;
  if (!StartItemText(item, &text, &numbered)) return;
  const int w = MeasureTextInEPS2(text.data(), static_cast<int>(text.size()), customTeSize, fontBelow);
  if (w > P.right - P.left || (numbered && text.find('\r') != std::string::npos)) {
    epsTextBlock(P, text.c_str(), static_cast<short>(TEjust));
    return;
  }
  const int y = static_cast<int>(P.top - customTeSize * 1.2);
  if (TEjust == 0)
    TextPosition(P.left, y);
  else if (TEjust == 1)
    TextPosition(P.left + (P.right - P.left - w) / 2, y);
  else if (TEjust == -1)
    TextPosition(P.right - w, y);
  DrawTextEPS(text.data(), 0, static_cast<int>(text.size()) - 1);
}

void QvEpsPressItemText(const Rect& P, int item) {
  std::string text;
  bool numbered = false;
  if (!StartItemText(item, &text, &numbered)) return;
  TextPosition(P.left, P.bottom);
  DrawTextEPS(text.data(), 0, static_cast<int>(text.size()) - 1);
}
