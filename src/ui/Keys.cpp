// Keys of the settings window: which field a key reaches and what it lets
// in, Tab and Option-arrows, the code-length fields, re-activation and the
// caret of the focused field, and pasting into the code fields.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "label/LabelItems.h"
#include "support/Support.h"
#include "toolbox/Events.h"
#include "toolbox/Scrap.h"
#include "toolbox/Sound.h"
#include "toolbox/Windows.h"
#include "ui/Canvas.h"
#include "ui/PanelKit.h"
#include "ui/Settings.h"

// The event whose modifiers optionHeld reads. It must hold the current event before doKeysMain or
// ProcessTabs is called, or the Option key is judged from an older one.
EventRecord gmyEvent;

namespace {

bool isDigit(unsigned char key) { return key >= '0' && key <= '9'; }

bool optionHeld() { return (gmyEvent.modifiers & optionKey) != 0; }

// Digits and Backspace only; true when the key went in.
bool digitsOnly(TEHandle te, unsigned char key) {
  if (!te) return false;
  if (!isDigit(key) && key != 8) {
    SysBeep(6);
    return false;
  }
  // At the limit a digit still goes in when text is selected, because it replaces that text
  // instead of adding to it.
  if (key != 8 && (*te)->teLength >= QvFieldLimit(te) && (*te)->selStart == (*te)->selEnd) {
    SysBeep(6);
    return false;
  }
  TEKey(key, te);
  return true;
}

// Every key, within the field's limit.
void anyKey(TEHandle te, unsigned char key) {
  if (!te) return;
  const bool grows = key != 8 && key != 127 && (key < 28 || key > 31);
  if (grows && (*te)->teLength >= QvFieldLimit(te) && (*te)->selStart == (*te)->selEnd) {
    SysBeep(6);
    return;
  }
  TEKey(key, te);
}

// Steps through the panels with the tabs of panels 3 and 4 as stops of their own: forward 0, 1, 2,
// then 3 with opTab 0 to 2, 4 with colTab 0 and 1, 5, and 0 again.
void switchPanel(int step) {
  if (step < 0) {
    if (background == 3 && opTab > 0) {
      --opTab;
    } else if (background == 4 && colTab > 0) {
      --colTab;
    } else {
      background = background == 0 ? 5 : background - 1;
      // Going back enters a panel with tabs at its last one, so the way back mirrors the way
      // forward.
      opTab = 2;
      colTab = 1;
    }
  } else {
    if (background == 3 && opTab < 2) {
      ++opTab;
    } else if (background == 4 && colTab < 1) {
      ++colTab;
    } else {
      background = background == 5 ? 0 : background + 1;
      opTab = 0;
      colTab = 0;
    }
  }
  // The tabs follow the panel.
  tablayer = background == 3 ? 1 : background == 4 ? 2 : 0;
  // Panels 3 and 4 have no main tab (-1), as tablayer stands for them; panel 5 is tab 3.
  tabselect = background == 1 ? 1 : background == 2 ? 2 : background == 5 ? 3 : background == 0 ? 0 : -1;
  Rect all;
  SetRect(&all, 0, 0, kSettingsWidth, kSettingsHeight);
  InvalWindowRect(wp, &all);
  hideFields();
  doUpdate();
  c_TE = c_TE1 = c_TE2 = c_TE3 = c_TE5 = -1;
  ProcessTabs();
  // Option is still held here, and ProcessTabs then swaps the active window when there is a
  // canvas; this brings the settings window back.
  activeWindow = wp;
  SelectWindow(wp);
}

void focusNew(TEHandle te) {
  deactivateAll();
  QvFocusField(te);
}

}  // namespace

