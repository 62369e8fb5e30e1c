// Events: one queue of our own in front of SDL's. WaitNextEvent takes SDL's
// events into it (mouse, keys, focus), and adds the events the layer makes
// itself: activate events on selection changes, update events for windows
// with an area to redraw, suspend and resume, and high-level events.
//
// Keys: the Ctrl key is the Command key (cmdKey) and Alt is the Option key
// (optionKey); the Super key gives controlKey.
//
// Tests post mouse and key events into the queue. A posted mouse-down holds
// the button down until its mouse-up has been taken from the queue, so the
// tracking loops (StillDown, WaitMouseUp) work without a display.
#pragma once

#include <cstdint>

#include "toolbox/MacTypes.h"
#include "toolbox/Drawing.h"
#include "toolbox/WindowTypes.h"

typedef UInt16 EventKind;
typedef UInt16 EventMask;
typedef UInt16 EventModifiers;

enum : EventKind {
  nullEvent = 0,
  mouseDown = 1,
  mouseUp = 2,
  keyDown = 3,
  keyUp = 4,
  autoKey = 5,
  updateEvt = 6,
  diskEvt = 7,
  activateEvt = 8,
  osEvt = 15,
  kHighLevelEvent = 23,
};

// The mouse wheel, an event of the layer's own: where is the mouse (global)
// and message the rows turned as a signed number, positive away from the
// user (up). Loops that do not know it pass it over.
constexpr EventKind kQvWheelEvent = 12;

enum : EventMask {
  kQvWheelMask = 1 << kQvWheelEvent,
  mDownMask = 1 << mouseDown,
  mUpMask = 1 << mouseUp,
  keyDownMask = 1 << keyDown,
  keyUpMask = 1 << keyUp,
  autoKeyMask = 1 << autoKey,
  updateMask = 1 << updateEvt,
  diskMask = 1 << diskEvt,
  activMask = 1 << activateEvt,
  highLevelEventMask = 0x0400,
  osMask = 0x8000,
  everyEvent = 0xFFFF,
};

// What the loop of a modal window (a message box, a prompt, a dialog, a file
// panel) takes: every event but the high-level ones, which stay queued for
// the application's own loop and run once the window has closed.
constexpr EventMask kQvModalEventMask = EventMask(everyEvent & ~highLevelEventMask);

// Modifier bits.
enum : EventModifiers {
  activeFlag = 0x0001,  // activateEvt: activate (set) or deactivate
  btnState = 0x0080,    // set while the mouse button is up
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000,
};

enum : uint32_t {
  charCodeMask = 0x000000FF,
  keyCodeMask = 0x0000FF00,
  osEvtMessageMask = 0xFF000000,
  suspendResumeMessage = 0x01,  // osEvt: message >> 24
  resumeFlag = 1,               // osEvt: message bit 0, set on resume
};

// The characters of the keys a window with buttons answers: Return and
// Enter press its default button, Escape its Cancel button.
constexpr unsigned char kReturnChar = 13, kEnterChar = 3, kEscapeChar = 27;

// One event. message holds the window of update and activate events, so it
// is as wide as a pointer; for keys it is charCode | keyCode << 8; for
// high-level events the event class (and where holds the event id).
struct EventRecord {
  EventKind what = nullEvent;
  uintptr_t message = 0;
  UInt32 when = 0;     // ticks
  Point where{};       // global mouse point
  EventModifiers modifiers = 0;
};

// The rows a wheel event turned.
inline int QvWheelRows(const EventRecord& e) { return int(intptr_t(e.message)); }

// Waits up to sleep ticks for an event of the mask. True with the event
// removed from the queue; false with a null event (where, when and
// modifiers filled in) when none came. mouseRgn is not used: the layer makes
// no mouse-moved events.
Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleep, RgnHandle mouseRgn);
Boolean GetNextEvent(EventMask mask, EventRecord* event);
// Like GetNextEvent, but leaves the event in the queue.
Boolean EventAvail(EventMask mask, EventRecord* event);
// Removes queued mouse, key and posted events of whichMask, up to the first
// event of stopMask.
void FlushEvents(EventMask whichMask, EventMask stopMask);
// Queues an event with the current mouse point and modifiers.
OSErr PostEvent(EventKind kind, uintptr_t message);

