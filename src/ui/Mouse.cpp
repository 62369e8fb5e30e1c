// Mouse-downs in the settings window that the tabs do not take: the OK
// button, fields (which take the focus), marks (which toggle settings),
// pop-up menus, the colour palette and the special boxes of each panel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "codes/Codes.h"
#include "dialogs/Dialogs.h"
#include "label/Batch.h"
#include "label/Editing.h"
#include "label/LabelItems.h"
#include "label/NumberEntry.h"
#include "support/Support.h"
#include "toolbox/Events.h"
#include "toolbox/Menus.h"
#include "toolbox/Windows.h"
#include "ui/MenuCommands.h"
#include "ui/PanelKit.h"
#include "ui/Picture.h"
#include "ui/Settings.h"

using qvui::Box;

namespace {

bool in(Point pt, short left, short top, short right, short bottom) {
  const Rect r = Box(left, top, right, bottom);
  return PtInRect(pt, &r);
}

bool inField(Point pt, TEHandle te) { return InEditField(pt, te) == 0; }

// A mark at (x, y) is hit in (x + 1, y + 1)-(x + 13, y + 11).
bool mark(Point pt, short x, short y) { return inMark(wp, x, y, pt) != 0; }

void invalidate(short left, short top, short right, short bottom) {
  const Rect r = Box(left, top, right, bottom);
  InvalWindowRect(wp, &r);
}

struct Click {
  Point pt;
  int shift;
  bool focused = false;  // a field took the focus: the preview is not redrawn

