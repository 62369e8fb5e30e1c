// Helpers of the matrix code tests: set the texts as typed, encode through
// the dispatcher, read the matrix form of the element string back as module
// rows and decode it with zxing-cpp.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/TestKit.h"

namespace mxtest {

// The main text and its typed copy, byte for byte (Mac Roman, any byte but 0).
inline void SetData(const std::string& s) { qvtest::SetCodeText(s); }

// Encodes through the dispatcher; addOn is the option text (QR's level and
// version).
inline int Encode(int c, int v, const std::string& data, const std::string& addOn = "") {
  code = c;
  variation1 = v;
  std::snprintf(chAddCode, sizeof chAddCode, "%s", addOn.c_str());
  len2 = int(std::strlen(chAddCode));
  SetData(data);
  return QUOrvel();
}

// The element string's modules, rows bands x 4 (light rows pad the last band).
inline qvtest::GridRead Matrix() { return qvtest::ReadMatrix(chNum, cu_len); }

// The first rows of the grid, with the check that the rows after them, which
// only pad the last band, are light.
inline qvtest::ModuleGrid FirstRows(const qvtest::ModuleGrid& g, size_t rows) {
  qvtest::ModuleGrid head(g.begin(), g.begin() + std::min(rows, g.size()));
  for (size_t y = rows; y < g.size(); ++y) EXPECT_EQ(g[y].find('1'), std::string::npos) << "padding row " << y;
  return head;
}

// Reads the element string's symbol with zxing-cpp (4 pixels a module, a
// quiet zone of 4 modules).
inline qvtest::Decoded DecodeMatrix(const std::string& formats) {
  return qvtest::DecodeBitmap(qvtest::RenderGrid(Matrix().grid, 4, 1, 4), formats);
}

// Reads PDF417 module rows (one byte per module, or the three-row form from
// 'D') with zxing-cpp: 3 pixels a module, rows 3 modules high.
inline qvtest::Decoded DecodePdf417(bool threeRow = false) {
  const qvtest::GridRead g = threeRow ? qvtest::ReadThreeRow(chNum, cu_len, 'D') : qvtest::ReadModuleRows(chNum, cu_len);
  EXPECT_EQ(g.badBytes, 0);
  return qvtest::DecodeBitmap(qvtest::RenderGrid(g.grid, 3, 3, 4), "PDF417");
}

// The element string's module rows (';' light, 190 dark, one line a row:
// PDF417, MicroPDF417, DataBar and composite symbols).
inline qvtest::GridRead Rows() { return qvtest::ReadModuleRows(chNum, cu_len); }

// Both grids without their light borders, row for row.
inline void ExpectSameModules(const qvtest::ModuleGrid& ours, const qvtest::ModuleGrid& zint) {
  const qvtest::ModuleGrid a = qvtest::TrimGrid(ours), b = qvtest::TrimGrid(zint);
  ASSERT_EQ(a.size(), b.size());
  for (size_t y = 0; y < a.size(); ++y) EXPECT_EQ(a[y], b[y]) << "row " << y;
}

// Typed GS1 data in zint's bracketed form.
inline std::string Bracketed(std::string s) {
  for (char& c : s) c = c == '(' ? '[' : c == ')' ? ']' : c;
  return s;
}

}  // namespace mxtest
