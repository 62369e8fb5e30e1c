// Events: our queue in front of SDL's, the mouse and key state, ticks.
#include "toolbox/Events.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <utility>

#include "toolbox/HighLevelEvents.h"
#include "toolbox/Fonts.h"
#include "toolbox/SdlLibrary.h"
#include "toolbox/ScrapInternal.h"
#include "toolbox/ToolboxInternal.h"
#include "toolbox/WindowManagerHints.h"
#include "toolbox/WindowHandlers.h"
#include "toolbox/Windows.h"

namespace {

using TransientToGlobalFn = bool (*)(uint32_t, int, int, Point*);
constinit TransientToGlobalFn sTransientToGlobal = nullptr;

// An entry of the low-level queue. A move is not an event: it carries the
// mouse to where while a tracking loop runs and is never delivered. A posted
// window event (the queue holds a reference) goes to its window's handlers
// when its turn comes.
struct Entry {
  EventRecord event;
  bool move = false;
  EventRef posted = nullptr;
  bool offered = false;  // a raw key down the handlers passed on
};

std::deque<Entry> sQueue;             // mouse, keys, suspend/resume, posted events
std::deque<EventRecord> sActivates;   // delivered before everything else

Point sMouse{};                 // global
bool sButton = false;           // held until the mouse-up is taken from the queue
bool sScreenPress = false;      // the button held was pressed on the screen (not posted)
std::chrono::steady_clock::time_point sButtonAsked;  // when the server was last asked about it
bool sReleaseSent = false;      // a lost release was queued and sent to SDL: its echo is not queued again
EventModifiers sPressMods = 0;  // modifiers of a posted press, held with the button
// When the press and the release taken last came into the queue.
UInt32 sPressQueued = 0, sReleaseQueued = 0;
EventModifiers sHeld = 0;       // QvHoldModifiers

// Keys: the code of the last key-down whose character comes as text input.
unsigned char sTextKeyCode = 0;
bool sTextRepeat = false;
EventModifiers sTextMods = 0;
bool sTextPending = false;  // that key-down has not been matched with its text yet

bool sSentToHandlers = false;  // this wait sent events to window handlers
bool sTakenOffered = false;    // the entry Fetch took last was offered to them already

void (*sEventSource)() = nullptr;  // QvSetEventSource
int (*sSourceWatch)(pollfd*, int, int*) = nullptr;
volatile sig_atomic_t sInterrupt = 0;  // the signal noted by NoteInterrupt
// A byte written here wakes a wait for input at once (the self-pipe), even
// one the signal came just before.
int sWakePipe[2] = {-1, -1};

void NoteInterrupt(int sig) {
  sInterrupt = sig;
  if (sWakePipe[1] >= 0) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(sWakePipe[1], &byte, 1);
    errno = saved;
  }
}

void (*sInterruptEnd)(int) = nullptr;

// Between two events: a noted signal ends a run that asked for it.
void EndIfInterrupted() {
  if (sInterrupt && sInterruptEnd) {
    void (*end)(int) = sInterruptEnd;
    sInterruptEnd = nullptr;  // once, whatever the ending waits for
    end(sInterrupt);
  }
}

bool sFocusKnown = false;
bool sAppFocused = false;

// Interrupted (Ctrl-C) or told to stop by the system: the quit event.
void QueueQuit() {
  AppleEvent quit;
  quit.eventClass = kCoreEventClass;
  quit.eventID = kAEQuitApplication;
  QvQueueAppleEvent(quit);
}

constexpr EventModifiers kKeyModifiers = cmdKey | shiftKey | alphaLock | optionKey | controlKey;

EventMask MaskOf(EventKind kind) {
  if (kind == kHighLevelEvent) return highLevelEventMask;
  return kind < 16 ? EventMask(1u << kind) : 0;
}

bool IsMouse(const Entry& e) { return e.move || e.event.what == mouseDown || e.event.what == mouseUp; }

EventModifiers FromSDLMods(SDL_Keymod m) {
  EventModifiers r = 0;
  if (m & KMOD_CTRL) r |= cmdKey;
  if (m & KMOD_SHIFT) r |= shiftKey;
  if (m & KMOD_ALT) r |= optionKey;
  if (m & KMOD_GUI) r |= controlKey;
  if (m & KMOD_CAPS) r |= alphaLock;
  return r;
}

