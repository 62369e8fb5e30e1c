// Numbered windows, text fields and buttons kept in tables by number, the
// text-field helpers the whole system uses, and the help screen's frame.
#include <algorithm>
#include <cstring>

#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Fonts.h"
#include "toolbox/Windows.h"

// The tables are indexed by the numbers callers choose. A field and the scroll bar that serves it
// share one number across TEWin, TESt and CWin. In curWind and curTE, 0 means none.
WindowPtr win[kNumberedSlots];
TEHandle TEWin[kNumberedSlots];
int TESt[kNumberedSlots];
ControlHandle CWin[kNumberedSlots];
int curWind = 0;
int curTE = 0;

void GetWindowText(TEHandle te, char* buffer, long size) {
  if (!buffer || size <= 0) return;
  long n = 0;
  if (te && *te && (*te)->hText) {
    Handle text = (*te)->hText;
    // The copy stops at the shortest of the field's length, the room before the terminating zero,
    // and the handle's real size. With a 10-byte buffer and 25 characters, 9 are copied and the
    // zero goes to index 9.
    n = std::min<long>({long((*te)->teLength), size - 1, long(GetHandleSize(text))});
    HLock(text);
    if (n > 0) std::memcpy(buffer, *text, size_t(n));
    HUnlock(text);
  }
  buffer[std::max(n, 0L)] = 0;
}

void SetWindowText(TEHandle te, const char* text) {
  if (!te || !*te) return;
  TESetText(text ? text : "", text ? long(std::strlen(text)) : 0, te);
  GrafPtr saved;
  GetPort(&saved);
  // The field is redrawn in wp's port when there is one, else in the port already set.
  if (wp) carbSetPort(wp);
  TEUpdate(&(*te)->viewRect, te);
  SetPort(saved);
}

// Fields are disposed before the window because they draw in its port. Control entries are only
// cleared, since DisposeWindow disposes of the controls along with their window.
void CloseAgentWindow(short n) {
  if (n < 0 || n >= kNumberedSlots || !win[n]) return;
  curTE = 0;
  for (int i = 0; i < kNumberedItems; ++i) {
    // The fields belong to the window's port: they go with it.
    if (TEWin[i]) TEDispose(TEWin[i]);
    TEWin[i] = nullptr;
    TESt[i] = 0;
    CWin[i] = nullptr;
  }
  DisposeWindow(win[n]);
  win[n] = nullptr;
  curWind = 0;
}

// Entry 0 is not searched, so 0 can stand for not found.
short GetControlItem(ControlHandle control) {
  if (!control) return 0;
  for (short i = 1; i < kNumberedItems; ++i)
    if (CWin[i] == control) return i;
  return 0;
}

short GetSelectedTERec(Point where) {
  for (short i = 1; i < kNumberedItems; ++i)
    if (TEWin[i] && *TEWin[i] && PtInRect(where, &(*TEWin[i])->viewRect)) return i;
  return 0;
}

// first and last count from 0, while TEGetHeight counts from 1: GetHeight(te, 0, 0) measures the
// first line. The empty line after a final carriage return is not in nLines, so it is added with
// the height of the last real line. The early return for empty text also keeps the index teLength
// - 1 from going below zero.
long GetHeight(TEHandle te, long first, long last) {
  if (!te || !*te) return 0;
  const TERec& t = **te;
  if (t.teLength <= 0 || t.nLines <= 0) return 0;
  long height = TEGetHeight(last + 1, first + 1, te);
  const bool endsWithReturn = t.hText && (*t.hText)[t.teLength - 1] == '\r';
  if (last >= t.nLines && endsWithReturn) height += TEGetHeight(t.nLines, t.nLines, te);
  return height;
}

namespace {

bool ValidNumber(int n) { return n >= 1 && n < kNumberedSlots; }

// Fields and controls are made only in the entries that belong to the open
// window (1 to 9), the ones its closing disposes with it.
bool ItemNumber(int n) { return n >= 1 && n < kNumberedItems; }

WindowPtr CurrentNumberedWindow() { return curWind > 0 && curWind < kNumberedSlots ? win[curWind] : nullptr; }

// The line (0-based) that holds offset, by the field's line starts; the
// empty line after a final carriage return counts.
long LineOf(TEHandle te, long offset) {
  const TERec& t = **te;
  if (offset >= t.teLength && GetNumLines(te) > t.nLines) return t.nLines;
  long line = 0;
  while (line + 1 < long(t.lineStarts.size()) - 1 && t.lineStarts[size_t(line + 1)] <= offset) ++line;
  return line;
}

long LinesShown(TEHandle te) {
  // The first line's height stands for all lines: a field 100 high with lines of 12 shows 8. Empty
  // text has height 0, which must not become the divisor.
  const long first = GetHeight(te, 0, 0);
  return first > 0 ? ((*te)->viewRect.bottom - (*te)->viewRect.top) / first : 0;
}

}  // namespace

int WINDOW_SEL(int n) {
  // 1000 is a query, not a window number: it returns the current number and changes nothing.
  if (n == 1000) return curWind;
  if (!ValidNumber(n) || !win[n]) return 0;
  SelectWindowF(win[n]);
  carbSetPort(win[n]);
  curWind = n;
  return 0;
}

void WINDOW_OUTPUT(int n) {
  // Unlike WINDOW_SEL, this leaves the port alone and does nothing for the window that is already
  // current.
  if (!ValidNumber(n) || !win[n] || n == curWind) return;
  SelectWindowF(win[n]);
  curWind = n;
}

