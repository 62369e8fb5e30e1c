// ENCODERS NOT WRITTEN YET.
//
// The dispatcher's table is complete; the symbologies below get their
// encoders in later work. Until then each entry point says that it cannot
// make the symbol (a refusal, so that no empty symbol passes for a code) and
// returns with the element string empty (cu_len stays 0) and the texts
// untouched. Each later encoder removes its function from this file when it
// lands.
#include "codes/Encoders.h"

#include <cstring>

#include "state/Shared.h"
#include "codes/Codes.h"

namespace {

int notBuilt() {
  QvNoteRefusal("No symbol can be made for this code type yet; nothing was made.");
  QvReportRefusal();
  return 0;
}

}  // namespace


