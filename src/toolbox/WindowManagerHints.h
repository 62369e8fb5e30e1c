// Hints to an X11 window manager about the toolbox's SDL windows (nothing is
// done elsewhere). Free of Xlib's names, so that the window layer can use it.
#pragma once

struct SDL_Window;

// The buttons the frame of a titled window offers: close, grow (resize),
// zoom (maximise) and minimise only where asked; moving always.
void QvSetFrameButtons(SDL_Window* sdl, bool close, bool grow, bool zoom, bool minimise);
// A borderless window the window manager keeps on top as a dock, which never
// takes the keyboard: the menu bar. Null when SDL cannot make it.
SDL_Window* QvCreateDockWindow(int x, int y, int width, int height);
// A window the window manager never gives the keyboard to (a palette):
// told before the window is mapped.
void QvSetNoKeyboard(SDL_Window* sdl);
// A modal window (a message box, a dialog, a file panel): a dialog, modal,
// transient for the program's other windows (its window group), so that
// the window manager keeps it above them and hands it the keyboard when
// one of them is activated. Told before the window is mapped.
void QvSetModalHints(SDL_Window* sdl);
// The pointer and the modifier keys as the X server has them now, asked
// over the connection of an SDL window: SDL itself knows the modifiers only
// while one of its windows has the keyboard, and hears of a button let go
// outside its windows not at all. False elsewhere than on X11.
struct QvServerPointer {
  int x = 0, y = 0;  // on the screen
  bool button = false;  // the first (left) button is held
  bool shift = false, control = false, alt = false, super = false, capsLock = false;
};
bool QvQueryServerPointer(SDL_Window* sdl, QvServerPointer* out);
// A release of the first button at a point of the screen (x, y in the
// window), sent through the X server to the SDL window: SDL, which heard of no release (X's grab
// ends when the keyboard moves while the button is held), believes the
// button down and drops the next press until it hears of one.
void QvSendButtonRelease(SDL_Window* sdl, int x, int y, int rootX, int rootY);
// Rings the X display's bell at its own volume (the desktop sounds its
// alert for it, or flashes, as the user set it up), over a connection of
// its own: false when no X display can be reached.
bool QvRingServerBell();
// Whether a window manager runs on the X display (one that says so, as
// EWMH window managers do, or holds the ICCCM manager selection): false
// when none does, or the display cannot be reached.
bool QvWindowManagerRunning();
// Hands the keyboard to the window anew, through the X server (focus away
// and back), so that SDL hears of it even when the server already had it
// there: a menu window SDL gave the keyboard to took SDL's notion of it
// along when it closed.
void QvRefocusWindow(SDL_Window* sdl);
// Raises the window over the others without making it the active one: on
// X11 a plain restacking request (SDL's raise also asks the window manager
// to activate the window, which hands it the keyboard); elsewhere SDL's.
void QvRaiseWindowOnly(SDL_Window* sdl);
// Waits until the X server has taken every request of the SDL window's
// connection, and its events up to then are there to be read.
void QvSyncWindowServer(SDL_Window* sdl);
