// The shell's own modal windows: the Preferences window and its file, the
// prompt window and the About box with the start-up splash.
#pragma once

#include <string>

#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/WindowTypes.h"

// ---------------------------------------------------------------------------
// What the shell's small windows share (WindowKit.cpp).

// A click in one of the modal windows, for its mouse handler: brings the
// window forward and makes it the current port until the object ends (the
// port before is given back then). A click on a control is taken here: it
// is tracked, pressed := the control's index when released inside, and
// finish := 1 either way (onControl). Any other click is left to the
// handler, at the local point.
class QvModalClick {
 public:
  QvModalClick(WindowPtr window, const EventRecord& event);
  ~QvModalClick();
  QvModalClick(const QvModalClick&) = delete;
  QvModalClick& operator=(const QvModalClick&) = delete;
  Point local{};
  bool onControl = false;

 private:
  GrafPtr saved_ = nullptr;
};

// The events of a modal window's loop that every such window takes alike:
// a mouse-down in the window goes to its mouse handler, an update event of
// the window to its drawing, inside BeginUpdate/EndUpdate. true when the
// event was one of them.
bool QvModalWindowEvent(WindowPtr window, EventRecord* event, int (*mouse)(short, WindowPtr, EventRecord*),
                        void (*draw)());

// Drawing a whole window: makes it the current port and erases it in the
// interface grey; the port before is given back when the object ends.
class QvGreyWindowDrawing {
 public:
  explicit QvGreyWindowDrawing(WindowPtr window);
  ~QvGreyWindowDrawing();
  QvGreyWindowDrawing(const QvGreyWindowDrawing&) = delete;
  QvGreyWindowDrawing& operator=(const QvGreyWindowDrawing&) = delete;

 private:
  GrafPtr saved_ = nullptr;
};

// ---------------------------------------------------------------------------
// Preferences (Preferences.cpp): nine big-endian 32-bit values in
// "Library:Preferences:Pref.def": hideIF, printScreen, printForever,
// thermalPrint, askForRepeat, startLabels, gaplen, greyInterface, barco.

enum : short {
  kMsgPreferencesDamaged = 170,  // Pref.def unreadable or out of range: built-in values
  kMsgPreferencesNotSaved = 171,
  kMsgHowManyRange = 172,
};

// Reads the preferences file when there is one. A file that is not exactly
// nine values, or holds a value out of range, leaves the built-in values
// and raises message 170.
void GetPrefernces();
// The file's path.
std::string QvPreferencesFilePath();
// Opens the Preferences window, runs it until its button is pressed, reads
// the thermal fields back and writes the preferences and thermal files.
int SetPreferences();
int prefUpdate();
// A click in the Preferences window; returns finish.
int doMousePref(short part, WindowPtr window, EventRecord* event);
void prefEvent();
// Invalidates the rectangle left 110, top 111, right 127, bottom 127 of
// the settings window and redraws the window (doUpdate). 0.
int UpdateAll();
// Writes the preferences file now; false (and message 171) when it failed.
bool QvWritePreferences();
// Where the window's check marks lie (local), in the order of the table of
// marks: hideIF, printScreen, printForever, askForRepeat, startLabels,
// barco bit 0, barco bit 1.
Point QvPreferenceMark(int index);

// ---------------------------------------------------------------------------
// Prompt window (Prompt.cpp).

// Asks for one line of text: text holds the proposal on entry (at least 255
// bytes) and the answer on return, empty when the user cancelled. With the
// word "How Many" after the field and askForRepeat 1 a second field asks
// for the number of labels (rnLabels, 1 to kMostLabels).
char* LibAnswerS(const char* question, char* text, const char* name, const char* post);
void LibRedraw();
int AnswerUpdate();
int doMouseAnswer(short part, WindowPtr window, EventRecord* event);
void AnswerEvent();
// Draws a 3-D button pressed in the current port, waits 5 ticks and draws
// it released. 0.
int buttonclick(Rect* r, const unsigned char* title);
// Keys of the prompt and the Preferences window: Tab between two fields,
// Return and Enter end the window, others go into the focused field (only
// digits and Backspace in the Preferences window).
void doAnswerKeys(unsigned char key);

// ---------------------------------------------------------------------------
// About box and splash (About.cpp).

// mode 0: the start-up splash, closed after its first drawing and 75 ticks;
// mode 2: the About box, closed by a click or key (then 75 ticks).
void DoAbout(int mode);
// The Apple menu's choice: item 1 opens the About box; the others do nothing.
void HandleAppleChoice(short item);
void updateSplash();
void doSplashEvent(int mode);
// Draws a picture file (PNG) scaled into the rectangle of the current port.
int drawFile(const char* path, const Rect* bounds);
// The bundle file named name.type; false when there is none.
bool get_resource_spec(const char* name, const char* type, std::string* path);
// Observes the open About window after each drawing (tests save it).
void QvSetAboutObserver(void (*observer)(WindowPtr));
