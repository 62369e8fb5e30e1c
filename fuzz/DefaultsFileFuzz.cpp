// The defaults file (and a custom code type's file, by the first byte): a
// file that is refused leaves every setting as it was; one that is taken
// gives settings that are written and read back again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzKit.h"
#include "app/Defaults.h"
#include "state/Shared.h"

namespace {

// Every setting the file holds, as the writer writes them.
std::string Settings(const std::string& path) {
  if (!SetAsDefault(path.c_str(), "Default", 0)) return "(not written)";
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

void Fail(const char* what) {
  std::fprintf(stderr, "DefaultsFile: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzkit::Reset();
  // A bar height, as the application always has one (start-up gives the
  // code type's): settings without one are not written.
  Hei = 26;
  const int custom = data[0] & 1;
  const std::string path = fuzzkit::WriteScratch("quorvel6e.def", data + 1, size - 1);
  const std::string snapshot = fuzzkit::WriteScratch("snapshot.def", nullptr, 0);
  const std::string before = Settings(snapshot);
  char name[256] = {};
  if (GetTheDefault(path.c_str(), name, custom) != kDefaultsRead) {
    if (Settings(snapshot) != before) Fail("a refused file changed the settings");
    return 0;
  }
  // (The hundredths of a size may come back one lower, as the format keeps
  // them truncated: the settings are read again, not compared.)
  Settings(snapshot);
  if (GetTheDefault(snapshot.c_str(), name, custom) != kDefaultsRead) Fail("settings taken from a file are written unreadable");
  return 0;
}