TEHandle EDIT_FIELD(int n, const char* text, short left, short top, short right, short bottom, int flags,
                    short just) {
  n = n < 0 ? -n : n;
  // The field goes into the current window, so WINDOW_SEL or WINDOW_OUTPUT must have chosen one
  // first.
  WindowPtr w = CurrentNumberedWindow();
  if (!ItemNumber(n) || !w) return nullptr;
  GrafPtr saved;
  GetPort(&saved);
  // A new text record takes the current port as its own, so the port is set before TEStyleNew.
  carbSetPort(w);
  if (TEWin[n]) TEDispose(TEWin[n]);
  const Rect r{top, left, bottom, right};
  TEHandle te = TEStyleNew(&r, &r);
  TEWin[n] = te;
  TESt[n] = flags;
  if (te) {
    TESetAlignment(just, te);
    if (text && *text) TESetText(text, long(strnlen(text, kQvTEMaxLength)), te);
    EDIT_FIELD_SEL(n);
  }
  SetPort(saved);
  return te;
}

void EDIT_FIELD_SEL(int n) {
  if (!ValidNumber(n) || !TEWin[n]) return;
  // The old field is deactivated first so that two fields do not show an active selection at once.
  // When n is already current, as after EDIT_FIELD replaces a field, this step is skipped.
  if (curTE >= 1 && curTE < kNumberedSlots && curTE != n && TEWin[curTE]) TEDeactivate(TEWin[curTE]);
  TEActivate(TEWin[n]);
  curTE = n;
}

TEHandle TEHANDLE(int n) { return ValidNumber(n) ? TEWin[n] : nullptr; }

TEHandle GetControlTE(ControlHandle control) {
  for (int i = 1; control && i < kNumberedSlots; ++i)
    if (CWin[i] == control) return TEWin[i];
  // A null or unknown control gets entry 0, which EDIT_FIELD does not fill.
  return TEWin[0];
}

ControlHandle SCROLL_BUTTON(int n, short value, short min, short max, int, short left, short top, short right,
                            short bottom, int) {
  // A negative number marks the bar as belonging to the field of the same number. EDIT_FIELD
  // overwrites TESt[n], so the field has to be made before its bar or the mark is lost.
  const bool marksField = n < 0;
  n = n < 0 ? -n : n;
  WindowPtr w = CurrentNumberedWindow();
  if (!ItemNumber(n) || !w) return nullptr;
  if (CWin[n]) DisposeControl(CWin[n]);
  const Rect r{top, left, bottom, right};
  static const unsigned char kNoTitle[] = "";
  CWin[n] = NewControl(w, &r, kNoTitle, true, value, min, max, scrollBarProc, 0);
  if (marksField) TESt[n] |= kFieldScrollBar;
  return CWin[n];
}

// Control values from 0 are reported from 1, and a missing control reads as 1.
int BUTTON_POS(int n) { return ValidNumber(n) && CWin[n] ? GetControlValue(CWin[n]) + 1 : 1; }

long GetNumLines(TEHandle te) {
  if (!te || !*te) return 0;
  const TERec& t = **te;
  const bool endsWithReturn = t.teLength > 0 && t.hText && (*t.hText)[t.teLength - 1] == '\r';
  return t.nLines + (endsWithReturn ? 1 : 0);
}

void AdjustScrollMax(TEHandle te, ControlHandle bar) {
  // The maximum here is the whole line count, whereas SetVScroll uses only the lines that do not
  // fit. Control values are shorts, hence the cap.
  if (te && *te && bar) SetControlMaximum(bar, short(std::min(GetNumLines(te), 32767L)));
}

void GetSelection(TEHandle te, long* start, long* end) {
  short s = 0, e = 0;
  TEGetSelect(&s, &e, te);
  if (start) *start = s;
  if (end) *end = e;
}

void SetVScroll(TEHandle te, ControlHandle bar) {
  if (!te || !*te || !bar) return;
  // With 40 lines and 12 shown the maximum is 28, which puts the last line at the bottom of the
  // view. Text that fits gives 0 or less, clamped to 0.
  const long hidden = GetNumLines(te) - LinesShown(te);
  SetControlMaximum(bar, short(std::clamp(hidden, 0L, 32767L)));
}

void ShowSelect(TEHandle te, ControlHandle bar) {
  if (!te || !*te || !bar) return;
  SetVScroll(te, bar);
  AdjustText(te, GetControlValue(bar));
  const long shown = LinesShown(te);
  const long top = GetControlValue(bar);
  const long line = LineOf(te, (*te)->selStart);
  if (line >= top && line < top + shown) return;
  SetControlValue(bar, short(std::clamp(line - shown / 2, -32768L, 32767L)));
  AdjustText(te, GetControlValue(bar));
}

void drawHelpScreen(WindowPtr window) {
  if (!window) return;
  GrafPtr saved;
  GetPort(&saved);
  carbSetPort(window);
  setGrey();
  Rect all;
  GetWindowPortBounds(window, &all);
  EraseRect(&all);
  // Rect fields run top, left, bottom, right: the first panel spans 6 to 290 down and 5 to 284
  // across.
  const Rect panels[] = {{6, 5, 290, 284}, {294, 5, 375, 284}};
  for (const Rect& panel : panels) {
    PenSize(1, 1);
    ForeColor(blackColor);
    FrameRect(&panel);
    ThreeD(&panel, 0);
  }
  TextFont(QvFontNumber("Geneva"));
  TextSize(9);
  TextFace(normal);
  BuildStringItem(30, 327, 137, 49);
  ForeColor(blackColor);
  SetPort(saved);
}

void InvalHelpRect(const Rect* r) {
  // The help slot is empty while that window is closed, and then nothing is invalidated.
  if (win[kWinSlotHelp] && r) myInvalWindowRect(win[kWinSlotHelp], r);
}
