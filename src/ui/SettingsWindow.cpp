// The main settings window: creation with all its fields and controls, the
// redraw, the rule that decides which fields each panel shows, and the field
// helpers the panels, the tabs and the key handling share.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "codes/Codes.h"
#include "label/LabelItems.h"
#include "support/Support.h"
#include "toolbox/Fonts.h"
#include "toolbox/Menus.h"
#include "toolbox/Resources.h"
#include "toolbox/Windows.h"
#include "ui/PanelKit.h"
#include "ui/Settings.h"

// Builds the settings window wp, tears it down, and redraws it so that just the current panel's
// fields appear. Create_Window makes the fields of all panels at once and then connects the
// catalogue to them through three hooks. doUpdate paints from back to front (background, tabs,
// panel) and ends with updateTextFields, which picks fields and controls from background,
// curIteTyp, pTool and the tab variables. Focus is kept as an index for QvFocusedField to turn
// into a handle. A null handle stands for a field that does not exist, and the helpers here skip
// it.
TEHandle TEH = nullptr;
TEHandle TEX = nullptr;
TEHandle TESize = nullptr;
TEHandle TEHeight = nullptr;
TEHandle TEBWR = nullptr;
TEHandle TEType = nullptr;
TEHandle TETe1[2] = {};
TEHandle TEBack1[9] = {};
TEHandle TEBack2[10] = {};
TEHandle TEBack3[16] = {};
TEHandle TEBack5[2] = {};
TEHandle TECyan = nullptr, TEMage = nullptr, TEYell = nullptr, TEBlac = nullptr, TELine = nullptr;
TEHandle TEOut2 = nullptr;
ControlHandle ONK = nullptr;
ControlHandle TECont = nullptr;
MenuHandle fontMenu = nullptr;
Str255 FontString = {};

namespace {

// TENew ties the field to the current port and its font, so the caller must have set both for wp
// first. QvSetFieldText later recognises the window's fields by that port.
TEHandle makeField(short left, short top, short right, short bottom, const char* text, short just = teCenter) {
  Rect r;
  SetRect(&r, left, top, right, bottom);
  TEHandle te = TENew(&r, &r);
  if (!te) return nullptr;
  TESetAlignment(just, te);
  if (text && *text) TESetText(text, long(std::strlen(text)), te);
  return te;
}

// Every field of the window, in the order deactivateAll goes through them.
template <typename F>
void eachField(F f) {
  // TEType and TEOut2 are not visited, so QvDisposeSettingsWindow disposes of them itself. The
  // empty slots of TEBack3 are visited, so f has to accept null.
  for (TEHandle te : {TESize, TEH, TEHeight, TEBWR, TEX, TECyan, TEMage, TEYell, TEBlac, TELine}) f(te);
  for (TEHandle te : TEBack1) f(te);
  for (TEHandle te : TEBack2) f(te);
  for (TEHandle te : TEBack3) f(te);
  for (TEHandle te : TETe1) f(te);
  for (TEHandle te : TEBack5) f(te);
}

// The catalogue's texts go into the window's fields.
TEHandle mainField(int field) {
  // Both digit fields are slots of panel arrays, so these indices must match the ones
  // Create_Window fills. An unknown field gives null, which reads as empty text and ignores
  // writes.
  switch (field) {
    case kFieldType: return TEType;
    case kFieldCode: return TEH;
    case kFieldAddOn: return TEX;
    case kFieldHeight: return TEHeight;
    case kFieldSize: return TESize;
    case kFieldBWR: return TEBWR;
    case kFieldSerialDigits: return TEBack1[3];
    case kFieldImportDigits: return TEBack2[6];
    default: return nullptr;
  }
}

void setMainField(int field, const char* text) {
  QvSetFieldText(mainField(field), text ? text : "");
  // A new code type changes the header, the labels and the fields: the whole
  // window shows it at once.
  if (field == kFieldType && wp) {
    Rect all;
    InvalWindowRect(wp, GetWindowPortBounds(wp, &all));
  }
}

// The result points into one static buffer and is overwritten by the next call, so a caller that
// needs two texts must copy the first.
const char* mainFieldText(int field) {
  static char text[kMainCodeSize];
  text[0] = 0;
  QvFieldText(mainField(field), text, sizeof text);
  return text;
}

void invalidateSettings() {
  if (!wp) return;
  Rect r;
  // Rows 138 to 205 span the size, height and bar width reduction fields of the code panel, which
  // lie between 143 and 199.
  SetRect(&r, 0, 138, kSettingsWidth, 205);
  InvalWindowRect(wp, &r);
}

// Draws into the current port, which must be wp's. A grey field is flat text on the panel's grey
// without the ThreeDTE frame; white is set again afterwards for the fields that follow.
void drawField(TEHandle te, bool grey) {
  if (!te) return;
  if (grey) {
    setGrey();
    Rect r = (*te)->viewRect;
    EraseRect(&r);
    TEUpdate(&r, te);
    setWhite();
    return;
  }
  ThreeDTE(te);
  TEUpdate(&(*te)->viewRect, te);
}

void showControls(bool ok, bool scroll) {
  if (ONK) (ok ? ShowControl : HideControl)(ONK);
  if (TECont) (scroll ? ShowControl : HideControl)(TECont);
}

}  // namespace

