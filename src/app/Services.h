// Services of the shell that run beside the windows: the HTTP service, the
// shell-tool runner and the printer queues, script files and the Scripts
// menu, launching addresses, the manual and help pages, the help window,
// hover help tags and two spare check-digit routines.
#pragma once

#include <string>
#include <vector>

#include "toolbox/Drawing.h"
#include "toolbox/MenuTypes.h"
#include "toolbox/WindowTypes.h"

// ---------------------------------------------------------------------------
// HTTP service (WebService.cpp). Off unless started; listens on the
// loopback address only. Every request but a POST is answered with an empty
// plain-text reply; a POST gets nothing back; a request that announces a
// body longer than kHttpBodyLimit is refused (413) without reading it.

constexpr long kHttpBodyLimit = 4096;
constexpr const char* kHttpPort = "47908";

// Starts the service on port 47908. 0.
int startserv();
// Stops it (nothing when it is not running). 0.
int stopserv();
// Starts it on a port of the loopback address ("0": one the system
// chooses); the port it listens on, or 0 when it could not be started.
int QvStartHttpService(const char* port);
bool QvHttpServiceRunning();

// ---------------------------------------------------------------------------
// Shell-tool runner (MiniShell.cpp).

constexpr size_t kToolOutputLimit = 24576;

// Runs a program with its arguments (an argument vector, never a shell) and
// copies at most 24575 bytes of its output and a zero byte into out, which
// holds kToolOutputLimit bytes. The result is out, or null (out untouched)
// when the program cannot be started.
char* InvokeTool(const char* const* argv, char* out);
// The printer queues, each name followed by a carriage return (at most
// kToolOutputLimit bytes with the zero byte); out.
char* GetPrinterPorts(char* out);

// ---------------------------------------------------------------------------
// Script files (ScriptFiles.cpp). A script file holds one script string
// ("{type:..., data:...}"); choosing it from the Scripts menu runs it as a
// do-script event.

constexpr short kMsgScriptFileUnreadable = 173;

// Empties the Scripts menu and appends the files of the "Scripts" folder of
// the current folder, in name order (subfolders are left out). 0.
int BuildScriptMenu(MenuHandle menu, int unused);
// The files of the Scripts folder: noErr, or the error of the lookup
// (dirNFErr when "Scripts" is no folder).
short GetScriptDirItems();
// Runs the script file of that item of the Scripts menu (1-based) as a
// do-script event; the event's result, or an error when the file could not
// be read.
short GetScriptMenuItem(short item);
// Runs a script file: its text as a do-script event.
short QvRunScriptFile(const std::string& path);

// ---------------------------------------------------------------------------
// Launching (Launching.cpp): addresses, the manual and documents open with
// the desktop's opener (xdg-open), each given as one argument.

// Opens a web address in the user's browser.
void CPURLHandlerLaunchURL(const char* address);
// Opens a file of the bundle (the manual) with the user's viewer.
void CPURLHandlerLaunchPDF(const char* name);
// Opens a file with the program the desktop chose for it.
void TestCAppleScript(const char* path);
// The file URL of the bundle's help page (help/index.html), percent-escaped.
std::string QvHelpPageURL();

// ---------------------------------------------------------------------------
// Help window (HelpWindow.cpp): a small window of our own with the
// "show at start-up" check box and a Close button; the help pages
// themselves open in the user's browser.

// The check box's callback: 1 (ticked) sets iBrow 0, 2 sets iBrow 1. 0.
int handleCommand(int state);
// Makes the help window's controller and gives it the callback. 0.
int initializeCocoa(int (*callback)(int));
// Shows the help window. 0.
int orderWindowFront();
// Opens the page in the browser; with tick 1 the check box is ticked. 0.
int DisplayCocoaWebWindow(const std::string& url, int tick);
// The whole help command: the window, and the page in the browser.
void QvShowHelp();
// The help window while it is open (tests), and its parts (local).
WindowPtr QvHelpWindow();
Rect QvHelpCheckBox();
Rect QvHelpCloseButton();
// Takes an event of the help window; true when it was one.
bool QvHelpWindowEvent(const struct EventRecord& event);
void QvCloseHelpWindow();

// ---------------------------------------------------------------------------
// Hover help tags and spare check-digit routines (HoverTags.cpp).

// Shows the tag naming the control under a resting mouse pointer.
void CheckStickyWins();
// The tag text for a local point of a window, empty for none.
std::string QvHoverTagText(WindowPtr window, Point local);
// Shows the tag window with a length-prefixed text just above the point.
int ShowPopWin(Point* globalPoint, const unsigned char* text);
// 1 when the digits pass the Luhn test, else 0.
int CreditCardCheckDigit(const char* digits);
// Cuts text to 20 characters and appends two check bytes; text.
char* calccheck(char* text);

// ---------------------------------------------------------------------------
// Menu entries of the shell's windows and services (ShellCommands.cpp), for
// the menu dispatch: Apple item 1 (About box), Help items 1 to 4 and 6 to 10,
// View item 8 (Preferences) and the Scripts menu (155). true when the
// choice was one of them.
bool QvShellMenuCommand(short menuID, short item);
