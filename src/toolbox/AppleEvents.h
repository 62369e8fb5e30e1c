// High-level (inter-application) events: a queue of events that the event
// loop receives as kHighLevelEvent, and a table of handlers by event class
// and id that AEProcessAppleEvent dispatches to. An event carries its direct
// parameter as a list of texts (file paths, a script string).
#pragma once

#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

struct EventRecord;

typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;
typedef FourCharCode AEKeyword;

constexpr AEEventClass kCoreEventClass = FOUR_CHAR_CODE("aevt");
constexpr AEEventClass kAECoreSuite = FOUR_CHAR_CODE("core");
constexpr AEEventClass kAEMiscStandards = FOUR_CHAR_CODE("misc");
constexpr AEEventID kAEOpenApplication = FOUR_CHAR_CODE("oapp");
constexpr AEEventID kAEOpenDocuments = FOUR_CHAR_CODE("odoc");
constexpr AEEventID kAEPrintDocuments = FOUR_CHAR_CODE("pdoc");
constexpr AEEventID kAEQuitApplication = FOUR_CHAR_CODE("quit");
constexpr AEEventID kAEDoScript = FOUR_CHAR_CODE("dosc");
constexpr AEKeyword keyDirectObject = FOUR_CHAR_CODE("----");

struct AppleEvent {
  AEEventClass eventClass = 0;
  AEEventID eventID = 0;
  bool hasDirectObject = false;
  std::vector<std::string> directObject;  // its items, in order
  std::string replyText;                  // a reply's direct object
};

typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent* event, AppleEvent* reply, long refCon);
typedef AEEventHandlerProcPtr AEEventHandlerUPP;

// Installs (or replaces) the handler of an event class and id.
OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                            long refCon, Boolean isSysHandler);
OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                           Boolean isSysHandler);

// Queues an event; the event loop receives it as kHighLevelEvent.
void QvQueueAppleEvent(const AppleEvent& event);
// Hands the high-level event the loop received to its handler and returns
// the handler's result: errAEEventNotHandled when no handler is installed,
// paramErr when the record is not the last high-level event received.
OSErr AEProcessAppleEvent(const EventRecord* event);
// Calls the handler of an event directly.
OSErr QvDispatchAppleEvent(const AppleEvent& event, AppleEvent* reply);

// The direct parameter: number of items, and item index (1-based) as text.
// errAEDescNotFound when the event has no direct parameter or no such item.
OSErr AECountItems(const AppleEvent* event, long* count);
OSErr QvGetDirectText(const AppleEvent* event, long index, std::string* text);

// Used by the event layer.
bool QvHighLevelEventPending();
// Takes the next queued event for delivery; fills the event record.
bool QvTakeHighLevelEvent(EventRecord* event, bool remove);
// Empties the queue and the handler table.
void QvResetAppleEvents();
