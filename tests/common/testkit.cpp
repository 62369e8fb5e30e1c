/*
 * Puts the shared state back to its start values and supplies the folder for test output, taken
 * from QV_TEST_OUT or, when unset or empty, from QV_TEST_OUT_DIR.
 */
#include "common/testkit.h"

#include <cstdlib>
#include <filesystem>

#include "app/Shared.h"
#include "codes/Codes.h"
#include "support/Support.h"
#include "toolbox/Menus.h"

namespace qvtest {

void ResetAll() {
  QvResetSharedRecords();
  QvDefaultMessageHooks();
  QvResetMessagesRaised();
  QvResetMainFields();
  QvResetSupport();
  QvResetMenus();
}

std::string OutDir() {
  const char* env = std::getenv("QV_TEST_OUT");
  std::string dir = env && *env ? env : QV_TEST_OUT_DIR;
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace qvtest
