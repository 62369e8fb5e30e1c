// Helpers of the Code 39, Code 93 and Codabar tests: a row read back by
// zxing-cpp, and a row's bars and spaces as narrow/wide or modules beside
// zint's dump of the same data.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code128Kit.h"
#include "common/Decode.h"
#include "common/Elements.h"

namespace lineartest {

// Row 0 of the element string.
inline std::string Row() {
  const qvtest::LinearSymbol s = c128test::Symbol();
  return s.rows.empty() ? std::string() : s.rows[0];
}

// The human-readable part of the element string.
inline std::string Text() { return c128test::Symbol().text; }

// Draws row 0 about three pixels to the narrowest element and reads it.
inline qvtest::Decoded DecodeRow(const std::string& formats, double narrowUm,
                                 const qvtest::DecodeOptions& options = {}) {
  const qvtest::ElementRow r = qvtest::RowElements(Row());
  EXPECT_EQ(r.unknownBytes, 0);
  const qvtest::Bitmap b = qvtest::RenderElements(r.elements, narrowUm / 3, 60, 60);
  return qvtest::DecodeBitmap(b, formats, options);
}

// Row 0 between its quiet zones as 'N' and 'W'.
inline std::string RowNarrowWide() {
  return qvtest::NarrowWide(qvtest::TrimQuietZones(qvtest::RowElements(Row()).elements));
}

// zint's symbol for the data as 'N' and 'W'.
inline std::string ZintNarrowWide(const std::string& symbology, const std::string& data,
                                  const std::vector<std::string>& extra = {}) {
  const qvtest::ZintRun z = qvtest::ZintDump(symbology, data, extra);
  EXPECT_TRUE(z.ok) << z.error;
  if (!z.ok || z.rows.empty()) return "";
  return qvtest::NarrowWide(qvtest::TrimQuietZones(qvtest::ModulesToElements(z.rows[0], 1)));
}

// zint's symbol for the data as a module string without its trailing padding.
inline std::string ZintModules(const std::string& symbology, const std::string& data) {
  const qvtest::ZintRun z = qvtest::ZintDump(symbology, data);
  EXPECT_TRUE(z.ok) << z.error;
  if (!z.ok || z.rows.empty()) return "";
  std::string m = z.rows[0];
  while (!m.empty() && m.back() == '0') m.pop_back();
  return m;
}

// The refusal of a character outside the symbology's set.
inline std::string Outside(const std::string& name, const std::string& shown, int position, const std::string& takes) {
  return name + " cannot encode the character " + shown + " (character " + std::to_string(position) +
         " of the data); it takes " + takes + ". No code was made.";
}

}  // namespace lineartest
