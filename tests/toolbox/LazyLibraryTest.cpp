// The lazy loader with a library of the test build's own (tests/toolbox/stub):
// a library that loads and has every function of its table; one that loads
// but lacks a function, whose table is never handed out (the caller gets
// "has no ..." and its fallback, or the program ends as the dynamic loader
// would end it, never a call through an empty slot); one that is not there.
// And the program itself with a fontconfig that has none of its functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "common/AppRun.h"
#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "toolbox/LazyLibrary.h"

extern "C" int qv_stub_present(int x);
extern "C" int qv_stub_missing(int x);  // the stub library has no such function

namespace lazystub {

#define QV_STUB_FUNCTIONS(X) X(qv_stub_present)
#define QV_STUB_AND_MISSING_FUNCTIONS(X) X(qv_stub_present) X(qv_stub_missing)

struct Present {
  QV_STUB_FUNCTIONS(QV_LAZY_POINTER)
};
struct PresentAndMissing {
  QV_STUB_AND_MISSING_FUNCTIONS(QV_LAZY_POINTER)
};

namespace whole {
QV_LAZY_LIBRARY(Present, table, sLibrary, QV_STUB_LIBRARY, QV_STUB_FUNCTIONS)
}
namespace lacking {
QV_LAZY_LIBRARY(PresentAndMissing, table, sLibrary, QV_STUB_LIBRARY, QV_STUB_AND_MISSING_FUNCTIONS)
// The accessor as every table of the program has it.
const PresentAndMissing& Functions() {
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}
}  // namespace lacking
namespace absent {
QV_LAZY_LIBRARY(Present, table, sLibrary, "libquorvel-no-such-library.so.7", QV_STUB_FUNCTIONS)
}

}  // namespace lazystub

namespace {

using namespace lazystub;

std::string Told(const std::function<bool()>& load, bool* result) {
  testing::internal::CaptureStderr();
  *result = load();
  return testing::internal::GetCapturedStderr();
}

TEST(LazyLibrary, AWholeLibraryLoadsOnceAndIsCalled) {
  bool loaded = false;
  EXPECT_EQ(Told([] { return QvLoadLazyLibrary(whole::sLibrary); }, &loaded), "");
  ASSERT_TRUE(loaded);
  ASSERT_NE(whole::table.qv_stub_present, nullptr);
  EXPECT_EQ(whole::table.qv_stub_present(41), 42);
  EXPECT_TRUE(QvLoadLazyLibrary(whole::sLibrary));
}

TEST(LazyLibrary, ALibraryLackingAFunctionIsNotTaken) {
  bool loaded = true;
  const std::string told = Told([] { return QvLoadLazyLibrary(lacking::sLibrary); }, &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(told, std::string("quorvel: ") + QV_STUB_LIBRARY + " has no qv_stub_missing\n");
  EXPECT_EQ(lacking::table.qv_stub_missing, nullptr);
  // Asked again: the same answer, told once.
  EXPECT_EQ(Told([] { return QvLoadLazyLibrary(lacking::sLibrary); }, &loaded), "");
  EXPECT_FALSE(loaded);
  // The accessor never hands out the table: the program ends with status
  // 127 before any call through it.
  EXPECT_EXIT(
      {
        lacking::sLibrary.state = 0;  // as a fresh process finds it
        std::exit(lacking::Functions().qv_stub_missing(1) == 2 ? 3 : 4);
      },
      testing::ExitedWithCode(127), "has no qv_stub_missing");
}

TEST(LazyLibrary, AMissingLibraryIsToldAndNotTaken) {
  bool loaded = true;
  const std::string told = Told([] { return QvLoadLazyLibrary(absent::sLibrary); }, &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(told.rfind("quorvel: libquorvel-no-such-library.so.7 cannot be loaded: ", 0), 0u) << told;
  EXPECT_EQ(absent::table.qv_stub_present, nullptr);
}

// A run whose font is not one of the program's nor of its packages looks it
// up through fontconfig; a fontconfig that lacks its functions is told and
// left alone, and the run draws the text in the fallback font.
TEST(LazyLibrary, ARunCarriesOnWithoutTheFunctionsOfItsLibrary) {
  const std::string out = qvtest::ScratchDir("lazy-fontconfig");
  const std::string eps = out + "/verdana.eps";
  qvtest::EnvironmentGuard env({"LD_LIBRARY_PATH"});
  setenv("LD_LIBRARY_PATH", QV_STUB_FONTCONFIG_DIR, 1);
  const qvtest::AppRun run = qvtest::RunApp({"--script",
                                             "{type:\"Code 128\", data:\"ABC\", options:\"Font Verdana\", saved:\"eps\", "
                                             "export:\"" + eps + "\"}",
                                             "--quit"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("libfontconfig.so.1 has no FcConfigAppFontAddDir"), std::string::npos) << run.errors;
  const std::string written = qvtest::ReadFile(eps);
  EXPECT_NE(written.find("%%Options: {type:\"Code 128\""), std::string::npos);
  EXPECT_NE(written.find("(A)"), std::string::npos);
}

}  // namespace
