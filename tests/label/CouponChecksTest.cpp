// The coupon field checks: the data they compose is what zint's GS1 syntax
// check takes as AI 8110 coupon data; each wrong field is told by its own
// message, the first one only.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/Decode.h"
#include "common/Messages.h"
#include "label/CouponChecks.h"

namespace {

using Fields = std::array<std::string, kCouponCheckFields>;

// A coupon with the primary purchase only.
Fields Primary() {
  Fields f{};
  f[1] = "0614141";  // company prefix
  f[2] = "123456";   // offer code
  f[3] = "50";       // save value
  f[4] = "1";        // primary purchase requirement
  f[5] = "0";        // its code
  f[6] = "123";      // family code
  return f;
}

int Verify(const Fields& f, std::string* out) {
  const char* p[kCouponCheckFields];
  for (int i = 0; i < kCouponCheckFields; ++i) p[i] = f[size_t(i)].c_str();
  char buffer[256];
  const int r = verifycoupon(p, buffer, sizeof buffer);
  *out = buffer;
  return r;
}

}  // namespace

TEST(CouponChecks, ComposedDataIsCouponDataForZint) {
  Fields second = Primary();
  second[7] = "1";         // rules: primary and second
  second[8] = "2";         // requirement
  second[9] = "0";         // its code
  second[10] = "456";      // family
  second[11] = "061414";   // a 6-digit prefix: length digit 0
  Fields dated = Primary();
  dated[16] = "261231";    // expiry
  dated[17] = "260101";    // start
  const struct {
    const char* what;
    Fields fields;
    const char* data;
  } kCases[] = {
      {"primary", Primary(), "10614141123456250110123"},
      {"second purchase", second, "10614141123456250110123111204560061414"},
      {"dates", dated, "1061414112345625011012332612314260101"},
  };
  for (const auto& c : kCases) {
    std::string data;
    EXPECT_EQ(Verify(c.fields, &data), 1) << c.what;
    EXPECT_EQ(data, c.data) << c.what;
    const qvtest::ZintRun z = qvtest::ZintDump("DBAR_EXP", "[8110]" + data, {"--gs1"});
    EXPECT_TRUE(z.ok) << c.what << ": " << z.error;
    EXPECT_EQ(z.error, "") << c.what;
  }
}

TEST(CouponChecks, TheFirstWrongFieldIsTold) {
  qvtest::CaptureMessages();
  struct Case {
    const char* what;
    int field;
    std::string value;
    const char* message;  // nullptr: passes
  };
  const Case kCases[] = {
      {"short prefix", 1, "06141", "You need at least 6 digits in your Company Prefix"},
      {"short offer", 2, "12345", "You need 6 digits in your Offer Code"},
      {"no save value", 3, "", "You need less then 5 digits and more than 0 in your Save value"},
      {"long save value", 3, "123456", "You need less then 5 digits and more than 0 in your Save value"},
      {"no requirement code", 5, "", "You need to choose a Primary Purchase Requirement code"},
      {"short family", 6, "12", "You need 3 digits in your primary purchase Family Code"},
      {"short expiry", 16, "2612", "You need 6 digits in your expiry date"},
      {"short start", 17, "2601", "You need 6 digits in your start date"},
      // A second purchase with one of its five fields empty is left out
      // unchecked.
      {"second left out", 10, "1", nullptr},
  };
  for (const Case& c : kCases) {
    Fields f = Primary();
    f[size_t(c.field)] = c.value;
    if (c.field == 10) f[8] = "";  // and its requirement empty
    const size_t before = qvtest::Messages().size();
    std::string data;
    EXPECT_EQ(Verify(f, &data), c.message ? 0 : 1) << c.what;
    if (!c.message) {
      EXPECT_EQ(qvtest::Messages().size(), before) << c.what;
      EXPECT_EQ(data, "10614141123456250110123") << c.what;
      continue;
    }
    ASSERT_EQ(qvtest::Messages().size(), before + 1) << c.what;
    EXPECT_EQ(qvtest::Messages().back().text, c.message) << c.what;
  }
}

TEST(CouponChecks, SeventyCharactersAtMost) {
  qvtest::CaptureMessages();
  // 23 characters of the primary purchase, then a serial number "5" plus
  // its length character: 70 and 71 characters.
  for (const int serial : {45, 46}) {
    Fields f = Primary();
    f[18] = std::string(size_t(serial), '1');
    std::string data;
    EXPECT_EQ(Verify(f, &data), serial == 45 ? 1 : 0) << serial;
    EXPECT_EQ(data.size(), size_t(serial + 25)) << serial;
  }
  EXPECT_EQ(qvtest::Messages().back().text, "You need less than 70 characters in the whole code");
  std::string out;
  EXPECT_STREQ(strcatlen(out, "123456789012"), "123456789012");
  EXPECT_EQ(out, "<123456789012");
}
