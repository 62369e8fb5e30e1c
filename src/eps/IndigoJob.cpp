// The HP Indigo job file and page files: 256-byte records naming the other
// files of the job and giving the sheet, label and item geometry in
// millimetres (and the label in 812ths of an inch).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "eps/Indigo.h"
#include "label/ItemRotation.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "support/FileTable.h"
#include "toolbox/Files.h"

namespace {

// Job and page files all go through this one slot, so each must be closed before the next is
// opened.
constexpr short kSlot = kFileSlotSettings;
// 17 inches by 11 inches: 17 x 25.4 = 431.8 and 11 x 25.4 = 279.4.
constexpr double kSheetLongSide = 431.8;  // mm
constexpr double kSheetShortSide = 279.4;
constexpr char kCardMark[] = "Created with Indigo's V-Card ";

// Writes bytes to the slot; stops at the first error, which it returns.
OSErr Put(const void* bytes, size_t n) {
  // An error already held by the slot is returned before anything is written.
  if (OSErr err = QvFileSlotError(kSlot)) return err;
  long count = long(n);
  OSErr err = FSWrite(bFil[kSlot], &count, bytes);
  // A short write that reports no error still counts as a failure, since every later field would
  // sit at the wrong offset.
  if (err == noErr && count != long(n)) err = ioErr;
  return err;
}

OSErr PutText(const std::string& s) { return Put(s.data(), s.size()); }

// Works in chunks of at most one record, the size of the zero buffer: 300 bytes go out as 256 and
// then 44. A count of zero or less writes nothing.
OSErr PutZeros(int n) {
  static const char kZeros[kIndigoRecord] = {};
  OSErr err = noErr;
  for (; n > 0 && err == noErr; n -= kIndigoRecord) err = Put(kZeros, size_t(std::min(n, kIndigoRecord)));
  return err;
}

// A name field of width bytes: the name, then zero bytes (the name was
// checked to fit before anything was written).
OSErr PutName(const std::string& name, int width) {
  // An overlong name is refused before its first byte, because cutting it would name a different
  // file and writing it whole would shift the fields behind it.
  if (int(name.size()) > width) return bdNamErr;
  if (OSErr err = PutText(name)) return err;
  return PutZeros(width - int(name.size()));
}

OSErr PutBytes4(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
  const unsigned char bytes[4] = {a, b, c, d};
  return Put(bytes, 4);
}

// The first record of a job or page file and the four bytes after it: the
// file's name, its kind mark.
OSErr PutFileStart(const std::string& name, const char* mark) {
  // The mark (16 bytes) and the blank lines (64 and 160) take 240 bytes, so the name field has to
  // supply the other 16 of the first record.
  OSErr err = PutName(name, kIndigoNameField);
  if (!err) err = BuildBlankLine(4);
  if (!err) err = PutName(mark, 16);
  if (!err) err = BuildBlankLine(10);
  if (!err) err = PutBytes4(0, 4, 0, 15);
  return err;
}

// A length of the sheet record (1/720 inch) in the unit given.
double Measure(double length720, int unit) {
  // The conversion takes its unit from the global gMeasType, which is put back afterwards so that
  // the user's own unit stays as it was.
  const int saved = gMeasType;
  gMeasType = unit;
  const double v = convertToMeas(length720);
  gMeasType = saved;
  return v;
}

std::string PageName(const char* baseName, int n) { return QvIndigoPageName(baseName, n); }
std::string VariableName(const char* baseName, int n, int item) { return QvIndigoVariableName(baseName, n, item); }

int Positions() { return QvLabelCount(labelBack.across) * QvLabelCount(labelBack.down); }

// The lowest bit of humanBits is shifted out and plays no part: a value of 1 gives false, 2 gives
// true. A null item gives false.
bool Variable(const LabelItem* it) { return it && (it->humanBits >> 1) > 0; }
bool PressItem(const LabelItem* it) {
  return Variable(it) && (it->iteTyp == kItemText || it->iteTyp == kItemBarcode);
}

// Opens a record file in the current folder, emptied.
OSErr OpenRecordFile(const std::string& name) {
  // DEF_OPEN changes the global creator and type that later opens use, so both are restored even
  // when this open fails.
  const OSType savedCreator = creatTyp, savedType = filTyp;
  DEF_OPEN(FOUR_CHAR_CODE("VAZI"), FOUR_CHAR_CODE("ILYT"));
  const OSErr err = OPEN("O", kSlot, name.c_str(), 0, cVolRef, cDirID);
  DEF_OPEN(savedCreator, savedType);
  return err;
}

// Closes the slot; on any error the file is removed.
OSErr CloseRecordFile(const std::string& name, OSErr err) {
  // The slot is closed before any removal, and a close error is reported only when no earlier
  // error exists.
  const OSErr closed = CLOSE(kSlot);
  if (err == noErr) err = closed;
  if (err != noErr) {
    std::string path;
    if (QvResolvePath(name, cVolRef, cDirID, &path) == noErr) QvDeleteFile(path);
  }
  return err;
}

}  // namespace