void QvFieldText(TEHandle te, char* buffer, long size) {
  if (!buffer || size <= 0) return;
  // Ended before the handle is tested, so a missing field reads as an empty string instead of
  // leaving old bytes in the buffer.
  buffer[0] = 0;
  if (!te || !*te) return;
  GetWindowText(te, buffer, size);
}

void QvSetFieldText(TEHandle te, const char* text) {
  if (!te || !*te) return;
  const size_t n = strnlen(text ? text : "", kQvTEMaxLength);
  TESetText(text ? text : "", long(n), te);
  // This only marks the rectangle; the text appears with the next update. Fields of another port
  // are left to whoever owns that port.
  if (wp && (*te)->inPort == GetWindowPort(wp)) InvalTERect(te, wp);
}

void QvShowImportFile() {
  if (!TEBack2[1]) return;
  const std::string path(reinterpret_cast<const char*>(impoFile) + 1, impoFile[0]);
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is the name. For
  // "/a/b.txt" the last slash is at 2 and the name starts at 3.
  const std::string name = path.substr(path.rfind('/') + 1);
  char shown[256];
  QvFieldText(TEBack2[1], shown, sizeof shown);
  // updateTextFields calls this on redraws of the import panel, and setting the text invalidates
  // the field. Writing only a changed name keeps one redraw from asking for the next.
  if (name != shown) QvSetFieldText(TEBack2[1], name.c_str());
}

void QvShowLabelFirstRecord() {
  // A label opened or set up anew since the field last showed one: its own
  // First record replaces what the field held (typed for the label before).
  static unsigned shown = 0;
  // While the field does not exist, shown is not advanced, so the change is still picked up once
  // the field has been made.
  if (!TEBack2[kImpFirst] || shown == QvLabelFirstRecordsStarted()) return;
  shown = QvLabelFirstRecordsStarted();
  QvSetFieldText(TEBack2[kImpFirst], QvPanelFieldText(kPanelImport, kImpFirst));
}

WindowPtr WindowMetal(WindowPtr w) { return w; }

