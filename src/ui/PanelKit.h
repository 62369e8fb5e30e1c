// Small drawing helpers the settings panels share: rectangles written as
// left, top, right, bottom, labels of the panel list, marks.
#pragma once

#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Drawing.h"
#include "toolbox/Fonts.h"

namespace qvui {

constexpr short kPanelLabels = 138;  // 'STR#' of the panel labels
constexpr short kOrientationCaption = 99;  // its entry captioning the orientation boxes

// A label layout is defined: the window edits the selected label items.
inline bool LabelDefined() { return labelBack.labelWidth != 0; }

inline Rect Box(short left, short top, short right, short bottom) {
  Rect r;
  SetRect(&r, left, top, right, bottom);
  return r;
}

// Label entry of the panel list with its baseline starting at (h, v).
inline void Label(short entry, short h, short v) { BuildStringItem(h, v, kPanelLabels, entry); }

// A check mark drawn with the interface grey behind it, set when on.
inline void Mark(short x, short y, bool on) {
  setGrey();
  drawMark(x, y, on ? 1 : 0);
  setWhite();
}

inline void Line2(short h0, short v0, short h1, short v1) {
  MoveTo(h0, v0);
  LineTo(h1, v1);
}

// The panels' text: Geneva 9 plain, black, transparent.
inline void PanelText() {
  TextFont(applFont);
  TextSize(9);
  TextFace(normal);
  TextMode(srcOr);
  ForeColor(blackColor);
  PenNormal();
}

// A closed pop-up box showing a zero-terminated text.
void PopupText(Rect r, const char* text);
// The 3-D button that opens a pop-up list of values ('STR#' 141 entry 17).
void ValueButton(Rect r);

}  // namespace qvui
