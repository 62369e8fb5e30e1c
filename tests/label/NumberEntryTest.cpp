// A number typed into a field, split into its whole part and hundredths.
#include <gtest/gtest.h>

#include <cstring>

#include "label/NumberEntry.h"
#include "toolbox/Windows.h"

namespace {

// Positive and negative numbers with one and two decimals: the hundredths
// carry the number's sign and are those typed, so whole + hundredths / 100
// gives the number back (a baseline of -1.5 stays -1.5, not -1.49).
TEST(NumberEntry, WholeAndHundredthsOfTypedNumbers) {
  struct Case {
    const char* text;
    int whole, hundredths;
  };
  const Case cases[] = {
      {"1.5", 1, 50},     {"-1.5", -1, -50},   {"0.25", 0, 25},      {"-0.25", 0, -25},   {"12.34", 12, 34},
      {"-12.34", -12, -34}, {"12.345", 12, 35}, {"-12.345", -12, -35}, {"-0.1", 0, -10},  {"2", 2, 0},
      {"-2", -2, 0},      {"12.999", 12, 100}, {"-12.999", -12, -100}, {"", 0, 0},        {"-", 0, 0},
  };
  const Rect bounds{100, 100, 140, 300};
  WindowPtr window = NewCWindow(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\x06Number"), false,
                                plainDBox, kQvInFront, false, 0);
  ASSERT_NE(window, nullptr);
  SetPort(GetWindowPort(window));
  Rect r{0, 0, 20, 100};
  TEHandle te = TENew(&r, &r);
  ASSERT_NE(te, nullptr);
  for (const Case& c : cases) {
    TESetText(c.text, long(std::strlen(c.text)), te);
    int whole = 99, hundredths = 99;
    QvFieldNumber(te, &whole, &hundredths);
    EXPECT_EQ(whole, c.whole) << c.text;
    EXPECT_EQ(hundredths, c.hundredths) << c.text;
  }
  TEDispose(te);
  DisposeWindow(window);
}

}  // namespace
