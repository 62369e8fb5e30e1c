// Windows: records kept in a front-to-back list, each with a content port.
// A visible window is shown as an SDL2 window whose surface shows the port's
// pixels; without a display the layer runs SDL's offscreen driver and every
// call behaves the same, so tests can drive windows and save them as PNG.
//
// Rectangles of windows (content, structure) are in global coordinates, the
// coordinates of the desktop. The frame around the content (title bar,
// borders) is the layer's own model of the window's structure, used by
// FindWindow and the tracking calls; on a real display the window manager
// draws the actual decorations.
#pragma once

#include <string>

#include "toolbox/MacTypes.h"
#include "toolbox/Drawing.h"
#include "toolbox/WindowTypes.h"

struct SDL_Window;

typedef QvWindow* WindowRef;

// Window definition ids, classic and appearance-style.
enum : short {
  documentProc = 0,      // title bar, close box, size box
  dBoxProc = 1,          // modal dialog frame
  plainDBox = 2,         // plain box
  altDBoxProc = 3,       // plain box with shadow
  noGrowDocProc = 4,     // title bar, no size box
  movableDBoxProc = 5,   // movable modal dialog
  zoomDocProc = 8,
  zoomNoGrow = 12,
  rDocProc = 16,         // rounded document window
  kWindowDocumentProc = 1024,
  kWindowGrowDocumentProc = 1025,
  kWindowPlainDialogProc = 1040,
  kWindowShadowDialogProc = 1041,
  kWindowModalDialogProc = 1042,
  kWindowMovableModalDialogProc = 1043,
  kWindowAlertProc = 1044,
  kWindowMovableAlertProc = 1045,
  kWindowFloatProc = 1057,
  kWindowFloatGrowProc = 1059,
  kWindowFloatSideProc = 1073,
  kWindowFloatSideGrowProc = 1075,
  floatProc = 1985,
  floatGrowProc = 1987,
  floatZoomProc = 1989,
  floatZoomGrowProc = 1991,
  floatSideProc = 1993,
  floatSideGrowProc = 1995,
};

// What a window definition id comes down to.
enum QvWindowKind : short {
  kQvDocumentWindow,     // title bar, optional size box
  kQvModalWindow,        // double-bordered dialog frame, not movable
  kQvMovableModalWindow, // title bar, no close box
  kQvPlainWindow,        // one-pixel border
  kQvShadowWindow,       // border with a shadow
  kQvFloatingWindow,     // small title bar (at the top, or at the left side)
};

// Part codes of FindWindow.
enum : short {
  inDesk = 0,
  inNoWindow = 0,
  inMenuBar = 1,
  inSysWindow = 2,
  inContent = 3,
  inDrag = 4,
  inGrow = 5,
  inGoAway = 6,
};

struct QvWindow {
  GrafPort port;                // the content; portRect starts at (0, 0)
  short procID = documentProc;  // as given at creation
  QvWindowKind kind = kQvDocumentWindow;
  bool titleBar = true;
  bool sideTitle = false;       // floating windows with the title bar at the left
  bool growBox = false;
  bool goAway = false;          // has a close box
  bool collapseBox = true;      // the frame offers minimising
  bool visible = false;
  bool hilited = false;
  bool takesKeys = true;        // false for a palette (QvSetWindowTakesNoKeys)
  long refCon = 0;
  std::string title;            // Mac Roman
  Rect contentRect{};           // global
  RgnHandle updateRgn = nullptr;  // local coordinates of the content
  bool updatePending = false;     // an update event is owed for updateRgn
  RgnHandle savedVisRgn = nullptr;  // between BeginUpdate and EndUpdate
  SDL_Window* sdl = nullptr;
  unsigned shownChanges = ~0u;  // the port's pixelChanges when it was last shown
};

// Placing a new window in front of all others.
inline WindowPtr const kQvInFront = reinterpret_cast<WindowPtr>(intptr_t(-1));
// Largest content the layer makes, per side, in pixels.
constexpr short kQvMaxWindowSide = 8192;

// bounds: the content rectangle in global coordinates. behind: the window to
// place the new one behind, kQvInFront for the front, null for the back.
// storage is not used (the layer owns every record). Null when the port
// cannot be made.
WindowPtr NewCWindow(void* storage, const Rect* bounds, ConstStr255Param title, Boolean visible,
                     short procID, WindowPtr behind, Boolean goAwayFlag, long refCon);
WindowPtr NewWindow(void* storage, const Rect* bounds, ConstStr255Param title, Boolean visible,
                    short procID, WindowPtr behind, Boolean goAwayFlag, long refCon);
void DisposeWindow(WindowPtr window);

void ShowWindow(WindowPtr window);
void HideWindow(WindowPtr window);
Boolean IsWindowVisible(WindowPtr window);
// True for a window that exists (made and not disposed).
Boolean IsValidWindowPtr(WindowPtr window);
// Moves the content's top-left to (h, v) global; front: also SelectWindow.
void MoveWindow(WindowPtr window, short h, short v, Boolean front);
// New content size; with update the whole content is to be redrawn.
void SizeWindow(WindowPtr window, short width, short height, Boolean update);

