// The number writers of the document stream against the C library's printf
// ("%f"), the text every coordinate was written with before: whole units of
// 1/100 000 point over a wide sweep (signs, carries at every digit, the
// edges of the short and long roads) and real numbers of every magnitude.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "EpsKit.h"
#include "common/TestKit.h"
#include "eps/Eps.h"

using namespace qvtest;

namespace {

std::string Printf(const char* format, double a, double b) {
  char text[1024];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

std::vector<long> UnitCases() {
  std::vector<long> units;
  for (long v = -300000; v <= 300000; ++v) units.push_back(v);
  // Around each power of ten (the whole points gain a digit), the end of the
  // short road (1000 points) and of the road from the units' digits.
  for (long ten = 1000000; ten > 0 && ten <= 100000000000000000L; ten *= 10)
    for (long d = -3; d <= 3; ++d) {
      units.push_back(ten + d);
      units.push_back(-ten + d);
    }
  for (long v : {100000000L - 1, 100000000L, 100000000L + 1, 100000000000000L - 1, 100000000000000L,
                 100000000000000L + 1, LONG_MAX, LONG_MIN + 1, LONG_MIN})
    for (long s : {1L, -1L}) units.push_back(v == LONG_MIN ? v : v * s);
  std::mt19937_64 random(42);
  for (int i = 0; i < 100000; ++i) {
    units.push_back(long(random() % 2000000000) - 1000000000);     // within 10 000 points
    units.push_back(static_cast<long>(random() >> int(random() % 63)) * (i % 2 ? 1 : -1));  // any size
  }
  return units;
}

TEST(PointWriter, WritesWhatPrintfWrites) {
  ResetAll();
  const std::vector<long> units = UnitCases();
  const std::string written = Capture([&] {
    for (size_t i = 0; i + 1 < units.size(); i += 2) QvEpsPoints(&units[i], 2, " l\r");
    const long curve[6] = {1, -2, 300000, -400000, 99999, -100001};
    QvEpsPoints(curve, 6, " c\r");
  });
  std::string expected;
  for (size_t i = 0; i + 1 < units.size(); i += 2)
    expected += Printf("%f %f l\r", double(units[i]) / 100000.0, double(units[i + 1]) / 100000.0);
  expected += "0.000010 -0.000020 3.000000 -4.000000 0.999990 -1.000010 c\r";
  ASSERT_EQ(written.size(), expected.size());
  // The first line that differs, rather than two texts of megabytes.
  const std::vector<std::string> got = Lines(written), want = Lines(expected);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i;
}

TEST(PointWriter, RealsWriteWhatPrintfWrites) {
  ResetAll();
  std::vector<double> values = {0.0, -0.0, 0.0000005, -0.0000005, 0.0000015, 2.5e-7, -1e-9, 0.9999995,
                                74.43779527559055, 108.63937007874016, 1e15, -1e22, 1.7976931348623157e308,
                                HUGE_VAL, -HUGE_VAL, NAN};
  std::mt19937_64 random(7);
  for (int i = 0; i < 60000; ++i) {
    values.push_back(double(int64_t(random() % 2000000000) - 1000000000) / 1000000.0);  // six decimals exactly
    values.push_back(std::ldexp(double(random() >> 11), int(random() % 100) - 80) * (i % 2 ? -1 : 1));
  }
  if (values.size() % 2) values.push_back(1);
  const std::string written = Capture([&] {
    for (size_t i = 0; i < values.size(); i += 2) QvEpsReals(&values[i], 2, " L\r");
  });
  std::string expected;
  // PostScript has no words for infinities and NaNs: they are written as 0.
  auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
  for (size_t i = 0; i < values.size(); i += 2)
    expected += Printf("%f %f L\r", finite(values[i]), finite(values[i + 1]));
  const std::vector<std::string> got = Lines(written), want = Lines(expected);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i;
}

}  // namespace
