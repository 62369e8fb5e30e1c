/*
 * Turns a text list of label sheets into lines for display and puts the line chosen by currentSel
 * into labelBack2, converting its millimetres on the way. Each line is scanned into one
 * TemplateFields that lives through the whole pass, and Apply then packs and scales the values.
 * currentSel therefore has to be set before LoadLabelTemplates runs. The format functions move
 * labelBack2 to and from a file as raw bytes, so the layout of that struct is also the file
 * format.
 */
#include "label/Templates.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "codes/Codes.h"
#include "label/Batch.h"
#include "label/Units.h"
#include "support/FileDialogs.h"
#include "support/Paths.h"
#include "toolbox/Files.h"

int currentSel = 0;

namespace {

// Whatever lies beyond this size is not read.
constexpr long kLargestTemplateFile = 4L * 1024 * 1024;
constexpr int kHeadingMax = 254;
constexpr OSType kCreator = FOUR_CHAR_CODE("QVLT");
constexpr OSType kFormatType = FOUR_CHAR_CODE("LATE");

// The fields of a template line after its name; a line that stops early
// keeps the values of the line before.
struct TemplateFields {
  int across = 0, down = 0;
  float width = 0, height = 0, top = 0, unused6 = 0, left = 0, unused8 = 0, hGap = 0, vGap = 0;
  int gutterColumn = 0;
  float gutterWidth = 0;
  // Four characters, as limited by %4s, and the closing zero.
  char word[5] = {};
  int unused14 = 0, unused15 = 0, unused16 = 0, unused17 = 0;
  // Sheet size in millimetres, in force until a line gives its own.
  float sheetWidth = 210, sheetHeight = 298;

  // Scanning ends at the first mismatch. A length without its "mm" is still stored, but the fields
  // after it keep their earlier values.
  void Read(const char* text) {
    std::sscanf(text, "%d,%d,%fmm,%fmm,%fmm,%fmm,%fmm,%fmm,%fmm,%fmm,%d,%fmm,%4s,%d,%d,%d,%d,%fmm,%fmm", &across,
                &down, &width, &height, &top, &unused6, &left, &unused8, &hGap, &vGap, &gutterColumn, &gutterWidth,
                word, &unused14, &unused15, &unused16, &unused17, &sheetWidth, &sheetHeight);
  }
};

// Millimetres to thousandths of 1/720 inch, truncated.
int32_t Thousandths(float mm) {
  // convertFromMeas goes by gMeasType, which must be millimetres here. For 210 mm it gives
  // 5952.7559, which becomes 5952755. The limits below keep the cast to 32 bits defined, even for
  // a value that is not a number.
  const double v = std::trunc(convertFromMeas(double(mm)) * 1000);
  return int32_t(std::fmax(std::fmin(v, 2147483647.0), -2147483648.0));
}

// The unit is switched to millimetres for the conversions and put back at the end, so the user's
// own choice survives.
void Apply(const TemplateFields& f) {
  const int savedUnit = gMeasType;
  gMeasType = kMeasMm;
  // The gutter travels inside the two counts: its column with across, its width with down. The
  // width is in whole units of 1/720 inch, so 10 mm is stored as 283.
  labelBack2.across = QvPackCount(f.across, f.gutterColumn);
  labelBack2.down = QvPackCount(f.down, int(std::trunc(convertFromMeas(double(f.gutterWidth)))));
  labelBack2.labelWidth = Thousandths(f.width);
  labelBack2.labelHeight = Thousandths(f.height);
  labelBack2.topMargin = Thousandths(f.top);
  labelBack2.leftMargin = Thousandths(f.left);
  labelBack2.hGap = Thousandths(f.hGap);
  labelBack2.vGap = Thousandths(f.vGap);
  labelBack2.sheetWidth = Thousandths(f.sheetWidth);
  labelBack2.sheetHeight = Thousandths(f.sheetHeight);
  gMeasType = savedUnit;
}

}  // namespace

int LoadLabelTemplates(char* list, int listSize, const std::string& path) {
  std::string file = path;
  if (file.empty()) {
    char bundle[1024];
    file = std::string(GetFolderLocation2(bundle)) + kTemplateFile;
  }
  std::ifstream in(QvNativePath(file), std::ios::binary);
  if (!in) return -1;
  std::string text;
  text.reserve(4096);
  char c;
  while (in.get(c) && long(text.size()) < kLargestTemplateFile) text += c;

  // The heading line is passed over.
  size_t at = text.find('\n');
  // A heading with no line end within its limit is cut there, and the rest is read as the first
  // template.
  at = at == std::string::npos || at > size_t(kHeadingMax) ? std::min(text.size(), size_t(kHeadingMax)) : at + 1;
  // A list with no closing zero inside listSize counts as full, so nothing is appended.
  size_t used = list && listSize > 0 ? strnlen(list, size_t(listSize)) : 0;
  TemplateFields fields;
  int count = 0;
  while (true) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // Lines without a comma count too, so currentSel is an index of lines after the heading, not
    // of valid templates.
    ++count;
    const size_t comma = line.find(',');
    if (comma != std::string::npos) {
      const std::string name = line.substr(0, comma);
      fields.Read(line.c_str() + comma + 1);
      if (count - 1 == currentSel) Apply(fields);
      char entry[320];
      const int n = std::snprintf(entry, sizeof entry, "%.254s %0.2f x %0.2fmm %d across x %d down\r", name.c_str(),
                                  double(fields.width), double(fields.height), fields.across, fields.down);
      // The strict comparison leaves room for the closing zero. A line that does not fit is
      // skipped, yet a shorter one after it may still go in.
      if (list && n > 0 && used + size_t(n) < size_t(listSize)) {
        std::memcpy(list + used, entry, size_t(n) + 1);
        used += size_t(n);
      }
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return count;
}

// True means that the file could be opened. FSRead sets count to the bytes it really got, and only
// those are copied back, so an empty file changes nothing.
bool QvReadLabelFormat(const std::string& path) {
  short ref = 0;
  if (QvOpenFile(path, 0, 0, fsRdPerm, &ref) != noErr) return false;
  LabelLayout read = labelBack2;
  long count = sizeof read;
  FSRead(ref, &count, &read);
  FSClose(ref);
  if (count > 0) std::memcpy(&labelBack2, &read, size_t(count));
  return true;
}

bool QvWriteLabelFormat(const std::string& path) {
  short ref = 0;
  if (QvBeginReplacement(path, kCreator, kFormatType, false, &ref) != noErr) return false;
  long count = sizeof labelBack2;
  FSWrite(ref, &count, &labelBack2);
  // The commit's result alone decides what the caller is told.
  return QvCommitReplacement(ref) == noErr;
}

void loadSavedFormat() {
  std::string path;
  if (OldFile(&path)) QvReadLabelFormat(path);
}

// A cancelled panel returns 0 without a message; a failed write shows one first.
int saveFormat() {
  char chosen[kQvMaxPath + 1];
  if (SaveFileDialog(nullptr, "Label format", nullptr, chosen) != 0 || !chosen[0]) return 0;
  if (!QvWriteLabelFormat(chosen)) {
    Message(kMsgFileNotCreated);
    return 0;
  }
  return 1;
}

char* GetCurrentTemplate(char* p) { return p; }
