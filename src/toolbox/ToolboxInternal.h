// What the window, event, control and menu halves of the layer tell each
// other; nothing outside src/toolbox/ includes this.
#pragma once

#include <cstdint>

#include "toolbox/MacTypes.h"
#include "toolbox/Drawing.h"
#include "toolbox/WindowTypes.h"

union SDL_Event;

// SDL's video part, started on first use: the offscreen driver when there is
// no display. False when SDL cannot start at all (the layer then works
// without SDL windows).
bool QvEnsureVideo();
// True once SDL's video runs (windows were made, or there is a display).
bool QvVideoRunning();
// The descriptor of the X connection SDL's video reads the screen's events
// from, for a wait that watches others beside it; *queued tells whether Xlib
// holds events read already (which the descriptor no longer shows). -1 when
// there is none to watch: another driver, or no window yet.
int QvVideoConnection(bool* queued);

// The floors of the layer, lowest first: windows, events, then controls,
// menus and text fields. Where a lower half needs an upper one, the upper
// half puts its functions in when the program starts (a static initializer
// of its file), so the lower one never calls up.
//
// What the windows need of the events and the controls; an empty slot does
// nothing (WaitMouseUp: the button is up).
struct QvWindowEventHooks {
  void (*QueueActivate)(WindowPtr window, bool active);
  // Drops queued events that name the window (it is being disposed).
  void (*ForgetWindowEvents)(WindowPtr window);
  Boolean (*WaitMouseUp)();
  // The mouse point, global.
  Point (*MouseGlobal)();
  // Posts a press and a release at a global point.
  void (*PostClick)(Point global);
};
void QvSetWindowEventHooks(const QvWindowEventHooks& hooks);
// The window is being disposed: its controls go with it.
void QvSetWindowControlsHook(void (*forgetWindowControls)(WindowPtr window));
// What the events need of the menus: the global point of a position inside
// one of the transient windows that show open menus; false when the SDL
// window is none of them.
void QvSetTransientWindowHook(bool (*transientToGlobal)(uint32_t sdlWindowID, int x, int y, Point* global));

// Events side.
// Queues an event posted with PostEventToQueue (the queue keeps the
// reference it is given).
struct QvWindowEvent;
void QvQueueWindowEvent(QvWindowEvent* event);
void QvQueueActivate(WindowPtr window, bool active);
void QvForgetWindowEvents(WindowPtr window);
Point QvMouseGlobal();
// When the press taken last came into the queue, and the click it began
// ended (its release, once taken): a click's time as the user made it, not
// as a busy program got round to it.
UInt32 QvPressQueuedAt();
UInt32 QvClickQueuedAt();

// Windows side.
// The front-most visible window that is owed an update event, or null.
WindowPtr QvWindowOwingUpdate();
void QvUpdateDelivered(WindowPtr window);
// An SDL window event (moved, exposed, close request) for one of ours.
void QvHandleSDLWindowEvent(const SDL_Event& event);
// The global point of a position in the menu bar's SDL window; false when
// the SDL window is not the bar's.
bool QvMenuBarSDLToGlobal(uint32_t sdlWindowID, int x, int y, Point* global);
// The window shown in the SDL window with this id, or null.
WindowPtr QvWindowFromSDLID(uint32_t id);
// A press came from the SDL window of w at the global point where: w goes
// in front of the windows the list has above it at that point (the window
// manager showed it there), without becoming active.
void QvPressedInWindow(WindowPtr w, Point where);
// The global point of the SDL window's top-left: the content's, or the
// frame's when the layer draws the frame itself.
Point QvSDLWindowOrigin(WindowPtr window);
// The pointer and modifier keys as the X server has them (through any of
// our SDL windows); false without one, or elsewhere than on X11.
struct QvServerPointer;
bool QvServerPointerNow(QvServerPointer* out);
// Tells SDL, through the X server and one of our SDL windows, that the
// first button was let go at that point of the screen: false without one.
bool QvSendServerRelease(int x, int y);
// The open menus closed: the active window takes the keyboard back.
void QvKeyboardToActiveWindow();
// For a moment after a window became active it asks for the keyboard again
// (every 100 ms at most) for as long as none of our windows has it (a
// window manager may map the window after we asked, or keep the focus on a
// window of its own); true while it does, so that a wait for events wakes
// to ask.
bool QvPursueKeyboardFocus();
// Shows every visible window's port on the screen.
void QvFlushAllWindows();
// Forgets every window (tests); the records are disposed.
void QvDisposeAllWindows();
// Copies a port's pixels into an SDL window of the same size.
struct SDL_Window;
void QvShowPortInSDLWindow(GrafPtr port, SDL_Window* window);
// Destroys the SDL window of a window or an open menu without losing a key
// typed into it: the keyboard goes to the active window first, and what the
// X server gave this one until then is read while SDL still knows it.
void QvDestroySDLWindow(SDL_Window* sdl);

// Controls side.
void QvForgetWindowControls(WindowPtr window);

// Menus side.
bool QvTransientToGlobal(uint32_t sdlWindowID, int x, int y, Point* global);
