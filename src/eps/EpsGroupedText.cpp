// The grouped human-readable line of the retail Code 128 variants in EPS,
// PostScript and PDF: four groups in two sizes, the second reversed in a box
// of the bar colour.
#include <cstring>

#include "state/Shared.h"
#include "eps/Glyphs.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"

namespace {

// The EPS form: fixed group offsets of 0, 24, 72 and 152 points from x
// (1/100 000 point, y upwards), the small groups 5 points higher, the second
// group white in a box of the bar colour that grows with the magnification.
void epsGroups(const char* text, int x, int y, double scale) {
  auto font = [] {
    const int size = static_cast<int>(gCtexsize * 1000000);
    SetAnyEpsFontP(size, size, fontBelow, -1);
  };
  auto run = [](const char* t, int first, int last, int px, int py) {
    TextPositionAccurate(px, py);
    DrawTextEPS(t, first, last);
  };
  doColour(3);
  SetDrawTxtSize(static_cast<int>(scale * 100));
  font();
  run(text, 0, 1, x, y + 500000);

  SetDrawTxtSize(static_cast<int>(scale * 180));
  doColour(3);
  const double m = Siz / 100;
  const long left = 24, top = static_cast<long>(-15 * m), right = static_cast<long>(40 * m + 25), bottom = 2;
  FillPostBox(static_cast<double>((x + 100000 * left) / 100000), static_cast<double>((y - 100000 * top) / 100000),
              static_cast<double>((x + 100000 * right) / 100000), static_cast<double>((y - 100000 * bottom) / 100000),
              0);
  pcolourwhite();
  font();
  run(text, 2, 5, x + 2400000, y);

  doColour(3);
  SetDrawTxtSize(static_cast<int>(180 * scale));
  font();
  run(text, 6, 13, x + 7200000, y);

  SetDrawTxtSize(static_cast<int>(100 * scale));
  font();
  run(text, 14, 17, x + 15200000, y + 500000);
}

}  // namespace

void QvEpsGroupedText(const char* text, int x, int y, double scale) {
  // The groups reach character 17: a shorter line is not drawn.
  if (text && strnlen(text, 18) == 18) epsGroups(text, x, y, scale);
}
