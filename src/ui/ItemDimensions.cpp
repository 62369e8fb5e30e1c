// The four item-geometry fields of the options panel's dimensions tab:
// top, left, width and height of the selected item in the user's unit, as
// the item is drawn (turned by its orientation).
#include <algorithm>
#include <cmath>
#include <limits>

#include "label/LabelItems.h"
#include "label/Units.h"
#include "support/Strings.h"
#include "ui/Canvas.h"
#include "ui/Settings.h"

namespace {

constexpr int kTopField = 9;  // then left, width, height

// A field's length in whole points; the fallback when the field holds no
// number. Held to what a rectangle side can take.
short FieldPoints(int field, short fallback) {
  char text[255] = {};
  QvFieldText(TEBack3[field], text, sizeof text);
  Str255 number;
  c2pstrcpy(number, text);
  double value = 0;
  if (StringToDouble(&value, number) != 1 || !std::isfinite(value)) return fallback;
  // Truncated to whole points; the small allowance lets the six decimals a
  // field shows read back to the point they were written from.
  const double exact = convertFromMeas(value) / 10;
  const double points = std::trunc(exact + (exact < 0 ? -1e-4 : 1e-4));
  return short(std::clamp(points, double(std::numeric_limits<short>::min()),
                          double(std::numeric_limits<short>::max())));
}

short Side(int low, int size) {
  return short(std::clamp(low + size, int(std::numeric_limits<short>::min()), int(std::numeric_limits<short>::max())));
}

}  // namespace

void getitemdimensions() {
  Rect r = itRect;
  RotateRect(&r);
  const double points[4] = {double(r.top), double(r.left), double(r.right - r.left), double(r.bottom - r.top)};
  for (int k = 0; k < 4; ++k) {
    unsigned char number[81];
    DoubleToString(convertToMeas(points[k] * 10), number);  // empty when it cannot be written
    char text[81];
    p2cstrcpy(text, number);
    QvSetFieldText(TEBack3[kTopField + k], text);
  }
}

void setitemdimensions() {
  Rect shown = itRect;
  RotateRect(&shown);
  const short top = FieldPoints(kTopField, shown.top);
  const short left = FieldPoints(kTopField + 1, shown.left);
  // A negative size is taken as none, so the box never turns inside out.
  const short width = std::max<short>(0, FieldPoints(kTopField + 2, short(shown.right - shown.left)));
  const short height = std::max<short>(0, FieldPoints(kTopField + 3, short(shown.bottom - shown.top)));
  itRect = Rect{top, left, Side(top, height), Side(left, width)};
  UnRotateRect(&itRect);
  setItemRectSelItems();
}
