// Mac Roman <-> UTF-8 against the C library's own MACINTOSH character set.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "toolbox/Fonts.h"

namespace {

std::string IconvMacToUtf8(unsigned char c) {
  iconv_t cd = iconv_open("UTF-8", "MACINTOSH");
  if (cd == iconv_t(-1)) return "<no iconv>";
  char in[1] = {char(c)};
  char out[8] = {};
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r == size_t(-1) ? "<fails>" : std::string(out, op);
}

TEST(MacRoman, EveryByteMatchesTheSystemTable) {
  for (int b = 0; b < 256; ++b) {
    // Two bytes where the C library's table differs from Apple's, which we
    // follow: 0xC6 is U+2206 increment (the C library: Greek capital delta)
    // and 0xF0 the Apple logo U+F8FF (the C library: another private-use
    // character).
    if (b == 0xC6 || b == 0xF0) continue;
    const unsigned char c = uint8_t(b);
    EXPECT_EQ(MacRomanToUtf8(&c, 1), IconvMacToUtf8(c)) << "byte " << b;
  }
  EXPECT_EQ(MacRomanToUnicode(0xC6), 0x2206u);
  EXPECT_EQ(MacRomanToUnicode(0xF0), 0xF8FFu);
  EXPECT_EQ(MacRomanToUnicode(0xDB), 0x20ACu);  // euro sign
  EXPECT_EQ(MacRomanToUnicode('A'), uint32_t('A'));
}

TEST(MacRoman, RoundTripOfAllBytes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  const std::string utf8 = MacRomanToUtf8(reinterpret_cast<const unsigned char*>(all.data()), all.size());
  EXPECT_EQ(Utf8ToMacRoman(utf8), all);
  // The zero-terminated form stops at the first zero byte.
  EXPECT_EQ(MacRomanToUtf8("caf\x8E \xAA"), "caf\xC3\xA9 \xE2\x84\xA2");
  EXPECT_EQ(MacRomanToUtf8(nullptr), "");
  EXPECT_EQ(MacRomanToUtf8(nullptr, 5), "");
}

TEST(MacRoman, UnmappableAndMalformedBecomeQuestionMarks) {
  struct Case {
    const char* utf8;
    const char* mac;
  } cases[] = {
      {"\xC4\x80", "?"},               // U+0100 has no Mac Roman form
      {"a\xF0\x9F\x98\x80z", "a?z"},   // a four-byte character
      {"\x80", "?"},                    // continuation byte alone
      {"x\xC3", "x?"},                  // cut-off sequence at the end
      {"\xC0\xAF", "??"},               // overlong '/'
      {"\xED\xA0\x80", "???"},          // surrogate
      {"\xE2\x84\xA2\xC3\xA9", "\xAA\x8E"},  // trade mark, e acute
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToMacRoman(c.utf8), c.mac) << c.utf8;
}

}  // namespace
