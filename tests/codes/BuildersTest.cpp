// The element builders: bytes per ratio and module size, and symbols built
// from published patterns that a real decoder must read; the plain
// human-readable lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Pascal.h"
#include "common/TestKit.h"

using namespace qvtest;

namespace {

// A length-prefixed, zero-terminated pattern string.
std::vector<unsigned char> pattern(const std::string& p) {
  std::vector<unsigned char> v;
  v.push_back(static_cast<unsigned char>(p.size()));
  v.insert(v.end(), p.begin(), p.end());
  v.push_back(0);
  return v;
}

std::vector<int> bytes() { return std::vector<int>(chNum, chNum + cu_len); }

std::vector<int> maker(const std::string& p) {
  cu_len = 0;
  Maker(pattern(p).data());
  return bytes();
}

std::vector<int> maker2(const std::string& p) {
  cu_len = 0;
  Maker2(pattern(p).data());
  return bytes();
}

}  // namespace

TEST(Builders, MakerWideElementsByRatio) {
  struct Case {
    int ratio;
    double siz;
    int bw;
    std::vector<int> bytes;  // for the pattern "1100": wide bar, wide space, narrow bar, narrow space
  } cases[] = {
      {3, 100, 0, {130, 130, 130, 128, 128, 128, 130, 128}},
      {3, 100, 2, {130, 130, 132, 128, 128, 128, 132, 128}},
      {5, 100, 1, {141, 129, 131, 128}},
      {0, 100, 0, {130, 130, 128, 128, 130, 128}},
      {2, 100, 3, {153, 125, 133, 128}},
      {-1, 100, 0, {130, 130, 130, 128, 128, 128, 130, 128}},
      {-1, 80, 0, {140, 129, 130, 128}},
      {-1, 50, 0, {130, 130, 128, 128, 130, 128}},
      {-1, 40, 0, {150, 125, 130, 128}},
      {-1, -10, 0, {130, 128}},  // no wide element at all
      {7, 100, 0, {130, 128}},
  };
  for (const auto& c : cases) {
    ratio = c.ratio;
    Siz = c.siz;
    BW = c.bw;
    EXPECT_EQ(maker("1100"), c.bytes) << "ratio " << c.ratio << " size " << c.siz;
  }
  // A character the builder does not know still takes its place.
  ratio = 3;
  BW = 0;
  EXPECT_EQ(maker("x0"), std::vector<int>({128}));
  EXPECT_EQ(maker("10"), std::vector<int>({130, 130, 130, 128}));
}

TEST(Builders, Maker2ModulesBySize) {
  struct Case {
    int code, bw;
    std::string p;
    std::vector<int> bytes;
  } cases[] = {
      {kCodeCode128, 0, "2131", {196, ';', 254, ';'}},
      {kCodeCode128, 2, "3412", {204, '?', 192, ';', ';'}},
      {kCodeMSBel, 0, "4231", {208, ';', ';', 202 + 0 == 202 ? 254 : 0, ';'}},
      {kCodeGS1128, 1, "1324", {191, '=', 197, '?'}},
      {kCodeCode93, 0, "2", {184, 184}},
      {kCodeCode93, 1, "4321", {184, 184, 184, 185, '/', 184, 185, '{'}},
      {kCodeTelepen, 0, "1234", {184, '|', 184, 184, 184, 255}},
      {kCodeCode93, 0, "5x1", {184}},  // unknown widths take their place
  };
  for (const auto& c : cases) {
    code = c.code;
    BW = c.bw;
    EXPECT_EQ(maker2(c.p), c.bytes) << c.code << " " << c.p;
  }
}

namespace {

// Code 39 characters as five bars and four spaces, '1' wide, and the gap.
const char* code39(char c) {
  switch (c) {
    case '0': return "0001101000";
    case '1': return "1001000010";
    case '2': return "0011000010";
    case '3': return "1011000000";
    case 'A': return "1000010010";
    case 'B': return "0010010010";
    case 'C': return "1010010000";
    case '*': return "0100101000";
    default: return "";
  }
}

// Reads the element string back and decodes its last bar row.
Decoded decodeLinear(const std::string& formats, const char* png = nullptr) {
  LinearSymbol s = ReadLinear(chNum, cu_len);
  if (s.rows.empty()) return {};
  ElementRow r = RowElements(s.rows.back());
  EXPECT_EQ(r.unknownBytes, 0);
  Bitmap b = RenderElements(r.elements, 40, 120, 400);
  if (png) WritePng(b, OutDir() + "/" + png);
  return DecodeBitmap(b, formats);
}

}  // namespace

