// The element alphabet against the oracle's own copy of the byte list, the
// bar drops, the left quiet zone and the row count of the row writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Elements.h"
#include "toolbox/Fonts.h"
#include "toolbox/Drawing.h"

using namespace qvtest;

TEST(Alphabet, EveryByteMatchesTheReference) {
  for (int laetusMini = 0; laetusMini <= 1; ++laetusMini) {
    code = laetusMini ? kCodeLaetus : kCodeEAN13;
    variation1 = laetusMini ? kVarLaetusMini : 0;
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(charToWidth(static_cast<unsigned char>(b)), OracleWidth(static_cast<unsigned char>(b), laetusMini))
          << "byte " << b << (laetusMini ? " (Laetus Mini)" : "");
  }
}

TEST(Alphabet, LaetusMiniNeedsBothTypeAndVariant) {
  struct Case {
    int code, variant;
    int w61, w202, w190;
  } cases[] = {
      {kCodeLaetus, kVarLaetusMini, -1000, 1000, 350},
      {kCodeLaetus, kVarLaetusStandard, -990, 990, 330},
      {kCodeEAN13, kVarLaetusMini, -990, 990, 330},  // variant 1 of another type
  };
  for (const auto& c : cases) {
    code = c.code;
    variation1 = c.variant;
    EXPECT_EQ(charToWidth(61), c.w61);
    EXPECT_EQ(charToWidth(202), c.w202);
    EXPECT_EQ(charToWidth(254), c.w202);
    EXPECT_EQ(charToWidth(190), c.w190);
    EXPECT_EQ(charToWidth(238), c.w190);
    EXPECT_EQ(charToWidth(193), c.w190);  // a narrowed 330 bar keeps the base width
  }
}

TEST(Alphabet, WidthStepsReadAsTheirBase) {
  const int bases[] = {130, 140, 150, 184, 190, 196, 202, 208, 214, 220, 227, 232, 238};
  for (int base : bases)
    for (int k = 1; k <= 5; ++k) {
      const int b = base + k;
      if (base == 227 && b >= 232) {
        EXPECT_EQ(charToWidth(static_cast<unsigned char>(b)), 1020) << b;  // 232 is a base of its own
      } else {
        EXPECT_EQ(charToWidth(static_cast<unsigned char>(b)), charToWidth(static_cast<unsigned char>(base)))
            << base << " + " << k;
      }
    }
  // Never shifted: 20 and 254 have no narrowed forms.
  EXPECT_EQ(charToWidth(21), 111);
  EXPECT_EQ(charToWidth(255), -4000);
  for (int b : {0, 13, int('A'), int('0'), int('5'), int('9')}) EXPECT_EQ(charToWidth(static_cast<unsigned char>(b)), 111);
}

namespace {

// A 72-dpi port, current while it lives, set in the bar font at 10 points.
struct BarFontPort {
  GrafPort port;
  bool open;
  BarFontPort() {
    const Rect bounds{0, 0, 20, 200};
    open = QvOpenPort(&port, bounds);
    SetPort(&port);
    TextFont(QvFontNumber("Quorvel"));
    TextSize(10);
  }
  ~BarFontPort() {
    SetPort(nullptr);
    if (open) QvClosePort(&port);
  }
};

}  // namespace

TEST(Alphabet, LeftQuietZone) {
  std::string row(10, char(160));
  row += std::string(3, ')');
  row += {char(130), char(128), char(130)};
  std::memcpy(chNum, row.data(), row.size());
  cu_len = int(row.size());
  EXPECT_EQ(getLeftMarginEPS(), 10900);

  // In pixels, set in the bar font at 10 points on a 72-dpi port: 10.9 mm is
  // about 30.9 points; whole-pixel advances may round each of the 13 bytes.
  BarFontPort port;
  ASSERT_TRUE(port.open);
  EXPECT_NEAR(getLeftMargin(), 10900 / 352.7778, 4);

  cu_len = 0;
  EXPECT_EQ(getLeftMarginEPS(), 0);
  EXPECT_EQ(getLeftMargin(), 0);
}

