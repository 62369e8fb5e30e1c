// The framework's string: the 255-character limit, the zero byte after the
// last character, 1-based positions and the replacing and appending rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/PortableViews.h"

using PortableViews::PortString;

namespace {

std::string S(const PortString& p) { return p.GetStdString(); }

// Both views agree: the length byte, and a zero right after the characters.
void ExpectWhole(const PortString& p) {
  // For a full string this is position 256, so the buffer needs 257 bytes: the length, 255
  // characters and the zero. The second check holds only for strings with no zero among their
  // characters.
  EXPECT_EQ(p[p.Length() + 1], 0);
  EXPECT_EQ(std::string(p.CStr()).size(), size_t(p.Length()));
}

TEST(PortStringTest, SourcesLongerThan255AreCutAndTheZeroByteFollows) {
  const std::string long300(300, 'q'), exact255(255, 'r');
  PortString a(long300.c_str()), b(exact255.c_str());
  EXPECT_EQ(a.Length(), 255);
  EXPECT_EQ(b.Length(), 255);
  ExpectWhole(a);
  ExpectWhole(b);
  // 254 characters leave room for one more, so only the 'a' of "abc" goes in, at position 255.
  PortString c(std::string(254, 'x').c_str());
  c.Append("abc");
  EXPECT_EQ(c.Length(), 255);
  EXPECT_EQ(c[255], 'a');
  ExpectWhole(c);
  PortString d("123");
  // The two strings go in front in the order given: 200 times 'f', then 's' from position 201. The
  // limit leaves room for 55 of the 100 's', and the "123" is pushed out.
  d.AddCharsAtStart(PortString(std::string(200, 'f').c_str()), PortString(std::string(100, 's').c_str()));
  EXPECT_EQ(d.Length(), 255);
  EXPECT_EQ(d[201], 's');
  ExpectWhole(d);
  // A length-prefixed source is taken with its length byte.
  const unsigned char pascal[] = {3, 'a', 'b', 'c', 'z'};
  // The first byte gives the length, so the 'z' after the third character is not taken and no zero
  // byte is needed.
  EXPECT_EQ(S(PortString(pascal)), "abc");
}

TEST(PortStringTest, ZeroTerminatedHelpers) {
  const struct {
    const char* text;
    size_t n;
  } cases[] = {{"", 5}, {"abc", 5}, {"abc", 3}, {"abcdef", 2}, {"abc", 0}};
  for (const auto& c : cases) {
    const size_t length = std::string(c.text).size();
    EXPECT_EQ(PortableViews::mystrlen(c.text), length) << c.text;
    char copy[16];
    std::memset(copy, '#', sizeof copy);
    // The count returned includes the zero byte: 4 for "abc".
    EXPECT_EQ(PortableViews::mystrcpy(copy, c.text), length + 1) << c.text;
    EXPECT_STREQ(copy, c.text);
    EXPECT_EQ(copy[length + 1], '#') << "nothing past the zero byte";
    std::memset(copy, '#', sizeof copy);
    const size_t k = std::min(c.n, length);
    // Returns the characters copied, the smaller of n and the length: 3 for "abc" with 5, 2 for
    // "abcdef" with 2. Unlike strncpy it does not pad with zeros up to n.
    EXPECT_EQ(PortableViews::mystrncpy(copy, c.text, c.n), k) << c.text << " " << c.n;
    EXPECT_EQ(std::string(copy, k), std::string(c.text, k));
    EXPECT_EQ(copy[k], '#') << "no zero byte is added";
  }
  // A string set from its own characters.
  PortString p("abcdef");
  // Source and destination are the same buffer here, so the assignment has to move the characters
  // correctly while they overlap.
  p = p.CStr() + 2;
  EXPECT_EQ(S(p), "cdef");
  ExpectWhole(p);
}

TEST(PortStringTest, PartsAndSearches) {
  PortString out;
  // A start past the last character gives an empty string; a count that is too large, as in the
  // next call, is cut to what is there.
  PortString("abc").Mid(4, 10, out);
  EXPECT_EQ(S(out), "");
  PortString("abcd").Mid(2, 10, out);
  EXPECT_EQ(S(out), "bcd");
  PortString("abcd").Left(2, out);
  EXPECT_EQ(S(out), "ab");
  PortString("abcd").Right(9, out);
  EXPECT_EQ(S(out), "abcd");
  uint8_t pos = 0;
  EXPECT_TRUE(PortString("abcde").FindSubString("cd", &pos));
  // The position found counts from 1, and it is written only on success: the 7 survives the failed
  // search.
  EXPECT_EQ(pos, 3);
  pos = 7;
  EXPECT_FALSE(PortString("abcde").FindSubString("x", &pos));
  EXPECT_EQ(pos, 7);
  PortString d("abcde");
  // Deleting counts from 0, unlike the searches: position 0 takes the 'a' and leaves "bcde", then
  // position 3 takes the 'e'.
  d.DeleteCharAtPos(0);
  d.DeleteCharAtPos(3);
  EXPECT_EQ(S(d), "bcd");
  ExpectWhole(d);
}

TEST(PortStringTest, ReplacingTheFirstOccurrence) {
  struct Case {
    const char *text, *find, *by, *result;
    bool found;
  } cases[] = {
      {"abc", "b", "xy", "axyc", true}, {"b", "b", "xy", "xy", true},   {"abc", "a", "", "bc", true},
      {"abc", "c", "zz", "abzz", true}, {"abab", "b", "-", "a-ab", true}, {"abc", "q", "z", "abc", false},
  };
  for (const Case& c : cases) {
    PortString s(c.text);
    // Only the first occurrence changes, so "abab" becomes "a-ab". The result tells whether there
    // was one; without a match the string stays as it was.
    EXPECT_EQ(s.ReplaceSubString(c.find, c.by), c.found) << c.text;
    EXPECT_EQ(S(s), c.result) << c.text;
  }
  PortString w("a b\tc d");
  w.RemoveWhiteSpace();
  EXPECT_EQ(S(w), "abc d");
}

TEST(PortStringTest, ComparingCountingAndUpperCasingTheFullLength) {
  EXPECT_TRUE(PortString("Abc").CaseBlindEqual("aBC"));
  EXPECT_FALSE(PortString("Abc") == PortString("aBC"));
  EXPECT_FALSE(PortString("ab") == PortString("abc"));
  std::string full(255, 'k');
  // Index 254 of the std::string is position 255 of the PortString, so the last character differs
  // from the rest and an operation that stops one short shows.
  full[254] = 'Z';
  PortString f(full.c_str()), g(full.c_str());
  EXPECT_EQ(f.CountCharsMatching('k'), 254);
  f.MakeUpper();
  EXPECT_EQ(f[1], 'K');
  EXPECT_EQ(f[255], 'Z');
  EXPECT_TRUE(f.CaseBlindEqual(g));
  EXPECT_FALSE(f == g);
  ExpectWhole(f);
  // Assignment from another string stops at an embedded zero.
  PortString e("abc");
  // Overwrites the 'b' while the length byte still says 3; the copy goes by the zero and gets one
  // character.
  e[2] = 0;
  PortString h;
  h = e;
  EXPECT_EQ(S(h), "a");
}

TEST(PortStringTest, ResolvingAfterAWrite) {
  PortString p("abcdef");
  // Writing the length byte alone leaves the zero after the old sixth character; resolving puts it
  // after the third. The write through CStr() below is the reverse case: the zero is right and the
  // length has to be brought up to date.
  p[0] = 3;
  p.ResolveAfterPascalWrite();
  EXPECT_EQ(S(p), "abc");
  ExpectWhole(p);
  std::snprintf(p.CStr(), 200, "%s", "wxyz12");
  p.ResolveAfterCWrite();
  EXPECT_EQ(S(p), "wxyz12");
}

}  // namespace
