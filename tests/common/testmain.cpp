// Test entry: every test starts from the start values of the shared records.
#include <gtest/gtest.h>

#include "common/testkit.h"

namespace {
class ResetListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { qvtest::ResetAll(); }
};
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
  return RUN_ALL_TESTS();
}
