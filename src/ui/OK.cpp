// OK in the settings window: the typed texts of the panel on show become
// the current code's texts and production mode, the settings go into the
// label items, and batch production makes the single code, the serial run
// or the import run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "codes/Codes.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "render/Render.h"
#include "support/Support.h"
#include "toolbox/Launch.h"
#include "toolbox/Windows.h"
#include "ui/MenuCommands.h"
#include "ui/Settings.h"

namespace {

// The panel fields that batch production reads. The First record is the
// open label's own: the field shows the label's (one opened since it was
// typed brings its own), and OK gives the label what it shows.
void copyPanelFields() {
  QvShowLabelFirstRecord();
  char text[256];
  for (int entry : {kSerStart, kSerEnd, kSerIncrement, kSerLength, kSerPrefix, kSerSuffix, kSerRepeat}) {
    QvFieldText(TEBack1[entry], text, sizeof text);
    QvSetPanelFieldText(kPanelSerial, entry, text);
  }
  for (int entry : {kImpFile, kImpTemplate, kImpFirst, kImpLength, kImpTitle, kImpCount}) {
    QvFieldText(TEBack2[entry], text, sizeof text);
    QvSetPanelFieldText(kPanelImport, entry, text);
  }
  if (labelBack.labelWidth != 0 && TEBack2[kImpFirst])
    QvSetLabelFirstRecord(QvPanelNumber(QvPanelFieldText(kPanelImport, kImpFirst)));
}

// The selected items as they stand, by index.
std::vector<std::pair<int, LabelItem>> selectedItems() {
  std::vector<std::pair<int, LabelItem>> items;
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int n = 0; n <= top; ++n)
    if (const LabelItem* it = QvLabelItem(labelParts[n]); it && it->selected) items.emplace_back(n, *it);
  return items;
}

// Whether the last render left out the code of one of these items.
bool codeLeftOut(const std::vector<std::pair<int, LabelItem>>& items) {
  for (const auto& [n, item] : items)
    if (QvCodeLeftOut(n)) return true;
  return false;
}

// Whether a selected serial item is printed to the end of its range and
// still shows the value it stopped at (the panel's first value as given).
bool printedToItsEnd(const char* start) {
  for (const auto& [n, item] : selectedItems()) {
    if ((item.humanBits >> 1) != 1 || !(item.checkBits & kCheckSerialRunOver)) continue;
    const std::string value(item.chMainCode, strnlen(item.chMainCode, sizeof item.chMainCode));
    return value.substr(0, value.find(kItemTextSeparator)) == start;
  }
  return false;
}

// OK on a serial item printed to its end goes on after the value it
// printed last (a later last value gives it more), never from that value
// again; a first value typed anew starts there.
void continueAfterPrinted(int length) {
  serialRunOver = 0;
  if (std::strchr(serPos, '|') || !printedToItsEnd(serPos)) return;
  const int last = length - int(std::strlen(chPrefix) + std::strlen(chSuffix)) - 1;
  char next[sizeof serPos];
  std::memcpy(next, serPos, sizeof next);
  SerialNo(next, serEnd, incAmount, last, alpha, next);
  if (next[0] == 0) serialRunOver = 1;  // the range has no value left
  else std::memcpy(serPos, next, sizeof serPos);
}

int fieldNumber(TEHandle te) {
  char text[256];
  QvFieldText(te, text, sizeof text);
  return QvPanelNumber(text);
}

}  // namespace

void GetManualEntry() {
  char text[256];
  QvFieldText(TEBack5[0], text, sizeof text);
  if (text[0]) {
    std::memcpy(textQuest, text, std::min(std::strlen(text), sizeof textQuest - 1));
    textQuest[std::min(std::strlen(text), sizeof textQuest - 1)] = 0;
  }
  QvFieldText(TEBack5[1], text, sizeof text);
  if (text[0]) {
    numRepeat = QvPanelNumber(text);
    if (numRepeat > 0) tempNumRepeat = numRepeat;
  }
  QvFieldText(TEBack1[3], text, sizeof text);
  if (text[0]) {
    const int n = QvPanelNumber(text);
    if (n < 1) {
      len1 = len11 = 0;
    } else {
      // The code text is cut to the length, never lengthened.
      len1 = len11 = std::min(n, kMainCodeSize - 1);
      if (int(std::strlen(chMainCode)) > len1) chMainCode[len1] = 0;
      if (int(std::strlen(chMainCode2)) > len11) chMainCode2[len11] = 0;
      len1 = int(std::strlen(chMainCode));
      len11 = int(std::strlen(chMainCode2));
    }
  }
}

