// Window event handlers: routines installed on a window for kinds of window
// events (draw content, activated, close, a raw key, ...), called newest
// first with the event; a handler that does not handle an event returns
// eventNotHandledErr and the next one gets it.
//
// The event layer sends a window's handlers:
// - draw content, in place of an update event, when the window has the
//   standard handler (InstallStandardEventHandler) and a handler for draw
//   content: the layer begins the update, sends the event and ends the
//   update;
// - activated and deactivated with the window's activate events, and the
//   raw key down with a key-down while the window is in front: an event a
//   handler handles is not delivered as an EventRecord as well;
// - get click activation before a press in the content of a window that is
//   not in front (the press is delivered whatever the answer);
// - every event posted with PostEventToQueue, in its turn among the queued
//   events: window events go to the window of their direct-object
//   parameter, keyboard events to the front window. A raw key down no
//   handler takes comes out as a key-down. A wait that sent posted events
//   returns a null event at once.
#pragma once

#include "toolbox/MacTypes.h"
#include "toolbox/WindowTypes.h"

typedef struct QvWindowEvent* EventRef;
typedef struct QvEventHandler* EventHandlerRef;
typedef struct QvHandlerCall* EventHandlerCallRef;
typedef struct QvEventTarget* EventTargetRef;
typedef struct QvEventQueue* EventQueueRef;
typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef call, EventRef event, void* userData);
typedef EventHandlerProcPtr EventHandlerUPP;
typedef UInt32 EventParamName;
typedef UInt32 EventParamType;

struct EventTypeSpec {
  UInt32 eventClass;
  UInt32 eventKind;
};

constexpr UInt32 kEventClassWindow = FOUR_CHAR_CODE("wind");
constexpr UInt32 kEventClassKeyboard = FOUR_CHAR_CODE("keyb");

enum : UInt32 {
  kEventRawKeyDown = 1,  // keyboard class
  kEventWindowDrawContent = 2,
  kEventWindowActivated = 5,
  kEventWindowDeactivated = 6,
  kEventWindowGetClickActivation = 7,
  kEventWindowBoundsChanged = 27,
  kEventWindowCursorChange = 40,
  kEventWindowClose = 72,
  kEventWindowZoom = 75,
  kEventWindowContextualMenuSelect = 78,
  kEventWindowGetMinimumSize = 81,
  kEventWindowHandleContentClick = 85,
};

enum : OSStatus {
  eventParameterNotFoundErr = -9870,
  eventNotHandledErr = -9874,
  eventHandlerAlreadyInstalledErr = -9876,
  eventInternalErr = -9868,
};

constexpr EventParamName kEventParamDirectObject = FOUR_CHAR_CODE("----");
constexpr EventParamName kEventParamKeyMacCharCodes = FOUR_CHAR_CODE("kchr");
constexpr EventParamName kEventParamKeyCode = FOUR_CHAR_CODE("kcod");
constexpr EventParamName kEventParamKeyModifiers = FOUR_CHAR_CODE("kmod");
constexpr EventParamName kEventParamMouseLocation = FOUR_CHAR_CODE("mloc");
constexpr EventParamType typeWindowRef = FOUR_CHAR_CODE("wind");
constexpr EventParamType typeChar = FOUR_CHAR_CODE("TEXT");
constexpr EventParamType typeUInt32 = FOUR_CHAR_CODE("magn");
constexpr EventParamType typeQDPoint = FOUR_CHAR_CODE("QDpt");

inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
inline void DisposeEventHandlerUPP(EventHandlerUPP) {}

EventTargetRef GetWindowEventTarget(WindowPtr window);
// Installs handler on the target for the kinds listed; *outRef (may be
// null) names it for RemoveEventHandler. paramErr without a target, a
// routine or a kind.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
inline OSStatus InstallWindowEventHandler(WindowPtr window, EventHandlerUPP handler, UInt32 numTypes,
                                          const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
  return InstallEventHandler(GetWindowEventTarget(window), handler, numTypes, list, userData, outRef);
}
// The window's updates become draw-content events (see above).
OSStatus InstallStandardEventHandler(EventTargetRef target);
// paramErr for a handler that is not installed (removed, or its window gone).
OSStatus RemoveEventHandler(EventHandlerRef handler);

// An event of a class and kind with no parameters; the caller releases it.
OSStatus CreateEvent(void* allocator, UInt32 eventClass, UInt32 kind, double when, UInt32 attributes,
                     EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
// At most 64 bytes a parameter.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size,
                           const void* data);
// Copies at most bufferSize bytes; eventParameterNotFoundErr when the event
// has no such parameter, or has it of another type.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* actualType, UInt32 bufferSize, UInt32* actualSize, void* data);

// Runs the target's handlers for the event; eventNotHandledErr when none
// handled it.
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
// From inside a handler: the handlers installed before it.
OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event);

EventQueueRef GetMainEventQueue();
enum : SInt16 { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };
// Queues the event (retaining it) behind the events already queued.
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, SInt16 priority);

// The window's handlers and its standard handler are forgotten (disposal).
void QvForgetWindowHandlers(WindowPtr window);
// True when the window has the standard handler.
bool QvWindowHasStandardHandler(WindowPtr window);
// True when a handler of the window takes events of the class and kind.
bool QvWindowHasHandlerFor(WindowPtr window, UInt32 eventClass, UInt32 kind);
// Sends a window event of a kind to the window; the result of the handlers.
OSStatus QvSendWindowEvent(WindowPtr window, UInt32 eventClass, UInt32 kind);
