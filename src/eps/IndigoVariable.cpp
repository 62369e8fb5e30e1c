// The HP Indigo PostScript files of the variable items: for one item, one
// complete document per label position holding the item once per sheet,
// drawn against a label of 1 x 1 point (y grows upward from the label's top
// edge); and the whole press job as printing starts it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "eps/Indigo.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "toolbox/Drawing.h"
#include "toolbox/Files.h"

namespace {

constexpr short kNameTooLong = 160;   // message: the job name does not fit the press's files
constexpr short kJobNotWritten = 161;  // message: the job could not be written; its files were removed
const Rect kPressLabel{0, 0, 1, 1};

// The code texts each label of the run shows, sheet by sheet and position by
// position; empty when the item is not a serial item (it then shows its own
// text on every label).
std::vector<std::string> gLabelTexts;
int gPositions = 1;
int gPosition = 1;  // the file being written
int gJobLabels = 0;  // the labels of the job: a later position's page has no item

bool SerialItem(const LabelItem* it) {
  return it && (it->humanBits >> 1) == 1 && (it->iteTyp == kItemText || it->iteTyp == kItemBarcode) &&
         it->serPos[0] != 0;
}

// The texts of labels 1 .. count of a serial item, as printing steps it: one
// step after each label (after each numRepeat labels with a repeat count),
// up to its end value; fewer when the values end before (no label repeats
// the end value). The current settings hold the item.
std::vector<std::string> SerialTexts(const LabelItem* it, int count) {
  std::vector<std::string> texts;
  char value[kSerialText + 1] = {}, end[kSerialText + 1] = {}, increment[kSerialText + 1] = {};
  std::memcpy(value, chMainCode, strnlen(chMainCode, kSerialText));
  std::memcpy(end, it->serEnd, strnlen(it->serEnd, kItemTextSize));
  std::memcpy(increment, it->incAmount, strnlen(it->incAmount, kItemTextSize));
  const std::string prefix(chPrefix, strnlen(chPrefix, kTextCopyLimit));
  const std::string suffix(chSuffix, strnlen(chSuffix, kTextCopyLimit));
  const int last = int(it->len1) - int(prefix.size() + suffix.size()) - 1;
  const int repeat = std::max(1, (it->flushBits >> 7) & 0x1FF);
  texts.reserve(size_t(count));
  for (int n = 0; n < count && value[0] != 0; ++n) {
    std::string t = prefix + value;
    t.resize(std::min<size_t>(t.size(), kTextCopyLimit));
    t += suffix;
    t.resize(std::min<size_t>(t.size(), kTextCopyLimit));
    texts.push_back(t);
    if ((n + 1) % repeat == 0) SerialNo(value, end, increment, last, alpha, value);
  }
  return texts;
}

// The labels of the press job: count, or fewer when a serial item's values
// end before, as a printed job ends after the label that shows the last of
// them; values then gets that item's values, "first to last". The current
// settings are left holding an item looked at.
int JobLabels(int count, std::string* values) {
  int labels = count;
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= top; ++i) {
    const LabelItem* it = QvLabelItem(labelParts[i]);
    if (!SerialItem(it)) continue;
    getItemData(i);
    const std::vector<std::string> texts = SerialTexts(it, labels);
    if (int(texts.size()) >= labels) continue;
    labels = int(texts.size());
    if (values) *values = texts.empty() ? std::string() : texts.front() + " to " + texts.back();
  }
  return labels;
}

// The current settings show text as the item's code text.
void SetLabelText(const std::string& text) {
  std::snprintf(chMainCode, sizeof chMainCode, "%s", text.c_str());
  std::snprintf(chMainCode2, sizeof chMainCode2, "%s", text.c_str());
  std::snprintf(serPos, sizeof serPos, "%s", text.c_str());
  len1 = len11 = int(text.size());
}

void RemoveFiles(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) QvDeleteFile(p);
}

// In the Illustrator 5 flavours each sheet of a file ends its own page, and
// the file's end is the trailer alone.
bool pagesEndThemselves() { return ill == kIllAi5 || ill == kIllIndigo; }

