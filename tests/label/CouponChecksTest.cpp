// The coupon field checks: the data they compose is what zint's GS1 syntax
// check takes as AI 8110 coupon data (a Data Matrix holds even the longest,
// 70 characters); each wrong field is told by its own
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
  // The serial number's length digit counts from 6; data field 9 is four
  // one-digit codes.
  Fields serial6 = Primary(), serial15 = Primary();
  serial6[18] = "123456";
  serial15[18] = "123456789012345";
  Fields field9 = Primary();
  field9[19] = "0";  // save value code
  field9[20] = "1";  // applies to the first qualifying item
  field9[21] = "0";  // store coupon flag
  field9[22] = "1";  // don't multiply
  Fields all = second;
  all[16] = "261231";
  all[17] = "260101";
  all[18] = "98765432";
  for (int i = 19; i <= 22; ++i) all[size_t(i)] = field9[size_t(i)];
  const struct {
    const char* what;
    Fields fields;
    const char* data;
  } kCases[] = {
      {"primary", Primary(), "10614141123456250110123"},
      {"second purchase", second, "10614141123456250110123111204560061414"},
      {"dates", dated, "1061414112345625011012332612314260101"},
      {"serial of 6", serial6, "1061414112345625011012350123456"},
      {"serial of 15", serial15, "1061414112345625011012359123456789012345"},
      {"data field 9", field9, "1061414112345625011012390101"},
      {"every field", all, "10614141123456250110123111204560061414326123142601015298765432" "90101"},
  };
  for (const auto& c : kCases) {
    std::string data;
    EXPECT_EQ(Verify(c.fields, &data), 1) << c.what;
    EXPECT_EQ(data, c.data) << c.what;
    const qvtest::ZintRun z = qvtest::ZintDump("DATAMATRIX", "[8110]" + data, {"--gs1"});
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
      {"short serial", 18, "12345", "You need 6 to 15 digits in your Serial Number"},
      {"long serial", 18, "1234567890123456", "You need 6 to 15 digits in your Serial Number"},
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

TEST(CouponChecks, DataField9TakesOneDigitPerCode) {
  qvtest::CaptureMessages();
  for (int code = 0; code < 4; ++code) {
    Fields f = Primary();
    for (int i = 19; i <= 22; ++i) f[size_t(i)] = "1";
    f[size_t(19 + code)] = "10";
    std::string data;
    EXPECT_EQ(Verify(f, &data), 0) << code;
    EXPECT_EQ(qvtest::Messages().back().text, "You need one digit in each code of Optional Data Field 9") << code;
  }
  // One of the four empty: the field is left out, unchecked.
  Fields f = Primary();
  f[19] = "10";
  f[20] = f[21] = "1";
  std::string data;
  EXPECT_EQ(Verify(f, &data), 1);
  EXPECT_EQ(data, "10614141123456250110123");
}

TEST(CouponChecks, SeventyCharactersAtMost) {
  qvtest::CaptureMessages();
  // 57 characters of a coupon with a second purchase, both dates and data
  // field 9, and a serial number "5", its length digit and 11 or 12
  // digits: 70 and 71 characters.
  for (const int serial : {11, 12}) {
    Fields f = Primary();
    f[7] = "1";
    f[8] = "2";
    f[9] = "0";
    f[10] = "456";
    f[11] = "061414";
    f[16] = "261231";
    f[17] = "260101";
    f[18] = std::string(size_t(serial), '7');
    for (int i = 19; i <= 22; ++i) f[size_t(i)] = "0";
    std::string data;
    EXPECT_EQ(Verify(f, &data), serial == 11 ? 1 : 0) << serial;
    EXPECT_EQ(data.size(), size_t(serial + 59)) << serial;
    if (serial == 11) {
      const qvtest::ZintRun z = qvtest::ZintDump("DATAMATRIX", "[8110]" + data, {"--gs1"});
      EXPECT_TRUE(z.ok && z.error.empty()) << z.error;
    }
  }
  EXPECT_EQ(qvtest::Messages().back().text, "You need less than 70 characters in the whole code");
  std::string out;
  EXPECT_STREQ(strcatlen(out, "123456789012"), "123456789012");
  EXPECT_EQ(out, "<123456789012");
}