// What taking an entry from the queue does to the mouse state.
void Apply(const Entry& e) {
  if (!IsMouse(e)) return;
  sMouse = e.event.where;
  if (e.event.what == mouseUp && !e.move) {
    sButton = false;
    sPressMods = 0;
    sReleaseQueued = e.event.when;
  }
  // A press taken after an earlier release holds the button again.
  if (e.event.what == mouseDown && !e.move) {
    sButton = true;
    sPressMods = e.event.modifiers & kKeyModifiers;
    sPressQueued = e.event.when;
  }
}

void Enqueue(EventKind what, uintptr_t message, Point where, EventModifiers modifiers, bool move = false) {
  Entry e;
  e.event.what = what;
  e.event.message = message;
  e.event.when = TickCount();
  e.event.where = where;
  e.event.modifiers = modifiers;
  e.move = move;
  if (what == mouseDown && !move) {
    sButton = true;
    sPressMods = modifiers & kKeyModifiers;
  }
  sQueue.push_back(e);
}

Point ToGlobal(WindowPtr window, Point local) {
  if (!window) return local;
  Rect c = QvContentRect(window);
  Rect port{};
  GetWindowPortBounds(window, &port);
  return Point{short(c.top + local.v - port.top), short(c.left + local.h - port.left)};
}

// Global point of a position inside an SDL window.
bool SDLToGlobal(uint32_t windowID, int x, int y, Point* out) {
  WindowPtr w = QvWindowFromSDLID(windowID);
  if (!w) {
    if (QvMenuBarSDLToGlobal(windowID, x, y, out)) return true;
    return sTransientToGlobal && sTransientToGlobal(windowID, x, y, out);
  }
  const Point origin = QvSDLWindowOrigin(w);
  out->h = short(std::clamp(origin.h + x, -32768, 32767));
  out->v = short(std::clamp(origin.v + y, -32768, 32767));
  return true;
}

// Classic virtual key code of a key.
unsigned char MacKeyCode(SDL_Scancode s) {
  static const unsigned char letters[26] = {0x00, 0x0B, 0x08, 0x02, 0x0E, 0x03, 0x05, 0x04, 0x22,
                                            0x26, 0x28, 0x25, 0x2E, 0x2D, 0x1F, 0x23, 0x0C, 0x0F,
                                            0x01, 0x11, 0x20, 0x09, 0x0D, 0x07, 0x10, 0x06};
  static const unsigned char digits[10] = {0x12, 0x13, 0x14, 0x15, 0x17, 0x16, 0x1A, 0x1C, 0x19, 0x1D};
  static const unsigned char keypad[10] = {0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5B, 0x5C, 0x52};
  static const unsigned char fkeys[15] = {0x7A, 0x78, 0x63, 0x76, 0x60, 0x61, 0x62, 0x64,
                                          0x65, 0x6D, 0x67, 0x6F, 0x69, 0x6B, 0x71};
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return letters[s - SDL_SCANCODE_A];
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return digits[s - SDL_SCANCODE_1];
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_0) return keypad[s - SDL_SCANCODE_KP_1];
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return fkeys[s - SDL_SCANCODE_F1];
  if (s >= SDL_SCANCODE_F13 && s <= SDL_SCANCODE_F15) return fkeys[12 + s - SDL_SCANCODE_F13];
  switch (s) {
    case SDL_SCANCODE_RETURN: return 0x24;
    case SDL_SCANCODE_TAB: return 0x30;
    case SDL_SCANCODE_SPACE: return 0x31;
    case SDL_SCANCODE_BACKSPACE: return 0x33;
    case SDL_SCANCODE_ESCAPE: return 0x35;
    case SDL_SCANCODE_MINUS: return 0x1B;
    case SDL_SCANCODE_EQUALS: return 0x18;
    case SDL_SCANCODE_LEFTBRACKET: return 0x21;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1E;
    case SDL_SCANCODE_BACKSLASH: return 0x2A;
    case SDL_SCANCODE_SEMICOLON: return 0x29;
    case SDL_SCANCODE_APOSTROPHE: return 0x27;
    case SDL_SCANCODE_GRAVE: return 0x32;
    case SDL_SCANCODE_COMMA: return 0x2B;
    case SDL_SCANCODE_PERIOD: return 0x2F;
    case SDL_SCANCODE_SLASH: return 0x2C;
    case SDL_SCANCODE_KP_PERIOD: return 0x41;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x43;
    case SDL_SCANCODE_KP_PLUS: return 0x45;
    case SDL_SCANCODE_KP_DIVIDE: return 0x4B;
    case SDL_SCANCODE_KP_ENTER: return 0x4C;
    case SDL_SCANCODE_KP_MINUS: return 0x4E;
    case SDL_SCANCODE_KP_EQUALS: return 0x51;
    case SDL_SCANCODE_HELP: return 0x72;
    case SDL_SCANCODE_INSERT: return 0x72;  // where the Help key sits
    case SDL_SCANCODE_HOME: return 0x73;
    case SDL_SCANCODE_PAGEUP: return 0x74;
    case SDL_SCANCODE_DELETE: return 0x75;
    case SDL_SCANCODE_END: return 0x77;
    case SDL_SCANCODE_PAGEDOWN: return 0x79;
    case SDL_SCANCODE_LEFT: return 0x7B;
    case SDL_SCANCODE_RIGHT: return 0x7C;
    case SDL_SCANCODE_DOWN: return 0x7D;
    case SDL_SCANCODE_UP: return 0x7E;
    default: return 0xFF;
  }
}