void Create_Window() {
  if (wp) return;
  Rect bounds;
  SetRect(&bounds, 10, 50, 10 + kSettingsWidth, 50 + kSettingsHeight);
  // The shift moves the window from 10..150 across to -190..-50, which puts it wholly left of the
  // origin while it still exists and works.
  if (hideIF == 1) OffsetRect(&bounds, -200, -200);
  wp = BuildWindowItem(&bounds, 139, 20, true, noGrowDocProc, 0, true, 1);
  if (!wp) return;
  WindowMetal(wp);
  std::memcpy(FontString, gHelvetica, size_t(gHelvetica[0]) + 1);
  tabselect = tablayer = 0;
  GrafPtr saved = QvCurrentPort();
  // The port and font come before the controls and fields: GetFontInfo measures the current font,
  // and TENew copies port and font settings into each new field.
  SetPort(GetWindowPort(wp));
  TextFont(applFont);
  TextSize(9);
  TextFace(normal);
  FontInfo fi;
  GetFontInfo(&fi);
  lineHeight = fi.ascent + fi.descent + fi.leading;

  Rect r;
  SetRect(&r, 5, 210, 130, 230);
  Str255 title;
  GetIndString(title, 139, 1);
  ONK = NewControl(wp, &r, title, true, 0, 0, 1, kControlPushButtonProc, 0);
  SetRect(&r, 111, 50, 127, 121);
  // Starts invisible with an empty title (length byte 0); updateTextFields shows it when a text
  // item's field is on the panel.
  TECont = NewControl(wp, &r, reinterpret_cast<const unsigned char*>("\0"), false, 0, 0, 400, scrollBarProc, 0);

  fontMenu = NewMenu(142, reinterpret_cast<const unsigned char*>("\4Font"));
  for (const char* name : {"Quorvel", "Helvetica", "Times", "Courier", "Geneva", "OCR-B", "OCR-A"}) {
    Str255 item;
    item[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(item + 1, name, item[0]);
    AppendMenu(fontMenu, item);
  }
  // hierMenu puts the menu in the menu list without a title in the menu bar, which is what a
  // pop-up needs.
  InsertMenu(fontMenu, hierMenu);
  SetRect(&r, -100, -100, 0, 0);
  TEOut2 = TENew(&r, &r);

  TEH = makeField(8, 42, 129, 72, "");
  TEX = makeField(40, 88, 96, 101, "");
  TESize = makeField(56, 143, 95, 157, "");
  TEHeight = makeField(56, 164, 95, 178, "");
  TEBWR = makeField(56, 185, 95, 199, "");
  // Top equals bottom and both lie above the window, so the field has no visible area. It serves
  // as storage for the code type's name.
  TEType = makeField(21, -116, 115, -116, "");
  TETe1[0] = makeField(9, 50, 110, 121, "", teFlushLeft);
  if (TETe1[0]) TEAutoView(true, TETe1[0]);
  TETe1[1] = makeField(51, 145, 90, 159, "");

  // The index, not the position, identifies a field: slot 6 is the topmost and slot 0 comes below
  // it. c_TE1 uses the same indices, so renumbering a slot also changes what has the focus.
  TEBack1[6] = makeField(45, 10, 126, 24, "");
  TEBack1[0] = makeField(45, 29, 126, 43, "");
  TEBack1[7] = makeField(45, 48, 126, 62, "");
  TEBack1[1] = makeField(45, 69, 126, 83, "");
  TEBack1[2] = makeField(45, 90, 126, 104, "");
  TEBack1[3] = makeField(100, 112, 126, 124, "");
  TEBack1[4] = makeField(46, 149, 105, 164, "Numeric");
  TEBack1[5] = makeField(100, 128, 126, 143, "");
  TEBack1[8] = makeField(45, 168, 90, 183, "");
  alpha = 0;

  TEBack2[0] = makeField(61, 5, 106, 19, "TEXT");
  TEBack2[1] = makeField(74, 26, 126, 40, "");
  TEBack2[2] = makeField(100, 66, 126, 80, "\t");
  TEBack2[3] = makeField(100, 86, 126, 100, "\r");
  // This rectangle covers that of slot 3, so the two cannot be shown together; updateTextFields
  // draws this one.
  TEBack2[4] = makeField(50, 86, 126, 120, "<<1>>");
  TEBack2[5] = makeField(100, 126, 126, 140, "1");
  TEBack2[6] = makeField(100, 146, 126, 160, "");
  TEBack2[7] = makeField(100, 166, 126, 180, "0");
  TEBack2[8] = makeField(100, 186, 126, 200, "1");
  TEBack2[9] = makeField(105, 46, 120, 60, "X");

  // The fields of the option tabs overlap, for example slot 0 at rows 58 to 72 and slot 2 at 64 to
  // 77. opTab decides which group is drawn, so a new field must join the group of its tab.
  TEBack3[1] = makeField(52, 116, 84, 131, "");
  TEBack3[2] = makeField(52, 64, 84, 77, "0");
  TEBack3[13] = makeField(52, 204, 84, 218, "0");
  TEBack3[14] = makeField(87, 220, 119, 234, "0");
  TEBack3[15] = makeField(87, 240, 119, 254, "0");
  TEBack3[0] = makeField(55, 58, 85, 72, "");
  TEBack3[3] = makeField(55, 214, 85, 229, "");
  TEBack3[5] = makeField(63, 235, 101, 249, "");  // right of the text-in-margin caption
  TEBack3[9] = makeField(74, 118, 110, 133, "");
  TEBack3[10] = makeField(74, 139, 110, 154, "");
  TEBack3[11] = makeField(74, 165, 110, 179, "");
  TEBack3[12] = makeField(74, 186, 110, 200, "");

  TECyan = makeField(70, 56, 109, 70, "0");
  TEMage = makeField(70, 75, 109, 89, "0");
  TEYell = makeField(70, 94, 109, 108, "0");
  TEBlac = makeField(70, 113, 109, 127, "100");
  // The line width also stands in TEBack3[1]. doLineSizeMenu writes both fields, and other code
  // that changes the width has to keep them equal too.
  TELine = makeField(53, 141, 81, 155, "0");

  TEBack5[0] = makeField(10, 150, 126, 165, "");
  TEBack5[1] = makeField(100, 175, 123, 190, "");

  // The catalogue's texts (code type, size, height, preset code texts) now
  // show in the fields; the texts it kept so far come along.
  for (int f = 0; f < kFieldCount; ++f) setMainField(f, QvMainFieldText(f));
  // Set after the loop has filled the fields, because mainFieldText answers from the fields, and
  // these hold only their initial texts until then.
  QvSetMainFieldHooks({setMainField, invalidateSettings, mainFieldText});

  // The menu bar lies above the settings window.
  QvSetMenuBarWindow(wp, kQvMenuBarHeight);
  DrawMenuBar();
  Rect all;
  SetRect(&all, 0, 0, kSettingsWidth, kSettingsHeight);
  InvalWindowRect(wp, &all);
  SetPort(saved);
}

// The catalogue is reset first, while the fields its hooks lead to still exist. Handles are
// cleared after disposal because the helpers test for null and would follow a stale one.
void QvDisposeSettingsWindow() {
  QvResetMainFields();
  eachField([](TEHandle te) { TEDispose(te); });
  for (TEHandle* te : {&TEH, &TEX, &TESize, &TEHeight, &TEBWR, &TECyan, &TEMage, &TEYell, &TEBlac, &TELine})
    *te = nullptr;
  std::fill(std::begin(TEBack1), std::end(TEBack1), nullptr);
  std::fill(std::begin(TEBack2), std::end(TEBack2), nullptr);
  std::fill(std::begin(TEBack3), std::end(TEBack3), nullptr);
  std::fill(std::begin(TETe1), std::end(TETe1), nullptr);
  std::fill(std::begin(TEBack5), std::end(TEBack5), nullptr);
  TEDispose(TEType);
  TEType = nullptr;
  TEDispose(TEOut2);
  TEOut2 = nullptr;
  if (fontMenu) DisposeMenu(fontMenu);
  fontMenu = nullptr;
  // The controls belong to the window and go with DisposeWindow below, so only the pointers are
  // cleared here.
  ONK = TECont = nullptr;
  if (wp) {
    // The menu bar and the current port are detached before the window goes, or they would keep
    // pointing at it.
    if (QvMenuBarWindow() == wp) QvSetMenuBarWindow(nullptr, 0);
    if (QvCurrentPort() == GetWindowPort(wp)) SetPort(nullptr);
    DisposeWindow(wp);
  }
  // These comparisons need the old value of wp, so it is cleared last.
  if (activeWindow == wp) activeWindow = nullptr;
  if (lastFloatingWindow == wp) lastFloatingWindow = nullptr;
  wp = nullptr;
}

int InEditField(Point pt, TEHandle te) {
  if (!te || !*te) return -1;
  // A hit is 0, so the result must be compared with 0 and not used as a truth value. The right and
  // bottom edges are outside: for TEH, h 128 hits and 129 misses.
  return PtInRect(pt, &(*te)->viewRect) ? 0 : -1;
}

void InvalTERect(TEHandle te, WindowPtr w) {
  if (!te || !*te || !w) return;
  InvalWindowRect(w, &(*te)->viewRect);
}

void ResetBg(WindowPtr w) {
  if (!w) return;
  if (w == disp2 && !qvui::LabelDefined()) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(w));
  setGrey();
  Rect r;
  GetWindowPortBounds(w, &r);
  EraseRect(&r);
  SetPort(saved);
}

