// The command tab bar: a small floating window near the bottom of the
// screen whose seven tabs run File commands (quit, new label, open, label
// setup, save, output, print); a click right of the last tab prints from
// the preview.
#pragma once

#include "toolbox/Events.h"
#include "toolbox/Windows.h"

// Opens the bar (an open one is closed first), brings it forward and draws it.
void ShowTabWin();
// The bar's redraw, within its own begin and end of update.
void TabUpdate();
// A press in the bar: in its side title bar it drags the window, else the
// tab under it flashes and its File command runs. The first argument is
// not used.
void doMouseTab(int ignored, WindowRef w, EventRecord* e);

// The File command runner (the File menu's items by number); the shell puts
// its own in. Without one a tab only flashes.
struct QvTabBarHooks {
  int (*DoFile)(int item);
};
void QvSetTabBarHooks(const QvTabBarHooks& hooks);