// Position 2 of job "sheet" gives "sheet_F1_2.pg". The job file's card sections and the page file
// itself both take the name from here, so they agree.
std::string QvIndigoPageName(const char* baseName, int position) {
  return std::string(baseName) + "_F1_" + std::to_string(position) + ".pg";
}

// Position 2 and item 3 of job "sheet" give "sheet_va_2_3.ps".
std::string QvIndigoVariableName(const char* baseName, int position, int itemIndex) {
  return std::string(baseName) + "_va_" + std::to_string(position) + "_" + std::to_string(itemIndex) + ".ps";
}

// Writes 14 characters, a fraction below 1 and a power of ten: 431.8 is divided three times to
// 0.4318 and gives "+.43180000E+03". Zero, negative and non-finite values all give
// "+.00000000E-00". Values below 1 are not scaled up, so 0.05 gives "+.05000000E-00".
std::string QvIndigoReal(double value) {
  if (!(value > 0) || !std::isfinite(value)) value = 0;
  int e = 0;
  double m = value;
  while (m >= 1 && e < 99) {
    m /= 10;
    ++e;
  }
  long long digits = std::llround(m * 1e8);
  // 9.999999999 becomes 0.9999999999 with exponent 1, and its digits round to 100000000, nine
  // places; they turn into 10000000 with exponent 2, which is 10.
  if (digits >= 100000000LL && e < 99) {  // rounded up to 1: one more division
    digits = 10000000LL;
    ++e;
  }
  digits = std::min(digits, 99999999LL);
  char out[32];
  std::snprintf(out, sizeof out, "+.%08lldE%c%02d", digits, e == 0 ? '-' : '+', e);
  return out;
}

// Six characters for values from 0 to 99999: 12 gives "+00012". A larger value would widen the
// field and move all that follows.
std::string QvIndigoShort(int value) {
  char out[32];
  std::snprintf(out, sizeof out, "+%05d", value);
  return out;
}

std::string QvIndigoLong(long value) {
  char out[32];
  std::snprintf(out, sizeof out, "+%011ld", value);
  return out;
}

bool QvIndigoNameFits(const std::string& jobName, int positions) {
  if (jobName.empty() || positions < 1 || positions > kIndigoMaxPositions) return false;
  const std::string base = jobName;
  if (int(base.size()) > kIndigoNameField) return false;
  if (int(base.size() + 3) > kIndigoPsNameField) return false;  // + ".ps"
  // Names only grow longer with the number, so testing the last position covers the others; with
  // 12 positions the suffix "_F1_12.pg" takes nine characters.
  if (int(PageName(base.c_str(), positions).size()) > kIndigoNameField) return false;
  // Variable files carry the item index as well (at most two digits).
  return int(VariableName(base.c_str(), positions, kMaxLabelItems - 1).size()) <= kIndigoPsNameField;
}

