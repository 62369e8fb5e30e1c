// Test entry: every test starts from the start values of the shared records.
#include <gtest/gtest.h>

#include "common/TestKit.h"

// Leaks are reported and fatal, as overruns and undefined behaviour are;
// tests/lsan.supp names the system libraries' own caches, which are not.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=1"; }
extern "C" const char* __lsan_default_options() { return QV_LSAN_OPTIONS; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {
class ResetListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { qvtest::ResetAll(); }
  // What a test made and left, so that the leak check at exit sees only leaks.
  void OnTestEnd(const testing::TestInfo&) override { qvtest::ReleaseAll(); }
};
}  // namespace

int main(int argc, char** argv) {
  qvtest::UseHomeOfItsOwn();
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
  return RUN_ALL_TESTS();
}
