/*
 * Loads civetweb on demand; QvCivetweb insists on it, while QvCivetwebAvailable reports a failure
 * to its caller.
 */
#include "toolbox/CivetwebLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvCivetwebFunctions, table, sLibrary, "libcivetweb.so.1", QV_CIVETWEB_FUNCTIONS)

}  // namespace

const QvCivetwebFunctions& QvCivetweb() {
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}

bool QvCivetwebAvailable() { return QvLoadLazyLibrary(sLibrary); }
