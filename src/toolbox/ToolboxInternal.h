// What the window and event halves of the layer tell each other; nothing
// outside src/toolbox/ includes this.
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

// Events side.
void QvQueueActivate(WindowPtr window, bool active);
// Drops queued events that name the window (it is being disposed).
void QvForgetWindowEvents(WindowPtr window);
// The mouse point, global.
Point QvMouseGlobal();

// Windows side.
// The front-most visible window that is owed an update event, or null.
WindowPtr QvWindowOwingUpdate();
void QvUpdateDelivered(WindowPtr window);
// An SDL window event (moved, exposed, close request) for one of ours.
void QvHandleSDLWindowEvent(const SDL_Event& event);
// The window shown in the SDL window with this id, or null.
WindowPtr QvWindowFromSDLID(uint32_t id);
// Shows every visible window's port on the screen.
void QvFlushAllWindows();
// Forgets every window (tests); the records are disposed.
void QvDisposeAllWindows();
// Copies a port's pixels into an SDL window of the same size.
struct SDL_Window;
void QvShowPortInSDLWindow(GrafPtr port, SDL_Window* window);

// Controls side: the window is being disposed, its controls go with it.
void QvForgetWindowControls(WindowPtr window);

// Menus side: the global point of a position inside one of the transient
// windows that show open menus; false when the SDL window is none of them.
bool QvTransientToGlobal(uint32_t sdlWindowID, int x, int y, Point* global);
