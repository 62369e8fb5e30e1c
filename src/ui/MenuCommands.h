// The menu-command dispatch: every menu choice that is not an Apple, File
// or Edit command (menu-bar menus, their submenus and every pop-up of the
// settings window) reaches doMenu with its item and menu id. Beside it the
// handlers it calls by name: the code-type menus, the size, height, bar
// width reduction, colour-preset and baseline menus, the small pop-up
// handlers, the colour-library menu and the custom code types (menu 151).
#pragma once

#include "state/Shared.h"
#include "toolbox/Drawing.h"
#include "toolbox/TextEdit.h"

// Messages of the menus.
enum : short {
  kMsgNoLabelToSave = 2,
  kMsgCustomNameRefused = 180,  // empty, too long, a '/' or ':' in it, or a leading '.'
  kMsgNoPrompt = 182,           // a command that asks for a text while no prompt window exists
  kMsgOutputFolderTooLong = 183,  // the folder chosen for the output does not fit globFolS
};

// The longest name of a custom code type, in characters.
constexpr int kCustomNameMax = 63;

// The services of the application shell that the menus use; the shell puts
// them in at start-up (QvConnectFloors). A missing one makes its command do
// nothing (the prompt: message 182).
struct QvMenuShellHooks {
  // The prompt window: text holds the proposed answer (255 bytes) and gets
  // the answer, empty when cancelled.
  char* (*LibAnswerS)(const char* question, char* text, const char* name, const char* post);
  int (*SetAsDefault)(const char* path, const char* name, int);
  int (*GetTheDefault)(const char* path, char* nameOut, int custom);
  void (*SetPreferences)();
  void (*GetScriptMenuItem)(short item);
};
void QvSetMenuShellHooks(const QvMenuShellHooks& hooks);
const QvMenuShellHooks& QvMenuShell();

// The dispatch (Menus.cpp). Ends with HiliteMenu(0) whatever the menu.
int doMenu(short item, short menuID);
// The item of the output-kind menu (133) that gives the current output
// selection (0 for none); QvMarkOutputKind checks it and only it.
short QvOutputKindItem();
void QvMarkOutputKind();
// The check marks of the options menu (236, View > Options) shown as their
// flags stand: the naming mode fileDia (items 1, 4 and 5 for modes 1, 2 and
// 3), appID, fileTyp (marked while 0), features, the two bits of barco,
// hideIF, printScreen, printForever and startLabels. For the start-up, once
// the preferences and defaults files are read, for the Preferences window,
// which switches the same flags, and before the menu bar opens (a script may
// have changed them meanwhile).
void QvMarkOptionsMenu();

// Code-type menus 238 to 246, 248 to 250, 253 and 254 (CodeTypeMenus.cpp).
// True when menuID is one of them.
bool QvIsCodeTypeMenu(short menuID);
void doCodeTypeMenu(short item, short menuID);
// Where the coupon form's composed data goes (put in by the shell): the
// settings window's code and add-on fields, then its OK makes the code;
// without the window, the code texts.
void QvCouponIntoSettingsWindow(const char* codeText, const char* addOnText);

// Size (251), height (252), bar width reduction (140), CMYK presets (237)
// and baseline (154) (SizeMenus.cpp).
void doSizeMenu(short item);
void doHeightMenu(short item);
void doBarWidthMenu(short item);
void doPresetMenu(short item);
void doBaselineMenu(short item);

// Pop-up handlers (PopUpHandlers.cpp).
void doFieldsMenu(short item);
void doTextJustMenu(short item);
void doMarksMenu(short item);
void doDirectionMenu(short item);
void doLineSizeMenu(short item);
void doTextSizeMenu(short item);
// Text styles come from the style buttons; the menu item changes nothing.
void doTextStyleMenu(short item);
void GetEditFieldRectangle(Rect* out, TEHandle te);
void copeWithCutMarks();

// The colour-library menu 235 (ColourMenu.cpp).
void colourMenu(short item);

// Custom code types (CustomCodes.cpp): files of the defaults-file form in
// "Library:Preferences:Custom", one item of menu 151 each.
void BuildCustMenu();
int GetCustomDirItems();
void GetCustMenuItem(short item, int, int);
void SaveCustomCode();
// True when name may name a custom code type: 1 to kCustomNameMax
// characters, no '/' or ':', not beginning with '.'.
bool QvCustomNameAllowed(const char* name);
// Looks up one entry (a length-prefixed name in the folder vRefNum/dirID):
// a folder gives its folder id and isDirectory true, a file isDirectory
// false and id 0. noErr, fnfErr when there is no such entry, or the error of
// the path (bdNamErr, nsvErr, dirNFErr).
OSErr GetDirID(short vRefNum, long dirID, ConstStr255Param name, long* theDirID, Boolean* isDirectory);

// The single-code preview is closed (with no label layout) so that the next
// OK makes it again for the new settings.
void QvCloseSingleCodePreview();
