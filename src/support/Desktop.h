// What ties the application to the rest of the desktop: the global hot key
// Control-F5 that brings the application to the front (and remembers the
// window it came from, to hand the front back after an output file was
// written), bringing another application's window forward by its name, and
// the installation of the bar font into the user's font folder.
//
// The hot key and the switching need an X11 display (Xlib, EWMH). Where the
// display offers no such service (Wayland, no display) the first call says
// so once on standard error and the services do nothing; the rest of the
// application works as before.
#pragma once

#include <string>

#include "toolbox/MacTypes.h"

// The window that was in front when the hot key brought the application
// forward; 0 means the application itself (as at start-up).
extern unsigned long gPSN;
// The key code of the registered hot key; 0 while none is registered.
extern int gg;
// The hot key's identity: the application's creator code and id 1.
struct EventHotKeyID {
  OSType signature;
  UInt32 id;
};
extern EventHotKeyID gMyHotKeyID;

// Key codes of the keyboard layer: the virtual key codes of the US layout
// that key events carry in keyCodeMask ("a" 0, "s" 1, ... space 49).
constexpr unsigned char kNoKeyCode = 0xFF;
// From characters (lower case and the unshifted characters of the US
// layout) to key codes, kNoKeyCode where no key types the character;
// entries 0 to 14 then hold the function keys F1 to F15.
extern unsigned char keycodes[256];
// From key codes to the character a key event with that code carries
// without modifiers (16 for the function keys), 0 for none.
extern unsigned char keycodes2[256];
void initKeyCodes();
void initKeyCodes2();

// Nothing to install on this platform: the hot key arrives through
// QvPollHotKey. Result 0.
int installEventHandler();
// gPSN := the application itself.
void GetQuorvelProcess();
// Registers Control plus the key the text names, replacing a hot key
// registered before: "" gives F5, one character that key, "F" and a number
// 1 to 15 that function key, anything else F5.
void SetHotKey(const char* key);
// Releases the hot key and the connection to the display.
void UnregisterHotKey();
// Takes the pending key presses of the hot key (the event loop calls it
// once per pass) and answers each with HotKeyEventHandler. true when one came.
bool QvPollHotKey();
// The hot key's handler: SwitchToQuorvel. Result 0.
int HotKeyEventHandler();
// When another application is in front: remembers its window in gPSN and
// brings this application's windows forward. When this application is in
// front already: beeps and changes nothing.
void SwitchToQuorvel();
// Brings the window in gPSN forward (nothing when it is the application).
void SwitchBack();
// Brings the window whose name is exactly the length-prefixed text forward;
// nothing when there is none. The caller's text gets a zero byte after it.
void SwitchToApp(unsigned char* name);
// 1 when the desktop offers the hot key and window switching.
int QvDesktopServices();

// Copies the bar font into the user's font folder ("Library:Fonts:", that is
// ~/.local/share/fonts) when it is missing or empty there, and has fontconfig
// read that folder again (fc-cache). The argument is not used.
void Installfont(const char* unused);
// The installed bar font's path (where Installfont puts it).
std::string QvInstalledBarFontPath();
