// Helpers of the Code 128 family tests: set the texts as typed, encode
// through the dispatcher, read rows back and decode them with zxing-cpp.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/TestKit.h"

namespace c128test {

// The main text and its typed copy, byte for byte (may hold any byte but 0).
inline void SetData(const std::string& s) { qvtest::SetCodeText(s); }

// Encodes through the dispatcher at 100 % with a low bar height.
inline int Encode(int c, int v, const std::string& data, int withText = 0) {
  code = c;
  variation1 = v;
  Siz = 100;
  Hei = 8;
  human = withText;
  SetData(data);
  return QUOrvel();
}

inline qvtest::LinearSymbol Symbol() { return qvtest::ReadLinear(chNum, cu_len); }

// A row's bars and spaces as modules of the given width, quiet zones cut.
inline std::string RowModules(const std::string& row, double moduleUm) {
  return qvtest::ElementsToModules(qvtest::TrimQuietZones(qvtest::RowElements(row).elements), moduleUm);
}

// Draws a row three pixels to the module and reads it.
inline qvtest::Decoded DecodeRow(const std::string& row, double moduleUm, const char* png = nullptr) {
  qvtest::ElementRow r = qvtest::RowElements(row);
  EXPECT_EQ(r.unknownBytes, 0);
  qvtest::Bitmap b = qvtest::RenderElements(r.elements, moduleUm / 3, 60, 40);
  if (png) qvtest::WritePng(b, qvtest::OutDir() + "/" + png);
  return qvtest::DecodeBitmap(b, "Code128");
}

// The first row of the element string, decoded.
inline qvtest::Decoded DecodeSymbol(double moduleUm = 330, const char* png = nullptr) {
  qvtest::LinearSymbol s = Symbol();
  if (s.rows.empty()) return {};
  return DecodeRow(s.rows[0], moduleUm, png);
}

inline std::vector<int> MainBytes() {
  std::vector<int> v;
  for (int i = 0; i < len1; ++i) v.push_back(static_cast<unsigned char>(chMainCode[i]));
  return v;
}

// Printable form of a byte string for failure messages.
inline std::string Show(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out.push_back(char(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace c128test