void SetDispWindowClip(int whole) {
  if (!disp2) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(disp2));
  Rect r;
  GetWindowPortBounds(disp2, &r);
  if (qvui::LabelDefined() && whole == 0) {
    r.right = short(r.right - 15);
    r.bottom = short(r.bottom - 15);
  }
  // The clip belongs to disp2's port and stays in force after the caller's port is back, until
  // something sets it again.
  ClipRect(&r);
  SetPort(saved);
}

void deactivateAll() {
  eachField([](TEHandle te) {
    if (te) TEDeactivate(te);
  });
}

int killWp() {
  deactivateAll();
  showControls(false, false);
  // With -1 in all of them QvFocusedField finds no field on any panel. A later update can show the
  // controls again but does not restore the focus.
  c_TE = c_TE1 = c_TE2 = c_TE3 = c_TE5 = -1;
  return 0;
}

int hideFields() { return killWp(); }

void QvFocusField(TEHandle te) {
  if (!te) return;
  // The end lies past any text a field holds, and TextEdit pins it to the last character. The
  // focus index is not touched here; the caller has to set it to match.
  TESetSelect(0, kQvTEMaxLength, te);
  TEActivate(te);
}

TEHandle QvFocusedField() {
  switch (background) {
    case 0:
      // c_TE serves two panels with separate ranges: 0 to 4 here, 9 to 13 on the colour panel. A
      // value of 2 left from this panel therefore means no field there. For a text item only 0 and
      // 1 count.
      if (curIteTyp == 4) return c_TE == 0 || c_TE == 1 ? TETe1[c_TE] : nullptr;
      switch (c_TE) {
        case 0: return TEH;
        case 1: return TEX;
        case 2: return TESize;
        case 3: return TEHeight;
        case 4: return TEBWR;
        default: return nullptr;
      }
    case 1: return c_TE1 >= 0 && c_TE1 < 9 ? TEBack1[c_TE1] : nullptr;
    case 2: return c_TE2 >= 0 && c_TE2 < 10 ? TEBack2[c_TE2] : nullptr;
    case 3: return c_TE3 >= 0 && c_TE3 < 16 ? TEBack3[c_TE3] : nullptr;
    case 4:
      switch (c_TE) {
        case 9: return TECyan;
        case 10: return TEMage;
        case 11: return TEYell;
        case 12: return TEBlac;
        case 13: return TELine;
        default: return nullptr;
      }
    case 5:
      switch (c_TE5) {
        case 0: return TEH;
        case 1: return TEBack5[0];
        case 2: return TEBack5[1];
        // The same handle as on the serial panel, so digits typed on either panel are one text.
        case 3: return TEBack1[3];
        default: return nullptr;
      }
    default: return nullptr;
  }
}

