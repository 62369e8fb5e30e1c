// Numbered windows, text fields and buttons kept in tables by number, the
// text-field helpers the whole system uses, and the help screen's frame.
#include <algorithm>
#include <cstring>

#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Fonts.h"
#include "toolbox/Windows.h"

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
  if (wp) carbSetPort(wp);
  TEUpdate(&(*te)->viewRect, te);
  SetPort(saved);
}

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

long GetHeight(TEHandle te, long first, long last) {
  if (!te || !*te) return 0;
  const TERec& t = **te;
  if (t.teLength <= 0 || t.nLines <= 0) return 0;
  long height = TEGetHeight(last + 1, first + 1, te);
  const bool endsWithReturn = t.hText && (*t.hText)[t.teLength - 1] == '\r';
  if (last >= t.nLines && endsWithReturn) height += TEGetHeight(t.nLines, t.nLines, te);
  return height;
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
  if (win[kWinSlotHelp] && r) myInvalWindowRect(win[kWinSlotHelp], r);
}
