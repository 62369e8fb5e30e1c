// Window event handlers: the order they are called in, the events the layer
// sends them in place of (or before) its own, and posted events.
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "toolbox/WindowHandlers.h"

namespace {

// What each handler saw: its name, the event's kind and window.
struct Seen {
  std::string who;
  UInt32 kind;
  WindowPtr window;
};
std::vector<Seen> gSeen;
bool gVisAtDraw = false;  // the port drew only inside the update area

WindowPtr DirectObject(EventRef e) {
  WindowPtr w = nullptr;
  GetEventParameter(e, kEventParamDirectObject, typeWindowRef, nullptr, sizeof w, nullptr, &w);
  return w;
}

// Handles every event it gets; userData names it.
OSStatus Taker(EventHandlerCallRef, EventRef e, void* name) {
  gSeen.push_back({static_cast<const char*>(name), GetEventKind(e), DirectObject(e)});
  if (GetEventKind(e) == kEventWindowDrawContent) {
    WindowPtr w = DirectObject(e);
    const Rect r = (*w->port.visRgn)->rgnBBox;
    gVisAtDraw = r.left == 10 && r.top == 10 && r.right == 20 && r.bottom == 20;
  }
  return noErr;
}
// Passes every event on.
OSStatus Passer(EventHandlerCallRef, EventRef e, void* name) {
  gSeen.push_back({static_cast<const char*>(name), GetEventKind(e), DirectObject(e)});
  return eventNotHandledErr;
}
// Asks the handlers installed before it first.
OSStatus Wrapper(EventHandlerCallRef call, EventRef e, void* name) {
  gSeen.push_back({static_cast<const char*>(name), GetEventKind(e), DirectObject(e)});
  return CallNextEventHandler(call, e);
}

const EventTypeSpec kClose[] = {{kEventClassWindow, kEventWindowClose}};
const EventTypeSpec kDraw[] = {{kEventClassWindow, kEventWindowDrawContent}};
const EventTypeSpec kActivation[] = {{kEventClassWindow, kEventWindowActivated},
                                     {kEventClassWindow, kEventWindowDeactivated},
                                     {kEventClassWindow, kEventWindowGetClickActivation}};
const EventTypeSpec kRawKey[] = {{kEventClassKeyboard, kEventRawKeyDown}};

EventRef WindowEvent(UInt32 kind, WindowPtr w) {
  EventRef e = nullptr;
  EXPECT_EQ(CreateEvent(nullptr, kEventClassWindow, kind, 0, 0, &e), noErr);
  SetEventParameter(e, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
  return e;
}

std::string Names() {
  std::string out;
  for (const Seen& s : gSeen) out += s.who + " ";
  return out;
}

class WindowHandlersTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    gSeen.clear();
  }
};

TEST_F(WindowHandlersTest, NewestFirstUntilOneHandlesIt) {
  WindowPtr w = Make(50, 50, 100, 100);
  EventHandlerRef first, second, third;
  ASSERT_EQ(InstallWindowEventHandler(w, Taker, 1, kClose, const_cast<char*>("first"), &first), noErr);
  ASSERT_EQ(InstallWindowEventHandler(w, Passer, 1, kClose, const_cast<char*>("second"), &second), noErr);
  ASSERT_EQ(InstallWindowEventHandler(w, Wrapper, 1, kClose, const_cast<char*>("third"), &third), noErr);
  EventRef close = WindowEvent(kEventWindowClose, w);
  EXPECT_EQ(SendEventToEventTarget(close, GetWindowEventTarget(w)), noErr);
  EXPECT_EQ(Names(), "third second first ");

  // A kind nobody installed for, and a removed handler.
  EventRef zoom = WindowEvent(kEventWindowZoom, w);
  EXPECT_EQ(SendEventToEventTarget(zoom, GetWindowEventTarget(w)), eventNotHandledErr);
  gSeen.clear();
  EXPECT_EQ(RemoveEventHandler(first), noErr);
  EXPECT_EQ(RemoveEventHandler(first), paramErr);
  EXPECT_EQ(SendEventToEventTarget(close, GetWindowEventTarget(w)), eventNotHandledErr);
  EXPECT_EQ(Names(), "third second ");

  // Parameters: the type must match, and a buffer takes what fits.
  WindowPtr got = nullptr;
  EXPECT_EQ(GetEventParameter(close, kEventParamDirectObject, typeChar, nullptr, sizeof got, nullptr, &got),
            eventParameterNotFoundErr);
  const char text[] = "abcdef";
  char two[3] = {};
  UInt32 size = 0;
  SetEventParameter(close, kEventParamKeyMacCharCodes, typeChar, 6, text);
  EXPECT_EQ(GetEventParameter(close, kEventParamKeyMacCharCodes, typeChar, nullptr, 2, &size, two), noErr);
  EXPECT_EQ(std::string(two), "ab");
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(SetEventParameter(close, kEventParamKeyMacCharCodes, typeChar, 65, text), paramErr);
  ReleaseEvent(close);
  ReleaseEvent(zoom);

  // Bad installs.
  EXPECT_EQ(InstallWindowEventHandler(nullptr, Taker, 1, kClose, nullptr, nullptr), paramErr);
  EXPECT_EQ(InstallWindowEventHandler(w, Taker, 0, kClose, nullptr, nullptr), paramErr);
  EXPECT_EQ(InstallWindowEventHandler(w, nullptr, 1, kClose, nullptr, nullptr), paramErr);

  // The window's handlers go with it.
  DisposeWindow(w);
  EXPECT_EQ(RemoveEventHandler(second), paramErr);
}

