// The settings comment of a reopened EPS: any file is read for its third
// "%%" comment and, when that is the settings comment, applied.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzKit.h"
#include "state/Shared.h"
#include "label/LayoutText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::Reset();
  const std::string path = fuzzkit::WriteScratch("reopened.eps", data, size);
  if (path.size() > 254) return 0;
  globFilS[0] = static_cast<unsigned char>(path.size());
  std::memcpy(globFilS + 1, path.data(), path.size());
  globFilS[path.size() + 1] = 0;
  GetSettingsFromEps();
  return 0;
}
