// Window event handlers: the handlers of each window, the events they get,
// and the sending of those events.
#include "toolbox/WindowHandlers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "toolbox/ToolboxInternal.h"
#include "toolbox/Windows.h"

// Keeps the window event handlers in one list in order of installing, and makes, fills, sends and
// counts references to the events they get. A send checks the target window, then walks that
// window's matching handlers from the newest back until one returns something other than
// eventNotHandledErr. A handler can pass the event on itself through the call record it is given,
// which shares its position with the walk. Posted events go to the event layer's queue with a
// reference of their own. A window being disposed must be dropped from both lists here.
struct QvWindowEvent {
  UInt32 eventClass = 0;
  UInt32 kind = 0;
  int references = 1;
  struct Param {
    EventParamName name;
    EventParamType type;
    UInt32 size;
    unsigned char data[64];
  };
  std::vector<Param> params;
};

struct QvEventHandler {
  WindowPtr window;
  EventHandlerUPP proc;
  std::vector<EventTypeSpec> kinds;
  void* userData;
};

// Where a handler's call stands: CallNextEventHandler goes on from there.
struct QvHandlerCall {
  WindowPtr window;
  size_t next;  // index into the window's handlers, newest first
};

namespace {

// In order of installing; a window's handlers are called newest first.
std::vector<std::unique_ptr<QvEventHandler>> sHandlers;
std::vector<WindowPtr> sStandard;  // windows with the standard handler

bool Takes(const QvEventHandler& h, UInt32 eventClass, UInt32 kind) {
  return std::any_of(h.kinds.begin(), h.kinds.end(),
                     [&](const EventTypeSpec& s) { return s.eventClass == eventClass && s.eventKind == kind; });
}

// The window's handlers for the event, newest first.
std::vector<QvEventHandler*> HandlersFor(WindowPtr window, EventRef event) {
  std::vector<QvEventHandler*> list;
  for (auto it = sHandlers.rbegin(); it != sHandlers.rend(); ++it)
    if ((*it)->window == window && Takes(**it, event->eventClass, event->kind)) list.push_back(it->get());
  return list;
}

// Runs the handlers from the call's place on, until one handles the event.
OSStatus RunFrom(QvHandlerCall* call, EventRef event) {
  // Taken again at each step: a handler may install or remove handlers.
  for (;;) {
    const std::vector<QvEventHandler*> list = HandlersFor(call->window, event);
    if (call->next >= list.size()) return eventNotHandledErr;
    // The place moves on before the call, so a nested CallNextEventHandler starts at the next
    // older handler. With A, B and C installed in that order, C runs with next at 1; if it passes
    // the event on, B and A run and next ends at 3. Should C then return eventNotHandledErr, this
    // loop finds the list used up and calls nobody twice.
    QvEventHandler* h = list[call->next++];
    // Nothing reads h after the call, as the handler may have removed itself and freed it.
    const OSStatus result = h->proc(call, event, h->userData);
    if (result != eventNotHandledErr) return result;
  }
}

WindowPtr TargetWindow(EventTargetRef target) {
  WindowPtr w = reinterpret_cast<WindowPtr>(target);
  // A target is the window pointer under another type, and GetWindowEventTarget checks nothing, so
  // validity is tested at each use.
  return IsValidWindowPtr(w) ? w : nullptr;
}

}  // namespace

EventTargetRef GetWindowEventTarget(WindowPtr window) { return reinterpret_cast<EventTargetRef>(window); }

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
  if (outRef) *outRef = nullptr;
  WindowPtr window = TargetWindow(target);
  if (!window || !handler || numTypes == 0 || !list) return paramErr;
  auto h = std::make_unique<QvEventHandler>();
  h->window = window;
  h->proc = handler;
  // The kinds are copied, so the caller's array need not outlive the call.
  h->kinds.assign(list, list + numTypes);
  h->userData = userData;
  // The address stays good after the move: the list owns pointers, so its growth never moves a
  // handler.
  if (outRef) *outRef = h.get();
  sHandlers.push_back(std::move(h));
  return noErr;
}

