// The standard menus and the command keys.
#include "app/StandardMenus.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/Services.h"
#include "app/Shell.h"
#include "codes/Codes.h"
#include "label/Batch.h"
#include "label/Editing.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/LabelSetup.h"
#include "render/Print.h"
#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Handles.h"
#include "toolbox/Menus.h"
#include "toolbox/TextEdit.h"
#include "toolbox/Windows.h"
#include "ui/Canvas.h"
#include "ui/MenuCommands.h"
#include "ui/Settings.h"
#include "ui/TabBar.h"

namespace {

enum : short {
  kMsgNoLabelLayout = 10,
  kMsgPrintNeedsLabel = 11,
  kMsgThermalChosen = 12,
  kMsgLabelNotLoaded = 70,
  kMsgNoPreview = 72,
};

bool labelDefined() { return labelBack.labelWidth != 0; }

void setUntitled() {
  static const char kUntitled[] = "Untitled";
  globFilS[0] = sizeof kUntitled - 1;
  std::memcpy(globFilS + 1, kUntitled, sizeof kUntitled);
}

void invalidateWp() {
  if (!wp) return;
  Rect all;
  GetWindowPortBounds(wp, &all);
  InvalWindowRect(wp, &all);
}

// The tool palette and the command tab bar of label editing, unless the
// preferences hide them.
void showPalettes() {
  if (hideIF != 0) return;
  if (!ToolWin) ShowToolWin();
  if (!TabWin) ShowTabWin();
}

// The label file already chosen (gDefaultS), read from the current folder
// without asking. One that cannot be read leaves the document's path and
// folder as they were, so that a later save does not write over it; an
// empty choice reads nothing.
bool loadChosenLabel() {
  if (gDefaultS[0] == 0) return false;
  Str255 previousPath;
  std::memcpy(previousPath, globFilS, sizeof previousPath);
  const short previousVRef = gVRef;
  const long previousDirID = gdirID;
  gVRef = cVolRef;
  gdirID = cDirID;
  const size_t n = std::min<size_t>(gDefaultS[0], 254);
  globFilS[0] = static_cast<unsigned char>(n);
  std::memcpy(globFilS + 1, gDefaultS + 1, n);
  globFilS[n + 1] = 0;
  if (loadObjects(0) == 1) return true;
  std::memcpy(globFilS, previousPath, sizeof globFilS);
  gVRef = previousVRef;
  gdirID = previousDirID;
  return false;
}

// Opens a label file: the one the user chooses, or the one already chosen.
void openLabel(bool alreadyChosen) {
  changed = 0;
  impoFile[0] = 0;
  showPalettes();
  // Told in the message box even while a label is open (Message would
  // leave it to the next barcode item the canvas draws).
  if (!(alreadyChosen ? loadChosenLabel() : loadObjects(1) != 0)) {
    QvDocumentMessage(kMsgLabelNotLoaded);
    return;
  }
  ClosePreview();
  QvOpenLabelCanvas();
}

void save(int mode) {
  changed = 0;
  if (labelBack.labelWidth > 0) {
    saveObjects(mode);
  } else {
    deactivateAll();
    QvOutputShownCode();
  }
}

// Printing goes through the print window, which runs the print loop: File >
// Print checks that there is something to print on it first.
void print() {
  if (thermalPrint == 1) {
    Message(kMsgThermalChosen);
  } else {
    const int keptShowDia = showDia;
    thermalPrint = 0;
    printLoop = 1;
    if (labelDefined()) {
      doPrint();
    } else {
      Message(kMsgPrintNeedsLabel);
      showDia = keptShowDia;
    }
  }
  QvInvalidatePreview();
}

// The prompt window while it asks (a modal window of its own loop), or null.
WindowPtr promptWindow() { return curWind == kWinSlotAnswer ? win[kWinSlotAnswer] : nullptr; }

// The prompt's answer field that has the focus, while the prompt receives
// the keys.
TEHandle promptField() {
  WindowPtr prompt = promptWindow();
  if (!prompt || activeWindow != prompt || curTE < 1 || curTE >= kNumberedSlots) return nullptr;
  return TEWin[curTE];
}

// The code field or the add-on field of the single-code panel, when one of
// them has the focus.
TEHandle focusedCodeField() {
  if (activeWindow != wp || !wp || background != 0) return nullptr;
  return c_TE == 0 ? TEH : c_TE == 1 ? TEX : nullptr;
}

void editField(int item, TEHandle te, WindowPtr window = wp) {
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(window));
  if (item == 3 || item == 4) {
    (item == 3 ? TECut : TECopy)(te);
    TEToScrap();
  } else if (item == 5 && window == wp) {
    QvPasteIntoField();
  } else if (item == 5) {
    TEFromScrap();
    TEPaste(te);
  } else if (item == 6) {
    TEDelete(te);
  }
  SetPort(saved);
}

// The commands a command key runs while the prompt waits for its answer:
// cancelling it, quitting, the manual, and cut, copy and paste in its
// field. The others would replace, change or print the document that the
// prompt's caller (a print run, a label being drawn) is still working on.
bool takenWhilePromptAsks(unsigned char key) {
  switch (std::toupper(key)) {
    case '.':
    case 'Q':
    case 'H':
    case 'C':
    case 'X':
    case 'V': return true;
    default: return false;
  }
}

}  // namespace

