/*
 * Loads SDL2 at the first QvSdlLoad and hands out one shared function table; the other two
 * functions never trigger loading themselves.
 */
#include "toolbox/SdlLibrary.h"

#include <dlfcn.h>

namespace {

QV_LAZY_LIBRARY(QvSdlFunctions, table, sSdl, "libSDL2-2.0.so.0", QV_SDL_FUNCTIONS)

}  // namespace

const QvSdlFunctions* QvSdlLoad() { return QvLoadLazyLibrary(sSdl) ? &table : nullptr; }

const QvSdlFunctions* QvSdlLoaded() { return sSdl.state > 0 ? &table : nullptr; }

void* QvSdlSymbol(const char* name) { return sSdl.state > 0 && name ? dlsym(sSdl.handle, name) : nullptr; }
