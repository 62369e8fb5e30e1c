// Serial numbers: stepping in the three bases, the decimal increment, the
// end of a run, padding, and the serial panel read into the run's texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/Shared.h"
#include "common/Messages.h"
#include "label/Batch.h"

namespace {

// One step; "" when the run is over.
std::string Step(const std::string& current, const std::string& end, const std::string& increment, int base) {
  char c[kSerialText] = {}, e[kSerialText] = {}, i[kSerialText] = {};
  std::strcpy(c, current.c_str());
  std::strcpy(e, end.c_str());
  std::strcpy(i, increment.c_str());
  SerialNo(nullptr, e, i, static_cast<int>(current.size()) - 1, base, c);
  EXPECT_EQ(std::string(e), end) << "the end value is given back";
  EXPECT_EQ(std::string(i), increment) << "the increment is given back";
  return c[0] ? std::string(c) : std::string();
}

}  // namespace

TEST(SerialNumbers, StepsInEachBase) {
  struct Case {
    int base;
    const char* current;
    const char* increment;
    const char* end;
    const char* next;  // "" ends the run
  } cases[] = {
      {0, "098", "001", "999", "099"},
      {0, "099", "001", "999", "100"},
      {0, "999", "001", "999", ""},   // overflow of the first digit
      {0, "005", "005", "010", "010"},  // the end itself is produced
      {0, "010", "005", "010", ""},
      {0, "005", "010", "999", "015"},
      {2, "0FF", "001", "FFF", "100"},
      {2, "009", "001", "FFF", "00A"},
      {2, "000", "010", "FFF", "010"},  // a decimal 10 adds sixteen
      {2, "FFF", "001", "FFF", ""},
      {1, "!#~", "001", "~~~", "!$!"},  // '~' wraps to '!' and carries
      {1, "!!!", "010", "~~~", "!\"!"},  // a decimal 10 adds ninety-four
      {1, "~~~", "001", "~~~", ""},
      {0, "0007", "0001", "0007", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Step(c.current, c.end, c.increment, c.base), c.next)
        << "base " << c.base << ": " << c.current << " + " << c.increment;
  }
}

TEST(SerialNumbers, PaddingAndHyphens) {
  char text[kSerialText] = "7";
  SetToLength(text, 1, 4);
  EXPECT_STREQ(text, "0007");
  std::strcpy(text, "123456");
  SetToLength(text, 6, 4);
  EXPECT_STREQ(text, "1234");
  std::strcpy(text, "9");
  SetToLength(text, 1, kSerialMaxWidth);
  EXPECT_EQ(std::strlen(text), size_t(kSerialMaxWidth));
  EXPECT_EQ(text[kSerialMaxWidth - 1], '9');

  char out[kSerialText];
  code = kCodeEAN13;
  EXPECT_EQ(GetAnyField("12-34", 5, out), 4);
  EXPECT_STREQ(out, "1234");
  EXPECT_EQ(globlen, 4);
  code = kCodeCode39;
  EXPECT_EQ(GetAnyField("12-34", 5, out), 5);
  EXPECT_STREQ(out, "12-34");
  // At most 254 characters are copied, whatever length is given.
  const std::string longText(400, '5');
  EXPECT_EQ(GetAnyField(longText.c_str(), 400, out), 254);
}

TEST(SerialNumbers, PanelGivesPaddedStartEndIncrementAndRepeat) {
  qvtest::CaptureMessages();
  code = kCodeEAN13;
  std::strcpy(chPrefix, "AB");
  std::strcpy(chSuffix, "Z");
  QvSetPanelFieldText(kPanelSerial, kSerLength, "7");
  QvSetPanelFieldText(kPanelSerial, kSerStart, "7");
  QvSetPanelFieldText(kPanelSerial, kSerEnd, "1-2");
  QvSetPanelFieldText(kPanelSerial, kSerIncrement, "5");
  QvSetPanelFieldText(kPanelSerial, kSerRepeat, "3");
  int length = 0;
  char start[kSerialText], end[kSerialText], increment[kSerialText], current[kSerialText];
  ASSERT_EQ(GetSerialText(&length, start, end, increment, current), 0);
  EXPECT_TRUE(qvtest::Messages().empty());
  EXPECT_EQ(length, 7);
  EXPECT_STREQ(start, "0007");
  EXPECT_STREQ(end, "0012");
  EXPECT_STREQ(increment, "0005");
  EXPECT_STREQ(current, "0007");
  EXPECT_EQ(numRepeat, 3);
  EXPECT_EQ(tempNumRepeat, 3);
  // The start field is also loaded as the code text.
  EXPECT_STREQ(chMainCode2, "7");

  // A start of "12|05" marks an add-on run: nothing is padded.
  QvSetPanelFieldText(kPanelSerial, kSerStart, "12|05");
  ASSERT_EQ(GetSerialText(&length, start, end, increment, current), 0);
  EXPECT_STREQ(current, "12|05");
  EXPECT_STREQ(end, "12");
}
