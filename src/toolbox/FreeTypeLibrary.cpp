/*
 * Hands out FreeType's functions from one table that is loaded on demand.
 */
#include "toolbox/FreeTypeLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvFreeTypeFunctions, table, sLibrary, "libfreetype.so.6", QV_FREETYPE_FUNCTIONS)

}  // namespace

const QvFreeTypeFunctions& QvFreeType() {
  // Once state is positive, the loader is skipped.
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}

bool QvFreeTypeAvailable() { return QvLoadLazyLibrary(sLibrary); }