void QvOpenLabelCanvas() {
  showPalettes();
  if (hideIF != 1 && !disp2) NewPreviewWindow();
  selectAllItems(0);
  if (disp2) SelectWindowF(disp2);
  activeWindow = disp2 ? disp2 : wp;
  invalidateWp();
}

void doPrint() {
  selectAllItems(0);
  WpInvalRect();
  killWp();
  if (ControlsWin) {
    Rect all;
    InvalWindowRect(ControlsWin, GetWindowPortBounds(ControlsWin, &all));
  }
  printScreen = 1;
  ShowPrintWin();
}

int DoFile(int item) {
  // Commands that close or replace the label ask first whether to keep the
  // user's work; a label that must stay ends the command.
  if ((item == 1 || item == 2 || item == 202 || item == 14 || item == 15) && !saveChanges()) return 1;
  switch (item) {
    case 1:
      showPalettes();
      impoFile[0] = 0;
      deleteAllItems(labelParts, &labelBack);
      QvStartLabelFirstRecord(1);  // a new label's records begin at the first
      setUntitled();
      ClosePreview();
      glablayer = 1;
      ShowLabelWin();
      break;
    case 2: openLabel(false); break;
    case 3: save(0); break;
    case 4: save(1); break;
    case 5:
      if (disp2) {
        deactivateAll();
        QvOutputShownCode();
        // A single matrix code with its text: the preview goes once its file
        // is made. A label stays on its canvas.
        if (human == 1 && QvMatrixCode(code) && labelBack.labelWidth == 0) {
          ClosePreview();
          initLabelItems();
        }
      }
      killWp();
      break;
    case 7:
      if (!labelDefined()) {
        printsheet = 1;
        glablayer = 1;
      } else {
        glablayer = 0;
      }
      ShowLabelWin();
      break;
    case 9:
      if (labelDefined()) {
        glablayer = 0;
        ShowLabelWin();
      } else {
        Message(kMsgNoLabelLayout);
      }
      break;
    case 10: PrintSetUp(); break;
    case 11: print(); break;
    case 12:
      if (disp2) DoFile(11);
      else Message(kMsgNoPreview);
      break;
    case 14: gRunning = -1; break;
    case 15:
      ClosePreview();
      killLabelItems();
      break;
    case 100: Message(kMsgThermalChosen); break;
    case 202: openLabel(true); break;
    default: break;
  }
  return 1;
}

int DoEditMenu(int item) {
  static const char kCanvasKeys[] = {0, 0, 0, 'X', 'C', 'V'};
  switch (item) {
    case 1: doUndo(); return 0;
    case 3:
    case 4:
    case 5:
      if (activeWindow == wp && wp) {
        if (TEHandle te = focusedCodeField()) editField(item, te);
      } else if (TEHandle answer = promptField()) {
        // The prompt's answer, not the label behind it.
        editField(item, answer, promptWindow());
      } else if (disp2 && activeWindow == disp2) {
        // The label items, while the canvas receives the keys; no other
        // window's cut or paste reaches them.
        doCmdKeyDisp(kCanvasKeys[item]);
      }
      return 1;
    case 6:
      if (TEHandle te = focusedCodeField()) editField(item, te);
      return 1;
    case 7: doCmdKeyDisp('D'); return 1;
    default: return 0;
  }
}

Handle PasteFromClipboard() { return NewHandle(0); }

int doCmdKey(unsigned char key) {
  if (promptWindow() && !takenWhilePromptAsks(key)) return 1;
  switch (std::toupper(key)) {
    case '.': {
      // The prompt is cancelled; otherwise the front window the user works
      // in, not a palette floating before it.
      WindowPtr front = QvFrontDocumentWindow();
      if (WindowPtr prompt = promptWindow(); prompt && front == prompt) {
        pressed = 1;
        finish = 1;
      } else if (LabelWin && front == LabelWin) KillLocalWin(LabelWin, 1);
      else if (PrintWin && front == PrintWin) KillLocalWin(PrintWin, 0);
      return 1;
    }
    case 'C': DoEditMenu(4); return 1;
    case 'D': DoEditMenu(7); return 1;
    case 'E': doMenu(4, 133); return 0;
    case 'H':  // the manual, as the Help menu's first item opens it
      QvShellMenuCommand(131, 1);
      return 0;
    case 'L': DoFile(9); return 1;
    case 'N': DoFile(1); return 1;
    case 'O': DoFile(2); return 1;
    case 'P': DoFile(11); return 1;
    case 'Q': DoFile(14); return 1;
    case 'S': DoFile(3); return 1;
    case 'T': doMenu(5, 133); return 1;
    case 'V': DoEditMenu(5); return 1;
    case 'X': DoEditMenu(3); return 1;
    case 'Z': DoEditMenu(1); return 1;  // Edit > Undo, whichever window receives the keys
    default: return 0;
  }
}

int DoCommand(long menuResult) {
  const short menuID = short(menuResult >> 16), item = short(menuResult & 0xFFFF);
  // The menu's title goes back to normal as its command starts, not after
  // the window the command opens has closed.
  HiliteMenu(0);
  switch (menuID) {
    case 128:  // the About box
    case 131:  // the Help menu
      QvShellMenuCommand(menuID, item);
      break;
    case 129: DoFile(item); break;
    case 130: DoEditMenu(item); break;
    default: doMenu(item, menuID); break;
  }
  HiliteMenu(0);
  return 1;
}