// Character of a key that gives no text: 0 for keys that type text.
unsigned char SpecialChar(SDL_Keycode k) {
  switch (k) {
    case SDLK_RETURN: return 13;
    case SDLK_KP_ENTER: return 3;
    case SDLK_TAB: return 9;
    case SDLK_BACKSPACE: return 8;
    case SDLK_ESCAPE: return 27;
    case SDLK_LEFT: return 28;
    case SDLK_RIGHT: return 29;
    case SDLK_UP: return 30;
    case SDLK_DOWN: return 31;
    case SDLK_DELETE: return 127;
    case SDLK_HOME: return 1;
    case SDLK_END: return 4;
    case SDLK_PAGEUP: return 11;
    case SDLK_PAGEDOWN: return 12;
    case SDLK_HELP:
    case SDLK_INSERT: return 5;
    default: break;
  }
  if ((k >= SDLK_F1 && k <= SDLK_F12) || (k >= SDLK_F13 && k <= SDLK_F15)) return 16;
  return 0;
}

void TranslateKey(const SDL_KeyboardEvent& k) {
  EventModifiers mods = FromSDLMods(SDL_Keymod(k.keysym.mod)) | sHeld | (sButton ? 0 : btnState);
  unsigned char code = MacKeyCode(k.keysym.scancode);
  EventKind what = k.repeat ? autoKey : keyDown;
  if (unsigned char c = SpecialChar(k.keysym.sym)) {
    Enqueue(what, uintptr_t(c) | uintptr_t(code) << 8, sMouse, mods);
    return;
  }
  SDL_Keycode sym = k.keysym.sym;
  if ((mods & (cmdKey | controlKey)) && sym > 32 && sym < 127) {
    // No text comes with Command keys: the key's own character.
    unsigned char c = static_cast<unsigned char>(sym);
    if ((mods & shiftKey) && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if ((mods & controlKey) && !(mods & cmdKey) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      c = static_cast<unsigned char>(c & 0x1F);
    Enqueue(what, uintptr_t(c) | uintptr_t(code) << 8, sMouse, mods);
    return;
  }
  sTextKeyCode = code;
  sTextRepeat = k.repeat;
  sTextMods = mods;
  sTextPending = true;
}

void TranslateText(const SDL_TextInputEvent& t) {
  // Text without a key-down before it (an input method) has no key code.
  EventModifiers mods = sTextPending ? sTextMods : QvModifiersNow();
  unsigned char code = sTextPending ? sTextKeyCode : 0xFF;
  EventKind what = sTextPending && sTextRepeat ? autoKey : keyDown;
  sTextPending = false;
  if (mods & cmdKey) return;  // taken as a Command key already
  std::string mac = Utf8ToMacRoman(t.text);
  for (unsigned char c : mac) Enqueue(what, uintptr_t(c) | uintptr_t(code) << 8, sMouse, mods);
}

void Translate(const SDL_Event& e) {
  Point p;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (SDLToGlobal(e.motion.windowID, e.motion.x, e.motion.y, &p)) sMouse = p;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      // The release SDL reports after a lost one was queued: the one sent to
      // it, or the real one come late. A press means SDL knew it was up.
      if (std::exchange(sReleaseSent, false) && e.type == SDL_MOUSEBUTTONUP) break;
      if (!SDLToGlobal(e.button.windowID, e.button.x, e.button.y, &p)) break;
      sMouse = p;
      if (e.type == SDL_MOUSEBUTTONDOWN) QvPressedInWindow(QvWindowFromSDLID(e.button.windowID), p);
      sScreenPress = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        Enqueue(mouseDown, 0, p, EventModifiers(QvModifiersNow() & kKeyModifiers));
      else
        Enqueue(mouseUp, 0, p, EventModifiers((QvModifiersNow() & kKeyModifiers) | btnState));
      break;
    case SDL_MOUSEWHEEL: {
      const int rows = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (rows != 0) Enqueue(kQvWheelEvent, uintptr_t(intptr_t(rows)), sMouse, EventModifiers(QvModifiersNow() & kKeyModifiers));
      break;
    }
    case SDL_KEYDOWN: TranslateKey(e.key); break;
    case SDL_TEXTINPUT: TranslateText(e.text); break;
    case SDL_WINDOWEVENT: QvHandleSDLWindowEvent(e); break;
    case SDL_QUIT: QueueQuit(); break;
    default: break;
  }
}

// Suspend and resume: the application has the keyboard focus or not.
void CheckFocus() {
  if (!QvHasDisplay()) return;
  QvPursueKeyboardFocus();
  bool focused = QvSdl().SDL_GetKeyboardFocus() != nullptr;
  if (!sFocusKnown) {
    if (focused) sFocusKnown = sAppFocused = true;
    return;
  }
  if (focused == sAppFocused) return;
  sAppFocused = focused;
  Enqueue(osEvt, uintptr_t(suspendResumeMessage) << 24 | (focused ? uintptr_t(resumeFlag) : 0), sMouse,
          QvModifiersNow());
}

// SDL's events are read once its video runs, or when there is a display to
// show windows on (which starts it). A run with neither never loads SDL.
bool SdlEvents() { return (QvVideoRunning() || QvHasDisplay()) && QvEnsureVideo(); }

// Sleeps up to ms milliseconds, until the X connection of the screen (screen,
// -1 for none), that of our clipboard or the wake pipe has something to
// read, or a signal comes.
void WaitForInput(int screen, int ms) {
  constexpr int kSourceCapacity = 16;
  pollfd watched[3 + kSourceCapacity];
  nfds_t n = 0;
  // Made by the first wait (a run that makes its codes and quits never
  // waits); a signal noted before it was there ends this wait at once, as
  // its byte in the pipe would have.
  if (sWakePipe[0] < 0) {
    if (pipe2(sWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) sWakePipe[0] = sWakePipe[1] = -1;
    else if (sInterrupt) return;
  }
  if (sWakePipe[0] >= 0) watched[n++] = pollfd{sWakePipe[0], POLLIN, 0};
  if (screen >= 0) watched[n++] = pollfd{screen, POLLIN, 0};
  const int clipboard = QvSystemClipboardConnection();
  if (clipboard >= 0) watched[n++] = pollfd{clipboard, POLLIN, 0};
  // The other source's descriptors, and when it is next due.
  if (sSourceWatch) n += nfds_t(std::clamp(sSourceWatch(watched + n, kSourceCapacity, &ms), 0, kSourceCapacity));
  // With nothing to watch this is a plain sleep, which a signal cuts short.
  if (poll(watched, n, std::max(ms, 0)) <= 0) return;
  if (sWakePipe[0] >= 0 && (watched[0].revents & POLLIN)) {
    char bytes[64];
    while (read(sWakePipe[0], bytes, sizeof bytes) > 0) {
    }
  }
}

// Waits up to ms milliseconds for the next thing a wait must see: the
// screen's events, other programs' requests for our picture, a signal.
void WaitForEvents(int ms) {
  if (!SdlEvents()) {
    if (!sInterrupt) WaitForInput(-1, ms);
    return;
  }
  bool queued = false;
  const int screen = QvVideoConnection(&queued);
  if (queued) return;  // the next pump takes them
  const char* driver = QvSdl().SDL_GetCurrentVideoDriver();
  const bool offscreen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (screen >= 0 || offscreen) {
    // Offscreen nothing comes from outside but what is posted.
    WaitForInput(screen, ms);
  } else {
    // A driver whose connection we cannot watch (or no window yet): SDL
    // waits, in short slices so that a signal is heard within them.
    SDL_Event e;
    if (QvSdl().SDL_WaitEventTimeout(&e, std::clamp(ms, 1, 20))) Translate(e);
  }
}

void Pump() {
  QvServeSystemClipboard();
  if (sEventSource) sEventSource();
  if (!SdlEvents()) return;
  SDL_Event e;
  while (QvSdl().SDL_PollEvent(&e)) Translate(e);
  CheckFocus();
}

// The window a posted event goes to: a window event to the window of its
// direct object, a keyboard event to the front window.
WindowPtr PostedTarget(EventRef event) {
  if (GetEventClass(event) == kEventClassKeyboard) return FrontWindow();
  WindowPtr w = nullptr;
  if (GetEventClass(event) != kEventClassWindow ||
      GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof w, nullptr, &w) != noErr)
    return nullptr;
  return IsValidWindowPtr(w) ? w : nullptr;
}

// Takes the posted event at i out of the queue and sends it. True when it
// was a raw key down nobody took, which *key then holds as a key-down.
bool SendPosted(size_t i, EventRecord* key) {
  EventRef event = sQueue[i].posted;
  sQueue.erase(sQueue.begin() + long(i));
  sSentToHandlers = true;
  bool left = false;
  if (WindowPtr target = PostedTarget(event)) {
    const OSStatus result = SendEventToEventTarget(event, GetWindowEventTarget(target));
    if (result == eventNotHandledErr && GetEventClass(event) == kEventClassKeyboard &&
        GetEventKind(event) == kEventRawKeyDown) {
      char c = 0;
      UInt32 code = 0, mods = 0;
      GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
      GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
      GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof mods, nullptr, &mods);
      *key = EventRecord{};
      key->what = keyDown;
      key->message = uintptr_t(static_cast<unsigned char>(c)) | uintptr_t(code & 0xFF) << 8;
      key->when = TickCount();
      key->where = sMouse;
      key->modifiers = EventModifiers((mods & kKeyModifiers) | (sButton ? 0 : btnState));
      left = true;
    }
  }
  ReleaseEvent(event);
  return left;
}

