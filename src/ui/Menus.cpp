// doMenu: one entry for every menu command but the Apple, File and Edit
// menus. The menus that change the output kind, the view, the file and
// output options, the serial base, the import mode and the label's zoom
// are handled here; the others go to their handlers by name.
#include <cstdio>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "label/Batch.h"
#include "label/Editing.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "support/FileDialogs.h"
#include "support/Paths.h"
#include "support/Support.h"
#include "toolbox/Files.h"
#include "toolbox/Menus.h"
#include "toolbox/Windows.h"
#include "ui/Canvas.h"
#include "ui/MenuCommands.h"
#include "ui/PanelKit.h"
#include "ui/Settings.h"

namespace {

QvMenuShellHooks gShell{};

using qvui::LabelDefined;

// Invalidates a rectangle of the settings window, keeping the current port.
void invalidateWp(short left, short top, short right, short bottom) {
  if (!wp) return;
  const Rect r = qvui::Box(left, top, right, bottom);
  InvalWindowRect(wp, &r);
}

// ----------------------------------------------------------------- 133

constexpr int kSame = -1000;
struct OutputKind {
  int tool, ill, purePost, outToFile;
};
const OutputKind kOutputKinds[] = {
    {kOutEps, kIllAi1, kPostEps, kToFile},           {kOutEps, kIllAi88, kPostEps, kToFile},
    {kOutEps, kIllAi3, kPostEps, kToFile},           {kOutEps, kIllAi5, kPostEps, kToFile},
    {kOutText, kIllPlainText, kSame, kToClipboard},  {kOutText, kIllUnicodeText, kSame, kToFile},
    {kOutPict, kSame, kSame, kToClipboard},          {kOutPict, kSame, kSame, kToFile},
    {kOutText, kIllUnicodeText, kSame, kToFileAlt},  {kOutTiff, kSame, kSame, kToClipboard},
    {kOutBmp72, kSame, kSame, kToClipboard},         {kOutBmp300, kSame, kSame, kToClipboard},
    {kOutEps, kIllAi3, kPostEps, kToFile},           {kOutEps, kIllAi5, kPostEps, kToFile},
    {kOutEps, kIllAi5, kPostPlainPs, kToFile},       {kOutEps, kIllAi5, kPostPjl, kToFile},
    {kOutBmp72, kSame, kSame, kToClipboard},         {kOutEps, kIllType3, kPostEps, kToFile},
    {kOutEps, kIllIndigo, kPostEps, kToFile},        {kOutTextFile, kSame, kPostEps, kToClipboard},
    {kOutEps, kIllPdf, kPostEps, kToFile},           {kOutPdfConverted, kIllAi5, kPostEps, kToFile},
    {kOutText, kIllPlainText, kPostEps, kToFile},
};

void set(int& value, int to) {
  if (to != kSame) value = to;
}

bool sameOrKept(int value, int kind) { return kind == kSame || value == kind; }

void outputMenu(short item) {
  if (item < 1) return;
  const OutputKind k = item <= short(std::size(kOutputKinds)) ? kOutputKinds[item - 1]
                                                               : OutputKind{kOutEps, kSame, kPostEps, kToFile};
  set(tool, k.tool);
  set(ill, k.ill);
  set(purePost, k.purePost);
  set(outToFile, k.outToFile);
  if (item != 7 && item != 8) orient = 0;
  QvMarkOutputKind();
  invalidateWp(10, 110, 70, 127);
}

// ----------------------------------------------------------------- 134

void toggleShown(int* flag, short item, const char* hide, const char* show) {
  *flag = *flag ? 0 : 1;
  if (MenuHandle view = GetMenuHandle(134)) {
    Str255 text;
    const char* t = *flag ? hide : show;
    text[0] = static_cast<unsigned char>(std::strlen(t));
    std::memcpy(text + 1, t, text[0]);
    SetMenuItemText(view, item, text);
  }
  if (disp2) {
    Rect all;
    GetWindowPortBounds(disp2, &all);
    InvalWindowRect(disp2, &all);
  }
}

void viewMenu(short item) {
  switch (item) {
    case 1: doCmdKeyDisp('B'); break;
    case 2: doCmdKeyDisp('F'); break;
    case 4: toggleShown(&showTypes, item, "Hide Item Types", "Show Item Types"); break;
    case 5: toggleShown(&iteNumbers, item, "Hide Item Numbers", "Show Item Numbers"); break;
    case 6: toggleShown(&showSpecs, item, "Hide Item Size", "Show Item Size"); break;
    case 8:
      if (gShell.SetPreferences) gShell.SetPreferences();
      break;
    case 9: SaveCustomCode(); break;
    default: break;
  }
}

// ----------------------------------------------------------------- 236

// Inverts the flag (or its bit) and shows the new value as the item's mark.
void toggleMarked(int* flag, int bit, short item) {
  *flag ^= bit;
  CheckMenuItem(menu3, item, Boolean((*flag & bit) != 0));
}

// The items of the flags the menu and the Preferences window share, with the
// bit that marks each.
struct MarkedFlag {
  short item;
  int* flag;
  int bit;
};
const MarkedFlag kMarkedFlags[] = {{3, &appID, 1},         {10, &features, 1},     {12, &barco, 1},
                                   {13, &barco, 2},        {15, &hideIF, 1},       {16, &printScreen, 1},
                                   {17, &printForever, 1}, {18, &startLabels, 1}};

// The naming modes the menu switches (fileDia): one of them is on at a
// time, each shown by its item's mark; mode 4 (a script's exact path) has no
// item.
struct NamingItem {
  short item;
  int mode;
};
constexpr NamingItem kNamingItems[] = {{1, 1}, {4, 2}, {5, 3}};

void markNamingModes() {
  for (const NamingItem& n : kNamingItems) CheckMenuItem(menu3, n.item, Boolean(fileDia == n.mode));
}

// The menu's folder: a real folder, given by its absolute path, as the
// length-prefixed colon path of globFolS with its ending ":". False, with
// globFolS as it was, when it is none or its path does not fit.
bool rememberOutputFolder(const char* folder) {
  if (folder[0] != '/' || !QvIsFolder(folder)) return false;
  std::string colon = QvPosixToColon(folder);
  if (colon.empty() || colon.back() != ':') colon += ':';
  if (colon.size() > 254) {
    MessageWith(kMsgOutputFolderTooLong, folder);
    return false;
  }
  globFolS[0] = static_cast<unsigned char>(colon.size());
  std::memcpy(globFolS + 1, colon.data(), colon.size());
  globFolS[colon.size() + 1] = 0;
  return true;
}

// Save Output Into a Folder…: switched off when it is on; otherwise the
// folder is asked for, and only a folder chosen switches it on (from
// whatever mode was on: the marks show the change). Cancel leaves every
// setting as it was.
void outputFolder() {
  if (fileDia == 3) {
    fileDia = 0;
  } else {
    char folder[1024] = {};
    OpenFileDialog("", "", "", folder, 1);
    if (folder[0] == 0 || !rememberOutputFolder(folder)) return;
    fileDia = 3;
  }
  markNamingModes();
}

// Save Output Without Asking and Save Output Under One Name: on (in place
// of the mode that was on), or off when on.
void switchNamingMode(int mode) {
  fileDia = fileDia == mode ? 0 : mode;
  markNamingModes();
}

void optionsMenu(short item) {
  switch (item) {
    case 1: switchNamingMode(1); break;
    case 2:
      if (gShell.SetAsDefault) {
        char path[1024];
        GetUserFolder(path, "Library:Preferences:quorvel6e.def");
        gShell.SetAsDefault(path, "Default", 0);
      }
      break;
    case 3: toggleMarked(&appID, 1, item); break;
    case 4: switchNamingMode(2); break;
    case 5: outputFolder(); break;
    case 6:
      fileTyp = fileTyp != 0 ? 0 : 1;
      CheckMenuItem(menu3, item, Boolean(fileTyp == 0));
      break;
    case 8: SaveCustomCode(); break;
    case 10: toggleMarked(&features, 1, item); break;
    case 12: toggleMarked(&barco, 1, item); break;
    case 13: toggleMarked(&barco, 2, item); break;
    case 15: toggleMarked(&hideIF, 1, item); break;
    case 16: toggleMarked(&printScreen, 1, item); break;
    case 17: toggleMarked(&printForever, 1, item); break;
    case 18: toggleMarked(&startLabels, 1, item); break;
    default: break;
  }
}

// ----------------------------------------------------------------- others

void serialBaseMenu(short item) {
  static const char* const kBases[] = {"Numeric", "AlphaNumeric", "Hexadecimal"};
  if (item < 1 || item > 3) return;
  QvSetFieldText(TEBack1[4], kBases[item - 1]);
  alpha = item - 1;
}

void zoomMenu(short item) {
  if (item < 1) return;
  labelDesc.zoom = static_cast<int16_t>(item <= 7 ? item * 50 : (item - 7) * 100 + 300);
}

}  // namespace

