// Hints to an X11 window manager about the toolbox's SDL windows (nothing is
// done elsewhere). Free of Xlib's names, so that the window layer can use it.
#pragma once

struct SDL_Window;

// The buttons the frame of a titled window offers: close, grow (resize) and
// zoom (maximise) only where asked; moving and minimising always.
void QvSetFrameButtons(SDL_Window* sdl, bool close, bool grow, bool zoom);
// A borderless window the window manager keeps on top as a dock, which never
// takes the keyboard: the menu bar. Null when SDL cannot make it.
SDL_Window* QvCreateDockWindow(int x, int y, int width, int height);