// The next event of the mask in delivery order: activate events, the queue
// (first come, first served), update events, high-level events.
bool Fetch(EventMask mask, EventRecord* out, bool remove) {
  if ((mask & activMask) && !sActivates.empty()) {
    *out = sActivates.front();
    if (remove) sActivates.pop_front();
    return true;
  }
  for (size_t i = 0; i < sQueue.size(); ++i) {
    const Entry& e = sQueue[i];
    if (e.posted) {
      if (!remove) continue;
      EventRecord key;
      const bool keyLeft = SendPosted(i, &key);
      if (keyLeft) sQueue.insert(sQueue.begin() + long(i), Entry{key, false, nullptr, true});
      i = size_t(-1);  // the handlers may have changed the queue: from the start
      continue;
    }
    if (e.move || !(mask & MaskOf(e.event.what))) continue;
    *out = e.event;
    if (remove) {
      // Moves before it have happened by now.
      for (size_t j = 0; j < i;) {
        if (sQueue[j].move) {
          Apply(sQueue[j]);
          sQueue.erase(sQueue.begin() + long(j));
          --i;
        } else {
          ++j;
        }
      }
      sTakenOffered = sQueue[i].offered;
      Apply(sQueue[i]);
      sQueue.erase(sQueue.begin() + long(i));
    }
    return true;
  }
  if (mask & updateMask) {
    if (WindowPtr w = QvWindowOwingUpdate()) {
      *out = EventRecord{};
      out->what = updateEvt;
      out->message = reinterpret_cast<uintptr_t>(w);
      out->when = TickCount();
      out->where = sMouse;
      out->modifiers = QvModifiersNow();
      if (remove) QvUpdateDelivered(w);
      return true;
    }
  }
  if ((mask & highLevelEventMask) && QvTakeHighLevelEvent(out, remove)) {
    out->when = TickCount();
    out->modifiers = QvModifiersNow();
    return true;
  }
  return false;
}

