#include "toolbox/X11Library.h"

namespace {

QV_LAZY_LIBRARY(QvX11Functions, table, sLibrary, "libX11.so.6", QV_X11_FUNCTIONS)

}  // namespace

const QvX11Functions& QvX11() {
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}

bool QvX11Available() { return QvLoadLazyLibrary(sLibrary); }
