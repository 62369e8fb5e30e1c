// Lists of text rows with a vertical scroll bar, drawn into their window's
// port in the plain look of the other controls.
#include "toolbox/Lists.h"

#include <algorithm>
#include <cstring>

#include "toolbox/Events.h"
#include "toolbox/LayoutRecord.h"
#include "toolbox/ToolboxInternal.h"
#include "toolbox/WidgetDraw.h"
#include "toolbox/Windows.h"

using namespace widget;

namespace {

constexpr short kScrollBarWidth = 16;
constexpr short kTextInset = 4;
constexpr UInt32 kDoubleTicks = 30;  // the second click of a double click
constexpr size_t kMaxCellText = 255;

Blocks<ListRec> sLists;

// The entry points turn a handle into its record here and do nothing when the result is null.
ListRec* Rec(ListHandle h) { return sLists.Find(h); }

// The count fits a short because LAddRow stops at 32767 rows.
short Rows(const ListRec& l) { return short(l.cells.size()); }

// At least 1, since VisibleRows and RowAt divide by it.
short RowHeight(const ListRec& l) { return std::max<short>(l.cellSize.v, 1); }

// Counts whole rows only: a view 100 pixels high with rows of 16 gives 6, though Draw also paints
// the part of a seventh that fits.
short VisibleRows(const ListRec& l) { return short(std::max(0, (l.rView.bottom - l.rView.top) / RowHeight(l))); }

// Keeps the top row within the rows and the scroll bar in step with it.
void FitScroll(ListRec& l) {
  // The last top row that still fills the view: 20 rows with 6 visible give 14. A list shorter
  // than its view gives 0 and cannot scroll.
  const short most = short(std::max(0, Rows(l) - VisibleRows(l)));
  l.topRow = std::clamp<short>(l.topRow, 0, most);
  if (l.vScroll) {
    // The maximum goes first, so that the new value lies within the bar's range when it is set.
    SetControlMaximum(l.vScroll, most);
    SetControlValue(l.vScroll, l.topRow);
  }
}

// A list outlives nothing: once its window is gone it draws no more.
bool WindowAlive(WindowPtr w) {
  // Compares pointers and never reads through w, which may belong to a window that is gone.
  for (WindowPtr x = GetNextWindow(nullptr); x; x = GetNextWindow(x))
    if (x == w) return true;
  return false;
}

void Draw(const ListRec& l) {
  if (!l.drawIt || !l.port || !WindowAlive(l.window)) return;
  PortScope scope(l.port);
  QvLayoutViewScope view(l.port, l.rView, "list");
  ClipToRect(l.rView);
  TextFont(l.txFont);
  TextSize(l.txSize);
  TextFace(l.txFace);
  TextMode(srcOr);
  FillColour(l.rView, kWhite);
  FontInfo fi;
  GetFontInfo(&fi);
  const short h = RowHeight(l);
  // Starts at the first row shown and stops at the first that would begin below the view; a row
  // cut by the bottom edge is still drawn and the clip trims it.
  for (short row = l.topRow; row < Rows(l); ++row) {
    const int top = l.rView.top + (row - l.topRow) * h;
    if (top >= l.rView.bottom) break;
    const Rect cell{short(top), l.rView.left, short(top + h), l.rView.right};
    if (l.selected[size_t(row)]) FillColour(cell, kHighlight);
    Fore(kBlack);
    // Centres the text's height in the row, then goes down by the ascent to the baseline: a row of
    // 16 with ascent 9 and descent 3 puts it at 2 + 9 = 11 below the row's top.
    DrawAt(short(cell.left + kTextInset), short(top + (h - fi.ascent - fi.descent) / 2 + fi.ascent),
           l.cells[size_t(row)]);
  }
  QDFlushPortBuffer(l.port, nullptr);
}

// A row outside the list, such as the -1 from RowAt, just clears the selection.
void SelectOnly(ListRec& l, short row) {
  std::fill(l.selected.begin(), l.selected.end(), false);
  if (row >= 0 && row < Rows(l)) l.selected[size_t(row)] = true;
}

// Gives -1 above or below the view and in the blank space after the last row. The horizontal
// position is not looked at, so a drag that strays sideways keeps selecting.
short RowAt(const ListRec& l, Point p) {
  if (p.v < l.rView.top || p.v >= l.rView.bottom) return -1;
  const int row = l.topRow + (p.v - l.rView.top) / RowHeight(l);
  return row < Rows(l) ? short(row) : short(-1);
}

// While the scroll bar's arrows or page parts are held: one row or a page.
void ScrollAction(ControlHandle bar, ControlPartCode part) {
  // The control's reference is the list handle that LNew stored when it made the bar.
  ListRec* l = Rec(reinterpret_cast<ListHandle>(GetControlReference(bar)));
  if (!l) return;
  // A page keeps one row of the old view in sight: with 6 visible rows it moves 5.
  const short page = std::max<short>(1, short(VisibleRows(*l) - 1));
  short step = 0;
  switch (part) {
    case inUpButton: step = -1; break;
    case inDownButton: step = 1; break;
    case inPageUp: step = short(-page); break;
    case inPageDown: step = page; break;
    default: return;
  }
  // The step may run past either end; FitScroll pulls it back and moves the bar to match.
  l->topRow = short(l->topRow + step);
  FitScroll(*l);
  Draw(*l);
}

}  // namespace