int EndFile(short fileRef) {
  if (!pagesEndThemselves()) return EpsEnd(fileRef);
  QvEpsFinishBox();
  QvAi5Trailer();
  TEInsert2("%%EOF\r");
  return EpsFinish(fileRef);
}

}  // namespace

int ILYTEpsPageCode(short fileRef, int page, int itemIndex) {
  filRef = fileRef;
  // The document start opened the first sheet's page; every later sheet
  // opens its own.
  if (page > 1) {
    if (ill == kIllIndigo) EpsPrintf("%sPage: %d %d\r", "%%", page, page);
    if (ill == kIllAi5 || ill == kIllIndigo)
      TEInsert2("%AI5_BeginLayer\r1 1 1 1 0 0 0 79 128 255 Lb\r(Layer 1) Ln\r1 Ap\r2540 Ar\r");
    if (ill == kIllType3) QvType3FontStart();
  }
  const LabelItem* item = itemIndex >= 0 && itemIndex < kMaxLabelItems ? QvLabelItem(labelParts[itemIndex]) : nullptr;
  // Past the job's last label the position's page stays blank.
  const size_t label = size_t(page - 1) * size_t(gPositions) + size_t(gPosition - 1);
  if (item && label < size_t(gJobLabels)) {
    getItemData(itemIndex);
    if (label < gLabelTexts.size()) SetLabelText(gLabelTexts[label]);
    Rect P;
    CorrectItemRect(kPressLabel, itRect, &P);
    if (iteTyp == kItemBarcode) {
      if (QvEpsTooShortToPrint()) {
        QvEpsShortBarcode(P, itemIndex);
      } else {
        QUOrvel();
        EPSbcode(fileRef, itemIndex, kPressLabel, 0, 0);
      }
    } else if (iteTyp == kItemText) {
      if (TEface & 0x80) {  // reversed: a box in the first colour set, the text in the second
        doBackColour(3, item->cyan2, item->magenta2, item->yellow2, item->black2);
        FillPostBox(P.left, P.bottom, P.right, P.top, 0);
        doBackColour(3, item->cyan22, item->magenta22, item->yellow22, item->black22);
      } else {
        doBackColour(3, item->cyan2, item->magenta2, item->yellow2, item->black2);
      }
      QvEpsPressItemText(P, itemIndex);
    }
    // Printing passes text and barcode items only; any other kind is left out.
  }
  if (pagesEndThemselves()) {
    // Each sheet is a whole page: its layer closed and the page shown.
    QvEpsCloseGroups();
    QvAi5PageEnd();
  } else {
    doTrailer();
  }
  return 0;
}

OSErr ClosePostIlyt(short fileRef) { return QvCommitReplacement(fileRef); }