// An event just taken goes to its window's handlers first; true when they
// handled it, and it is not delivered.
bool TakenByHandlers(const EventRecord& e) {
  switch (e.what) {
    case activateEvt: {
      WindowPtr w = reinterpret_cast<WindowPtr>(e.message);
      return QvSendWindowEvent(w, kEventClassWindow,
                               (e.modifiers & activeFlag) ? kEventWindowActivated : kEventWindowDeactivated) == noErr;
    }
    case updateEvt: {
      WindowPtr w = reinterpret_cast<WindowPtr>(e.message);
      if (!QvWindowHasStandardHandler(w) || !QvWindowHasHandlerFor(w, kEventClassWindow, kEventWindowDrawContent))
        return false;
      BeginUpdate(w);
      QvSendWindowEvent(w, kEventClassWindow, kEventWindowDrawContent);
      EndUpdate(w);
      return true;
    }
    case keyDown:
    case autoKey: {
      WindowPtr front = FrontWindow();
      if (!front) return false;
      EventRef event = nullptr;
      CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &event);
      const char c = char(e.message & charCodeMask);
      const UInt32 code = UInt32((e.message & keyCodeMask) >> 8), mods = e.modifiers;
      SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof front, &front);
      SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &c);
      SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof code, &code);
      SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof mods, &mods);
      const OSStatus result = SendEventToEventTarget(event, GetWindowEventTarget(front));
      ReleaseEvent(event);
      return result == noErr;
    }
    case mouseDown: {
      // Asked of a window behind the front one; the press goes on anyway.
      WindowPtr w = nullptr;
      if (FindWindow(e.where, &w) == inContent && w && w != FrontWindow())
        QvSendWindowEvent(w, kEventClassWindow, kEventWindowGetClickActivation);
      return false;
    }
    default: return false;
  }
}