TEST(Builders, Code39FromThePublishedPatternsDecodes) {
  code = kCodeCode39;
  Hei = 15;
  struct Case {
    int ratio;
    double siz;
  } cases[] = {{3, 100}, {5, 100}, {0, 100}, {2, 100}, {-1, 90}, {-1, 30}};
  for (const auto& c : cases) {
    ratio = c.ratio;
    Siz = c.siz;
    for (int bw : {0, 3}) {
      BW = bw;
      cu_len = 0;
      for (int i = 0; i < 10; ++i) QvPutElement(128);
      for (char ch : std::string("*A1B02C3*")) Maker(pattern(code39(ch)).data());
      for (int i = 0; i < 10; ++i) QvPutElement(128);
      Vector(kPitch20);
      Decoded d = decodeLinear("Code39", c.ratio == 3 && bw == 0 ? "builders_code39.png" : nullptr);
      ASSERT_TRUE(d.ok) << "ratio " << c.ratio << " size " << c.siz;
      EXPECT_EQ(d.text, "A1B02C3");
      LinearSymbol s = ReadLinear(chNum, cu_len);
      std::string nw = NarrowWide(TrimQuietZones(RowElements(s.rows[0]).elements));
      EXPECT_EQ(nw.substr(0, 9), "NWNNWNWNN");  // the start character
    }
  }
}

TEST(Builders, Code128FromZintModulesDecodes) {
  ZintRun z = ZintDump("CODE128", "Quorvel-42");
  ASSERT_TRUE(z.ok) << z.error;
  std::string modules = z.rows[0].substr(0, z.rows[0].find_last_of('1') + 1);
  std::string widths;  // the run lengths are the module pattern
  for (const Element& e : ModulesToElements(modules, 1)) widths.push_back(char('0' + e.width));
  Hei = 20;
  Siz = 100;
  for (int c : {kCodeCode128, kCodeCode93}) {  // 330 µm and 1000 µm modules
    for (int bw : {0, 2}) {
      code = c;
      BW = bw;
      cu_len = 0;
      for (int i = 0; i < 10; ++i) QvPutElement(c == kCodeCode128 ? '=' : '/');
      // The builder takes at most 255 pattern characters: feed it per symbol character.
      for (size_t i = 0; i < widths.size(); i += 6) Maker2(pattern(widths.substr(i, 6)).data());
      for (int i = 0; i < 10; ++i) QvPutElement(c == kCodeCode128 ? '=' : '/');
      Vector(kPitch20);
      LinearSymbol s = ReadLinear(chNum, cu_len);
      const double module = c == kCodeCode128 ? 330 : 1000;
      EXPECT_EQ(ElementsToModules(TrimQuietZones(RowElements(s.rows[0]).elements), module), modules);
      Decoded d = decodeLinear("Code128");
      ASSERT_TRUE(d.ok) << c << " bw " << bw;
      EXPECT_EQ(d.text, "Quorvel-42");
    }
  }
}

namespace {

void setTexts(const char* main, const char* typed, const char* add = "") {
  std::snprintf(chMainCode, sizeof chMainCode, "%s", main);
  std::snprintf(chMainCode2, sizeof chMainCode2, "%s", typed);
  std::snprintf(chAddCode2, sizeof chAddCode2, "%s", add);
  len1 = int(std::strlen(chMainCode));
  len11 = int(std::strlen(chMainCode2));
  len22 = int(std::strlen(chAddCode2));
}

std::string humans() {
  cu_len = 0;
  Humans1();
  return std::string(reinterpret_cast<const char*>(chNum), size_t(cu_len));
}

}  // namespace

TEST(HumanReadable, PlainLines) {
  struct Case {
    int code, variant;
    const char* main;
    std::string line;
  } cases[] = {
      {kCodeCode39, 0, "ABC123", "ABC123"},
      {kCodeCode39, kVarCode39SS, "ABC", "*ABC*"},
      {kCodeCode39, kVarCode39PortugesePharma, "1234567", "*1234567*"},
      {kCodeCode39, kVarCode39DutchPharma, "1234567X", "*1234567X*"},  // len1 shortened below
      {kCodeMSI, kVarMSIBelgian, "123456", "1234-56"},
      {kCodePlessey, 1, "12345678", "123 456 78"},
      {kCodePlessey, 0, "12345678", "12345678"},
      {kCodeRoyalMail, kVarKIX, "AB12", "AB12"},
      {kCodeRoyalMail, kVarRoyalMail, "AB12", "AB12"},
  };
  for (const auto& c : cases) {
    code = c.code;
    variation1 = c.variant;
    setTexts(c.main, c.main);
    if (c.variant == kVarCode39DutchPharma && c.code == kCodeCode39) --len1;  // the check character stays hidden
    if (c.code == kCodeRoyalMail && c.variant == kVarKIX) --len1;             // KIX shows one more
    EXPECT_EQ(humans(), c.line) << c.code << "/" << c.variant;
  }
}

