#include "common/SheetFixture.h"

#include <gtest/gtest.h>

#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "label/Units.h"

namespace qvtest {

void ExpectSheetCodesDecode(const Bitmap& page, int dpi, const LabelLayout& sheet) {
  auto px = [dpi](double points) { return int(points * dpi / 72); };
  for (int column = 1; column <= 2; ++column)
    for (int row = 1; row <= 3; ++row) {
      int64_t left, top;
      QvLabelPosition(sheet, column, row, &left, &top);
      for (const SheetCode& c : kSheetCodes) {
        SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(row) + ", " + c.format);
        const double x = left / 10.0 + c.rect.left, y = top / 10.0 + c.rect.top;
        const Bitmap region = Crop(page, px(x - 4), px(y - 4), px(c.rect.right - c.rect.left + 8),
                                   px(c.rect.bottom - c.rect.top + 8));
        EXPECT_EQ(DecodeBitmap(region, c.format).text, c.decoded);
      }
    }
}

}  // namespace qvtest
