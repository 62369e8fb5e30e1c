// The drawing-procedure table: the one place through which the symbol
// drawers put bars and characters on the current port, and the label
// renderer its shape items.
#include "render/Render.h"

QvDrawProcs DrawProcs{};

void myPaintRect(const Rect* r) { PaintRect(r); }

void QvInstallDrawProcs() {
  DrawProcs.bar_ptr = myPaintRect;
  DrawProcs.text_ptr = getCharacterOutPict;
  DrawProcs.drawstring_ptr = getStringOutPict;
  DrawProcs.line_ptr = getLineOutPict;
  DrawProcs.rect_ptr = getRectOutPict;
  DrawProcs.rrect_ptr = getRRectOutPict;
  DrawProcs.oval_ptr = getOvalOutPict;
}
