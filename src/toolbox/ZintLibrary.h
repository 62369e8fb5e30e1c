// libzint, loaded when an Aztec, Code One or Micro QR symbol is first made
// (LazyLibrary.h).
#pragma once

#include <zint.h>

#include "toolbox/LazyLibrary.h"

#define QV_ZINT_FUNCTIONS(X) X(ZBarcode_Create) X(ZBarcode_Delete) X(ZBarcode_Encode) X(ZBarcode_Encode_Segs)

struct QvZintFunctions {
  QV_ZINT_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvZintFunctions& QvZint();
// Loads the library: false, with a message on standard error, when it
// cannot be loaded.
bool QvZintAvailable();
