/*
 * Binds librsvg at run time; both accessors share one library record.
 */
#include "toolbox/RsvgLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvRsvgFunctions, table, sLibrary, "librsvg-2.so.2", QV_RSVG_FUNCTIONS)

}  // namespace

const QvRsvgFunctions& QvRsvg() {
  // Once state is above zero, later calls skip straight to the table.
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}

bool QvRsvgAvailable() { return QvLoadLazyLibrary(sLibrary); }