TEST(HumanReadable, Code128BracketsInTheBarFont) {
  code = kCodeCode128;
  setTexts("x", "(01)123");
  qvtest::SetPascal(fontBelow, "Helvetica");
  EXPECT_EQ(humans(), "(01)123");
  std::memcpy(fontBelow, barFont, sizeof(Str255));
  EXPECT_EQ(humans(), ">01<123");
}

TEST(HumanReadable, ItfGaps) {
  code = kCodeITF;
  nCheck = 0;
  background = 0;
  struct Case {
    int variant, space;
    const char* typed;
    const char* add;
    std::string line;
  } cases[] = {
      {0, 0, "1234567", "", "1?2?3?4?5?6?7?0"},
      // Three gaps after the third digit; the group gaps after the eighth
      // character come even when it is the last.
      {0, 1, "1234567", "", "1?2?3???4?5?6?7?0??"},
      {kVarITFIKEA, 0, "1234567", "", "123-456-70"},
      {kVarITF3551, 1, "1234567", "", "123??45670??"},
      {kVarITF12551, 0, "1234567", "", "1?23?45670?"},
      {kVarITFSpace, 0, "1234567", "", "1234567 0"},
      {1, 0, "123", "", std::string("\x81") + "1?2?3?4"},
      {0, 0, "123", "ABC", std::string(1, char('B' + 196 - 256)) + "1?2?3?4" + char('C' + 196 - 256)},
  };
  for (const auto& c : cases) {
    variation1 = c.variant;
    chSpace = c.space;
    // The encoder left the data with its check digit; the typed copy is bare.
    std::string main = std::string(c.typed) + (std::strlen(c.typed) == 7 ? "0" : "4");
    setTexts(main.c_str(), c.typed, c.add);
    EXPECT_EQ(humans(), c.line) << "variant " << c.variant;
  }
  // Serial numbers keep the encoded text as it is.
  background = 1;
  variation1 = 0;
  chSpace = 0;
  setTexts("12", "99");
  EXPECT_EQ(humans(), "1?2");
}

TEST(HumanReadable, RetailLines) {
  code = kCodeMSBel;
  setTexts("x", "1234567890123456789");
  // Retail check: even positions weigh 3, odd 1: 3*(1+3+5+7+9+1+3+5+7+9) + (2+4+6+8+0+2+4+6+8) = 190.
  EXPECT_EQ(humans(), "=12345678901234567890");
  EXPECT_EQ(len11, 19);

  code = kCodeMSShoe;
  auto bold = [](const char* digits) {
    std::string s;
    for (const char* p = digits; *p; ++p) s.push_back(char(*p + 126));
    return s;
  };
  struct Case {
    int variation;
    const char* typed;
    std::string line;
  } cases[] = {
      {0, "1234567891", "L======" + bold("2345") + "==" + bold("6789") + "======L"},
      {1, "1234567892", "===R===" + bold("2345") + "==" + bold("6789") + "===R===" },
      {2, "1234567891", "T======" + bold("2345") + "==" + bold("6789") + "======T"},
      {3, "1234567895", "=======" + bold("2345") + "==" + bold("6789") + "=======" },
  };
  for (const auto& c : cases) {
    variation = c.variation;
    setTexts("x", c.typed);
    // Characters 5 to len11 - 3 of the typed copy: the last two are not shown.
    std::string expected = c.line;
    EXPECT_EQ(humans(), expected.replace(expected.find(bold("6789")), 4, bold("678"))) << c.variation;
  }
}

TEST(HumanReadable, DataBarLine) {
  code = kCodeDataBar;
  setTexts("0950110153000123", "x");  // more than 13 digits: cut, then the check digit
  EXPECT_EQ(humans(), "(01)09501101530003");
  EXPECT_STREQ(chMainCode, "09501101530003");
}
