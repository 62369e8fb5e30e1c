// The Laetus pharmacode against zint's pharmacode, its mini and typed-bars
// forms, and the SICK code's base-2 bars; values outside their ranges are
// refused.
#include <gtest/gtest.h>

#include <string>

#include "Code128Kit.h"
#include "codes/Encoders.h"
#include "common/Messages.h"

using namespace qvtest;
using c128test::Encode;

namespace {

int EncodeWithAddOn(int c, int v, const std::string& data, const std::string& addOn, int withText = 0) {
  std::snprintf(chAddCode, kAddCodeSize, "%s", addOn.c_str());
  len2 = len22 = int(addOn.size());
  return Encode(c, v, data, withText);
}

// The bars of row 0 as 'N' (narrow) and 'W' (wide), read with the oracle's
// alphabet; every bar is followed by one space of the given width.
std::string Bars(int narrow, int wide, int space, bool laetusMini = false) {
  const LinearSymbol s = c128test::Symbol();
  if (s.rows.empty()) return "no row";
  std::string out;
  const ElementRow row = RowElements(s.rows[0], laetusMini);
  EXPECT_EQ(row.unknownBytes, 0);
  for (const Element& e : row.elements) {
    if (!e.bar) {
      EXPECT_EQ(e.width, space);
      continue;
    }
    out += e.width == narrow ? "N" : e.width == wide ? "W" : "?";
  }
  // No quiet zone: the row begins with a bar and ends with its space.
  EXPECT_TRUE(!row.elements.empty() && row.elements.front().bar && !row.elements.back().bar);
  return out;
}

std::string LaetusBars() { return Bars(1000, 3000, 2000); }

}  // namespace

TEST(Pharmacode, BarsEqualZint) {
  for (const char* value : {"3", "4", "7", "8", "10", "100", "1000", "12345", "65535", "65536", "131070"}) {
    SCOPED_TRACE(value);
    ASSERT_EQ(Encode(kCodeLaetus, kVarLaetusStandard, value), 0);
    const LinearSymbol s = c128test::Symbol();
    const ZintRun z = ZintDump("PHARMA", value);
    ASSERT_TRUE(z.ok) << z.error;
    EXPECT_EQ(DumpLikeZint({c128test::RowModules(s.rows[0], 1000)}), DumpText(z));
  }
}

