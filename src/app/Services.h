// Services of the shell that run beside the windows: the HTTP service, the
// shell-tool runner and the printer queues, script files and the Scripts
// menu, launching addresses, the manual and help pages, the help window,
// hover help tags and two spare check-digit routines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "toolbox/Drawing.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/MacTypes.h"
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

// The pipe functions of the runner, null until maintools fills them.
// BSDpopenFunc never hands a command text to a shell: it runs an argument
// vector (a program found on PATH and its arguments) through the program
// runner of toolbox/Programs.h and gives its output (at most
// kToolOutputLimit bytes; the rest is dropped) as a file open for reading,
// or null when the mode is not "r" or the program cannot be started.
// BSDfread reads that file (fread); BSDpclose closes it and gives the
// program's exit status (-1 for a file that no BSDpopenFunc opened, which
// is left open).
using QvToolRead = size_t (*)(void* buffer, size_t size, size_t count, FILE* pipe);
using QvToolOpen = FILE* (*)(const char* const* argv, const char* mode);
using QvToolClose = int (*)(FILE* pipe);
extern QvToolRead BSDfread;
extern QvToolOpen BSDpopenFunc;
extern QvToolClose BSDpclose;
// Fills the three pipe functions when the system has them (always here);
// runs no program itself.
void maintools();
// True: this system has the services the runner looks up.
Boolean RunningOnCarbonX();
// Finds the framework of that name among the system's: the C library's
// pipe functions, which the runner takes, are in "System.framework", which
// is always loaded. 0 with *bundle naming it; -4960 (*bundle null) for any
// other name; -1 without a place for the result.
OSStatus LoadFrameworkBundle(const char* name, const char** bundle);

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
// Runs the script file of that item of the Scripts menu (1-based) with
// mode 0; the result of QvRunScriptFile.
short GetScriptMenuItem(short item);

// ---------------------------------------------------------------------------
// Script runner (ScriptRunner.cpp). A script is one of our script strings:
// compiling checks that it is one text in braces (a script that is not
// raises message 98, as a do-script event does), executing runs it as a
// do-script event, synchronously. The runner holds one script at a time.

enum : OSErr {
  errOSASystemError = -1750,
  errOSAInvalidID = -1751,  // executing with no compiled script
  errOSAScriptError = -1753,  // compiling failed; the details tell why
  OSASyntaxError = -2740,   // the details' number for a script that is no script string
};

// A script's source (type 'TEXT') or compiled data (type 'scpt').
struct QvScriptDescriptor {
  OSType type = 0;
  std::string data;
};

// Runner state.
extern int fScriptingComponent;  // 1 once the component is opened
extern short fCompileExecuteMode;
extern QvScriptDescriptor fAppleScript;
extern long fScriptID;   // the compiled script, 0 = none
extern long fResultID;   // the result of the last execution, 0 = none
extern short fgLastError;  // the details of the last failed execution
extern Str255 fgLastErrorStr;
extern short fStartPos, fEndPos;
extern short fExecuteError;
extern std::string fErrorStr;

// Keeps the mode, forgets the script and result ids and clears the error state.
void CAppleScriptInitialize(short mode);
// Initializes and compiles the text: noErr, or errOSAScriptError.
OSErr CAppleScriptCAppleScript(const char* text, short mode);
// Runs the compiled script: noErr, or the error number of the details.
OSErr CAppleScriptExecute();
// Fills the error state from the last failure; its number.
OSErr CAppleScriptGetAppleScriptError();
// Releases the script, its source and its result.
void CAppleScriptKill();
// userCanceledErr while Escape or Command-period waits to be read, else noErr.
OSErr CAppleScriptActiveProc(long refcon);
// Runs a script file (POSIX path): a compiled one (type 'osas', the script
// in its resource 'scpt' 128) when it loads, a text (type 'TEXT' or none)
// also when it does not compile; a file of another type is not run. A file
// that cannot be opened for reading and writing, or is far longer than a
// script (8192 bytes), raises message 173 and is not run. noErr, or the
// error of the failure.
OSErr QvRunScriptFile(const std::string& path, short mode);
void CAppleScriptCAppleScriptFile(const std::string& path, short mode);
// Converts a PostScript file, named by a colon path whose volume name is
// dropped, into a PDF beside it (Ghostscript); a path without ":" runs nothing.
void pstopdf(const char* path);
// Shows the file (colon or POSIX path) in the desktop's file manager.
void selectfileinfinder(const char* path);