void QvSetMenuShellHooks(const QvMenuShellHooks& hooks) { gShell = hooks; }
const QvMenuShellHooks& QvMenuShell() { return gShell; }

void QvCloseSingleCodePreview() {
  if (labelBack.labelWidth == 0 && disp2) ClosePreview();
}

int doMenu(short item, short menuID) {
  if (QvIsCodeTypeMenu(menuID)) {
    doCodeTypeMenu(item, menuID);
  } else {
    switch (menuID) {
      case 132: serialBaseMenu(item); break;
      case 133: outputMenu(item); break;
      case 134: viewMenu(item); break;
      case 135: doTextJustMenu(item); break;
      case 137:
        if (item >= 1 && item <= 5) impoMode = item - 1;
        setItemDataSelItems(0);
        break;
      case 138:
        thermalIte = item;
        if (item == 4) DThermal = 1;
        if (item == 5) {
          thermalIte = 4;
          DThermal = 0;
        }
        break;
      case 139: pport = item; break;
      case 140: doBarWidthMenu(item); break;
      case 141: alignSelectedItems(item); break;
      case 143:
        if (labelBack.labelWidth != 0) saveObjects(item);
        else Message(kMsgNoLabelToSave);
        break;
      case 145: zoomMenu(item); break;
      case 146: doShapeMenu(item); break;
      case 147: doLineSizeMenu(item); break;
      case 148: doTextSizeMenu(item); break;
      case 150:
        sepImp = item == 1 ? 0 : 1;
        setItemDataSelItems(0);
        break;
      case 151:
        QvCloseSingleCodePreview();
        smallFirstChar = 0;
        GetCustMenuItem(item, 0, 0);
        break;
      case 152: doMarksMenu(item); break;
      case 153: doFieldsMenu(item); break;
      case 154: doBaselineMenu(item); break;
      case 155:
        if (gShell.GetScriptMenuItem) gShell.GetScriptMenuItem(item);
        break;
      case 156: doDirectionMenu(item); break;
      case 235: colourMenu(item); break;
      case 236: optionsMenu(item); break;
      case 237: doPresetMenu(item); break;
      case 251: doSizeMenu(item); break;
      case 252: doHeightMenu(item); break;
      default: break;  // the Help menu, a cancelled pop-up (0) and any other menu
    }
  }
  HiliteMenu(0);
  return 0;
}

short QvOutputKindItem() {
  for (size_t i = 0; i < std::size(kOutputKinds); ++i) {
    const OutputKind& k = kOutputKinds[i];
    if (sameOrKept(tool, k.tool) && sameOrKept(ill, k.ill) && sameOrKept(purePost, k.purePost) &&
        sameOrKept(outToFile, k.outToFile))
      return short(i + 1);
  }
  return 0;
}

void QvMarkOptionsMenu() {
  if (!menu3) return;
  for (const MarkedFlag& m : kMarkedFlags) CheckMenuItem(menu3, m.item, Boolean((*m.flag & m.bit) != 0));
  CheckMenuItem(menu3, 6, Boolean(fileTyp == 0));
  markNamingModes();
}

void QvMarkOutputKind() {
  MenuHandle menu = GetMenuHandle(133);
  if (!menu) return;
  const short current = QvOutputKindItem();
  for (short item = 1; item <= CountMenuItems(menu); ++item) CheckMenuItem(menu, item, item == current);
}
