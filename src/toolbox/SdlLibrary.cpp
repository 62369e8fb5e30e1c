#include "toolbox/SdlLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvSdlFunctions, table, sSdl, "libSDL2-2.0.so.0", QV_SDL_FUNCTIONS)

}  // namespace

const QvSdlFunctions* QvSdlLoad() { return QvLoadLazyLibrary(sSdl) ? &table : nullptr; }

const QvSdlFunctions* QvSdlLoaded() { return sSdl.state > 0 ? &table : nullptr; }
