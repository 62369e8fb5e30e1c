// The mouse cursor: one of a few system shapes, shown over every window of
// the application. Without a display only the choice is kept.
#pragma once

typedef unsigned int ThemeCursor;

enum : ThemeCursor {
  kThemeArrowCursor = 0,
  kThemeIBeamCursor = 4,
  kThemeCrossCursor = 5,
  kThemeWatchCursor = 7,
};

// Shows the arrow.
void InitCursor();
void SetThemeCursor(ThemeCursor cursor);
// The cursor chosen last (the arrow before any choice).
ThemeCursor QvCurrentCursor();