// ---------------------------------------------------------------------------
// Launching (Launching.cpp): addresses, the manual and documents open with
// the desktop's opener (xdg-open), each given as one argument.

// Opens a web address in the user's browser. The browser is started and
// not waited for; an opener that cannot be started is told in message 176
// at once, one that finds nothing to show the page with when it ends
// (QvTellFailedOpeners).
void CPURLHandlerLaunchURL(const char* address);
// Opens a file of the bundle (the manual) with the user's viewer, the same way.
void CPURLHandlerLaunchPDF(const char* name);
// Collects the openers of pages that have ended (with wait, once every one
// has ended) and tells in message 176 that a page could not be shown. The
// event loop calls it on every pass.
void QvTellFailedOpeners(bool wait);
// Opens a file with the program the desktop chose for it.
void TestCAppleScript(const char* path);
// The file URL of the bundle's help page (help/index.html), percent-escaped.
std::string QvHelpPageURL();

// A block of five text rows, 190 by 16 each, from (x, y) down: a title, a
// line and three links (STR# 142 entries 11, 1, 4, 6, 8). A click in a link
// row opens its address (entries 5, 7, 9).
void DrawLinkBlock(int x, int y);
void ClickLinkBlock(int x, int y, Point where);

// Processes: the number is the process id. Every process has type 'APPL'
// and as signature the first four characters of its name, but for this
// application ('QVLT') and the desktop's file managers ('FNDR', 'MACS').
struct ProcessSerialNumber {
  UInt32 highLongOfPSN = 0;
  UInt32 lowLongOfPSN = 0;
};
constexpr OSErr procNotFound = -600;
// The running process (lowest number first) with that type and signature;
// procNotFound when there is none.
OSErr FindAProcess(OSType type, OSType signature, ProcessSerialNumber* process);
// Shows a file (POSIX path) in the desktop's file manager: its folder opens.
// fnfErr when there is no such file.
OSErr OpenSelection(const std::string& file);
// Opens a document (POSIX path) with its application: a document of ours
// as an open-documents event to this application, any other with the
// program the desktop chose for it. fnfErr when there is no such file.
// The desktop entry of the application that opens the document (its
// path); fnfErr when the document or the entry is not found.
OSErr FindApplicationFromDocument(const std::string& document, std::string* application);
OSErr OpenSpecifiedDocument(const std::string& document);
// The open-documents event for the documents (POSIX paths).
OSErr BuildOpenDocumentEvent(const ProcessSerialNumber& process, const std::string* documents, long count,
                             AppleEvent* event);
// Sends it to the process; only this application takes events: procNotFound
// for another.
OSErr SendOpenDocumentEventToProcess(const ProcessSerialNumber& process, const std::string* documents, long count);
// Opens the documents with the programs the desktop chose for them (the
// application argument is not read on this platform).
OSErr LaunchApplicationWithDocument(const std::string& application, const std::string* documents, long count);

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
// Gives the window the page its button opens in the browser; with tick 1 the
// check box is ticked. Starts no browser. 0.
int DisplayCocoaWebWindow(const std::string& url, int tick);
// Tells the shared controller a new text; the window's text is fixed. 0.
int changeText(const char* text);
// A page controller without a window: the page is shown nowhere. 0.
int DisplayCocoaWebWindowdd(const std::string& url);
// A demonstration window, kept until it is closed or Command-Q. 0, or 1
// when no window could be made.
int maini();
// The whole help command: the window, ready to open the help page in the
// browser when its button is pressed.
void QvShowHelp();
// The help window while it is open (tests), and its parts (local).
WindowPtr QvHelpWindow();
Rect QvHelpCheckBox();
Rect QvHelpCloseButton();
Rect QvHelpPagesButton();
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
