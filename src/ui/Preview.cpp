// The preview window's invalidation: what an update of it draws again.
#include "toolbox/Windows.h"
#include "ui/Settings.h"

void QvInvalidatePreview() {
  if (!disp2) return;
  Rect r;
  GetWindowPortBounds(disp2, &r);
  if (labelBack.labelWidth != 0) {
    r.right = short(r.right - 16);
    r.bottom = short(r.bottom - 16);
  }
  InvalWindowRect(disp2, &r);
}
