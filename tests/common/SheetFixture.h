// The label sheet fixture tests/fixtures/label/sheet.lbl: 2 across and 3
// down on A4, 240 x 100 points a label (an extra gutter of 18 points after
// the first column), two codes and a frame on each label.
#pragma once

#include <string>

#include "common/Elements.h"
#include "state/Shared.h"

namespace qvtest {

struct SheetCode {
  int type;
  const char* data;
  double size;         // percent
  const char* format;  // zxing's name
  const char* decoded;
  Rect rect;           // points, in the label
};
inline const SheetCode kSheetCodes[] = {
    {kCodeEAN13, "590123412345", 100, "EAN-13", "5901234123457", {6, 8, 48, 128}},
    {kCodeCode128, "QV-128", 80, "Code128", "QV-128", {52, 8, 94, 200}},
};

inline std::string SheetFixturePath() { return std::string(QV_FIXTURES) + "/label/sheet.lbl"; }

// Every code of every label of the sheet decodes at its place on the page,
// rendered at dpi with the sheet's origin at the page's corner.
void ExpectSheetCodesDecode(const Bitmap& page, int dpi, const LabelLayout& sheet);

}  // namespace qvtest