ListHandle LNew(const Rect* rView, const Rect* dataBounds, Point cellSize, short, WindowPtr theWindow,
                Boolean drawIt, Boolean, Boolean, Boolean scrollVert) {
  if (!rView || !theWindow) return nullptr;
  ListHandle handle = sLists.Add();
  ListRec& l = **handle;
  l.rView = *rView;
  l.window = theWindow;
  l.port = GetWindowPort(theWindow);
  l.drawIt = drawIt != 0;
  l.txFont = l.port->txFont;
  l.txSize = l.port->txSize;
  l.txFace = l.port->txFace;
  l.cellSize = cellSize;
  if (l.cellSize.v <= 0) {
    // GetFontInfo measures the font of the current port, so the window's port has to be current
    // here.
    PortScope scope(l.port);
    FontInfo fi;
    GetFontInfo(&fi);
    l.cellSize.v = short(fi.ascent + fi.descent + fi.leading);
  }
  if (l.cellSize.h <= 0) l.cellSize.h = short(rView->right - rView->left);
  const short rows = dataBounds ? short(std::max(0, dataBounds->bottom - dataBounds->top)) : 0;
  l.cells.assign(size_t(rows), std::string());
  l.selected.assign(size_t(rows), false);
  // The caller's bounds are reduced to their size: rows count from 0 and there is at most one
  // column. Bounds of top 5, bottom 12 become rows 0 to 6.
  l.dataBounds = Rect{0, 0, rows, short(dataBounds && dataBounds->right > dataBounds->left ? 1 : 0)};
  if (scrollVert) {
    // One pixel beyond the view at top and bottom, to line up with its frame: a view from 10 to 90
    // gets a bar from 9 to 91.
    const Rect bar{short(rView->top - 1), rView->right, short(rView->bottom + 1),
                   short(rView->right + kScrollBarWidth)};
    // Made with an empty range; the FitScroll call below sets the real maximum from the rows.
    l.vScroll = NewControl(theWindow, &bar, nullptr, l.drawIt, 0, 0, 0, scrollBarProc,
                           reinterpret_cast<long>(handle));
  }
  FitScroll(l);
  Draw(l);
  return handle;
}

void LDispose(ListHandle list) {
  ListRec* l = Rec(list);
  if (!l) return;
  if (l->vScroll) DisposeControl(l->vScroll);
  sLists.Remove(list);
}

short LAddColumn(short count, short colNum, ListHandle list) {
  ListRec* l = Rec(list);
  if (!l || count <= 0) return colNum;
  l->dataBounds.right = 1;
  return 0;
}

