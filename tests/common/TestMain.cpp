// Test entry: every test starts from the start values of the shared records.
#include <gtest/gtest.h>

#include "common/TestKit.h"

// Leak reports are off: the font and window libraries keep caches for the
// life of the process. Overruns and undefined behaviour stay fatal.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:abort_on_error=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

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
