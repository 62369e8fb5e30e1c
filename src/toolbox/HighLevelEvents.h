// High-level (inter-application) events: a queue of events that the event
// loop receives as kHighLevelEvent, and a table of handlers by event class
// and id that AEProcessAppleEvent dispatches to. An event carries its direct
// parameter as a list of texts (file paths, a script string).
#pragma once

#include <memory>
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
constexpr AEEventID kAECreateElement = FOUR_CHAR_CODE("crel");
constexpr AEEventID kAESetData = FOUR_CHAR_CODE("setd");
constexpr AEEventID kAEGetData = FOUR_CHAR_CODE("getd");
constexpr AEEventID kAESwitch = FOUR_CHAR_CODE("swit");
constexpr AEEventID kAEVerify = FOUR_CHAR_CODE("veri");
constexpr AEKeyword keyDirectObject = FOUR_CHAR_CODE("----");
constexpr AEKeyword keyAEObjectClass = FOUR_CHAR_CODE("kocl");
constexpr AEKeyword keyAEInsertHere = FOUR_CHAR_CODE("insh");
constexpr AEKeyword keyAEData = FOUR_CHAR_CODE("data");
constexpr AEKeyword keyAEPropData = FOUR_CHAR_CODE("prdt");
constexpr AEKeyword keyNullItem = FOUR_CHAR_CODE("null");

// One keyword and its value, taken as text: an optional parameter of an
// event, or an item of a property record.
struct AEKeywordText {
  AEKeyword keyword = 0;
  std::string text;
};

struct AppleEvent;

// Who sent an event and waits for its answer (a caller on the session bus):
// told when the event's handler starts, then given the handler's result and
// reply. An event that never reaches its handler is the sender's to answer
// when its last copy goes.
class QvEventSender {
 public:
  virtual ~QvEventSender() = default;
  virtual void Received() {}
  virtual void Answer(OSErr result, const AppleEvent& reply) = 0;
};

struct AppleEvent {
  AEEventClass eventClass = 0;
  AEEventID eventID = 0;
  bool hasDirectObject = false;
  std::vector<std::string> directObject;  // its items, in order
  std::vector<AEKeywordText> parameters;  // other parameters, by keyword
  bool hasProperties = false;
  std::vector<AEKeywordText> properties;  // the property record (prdt), in order
  std::vector<AEKeyword> required;        // keywords the sender requires to be read
  std::string replyText;                  // a reply's direct object
  std::vector<AEKeywordText> replyParameters;  // a reply's other parameters
  bool hasReply = true;                   // false: the sender wants no reply
  std::shared_ptr<QvEventSender> sender;  // none for the launch arguments' events
  // The sender lets a person at the display be asked before the work goes on
  // (a second launch on the display handing its arguments over); an event
  // without a sender comes from this program's own user.
  bool mayAsk = false;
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
// Calls the handler of an event directly (and tells its sender).
OSErr QvDispatchAppleEvent(const AppleEvent& event, AppleEvent* reply);

// The direct parameter: number of items, and item index (1-based) as text.
// errAEDescNotFound when the event has no direct parameter or no such item.
OSErr AECountItems(const AppleEvent* event, long* count);
OSErr QvGetDirectText(const AppleEvent* event, long index, std::string* text);
// An optional parameter by keyword; errAEDescNotFound when absent.
OSErr QvGetParamText(const AppleEvent* event, AEKeyword keyword, std::string* text);
// The keywords the sender required that the handler has not read, given the
// ones it read: errAEDescNotFound when there are none (the handler may act),
// noErr with them in missed otherwise.
OSErr QvMissedKeywords(const AppleEvent* event, const std::vector<AEKeyword>& read,
                       std::vector<AEKeyword>* missed);

// Used by the event layer.
bool QvHighLevelEventPending();
// How many events of that class and id wait in the queue.
int QvHighLevelEventsQueued(AEEventClass eventClass, AEEventID eventID);
// Takes the next queued event for delivery; fills the event record.
bool QvTakeHighLevelEvent(EventRecord* event, bool remove);
// Takes the events that have a sender out of the queue, unhandled (their
// senders answer them as they go).
void QvDropAppleEventsWithSenders();
// Empties the queue and the handler table.
void QvResetAppleEvents();
