// Helpers of the two-dimensional encoder tests: encode through the
// dispatcher or the builder, read the element string back as a module grid
// with the oracle, and decode it with zxing-cpp.
#pragma once

#include <string>

#include "codes/Code128Kit.h"
#include "common/Decode.h"
#include "common/Elements.h"

namespace kit2d {

// PDF417 module rows (one byte per module, or the three-row form from 'D')
// as a bitmap: 3 pixels to the module, rows 3 modules high.
inline qvtest::Decoded DecodePdf417(bool threeRow = false, const char* png = nullptr) {
  qvtest::GridRead g = threeRow ? qvtest::ReadThreeRow(chNum, cu_len, 'D') : qvtest::ReadModuleRows(chNum, cu_len);
  EXPECT_EQ(g.badBytes, 0);
  qvtest::Bitmap b = qvtest::RenderGrid(g.grid, 3, 3, 4);
  if (png) qvtest::WritePng(b, qvtest::OutDir() + "/" + png);
  return qvtest::DecodeBitmap(b, "PDF417");
}

// The matrix form as a bitmap: 4 pixels to the module, 2 modules of quiet zone.
inline qvtest::Decoded DecodeMatrix(const char* formats, const char* png = nullptr) {
  qvtest::GridRead g = qvtest::ReadMatrix(chNum, cu_len);
  EXPECT_EQ(g.badBytes, 0);
  qvtest::Bitmap b = qvtest::RenderGrid(g.grid, 4, 1, 2);
  if (png) qvtest::WritePng(b, qvtest::OutDir() + "/" + png);
  return qvtest::DecodeBitmap(b, formats);
}

}  // namespace kit2d
