// The main settings window `wp`: six panels sharing a 140 x 280 window
// (code, serial numbers, import, options, colour, manual entry), their text
// fields and controls, the tabs that switch them, the mouse and key handling,
// the entry-field key filters, OK and the collection of the typed texts, and
// the keyboard-wedge scanner capture.
//
// Coordinates are the window's content (origin top left, y down); drawing
// and hit tests use the same numbers.
#pragma once

#include "state/Shared.h"
#include "toolbox/Controls.h"
#include "toolbox/Drawing.h"
#include "toolbox/Fonts.h"
#include "toolbox/Events.h"
#include "toolbox/MenuTypes.h"
#include "toolbox/TextEdit.h"
#include "toolbox/WindowTypes.h"

// ---------------------------------------------------------------------------
// The window, its fields and controls (SettingsWindow.cpp).

constexpr short kSettingsWidth = 140;
constexpr short kSettingsHeight = 280;

extern TEHandle TEH;       // code text
extern TEHandle TEX;       // add-on or option text
extern TEHandle TESize;    // magnification
extern TEHandle TEHeight;  // bar height
extern TEHandle TEBWR;     // bar width reduction
extern TEHandle TEType;    // name of the code type (never shown)
extern TEHandle TETe1[2];  // text items: text, size
extern TEHandle TEBack1[9];   // serial panel
extern TEHandle TEBack2[10];  // import panel
extern TEHandle TEBack3[16];  // options panel; 4, 6, 7 and 8 stay empty
extern TEHandle TEBack5[2];   // manual entry: prompt, repeat count
extern TEHandle TECyan, TEMage, TEYell, TEBlac, TELine;
extern TEHandle TEOut2;       // scratch field outside every window
extern ControlHandle ONK;     // the OK button
extern ControlHandle TECont;  // scroll bar of the text item's field
extern MenuHandle fontMenu;   // pop-up menu 142 of the font names
extern Str255 FontString;     // gHelvetica as it was when the window was made

// Builds wp with every field, ONK, TECont, fontMenu and TEOut2, installs the
// catalogue's field hooks so that its texts show in the fields, and puts the
// menu bar above the window. Nothing when wp exists already.
void Create_Window();
// Disposes wp with its fields, controls and menus (shut-down, tests).
void QvDisposeSettingsWindow();
// Redraws the whole window.
void doUpdate();
// Shows, hides and draws the fields and controls of the current panel.
void updateTextFields();
// 0 when pt (window coordinates) lies in the view of te, -1 otherwise.
int InEditField(Point pt, TEHandle te);
void InvalTERect(TEHandle te, WindowPtr w);
// Erases w to the interface grey (not the single-code preview).
void ResetBg(WindowPtr w);
// Clips disp2 to its content less the 15-pixel scroll-bar strips at the right
// and bottom while a label layout is defined and whole is 0, else to its whole
// content.
void SetDispWindowClip(int whole);
int hideFields();
// Deactivates every field, hides the controls, clears the focus indices.
int killWp();
WindowPtr WindowMetal(WindowPtr w);
// Deactivates every field of the window; the focus indices stay.
void deactivateAll();
// Selects the whole text of te and activates it.
void QvFocusField(TEHandle te);
// The field that has the focus on the current panel, or null.
TEHandle QvFocusedField();
// The field's whole text into buffer (size bytes, at most size - 1
// characters and a zero).
void QvFieldText(TEHandle te, char* buffer, long size);
// Replaces the field's text (cut at kQvTEMaxLength) and redraws it when the
// window shows it.
void QvSetFieldText(TEHandle te, const char* text);
// The import panel's file field shows the name of the document's import
// file (impoFile), empty without one.
void QvShowImportFile();
// The import panel's First record field shows the open label's own once
// another label has been opened or set up.
void QvShowLabelFirstRecord();

// The item-geometry fields (options panel, dimensions tab: TEBack3 9 to 12,
// top, left, width, height in the unit gMeasType) show itRect turned by
// orient; setitemdimensions reads them back into itRect, turned back, and
// gives it to the selected items (every item without a label). A field
// without a number keeps its value; sizes are at least 0.
void getitemdimensions();
void setitemdimensions();
// The preview is to be drawn again (less its scroll bars on a label).
void QvInvalidatePreview();

// ---------------------------------------------------------------------------
// Panels (Panels.cpp, OptionPanels.cpp).