short LAddRow(short count, short rowNum, ListHandle list) {
  ListRec* l = Rec(list);
  if (!l || count <= 0) return rowNum;
  const short at = std::clamp<short>(rowNum, 0, Rows(*l));
  // Keeps the total within a short: with 32760 rows, a request for 10 inserts 7.
  const short n = short(std::min<int>(count, 32767 - Rows(*l)));
  l->cells.insert(l->cells.begin() + at, size_t(n), std::string());
  // cells and selected must stay the same length and change at the same place, so that a selection
  // moves along with its row.
  l->selected.insert(l->selected.begin() + at, size_t(n), false);
  l->dataBounds.bottom = Rows(*l);
  if (l->dataBounds.right == 0) l->dataBounds.right = 1;
  FitScroll(*l);
  Draw(*l);
  return at;
}

void LDelRow(short count, short rowNum, ListHandle list) {
  ListRec* l = Rec(list);
  if (!l || count < 0) return;
  // A count of 0 ignores rowNum and clears the list from the top. Otherwise the count is cut to
  // what is left: 5 rows from row 8 of 10 removes 2.
  const short at = count == 0 ? 0 : rowNum;
  if (at < 0 || at >= Rows(*l)) return;
  const short n = count == 0 ? Rows(*l) : std::min<short>(count, short(Rows(*l) - at));
  l->cells.erase(l->cells.begin() + at, l->cells.begin() + at + n);
  l->selected.erase(l->selected.begin() + at, l->selected.begin() + at + n);
  l->dataBounds.bottom = Rows(*l);
  FitScroll(*l);
  Draw(*l);
}

void LSetCell(const void* data, short length, Cell cell, ListHandle list) {
  ListRec* l = Rec(list);
  if (!l || cell.h != 0 || cell.v < 0 || cell.v >= Rows(*l)) return;
  // Null data or a negative length empties the cell; longer text is cut to the limit.
  const size_t n = data ? std::min<size_t>(size_t(std::max<short>(length, 0)), kMaxCellText) : 0;
  l->cells[size_t(cell.v)].assign(static_cast<const char*>(data), n);
  Draw(*l);
}

void LGetCell(void* data, short* length, Cell cell, ListHandle list) {
  if (!length) return;
  ListRec* l = Rec(list);
  if (!l || !data || cell.h != 0 || cell.v < 0 || cell.v >= Rows(*l)) {
    *length = 0;
    return;
  }
  const std::string& text = l->cells[size_t(cell.v)];
  // The caller's *length is the room in data; longer text is cut to it and no terminating zero is
  // added.
  const short n = short(std::min<size_t>(text.size(), size_t(std::max<short>(*length, 0))));
  std::memcpy(data, text.data(), size_t(n));
  *length = n;
}

Boolean LGetSelect(Boolean next, Cell* cell, ListHandle list) {
  ListRec* l = Rec(list);
  if (!l || !cell) return false;
  if (!next) return cell->h == 0 && cell->v >= 0 && cell->v < Rows(*l) && l->selected[size_t(cell->v)];
  // The search includes the row in *cell, so a caller that wants the next one must first add 1 to
  // cell->v. When nothing is found *cell is unchanged.
  for (short row = std::max<short>(cell->v, 0); row < Rows(*l); ++row)
    if (l->selected[size_t(row)]) {
      *cell = Cell{row, 0};
      return true;
    }
  return false;
}

void LSetSelect(Boolean setIt, Cell cell, ListHandle list) {
  ListRec* l = Rec(list);
  if (!l || cell.h != 0 || cell.v < 0 || cell.v >= Rows(*l)) return;
  // Selecting drops any other selection; deselecting touches this row alone.
  if (setIt) SelectOnly(*l, cell.v);
  else l->selected[size_t(cell.v)] = false;
  Draw(*l);
}

