// Events: posted mouse and keys, keys coming from SDL, the button during a
// press, priorities, the queue calls and ticks.
#include <SDL.h>

#include <cstring>
#include <string>

#include "WindowFixture.h"
#include "toolbox/Drawing.h"

namespace {

// Checks the event queue from both ends: events go in through the Qv posting calls, PostEvent or
// SDL's own queue, and come out through GetNextEvent, EventAvail, WaitNextEvent or the button
// calls. Posted points are local to their window and arrive as global ones. The state reported by
// Button and QvModifiersNow follows the events taken, not those still queued, so the order of
// taking matters. Masks let a test pick out one kind while a new window's activate and update
// events wait. Points are written {v, h}, whereas Make takes the horizontal position first.
TEST_F(WindowTest, PostedMouseDownCarriesGlobalPointAndModifiers) {
  WindowPtr w = Make(100, 50, 200, 100);
  Activations();
  Updates(true);
  QvPostMouseDown(w, Point{10, 20}, cmdKey | shiftKey);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, mouseDown);
  EXPECT_EQ(e.where.h, 120);
  EXPECT_EQ(e.where.v, 60);
  EXPECT_TRUE(e.modifiers & cmdKey);
  EXPECT_TRUE(e.modifiers & shiftKey);
  EXPECT_FALSE(e.modifiers & (optionKey | controlKey | btnState));
  // The keys of the press count as held until the release is taken.
  EXPECT_TRUE(QvModifiersNow() & cmdKey);

  SetPort(GetWindowPort(w));
  Point p = e.where;
  GlobalToLocal(&p);
  EXPECT_EQ(p.h, 20);
  EXPECT_EQ(p.v, 10);
  LocalToGlobal(&p);
  EXPECT_EQ(p.h, 120);
  EXPECT_EQ(p.v, 60);
  GetMouse(&p);
  EXPECT_EQ(p.h, 20);
  EXPECT_EQ(p.v, 10);

  QvPostMouseUp(w, Point{12, 22}, 0);
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, mouseUp);
  EXPECT_TRUE(e.modifiers & btnState);
  EXPECT_FALSE(QvModifiersNow() & cmdKey);
  EXPECT_TRUE(QvModifiersNow() & btnState);

  // Local points follow the port's origin.
  SetOrigin(100, 200);
  p = Point{0, 0};
  GlobalToLocal(&p);
  EXPECT_EQ(p.h, 100 - 100);
  EXPECT_EQ(p.v, 200 - 50);
}

TEST_F(WindowTest, StillDownDuringAPostedPress) {
  WindowPtr w = Make(100, 50, 200, 100);
  SetPort(GetWindowPort(w));
  // The whole gesture is queued first, because the tracking calls below take their moves and
  // release from the queue.
  QvPostMouseDown(w, Point{10, 10}, 0);
  QvPostMouseMove(w, Point{20, 30});
  QvPostMouseMove(w, Point{25, 40});
  QvPostMouseUp(w, Point{30, 50}, 0);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_TRUE(Button());

  // One move per pass of the tracking loop.
  Point p;
  ASSERT_TRUE(StillDown());
  GetMouse(&p);
  EXPECT_EQ(p.h, 30);
  EXPECT_EQ(p.v, 20);
  ASSERT_TRUE(StillDown());
  GetMouse(&p);
  EXPECT_EQ(p.h, 40);
  EXPECT_EQ(p.v, 25);
  // The release is queued: StillDown says so but leaves it; the button
  // counts as down until it is taken.
  EXPECT_FALSE(StillDown());
  EXPECT_FALSE(StillDown());
  EXPECT_TRUE(Button());
  // WaitMouseUp differs from StillDown in that it removes the release it finds, which is what
  // finally lets Button report false.
  EXPECT_FALSE(WaitMouseUp());
  EXPECT_FALSE(Button());
  GetMouse(&p);
  EXPECT_EQ(p.h, 50);
  EXPECT_EQ(p.v, 30);
  EXPECT_FALSE(EventAvail(mUpMask, &e));

  // A press whose release never comes does not hold a loop forever.
  QvPostMouseDown(w, Point{10, 10}, 0);
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  // With neither a move nor a release queued, StillDown answers false at once. The limit of 1000
  // makes a failure show as a count instead of a hang.
  int passes = 0;
  while (StillDown() && passes < 1000) ++passes;
  EXPECT_EQ(passes, 0);
}

