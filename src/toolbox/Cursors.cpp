// The mouse cursor through SDL's system cursors.
#include "toolbox/Cursors.h"

#include "toolbox/SdlLibrary.h"
#include "toolbox/Windows.h"

namespace {

ThemeCursor sCursor = kThemeArrowCursor;

SDL_SystemCursor SystemCursorOf(ThemeCursor cursor) {
  switch (cursor) {
    case kThemeIBeamCursor: return SDL_SYSTEM_CURSOR_IBEAM;
    case kThemeCrossCursor: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case kThemeWatchCursor: return SDL_SYSTEM_CURSOR_WAIT;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

}  // namespace

void SetThemeCursor(ThemeCursor cursor) {
  sCursor = cursor;
  if (!QvHasDisplay()) return;
  // SDL keeps using the cursor it shows, so each shape is made once and kept.
  static SDL_Cursor* made[SDL_NUM_SYSTEM_CURSORS] = {};
  static SDL_Cursor* shown = nullptr;  // set again only when it changes: each setting goes to every window
  SDL_SystemCursor id = SystemCursorOf(cursor);
  if (!made[id]) made[id] = QvSdl().SDL_CreateSystemCursor(id);
  if (made[id] && made[id] != shown) {
    QvSdl().SDL_SetCursor(made[id]);
    shown = made[id];
  }
}

void InitCursor() { SetThemeCursor(kThemeArrowCursor); }

ThemeCursor QvCurrentCursor() { return sCursor; }
