// High-level events: the queue and the handler table.
#include "toolbox/HighLevelEvents.h"

#include <deque>
#include <optional>

#include "toolbox/Events.h"

namespace {

struct Handler {
  AEEventClass eventClass;
  AEEventID eventID;
  AEEventHandlerUPP proc;
  long refCon;
};

// Holds at most one entry for a class and id pair, because AEInstallEventHandler replaces a match
// instead of adding a second.
std::vector<Handler> sHandlers;
std::deque<AppleEvent> sQueue;
// The event the loop received last, until AEProcessAppleEvent takes it.
std::optional<AppleEvent> sReceived;

// The pointer leads into sHandlers, so it may dangle once a handler is added or removed.
const Handler* FindHandler(AEEventClass c, AEEventID id) {
  for (const Handler& h : sHandlers)
    if (h.eventClass == c && h.eventID == id) return &h;
  return nullptr;
}

// The id's high half becomes v and its low half h: 'odoc', 0x6F646F63, gives v 0x6F64 and h
// 0x6F63.
Point IdAsPoint(AEEventID id) { return Point{int16_t(id >> 16), int16_t(id & 0xFFFF)}; }

// Going through UInt16 keeps a negative h from spreading its sign bits over the half that came
// from v.
AEEventID IdOfPoint(Point p) { return (AEEventID(UInt16(p.v)) << 16) | AEEventID(UInt16(p.h)); }

}  // namespace

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                            long refCon, Boolean) {
  if (!handler) return paramErr;
  for (Handler& h : sHandlers) {
    if (h.eventClass == eventClass && h.eventID == eventID) {
      h.proc = handler;
      h.refCon = refCon;
      return noErr;
    }
  }
  sHandlers.push_back(Handler{eventClass, eventID, handler, refCon});
  return noErr;
}

OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, Boolean) {
  for (auto it = sHandlers.begin(); it != sHandlers.end(); ++it) {
    // A null handler matches whatever is installed for the pair; otherwise the installed proc must
    // be the one given.
    if (it->eventClass == eventClass && it->eventID == eventID && (!handler || it->proc == handler)) {
      sHandlers.erase(it);
      return noErr;
    }
  }
  return errAEEventNotHandled;
}

void QvQueueAppleEvent(const AppleEvent& event) { sQueue.push_back(event); }

bool QvHighLevelEventPending() { return !sQueue.empty(); }

int QvHighLevelEventsQueued(AEEventClass eventClass, AEEventID eventID) {
  int n = 0;
  for (const AppleEvent& e : sQueue) n += e.eventClass == eventClass && e.eventID == eventID;
  return n;
}

bool QvTakeHighLevelEvent(EventRecord* event, bool remove) {
  if (sQueue.empty() || !event) return false;
  const AppleEvent& next = sQueue.front();
  *event = EventRecord{};
  event->what = kHighLevelEvent;
  event->message = next.eventClass;
  event->where = IdAsPoint(next.eventID);
  if (remove) {
    // The copy comes before pop_front, which destroys what next refers to. A peek does neither, so
    // sReceived keeps what it held.
    sReceived = next;
    sQueue.pop_front();
  }
  return true;
}

OSErr QvDispatchAppleEvent(const AppleEvent& event, AppleEvent* reply) {
  const Handler* h = FindHandler(event.eventClass, event.eventID);
  AppleEvent scratch;
  // The handler gets a reply to fill in even when the caller passed none.
  AppleEvent& answer = reply ? *reply : scratch;
  if (event.sender) event.sender->Received();
  // Without a handler the sender still hears Received, then Answer with errAEEventNotHandled.
  // refCon is read before proc runs and h is not used after, so the handler may change the table.
  const OSErr err = h ? h->proc(&event, &answer, h->refCon) : OSErr(errAEEventNotHandled);
  if (event.sender) event.sender->Answer(err, answer);
  return err;
}

OSErr AEProcessAppleEvent(const EventRecord* event) {
  if (!event || event->what != kHighLevelEvent || !sReceived) return paramErr;
  if (sReceived->eventClass != AEEventClass(event->message) || sReceived->eventID != IdOfPoint(event->where))
    return paramErr;
  // Moved out and cleared before dispatch: the same record cannot be processed twice, and a
  // handler that runs the event loop can receive another event meanwhile.
  AppleEvent received = std::move(*sReceived);
  sReceived.reset();
  AppleEvent reply;
  return QvDispatchAppleEvent(received, &reply);
}

OSErr AECountItems(const AppleEvent* event, long* count) {
  if (!event || !count) return paramErr;
  if (!event->hasDirectObject) return errAEDescNotFound;
  *count = long(event->directObject.size());
  return noErr;
}

OSErr QvGetDirectText(const AppleEvent* event, long index, std::string* text) {
  if (!event || !text) return paramErr;
  if (!event->hasDirectObject || index < 1 || size_t(index) > event->directObject.size())
    return errAEDescNotFound;
  *text = event->directObject[size_t(index - 1)];
  return noErr;
}

OSErr QvGetParamText(const AppleEvent* event, AEKeyword keyword, std::string* text) {
  if (!event || !text) return paramErr;
  // Asked for by keyword, the direct parameter yields its first item.
  if (keyword == keyDirectObject) return QvGetDirectText(event, 1, text);
  for (const AEKeywordText& p : event->parameters) {
    if (p.keyword == keyword) {
      *text = p.text;
      return noErr;
    }
  }
  return errAEDescNotFound;
}

OSErr QvMissedKeywords(const AppleEvent* event, const std::vector<AEKeyword>& read,
                       std::vector<AEKeyword>* missed) {
  if (!event) return paramErr;
  std::vector<AEKeyword> out;
  for (AEKeyword k : event->required) {
    bool seen = false;
    for (AEKeyword r : read) seen = seen || r == k;
    if (!seen) out.push_back(k);
  }
  if (out.empty()) return errAEDescNotFound;
  if (missed) *missed = std::move(out);
  return noErr;
}

void QvDropAppleEventsWithSenders() {
  std::erase_if(sQueue, [](const AppleEvent& e) { return e.sender != nullptr; });
  // The received event shares ownership of its sender, which would stay alive, unanswered, if this
  // copy were left.
  if (sReceived && sReceived->sender) sReceived.reset();
}

void QvResetAppleEvents() {
  sHandlers.clear();
  sQueue.clear();
  sReceived.reset();
}
