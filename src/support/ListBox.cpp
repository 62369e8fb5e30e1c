// The list box: a one-column list of texts over the platform's lists, with
// rows numbered from 1.
#include <cstring>

#include "support/Support.h"

ListHandle cListCreateListItem(WindowPtr window, const Rect* view) {
  const Rect noData{0, 0, 0, 0};
  ListHandle list = LNew(view, &noData, Point{0, 0}, 0, window, true, false, false, true);
  if (!list) return nullptr;
  LAddColumn(1, 0, list);
  LActivate(true, list);
  return list;
}

void cListAddItem(ListHandle list, short row, const char* text) {
  if (!list) return;
  // Rows count from 1 here and from 0 in the list, so row 1 becomes 0. The text goes to the row
  // LAddRow reports, which need not be the one asked for.
  const short at = LAddRow(1, short(row - 1), list);
  LSetCell(text, short(text ? strnlen(text, 255) : 0), Cell{at, 0}, list);
}

// Only the text is emptied; the row stays, so the rows below it keep their numbers.
void cListDeleteItem(ListHandle list, short row) { LSetCell("", 0, Cell{short(row - 1), 0}, list); }

// Gives the list's own 0-based row, unlike the numbers cListAddItem takes: the row added as 1
// comes back as 0. With nothing selected the result is -1.
short cListGetIndex(ListHandle list) {
  Cell cell{0, 0};
  return LGetSelect(true, &cell, list) ? cell.v : short(-1);
}

short cListClick(ListHandle list) { return cListGetIndex(list); }

namespace {
QvListBoxHooks gListHooks{};
}  // namespace

void QvSetListBoxHooks(const QvListBoxHooks& hooks) { gListHooks = hooks; }

short cListGetNumItems(ListHandle) { return 0; }

void cListDoubleClick(ListHandle) {
  if (gListHooks.confirm) gListHooks.confirm();
}

void cListSelectionChanged(ListHandle list) {
  if (gListHooks.selectionChanged) gListHooks.selectionChanged(cListGetIndex(list));
}

void cListClearList(ListHandle) {}

void cListDisposeList(ListHandle list) {
  if (list) LDispose(list);
}