Boolean LClick(Point where, EventModifiers, ListHandle list) {
  ListRec* l = Rec(list);
  if (!l) return false;
  if (!WindowAlive(l->window)) return false;
  // The bar is tested first because it lies outside rView, where the test below would turn the
  // press away.
  if (l->vScroll && TestControl(l->vScroll, where) != kControlNoPart) {
    TrackControl(l->vScroll, where, ScrollAction);
    l->topRow = GetControlValue(l->vScroll);  // the thumb sets the value on release
    FitScroll(*l);
    Draw(*l);
    return false;
  }
  if (!PtInRect(where, &l->rView)) return false;
  // A press below the last row gives -1 and so leaves nothing selected.
  short row = RowAt(*l, where);
  SelectOnly(*l, row);
  Draw(*l);
  // Follows the mouse while the button is held.
  GrafPtr saved;
  GetPort(&saved);
  // GetMouse answers in the coordinates of the current port, and RowAt needs those of the list's
  // port; the caller's port is put back after the loop.
  SetPort(l->port);
  while (WaitMouseUp()) {
    Point p;
    GetMouse(&p);
    const short under = RowAt(*l, p);
    // Off the rows the last one stays selected, and the list does not scroll.
    if (under >= 0 && under != row) {
      row = under;
      SelectOnly(*l, row);
      Draw(*l);
    }
  }
  SetPort(saved);
  // A double click: this press came within the double-click time of the
  // last click's end, both timed as they came into the queue (a busy
  // program handles the second click of a quick double click late).
  const UInt32 pressed = QvPressQueuedAt();
  // row is where the mouse ended up, not where it was pressed. The test pressed >= clickTime comes
  // before the unsigned subtraction, which would otherwise wrap to a huge number. A click that
  // ended at tick 100 and a press at 120 on the same row make a double click; a press at 131 does
  // not.
  const bool twice = row >= 0 && row == l->clickRow && l->clickTime != 0 && pressed >= l->clickTime &&
                     pressed - l->clickTime <= kDoubleTicks;
  l->clickRow = row;
  // Zero means no earlier click, so a third quick click starts a new pair instead of making
  // another double click.
  l->clickTime = twice ? 0 : QvClickQueuedAt();
  return twice;
}

void LScroll(short, short dRows, ListHandle list) {
  ListRec* l = Rec(list);
  if (!l || dRows == 0) return;
  // The sum is made as an int and cut to the range of a short, so a large dRows cannot wrap round
  // before FitScroll limits it to the rows.
  l->topRow = short(std::clamp(l->topRow + dRows, -32768, 32767));
  FitScroll(*l);
  Draw(*l);
}

void LAutoScroll(ListHandle list) {
  ListRec* l = Rec(list);
  if (!l) return;
  const auto first = std::find(l->selected.begin(), l->selected.end(), true);
  if (first == l->selected.end()) return;
  const short row = short(first - l->selected.begin());
  // At least one row counts as shown, so in a view lower than a row the top row is still taken to
  // be in sight.
  const short shown = std::max<short>(1, VisibleRows(*l));
  if (row >= l->topRow && row < l->topRow + shown) return;
  // The row comes to the top, or as near as the end of the list lets it.
  l->topRow = row;
  // With 20 rows and 6 visible, a selected row 17 asks for top row 17 and gets 14, which shows
  // rows 14 to 19.
  FitScroll(*l);
  Draw(*l);
}

void LActivate(Boolean active, ListHandle list) {
  ListRec* l = Rec(list);
  if (!l) return;
  l->active = active != 0;
  // Only the bar changes its look; Draw paints the selection the same way whether or not the list
  // is active.
  if (l->vScroll) HiliteControl(l->vScroll, active ? kControlNoPart : kControlInactivePart);
  Draw(*l);
}

void LUpdate(RgnHandle, ListHandle list) {
  ListRec* l = Rec(list);
  // Draw makes this check for itself, but the scroll bar drawn after it needs the window too.
  if (!l || !WindowAlive(l->window)) return;
  Draw(*l);
  if (l->vScroll) Draw1Control(l->vScroll);
}
