/*
 * Loads libpng on demand and hands out its table of function pointers.
 */
#include "toolbox/PngLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvPngFunctions, table, sLibrary, "libpng16.so.16", QV_PNG_FUNCTIONS)

}  // namespace

const QvPngFunctions& QvPng() {
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}