// Routes a key in the order OK, Option-arrow, focused field; without a focused field it is
// dropped. The caller's port is put back on each way out once it has been changed.
void doKeysMain(unsigned char key) {
  if (!wp) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(wp));
  // Return and Enter give OK on panels 0 to 2 while no label is defined or a code item (type 1) is
  // selected. Otherwise, as with a text item (type 4) in a label, they go on to the field.
  if ((key == 13 || key == 3) && background <= 2 && (!qvui::LabelDefined() || curIteTyp == 1) &&
      !(background == 0 && c_TE == 5)) {
    // The key gave OK: it is not typed into the focused field as well.
    doOKButton();
    SetPort(saved);
    return;
  }
  if (optionHeld() && (key == 28 || key == 29)) {
    switchPanel(key == 28 ? -1 : 1);
    SetPort(saved);
    return;
  }
  if (c_TE < 0 && c_TE1 < 0 && c_TE2 < 0 && c_TE3 < 0 && c_TE5 < 0) {
    SetPort(saved);
    return;
  }
  switch (background) {
    case 0:
      if (curIteTyp == 1) {
        if (c_TE == 0 || c_TE == 1) Filter();
        else if (c_TE >= 2) Numeric3_Filter(key);
      } else if (curIteTyp == 4) {
        if (c_TE == 0) {
          QvTextItemKey(key);
        } else if (c_TE == 1) {
          Numeric3_Filter(key);
        }
      }
      break;
    case 1:
      if (c_TE1 < 0 || c_TE1 > 8) break;
      // Fields 3 and 8 take digits alone. Field 3 is the code length, passed on after each key so
      // that the filters use the new gglen at once.
      if (c_TE1 == 3 || c_TE1 == 8) {
        digitsOnly(TEBack1[c_TE1], key);
        if (c_TE1 == 3) ProcessCodeLength(TEBack1[3]);
      } else if (curIteTyp == 1) {
        Filter();
      } else if (curIteTyp == 4) {
        anyKey(TEBack1[c_TE1], key);
      }
      break;
    case 2:
      if (c_TE2 < 0 || c_TE2 > 9) break;
      if (c_TE2 >= 2 && c_TE2 <= 4) anyKey(TEBack2[c_TE2], key);
      else digitsOnly(TEBack2[c_TE2], key);
      if (c_TE2 == 6) ProcessCodeLength(TEBack2[6]);
      break;
    case 3:
    case 4:
      Numeric3_Filter(key);
      break;
    case 5:
      if (c_TE5 == 0) {
        Filter();
      } else if (c_TE5 == 1) {
        anyKey(TEBack5[0], key);
      } else if (c_TE5 == 2) {
        digitsOnly(TEBack5[1], key);
      } else if (c_TE5 == 3) {
        // Focus 3 on this panel is the length field of panel 1, the same TEBack1[3], so both
        // panels edit one text.
        if (digitsOnly(TEBack1[3], key)) ProcessCodeLength(TEBack1[3]);
      }
      break;
    default:
      break;
  }
  SetPort(saved);
}

void QvTextItemKey(unsigned char key) {
  TEHandle te = TETe1[0];
  if (!te) return;
  if (key == 127) {
    TEKey(29, te);
    TEKey(8, te);
  } else {
    anyKey(te, key);
  }
  SetScrollPos(te, TECont);
  setTextItems(te);
}

// With Option held, swaps the active window between settings and canvas. Otherwise Tab selects the
// next item when the canvas is active, or moves to the panel's next field; a focus of -1 leads to
// the first one.
void ProcessTabs() {
  if (optionHeld()) {
    if (!disp2) return;
    activeWindow = activeWindow == wp ? disp2 : wp;
    SelectWindow(activeWindow);
    return;
  }
  if (activeWindow == disp2 && disp2) {
    // In the canvas the next item is selected.
    QvSelectNextItem();
    return;
  }
  if (!wp) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(wp));
  switch (background) {
    case 0:
      if (curIteTyp == 4) {
        c_TE = c_TE == 0 ? 1 : 0;
        focusNew(TETe1[c_TE]);
        break;
      }
      c_TE = c_TE == 0 ? 1 : c_TE == 1 ? 2 : c_TE == 2 ? 3 : c_TE == 3 ? 4 : 0;
      focusNew(c_TE == 0 ? TEH : c_TE == 1 ? TEX : c_TE == 2 ? TESize : c_TE == 3 ? TEHeight : TEBWR);
      break;
    case 1: {
      // The table gives the round 6, 0, 7, 1, 2, 8 and back to 6. Fields 3 to 5 lead into it at 6,
      // and so does having no focus.
      static constexpr int kNext[9] = {7, 2, 8, 6, 6, 6, 0, 1, 6};
      c_TE1 = c_TE1 >= 0 && c_TE1 < 9 ? kNext[c_TE1] : 6;
      focusNew(TEBack1[c_TE1]);
      break;
    }
    case 2:
      break;
    case 3:
      if (opTab == 2) {
        // Fields 9 to 12 are the item's top, left, width and height; after 12 the round starts
        // again at 9. Without a label they get no focus.
        c_TE3 = qvui::LabelDefined() ? (c_TE3 >= 9 && c_TE3 < 12 ? c_TE3 + 1 : 9) : -1;
      } else if (opTab == 0 && curIteTyp == 1) {
        c_TE3 = c_TE3 == 2 ? 13 : c_TE3 == 13 ? 14 : c_TE3 == 14 ? 15 : 2;
      } else if (opTab == 1 && (curIteTyp == 1 || curIteTyp == 4)) {
        c_TE3 = 0;
      } else {
        c_TE3 = -1;
      }
      // -1 means that this tab has no field to offer, and it must not be used as an index.
      if (c_TE3 >= 0) QvFocusField(TEBack3[c_TE3]);
      break;
    case 4: {
      // This panel keeps its focus in c_TE too. The old field is deactivated before c_TE changes,
      // because QvFocusedField is asked again afterwards for the new one. Field 13 belongs to the
      // round on tab 0 alone.
      if (TEHandle old = QvFocusedField()) TEDeactivate(old);
      if (c_TE >= 9 && c_TE < 12) ++c_TE;
      else if (c_TE == 12) c_TE = colTab == 0 ? 13 : 9;
      else c_TE = 9;
      QvFocusField(QvFocusedField());
      break;
    }
    case 5:
      c_TE5 = c_TE5 == 0 ? 1 : 0;
      focusNew(c_TE5 == 0 ? TEH : TEBack5[0]);
      break;
    default:
      break;
  }
  SetPort(saved);
}