OSErr EpsILYT(const char* baseName, int itemIndex) {
  const LabelItem* item = itemIndex >= 0 && itemIndex < kMaxLabelItems ? QvLabelItem(labelParts[itemIndex]) : nullptr;
  if (!item) return noErr;
  // Printing writes these files while its own PDF is being written.
  const QvEpsSetAside printJob;
  const int positions = std::max(1, QvLabelCount(labelBack.across) * QvLabelCount(labelBack.down));
  const int sheets = std::max(1, nPages);
  // The files describe one label: the sheet of sheet output must not frame them.
  const LabelLayout savedSheet = labelBack3;
  labelBack3.labelWidth = 0;
  GrafPtr port = nullptr;
  GetPort(&port);

  // The job's sheets end with its last label.
  gJobLabels = JobLabels(positions * sheets, nullptr);
  const int jobSheets = std::max(1, (gJobLabels + positions - 1) / positions);
  getItemData(itemIndex);
  gPositions = positions;
  gLabelTexts.clear();
  if (SerialItem(item)) gLabelTexts = SerialTexts(item, gJobLabels);

  std::vector<std::string> written;
  OSErr err = noErr;
  static char typed[kMainCodeSize];
  for (int k = 1; k <= positions && err == noErr; ++k) {
    gPosition = k;
    std::string path;
    err = QvResolvePath(QvIndigoVariableName(baseName, k, itemIndex), iRefNum, iDirID, &path);
    short ref = 0;
    if (err == noErr)
      err = QvBeginReplacement(path, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("TEXT"), false, &ref);
    if (err != noErr) break;
    // The header describes the item as it stands on the first sheet.
    getItemData(itemIndex);
    if (size_t(k - 1) < gLabelTexts.size()) SetLabelText(gLabelTexts[size_t(k - 1)]);
    if (iteTyp == kItemBarcode) QUOrvel();  // a text item is no code
    std::memcpy(typed, chMainCode2, sizeof typed);
    const int typedLength = len11;
    filRef = ref;
    EpsStart(ref);
    std::memcpy(chMainCode2, typed, sizeof typed);  // the header's settings comment shortens it
    len11 = typedLength;
    for (int p = 1; p <= jobSheets; ++p) ILYTEpsPageCode(ref, p, itemIndex);
    err = EndFile(ref);
    if (err != noErr) {
      QvAbandonReplacement(ref);
      break;
    }
    err = ClosePostIlyt(ref);
    if (err == noErr) written.push_back(path);
  }
  if (err != noErr) RemoveFiles(written);
  gLabelTexts.clear();
  labelBack3 = savedSheet;
  SetPort(port);
  return err;
}

OSErr PostIlyt(const char* baseName, int /*ignored*/) { return EpsILYT(baseName, 0); }

void StartPostIlyt(const char* baseName, int itemIndex, short* references, int capacity) {
  if (!references || capacity <= 0) return;
  const int positions = std::max(1, QvLabelCount(labelBack.across) * QvLabelCount(labelBack.down));
  const int count = std::min(positions, capacity);
  for (int k = 1; k <= count; ++k) {
    short ref = 0;
    if (QvOpenFile(QvIndigoVariableName(baseName, k, itemIndex), iRefNum, iDirID, fsRdWrPerm, &ref) != noErr) ref = 0;
    references[k - 1] = ref;
  }
}

int QvWriteIndigoJob() {
  const int positions = QvLabelCount(labelBack.across) * QvLabelCount(labelBack.down);
  std::string name;
  if (!QvIndigoJobName(globFilS, positions, &name)) {
    QvDocumentMessage(kNameTooLong);
    return kNameTooLong;
  }
  const char* base = name.c_str();
  // Every file of the job, so that a failure leaves none of them behind.
  std::vector<std::string> files;
  const auto note = [&files](const std::string& file, short vRef, long dirID) {
    std::string path;
    if (QvResolvePath(file, vRef, dirID, &path) == noErr) files.push_back(path);
  };
  OSErr err = BuildJobFile(base);  // a file that failed has been removed
  if (err == noErr) note(name + ".jb", cVolRef, cDirID);
  for (int n = 1; n <= positions && err == noErr; ++n) {
    err = BuildPageFile(base, n);
    if (err == noErr) note(QvIndigoPageName(base, n), cVolRef, cDirID);
  }
  const int last = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= last && err == noErr; ++i) {
    const LabelItem* it = QvLabelItem(labelParts[i]);
    if (!it || (it->humanBits >> 1) <= 0 || (it->iteTyp != kItemText && it->iteTyp != kItemBarcode)) continue;
    getItemData(i);
    err = EpsILYT(base, i);  // a failed item has removed its own files
    for (int n = 1; n <= positions && err == noErr; ++n) note(QvIndigoVariableName(base, n, i), iRefNum, iDirID);
  }
  if (err != noErr) {
    RemoveFiles(files);
    QvDocumentMessage(kJobNotWritten);
    return kJobNotWritten;
  }
  // A job cut short by a serial item's last value says so.
  std::string values;
  if (JobLabels(positions * std::max(1, nPages), &values) < positions * std::max(1, nPages)) QvSaySerialsEnded(values);
  return 0;
}
