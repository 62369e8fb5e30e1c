// Codabar in its variants: read back by zxing-cpp with the start and stop
// letters, narrow and wide as zint draws the same characters, the library
// check digits and grouped lines, Film's wider gaps, and refusals.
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

constexpr double kNarrow = 1016;

int encodeCodabar(int variant, int check, const std::string& typed) {
  nCheck = check;
  return Encode(kCodeCodabar, variant, typed, 1);
}

}  // namespace

TEST(Codabar, VariantsReadAndMatchZint) {
  CaptureMessages();
  struct Case {
    int variant;
    int check;
    std::string typed;
    std::string decoded;  // with the start and stop letters
    std::string shown;
    std::string zint;     // zint's data for the same bars; empty for none
  } cases[] = {
      {kVarCodabarStandard, 1, "A40156B", "A40156B", "A40156B", "A40156B"},
      {kVarCodabarStandard, 1, "C12-34:56/78.90+$D", "C12-34:56/78.90+$D", "C12-34:56/78.90+$D",
       "C12-34:56/78.90+$D"},
      // T, N, * and E are the other names of A, B, C and D.
      {kVarCodabarStandard, 1, "T123N", "A123B", "T123N", "A123B"},
      {kVarCodabarStandard, 1, "*912E", "C912D", "*912E", "C912D"},
      // Dynix: check digit 7, A ... B added; the line grouped without them.
      {kVarCodabarStandard, 0, "1234567890123", "A12345678901237B", "1  2345  67890123  7", "A12345678901237B"},
      {kVarCodabarAmeritech, 1, "1234567890123", "A12345678901237B", "1  2345  67890123  7", "A12345678901237B"},
      {kVarCodabarAmeritech, 0, "123456", "A1234569B", "1  2345  69", "A1234569B"},
      {kVarCodabarMSI, 0, "123456", "B1234566A", "1  2345  66", "B1234566A"},
      {kVarCodabarFilm, 1, "A123B", "A123B", "A123B", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed + " variant " + std::to_string(c.variant) + " nCheck " + std::to_string(c.check));
    ASSERT_EQ(encodeCodabar(c.variant, c.check, c.typed), 0);
    EXPECT_EQ(Text(), c.shown);
    if (!c.zint.empty()) {
      EXPECT_EQ(RowNarrowWide(), ZintNarrowWide("CODABAR", c.zint));
    }
    // The typed text comes back, whatever the variant added.
    EXPECT_EQ(std::string(chMainCode), c.typed);
    EXPECT_EQ(len1, int(c.typed.size()));
    EXPECT_EQ(len11, int(c.typed.size()));
    DecodeOptions options;
    options.codabarStartStop = true;
    const Decoded d = DecodeRow("Codabar", kNarrow, options);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.decoded);
  }
  EXPECT_TRUE(Messages().empty());
}

// Seven elements of 1016 and 2540 micrometres and a narrow gap per
// character; Film adds a wide space and a 330 one behind every gap.
TEST(Codabar, ElementsAndFilmGaps) {
  ASSERT_EQ(encodeCodabar(kVarCodabarStandard, 1, "A1B"), 0);
  const std::string plain = Row();
  ASSERT_EQ(plain.size(), 3u * 8);
  const std::string one = "\x82\x80\x82\x80\x8C\x81\x82\x80";  // '1': 0000110, then the gap
  EXPECT_EQ(Show(plain.substr(8, 8)), Show(one));

  ASSERT_EQ(encodeCodabar(kVarCodabarFilm, 1, "A1B"), 0);
  const std::string film = Row();
  ASSERT_EQ(film.size(), 3u * 10) << Show(film);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Show(film.substr(size_t(k) * 10, 8)), Show(plain.substr(size_t(k) * 8, 8)));
    EXPECT_EQ(Show(film.substr(size_t(k) * 10 + 8, 2)), Show("\x81;"));
  }
}

TEST(Codabar, RefusesWhatItCannotEncode) {
  const std::string set = "digits, - $ : / . + and the start and stop letters A, B, C, D (or T, N, *, E)";
  const std::string ends =
      "Codabar data begins with a start letter and ends with a stop letter (A, B, C or D, or T, N, * or E), and has "
      "none between them.";
  const std::string library = "digits (the check digit and start and stop letters are added)";
  struct Refusal {
    int variant;
    int check;
    std::string typed;
    std::string says;
  } cases[] = {
      {kVarCodabarStandard, 1, "A40a56B", Outside("Codabar", "'a'", 4, set)},
      {kVarCodabarFilm, 1, "A40 56B", Outside("Codabar", "0x20", 4, set)},
      {kVarCodabarStandard, 1, "40156", ends},
      {kVarCodabarStandard, 1, "A12B34B", ends},
      {kVarCodabarStandard, 1, "A", ends},
      {kVarCodabarStandard, 0, "A40156B", Outside("The Codabar library codes", "'A'", 1, library)},
      {kVarCodabarMSI, 1, "12-34", Outside("The Codabar library codes", "'-'", 3, library)},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.typed);
    CaptureMessages();
    EXPECT_EQ(encodeCodabar(c.variant, c.check, c.typed), 1);
    EXPECT_EQ(cu_len, 0);
    EXPECT_EQ(inerror, 1);
    EXPECT_EQ(std::string(chMainCode), c.typed);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, c.says);
  }
}