bool getTextData() {
  static char codeText[kMainCodeSize];
  static char addOnText[kAddCodeSize];
  QvFieldText(TEH, codeText, sizeof codeText);
  QvFieldText(TEX, addOnText, sizeof addOnText);
  Gettw(codeText, int(std::strlen(codeText)), addOnText, int(std::strlen(addOnText)));
  copyPanelFields();
  switch (background) {
    case 0: QvSingleCodeProduction(); break;
    case 1: {
      // Batch production reads and checks the serial fields when the run
      // starts, reporting what is missing there once.
      char text[256];
      QvFieldText(TEBack1[6], text, sizeof text);
      GetAnyField(text, int(std::strlen(text)), chPrefix);
      QvFieldText(TEBack1[7], text, sizeof text);
      GetAnyField(text, int(std::strlen(text)), chSuffix);
      numRepeat = fieldNumber(TEBack1[8]);
      proMode = 1;
      serialRunOver = 0;
      if (labelBack.labelWidth != 0) {
        // The items of a sheet keep the values as printing steps them: of
        // the code's width, the increment too; a panel that gives none is
        // refused here, leaving the items as they were.
        int length = 0;
        char current[kSerialText];
        if (GetSerialText(&length, serPos, serEnd, incAmount, current) != 0) return false;
        continueAfterPrinted(length);
        len1 = length;
        break;
      }
      QvFieldText(TEBack1[0], text, sizeof text);
      std::memcpy(serPos, text, sizeof text);
      QvFieldText(TEBack1[1], serEnd, sizeof serEnd);
      QvFieldText(TEBack1[2], incAmount, sizeof incAmount);
      len1 = fieldNumber(TEBack1[3]);
      break;
    }
    case 2: {
      proMode = 2;
      len1 = fieldNumber(TEBack2[6]);
      // The merge template goes into the items behind one leading byte, its
      // length. A sheet's items keep it; a single code's run reads and
      // checks the panel again when it starts.
      char text[256];
      QvFieldText(TEBack2[kImpTemplate], text, sizeof text);
      const size_t n = strnlen(text, kTextCopyLimit - 1);
      std::memset(serPos, 0, sizeof serPos);
      if (n > 0) {
        serPos[0] = char(n);
        std::memcpy(serPos + 1, text, n);
      } else if (labelBack.labelWidth != 0) {
        QvDocumentMessage(kMsgImportFieldEmpty + 1);
      }
      break;
    }
    case 5:
      serPos[0] = 0;
      proMode = 3;
      GetManualEntry();
      break;
    default:
      break;
  }
  return true;
}

void doOKButton() {
  if (background == 1) {
    QvSetFieldText(TEH, "");
  } else if (background == 0) {
    // The EAN-13 variant with text above asks for that text on every OK,
    // showing the one it has; an unattended run keeps it.
    if (code == kCodeEAN13 && variation1 == kVarEAN13TextAbove && QvMenuShell().LibAnswerS && !QvIsUnattended()) {
      char text[256];
      std::snprintf(text, sizeof text, "%.*s", int(strnlen(chHeadCode, 254)), chHeadCode);
      QvMenuShell().LibAnswerS("Enter text for above?", text, "", "");
      const size_t n = strnlen(text, 254);
      std::memset(chHeadCode, 0, sizeof chHeadCode);
      std::memcpy(chHeadCode, text, n);
      len3 = int(n);
    }
    for (int i : {0, 1, 2}) QvSetFieldText(TEBack1[i], "");
  }
  if (background != 0) sameFile = 0;
  Rect preview{};
  if (disp2) GetWindowRect(disp2, &preview);
  // An OK refused leaves the label's First record as it was, with its items.
  const int firstRecord = QvLabelFirstRecord();
  if (!getTextData()) {
    QvSetLabelFirstRecord(firstRecord);
    return;
  }
  // Without a label an empty code field makes no code: it is refused as too
  // short data is, and the code made before stays.
  const bool label = labelBack.labelWidth != 0;
  if (background == 0 && !label && chMainCode[0] == 0) {
    Message(kMsgCodeHasNoData);
    return;
  }
  const std::vector<std::pair<int, LabelItem>> before = label ? selectedItems() : std::vector<std::pair<int, LabelItem>>{};
  const int kept = len1;
  addNewCode();
  len1 = len11 = kept;
  setItemDataSelItems(2);
  if (disp2) InvalWindowRect(disp2, &preview);
  ProcessBarcodes();
  // On a label a code item that its new settings leave without a code (data
  // its code type refuses, or none) keeps what it had: the render says why.
  if (label && PICout2(0, 0, kDrawWindow) == 0 && codeLeftOut(before)) {
    for (const auto& [n, item] : before)
      if (LabelItem* now = QvLabelItem(labelParts[n])) *now = item;
    QvSetLabelFirstRecord(firstRecord);
    PICout2(0, 0, kDrawWindow);
    QvDocumentMessage(kMsgCodeRefusedOK);
  }
  if (wp) {
    Rect all;
    SetRect(&all, 0, 0, kSettingsWidth, kSettingsHeight);
    InvalWindowRect(wp, &all);
  }
}
