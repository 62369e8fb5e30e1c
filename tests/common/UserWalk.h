// A user at the real program on a test's X display (Xvfb, with or without a
// window manager): clicks and keys through xdotool at the places the windows
// show, each step once the program waits for input, as a user waits for the
// screen to answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolbox/Menus.h"

namespace qvtest {

constexpr const char* kSettingsTitle = "Quorvel x11";
constexpr double kAppStart = 120;  // start-up of the sanitized binary on a loaded machine
constexpr double kAppStep = 60;    // a window or a file to come after a click

// The menu bar lies across the top of the screen: where the titles of the
// File, View, Codes, Help and Scripts menus are on the screen.
constexpr short kFileMenuH = 56, kViewMenuH = 135, kCodesMenuH = 183, kHelpMenuH = 289, kMenuTitleV = 10;
constexpr short kScriptsMenuH = 239;
// File menu rows, counted from 0.
constexpr int kFileNewLabel = 0, kFileSave = 2, kFileSaveAs = 3;

// The row of the Label Setup window's template list that holds the named
// template; -1 when there is none.
int TemplateRow(const std::string& name);

// The title of the dialog File > New Label opens, and the measurements a
// user types into its fields, in their order, in millimetres: an A4 sheet
// of 2 x 3 labels of 90 x 80 mm.
constexpr const char* kLayoutTitle = "Layout";
// The print window, then the print dialog; the print-time questions; the
// message box; the questions' box.
constexpr const char* kPrintTitle = "Print";
constexpr const char* kPromptTitle = "Your Answer";
constexpr const char* kMessageTitle = "Quorvel Message";
constexpr const char* kQuestionTitle = "Question";
constexpr const char* kA4TwoByThreeTyped[] = {"210", "297", "15", "7", "90", "80", "2", "3", "5", "0", "0", "0"};

class User {
 public:
  // framed: no window manager runs, so the program draws its windows' frames
  // inside their X windows.
  User(std::string display, int pid, bool framed);

  const std::string& display() const { return display_; }

