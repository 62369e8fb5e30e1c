// The grouped human-readable line of the retail Code 128 variants: four
// groups in two sizes, the second reversed in a dark box.
#include <cstring>

#include "state/Shared.h"
#include "eps/EpsText.h"
#include "render/Render.h"

namespace {

void groupSize(int mode, int n, double scale) {
  if (mode == 2)
    TextSizeGC(short(int(n * scale)), n);
  else
    TextSize(short(n));
  TextFace(normal);
}

void spaces(int n) {
  for (int i = 0; i < n; ++i) DrawChar(' ');
}

}  // namespace

void DrawMS128Text(const char* text, int /*length*/, int mode, int x, int y, double scale) {
  if (mode != 0 && mode != 2) {
    QvEpsGroupedText(text, x, y, scale);
    return;
  }
  Point pen;
  MoveTo(short(x), short(y - 6));
  groupSize(mode, 10, scale);
  DrawText(text, 0, 2);
  spaces(4);
  groupSize(mode, 18, scale);
  BackColor(blackColor);
  GetPen(&pen);
  MoveTo(pen.h, short(y - 2));
  Rect box;
  if (mode == 2)
    SetRect(&box, short(int(x + 20 * scale)), short(int(y - 18 * scale)), short(int(x + 63 * scale)), short(y));
  else
    SetRect(&box, short(x + 20), short(y - 18), short(x + 63), short(y));
  EraseRect(&box);
  ForeColor(whiteColor);
  DrawText(text, 2, 4);
  BackColor(whiteColor);
  ForeColor(blackColor);
  spaces(3);
  groupSize(mode, 18, scale);
  DrawText(text, 6, 8);
  spaces(3);
  GetPen(&pen);
  MoveTo(pen.h, short(y - 6));
  groupSize(mode, 10, scale);
  DrawText(text, 14, 4);
}