// Brings the window to the front, deactivating the active window and
// activating this one (activate events follow).
void SelectWindow(WindowPtr window);
// Brings the window to the front; highlighting and activation stay as they are.
void BringToFront(WindowPtr window);
// Makes the window the active one where it stands in the order (a document
// window kept behind floating windows): the old one is deactivated, this one
// activated and given the keyboard.
void QvActivateWindow(WindowPtr window);
// Moves the window behind behindWindow (null: behind all windows). When the
// front-most visible window changes, the old one is deactivated and the new
// one activated.
void SendBehind(WindowPtr window, WindowPtr behindWindow);
// A palette: a window that never takes the keyboard. Showing it, selecting
// it or pressing in it leaves the active window as it is (a palette is never
// the active one), and on X11 the window manager is told not to give it the
// keyboard either. Said before the window is first shown (made invisible),
// so that the window manager knows it when the window appears.
void QvSetWindowTakesNoKeys(WindowPtr window);
// Whether the window may take the keyboard: false for a palette or a window
// that does not exist.
bool QvWindowTakesKeys(WindowPtr window);
void HiliteWindow(WindowPtr window, Boolean hilite);
Boolean IsWindowHilited(WindowPtr window);
// The front-most visible window, or null.
WindowPtr FrontWindow();
// The window behind this one in the list (visible or not), or null; with a
// null argument, the front-most window of the list.
WindowPtr GetNextWindow(WindowPtr window);

void SetWTitle(WindowPtr window, ConstStr255Param title);
void GetWTitle(WindowPtr window, Str255 title);
long GetWRefCon(WindowPtr window);
void SetWRefCon(WindowPtr window, long refCon);
// The window's attributes: its close box, size box and collapse (minimise)
// box. Only the collapse box can be changed; the frame a window manager
// draws follows it. paramErr for a window that is not there.
typedef UInt32 WindowAttributes;
enum : WindowAttributes {
  kWindowNoAttributes = 0,
  kWindowCloseBoxAttribute = 1,
  kWindowCollapseBoxAttribute = 8,
  kWindowResizableAttribute = 16,
};
OSStatus GetWindowAttributes(WindowPtr window, WindowAttributes* attributes);
OSStatus ChangeWindowAttributes(WindowPtr window, WindowAttributes setThese, WindowAttributes clearThese);
QvWindowKind QvGetWindowKind(WindowPtr window);

CGrafPtr GetWindowPort(WindowPtr window);
// The window whose content port this is, or null.
WindowPtr GetWindowFromPort(GrafPtr port);
Rect* GetWindowPortBounds(WindowPtr window, Rect* bounds);
// Content and structure rectangles, global.
Rect QvContentRect(WindowPtr window);
Rect QvStructureRect(WindowPtr window);
// Rectangles of the title bar, the close box and the size box, global; empty
// rectangles when the window has none.
Rect QvTitleBarRect(WindowPtr window);
Rect QvGoAwayRect(WindowPtr window);
Rect QvGrowRect(WindowPtr window);

// The front was handed to another program's window: the window of ours that
// just became active stops asking for the keyboard (it would take it back).
void QvLetKeyboardGo();

// True when windows can be seen on a screen: SDL runs a driver other than
// offscreen. Without one, nobody can answer a window that waits for the user.
bool QvHasDisplay();
// Whether the environment names a display to show windows on (DISPLAY or
// WAYLAND_DISPLAY, and no SDL_VIDEODRIVER of offscreen or dummy), asked
// without starting SDL.
bool QvDisplayNamed();

// The desktop, global: 1280 x 1024 without a display; with one, the union of
// the screens' bounds.
Rect QvDesktopBounds();

// The menu bar: a strip of the given height across the top of the desktop,
// above every window (with a display, a borderless window of its own), with
// a port of its own that the menu code draws into. It belongs to the window
// given and goes when that window is disposed; a null window or a height of
// 0 removes it.
void QvSetMenuBarWindow(WindowPtr window, short height);
WindowPtr QvMenuBarWindow();
GrafPtr QvMenuBarPort();
Rect QvMenuBarRect();  // global; empty without a menu bar

// Which window and which part of it lie at a global point. Hidden windows are
// never found; a point in the menu bar gives inMenuBar with no window.
short FindWindow(Point where, WindowPtr* window);
// Follows the mouse from the global point until the button is released, then
// moves the window by the distance travelled, unless the release point lies
// outside limit (when limit is given). Does not change the window order.
void DragWindow(WindowPtr window, Point start, const Rect* limit);
// True when the button is released inside the close box.
Boolean TrackGoAway(WindowPtr window, Point start);
// Follows the mouse until release and answers the new content size as
// (height << 16) | width, kept within sizeLimits (left, top: least width and
// height; right, bottom: greatest); 0 when the size does not change. The
// window itself is not resized.
long GrowWindow(WindowPtr window, Point start, const Rect* sizeLimits);

// Update areas, in the window's local coordinates. Marking an area owes the
// window one update event; BeginUpdate clips drawing to the area and clears
// it, EndUpdate restores the clipping and shows the port.
void InvalWindowRect(WindowPtr window, const Rect* bounds);
void ValidWindowRect(WindowPtr window, const Rect* bounds);
void InvalWindowRgn(WindowPtr window, RgnHandle region);
void ValidWindowRgn(WindowPtr window, RgnHandle region);
// Copies the area to be redrawn into region (local coordinates).
void GetWindowUpdateRgn(WindowPtr window, RgnHandle region);
void BeginUpdate(WindowPtr window);
void EndUpdate(WindowPtr window);

// Copies the port's pixels to the window on the screen.
void QvFlushWindow(WindowPtr window);
// The same for the window that owns a port (other ports: nothing).
void QDFlushPortBuffer(GrafPtr port, RgnHandle region);
// Writes the window's content port as a PNG file; false on failure.
bool QvSaveWindowPNG(WindowPtr window, const char* path);
// The X window that shows the window on an X11 display; 0 elsewhere.
unsigned long QvX11WindowId(WindowPtr window);

// The windows in the list, front to back (tests and the event layer).
int QvWindowCount();