void updateTextFields() {
  if (!wp) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(wp));
  TextFont(applFont);
  TextSize(9);
  TextFace(normal);
  setWhite();
  const bool label = qvui::LabelDefined();
  switch (background) {
    case 0:
      // A barcode or text tool decides whatever is selected; the selected item's type counts only
      // with the selection tool. doUpdate repeats these tests to draw the panel behind the fields,
      // so change both together.
      if ((curIteTyp == 1 && pTool == kItemSelect) || pTool == kItemBarcode) {
        showControls(true, false);
        for (TEHandle te : {TEH, TEX, TEHeight, TESize, TEBWR}) drawField(te, false);
        drawField(TEType, true);
      } else if ((curIteTyp == 4 && pTool == kItemSelect) || pTool == kItemText) {
        showControls(false, true);
        drawField(TETe1[0], false);
        drawField(TETe1[1], false);
      } else {
        showControls(false, false);
      }
      break;
    case 1:
    case 2:
      // doUpdate skips the panel on the same test, so neither background nor fields are drawn, and
      // the controls stay as they were.
      if (Is(curIteTyp, 5) != 0) break;
      showControls(true, false);
      if (curIteTyp == 4) {
        // Cleared before the fields are drawn, since 1 is the value that draws the digits field
        // grey.
        canEdit3 = 0;
        anumer = 1;
      }
      if (background == 1) {
        for (int i : {0, 1, 2, 3, 6, 7, 8}) drawField(TEBack1[i], i == 3 && canEdit3 == 1);
      } else {
        // Both refresh their field before the loop draws it, so the new texts appear in this same
        // pass.
        QvShowImportFile();
        QvShowLabelFirstRecord();
        for (int i : {1, 4, 5, 6, 7, 8}) drawField(TEBack2[i], i == 6 && canEdit3 == 1);
      }
      break;
    case 3:
      showControls(false, false);
      // The conditions are independent, not alternatives: on tab 0 a barcode item (type 1) can get
      // slot 1 as well as slots 2, 13, 14 and 15.
      if ((curIteTyp == 1 || curIteTyp == 4) && opTab == 1)
        for (int i : {0, 3, 5}) drawField(TEBack3[i], false);
      if (Is(curIteTyp, 9) == 0 && opTab == 0) drawField(TEBack3[1], false);
      if (curIteTyp == 1 && opTab == 0)
        for (int i : {2, 13, 14, 15}) drawField(TEBack3[i], false);
      if (opTab == 2) {
        if (label) {
          for (int i : {9, 10, 11, 12}) drawField(TEBack3[i], false);
        } else {
          // The geometry fields are not shown without a label, so the focus is dropped and keys
          // cannot reach a hidden field.
          c_TE3 = -1;
        }
      }
      break;
    case 4:
      showControls(false, false);
      if (Is(curIteTyp, 13) == 0 || (curIteTyp == 0 && colTab == 1)) {
        for (TEHandle te : {TECyan, TEMage, TEYell, TEBlac}) drawField(te, false);
        if (colTab == 0) drawField(TELine, false);
      }
      break;
    case 5:
      showControls(true, false);
      drawField(TEH, false);
      drawField(TEBack5[0], false);
      drawField(TEBack5[1], false);
      drawField(TEBack1[3], canEdit3 == 1);
      break;
    default:
      break;
  }
  SetPort(saved);
}

