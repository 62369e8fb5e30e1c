/*
 * Loads qpdf on demand; QvQpdfAvailable lets a caller test for it before using QvQpdf.
 */
#include "toolbox/QpdfLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvQpdfFunctions, table, sLibrary, "libqpdf.so.29", QV_QPDF_FUNCTIONS)

}  // namespace

const QvQpdfFunctions& QvQpdf() {
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}

bool QvQpdfAvailable() { return QvLoadLazyLibrary(sLibrary); }
