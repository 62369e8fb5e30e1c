#include "toolbox/SdlLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

QvSdlFunctions sFunctions;
int sState = 0;  // 0 not tried, 1 loaded, -1 failed

}  // namespace

const QvSdlFunctions* QvSdlLoad() {
  if (sState == 0) {
    sState = -1;
    // Never closed: SDL stays for the life of the process.
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      std::fprintf(stderr, "quorvel: SDL2 cannot be loaded: %s\n", dlerror());
      return nullptr;
    }
    bool all = true;
#define QV_SDL_LOOK_UP(name)                                                       \
  sFunctions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));    \
  if (!sFunctions.name) {                                                          \
    std::fprintf(stderr, "quorvel: SDL2 has no %s\n", #name);                     \
    all = false;                                                                   \
  }
    QV_SDL_FUNCTIONS(QV_SDL_LOOK_UP)
#undef QV_SDL_LOOK_UP
    if (all) sState = 1;
  }
  return sState > 0 ? &sFunctions : nullptr;
}

const QvSdlFunctions* QvSdlLoaded() { return sState > 0 ? &sFunctions : nullptr; }
