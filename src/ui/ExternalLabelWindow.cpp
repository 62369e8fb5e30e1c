#include "ui/ExternalLabelWindow.h"

#include "label/Batch.h"
#include "label/LabelSetup.h"
#include "render/Print.h"
#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Drawing.h"
#include "ui/Canvas.h"
#include "ui/Settings.h"

void loadExternalWindow(WindowPtr) {
  if (LabelWin) KillLocalWin(LabelWin, 1);
  startX = startY = 0;
  QvOpenLabelSetupWindow(false);
  if (!LabelWin) return;
  activeWindow = LabelWin;
  curLocalTE = 10;
  // Tab: the focus goes on to the field after the tenth.
  EventRecord tab;
  tab.what = keyDown;
  tab.message = 9 | 0x30 << 8;
  tab.modifiers = btnState;
  ProcessCharsLabel(tab);
}

void eventExternalWindow() {}

void closeExternalWindow(WindowPtr window, int how) {
  // The setup screen goes with its fields; they are never left pointing
  // into a window that is gone, nor taken from another window that has them.
  if (window && window == LabelWin) QvCloseLabelSetupWindow();
  else if (window) DisposeWindow(window);
  if (how == 0 && Pict2) {
    KillPicture(Pict2);
    Pict2 = nullptr;
  }
  if (how == 1) {
    if (labelBack.labelWidth != 0 && labelBack.labelHeight != 0) {
      if (disp2) {
        Rect all;
        Disp2InvalRect(0, GetWindowPortBounds(disp2, &all));
      } else {
        NewPreviewWindow();
      }
    } else if (disp2) {
      ClosePreview();
    }
  }
  if (!wp) return;
  SelectWindowF(wp);
  carbSetPort(wp);
  SetFractEnable(false);
  ForeColor(blackColor);
  WpInvalRect();
}
