// The size, height, bar-width-reduction, CMYK-preset and baseline menus:
// each choice updates the current settings, the field that shows them and,
// where it matters, the selected label items and the preview.
#include <cmath>
#include <cstdio>

#include "label/LabelItems.h"
#include "render/Render.h"
#include "toolbox/Numbers.h"
#include "toolbox/Windows.h"
#include "ui/MenuCommands.h"
#include "ui/PanelKit.h"
#include "ui/Settings.h"

namespace {

// Returns without marking anything when the settings window or the field is null. Otherwise only
// the field's own rectangle is marked, so the rest of the panel is not repainted.
void invalidateField(TEHandle te) {
  if (!wp || !te) return;
  Rect r;
  GetEditFieldRectangle(&r, te);
  InvalWindowRect(wp, &r);
}

void redrawPreview() {
  if (disp2) PICout2(0, 0, 0);
}

}  // namespace

void doSizeMenu(short item) {
  static const double kSizes[] = {82, 90, 100, 110, 120, 135, 150, 165, 185, 200};
  char text[64] = {};
  // Items 5 to 14 index kSizes from zero, so item 7 reads kSizes[2] and sets Siz to 100. Item 1
  // keeps Siz and takes Hei back from cuHei.
  if (item == 1 || item >= 5) {
    lMode &= ~1;
    spec = 0;
    if (item == 1) Hei = cuHei;
    if (item >= 5 && item <= 14) Siz = kSizes[item - 5];
    QvFormatFixed(text, sizeof text, Siz, 2);
    WorkOutHeight(0);
  } else if (item == 2) {
    // Bit 0 of lMode is set here and cleared by item 1 and the fixed sizes; the other bits are
    // left as they are.
    lMode |= 1;
    spec = 0;
    Hei = cuHei;
    std::snprintf(text, sizeof text, "%i", cLength);
  } else if (item == 3) {
    // Siz and lMode stay as they are; only the figure shown changes. A cLength of 254 comes out as
    // 10.
    spec = 2;
    Hei = cuHei;
    QvFormatFixed(text, sizeof text, cLength / 25.4, 2);
  }
  // Item 4 matches no branch above, so text is still empty and the field keeps its content.
  if (item != 4 && text[0] != 0) QvSetFieldText(TESize, text);
  invalidateField(TESize);
  if (wp) doUpdate();
  setItemDataSelItems(0);
}

void doHeightMenu(short item) {
  if (item == 1) {
    hMode = 1;
    Hei = 100;
    WorkOutHeight(0);
  } else if (item == 2 || item == 3) {
    // Hei is not changed here, only the way it is shown: with Hei at 50.8, item 2 shows 50.8 and
    // item 3 shows 2.
    hMode = item == 2 ? 0 : 2;
    char text[64];
    QvFormatFixed(text, sizeof text, item == 2 ? Hei : Hei / 25.4, 2);
    QvSetFieldText(TEHeight, text);
    invalidateField(TEHeight);
    if (wp) doUpdate();
  }
  setItemDataSelItems(0);
}

void doBarWidthMenu(short item) {
  static const int kReductions[] = {40, 50, 80, 20, 60};
  char text[32];
  // The sign is flipped only if it is not already the wanted one, so choosing the same item twice
  // changes nothing and zero stays zero.
  if ((item == 1 && BWidthRed > 0) || (item == 2 && BWidthRed < 0)) {
    BWidthRed = -BWidthRed;
    std::snprintf(text, sizeof text, "%d", BWidthRed);
    QvSetFieldText(TEBWR, text);
  }
  if (item >= 4 && item <= 8) {
    BWidthRed = kReductions[item - 4];
    std::snprintf(text, sizeof text, "%d", BWidthRed);
    QvSetFieldText(TEBWR, text);
  }
  if (item >= 4) {
    // The reduction in steps of the element alphabet: one step is 50 um at
    // the current size. EPS output draws the reduction itself.
    const int k = int(std::trunc(50 * Siz / 100));
    // k is 0 when Siz is below 2, and the test for it prevents a division by zero. At Siz 100 k is
    // 50, so a reduction of 80 gives 80 / 50 = 1 step in integer division.
    if ((tool == kOutEps || tool == kOutEpsPcPreview) && non_drawn != 1) BW = 0;
    else BW = k == 0 ? 0 : BWidthRed / k;
    const bool threeSteps = code == kCodeEAN13 || code == kCodeISBN || code == kCodeISSN || code == kCodeEAN8 ||
                            code == kCodeCode128 || code == kCodeGS1128 || code == kCodeCodabar ||
                            code == kCodeUPCA || code == kCodeUPCE || code == kCodeMSBel || code == kCodeMSShoe;
    // At Siz 20 k is 10, so a reduction of 80 gives 8 steps, cut to 5, or to 3 for the codes
    // listed above.
    if (BW > 5) BW = 5;
    if (threeSteps && BW > 3) BW = 3;
    if (BW < 0) BW = 0;
  }
  setItemDataSelItems(0);
  invalidateField(TEBWR);
}

void doPresetMenu(short item) {
  struct Ink {
    int* value;
    TEHandle* field;
  };
  // The order of the rows is the order of menu items 1 to 4; value and field must stay paired,
  // since both are reached through the same index.
  const Ink inks[] = {{&black2, &TEBlac}, {&cyan2, &TECyan}, {&magenta2, &TEMage}, {&yellow2, &TEYell}};
  if (item >= 1 && item <= 4) {
    *inks[item - 1].value = 100;
    QvSetFieldText(*inks[item - 1].field, "100");
    setItemDataSelItems(0);
    redrawPreview();
  } else if (item == 5) {
    // The same three values that CheckTabs leaves behind for its colour tabs, so the tab row and
    // the panel agree.
    tabselect = -1;
    tablayer = 2;
    background = 4;
  }
  // Also reached after items 1 to 4, which repaints the panel if the colours are already on show.
  if (background == 4 && wp) {
    const Rect panel = qvui::Box(0, 0, 136, 282);
    InvalWindowRect(wp, &panel);
  }
}

void doBaselineMenu(short item) {
  // Item 1 makes a negative adjustment positive and item 2 does the reverse. CheckTabs shows only
  // the absolute value in its field, so the sign lives in gBaseAdjust alone.
  if ((item == 1 && gBaseAdjust < 0) || (item == 2 && gBaseAdjust > 0)) gBaseAdjust = -gBaseAdjust;
}