  // Selects the whole field and gives it the focus.
  void focus(int* index, int value, TEHandle te) {
    deactivateAll();
    *index = value;
    QvFocusField(te);
    focused = true;
  }
  // Gives the field the focus and the click, which places the caret.
  void click(int* index, int value, TEHandle te) {
    deactivateAll();
    *index = value;
    TEActivate(te);
    TEClick(pt, Boolean(shift != 0), te);
    focused = true;
  }
};

void popUpMenu(Rect* r, short menuID, short h, short v, short disabledItem);
void popUp(short menuID, short h, short v);

// The box or bearer line toggled from the options or colour panel.
void toggleLine() {
  line = gline = line != 0 ? 0 : 13.606302;
  char text[32];
  std::snprintf(text, sizeof text, "%d", int(std::trunc(line)));
  QvSetFieldText(TEBack3[1], text);
  QvSetFieldText(TELine, text);
}

void codePanel(Click& c) {
  const Point pt = c.pt;
  if (in(pt, 24, 4, 125, 30)) {
    if (curIteTyp == 1) popUp(144, 5, 19);
    else if (curIteTyp == 4) popUp(-1, 5, 19);
  }
  if (in(pt, 4, 4, 23, 30)) {
    // The icon loads the code type's default size, height and options,
    // which the size, height and reduction fields then show (defaults()
    // writes them, the height in the unit the field shows). It never sets
    // a height of 0: that is no height the settings keep.
    defaults();
    setItemDataSelItems(0);
    return;
  }
  if (curIteTyp == 1) {
    if (inField(pt, TEHeight)) c.focus(&c_TE, 3, TEHeight);
    else if (inField(pt, TESize)) c.focus(&c_TE, 2, TESize);
    else if (inField(pt, TEBWR)) c.focus(&c_TE, 4, TEBWR);
    else if (inField(pt, TEH)) {
      c.click(&c_TE, 0, TEH);
      // The coupon's code field is filled by the coupon form, which presses
      // OK itself; with the Option key the field takes the click alone.
      if (code == kCodeDataBar && variation1 == kVarDataBarCoupon && !optionKeyDown()) DataBarCouponDialog();
    } else if (inField(pt, TEX)) {
      c.click(&c_TE, 1, TEX);
    } else if (in(pt, 99, 142, 130, 158)) {
      invalidate(99, 142, 130, 158);
      popUp(251, 99, 158);
    }
    if (in(pt, 99, 162, 130, 179)) {
      invalidate(99, 162, 130, 179);
      popUp(252, 99, 179);
    }
    if (in(pt, 2, 142, 53, 158)) {
      invalidate(2, 142, 53, 158);
      lMode ^= 2;
      setItemDataSelItems(0);
    }
    if (in(pt, 2, 184, 53, 200)) popUp(140, 2, 200);
    if (in(pt, 2, 163, 53, 179)) {
      invalidate(2, 163, 53, 179);
      lMode ^= 4;
      char text[64];
      std::snprintf(text, sizeof text, "%0.2f", hMode == 2 ? Hei / 25.4 : Hei);
      QvSetFieldText(TEHeight, text);
      cuHei = Hei;
      setItemDataSelItems(0);
    }
    if (in(pt, 110, 111, 127, 127)) {
      showDia ^= 1;
      invalidate(110, 111, 127, 127);
    }
    if (in(pt, 3, 111, 72, 130)) popUp(-2, 5, 132);
  } else if (curIteTyp == 4) {
    if (in(pt, 97, 144, 125, 161)) popUp(148, 97, 161);
    if (in(pt, 60, 215, 134, 235)) popUp(153, 60, 235);
    if (in(pt, 8, 183, 128, 198)) popUp(135, 8, 198);
    if (mark(pt, 9, 165)) {
      TEface ^= 1;
      setItemDataSelItems(2);
    } else if (mark(pt, 38, 165)) {
      TEface ^= 8;
      setItemDataSelItems(2);
    } else if (mark(pt, 71, 165)) {
      TEface ^= 2;
      setItemDataSelItems(2);
    } else if (mark(pt, 97, 165)) {
      TEface ^= 0x80;
      setItemDataSelItems(2);
    } else if (inField(pt, TETe1[0])) {
      deactivateAll();
      c_TE = 0;
      TEActivate(TETe1[0]);
      TEClick(pt, false, TETe1[0]);
      getTextData();
      c.focused = true;
    } else if (inField(pt, TETe1[1])) {
      c.focus(&c_TE, 1, TETe1[1]);
    }
    if (qvui::LabelDefined()) {
      const struct { short x; int angle; } boxes[] = {{59, 0}, {74, 180}, {89, 270}, {104, 90}};
      for (const auto& b : boxes)
        if (mark(pt, b.x, 35)) {
          orient = b.angle;
          for (const auto& other : boxes) invalMark(wp, other.x, 35);
        }
    }
    setItemDataSelItems(0);
  } else if (curIteTyp == 2) {
    if (in(pt, 60, 215, 134, 235)) popUp(153, 60, 235);
  }
}

void serialPanel(Click& c) {
  if (Is(curIteTyp, 5) != 0) return;
  bool hit = false;
  for (int i : {0, 1, 2, 3, 6, 7, 8}) {
    if (!inField(c.pt, TEBack1[i])) continue;
    hit = true;
    if (i != 3 || canEdit3 == 0) c.focus(&c_TE1, i, TEBack1[i]);
    break;
  }
  if (hit) return;
  if ((anumer == 0 || anumer == 2) && in(c.pt, 47, 149, 106, 161)) {
    // Code types of a numeric alphabet (anumer 2) are offered no AlphaNumeric.
    Rect r{};
    popUpMenu(&r, 132, 10, 164, anumer == 2 ? 2 : 0);
    invalidate(47, 149, 106, 161);
  } else if (in(c.pt, 100, 128, 126, 142)) {
    showDia ^= 1;
    invalidate(100, 128, 126, 142);
  }
}

void importPanel(Click& c) {
  if (Is(curIteTyp, 5) != 0) return;
  if (in(c.pt, 59, 3, 127, 20)) {
    popUp(137, 60, 19);
    return;
  }
  if (in(c.pt, 11, 62, 126, 82)) {
    popUp(150, 11, 82);
    return;
  }
  int field = -1;
  for (int i = 0; i <= 9 && field < 0; ++i)
    if (inField(c.pt, TEBack2[i])) field = i;
  if (field >= 2 && field <= 8) {
    if (field != 6 || canEdit3 == 0) c.focus(&c_TE2, field, TEBack2[field]);
    return;
  }
  if (in(c.pt, 75, 26, 125, 39)) {
    openFile();
    QvShowImportFile();
    invalidate(75, 26, 125, 39);
  } else if (in(c.pt, 105, 46, 120, 60)) {
    showDia ^= 1;
    invalidate(105, 46, 120, 60);
  }
}

void optionsPanel(Click& c) {
  const Point pt = c.pt;
  if (opTab == 1) {
    if (curIteTyp != 1 && curIteTyp != 4) return;
    const bool barcodes = curIteTyp == 1;
    if (barcodes) {
      if (mark(pt, 20, 1)) human ^= 1;
      if (mark(pt, 10, 140)) strip_extra = strip_extra != 0 ? 0 : 1;
      if (mark(pt, 10, 235)) strip_extra = strip_extra != 0 ? 0 : 2;
      if (mark(pt, 14, 17)) {
        InvalTERect(TEBack3[0], wp);
        customTeSize = customTeSize != 0 ? 0 : int(std::trunc(10 * Siz / 100));
        char text[32] = "auto";
        if (customTeSize != 0) std::snprintf(text, sizeof text, "%d", customTeSize);
        QvSetFieldText(TEBack3[0], text);
      }
      if (mark(pt, 10, 156)) flushBars ^= 1;
      if (mark(pt, 65, 156)) textAsFont ^= 1;
      if (mark(pt, 10, 176)) attTop ^= 1;
    }
    if (mark(pt, 9, 79)) TEface ^= 1;
    else if (mark(pt, 9, 99)) TEface ^= 2;
    else if (mark(pt, 62, 79)) TEface ^= 8;
    else if (mark(pt, 62, 99)) TEface ^= 0x80;
    if (in(pt, 10, 35, 124, 52)) popUp(-1, 10, 47);
    if (in(pt, 92, 57, 120, 74)) popUp(148, 92, 74);
    if (in(pt, 10, 116, 124, 134)) popUp(135, 10, 134);
    for (int i : {0, 3, 5})
      if (inField(pt, TEBack3[i])) c.focus(&c_TE3, i, TEBack3[i]);
    if (in(pt, 85, 214, 125, 229)) {
      invalidate(85, 214, 125, 229);
      popUp(154, 85, 229);
    }
    if (!c.focused) setItemDataSelItems(2);
    return;
  }
  if (opTab == 2) {
    for (int i = 9; i <= 12; ++i)
      if (inField(pt, TEBack3[i])) {
        c.focus(&c_TE3, i, TEBack3[i]);
        break;
      }
    if (mark(pt, 20, 216)) gridOn ^= 1;
  } else if (Is(curIteTyp, 9) == 0) {
    if (in(pt, 85, 115, 112, 132)) popUp(147, 85, 132);
    if (mark(pt, 29, 100)) {
      InvalTERect(TEBack3[1], wp);
      toggleLine();
    }
    if (mark(pt, 11, 49)) transpar_ent ^= 1;
    if (curIteTyp == 1) {
      if (mark(pt, 11, 137)) para ^= 1;
      if (mark(pt, 74, 137)) {
        const int both = (para == 1 || end_bars == 1) ? 0 : 1;
        para = end_bars = both;
      }
      if (mark(pt, 11, 154)) end_bars ^= 1;
      if (mark(pt, 11, 171)) AboveHu ^= 1;
      if (mark(pt, 11, 22)) Hgauge = Hgauge != 0 ? 0 : 2;
      const struct { short x; int just; } gauge[] = {{84, 1}, {99, 0}, {114, 2}};
      for (const auto& g : gauge)
        if (mark(pt, g.x, 22)) {
          HgaugeJ = g.just;
          for (const auto& other : gauge) invalMark(wp, other.x, 22);
        }
      if (tool == kOutPict || !qvui::LabelDefined()) {
        const struct { short x; int angle; } boxes[] = {{59, 0}, {74, 180}, {89, 270}, {104, 90}};
        for (const auto& b : boxes)
          if (mark(pt, b.x, 2)) {
            orient = b.angle;
            for (const auto& other : boxes) invalMark(wp, other.x, 2);
          }
      }
      if (mark(pt, 11, 35)) non_light ^= 1;
      if (mark(pt, 74, 36)) {
        if (cutMarks == 1) {
          cutMarks = 0;
          insetAmount %= 10;
        } else {
          cutMarks = 1;
          insetAmount += 10;
        }
      }
      if (inField(pt, TEBack3[2])) c.focus(&c_TE3, 2, TEBack3[2]);
      else if (inField(pt, TEBack3[13])) c.focus(&c_TE3, 13, TEBack3[13]);
      else if (inField(pt, TEBack3[14])) c.focus(&c_TE3, 14, TEBack3[14]);
      else if (inField(pt, TEBack3[15])) c.focus(&c_TE3, 15, TEBack3[15]);
    }
    if (inField(pt, TEBack3[1])) c.focus(&c_TE3, 1, TEBack3[1]);
  }
  if (!c.focused) setItemDataSelItems(12);
}

void colourPanel(Click& c) {
  const Point pt = c.pt;
  const Rect palette = Box(15, 167, 125, 267);
  if (curIteTyp != 1 && PtInRect(pt, &palette)) {
    RGBColor colour{};
    if (!GetColourFromPallette(&colour, palette, pt)) return;
    customColour = 0;
    if (curIteTyp == 0) {
      labelBack.backRed = colour.red;
      labelBack.backGreen = colour.green;
      labelBack.backBlue = colour.blue;
    } else if (colTab == 0) {
      convertToCMYK(&cyan2, &yellow2, &magenta2, &black2, colour.red, colour.green, colour.blue);
    } else {
      convertToCMYK(&cyan22, &yellow22, &magenta22, &black22, colour.red, colour.green, colour.blue);
    }
    setColourItems(1);
    invalidate(115, 140, 131, 156);
    invalidate(5, 22, 130, 47);
    setItemDataSelItems(0);
  }
  if (colTab == 0 && in(pt, 83, 140, 112, 157)) popUp(147, 93, 157);
  if (colTab == 0 && mark(pt, 30, 169)) overPrint ^= 1;
  if (curIteTyp != 0 && mark(pt, 10, 142)) {
    if (colTab == 1) transpar_ent ^= 1;
    else toggleLine();
    setItemDataSelItems(0);
  }
  if (Is(curIteTyp, 13) != 0 && curIteTyp != 0) return;
  if (in(pt, 7, 3, 131, 19)) popUp(235, 9, 19);
  if (curIteTyp == 0 && mark(pt, 10, 142)) {
    const LabelItem* first = QvLabelItem(labelParts[0]);
    if (first && first->iteTyp == kItemBackground) deleteLabelItem(0);
    else setBgGraphic();
  }
  if (inField(pt, TECyan)) c.focus(&c_TE, 9, TECyan);
  else if (inField(pt, TEMage)) c.focus(&c_TE, 10, TEMage);
  else if (inField(pt, TEYell)) c.focus(&c_TE, 11, TEYell);
  else if (inField(pt, TEBlac)) c.focus(&c_TE, 12, TEBlac);
  else if (colTab == 0 && inField(pt, TELine)) c.focus(&c_TE, 13, TELine);
}

void manualPanel(Click& c) {
  if (inField(c.pt, TEH)) c.click(&c_TE5, 0, TEH);
  else if (inField(c.pt, TEBack5[0])) c.click(&c_TE5, 1, TEBack5[0]);
  else if (inField(c.pt, TEBack5[1])) c.click(&c_TE5, 2, TEBack5[1]);
  else if (canEdit3 == 0 && inField(c.pt, TEBack1[3])) c.focus(&c_TE5, 3, TEBack1[3]);
  c.focused = false;  // the preview is redrawn after every click here
}

// doPopUpMenu with one item shown disabled while the menu is up (0: none).
void popUpMenu(Rect* r, short menuID, short h, short v, short disabledItem) {
  MenuHandle menu = nullptr;
  bool inserted = false;
  const short id = menuID == -1 ? 142 : menuID == -2 ? 133 : menuID;
  if (menuID == -1) {
    menu = fontMenu;
  } else {
    menu = GetMenuHandle(id);
    if (!menu) {
      menu = GetMenu(id);
      if (menu) {
        InsertMenu(menu, hierMenu);
        inserted = true;
      }
    }
  }
  if (!menu || !wp) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(wp));
  Point at{v, h};
  LocalToGlobal(&at);
  short shown = 1;
  if (id == 133) {
    // The output kinds open at the current one, checked.
    QvMarkOutputKind();
    shown = std::max<short>(1, QvOutputKindItem());
  }
  if (disabledItem > 0) DisableMenuItem(menu, disabledItem);
  const long choice = PopUpMenuSelect(menu, at.v, at.h, shown);
  if (disabledItem > 0) EnableMenuItem(menu, disabledItem);
  const short item = short(choice & 0xFFFF), chosenMenu = short(choice >> 16);
  if (item > 0) {
    if (menuID == -1) {
      Str255 name;
      GetMenuItemText(menu, item, name);
      std::memcpy(fontBelow, name, size_t(name[0]) + 1);
      fontBelow[name[0] + 1] = 0;
      textAsFont = (name[0] == barFont[0] && std::memcmp(name + 1, barFont + 1, name[0]) == 0) ? 0 : 1;
      if (r) InvalWindowRect(wp, r);
      setItemDataSelItems(2);
    } else {
      doMenu(item, chosenMenu);
    }
  }
  if (inserted) DeleteMenu(id);
  SetPort(saved);
}