TEST(Alphabet, WholeElementStringWidth) {
  // MeasText: cu_len bytes of chNum in the current port's font (the bar
  // font at 10 points on a 72-dpi port, whose advances are the alphabet's
  // widths); the bytes after cu_len do not count.
  const std::string row = std::string(10, char(160)) + ")))" + std::string{char(130), char(128), char(130)} + "0000";
  std::memcpy(chNum, row.data(), row.size());
  cu_len = int(row.size()) - 4;
  double micrometres = 0;
  for (int i = 0; i < cu_len; ++i) micrometres += std::abs(charToWidth(chNum[i]));
  BarFontPort port;
  ASSERT_TRUE(port.open);
  MeasText();
  EXPECT_NEAR(TElen, micrometres / 352.7778, 4);
  EXPECT_GT(TElen, getLeftMargin());
  cu_len = 0;
  MeasText();
  EXPECT_EQ(TElen, 0);
}

TEST(Alphabet, GuardBarDrops) {
  code = kCodeEAN13;
  flushBars = 0;
  for (int a = 1; a <= 30; ++a) EXPECT_EQ(CheckDrop(a, 11), 0) << a;
  flushBars = 1;
  for (int a = 1; a <= 30; ++a) {
    const bool guard = a == 1 || a == 2 || a == 15 || a == 16 || a == 29 || a == 30;
    EXPECT_EQ(CheckDrop(a, 11), guard ? 5 : 0) << a;
  }
  variation1 = kVarEAN13Peacocks;  // the centre guard stays short
  EXPECT_EQ(CheckDrop(15, 11), 0);
  EXPECT_EQ(CheckDrop(29, 11), 5);
  variation1 = kVarTextBelowAddon;  // add-on bars of the text-below variants
  EXPECT_EQ(CheckDrop(31, 11), 0);
  EXPECT_EQ(CheckDrop(30, 11), 5);

  struct Case {
    int code, variant, bar;
    double drop;
  } cases[] = {
      {kCodeEAN8, 0, 11, 5},  {kCodeEAN8, 1, 11, 0},  {kCodeEAN8, 1, 21, 5},  {kCodeUPCA, 0, 4, 5},
      {kCodeUPCA, 0, 5, 0},   {kCodeUPCA, 255, 29, 0}, {kCodeUPCE, 0, 2, 5},  {kCodeUPCE, 0, 3, 0},
      {kCodeUPCE, 255, 17, 0}, {kCodeMS78, 0, 21, 5},  {kCodeMotherCare, 0, 15, 0}, {kCodeCode128, 0, 1, 0},
      {kCodePostnet, 0, 3, 11 * (3 - 1)},  // multi_line 1
      {kCodeRoyalMail, 0, 3, 11 * (4 - 1)},
  };
  multi_line = 1;
  for (const auto& c : cases) {
    code = c.code;
    variation1 = c.variant;
    EXPECT_EQ(CheckDrop(c.bar, 11), c.drop) << c.code << "/" << c.variant << " bar " << c.bar;
  }
  // A frame line above the text lifts every drop by gline.
  code = kCodeEAN13;
  variation1 = 0;
  line = 2;
  gline = 1.5;
  AboveHu = 1;
  EXPECT_EQ(CheckDrop(1, 11), 5 - 1.5);
  EXPECT_EQ(CheckDrop(3, 11), -1.5);
}

TEST(Alphabet, TopDrops) {
  struct Case {
    int code, variant, bar, b, drop;
  } cases[] = {
      {kCodeEAN13, 0, 30, 9, 0}, {kCodeEAN13, 0, 31, 9, 9}, {kCodeUPCE, 0, 17, 9, 0},
      {kCodeUPCE, 0, 18, 9, 9},  {kCodeGS1128, kVarGS1128Coupon, 1, 10, 13}, {kCodeGS1128, 0, 1, 10, 0},
      {kCodePostnet, 0, 1, 10, 10}, {kCodeRoyalMail, 0, 1, 10, 20}, {kCodeCode39, 0, 40, 10, 0},
  };
  multi_line = 1;
  for (const auto& c : cases) {
    code = c.code;
    variation1 = c.variant;
    EXPECT_EQ(CheckTopDrop(c.bar, c.b), c.drop) << c.code << " bar " << c.bar;
  }
}

