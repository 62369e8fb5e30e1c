/*
 * Fills one table with the font subsetter's functions and hands callers its address.
 */
#include "toolbox/HarfBuzzLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvHarfBuzzFunctions, table, sLibrary, "libharfbuzz-subset.so.0", QV_HARFBUZZ_FUNCTIONS)

}  // namespace

const QvHarfBuzzFunctions* QvHarfBuzz() { return QvLoadLazyLibrary(sLibrary) ? &table : nullptr; }