// Fetch that takes the event, after its window's handlers had their turn.
bool Take(EventMask mask, EventRecord* out) {
  for (int sent = 0; sent < 1000; ++sent) {
    sTakenOffered = false;
    if (!Fetch(mask, out, true)) return false;
    if (sTakenOffered || !TakenByHandlers(*out)) return true;
    sSentToHandlers = true;
  }
  return false;
}

void NullEvent(EventRecord* event) {
  *event = EventRecord{};
  event->when = TickCount();
  event->where = sMouse;
  event->modifiers = QvModifiersNow();
}

// The first mouse entry of the queue (a press, a release or a move), or -1.
long FirstMouseEntry() {
  for (size_t i = 0; i < sQueue.size(); ++i)
    if (IsMouse(sQueue[i])) return long(i);
  return -1;
}

// A button pressed on the screen and let go outside our windows: SDL tells
// nothing of that release, so the X server is asked (every 10 ms at most)
// and the release it shows is queued where the pointer is. SDL is told of
// it too, or it would drop the next press. True when one was queued.
bool LostRelease() {
  const auto now = std::chrono::steady_clock::now();
  if (now - sButtonAsked < std::chrono::milliseconds(10)) return false;
  sButtonAsked = now;
  QvServerPointer server;
  if (!QvServerPointerNow(&server) || server.button) return false;
  sScreenPress = false;
  const Point p{short(std::clamp(server.y, -32768, 32767)), short(std::clamp(server.x, -32768, 32767))};
  sMouse = p;
  Enqueue(mouseUp, 0, p, EventModifiers((QvModifiersNow() & kKeyModifiers) | btnState));
  sReleaseSent = QvSendServerRelease(server.x, server.y);
  return true;
}

// StillDown and WaitMouseUp: one move per call, so a tracking loop sees each
// point the mouse passed.
Boolean TrackButton(bool takeRelease) {
  EndIfInterrupted();  // a signal ends a drag too
  Pump();
  long i = FirstMouseEntry();
  if (i >= 0 && sQueue[size_t(i)].move) {
    Apply(sQueue[size_t(i)]);
    sQueue.erase(sQueue.begin() + i);
    return sButton;
  }
  if (i >= 0) {
    if (takeRelease && sQueue[size_t(i)].event.what == mouseUp) {
      Apply(sQueue[size_t(i)]);
      sQueue.erase(sQueue.begin() + i);
    }
    return false;  // released, or pressed anew
  }
  // Without a display nobody can let go of a press whose release was never
  // posted: it ends here rather than holding the loop forever.
  if (!QvHasDisplay()) {
    if (takeRelease) sButton = false;
    return false;
  }
  if (sButton && sScreenPress && LostRelease()) return TrackButton(takeRelease);
  if (sButton) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return sButton;
}

}  // namespace

void QvSetTransientWindowHook(bool (*transientToGlobal)(uint32_t, int, int, Point*)) {
  sTransientToGlobal = transientToGlobal;
}

namespace {

// The windows stand below the events; these are the events they need.
[[maybe_unused]] const bool kWindowHooks = (QvSetWindowEventHooks({QvQueueActivate, QvForgetWindowEvents, WaitMouseUp,
                                                                   QvMouseGlobal,
                                                                   [](Point p) {
                                                                     QvPostMouseDown(nullptr, p, 0);
                                                                     QvPostMouseUp(nullptr, p, 0);
                                                                   }}),
                                            true);

}  // namespace

// ---------------------------------------------------------------- time

UInt32 TickCount() {
  static const auto start = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  return UInt32(ms * 60 / 1000);
}

