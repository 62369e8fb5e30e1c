// Code 93: module for module the same as zint's symbol with the check
// characters C and K, read back by zxing-cpp (which checks both), the
// shift characters typed as Mac Roman bytes, and refusals.
#include <gtest/gtest.h>

#include <string>

#include "LinearKit.h"
#include "codes/Encoders.h"
#include "common/Messages.h"

using namespace qvtest;
using namespace lineartest;
using c128test::Encode;
using c128test::Show;

namespace {

constexpr double kModule = 1000;

std::string rowModules() { return c128test::RowModules(Row(), kModule); }

int encode93(const std::string& typed, int check) {
  nCheck = check;
  return Encode(kCodeCode93, 0, typed, 1);
}

}  // namespace

TEST(Code93, ChecksMatchZintAndRead) {
  CaptureMessages();
  struct Case {
    std::string typed;
    std::string zintData;  // the same data as zint takes it
    std::string decoded;
  } cases[] = {
      {"TEST93", "TEST93", "TEST93"},
      {"A", "A", "A"},
      {"QUORVEL-93 $/+%", "QUORVEL-93 $/+%", "QUORVEL-93 $/+%"},
      // C is 43: the ($) shift character is the check character.
      {"1+", "1+", "1+"},
      // The C weights start again at the 21st character from the right, the
      // K weights at the 16th.
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"0123456789ABCDEF", "0123456789ABCDEF", "0123456789ABCDEF"},
      // The shift characters (+), (/) and (%) typed as Mac Roman bytes.
      {"H\xAD" "E\xAD" "L\xAD" "L\xAD" "O", "Hello", "Hello"},
      {"\xD6" "A\xD6" "Z", "!:", "!:"},
      {"\xB0" "F\xB0" "V", ";@", ";@"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.typed));
    ASSERT_EQ(encode93(c.typed, 0), 0);
    EXPECT_EQ(rowModules(), ZintModules("CODE93", c.zintData));
    // C and K are not shown; a shift character and its letter show as the
    // character a reader reads from them.
    EXPECT_EQ(Show(Text()), Show(c.decoded));
    EXPECT_EQ(Show(chMainCode), Show(c.typed));
    const Decoded d = DecodeRow("Code93", kModule);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.decoded);
  }
  EXPECT_TRUE(Messages().empty());
}

// TEST93 gets C = '+' and K = '6', drawn behind the data with the patterns
// of those characters.
TEST(Code93, CheckCharactersOfTest93) {
  auto pattern = [](const std::string& ch) {
    encode93(ch, 1);
    return rowModules().substr(9, 9);  // behind the start character
  };
  const std::string plus = pattern("+"), six = pattern("6");
  EXPECT_EQ(plus, "101110110");  // widths 1, 1, 3, 1, 2, 1
  ASSERT_EQ(encode93("TEST93", 0), 0);
  const std::string m = rowModules();
  ASSERT_EQ(m.size(), 9u * 9 + 10);  // start, six characters, C, K, stop and termination bar
  EXPECT_EQ(m.substr(9 + 6 * 9, 9), plus);
  EXPECT_EQ(m.substr(9 + 7 * 9, 9), six);
}

TEST(Code93, WithoutCheckCharacters) {
  for (const std::string data : {"TEST93", "ABCDEFGHIJKLMNOPQRSTUVWXY"}) {
    SCOPED_TRACE(data);
    ASSERT_EQ(encode93(data, 1), 0);
    // zint's symbol without its two check characters.
    std::string zint = ZintModules("CODE93", data);
    ASSERT_GT(zint.size(), 28u);
    zint.erase(zint.size() - 10 - 18, 18);
    EXPECT_EQ(rowModules(), zint);
    EXPECT_EQ(Text(), data);
  }
}

TEST(Code93, RefusesWhatItCannotEncode) {
  const std::string set =
      "digits, capital letters, blank, - . $ / + % and the shift characters typed as \xA2 \xB0 \xD6 \xAD";
  struct Refusal {
    std::string typed;
    std::string says;
  } cases[] = {
      {"abc", Outside("Code 93", "'a'", 1, set)},
      {"A*B", Outside("Code 93", "'*'", 2, set)},
      {"A\x01", Outside("Code 93", "0x01", 2, set)},
      {"A\x8E", Outside("Code 93", "'\x8E'", 2, set)},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(Show(c.typed));
    CaptureMessages();
    EXPECT_EQ(encode93(c.typed, 0), 1);
    EXPECT_EQ(cu_len, 0);
    EXPECT_EQ(inerror, 1);
    EXPECT_EQ(Show(chMainCode), Show(c.typed));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, c.says);
  }
}
