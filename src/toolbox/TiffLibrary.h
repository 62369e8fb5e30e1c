// libtiff, loaded when a TIFF is first written or read (LazyLibrary.h).
#pragma once

#include <tiffio.h>

#include "toolbox/LazyLibrary.h"

#define QV_TIFF_FUNCTIONS(X) \
  X(TIFFClientOpen) X(TIFFClientOpenExt) X(TIFFClose) X(TIFFFlush) X(TIFFFlushData) \
  X(TIFFGetField) X(TIFFGetFieldDefaulted) X(TIFFOpen) X(TIFFOpenOptionsAlloc) \
  X(TIFFOpenOptionsFree) X(TIFFOpenOptionsSetErrorHandlerExtR) X(TIFFOpenOptionsSetWarningHandlerExtR) \
  X(TIFFReadRGBAImageOriented) X(TIFFReadScanline) X(TIFFScanlineSize) X(TIFFSetErrorHandler) X(TIFFSetField) \
  X(TIFFSetWarningHandler) X(TIFFWriteScanline)

struct QvTiffFunctions {
  QV_TIFF_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvTiffFunctions& QvTiff();
// Loads the library: false, with a message on standard error, when it
// cannot be loaded.
bool QvTiffAvailable();
