// fontconfig, loaded when a font name is first looked up among the system's
// fonts (LazyLibrary.h); the application's own fonts are found without it.
#pragma once

#include <fontconfig/fontconfig.h>

#include "toolbox/LazyLibrary.h"

#define QV_FONTCONFIG_FUNCTIONS(X) \
  X(FcConfigAppFontAddDir) X(FcConfigReference) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontList) \
  X(FcFontMatch) X(FcFontSetDestroy) X(FcInit) X(FcNameParse) X(FcObjectSetBuild) X(FcObjectSetDestroy) \
  X(FcPatternAddBool) X(FcPatternAddString) X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternGetDouble) \
  X(FcPatternGetInteger) X(FcPatternGetString)

struct QvFontconfigFunctions {
  QV_FONTCONFIG_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvFontconfigFunctions& QvFontconfig();
// Loads the library: false, with a message on standard error, when it
// cannot be loaded.
bool QvFontconfigAvailable();