TEST_F(WindowTest, PostedKeys) {
  QvPostKey('q', 0x0C, cmdKey);
  QvPostKey(0x8E, 0x0E, optionKey);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.what, keyDown);
  // The low byte of the message is the character and the byte above it is the key code, hence the
  // shift by 8 on the next line.
  EXPECT_EQ(e.message & charCodeMask, uintptr_t('q'));
  EXPECT_EQ((e.message & keyCodeMask) >> 8, 0x0Cu);
  EXPECT_TRUE(e.modifiers & cmdKey);
  // btnState is set while the mouse button is up, so a key pressed on its own carries it.
  EXPECT_TRUE(e.modifiers & btnState);
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.message & charCodeMask, 0x8Eu);
  EXPECT_TRUE(e.modifiers & optionKey);
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));
  // The record is filled in even when the call returns false.
  EXPECT_EQ(e.what, nullEvent);

  // Held modifiers need no event: they show in QvModifiersNow until they are replaced, here by 0.
  QvHoldModifiers(optionKey);
  EXPECT_TRUE(QvModifiersNow() & optionKey);
  QvHoldModifiers(0);
  EXPECT_FALSE(QvModifiersNow() & optionKey);
}

// Keys as SDL reports them: Ctrl is the Command key, Alt the Option key.
TEST_F(WindowTest, KeysFromSDLAreMapped) {
  WindowPtr w = Make(100, 50, 200, 100);
  ASSERT_TRUE(w->sdl);
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode scan;
    Uint16 mod;
    const char* text;  // text input that follows, or null
    unsigned char charCode;
    unsigned char keyCode;
    EventModifiers mods;
  };
  // Where text follows, it decides the character, converted from UTF-8 to Mac Roman: the bytes C3
  // A9 become 0x8E. Without text the character comes from the key, so Ctrl+Shift+S gives a capital
  // S along with both modifiers.
  const Case cases[] = {
      {SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL, nullptr, 'q', 0x0C, cmdKey},
      {SDLK_s, SDL_SCANCODE_S, KMOD_RCTRL | KMOD_LSHIFT, nullptr, 'S', 0x01, cmdKey | shiftKey},
      {SDLK_e, SDL_SCANCODE_E, KMOD_LALT, "\xC3\xA9", 0x8E, 0x0E, optionKey},
      {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, "a", 'a', 0x00, 0},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, nullptr, 13, 0x24, 0},
      {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, nullptr, 9, 0x30, shiftKey},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, nullptr, 28, 0x7B, 0},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, nullptr, 127, 0x75, 0},
      {SDLK_8, SDL_SCANCODE_8, KMOD_NONE, "\xE2\x80\xA2", 0xA5, 0x1C, 0},  // bullet
  };
  for (const Case& c : cases) {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.windowID = SDL_GetWindowID(w->sdl);
    k.key.state = SDL_PRESSED;
    k.key.keysym.sym = c.sym;
    k.key.keysym.scancode = c.scan;
    k.key.keysym.mod = c.mod;
    ASSERT_EQ(SDL_PushEvent(&k), 1);
    if (c.text) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      t.text.windowID = k.key.windowID;
      // The event was zeroed and the copy stops one byte short of the buffer, so the text stays
      // terminated.
      std::strncpy(t.text.text, c.text, sizeof t.text.text - 1);
      ASSERT_EQ(SDL_PushEvent(&t), 1);
    }
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(keyDownMask, &e)) << int(c.charCode);
    EXPECT_EQ(e.message & charCodeMask, c.charCode);
    EXPECT_EQ((e.message & keyCodeMask) >> 8, c.keyCode) << int(c.charCode);
    // The comparison is limited to the keyboard modifiers, because btnState is also set while the
    // mouse button is up.
    EXPECT_EQ(e.modifiers & (cmdKey | shiftKey | optionKey | controlKey), c.mods) << int(c.charCode);
    // The text input belongs to the key press before it and must not come out as a second event.
    EXPECT_FALSE(GetNextEvent(keyDownMask, &e)) << "one event per key";
  }

  // A held key repeats as autoKey.
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_BACKSPACE;
  k.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
  k.key.repeat = 1;
  SDL_PushEvent(&k);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(autoKeyMask, &e));
  EXPECT_EQ(e.message & charCodeMask, 8u);
}

TEST_F(WindowTest, MouseFromSDLIsGlobal) {
  WindowPtr w = Make(100, 50, 200, 100);
  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.windowID = SDL_GetWindowID(w->sdl);
  m.button.button = SDL_BUTTON_LEFT;
  m.button.state = SDL_PRESSED;
  m.button.x = 15;
  m.button.y = 25;
  SDL_PushEvent(&m);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  // SDL reports the point inside the window, so the window's position is added: 100 + 15 and 50 +
  // 25.
  EXPECT_EQ(e.where.h, 115);
  EXPECT_EQ(e.where.v, 75);
  EXPECT_TRUE(Button());
  m.type = SDL_MOUSEBUTTONUP;
  m.button.state = SDL_RELEASED;
  SDL_PushEvent(&m);
  // The release is still in SDL's queue at this point, so WaitMouseUp has to fetch it from there.
  EXPECT_FALSE(WaitMouseUp());
  EXPECT_FALSE(Button());
}

