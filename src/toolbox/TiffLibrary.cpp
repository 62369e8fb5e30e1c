/*
 * Both entry points share one library record, but only QvTiff insists on loading before returning
 * the table.
 */
#include "toolbox/TiffLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvTiffFunctions, table, sLibrary, "libtiff.so.6", QV_TIFF_FUNCTIONS)

}  // namespace

const QvTiffFunctions& QvTiff() {
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}

bool QvTiffAvailable() { return QvLoadLazyLibrary(sLibrary); }
