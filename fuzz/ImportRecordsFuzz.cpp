// Import records: any file read record by record in any import mode, each
// record then filling a merge template, must give bounded
// fields and reach the end of the file.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzKit.h"
#include "state/Shared.h"
#include "label/Batch.h"
#include "label/ImportData.h"
#include "toolbox/Files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: the import mode (0 to 4); byte 1: the length of the merge
  // template that follows; the rest is the import file.
  if (size < 2) return 0;
  fuzzkit::Reset();
  impoMode = data[0] % 5;
  size_t templLength = std::min<size_t>(data[1], size - 2);
  unsigned char templ[257] = {};
  templ[0] = static_cast<unsigned char>(templLength);
  std::memcpy(templ + 1, data + 2, templLength);
  const uint8_t* file = data + 2 + templLength;
  const size_t fileSize = size - 2 - templLength;

  const std::string path = fuzzkit::WriteScratch("records.txt", file, fileSize);
  if (QvOpenFile(path, 0, 0, fsRdPerm, &vimportRef) != noErr) return 0;
  // Every record takes at least one byte of the file, so a run that reads
  // more records than the file has bytes is stuck.
  for (size_t records = 0; records <= fileSize + 1; ++records) {
    const int ended = GetImportItems();
    for (int f = 0; f < kImportFields; ++f) {
      if (strnlen(importItems[f], kImportFieldMax + 1) > kImportFieldMax) __builtin_trap();
    }
    char built[1024];
    GetImportBuilt(built, sizeof built, reinterpret_cast<const char*>(templ));
    if (ended) {
      QvImportForget(vimportRef);
      FSClose(vimportRef);
      vimportRef = 0;
      return 0;
    }
  }
  __builtin_trap();  // the reader never reached the end of the file
}