  // The window of that title once it is shown; 0 after the time, with a
  // picture of the screen then in the test's out folder.
  unsigned long Window(const std::string& title, double seconds = kAppStep) const;
  bool Gone(const std::string& title) const;
  // The window of that title other than the one given, once it is shown
  // (the print dialog beside the print window, whose title it shares); 0
  // after the time.
  unsigned long OtherWindow(const std::string& title, unsigned long other, double seconds = kAppStep) const;
  // A click (or a double click) at a point of the content of the window of
  // that title; the window is looked for again when it went in the meantime.
  bool Click(const std::string& title, int x, int y, int count = 1) const;
  bool ClickSettings(int x, int y) const { return Click(kSettingsTitle, x, y); }
  // Where the content of the window of that title lies on the screen; false
  // when it is not shown.
  bool ContentOrigin(const std::string& title, bool floating, int* left, int* top) const;
  // The size of the content of the window of that title; false when it is
  // not shown.
  bool ContentSize(const std::string& title, bool floating, int* width, int* height) const;
  // A floating window's (its title bar 16 pixels high when the program
  // draws it): a click at a point of its content.
  bool ClickFloating(const std::string& title, int x, int y) const;
  // A pop-up box of a window (its rectangle in the window's content) clicked
  // once: the program pops the menu up with its first item over the box's
  // top-left corner; then a click on the item (from 1).
  bool ChooseFromPopUp(const std::string& title, bool floating, short boxLeft, short boxTop, short boxRight,
                       short boxBottom, short menuID, short item) const;
  // Its two halves: the box clicked, and where the menu opened on the
  // screen; then a click on an item of a menu that lies there (a menu the
  // program fills itself given as the test's own copy).
  bool OpenPopUp(const std::string& title, bool floating, short boxLeft, short boxTop, short boxRight,
                 short boxBottom, int* menuLeft, int* menuTop) const;
  bool ClickMenuItemAt(MenuHandle menu, int menuLeft, int menuTop, short item) const;
  // A click, its button let go after a tenth of a second, and at once a
  // click in another window, as a quick user gives them: the second comes
  // while the program is still taking the first.
  bool ClickThenAtOnce(const std::string& title, int x, int y, const std::string& nextTitle, int nextX,
                       int nextY) const;
  // A click at a point of the screen.
  bool ClickScreen(int x, int y) const;
  // In the Layout dialog (once it shows) the A4 sheet of 2 x 3 labels
  // typed (Tab selects the next field's whole text; Tab and Shift-Tab the
  // first field's); the dialog's picture is saved as screenshot when one is
  // named, then Return presses OK. NewA4TwoByThreeLabel opens the dialog
  // by File > New Label first.
  bool TypeA4TwoByThreeLayout(const std::string& screenshot = "") const;
  bool NewA4TwoByThreeLabel(const std::string& screenshot = "") const;
  // A press at a point of a window's content, the mouse taken to a point of
  // the screen while the button is held, and let go there.
  bool PressAndReleaseAt(const std::string& title, int x, int y, int screenX, int screenY) const;
  // The close box of the window's frame: the window manager's close button,
  // or the one the program draws without a window manager.
  bool CloseBox(const std::string& title) const;
  bool Type(const std::string& text) const;
  bool Keys(const std::vector<std::string>& keys) const;
  // An item of a menu of the bar: its title's place on the screen, the
  // menu's id and the item's number (from 1, separators counted); a menu the
  // program fills itself given as the test's own copy.
  bool Menu(short titleH, short menuID, short item) const;
  bool Menu(short titleH, MenuHandle menu, short item) const;
  // File menu item by its row (from 0, rows of the menu's first part).
  bool FileMenu(int row) const;
  // A click on the title of a menu of the bar once the bar is shown there,
  // and the menu shown.
  bool OpenMenuOfBar(short titleH) const;
  bool Screenshot(const std::string& path) const;
  // A picture of the part (left, top, right, bottom) of a window's content.
  bool ShotOfContent(const std::string& title, int left, int top, int right, int bottom,
                     const std::string& path) const;
  // A click on an item (from 1) of the menu the program has open (the one
  // on top: a submenu over its menu), wherever it opened; false when no menu
  // is open. PointAtMenuItem only moves the pointer to an item that holds a
  // submenu, and waits until the submenu shows over the menu; false when it
  // does not.
  bool PopUpItem(short menuID, short item) const;
  bool PointAtMenuItem(short menuID, short item) const;
  // Where an item of the menu the program has open lies on the screen.
  bool MenuItemRect(short menuID, short item, Rect* onScreen) const;
  // The name of the window the window manager has made active (empty
  // without one).
  std::string ActiveWindowName() const;
  // The name of the window that has the keyboard (the X server's input
  // focus), with or without a window manager; empty when no named window
  // has it.
  std::string FocusedWindowName() const;
  // Whether a text field of the window shows that it has the focus: its
  // selection's highlight is drawn, or its caret blinks (the window's
  // picture changes within 5 seconds while nothing is done).
  bool ShowsAFocusedField(const std::string& title) const;
  // Until the program waits for input: its main thread blocked in poll with
  // a time limit or in a sleep, not in a reply from the X server (which waits
  // without one), and no processor time used, seen three times in a row,
  // before and after a round trip to the X server.
  void Settle() const;
  // What the program uses while left alone for the seconds given, once it
  // has settled, read from /proc for all its threads: how often a second
  // they went to sleep of their own accord (each such wait is a wake-up to
  // come; being put aside for another program is not counted, so a busy
  // machine does not raise it), and their processor time in percent of a
  // core (which a busy machine does raise: other programs evict its caches).
  struct Use {
    double wakeUps = 0;
    double share = 0;
  };
  Use LeftAlone(double seconds) const;
  // The question a save asks before it replaces a file (titled
  // "Question"), once it shows: Replace clicked (its first button, which a
  // text of more than one line moves down by the lines it adds), or Return,
  // its default, which keeps the file; then its going.
  bool AnswerReplaceQuestion(bool replace) const;
  // Runs a program on the display once the program has settled.
  bool Run(const std::vector<std::string>& argv, bool settle = true) const;

 private:
  // The open menu's window once one shows (the frontmost); 0 after the time.
  unsigned long OpenMenuWindow() const;
  // The centre of an item of the open menu on the screen.
  bool MenuItemOnScreen(short menuID, short item, int* x, int* y) const;
  // A point of a window's content as a point of its X window.
  void Framed(const std::string& title, int* x, int* y, bool floating = false) const;

  std::string display_;
  int pid_;
  bool framed_;
};

// Runs the walk on an X server of its own (1280 x 1024): under openbox when
// managed, else with no window manager, where the program draws its
// windows' frames itself (User's framed). The walk gets the display.
void OnDesktop(bool managed, const std::function<void(const std::string& display)>& walk);

}  // namespace qvtest
