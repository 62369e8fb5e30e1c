// Length-prefixed strings, number texts and the Mac Roman to Windows-1252
// conversion (checked against the C library's own character-set tables).
#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "support/Strings.h"

namespace {

std::string PText(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

TEST(Strings, NumbersAreWrittenWithPercentF) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.5, "0.500000"}, {-3, "-3.000000"}, {12.3456789, "12.345679"}, {-0.25, "-0.250000"}, {1e6, "1000000.000000"},
  };
  for (const Case& c : cases) {
    unsigned char p[81];
    EXPECT_EQ(DoubleToString(c.value, p), 0);
    EXPECT_EQ(PText(p), c.text);
    char z[80];
    EXPECT_EQ(DoubleToStringNew(c.value, z), 0);
    EXPECT_STREQ(z, c.text);
  }
  // 1e72 needs 79 characters and fits; 2e72 would need 80 and is refused.
  unsigned char p[81];
  EXPECT_EQ(DoubleToString(1e72, p), 0);
  EXPECT_EQ(p[0], 79);
  EXPECT_EQ(DoubleToString(2e72, p), -1);
  EXPECT_EQ(p[0], 0);
  char z[80] = "old";
  EXPECT_EQ(DoubleToStringNew(-1e75, z), -1);
  EXPECT_STREQ(z, "");
}

TEST(Strings, NumbersAreReadWithPercentLf) {
  struct Case {
    const char* text;
    int result;
    double value;  // what the number holds afterwards (it starts at 42)
  } cases[] = {
      {"12,5", 1, 12}, {"abc", 0, 42}, {" 7e2", 1, 700}, {"-0.25mm", 1, -0.25}, {"", -1, 42}, {"   ", -1, 42},
      {"+3.", 1, 3},
  };
  for (const Case& c : cases) {
    double v = 42;
    EXPECT_EQ(StringToDoubleNew(&v, c.text), c.result) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    unsigned char p[256];
    p[0] = static_cast<unsigned char>(std::strlen(c.text));
    std::memcpy(p + 1, c.text, p[0]);
    v = 42;
    EXPECT_EQ(StringToDouble(&v, p), c.result) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  // A full 255-character text is read without touching anything past it.
  unsigned char full[256];
  full[0] = 255;
  std::memset(full + 1, '9', 255);
  double v = 0;
  EXPECT_EQ(StringToDouble(&v, full), 1);
  EXPECT_GT(v, 1e254);
}

TEST(Strings, DecimalPointIsAFullStopInAnyLocale) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"};
  const std::string old = std::setlocale(LC_ALL, nullptr);
  const char* found = nullptr;
  for (const char* n : names) {
    if (std::setlocale(LC_ALL, n)) {
      found = n;
      break;
    }
  }
  ASSERT_NE(found, nullptr) << "no locale with a decimal comma is installed (Debian package locales-all)";
  unsigned char p[81];
  DoubleToString(2.5, p);
  double v = 0;
  const int read = StringToDoubleNew(&v, "2.75");
  std::setlocale(LC_ALL, old.c_str());
  EXPECT_EQ(PText(p), "2.500000") << found;
  EXPECT_EQ(read, 1);
  EXPECT_EQ(v, 2.75);
}

TEST(Strings, PstrcpyCopiesTheLengthByteAndItsCharacters) {
  for (int (*copy)(unsigned char*, const unsigned char*) : {pstrcpy, pstrcopy}) {
    unsigned char src[4] = {0, 'x', 'y', 'z'};
    unsigned char dst[5] = {9, 'a', 'b', 'c', 'd'};
    EXPECT_EQ(copy(dst, src), 0);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[1], 'a') << "only the length byte of an empty string is copied";
    src[0] = 3;
    copy(dst, src);
    EXPECT_EQ(PText(dst), "xyz");
    EXPECT_EQ(dst[4], 'd') << "nothing past the characters";
  }
}

TEST(Strings, Cpstrcat2AppendsCountBytesUpTo255) {
  unsigned char text[257] = {3, 'a', 'b', 'c'};
  cpstrcat2(text, "de\0fg", 4);
  EXPECT_EQ(text[0], 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text) + 1, 7), std::string("abcde\0f", 7)) << "count bytes, zeros too";
  cpstrcat2(text, "zzz", 0);
  cpstrcat2(text, "zzz", -1);
  EXPECT_EQ(text[0], 7);
  const std::string many(300, 'm');
  text[256] = '!';
  cpstrcat2(text, many.c_str(), int(many.size()));
  EXPECT_EQ(text[0], 255);
  EXPECT_EQ(text[255], 'm');
  EXPECT_EQ(text[256], '!') << "nothing past 255 characters";
}

// The published mapping, from the C library: Mac Roman to Windows-1252, or
// -1 when Windows-1252 has no such character.
int Published(unsigned char mac) {
  iconv_t cd = iconv_open("CP1252", "MACINTOSH");
  if (cd == iconv_t(-1)) return -2;
  char in[1] = {char(mac)};
  char out[4] = {};
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r == size_t(-1) || op - out != 1 ? -1 : static_cast<unsigned char>(out[0]);
}

TEST(Strings, MacRomanToWindowsFollowsThePublishedTableAndItsOwnRows) {
  // The system's own rows, then the bytes that stay although Windows has them.
  const int own[][2] = {{1, 208},   {2, 240},   {5, 138},   {6, 154},   {7, 221},   {8, 253},   {21, 189},
                        {22, 188},  {23, 185},  {24, 190},  {25, 179},  {26, 178},  {27, 166},  {28, 173},
                        {29, 215},  {184, 189}, {185, 188}, {186, 185}, {188, 190}, {189, 179}, {197, 222},
                        {198, 254}, {218, 240}, {219, 164}, {222, 178}, {223, 166}, {224, 208}, {254, 160}};
  const int kept[] = {225, 243, 246, 247, 248};
  int expected[256];
  for (int b = 0; b < 256; ++b) {
    const int published = b < 128 ? b : Published(static_cast<unsigned char>(b));
    ASSERT_NE(published, -2) << "iconv has no MACINTOSH or CP1252";
    expected[b] = published < 0 ? b : published;
  }
  // The C library reads 0xC6 as Greek capital delta, Apple as the increment
  // sign; neither is in Windows-1252, and both have a row of their own.
  for (const auto& row : own) expected[row[0]] = row[1];
  for (int b : kept) expected[b] = b;

  cu_len = 256;
  for (int b = 0; b < 256; ++b) chNum[b] = static_cast<unsigned char>(b);
  chNum[256] = 0x8E;  // beyond cu_len: untouched
  MACtoANSI();
  for (int b = 0; b < 256; ++b) EXPECT_EQ(chNum[b], expected[b]) << "Mac Roman byte " << b;
  EXPECT_EQ(chNum[256], 0x8E);
  EXPECT_EQ(expected[142], 233) << "e acute";
  EXPECT_EQ(expected[173], 173) << "not-equal sign has no Windows form";
  EXPECT_EQ(QvMacRomanToWindows(0xDB), 0x80) << "euro sign, before the row of its own";
}

}  // namespace