void Delay(long numTicks, UInt32* finalTicks) {
  if (numTicks > 0) {
    UInt32 until = TickCount() + UInt32(numTicks);
    while (TickCount() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (finalTicks) *finalTicks = TickCount();
}

// ---------------------------------------------------------------- the queue

Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleep, RgnHandle) {
  if (!event) return false;
  if (QvHasDisplay()) QvFlushAllWindows();
  UInt32 start = TickCount();
  sSentToHandlers = false;
  for (;;) {
    EndIfInterrupted();
    Pump();
    if (Take(mask, event)) return true;
    UInt32 waited = TickCount() - start;
    if (waited >= sleep || sInterrupt || sSentToHandlers) break;
    int ms = int(std::min<UInt32>(sleep - waited, 60) * 1000 / 60);
    if (sEventSource && !sSourceWatch) ms = std::min(ms, 10);
    if (QvHasDisplay() && QvPursueKeyboardFocus()) ms = std::min(ms, 100);  // to ask for the keyboard again
    WaitForEvents(std::max(ms, 1));
  }
  NullEvent(event);
  return false;
}

Boolean GetNextEvent(EventMask mask, EventRecord* event) {
  if (!event) return false;
  EndIfInterrupted();
  Pump();
  if (Take(mask, event)) return true;
  NullEvent(event);
  return false;
}

Boolean EventAvail(EventMask mask, EventRecord* event) {
  if (!event) return false;
  Pump();
  if (Fetch(mask, event, false)) return true;
  NullEvent(event);
  return false;
}

void FlushEvents(EventMask whichMask, EventMask stopMask) {
  Pump();
  for (size_t i = 0; i < sQueue.size();) {
    const Entry& e = sQueue[i];
    if (e.posted) {  // not a classic event
      ++i;
      continue;
    }
    EventMask m = e.move ? EventMask(mDownMask | mUpMask) : MaskOf(e.event.what);
    if (!e.move && (stopMask & m)) break;
    if (whichMask & m) {
      Apply(e);
      sQueue.erase(sQueue.begin() + long(i));
    } else {
      ++i;
    }
  }
}

OSErr PostEvent(EventKind kind, uintptr_t message) {
  switch (kind) {
    case mouseDown:
    case mouseUp:
    case keyDown:
    case keyUp:
    case autoKey:
    case diskEvt:
    case osEvt: break;
    default: return paramErr;
  }
  EventModifiers mods = QvModifiersNow() & ~btnState;
  if (kind == mouseUp || (kind != mouseDown && !sButton)) mods |= btnState;
  Enqueue(kind, message, sMouse, mods);
  return noErr;
}

void QvQueueActivate(WindowPtr window, bool active) {
  EventRecord e;
  e.what = activateEvt;
  e.message = reinterpret_cast<uintptr_t>(window);
  e.when = TickCount();
  e.where = sMouse;
  e.modifiers = EventModifiers((QvModifiersNow() & ~activeFlag) | (active ? activeFlag : 0));
  sActivates.push_back(e);
}

void QvForgetWindowEvents(WindowPtr window) {
  uintptr_t m = reinterpret_cast<uintptr_t>(window);
  std::erase_if(sActivates, [m](const EventRecord& e) { return e.message == m; });
  std::erase_if(sQueue, [window](const Entry& e) {
    WindowPtr w = nullptr;
    if (!e.posted ||
        GetEventParameter(e.posted, kEventParamDirectObject, typeWindowRef, nullptr, sizeof w, nullptr, &w) != noErr ||
        w != window)
      return false;
    ReleaseEvent(e.posted);
    return true;
  });
  QvForgetWindowHandlers(window);
}

void QvQueueWindowEvent(QvWindowEvent* event) {
  Entry e;
  e.posted = event;
  e.event.when = TickCount();
  e.event.where = sMouse;
  sQueue.push_back(e);
}

// ---------------------------------------------------------------- mouse and keys

Point QvMouseGlobal() { return sMouse; }

UInt32 QvClickQueuedAt() { return std::max(sPressQueued, sReleaseQueued); }
UInt32 QvPressQueuedAt() { return sPressQueued; }

Boolean Button() {
  Pump();
  return sButton;
}

Boolean StillDown() { return TrackButton(false); }
Boolean WaitMouseUp() { return TrackButton(true); }

void GlobalToLocal(Point* p) {
  if (!p) return;
  GrafPtr port = QvCurrentPort();
  if (port && port == QvMenuBarPort()) {
    Rect bar = QvMenuBarRect();
    p->h = short(p->h - bar.left + port->portRect.left);
    p->v = short(p->v - bar.top + port->portRect.top);
  } else if (WindowPtr w = GetWindowFromPort(port)) {
    Rect c = QvContentRect(w);
    p->h = short(p->h - c.left + port->portRect.left);
    p->v = short(p->v - c.top + port->portRect.top);
  }
}

void LocalToGlobal(Point* p) {
  if (!p) return;
  GrafPtr port = QvCurrentPort();
  if (port && port == QvMenuBarPort()) {
    Rect bar = QvMenuBarRect();
    p->h = short(p->h + bar.left - port->portRect.left);
    p->v = short(p->v + bar.top - port->portRect.top);
  } else if (WindowPtr w = GetWindowFromPort(port)) {
    Rect c = QvContentRect(w);
    p->h = short(p->h + c.left - port->portRect.left);
    p->v = short(p->v + c.top - port->portRect.top);
  }
}

void GetMouse(Point* mouse) {
  if (!mouse) return;
  Pump();
  *mouse = sMouse;
  GlobalToLocal(mouse);
}

EventModifiers QvModifiersNow() {
  EventModifiers m = sHeld | sPressMods;
  if (QvHasDisplay()) {
    // The X server tells: SDL follows the modifiers only while one of our
    // windows has the keyboard, and forgets them for a moment whenever the
    // keyboard comes back to one (at start-up, while its windows appear).
    QvServerPointer server;
    if (!QvServerPointerNow(&server)) {
      m |= FromSDLMods(QvSdl().SDL_GetModState());
    } else {
      if (server.shift) m |= shiftKey;
      if (server.control) m |= cmdKey;
      if (server.alt) m |= optionKey;
      if (server.super) m |= controlKey;
      if (server.capsLock) m |= alphaLock;
    }
  }
  if (!sButton) m |= btnState;
  return m;
}

void QvPostMouseDown(WindowPtr window, Point local, EventModifiers modifiers) {
  sScreenPress = false;
  Enqueue(mouseDown, 0, ToGlobal(window, local), EventModifiers(modifiers & kKeyModifiers));
}

void QvPostMouseUp(WindowPtr window, Point local, EventModifiers modifiers) {
  Enqueue(mouseUp, 0, ToGlobal(window, local), EventModifiers((modifiers & kKeyModifiers) | btnState));
}

void QvPostMouseMove(WindowPtr window, Point local) {
  Enqueue(nullEvent, 0, ToGlobal(window, local), 0, true);
}

void QvPostWheel(WindowPtr window, Point local, int rows) {
  Enqueue(kQvWheelEvent, uintptr_t(intptr_t(rows)), ToGlobal(window, local), 0);
}

void QvPostKey(unsigned char charCode, unsigned char keyCode, EventModifiers modifiers) {
  EventModifiers mods = EventModifiers((modifiers & kKeyModifiers) | (sButton ? 0 : btnState));
  Enqueue(keyDown, uintptr_t(charCode) | uintptr_t(keyCode) << 8, sMouse, mods);
}

void QvHoldModifiers(EventModifiers modifiers) { sHeld = modifiers & kKeyModifiers; }

void QvResetEvents() {
  if (QvSdlLoaded() && QvSdl().SDL_WasInit(SDL_INIT_VIDEO)) QvSdl().SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (const Entry& e : sQueue) ReleaseEvent(e.posted);
  sQueue.clear();
  sActivates.clear();
  sMouse = Point{};
  sButton = false;
  sScreenPress = false;
  sReleaseSent = false;
  sPressMods = 0;
  sHeld = 0;
  sTextKeyCode = 0;
  sTextRepeat = false;
  sTextPending = false;
  QvResetAppleEvents();
}

void QvSetEventSource(void (*dispatch)(), int (*watch)(pollfd*, int, int*)) {
  sEventSource = dispatch;
  sSourceWatch = dispatch ? watch : nullptr;
}

int QvQuitsWaiting() {
  Pump();
  return QvHighLevelEventsQueued(kCoreEventClass, kAEQuitApplication);
}

void QvCatchInterrupts() {
  // Installed before the video layer starts, which then leaves them alone.
  struct sigaction action = {};
  action.sa_handler = NoteInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A hang-up (the terminal closed) ends the run as SIGTERM does.
  sigaction(SIGHUP, &action, nullptr);
  // A write past the file size limit fails with EFBIG, as on a full disk,
  // so the file is removed and said, instead of ending the process.
  signal(SIGXFSZ, SIG_IGN);
}

int QvInterruptSignal() { return sInterrupt; }

void QvSetInterruptEnd(void (*endRun)(int signal)) { sInterruptEnd = endRun; }
