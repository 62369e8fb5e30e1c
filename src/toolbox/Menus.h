// Menus: the menu bar, pull-down, hierarchical and pop-up menus, drawn and
// tracked by the layer.
//
// The menu bar is the strip the window layer keeps across the top of the
// desktop (QvSetMenuBarWindow; kQvMenuBarHeight is the height it should be
// given). An open menu is drawn into a port of its own; with a display that
// port is shown in a borderless window of its own above everything.
// Without a display everything works the same under posted mouse and key
// events. Texts are Mac Roman.
//
// Items are numbered from 1. A menu choice is (menu id << 16) | item, 0 for
// none.
#pragma once

#include <string>
#include <vector>

#include "toolbox/MacTypes.h"
#include "toolbox/MenuTypes.h"
#include "toolbox/Drawing.h"

constexpr short kQvMenuBarHeight = 20;
// When the bar is narrower than its titles, the menus whose titles do not
// fit are reached through a last title "»": its menu (this id) lists them,
// each item opening that menu as its submenu. A choice in them is that
// menu's own. Their own titles then have empty rectangles.
constexpr short kQvMenuOverflowID = -32000;
// InsertMenu: a hierarchical or pop-up menu, known by its id but not in the bar.
enum : short { hierMenu = -1 };

struct QvMenuEntry {
  std::string text;           // Mac Roman
  unsigned char cmdChar = 0;  // command-key equivalent (Ctrl+key), 0 for none
  bool enabled = true;
  bool checked = false;       // shows the check mark
  bool separator = false;     // a dividing line; never chosen
  short submenuID = 0;        // hierarchical submenu, 0 for none
  Style style = 0;            // text face
};

struct MenuInfo {
  short menuID = 0;
  std::string menuTitle;  // Mac Roman; the one character 0x14 shows the application mark
  bool enabled = true;    // the menu as a whole
  std::vector<QvMenuEntry> items;
};

// A new, empty menu that belongs to the caller until DisposeMenu.
MenuHandle NewMenu(short menuID, ConstStr255Param title);
// The menu of the application's menu resource resID. Asking again gives the
// same menu (with what was added to it) until it is disposed; null when the
// resources have no such menu.
MenuHandle GetMenu(short resID);
// Takes the menu out of the bar and the known menus and releases it.
void DisposeMenu(MenuHandle menu);

// Appends the items of data. Classic metacharacters: ';' (or a return)
// separates items; '(' disables the item; '/' followed by a character sets
// the command key ('/' followed by 0x1B makes the item open the submenu whose
// id is the mark character given with '!'); '!' followed by a character sets
// a mark (any mark shows the check mark); '<' followed by B, I, U, O or S
// sets the face; '^' followed by a character (an icon number) is skipped. An
// item whose text begins with '-' is a dividing line.
void AppendMenu(MenuHandle menu, ConstStr255Param data);
// Appends one item per resource of the type: for 'FONT' every font the
// desktop offers (QvFontMenuNames of Fonts.h), each name as it stands.
void AppendResMenu(MenuHandle menu, ResType type);
// The same, inserting after item afterItem (0: at the top).
void InsertMenuItem(MenuHandle menu, ConstStr255Param itemString, short afterItem);
void DeleteMenuItem(MenuHandle menu, short item);

// Puts the menu into the bar before the menu beforeID (0 or an id that is
// not in the bar: at the end), or, with hierMenu, among the hierarchical and
// pop-up menus. A menu whose id is known already is left where it is.
void InsertMenu(MenuHandle menu, short beforeID);
// Takes the menu with this id out of the bar or the hierarchical menus.
void DeleteMenu(short menuID);
// The menu with this id in the bar or among the hierarchical menus, or null.
MenuHandle GetMenuHandle(short menuID);
void DrawMenuBar();
// Highlights the title of a menu of the bar (0: none).
void HiliteMenu(short menuID);

// Tracks a press that began at the global point through the bar and the
// menus until the button is released: returns the chosen item, or 0. A
// chosen menu's title stays highlighted (HiliteMenu(0) clears it). A click
// released in the bar leaves the menu open: the next press chooses (without
// a display only when that press is already queued); a press outside or
// Escape closes it.
long MenuSelect(Point startPt);
// The enabled item whose command key is ch (letters in either case) in an
// enabled menu of the bar or among the hierarchical menus; its bar title is
// highlighted. 0 when there is none.
long MenuKey(short ch);
// Opens the menu with item popUpItem at the global point (left, top) and
// tracks the press as MenuSelect does.
long PopUpMenuSelect(MenuHandle menu, short top, short left, short popUpItem);

// Item 0 stands for the whole menu in EnableMenuItem and DisableMenuItem.
void EnableMenuItem(MenuHandle menu, short item);
void DisableMenuItem(MenuHandle menu, short item);
void CheckMenuItem(MenuHandle menu, short item, Boolean checked);
void CheckItem(MenuHandle menu, short item, Boolean checked);
void GetMenuItemText(MenuHandle menu, short item, Str255 text);
// The text is taken as it is (no metacharacters).
void SetMenuItemText(MenuHandle menu, short item, ConstStr255Param text);
short CountMenuItems(MenuHandle menu);

// Where menus are placed (global): the title of a bar menu; the frame of a
// bar menu pulled down, of a submenu opened from item of parent shown in
// parentFrame, of a pop-up menu; an item inside a menu's frame. Tracking
// places menus by these, and tests post their clicks by them.
Rect QvMenuTitleRect(short menuID);
Rect QvPullDownFrame(short menuID);
Rect QvSubmenuFrame(MenuHandle parent, const Rect& parentFrame, short item, MenuHandle submenu);
Rect QvPopUpFrame(MenuHandle menu, short top, short left, short popUpItem);
Rect QvMenuItemRect(MenuHandle menu, const Rect& frame, short item);

// The menus open at this moment (tests look at them while a menu is being
// tracked): their number, each one's port and frame, the innermost last.
int QvOpenMenuCount();
GrafPtr QvOpenMenuPort(int index);
Rect QvOpenMenuFrame(int index);
// Called after each step of menu tracking has been drawn (null: none).
void QvSetMenuTrackingObserver(void (*observer)());

// Disposes every menu and empties the bar (shut-down, tests).
void QvResetMenus();
