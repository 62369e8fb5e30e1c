// The script-string parser: any bytes, as an event or the command line
// (everything may be set) and as the settings comment of an EPS (code
// settings only, escapes read), must end in settings or a message.
#include <cstdint>
#include <string>

#include "FuzzKit.h"
#include "app/ScriptStrings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the mode; the rest is the script, zero-ended as
  // every caller gives it.
  const int local = data[0] & 1;
  const std::string script(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzzkit::Reset();
  ConvertString(script.c_str(), local);
  return 0;
}