void DrawWindowHeader(WindowPtr w);
void DrawBgFont(WindowPtr w);
void DrawItemNameBox(short mode);
void DrawBg1(WindowPtr w);
void DrawBg2(WindowPtr w);
void DrawBg3(WindowPtr w);
void DrawBgCustomText(WindowPtr w);
void DrawBgDimensions(WindowPtr w);
void DrawBg4(WindowPtr w);
void DrawBg5(WindowPtr w);
// Sub-panel tab strips of the options (opTab) and colour (colTab) panels, an
// earlier arrangement that the settings tabs replaced.
void DrawOptionTabs();
void DrawColourTabs();
// Waits for a click or a key, calling click_ptr every 21 ticks with phases
// 0, 1, 0 ...; the queue is empty afterwards.
void Get_Click();
// The 216-colour palette in 15 x 15 cells of R, numbered down each column.
void DrawColourPallette(Rect R);
// The colour of the cell under pt; out is left alone in the strip of R that
// no cell covers. True when a cell was hit.
bool GetColourFromPallette(RGBColor* out, Rect R, Point pt);
// The output-kind read-out of the code panel.
const char* QvOutputKindText();

// ---------------------------------------------------------------------------
// Tabs (Tabs.cpp).

extern int tabselect;  // upper row tab 0..3, -1 while a lower-row panel is shown
extern int tablayer;   // 0 production panels, 1 options, 2 colour
void drawtab(short x, short y, short width, const unsigned char* title, int lit);
// One tab on baseline y from x to x + width, labelled (when lit) by entry
// index of 'STR#' list.
void BuildTabItem(short x, short y, short width, int lit, short list, short index);
// The tabs of the help screen in the current numbered window: its panel
// erased in the interface grey, four lit tabs captioned by 'STR#' 140
// entries 3 to 6, and the lines that close them. The port is put back.
void drawHelptabs2();
void TabClick(short x, short y, short width);
void DrawTabs();
// where in global coordinates; 1 when the tabs took the click.
int CheckTabs(Point where);
// Hit tests of the sub-panel tab strips drawn by DrawColourTabs and
// DrawOptionTabs: where in global coordinates; 1 when they took the point.
int CheckTabsColour(Point where);
int CheckTabsOptions(Point where);

// ---------------------------------------------------------------------------
// Mouse (Mouse.cpp).

// where in global coordinates; shift extends a text selection.
void doMouse(Point where, int shift);
// Pops up menuID at (h, v) of wp (-1 the font menu, -2 the output kinds);
// the font menu's choice becomes fontBelow, any other goes to doMenu.
void doPopUpMenu(Rect* r, short menuID, short h, short v);
// Pops up menu menuID at pt (global), sends the choice to doMenu and
// invalidates r in w.
void MenuPopUp(Rect* r, short menuID, Point pt, WindowPtr w);

// ---------------------------------------------------------------------------
// OK and the typed texts (OK.cpp).

void doOKButton();
// Takes the panel's texts into the code texts and production mode; false
// when the serial fields of a label are refused (with a message), which
// leaves the items as they were.
bool getTextData();
void GetManualEntry();

// ---------------------------------------------------------------------------
// Keys (Keys.cpp, KeyFilters.cpp, NumberFields.cpp).

// The key filter of the code fields for theChar.
void Filter();
// Shows a stored code text in the code field te as the field's key filter
// makes it when the text is typed (with its separating hyphens), so that the
// field reads alike whether the code was typed or the item selected. A text
// the filter would not take whole is shown as it is.
void QvShowCodeAsTyped(TEHandle te, const char* text);
// The most characters a field holds: the code field 2047, the add-on
// field 254, every other field 254.
int QvFieldLimit(TEHandle te);
// Pastes the scrap's text into the focused code or add-on field, cut at
// the field's limit. False when no such field has the focus.
bool QvPasteIntoField();
// Fills the colour fields from the colour set being edited.
void setColourItems(int mode);
// Puts a length-prefixed text into colour field which (0 cyan, 1 magenta, 2
// yellow, 3 black): while the colour panel shows, replacing the whole text
// and drawing the window again; otherwise only setting the text.
void inscolour(ConstStr255Param text, int which);
// The numeric fields of the window: digits, Backspace, '.', '-'.
void Numeric3_Filter(int key);
// Hei from the code type's default height and Siz; quiet 0 shows it.
void WorkOutHeight(int quiet);
// The default bar height of the code type in millimetres at 100 %, or 0
// when the type has none.
double QvDefaultBarHeight(int type, int variant);
// The event being handled (the application's event loop sets it): keys
// read the Option key from its modifiers.
extern EventRecord gmyEvent;
void doKeysMain(unsigned char key);
// A key into the selected text items' text, their field TETe1[0]: Delete
// deletes forward (right arrow, then Backspace), every other key goes in
// within the field's limit; the items take the field's text.
void QvTextItemKey(unsigned char key);
void ProcessTabs();
void ProcessCodeLength(TEHandle field);
// Re-activates the focused field.
void DoActivate();
// Blinks the caret of the focused field.
void QvBlinkSettingsField();