OSStatus InstallStandardEventHandler(EventTargetRef target) {
  WindowPtr window = TargetWindow(target);
  if (!window) return paramErr;
  // Installing twice adds no second entry and still returns noErr.
  if (std::find(sStandard.begin(), sStandard.end(), window) == sStandard.end()) sStandard.push_back(window);
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
  // The reference is only compared, not followed, so one removed earlier can be passed in and gets
  // paramErr.
  auto it = std::find_if(sHandlers.begin(), sHandlers.end(), [handler](const auto& h) { return h.get() == handler; });
  if (!handler || it == sHandlers.end()) return paramErr;
  sHandlers.erase(it);
  return noErr;
}

OSStatus CreateEvent(void*, UInt32 eventClass, UInt32 kind, double, UInt32, EventRef* outEvent) {
  if (!outEvent) return paramErr;
  *outEvent = new QvWindowEvent;
  (*outEvent)->eventClass = eventClass;
  (*outEvent)->kind = kind;
  return noErr;
}

EventRef RetainEvent(EventRef event) {
  if (event) ++event->references;
  return event;
}

void ReleaseEvent(EventRef event) {
  // The count starts at one for the creator; whoever drops the last reference deletes the event.
  if (event && --event->references == 0) delete event;
}

UInt32 GetEventClass(EventRef event) { return event ? event->eventClass : 0; }
UInt32 GetEventKind(EventRef event) { return event ? event->kind : 0; }

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size,
                           const void* data) {
  if (!event || (!data && size) || size > sizeof(QvWindowEvent::Param::data)) return paramErr;
  // Setting a name again replaces its value whatever the type, so a name occurs once at most. The
  // checks come first, so a refused call leaves the old value in place.
  std::erase_if(event->params, [name](const QvWindowEvent::Param& p) { return p.name == name; });
  QvWindowEvent::Param p{name, type, size, {}};
  if (size) std::memcpy(p.data, data, size);
  event->params.push_back(p);
  return noErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* actualType, UInt32 bufferSize, UInt32* actualSize, void* data) {
  if (!event) return paramErr;
  for (const QvWindowEvent::Param& p : event->params) {
    if (p.name != name) continue;
    // Names are unique within an event, so a wrong type ends the search.
    if (p.type != desiredType) break;
    const UInt32 n = std::min(p.size, bufferSize);
    if (data && n) std::memcpy(data, p.data, n);
    if (actualType) *actualType = p.type;
    // Reports the full size even when the copy was cut: an 8-byte value read into a 4-byte buffer
    // copies 4 bytes, sets 8 here and returns noErr. A null data pointer just asks for the size.
    if (actualSize) *actualSize = p.size;
    return noErr;
  }
  return eventParameterNotFoundErr;
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  WindowPtr window = TargetWindow(target);
  if (!event || !window) return paramErr;
  // The call record lives on this stack frame, so a handler must not keep its reference past the
  // send.
  QvHandlerCall call{window, 0};
  return RunFrom(&call, event);
}

OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event) {
  if (!call || !event) return paramErr;
  return RunFrom(call, event);
}

EventQueueRef GetMainEventQueue() {
  // Only the address matters, as a unique non-null token for the one queue.
  static int sMainQueue;
  return reinterpret_cast<EventQueueRef>(&sMainQueue);
}

OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, SInt16) {
  if (!event || queue != GetMainEventQueue()) return paramErr;
  // The queue gets a reference of its own, so the caller still releases the one it holds.
  QvQueueWindowEvent(RetainEvent(event));
  return noErr;
}

void QvForgetWindowHandlers(WindowPtr window) {
  // Handler references to this window end here. Entries left behind could match a later window at
  // the same address.
  std::erase_if(sHandlers, [window](const auto& h) { return h->window == window; });
  std::erase(sStandard, window);
}

bool QvWindowHasStandardHandler(WindowPtr window) {
  return window && std::find(sStandard.begin(), sStandard.end(), window) != sStandard.end();
}

bool QvWindowHasHandlerFor(WindowPtr window, UInt32 eventClass, UInt32 kind) {
  return std::any_of(sHandlers.begin(), sHandlers.end(),
                     [&](const auto& h) { return h->window == window && Takes(*h, eventClass, kind); });
}

OSStatus QvSendWindowEvent(WindowPtr window, UInt32 eventClass, UInt32 kind) {
  EventRef event = nullptr;
  CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
  // The parameter holds the window pointer itself, hence the address of the local variable.
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
  const OSStatus result = SendEventToEventTarget(event, GetWindowEventTarget(window));
  // Frees the event unless a handler retained or posted it.
  ReleaseEvent(event);
  return result;
}