// Takes a Pascal string, length byte first, and sets the name only on success; on failure it is
// left empty. "/Jobs/My sheet.lbl" becomes "My_sheet".
bool QvIndigoJobName(const unsigned char* documentPath, int positions, std::string* name) {
  name->clear();
  if (!documentPath) return false;
  std::string path(reinterpret_cast<const char*>(documentPath + 1),
                   strnlen(reinterpret_cast<const char*>(documentPath + 1), documentPath[0]));
  const size_t cut = path.find_last_of("/:");
  if (cut != std::string::npos) path.erase(0, cut + 1);
  std::replace(path.begin(), path.end(), ' ', '_');
  // Leading dots go before the extension is cut, so ".lbl" gives "lbl" and not an empty name. A
  // name of dots alone becomes empty and is refused by QvIndigoNameFits.
  path.erase(0, path.find_first_not_of('.') == std::string::npos ? path.size() : path.find_first_not_of('.'));
  // The job is the label's: "sheet.lbl" names the job "sheet".
  if (const size_t dot = path.rfind('.'); dot != std::string::npos) path.erase(dot);
  // The cast keeps bytes above 127 from counting as negative where char is signed, which would
  // refuse accented names.
  for (char c : path)
    if (static_cast<unsigned char>(c) < 32) return false;
  if (!QvIndigoNameFits(path, positions)) return false;
  *name = path;
  return true;
}

// The length byte of the Pascal string is not written, only the text behind it.
OSErr BuildSentData(const unsigned char* data) { return Put(data + 1, data[0]); }
// Counts single bytes, whereas BuildBlankLine counts lines of 16.
OSErr BuildSpacers(int count) { return PutZeros(count); }
OSErr BuildBlankLine(int count) { return PutZeros(16 * count); }
OSErr BuildExpComponent(double value) { return PutText(QvIndigoReal(value)); }
OSErr BuildNormComponent(int value) { return PutText(QvIndigoShort(value)); }
OSErr BuildNorm11Component(long value) { return PutText(QvIndigoLong(value)); }

OSErr BuildCardName(const char* baseName, int card) { return PutName(PageName(baseName, card), kIndigoCardNameField); }

// After the first record come exactly 512 bytes up to the loop, the four bytes of PutFileStart
// included, so the records written there start on a record boundary.
OSErr BuildJobFileHeader(const char* baseName, double longSide, double shortSide) {
  OSErr err = PutFileStart(baseName, "JB+00000016384");
  if (!err) err = BuildExpComponent(longSide);
  if (!err) err = BuildExpComponent(shortSide);
  if (!err) err = BuildNormComponent(1);
  if (!err) err = BuildNormComponent(1);
  if (!err) err = BuildSpacers(12);
  if (!err) err = BuildNormComponent(Positions());
  if (!err) err = BuildSpacers(2);
  if (!err) err = BuildBlankLine(17);
  if (!err) err = PutName(kCardMark, 32);
  if (!err) err = BuildBlankLine(9);
  // Four whole records, alike except for their second byte, which is 1, 2, 4 and 8.
  for (int k = 1; k <= 8 && !err; k *= 2) {
    unsigned char record[kIndigoRecord] = {};
    record[1] = static_cast<unsigned char>(k);
    std::memset(record + 2, ' ', 40);
    err = Put(record, sizeof record);
  }
  return err;
}

// The fields besides the name add up to 224 bytes; a change to one must be balanced in the zeros
// to keep the record length.
OSErr BuildcardJobSection(const char* baseName, int card, double horizontal, double vertical) {
  OSErr err = BuildSpacers(2);
  if (!err) err = BuildCardName(baseName, card);
  if (!err) err = BuildBlankLine(3);
  if (!err) err = BuildExpComponent(horizontal);
  if (!err) err = BuildExpComponent(vertical);
  if (!err) err = BuildNormComponent(1);
  if (!err) err = BuildSpacers(12);
  if (!err) err = BuildBlankLine(8);
  return err;
}