TEST(Pharmacode, ValuesZintLacks) {
  struct Case {
    const char* value;
    const char* bars;
  } cases[] = {
      {"1", "N"},   {"2", "W"},   {"3", "NN"}, {"4", "NW"}, {"5", "WN"}, {"6", "WW"}, {"7", "NNN"},
      // The largest value: a narrow bar at the top position, wide bars below it.
      {"12582910", "NWWWWWWWWWWWWWWWWWWWWWW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(Encode(kCodeLaetus, kVarLaetusStandard, c.value), 0);
    EXPECT_EQ(LaetusBars(), c.bars);
  }
}

TEST(Pharmacode, MiniBarInputAddOnAndTransparentBackground) {
  // Laetus Mini: the same bars in its own elements (350, 1000, space 650).
  ASSERT_EQ(Encode(kCodeLaetus, kVarLaetusStandard, "12345"), 0);
  const std::string standard = LaetusBars();
  ASSERT_EQ(Encode(kCodeLaetus, kVarLaetusMini, "12345"), 0);
  EXPECT_EQ(Bars(350, 1000, 650, true), standard);

  // Typed bars narrow, wide, narrow: 4 + 4 + 1 = 9, and the text shows 9.
  ASSERT_EQ(Encode(kCodeLaetus, kVarLaetusBarInput, "010", 1), 0);
  EXPECT_EQ(LaetusBars(), "NWN");
  EXPECT_EQ(c128test::Symbol().text, "9");
  EXPECT_STREQ(chMainCode, "9");

  // Only the first group of the text is encoded.
  ASSERT_EQ(Encode(kCodeLaetus, kVarLaetusStandard, "1234 5678"), 0);
  const std::string first = LaetusBars();
  ASSERT_EQ(Encode(kCodeLaetus, kVarLaetusStandard, "1234"), 0);
  EXPECT_EQ(LaetusBars(), first);

  // An add-on of 3 writes a second pharmacode of two narrow bars in the row.
  ASSERT_EQ(EncodeWithAddOn(kCodeLaetus, kVarLaetusStandard, "6", "3"), 0);
  EXPECT_EQ(LaetusBars(), "WWNN");

  // Transparent over a strong second ink: the space before the last bar
  // widens ('/' for the standard form, '=' for the others).
  transpar_ent = 1;
  cyan22 = 61;
  ASSERT_EQ(Encode(kCodeLaetus, kVarLaetusStandard, "7"), 0);
  std::string row = c128test::Symbol().rows[0];
  EXPECT_EQ(row.substr(row.size() - 3), std::string("/") + char(184) + '|');
  EXPECT_EQ(glastbar, int(row.size()) - 2);
  ASSERT_EQ(Encode(kCodeLaetus, kVarLaetusMini, "7"), 0);
  row = c128test::Symbol().rows[0];
  EXPECT_EQ(row.substr(row.size() - 3), std::string("=") + char(190) + ':');
  cyan22 = 60;  // not strong enough
  ASSERT_EQ(Encode(kCodeLaetus, kVarLaetusStandard, "7"), 0);
  EXPECT_EQ(c128test::Symbol().rows[0].find('/'), std::string::npos);
}

TEST(Sick, BaseTwoBars) {
  struct Case {
    const char* value;
    const char* addOn;  // the first weight
    const char* bars;
  } cases[] = {
      {"64", "", "WNNNNNN"},
      {"65", "", "WNNNNNW"},
      {"1", "", "W"},
      {"32767", "", "WWWWWWWWWWWWWWW"},
      {"5", "64", "NNNNWNW"},
      {"5", "4", "WNW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(EncodeWithAddOn(kCodeSICK, 0, c.value, c.addOn, 1), 0);
    EXPECT_EQ(LaetusBars(), c.bars);
    EXPECT_EQ(c128test::Symbol().text, c.value);
  }
}

TEST(Pharmacode, RefusedValues) {
  struct Case {
    int code, variant;
    const char* data;
    const char* addOn;
  } cases[] = {
      {kCodeLaetus, kVarLaetusStandard, "0", ""},
      {kCodeLaetus, kVarLaetusStandard, "12582911", ""},
      {kCodeLaetus, kVarLaetusStandard, "99999999999999999999", ""},
      {kCodeLaetus, kVarLaetusStandard, "12a", ""},
      {kCodeLaetus, kVarLaetusStandard, " 12", ""},
      {kCodeLaetus, kVarLaetusMini, "-5", ""},
      {kCodeLaetus, kVarLaetusStandard, "12", "0"},
      {kCodeLaetus, kVarLaetusStandard, "12", "x"},
      {kCodeLaetus, kVarLaetusBarInput, "11111111111111111111111", ""},   // 2^24 - 2
      {kCodeLaetus, kVarLaetusBarInput, "010101010101010101010101", ""},  // 24 bars
      {kCodeSICK, 0, "0", ""},
      {kCodeSICK, 0, "32768", ""},
      {kCodeSICK, 0, "abc", ""},
      {kCodeSICK, 0, "12 3", ""},
      {kCodeSICK, 0, "5", "3"},      // not a power of two
      {kCodeSICK, 0, "9", "4"},      // 9 needs the weight 8
      {kCodeSICK, 0, "5", "32768"},  // above the top weight
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.data) + " / " + c.addOn);
    CaptureMessages();
    EXPECT_EQ(EncodeWithAddOn(c.code, c.variant, c.data, c.addOn), 1);
    EXPECT_EQ(cu_len, 0);
    EXPECT_EQ(Messages().size(), 1u);
  }
  // The largest typed bars that fit: one narrow bar, then wide ones.
  CaptureMessages();
  ASSERT_EQ(Encode(kCodeLaetus, kVarLaetusBarInput, "01111111111111111111111", 1), 0);
  EXPECT_STREQ(chMainCode, "12582910");
  EXPECT_TRUE(Messages().empty());
}
