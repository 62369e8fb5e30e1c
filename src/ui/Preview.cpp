// The preview of a single code: the picture the last render recorded,
// drawn over the preview window above its Output button.
#include <algorithm>

#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Windows.h"
#include "ui/Settings.h"

void QvDrawPreview() {
  if (!disp2) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(disp2));
  Rect all;
  GetWindowPortBounds(disp2, &all);
  setWhite();
  EraseRect(&all);
  // The label canvas draws itself once it is built; a single code is its
  // recorded picture, at the size the render made the window for it.
  if (labelBack.labelWidth == 0 && Pict) {
    Rect frame;
    QDGetPictureBounds(Pict, &frame);
    const short w = short(all.right - all.left);
    const short h = short(frame.bottom > 0 && frame.right > 0 ? long(w) * frame.bottom / frame.right : 0);
    Rect to{0, 0, std::min<short>(h, short(all.bottom - 40)), w};
    DrawPicture(Pict, &to);
  }
  DrawControls(disp2);
  SetPort(saved);
}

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
