#include "common/testkit.h"

#include <cstdlib>
#include <filesystem>

namespace qvtest {

void ResetAll() {}

std::string OutDir() {
  const char* env = std::getenv("QV_TEST_OUT");
  std::string dir = env && *env ? env : "test-out";
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace qvtest
