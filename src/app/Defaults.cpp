// The defaults file and custom code-type files: writing the current settings
// as 65 terminated text fields and reading them back. A file is read whole
// into a list of fields first and applied only when every field is there and
// well formed, so a damaged file leaves the settings as they were.
#include "app/Defaults.h"


#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/ScriptStrings.h"
#include "state/Shared.h"
#include "codes/Codes.h"
#include "label/NumberEntry.h"
#include "support/Paths.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/Menus.h"
#include "toolbox/Numbers.h"
#include "ui/Canvas.h"
#include "ui/Settings.h"

// ---------------------------------------------------------------------------
// Paths.

namespace {

// One name of a colon path as a POSIX file name: UTF-8, '/' shown as ':'.
std::string posixName(const std::string& macName) {
  std::string name = MacRomanToUtf8(macName.c_str());
  for (char& c : name) {
    if (c == '/') c = ':';
  }
  return name;
}

}  // namespace

std::string QvUserFolderPath(const char* relativeName) {
  char path[kQvMaxPath + 1];
  return QvNativePath(GetUserFolder(path, relativeName));
}

std::string QvDefaultsFilePath() { return QvUserFolderPath("Library:Preferences:quorvel6e.def"); }

std::string QvCustomCodePath(const char* name) {
  // The name is one file name, whatever characters it holds.
  return QvUserFolderPath("Library:Preferences:Custom") + "/" + posixName(name);
}

// ---------------------------------------------------------------------------
// Writing.

