// The number formatter against the C library's printf in the "C" locale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "toolbox/Numbers.h"

namespace {

std::string Printf(const char* format, double v) {
  char text[512];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string Fixed(double v, int decimals) {
  char text[512];
  const int n = QvFormatFixed(text, sizeof text, v, decimals);
  EXPECT_EQ(n, int(std::strlen(text)));
  return text;
}

std::string General(double v) {
  char text[64];
  QvFormatGeneral(text, sizeof text, v);
  return text;
}

// Values where a formatter goes wrong: ties and near-ties at the last
// decimal, signs of zero, tiny negatives, carries, the edge of the exact
// fast path, huge magnitudes and the non-numbers.
const double kEdges[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, -2.5, 0.0000005, -0.0000005, 0.0000015,
                         0.00000049999, -0.0000001, 1e-300, -1e-300, 0.1, 0.125, 0.9999995, 9.9999995,
                         999999.9999995, 123456.7890125, 108.63937007874016, 74.43779527559055,
                         0x1p44 / 1e6, -0x1p44 / 1e6, 0x1p44 / 1e6 + 1, 17592186.0444165, 1e15, 1e22, -1e22,
                         1.7976931348623157e308, std::numeric_limits<double>::denorm_min(),
                         std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};

TEST(NumbersTest, FixedIsPrintfs) {
  for (double v : kEdges) {
    for (int d = 0; d <= 9; ++d) {
      const std::string format = "%." + std::to_string(d) + "f";
      EXPECT_EQ(Fixed(v, d), Printf(format.c_str(), v)) << v << " " << d;
    }
  }
  // Coordinates as the writers make them (whole 1/100 000 points), and
  // numbers of every magnitude and bit pattern.
  std::mt19937_64 random(17);
  for (int i = 0; i < 100000; ++i) {
    const double coordinate = double(int64_t(random() % 200000000) - 100000000) / 100000.0;
    ASSERT_EQ(Fixed(coordinate, 6), Printf("%f", coordinate));
    const double any = std::ldexp(double(random() >> 11), int(random() % 120) - 100) * (i % 2 ? -1 : 1);
    ASSERT_EQ(Fixed(any, 6), Printf("%f", any)) << any;
    ASSERT_EQ(Fixed(any, 2), Printf("%.2f", any)) << any;
  }
}

// Numbers whose scaled value lies just either side of a half, where the
// quick road must give way to the exact one, at every magnitude it takes;
// products as the bar writers make them (millimetres times 2.8346456); and
// the digits of a scaled whole number, against its decimal text.
TEST(NumbersTest, NearHalvesAndScaledDigits) {
  std::mt19937_64 random(29);
  for (int i = 0; i < 40000; ++i) {
    const double whole = std::ldexp(double(random() >> 11), -int(random() % 53));  // below 2^53 / 2^k
    for (double offset : {0.5, 0.4985, 0.4995, 0.499, 0.501, 0.5005, 0.5015, 0.502, 0.498}) {
      const int d = int(random() % 10);
      const double v = (std::floor(std::fmod(whole, 0x1p44)) + offset) / std::pow(10.0, d);
      const std::string format = "%." + std::to_string(d) + "f";
      ASSERT_EQ(Fixed(v, d), Printf(format.c_str(), v)) << v << " " << d;
      ASSERT_EQ(Fixed(-v, d), Printf(format.c_str(), -v)) << -v << " " << d;
    }
    const double bar = 2.8346456 * double(random() % 100000) / 100;
    ASSERT_EQ(Fixed(bar, 6), Printf("%f", bar)) << bar;
  }
  for (int i = 0; i < 20000; ++i) {
    const unsigned long long scaled = random() >> int(random() % 64);
    const int d = int(random() % 10);
    const bool minus = i % 3 == 0;
    std::string digits = std::to_string(scaled);
    if (d > 0) {
      if (digits.size() <= size_t(d)) digits.insert(0, size_t(d) + 1 - digits.size(), '0');
      digits.insert(digits.size() - size_t(d), ".");
    }
    char text[64];
    ASSERT_EQ(QvFormatScaled(text, sizeof text, scaled, minus, d), int(digits.size() + minus));
    ASSERT_EQ(std::string(text), (minus ? "-" : "") + digits);
  }
}

TEST(NumbersTest, GeneralIsPrintfs) {
  for (double v : kEdges) EXPECT_EQ(General(v), Printf("%g", v)) << v;
  std::mt19937_64 random(23);
  for (int i = 0; i < 20000; ++i) {
    const double any = std::ldexp(double(random() >> 11), int(random() % 160) - 120);
    ASSERT_EQ(General(any), Printf("%g", any)) << any;
  }
}

TEST(NumbersTest, Integers) {
  struct Case {
    long long value;
    int width;
    bool zeros;
    const char* text;
  } cases[] = {{0, 0, false, "0"},        {-7, 0, false, "-7"},    {42, 5, false, "   42"},
               {42, 5, true, "00042"},    {-42, 5, true, "-0042"}, {-42, 5, false, "  -42"},
               {123456, 3, true, "123456"}, {std::numeric_limits<long long>::min(), 0, false, "-9223372036854775808"}};
  for (const Case& c : cases) {
    char text[32];
    EXPECT_EQ(QvFormatInteger(text, sizeof text, c.value, c.width, c.zeros), int(std::strlen(c.text)));
    EXPECT_STREQ(text, c.text);
  }
}

TEST(NumbersTest, TextThatDoesNotFitLeavesTheAreaEmpty) {
  char small[6] = "xxxxx";
  EXPECT_EQ(QvFormatFixed(small, sizeof small, 1.5, 6), -1);  // "1.500000" needs 9 bytes
  EXPECT_STREQ(small, "");
  EXPECT_EQ(QvFormatFixed(small, sizeof small, 1e300, 6), -1);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(QvFormatInteger(small, sizeof small, 123456), -1);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(QvFormatInteger(small, sizeof small, -12, 6), -1);  // the NUL needs a seventh byte
  EXPECT_EQ(QvFormatInteger(small, sizeof small, 12345), 5);
  EXPECT_EQ(QvFormatGeneral(small, sizeof small, 1.25e-300), -1);
  EXPECT_EQ(QvFormatFixed(small, sizeof small, 1.25, 2), 4);
  EXPECT_STREQ(small, "1.25");
}

}  // namespace
