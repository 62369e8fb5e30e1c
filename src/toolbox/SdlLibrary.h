// SDL2 is loaded when it is first needed (a window, the screen's events, the
// system clipboard), not when the program starts: a run without a display
// that only writes files never maps it and the forty libraries it brings
// (LazyLibrary.h). The toolbox calls SDL only through these pointers.
#pragma once

#include <SDL.h>

#include "toolbox/LazyLibrary.h"

// As SDL_syswm.h declares it, without the X11 headers that one brings.
struct SDL_SysWMinfo;
extern "C" DECLSPEC SDL_bool SDLCALL SDL_GetWindowWMInfo(SDL_Window* window, struct SDL_SysWMinfo* info);

#define QV_SDL_FUNCTIONS(X)                                                                                 \
  X(SDL_Init) X(SDL_Quit) X(SDL_WasInit) X(SDL_SetHint) X(SDL_GetError) X(SDL_GetCurrentVideoDriver)       \
  X(SDL_GetNumVideoDisplays) X(SDL_GetDisplayBounds) X(SDL_UnionRect) X(SDL_free)              \
  X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_ShowWindow) X(SDL_HideWindow) X(SDL_RaiseWindow) X(SDL_SetWindowInputFocus)          \
  X(SDL_SetWindowTitle) X(SDL_SetWindowSize) X(SDL_SetWindowPosition) X(SDL_GetWindowID) X(SDL_GetWindowWMInfo)                   \
  X(SDL_GetWindowSurface) X(SDL_UpdateWindowSurface) X(SDL_CreateRGBSurfaceWithFormatFrom)                 \
  X(SDL_SetSurfaceBlendMode) X(SDL_UpperBlit) X(SDL_FreeSurface) X(SDL_PollEvent) X(SDL_PumpEvents) X(SDL_WaitEventTimeout)  \
  X(SDL_FlushEvents) X(SDL_GetModState) X(SDL_GetKeyboardFocus) X(SDL_CreateSystemCursor) X(SDL_SetCursor) \
  X(SDL_HasClipboardText) X(SDL_GetClipboardText) X(SDL_SetClipboardText)

struct QvSdlFunctions {
  QV_SDL_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; nullptr (and a
// message on standard error, once) when it cannot be loaded.
const QvSdlFunctions* QvSdlLoad();
// Another function of the loaded library, by name (one whose declaration
// brings in a platform's headers, such as SDL_GetWindowWMInfo); nullptr when
// the library is not loaded or has no such function.
void* QvSdlSymbol(const char* name);
// The functions once the library is loaded, else nullptr; never loads it.
const QvSdlFunctions* QvSdlLoaded();
// For code that runs only once video has started (QvEnsureVideo() said
// true, or a window exists): the loaded functions.
inline const QvSdlFunctions& QvSdl() { return *QvSdlLoaded(); }
