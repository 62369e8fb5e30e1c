/*
 * Loads Cairo on the first QvCairo call and hands out its functions.
 */
#include "toolbox/CairoLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvCairoFunctions, table, sCairo, "libcairo.so.2", QV_CAIRO_FUNCTIONS)

}  // namespace

const QvCairoFunctions& QvCairo() {
  if (sCairo.state <= 0) QvRequireLazyLibrary(sCairo);
  return table;
}