TEST_F(WindowTest, DeliveryOrderAndTheQueueCalls) {
  WindowPtr w = Make(100, 50, 200, 100);  // owes an update, queued an activate
  AppleEvent quit;
  quit.eventClass = kCoreEventClass;
  quit.eventID = kAEQuitApplication;
  // Queued before the key and the mouse events, yet expected last in the list below.
  QvQueueAppleEvent(quit);
  QvPostKey('x', 0x07, 0);
  QvPostMouseDown(w, Point{1, 1}, 0);
  QvPostMouseUp(w, Point{1, 1}, 0);

  EventRecord e;
  ASSERT_TRUE(EventAvail(everyEvent, &e));
  EXPECT_EQ(e.what, activateEvt);
  ASSERT_TRUE(EventAvail(everyEvent, &e));  // still there
  EXPECT_EQ(e.what, activateEvt);

  std::vector<EventKind> kinds;
  while (GetNextEvent(everyEvent, &e)) {
    kinds.push_back(e.what);
    // An update event keeps coming back until BeginUpdate and EndUpdate have cleared the window's
    // update region, so the loop has to answer it to move on.
    if (e.what == updateEvt) {
      BeginUpdate(w);
      EndUpdate(w);
    }
    // Stops the loop if an event is never used up.
    if (kinds.size() > 10) break;
  }
  // The activate event comes first, then key and mouse in the order posted, then the update, and
  // the Apple event last.
  EXPECT_EQ(kinds, (std::vector<EventKind>{activateEvt, keyDown, mouseDown, mouseUp, updateEvt,
                                           kHighLevelEvent}));

  // FlushEvents removes the kinds asked for, up to a stop kind.
  QvPostKey('a', 0, 0);
  QvPostMouseDown(w, Point{1, 1}, 0);
  QvPostKey('b', 0, 0);
  QvPostMouseUp(w, Point{1, 1}, 0);
  // Removal stops at the first mouse down, so 'a' goes while 'b', queued after it, stays.
  FlushEvents(keyDownMask, mDownMask);
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, mouseDown);
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_EQ(e.message & charCodeMask, uintptr_t('b'));
  FlushEvents(everyEvent, 0);
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));
  EXPECT_FALSE(Button());  // the flushed release let go of the button

  // Masks leave other events queued.
  QvPostKey('c', 0, 0);
  // The call returns false although a key is waiting, and the next line still finds that key.
  EXPECT_FALSE(GetNextEvent(mDownMask, &e));
  EXPECT_TRUE(GetNextEvent(keyDownMask, &e));

  EXPECT_EQ(PostEvent(keyDown, 'z'), noErr);
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  // PostEvent passes the message through as given, so there is no key code above the character.
  EXPECT_EQ(e.message, uintptr_t('z'));
  // Update and activate events cannot be posted by hand; both are refused with an error.
  EXPECT_EQ(PostEvent(updateEvt, 0), paramErr);
  EXPECT_EQ(PostEvent(activateEvt, 0), paramErr);
}

TEST_F(WindowTest, WaitNextEventSleepsThenAnswersNull) {
  EventRecord e;
  UInt32 before = TickCount();
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 3, nullptr));
  EXPECT_EQ(e.what, nullEvent);
  // Ticks are sixtieths of a second. The lower bound proves the sleep; the upper one is loose to
  // allow for a busy machine.
  EXPECT_GE(TickCount() - before, 3u);
  EXPECT_LT(TickCount() - before, 30u);
  QvPostKey('k', 0, 0);
  EXPECT_TRUE(WaitNextEvent(everyEvent, &e, 600, nullptr));  // at once
  // Still counted from the first call, so a wait of anything near the 600 ticks allowed would
  // fail.
  EXPECT_LT(TickCount() - before, 30u);
}

TEST_F(WindowTest, TicksAndDelay) {
  UInt32 last = TickCount();
  for (int i = 0; i < 1000; ++i) {
    UInt32 now = TickCount();
    // Equal readings are fine, since many calls fall within one tick; the count must just not go
    // back.
    ASSERT_GE(now, last);
    last = now;
  }
  UInt32 start = TickCount(), final = 0;
  Delay(3, &final);
  // Delay stores the tick count at its end, so it is compared with the reading taken before the
  // call.
  EXPECT_GE(final, start + 3);
  EXPECT_LT(final, start + 30);
  Delay(-5, &final);  // nothing to wait
  // The pointer for the final tick count may be null.
  Delay(0, nullptr);
}

}  // namespace