void popUp(short menuID, short h, short v) {
  Rect r{};
  popUpMenu(&r, menuID, h, v, 0);
}

}  // namespace

void doPopUpMenu(Rect* r, short menuID, short h, short v) { popUpMenu(r, menuID, h, v, 0); }

void MenuPopUp(Rect* r, short menuID, Point pt, WindowPtr w) {
  MenuHandle menu = GetMenu(menuID);
  if (!menu) return;
  InsertMenu(menu, hierMenu);
  const long choice = PopUpMenuSelect(menu, pt.v, pt.h, 1);
  const short item = short(choice & 0xFFFF), chosenMenu = short(choice >> 16);
  if (item > 0) doMenu(item, chosenMenu);
  if (r && w) InvalWindowRect(w, r);
  DeleteMenu(menuID);
}

void doMouse(Point where, int shift) {
  if (!wp) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(wp));
  Point pt = where;
  GlobalToLocal(&pt);
  if (!qvui::LabelDefined()) curIteTyp = 1;
  if (background == 1 || background == 2 || background == 5 || (background == 0 && curIteTyp == 1)) {
    ControlHandle control = nullptr;
    if (FindControl(pt, wp, &control) != kControlNoPart && control == ONK) {
      if (TrackControl(control, pt, nullptr) != kControlNoPart) {
        doOKButton();
        SetPort(saved);
        return;
      }
    }
  } else if (background == 0 && curIteTyp == 4) {
    ControlHandle control = nullptr;
    if (FindControl(pt, wp, &control) != kControlNoPart && control == TECont) {
      TrackControl(control, pt, scrollProcPtr);
      AdjustText(TETe1[0], GetControlValue(TECont));
      doUpdate();
      SetPort(saved);
      return;
    }
  }
  Click c{pt, shift};
  switch (background) {
    case 0: codePanel(c); break;
    case 1: serialPanel(c); break;
    case 2: importPanel(c); break;
    case 3: optionsPanel(c); break;
    case 4: colourPanel(c); break;
    case 5: manualPanel(c); break;
    default: break;
  }
  if (!c.focused) QvInvalidatePreview();
  doUpdate();
  SetPort(saved);
}