// Ticks (1/60 s) since the layer started; never decreases.
UInt32 TickCount();
// Waits numTicks; finalTicks (may be null) gets TickCount afterwards.
void Delay(long numTicks, UInt32* finalTicks);

// The mouse button: Button reports it now; StillDown is true while it is
// down and its release is not yet in the queue; WaitMouseUp is StillDown but
// takes the mouse-up from the queue when it finds one.
Boolean Button();
Boolean StillDown();
Boolean WaitMouseUp();
// The mouse in local coordinates of the current port.
void GetMouse(Point* mouse);
// Between global points and local points of the current port.
void GlobalToLocal(Point* point);
void LocalToGlobal(Point* point);
// The modifier keys held now (cmdKey, shiftKey, optionKey, controlKey,
// alphaLock) and btnState.
EventModifiers QvModifiersNow();

// For tests: events as a user would make them. The point is local to the
// window's content (global when window is null).
void QvPostMouseDown(WindowPtr window, Point local, EventModifiers modifiers);
void QvPostMouseUp(WindowPtr window, Point local, EventModifiers modifiers);
// The mouse moves there while the button is held (seen by tracking loops).
void QvPostMouseMove(WindowPtr window, Point local);
// The wheel turned by rows (positive: up) with the mouse at the point.
void QvPostWheel(WindowPtr window, Point local, int rows);
// A key-down with a Mac Roman character and a virtual key code.
void QvPostKey(unsigned char charCode, unsigned char keyCode, EventModifiers modifiers);
// Modifier keys held down (added to what the keyboard reports) until changed.
void QvHoldModifiers(EventModifiers modifiers);
// Empties the queues and forgets the mouse and key state.
void QvResetEvents();

// Another source of events beside the screen's (the session bus): dispatch
// is called on every pump and takes what the source brought without
// waiting. watch gives the descriptors a wait must watch for it (at most
// capacity, as poll takes them; their number) and lowers *timeoutMs to
// when it is next due (it is left alone when nothing is due), so that a
// wait sleeps until the source has something. Without watch a wait sleeps
// in slices of at most 10 ms so that the source is heard within them.
// nullptr removes it.
struct pollfd;
void QvSetEventSource(void (*dispatch)(), int (*watch)(pollfd* fds, int capacity, int* timeoutMs) = nullptr);

// A key that cancels a window with a Cancel button: Escape, or Ctrl-.
// (the classic equivalent).
inline bool QvIsCancelKey(const EventRecord& event) {
  if (event.what != keyDown && event.what != autoKey) return false;
  const unsigned char c = static_cast<unsigned char>(event.message & charCodeMask);
  return c == kEscapeChar || (c == '.' && (event.modifiers & cmdKey));
}
// Return or Enter: the key that presses the default button.
inline bool QvIsDefaultKey(const EventRecord& event) {
  if (event.what != keyDown && event.what != autoKey) return false;
  const unsigned char c = static_cast<unsigned char>(event.message & charCodeMask);
  return c == kReturnChar || c == kEnterChar;
}

// For work that runs long without going back to the event loop (a batch
// run between two codes): takes what the other sources brought (the calls
// of the session bus become queued events) and counts the quit events that
// wait in the queue. The events stay queued for the loop.
int QvQuitsWaiting();

// Interrupts: from QvCatchInterrupts on, SIGINT, SIGTERM and SIGHUP are only
// noted (and SIGXFSZ is ignored: a write past the file size limit fails),
// so that the work in hand can end at a safe point (a batch between two
// codes) and the event loop ends as a quit does; a wait for the next event
// returns at once. The signal noted, or 0.
void QvCatchInterrupts();
int QvInterruptSignal();
// A run with windows ends on a signal whatever loop waits (a modal dialog,
// a file panel, a menu): once set, WaitNextEvent and GetNextEvent call
// endRun(signal) when an interrupt has been noted, between two events,
// instead of returning. endRun does not return. Null takes it away.
void QvSetInterruptEnd(void (*endRun)(int signal));