OSErr BuildPageFileHeader(const char* baseName, int position, double labelWidth, double labelHeight) {
  // topItem is an index, not a count, so the loops include it; the limit keeps them inside
  // labelParts.
  const int last = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  int variable = 0;
  for (int i = 0; i <= last; ++i) variable += Variable(QvLabelItem(labelParts[i])) ? 1 : 0;
  OSErr err = PutFileStart(PageName(baseName, position), "PG+00000016384");
  // Page files put the vertical measure before the horizontal one, here and in the component
  // records; the job file's card sections put the horizontal first.
  if (!err) err = BuildExpComponent(labelHeight);
  if (!err) err = BuildExpComponent(labelWidth);
  // The cast cuts off any fraction instead of rounding.
  if (!err) err = BuildNorm11Component(long(Measure(labelBack.labelHeight, kMeas812)));
  if (!err) err = BuildNorm11Component(long(Measure(labelBack.labelWidth, kMeas812)));
  if (!err) err = BuildNormComponent(1 + variable);
  if (!err) {
    const unsigned char ff[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    err = Put(ff, sizeof ff);
  }
  if (!err) err = BuildBlankLine(11);
  // These two zeros complete the second record, so the component records start on a boundary.
  if (!err) err = BuildSpacers(2);
  if (!err) err = PutName("3", 2);
  if (!err) err = PutName(std::string(baseName) + ".ps", kIndigoPsNameField);
  if (!err) err = BuildBlankLine(3);
  if (!err) err = PutBytes4(0, 0, 0, 15);
  if (!err) err = BuildExpComponent(0);
  if (!err) err = BuildExpComponent(0);
  if (!err) err = BuildExpComponent(labelHeight);
  if (!err) err = BuildExpComponent(labelWidth);
  if (!err) err = BuildSpacers(4);
  if (!err) err = BuildBlankLine(7);

  // A component record for every variable text or barcode item. It names
  // the item's PostScript file as EpsILYT writes it, by the item's index.
  for (int i = 0; i <= last && !err; ++i) {
    const LabelItem* it = QvLabelItem(labelParts[i]);
    if (!PressItem(it)) continue;
    Rect r = it->itRect;
    // r is a copy, so turning it leaves the item's stored rectangle alone.
    RotIte(&r, i);
    // Item rectangles are in points and Measure takes 1/720 inch, hence the factor 10: 72 points
    // become 720, or 25.4 mm.
    const auto mm = [](int v) { return Measure(10.0 * v, kMeasMm); };
    err = PutName("4", 2);
    if (!err) err = PutName(VariableName(baseName, position, i), kIndigoPsNameField);
    if (!err) err = BuildBlankLine(3);
    if (!err) err = PutBytes4(0, 0, 0, 15);
    if (!err) err = BuildExpComponent(mm(r.top));
    if (!err) err = BuildExpComponent(mm(r.left));
    if (!err) err = BuildExpComponent(mm(r.bottom - r.top));
    if (!err) err = BuildExpComponent(mm(r.right - r.left));
    if (!err) err = BuildSpacers(4);
    if (!err) err = BuildBlankLine(7);
  }
  return err;
}

OSErr BuildJobFile(const char* baseName) {
  const std::string name = std::string(baseName) + ".jb";
  OSErr err = OpenRecordFile(name);
  if (err != noErr) return err;
  err = BuildJobFileHeader(baseName, kSheetLongSide, kSheetShortSide);
  const int across = QvLabelCount(labelBack.across), down = QvLabelCount(labelBack.down);
  int card = 0;
  // Cards are numbered down each column before the next: with 2 across and 3 down, card 4 is the
  // top of the second column.
  for (int i = 1; i <= across && !err; ++i) {
    for (int j = 1; j <= down && !err; ++j) {
      int64_t left = 0, top = 0;
      QvLabelPosition(labelBack, i, j, &left, &top);
      err = BuildcardJobSection(baseName, ++card, Measure(double(left), kMeasMm), Measure(double(top), kMeasMm));
    }
  }
  // Reached after a failed write too, so the slot is always released; only a failed open returns
  // earlier.
  return CloseRecordFile(name, err);
}

OSErr BuildPageFile(const char* baseName, int position) {
  const std::string name = PageName(baseName, position);
  OSErr err = OpenRecordFile(name);
  if (err != noErr) return err;
  err = BuildPageFileHeader(baseName, position, Measure(labelBack.labelWidth, kMeasMm),
                            Measure(labelBack.labelHeight, kMeasMm));
  return CloseRecordFile(name, err);
}

void BuildVariableFiles() {}
