// Lists: a scrolling list of text cells in a window, one cell selected at a
// time, drawn and tracked by the layer. Only lists of one column are made
// (the system needs no other); cells are (v = row, h = column), from 0.
//
// The view rectangle holds the rows; a vertical scroll bar (a control of the
// window) stands to its right, outside the view, as tall as the view plus
// its frame. The font is the one of the window's port when the list is made.
#pragma once

#include <string>
#include <vector>

#include "toolbox/Controls.h"
#include "toolbox/Events.h"
#include "toolbox/MacTypes.h"
#include "toolbox/Drawing.h"
#include "toolbox/WindowTypes.h"

typedef Point Cell;

struct ListRec {
  Rect rView{};
  GrafPtr port = nullptr;
  WindowPtr window = nullptr;
  ControlHandle vScroll = nullptr;  // null without a vertical scroll bar
  Rect dataBounds{};                // rows top..bottom-1, columns left..right-1
  Point cellSize{};                 // v: row height in pixels
  short topRow = 0;                 // first row shown
  bool active = false;
  bool drawIt = true;
  std::vector<std::string> cells;   // one per row, Mac Roman
  std::vector<bool> selected;
  UInt32 clickTime = 0;             // for double clicks
  short clickRow = -1;
  short txFont = 0, txSize = 0;
  Style txFace = 0;
};
typedef ListRec* ListPtr;
typedef ListPtr* ListHandle;

// A list in the window's port with the view rView and dataBounds rows and
// columns (columns beyond one are not kept). cellSize.v 0 takes the font's
// line height. theProc and hasGrow are not used; scrollHoriz is not offered.
// Null without a window.
ListHandle LNew(const Rect* rView, const Rect* dataBounds, Point cellSize, short theProc, WindowPtr theWindow,
                Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz, Boolean scrollVert);
// Disposes the list and its scroll bar; null is ignored.
void LDispose(ListHandle list);
// Columns: a list has one; adding columns to an empty list makes it one.
short LAddColumn(short count, short colNum, ListHandle list);
// Inserts count empty rows before rowNum (past the end: appended); returns
// the number of the first new row.
short LAddRow(short count, short rowNum, ListHandle list);
// Deletes count rows from rowNum on (as many as there are); count 0 deletes
// every row. The rows after them move up.
void LDelRow(short count, short rowNum, ListHandle list);
// Sets or reads the text of a cell (at most 255 bytes are kept). LGetCell
// copies at most *length bytes and sets *length to what it copied.
void LSetCell(const void* data, short length, Cell cell, ListHandle list);
void LGetCell(void* data, short* length, Cell cell, ListHandle list);
// next true: the first selected cell at or after *cell; false: whether
// *cell is selected. True with *cell set when one is found.
Boolean LGetSelect(Boolean next, Cell* cell, ListHandle list);
// Selects (only) or deselects the cell.
void LSetSelect(Boolean setIt, Cell cell, ListHandle list);
// A press at the local point: in a row, selects it and follows the mouse
// until release; in the scroll bar, scrolls. True for the second click of a
// double click on the same row.
Boolean LClick(Point where, EventModifiers modifiers, ListHandle list);
// Scrolls by dRows rows (positive: down the list), as far as the rows go;
// columns are not scrolled.
void LScroll(short dCols, short dRows, ListHandle list);
// Scrolls the first selected cell into view (nothing when it is in view or
// none is selected).
void LAutoScroll(ListHandle list);
void LActivate(Boolean active, ListHandle list);
// Redraws the list (the region is not looked at: the whole view is drawn).
void LUpdate(RgnHandle region, ListHandle list);
