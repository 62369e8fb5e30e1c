/*
 * Holds the lazily loaded fontconfig function table and the two ways to it, one requiring the
 * library, one testing for it.
 */
#include "toolbox/FontconfigLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvFontconfigFunctions, table, sLibrary, "libfontconfig.so.1", QV_FONTCONFIG_FUNCTIONS)

}  // namespace

const QvFontconfigFunctions& QvFontconfig() {
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}

bool QvFontconfigAvailable() { return QvLoadLazyLibrary(sLibrary); }
