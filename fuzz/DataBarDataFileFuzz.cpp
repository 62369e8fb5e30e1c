// The GS1 DataBar library's data-file input: any file read as the data of
// any symbology type must give an element string within its buffer, a
// refusal through errFlag and never a crash.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzKit.h"
#include "codes2d/DataBar.h"
#include "state/Shared.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: the symbology type (0 to 14, the refused ones included) and,
  // from its bit 4, the human-readable line; the rest is the data file.
  if (size < 1) return 0;
  fuzzkit::Reset();
  code = kCodeDataBar;
  human = (data[0] >> 4) & 1;
  DataBarParams prm;
  prm.symbolType = (data[0] & 15) % 15;
  prm.dataFromFile = 1;
  const std::string path = fuzzkit::WriteScratch("databar.txt", data + 1, size - 1);
  std::snprintf(prm.dataFileName, sizeof prm.dataFileName, "%s", path.c_str());
  errFlag = 0;
  QvDataBarEncode(&prm);
  if (cu_len < 0 || cu_len > kElementSize) __builtin_trap();
  if (std::strlen(chMainCode) >= sizeof chMainCode) __builtin_trap();
  return 0;
}
