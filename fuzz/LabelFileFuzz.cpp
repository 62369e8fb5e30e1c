// The label file reader: any bytes are read as a label file; a file that is
// taken is written back, read again and every item loaded into the settings.
#include <cstdint>
#include <vector>

#include "FuzzKit.h"
#include "state/Shared.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::Reset();
  if (QvLoadLabelFileBytes(std::vector<uint8_t>(data, data + size), nullptr)) {
    const std::vector<uint8_t> again = QvLabelFileBytes();
    if (!QvLoadLabelFileBytes(again, nullptr) || QvLabelFileBytes() != again) __builtin_trap();
    for (int n = 0; n <= labelBack.topItem; ++n) getItemData(n);
  }
  killLabelItems();
  return 0;
}