// Sets gglen, the length at which the filters stop input. An empty field reads as 0: for a text
// item that is stored, while otherwise a length already in len1 stays in force, so with len1 12 an
// emptied field leaves gglen at 12.
void ProcessCodeLength(TEHandle field) {
  char text[256];
  QvFieldText(field, text, sizeof text);
  const int n = int(std::strtol(text, nullptr, 0));
  if (curIteTyp == 4 || n != 0 || len1 == 0) {
    len1 = len11 = n;
    gglen = n;
  } else {
    gglen = len1;
  }
}

void DoActivate() {
  if (!wp) return;
  deactivateAll();
  TEHandle te = nullptr;
  switch (background) {
    case 0:
      if (curIteTyp == 1 && (c_TE == 0 || c_TE == 1)) te = c_TE == 0 ? TEH : TEX;
      else if (curIteTyp == 4 && (c_TE == 0 || c_TE == 1)) te = TETe1[c_TE];
      // Brings the desk scrap into TextEdit's own scrap, so text copied in another program can be
      // pasted here.
      if (te) TEFromScrap();
      break;
    case 1:
    case 2:
    case 3: {
      const int index = background == 1 ? c_TE1 : background == 2 ? c_TE2 : c_TE3;
      if (index > 0) te = QvFocusedField();
      break;
    }
    case 5:
      te = QvFocusedField();
      break;
    default:
      break;
  }
  if (te) TEActivate(te);
}

void QvBlinkSettingsField() {
  if (!wp) return;
  if (background == 0 && curIteTyp != 1 && curIteTyp != 4) return;
  if (TEHandle te = QvFocusedField()) {
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(wp));
    TEIdle(te);
    SetPort(saved);
  }
}

// True means the paste belonged to the code or add-on field, even if the scrap held no text; false
// leaves it to the caller.
bool QvPasteIntoField() {
  if (!wp || background != 0 || curIteTyp != 1 || (c_TE != 0 && c_TE != 1)) return false;
  TEHandle te = c_TE == 0 ? TEH : TEX;
  Handle scrap = NewHandle(0);
  long offset = 0;
  const long n = GetScrap(scrap, FOUR_CHAR_CODE("TEXT"), &offset);
  if (n > 0) {
    // What the field can still hold beside the text that stays.
    const long kept = (*te)->teLength - ((*te)->selEnd - (*te)->selStart);
    const long room = std::max(0L, long(QvFieldLimit(te)) - kept);
    std::string text(*scrap, size_t(n));
    // TextEdit breaks lines at a carriage return, so line feeds are turned into it.
    for (char& c : text)
      if (c == '\n') c = '\r';
    if (long(text.size()) > room) text.resize(size_t(room));
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(wp));
    // The text goes in whole, past the key filter, so no separating hyphens are added. The caret
    // ends up behind it.
    TEDelete(te);
    TEInsert(text.data(), long(text.size()), te);
    TESetSelect((*te)->selEnd, (*te)->selEnd, te);
    SetPort(saved);
  }
  DisposeHandle(scrap);
  return true;
}