void doUpdate() {
  if (!wp) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(wp));
  SetFractEnable(false);
  TextFont(applFont);
  TextSize(9);
  TextFace(normal);
  // Refreshed before anything is chosen, because the panel drawn here and the fields in
  // updateTextFields both depend on curIteTyp.
  searchItemTypes(&curIteTyp);
  // The window's background: the interface grey.
  setGrey();
  Rect all;
  SetRect(&all, 0, 0, kSettingsWidth, kSettingsHeight);
  EraseRect(&all);
  DrawTabs();
  setWhite();
  switch (background) {
    case 0:
      if ((curIteTyp == 1 && pTool == kItemSelect) || pTool == kItemBarcode) {
        DrawWindowHeader(wp);
        DrawControls(wp);
      } else if ((curIteTyp == 4 && pTool == kItemSelect) || pTool == kItemText) {
        DrawBgFont(wp);
        DrawControls(wp);
      } else if ((curIteTyp == 2 && pTool == kItemSelect) || pTool == kItemPicture) {
        DrawItemNameBox(3);
      }
      break;
    case 1:
    case 2:
    case 5:
      if (background != 5 && Is(curIteTyp, 5) != 0) break;
      if (background == 1) DrawBg1(wp);
      else if (background == 2) DrawBg2(wp);
      else DrawBg5(wp);
      DrawControls(wp);
      if (curIteTyp == 1) getCodeEdit(code);
      break;
    case 3:
      if (opTab == 2) DrawBgDimensions(wp);
      else if (opTab == 1) DrawBgCustomText(wp);
      else DrawBg3(wp);
      break;
    case 4:
      DrawBg4(wp);
      break;
    default:
      break;
  }
  setWhite();
  // Fields come after the panel, whose drawing would otherwise cover them. The controls are drawn
  // once more after that, as this call may have shown or hidden them.
  updateTextFields();
  DrawControls(wp);
  SetPort(saved);
}