namespace {

// The range of every number field: what the settings window, the menus and
// the scripts can store, and no more than the drawing arithmetic holds (a
// frame line of 40000 points overflows it). A field out of its range marks
// the file as damaged, so the writer keeps every field within it.
struct FieldRange {
  int field, low, high;
};
constexpr FieldRange kFieldRanges[] = {
    {1, 0, 255},                      // length of the name
    {3, 0, kCodeCount - 1},           // code
    {4, 0, 999},                      // variation1
    {5, 0, 1},                        // non_drawn
    {6, kOutPict, kOutPdfConverted},  // tool
    {7, kPostEps, kPostPjl},          // purePost
    {8, 0, 4},                        // human
    {9, 0, 1},                        // showSpecs
    {10, 0, 1},                       // flushBars
    {11, 0, 2},                       // Hgauge
    {12, kToClipboard, kToFileAlt},   // outToFile
    {13, 0, 1},                       // chSpace
    {14, -1, 5},                      // ratio
    {15, 0, 1000},                    // Siz, whole percent
    {16, 0, 999},                     // Hei, whole millimetres
    {17, 0, 5},                       // BW step
    {18, -1000, 1000},                // black2 (a script takes any whole number)
    {19, -1000, 1000},                // yellow2
    {20, -1000, 1000},                // cyan2
    {21, -1000, 1000},                // magenta2
    {22, -999, 999},                  // BWidthRed, micrometres
    {23, 0, 1},                       // showDia
    {24, 0, 1},                       // textAsFont
    {25, 0, 1},                       // cutMarks
    {26, 0, 1},                       // transpar_ent
    {27, 0, 1},                       // non_light
    {28, 0, 50},                      // insetAmount, points
    {29, 0, 9999},                    // grip
    {30, 0, kMainCodeSize - 1},       // length of the code text
    {32, 0, 1},                       // nCheck
    {33, 0, 999},                     // customTeSize, points
    {34, 0, 1},                       // appID
    {36, 0, 1},                       // fileTyp
    {37, 0, 1000},                    // line, points
    {38, 0, 1},                       // AboveHu
    {39, 0, kAddCodeSize - 1},        // length of the add-on text
    {41, 0, 255},                     // length of the font name and its length byte
    {43, 0, 1},                       // smallFirstChar
    {44, 0, 7},                       // lMode
    {45, 0, 999},                     // cuHei, whole millimetres
    {46, 0, 10000},                   // cLength, millimetres
    {47, 0, 1},                       // drawExtraText
    {48, 0, 99},                      // hundredths of Hei
    {49, 0, 99},                      // hundredths of cuHei
    {50, 0, 99},                      // hundredths of Siz
    {51, 0, 3},                       // strip_extra
    {52, -1000000, 1000000},          // gBaseAdjust, ten-thousandths of a point
    {53, 0, 50},                      // extraMargin, points
    {54, 0, 1},                       // para
    {55, 0, 1},                       // end_bars
    {56, -1000000, 1000000},          // gTrackAdjust, ten-thousandths
    {57, 0, 2},                       // hMode
    {58, 0, 7},                       // spec
    {59, 0, 1},                       // features
    {60, 0, 1},                       // iLock
    {61, 0, 1},                       // iBrow
    {62, 0, 2},                       // HaTex
    {63, 0, 999},                     // extrablocks, modules
    {64, 0, 1},                       // attTop
    {65, 0, 1},                       // overPrint
};

// The output flavours `ill` (field 35) takes.
constexpr int kFlavourField = 35;
bool knownFlavour(int v) {
  for (int known : {kIllPlainText, kIllAi1, kIllType3, kIllIndigo, kIllAi88, kIllAi3, kIllAi5, kIllPdf, kIllUnicodeText})
    if (v == known) return true;
  return false;
}

constexpr char kEnd[] = "<end>\n";
constexpr size_t kEndLength = sizeof kEnd - 1;

int clampToInt(double v) {
  if (!(v > INT_MIN)) return v != v ? 0 : INT_MIN;  // NaN reads as 0
  if (!(v < INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

// The fields in their order, each number kept within its field's range: a
// value the reader would refuse (a measured bar width reduction of -7000,
// say) would cost every setting of the file at the next start.
struct FieldWriter {
  std::string out;
  int field = 0;

  void number(long long n) {
    ++field;
    for (const FieldRange& r : kFieldRanges)
      if (r.field == field) n = std::clamp<long long>(n, r.low, r.high);
    if (field == kFlavourField && !knownFlavour(static_cast<int>(n))) n = kIllAi88;
    out += std::to_string(n);
    out += kEnd;
  }
  void text(const char* text, size_t length) {
    ++field;
    out.append(text, length);
    out += kEnd;
  }
};

// Whether the reader takes the text whole (below, with the reader).
bool readable(const std::string& data);

// The whole text goes to a new file beside path (native), which then
// replaces path; a missing settings folder is made. A file that holds the
// text already is left as it is: a run that changed no setting writes
// nothing, and the file keeps its time.
bool replaceFile(const std::string& path, const std::string& contents) {
  std::string held;
  if (QvReadRegularFile(path, &held) && held == contents) return true;
  short file = 0;
  if (QvBeginReplacement(QvMacRomanName(path), FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("TEXT"), true, &file) != noErr)
    return false;
  long count = static_cast<long>(contents.size());
  FSWrite(file, &count, contents.data());
  return QvCommitReplacement(file) == noErr;
}

}  // namespace

int SetAsDefault(const char* path, const char* name, int) {
  if (Siz < 10 && labelBack.labelHeight != 0) Siz = 100;
  if (hMode > 0) hMode = 0;

  // The entry fields' texts, as long as the code texts can be.
  std::string codeText = QvMainFieldText(kFieldCode);
  if (codeText.size() > static_cast<size_t>(kMainCodeSize - 1)) codeText.resize(kMainCodeSize - 1);
  std::string addOnText = QvMainFieldText(kFieldAddOn);
  if (addOnText.size() > static_cast<size_t>(kAddCodeSize - 1)) addOnText.resize(kAddCodeSize - 1);
  const int fontLength = fontBelow[0] > 254 ? 254 : fontBelow[0];

  FieldWriter w;
  w.number(static_cast<long long>(std::strlen(name)));
  w.text(name, std::strlen(name));
  w.number(code);
  w.number(variation1);
  w.number(non_drawn);
  w.number(tool);
  w.number(purePost);
  w.number(human);
  w.number(showSpecs);
  w.number(flushBars);
  w.number(Hgauge);
  w.number(outToFile);
  w.number(chSpace);
  w.number(ratio);
  w.number(clampToInt(Siz));  // 15
  w.number(clampToInt(Hei));
  w.number(BW);
  w.number(black2);
  w.number(yellow2);
  w.number(cyan2);  // 20
  w.number(magenta2);
  w.number(BWidthRed);
  w.number(showDia);
  w.number(textAsFont);
  w.number(cutMarks);  // 25
  w.number(transpar_ent);
  w.number(non_light);
  w.number(insetAmount);
  w.number(grip);
  w.number(static_cast<long long>(codeText.size()));  // 30
  w.text(codeText.data(), codeText.size());
  w.number(nCheck);
  w.number(customTeSize);
  w.number(appID);
  w.number(ill);  // 35
  w.number(fileTyp);
  w.number(clampToInt(line));
  w.number(AboveHu);
  w.number(static_cast<long long>(addOnText.size()));
  w.text(addOnText.data(), addOnText.size());  // 40
  w.number(fontLength > 0 ? fontLength + 1 : 0);
  w.text(reinterpret_cast<const char*>(fontBelow + 1), fontLength);
  w.number(smallFirstChar);
  w.number(lMode);
  w.number(clampToInt(cuHei));  // 45
  w.number(cLength);
  w.number(drawExtraText);
  w.number(QvKeptHundredths(Hei));
  w.number(QvKeptHundredths(cuHei));
  w.number(QvKeptHundredths(Siz));  // 50
  w.number(strip_extra);
  w.number(clampToInt(gBaseAdjust * 10000));
  w.number(extraMargin);
  w.number(para);
  w.number(end_bars);  // 55
  w.number(clampToInt(gTrackAdjust * 10000));
  w.number(hMode);
  w.number(spec);
  w.number(features);
  w.number(iLock);  // 60
  w.number(iBrow);
  w.number(HaTex);
  w.number(extrablocks);
  w.number(attTop);
  w.number(overPrint);  // 65

  // Never a file that the next start would refuse as damaged.
  if (!readable(w.out) || !replaceFile(path, w.out)) {
    Message(kMsgDefaultsNotSaved);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Reading.

namespace {

struct Field {
  int number = 0;
  std::string text;
};

bool isTextField(int n) { return n == 2 || n == 31 || n == 40 || n == 42; }

// A number field as the writer writes it: leading blanks, a sign, digits.
bool readNumber(const std::string& s, int* out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    if (v > INT_MAX + 1LL) return false;
  }
  v = negative ? -v : v;
  if (v > INT_MAX || v < INT_MIN) return false;
  *out = static_cast<int>(v);
  return true;
}

// Splits the file into its 65 fields (index 1 to 65). A text field whose
// length an earlier field gives is taken by that length when the terminator
// follows there, so a text may itself hold the terminator.
bool splitFields(const std::string& data, Field* f) {
  size_t pos = 0;
  for (int n = 1; n <= kDefaultsFieldCount; ++n) {
    if (isTextField(n)) {
      const int known = n == 2 ? f[1].number : n == 31 ? f[30].number : n == 40 ? f[39].number : f[41].number - 1;
      if (known >= 0 && pos + known + kEndLength <= data.size() &&
          data.compare(pos + known, kEndLength, kEnd) == 0) {
        f[n].text = data.substr(pos, known);
        pos += known + kEndLength;
        continue;
      }
    }
    const size_t end = data.find(kEnd, pos);
    if (end == std::string::npos) return false;
    f[n].text = data.substr(pos, end - pos);
    pos = end + kEndLength;
    if (!isTextField(n) && !readNumber(f[n].text, &f[n].number)) return false;
  }
  return true;
}

// What the fields may hold for the settings to take them. The bar height
// (fields 16 and 48) is one the settings keep: a file that holds none
// (written before heights below 0.01 mm were refused) would draw every code
// without bars.
bool fieldsFit(const Field* f) {
  for (const FieldRange& r : kFieldRanges)
    if (f[r.field].number < r.low || f[r.field].number > r.high) return false;
  if (!QvBarHeightKept(f[16].number + f[48].number / 100.0)) return false;
  const int len1Read = f[30].number, len2Read = f[39].number, fontRead = f[41].number;
  return knownFlavour(f[35].number) && static_cast<size_t>(len1Read) <= f[31].text.size() &&
         static_cast<size_t>(len2Read) <= f[40].text.size() &&
         (fontRead <= 1 || f[42].text.size() >= static_cast<size_t>(fontRead - 1));
}

bool readable(const std::string& data) {
  Field fields[kDefaultsFieldCount + 1];
  return splitFields(data, fields) && fieldsFit(fields);
}

// A size or height in the field with two decimals.
void showNumber(int field, double value) {
  char text[64];
  QvFormatFixed(text, sizeof text, value, 2);
  QvSetMainFieldText(field, text);
}

void applyFields(const Field* f, int custom) {
  code = f[3].number;
  variation1 = f[4].number;
  if (custom) {
    insertTEF(f[2].text.c_str());
    QvSetMainFieldText(kFieldType, TeF);
  } else {
    GetCodeText();
  }
  non_drawn = f[5].number;
  tool = f[6].number;
  purePost = f[7].number;
  human = f[8].number;
  showSpecs = f[9].number;
  flushBars = f[10].number;
  Hgauge = f[11].number;
  outToFile = f[12].number;
  chSpace = f[13].number;
  ratio = f[14].number;
  Siz = f[15].number;
  Hei = f[16].number;
  BW = f[17].number;  // the step as stored
  black2 = f[18].number;
  yellow2 = f[19].number;
  cyan2 = f[20].number;
  magenta2 = f[21].number;
  setColourItems(0);  // the colour fields show the colours read
  BWidthRed = f[22].number;
  char bwr[16];
  std::snprintf(bwr, sizeof bwr, "%i", BWidthRed);
  QvSetMainFieldText(kFieldBWR, bwr);
  showDia = f[23].number;
  textAsFont = f[24].number;
  cutMarks = f[25].number;
  transpar_ent = f[26].number;
  non_light = f[27].number;
  insetAmount = f[28].number;
  grip = f[29].number;
  len1 = f[30].number;
  if (len1 > 0) QvSetMainFieldText(kFieldCode, f[31].text.substr(0, len1).c_str());
  nCheck = f[32].number;
  if (!custom) GetCodeActualText();
  customTeSize = f[33].number;
  appID = f[34].number;
  CheckMenuItem(menu3, 3, Boolean(appID != 0));
  ill = f[35].number;
  fileTyp = f[36].number;
  CheckMenuItem(menu3, 6, Boolean(fileTyp == 0));
  line = gline = f[37].number;
  // Both line-width fields, the options panel's and its mirror on the colour panel.
  char lineText[16];
  std::snprintf(lineText, sizeof lineText, "%d", f[37].number);
  QvSetFieldText(TEBack3[1], lineText);
  QvSetFieldText(TELine, lineText);
  AboveHu = f[38].number;
  len2 = f[39].number;
  if (len2 > 0) QvSetMainFieldText(kFieldAddOn, f[40].text.substr(0, len2).c_str());
  const int fontLength = f[41].number > 1 ? f[41].number - 1 : 0;
  std::memcpy(fontBelow + 1, f[42].text.data(), fontLength);
  fontBelow[0] = static_cast<unsigned char>(fontLength);
  fontBelow[fontLength + 1] = 0;
  smallFirstChar = f[43].number;
  lMode = f[44].number;
  cuHei = f[45].number;
  cLength = f[46].number;
  drawExtraText = f[47].number;
  Hei += f[48].number / 100.0;
  cuHei += f[49].number / 100.0;
  Siz += f[50].number / 100.0;
  strip_extra = f[51].number;
  gBaseAdjust = f[52].number / 10000.0;
  extraMargin = f[53].number;
  para = f[54].number;
  end_bars = f[55].number;
  gTrackAdjust = f[56].number / 10000.0;
  hMode = f[57].number;
  spec = f[58].number;
  QvShowSizeAndHeight();
  features = f[59].number;
  CheckMenuItem(menu3, 10, Boolean(features != 0));
  iLock = f[60].number;
  iBrow = f[61].number;
  HaTex = f[62].number;
  extrablocks = f[63].number;
  attTop = f[64].number;
  overPrint = f[65].number;
}

}  // namespace

void QvShowSizeAndHeight() {
  if (spec & 2) showNumber(kFieldSize, Siz / 25.4);
  else if (lMode & 1) showNumber(kFieldSize, cLength);
  else if (lMode & 2) showNumber(kFieldSize, cLength * 25.4);
  else showNumber(kFieldSize, Siz);
  showNumber(kFieldHeight, hMode == 2 ? Hei / 25.4 : Hei);
}

int GetTheDefault(const char* path, char* nameOut, int custom) {
  // Only a regular file is read (a FIFO would wait for a writer); anything
  // else of that name counts as a damaged file.
  std::string data;
  if (!QvReadRegularFileStart(path, size_t(kDefaultsReadLimit), &data)) {
    if (errno != EINVAL) return kDefaultsMissing;
    Message(kMsgDefaultsDamaged);
    return kDefaultsDamaged;
  }

  Field fields[kDefaultsFieldCount + 1];
  if (!splitFields(data, fields) || !fieldsFit(fields)) {
    Message(kMsgDefaultsDamaged);
    return kDefaultsDamaged;
  }
  if (nameOut) std::snprintf(nameOut, 256, "%s", fields[2].text.c_str());
  applyFields(fields, custom);
  // The settings window shows the new values once it is drawn again.
  WpInvalRect();
  return kDefaultsRead;
}