namespace {

// Writes a small row 0 (quiet zone, bar, space, bar, quiet zone) and runs
// the row writer; returns the number of rows the oracle reads.
int rowsFor(int pitch, double siz, double hei) {
  Siz = siz;
  Hei = hei;
  cu_len = 0;
  const unsigned char row[] = {128, 128, 130, 128, 140, 128, 128};
  QvPutElements(row, sizeof row);
  Vector(pitch);
  LinearSymbol s = ReadLinear(chNum, cu_len);
  for (const auto& r : s.rows) EXPECT_EQ(r, std::string(row, row + sizeof row));
  EXPECT_TRUE(s.text.empty());
  return int(s.rows.size());
}

}  // namespace

TEST(RowWriter, RowCountForEachPitch) {
  code = kCodeCode39;
  for (int pitch : {kPitch20, kPitch10, kPitch5}) {
    for (double siz : {100.0, 50.0, 37.5}) {
      // One row height in millimetres: pitch micrometres at siz percent.
      const double row = pitch * siz / 100000.0;
      SCOPED_TRACE(testing::Message() << "pitch " << pitch << " size " << siz);
      EXPECT_EQ(rowsFor(pitch, siz, 0), 1);
      EXPECT_EQ(rowsFor(pitch, siz, 2 * row), 1);       // exactly two rows: no copy yet
      EXPECT_EQ(rowsFor(pitch, siz, 2 * row + 0.001), 2);
      EXPECT_EQ(rowsFor(pitch, siz, 3 * row), 3);       // an exact fit counts
      EXPECT_EQ(rowsFor(pitch, siz, 10 * row + 0.001), 10);
    }
  }
  // The worked example: pitch 3527 at 100 % and 15 mm gives four rows.
  EXPECT_EQ(rowsFor(kPitch10, 100, 15), 4);
}

TEST(RowWriter, LastBarAndBufferLimit) {
  code = kCodeCode39;
  EXPECT_EQ(rowsFor(kPitch20, 100, 1e9), kElementSize / 8);  // stops at whole rows
  EXPECT_LE(cu_len, kElementSize);
  EXPECT_EQ(cu_len % 8, 0);
  EXPECT_EQ(glastbar, 4);  // the 140 bar, before the two quiet-zone spaces

  // A row without bars has no last bar.
  glastbar = 7;
  cu_len = 0;
  QvPutElement(128);
  Vector(kPitch20);
  EXPECT_EQ(glastbar, 0);

  // Sizes that give no or negative row heights end at the buffer, not in a hang.
  for (double siz : {0.0, -50.0}) {
    EXPECT_GE(rowsFor(kPitch20, siz, 10), 1);
    EXPECT_LE(cu_len, kElementSize);
  }
}

TEST(RowWriter, ItfSixDropsTheLastCarriageReturn) {
  code = kCodeITF6NoCheck;
  EXPECT_EQ(rowsFor(kPitch5, 100, 10), 5);
  EXPECT_NE(chNum[cu_len - 1], 13);
  LinearSymbol s = ReadLinear(chNum, cu_len);
  EXPECT_TRUE(s.lastRowOpen);
}

TEST(RowWriter, BuilderBytesNeverPassTheBuffer) {
  cu_len = kElementSize - 2;
  const unsigned char p[] = {4, '1', '1', '1', '1', 0};
  ratio = 3;
  Maker(p);
  EXPECT_EQ(cu_len, kElementSize);
  Maker2(p);
  Humans1();
  EXPECT_EQ(cu_len, kElementSize);
}

TEST(Alphabet, BarFontAdvancesFollowTheAlphabet) {
  // The bar font is read by FreeType: at 10 points one micrometre of element
  // width is one micrometre of advance.
  const short font = QvFontNumber("Quorvel");
  ASSERT_FALSE(QvFontFile(font, normal).empty()) << "bar font not built";
  code = kCodeEAN13;
  for (int b = 0; b < 256; ++b) {
    const int w = charToWidth(static_cast<unsigned char>(b));
    if (w == 111) continue;
    const double um = QvCharAdvance(font, normal, 10, static_cast<unsigned char>(b), true) * 25400.0 / 72.0;
    EXPECT_NEAR(um, std::abs(w), 0.5) << "byte " << b;
  }
}