// Updates, activate events, keys and presses reach the handlers as the
// layer's own events are taken by the loop.
TEST_F(WindowHandlersTest, TheLoopsEventsGoToTheHandlersFirst) {
  WindowPtr back = Make(50, 50, 100, 100);
  WindowPtr front = Make(300, 50, 100, 100);
  Updates(true);
  Activations();
  InstallWindowEventHandler(back, Taker, 3, kActivation, const_cast<char*>("back"), nullptr);
  InstallWindowEventHandler(front, Passer, 1, kRawKey, const_cast<char*>("front"), nullptr);
  InstallWindowEventHandler(front, Taker, 1, kDraw, const_cast<char*>("draw"), nullptr);

  // Draw content only once the standard handler is there, inside the update.
  Rect r{10, 10, 20, 20};
  InvalWindowRect(front, &r);
  EXPECT_EQ(Updates(true), std::vector<WindowPtr>{front});
  InstallStandardEventHandler(GetWindowEventTarget(front));
  InvalWindowRect(front, &r);
  EXPECT_TRUE(Updates(true).empty());
  EXPECT_EQ(Names(), "draw ");
  EXPECT_TRUE(gVisAtDraw);
  EXPECT_TRUE(EmptyRgn(front->updateRgn));

  // A press in the back window asks it first, and still comes.
  gSeen.clear();
  QvPostMouseDown(back, Point{20, 20}, 0);
  QvPostMouseUp(back, Point{20, 20}, 0);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(Names(), "back ");
  EXPECT_EQ(gSeen.at(0).kind, kEventWindowGetClickActivation);
  FlushEvents(everyEvent, 0);

  // Activate events the back window's handler takes are not delivered; the
  // front window's (no handler for them) are.
  gSeen.clear();
  SelectWindow(back);
  EXPECT_EQ(Activations(), (std::vector<std::pair<WindowPtr, bool>>{{front, false}}));
  EXPECT_EQ(Names(), "back ");
  EXPECT_EQ(gSeen.at(0).kind, kEventWindowActivated);

  // The front window's key handler passes the key on: it comes as a key-down.
  SelectWindow(front);
  Activations();
  gSeen.clear();
  QvPostKey('k', 0x28, shiftKey);
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.message & charCodeMask, uintptr_t('k'));
  EXPECT_EQ(Names(), "front ");
}

TEST_F(WindowHandlersTest, PostedEventsWaitTheirTurn) {
  WindowPtr w = Make(50, 50, 100, 100);
  Updates(true);
  Activations();
  InstallWindowEventHandler(w, Taker, 1, kClose, const_cast<char*>("close"), nullptr);
  InstallWindowEventHandler(w, Passer, 1, kRawKey, const_cast<char*>("key"), nullptr);

  // A key queued first, then a close: the key comes first; the close is
  // sent by the next wait, which answers at once with a null event.
  QvPostKey('a', 0, 0);
  EventRef close = WindowEvent(kEventWindowClose, w);
  ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), close, kEventPriorityStandard), noErr);
  ReleaseEvent(close);  // the queue holds its own reference
  EventRecord e;
  ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 600, nullptr));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_EQ(Names(), "key ");
  EXPECT_FALSE(EventAvail(everyEvent, &e)) << "a posted event is no classic event";
  const UInt32 before = TickCount();
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 600, nullptr));
  EXPECT_LT(TickCount() - before, 30u);
  EXPECT_EQ(Names(), "key close ");

  // A posted raw key nobody takes comes out as the key-down.
  EventRef key = nullptr;
  CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &key);
  const char c = '7';
  const UInt32 code = 0x1A, mods = cmdKey;
  SetEventParameter(key, kEventParamKeyMacCharCodes, typeChar, 1, &c);
  SetEventParameter(key, kEventParamKeyCode, typeUInt32, sizeof code, &code);
  SetEventParameter(key, kEventParamKeyModifiers, typeUInt32, sizeof mods, &mods);
  PostEventToQueue(GetMainEventQueue(), key, kEventPriorityStandard);
  ReleaseEvent(key);
  ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_EQ(e.message, uintptr_t('7') | uintptr_t(0x1A) << 8);
  EXPECT_TRUE(e.modifiers & cmdKey);
  EXPECT_EQ(Names(), "key close key ");

  // Events for a window that goes away are dropped with it (and freed).
  close = WindowEvent(kEventWindowClose, w);
  PostEventToQueue(GetMainEventQueue(), close, kEventPriorityStandard);
  PostEventToQueue(GetMainEventQueue(), close, kEventPriorityStandard);
  ReleaseEvent(close);
  DisposeWindow(w);
  gSeen.clear();
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, nullptr));
  EXPECT_TRUE(gSeen.empty());
}

}  // namespace
