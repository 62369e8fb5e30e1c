// The element alphabet: the width every byte of the element string stands
// for, the bar drops of guard, add-on and postal bars, and the left quiet zone.
#include <algorithm>
#include <cstring>

#include "state/Shared.h"
#include "toolbox/Drawing.h"
#include "codes/Codes.h"

namespace {

// Stands for a byte that draws nothing, such as the carriage return between rows. It is positive
// like a bar's width, so a test for width above 0 is not enough to find a bar; QvLineDarkRuns
// tests for the literal 111 as well, and the two must change together.
constexpr int kNoElement = 111;

struct Width {
  // Positive for a bar, negative for a space: the sign is how readers tell them apart.
  int normal;
  int mini;  // Laetus Mini
};

// Built at compile time. Every byte starts as kNoElement, then the bars and the spaces overwrite
// their own entries.
struct AlphabetTable {
  Width w[256];
  constexpr AlphabetTable() : w() {
    for (auto& x : w) x = {kNoElement, kNoElement};
    // Bars: base byte, width, Laetus Mini width, and whether base + 1 to
    // base + 5 (the bar narrowed by 1 to 5 steps) read as the base.
    struct Bar {
      int base, width, mini, steps;
    };
    constexpr Bar bars[] = {
        {20, 1000, 1000, 0},  {130, 1016, 1016, 5}, {140, 2540, 2540, 5}, {150, 2235, 2235, 5},
        {184, 1000, 1000, 5}, {190, 330, 350, 5},   {196, 660, 650, 5},   {202, 990, 1000, 5},
        {208, 1320, 1320, 5}, {214, 300, 300, 5},   {220, 630, 630, 5},   {227, 690, 690, 4},
        {232, 1020, 1020, 5}, {238, 330, 350, 5},   {254, 990, 1000, 0},
    };
    // The step counts keep the ranges apart: 227 stops at 231 because 232 is the next base, and
    // 254 has no steps because 255 is a space.
    for (const Bar& b : bars)
      for (int k = 0; k <= b.steps; ++k) w[b.base + k] = {b.width, b.mini};
    struct Space {
      int byte, width, mini;
    };
    constexpr Space spaces[] = {
        {32, 1016, 1016},  {128, 1016, 1016}, {41, 300, 300},   {46, 300, 300},   {42, 630, 630},
        {43, 690, 690},    {44, 1020, 1020},  {47, 3000, 3000}, {162, 3000, 3000}, {58, 660, 650},
        {59, 330, 350},    {61, 990, 1000},   {63, 1320, 1320}, {123, 1000, 1000}, {160, 1000, 1000},
        {124, 2000, 2000}, {161, 2000, 2000}, {125, 2235, 2235}, {129, 2540, 2540}, {163, 4000, 4000},
        {255, 4000, 4000},
    };
    // The widths are listed as positive numbers and negated here.
    for (const Space& s : spaces) w[s.byte] = {-s.width, -s.mini};
  }
};

constexpr AlphabetTable kAlphabet;

}  // namespace

// The result depends on the current code and variation1, so the same string measures differently
// after either changes: byte 190 gives 350 for Laetus Mini and 330 otherwise.
int charToWidth(unsigned char c) {
  const Width& x = kAlphabet.w[c];
  return code == kCodeLaetus && variation1 == kVarLaetusMini ? x.mini : x.normal;
}

// A negative cu_len restarts the string at 0. Bytes past kElementSize are dropped silently.
void QvPutElement(unsigned char c) {
  if (cu_len < 0) cu_len = 0;
  if (cu_len < kElementSize) chNum[cu_len++] = c;
}

void QvPutElements(const unsigned char* bytes, int n) {
  for (int i = 0; i < n; ++i) QvPutElement(bytes[i]);
}

// The closing zero is not counted in cu_len. A full buffer gets none, so readers must stop at
// cu_len and not look for the zero.
void QvEndElements() {
  if (cu_len < 0) cu_len = 0;
  if (cu_len < kElementSize) chNum[cu_len] = 0;
}

// How far bar number a, counted from 1 along the row, runs down past the normal bar end. Guard
// bars get half of b in whole numbers, so b = 9 gives 4.
double CheckDrop(int a, int b) {
  double drop = 0;
  const int half = b / 2;
  if (flushBars == 1) {
    switch (code) {
      case kCodeEAN13:
      case kCodeISBN:
      case kCodeISSN:
      case kCodePlusCode:
      case kCodePIP:
        if (variation1 >= 255 && a > 30) break;
        // An EAN-13 row has 30 bars: guards 1 and 2, centre 15 and 16, closing guard 29 and 30.
        // Higher numbers are add-on bars, which the test above leaves at 0 when variation1 is 255
        // or more.
        if (a == 1 || a == 2 || a >= 29) drop = half;
        else if ((a == 15 || a == 16) && !(code == kCodeEAN13 && variation1 == kVarEAN13Peacocks)) drop = half;
        break;
      case kCodeEAN8:
        if (a == 1 || a == 2 || a >= 21 || ((a == 11 || a == 12) && variation1 == 0)) drop = half;
        break;
      case kCodeUPCA:
        if (variation1 >= 255 && a > 28) break;
        // Bars 3 and 4 and bars 27 and 28 belong to the first and last digits, which run down with
        // the guards.
        if (a <= 4 || a == 15 || a == 16 || a >= 27) drop = half;
        break;
      case kCodeUPCE:
        if (variation1 >= 255 && a > 16) break;
        if (a <= 2 || a >= 15) drop = half;
        break;
      case kCodeMS78:
        if (a == 1 || a == 2 || a >= 21) drop = half;
        break;
      case kCodeMotherCare:
        if (a == 1 || a == 2 || a >= 29) drop = half;
        break;
      default:
        break;
    }
  }
  // Postal heights replace the guard result: with multi_line 2 and b = 10, a Postnet bar drops 10.
  if (code == kCodePostnet) drop = double(b) * (3 - multi_line);
  if (code == kCodeRoyalMail) drop = double(b) * (4 - multi_line);
  if (line != 0 && AboveHu == 1) drop -= gline;
  return drop;
}

// Lowers the top of a bar. Add-on bars are those numbered after the main symbol's last, 30 for
// EAN-13 and 17 for UPC-E. For postal codes the factor is one less than in CheckDrop, so both must
// keep the same meaning of multi_line.
int CheckTopDrop(int a, int b) {
  switch (code) {
    case kCodeEAN13:
    case kCodeISBN:
    case kCodeISSN:
    case kCodeUPCA:
    case kCodeMotherCare:
    case kCodePlusCode:
    case kCodePIP:
      return a >= 31 ? b : 0;
    case kCodeUPCE:
      return a >= 18 ? b : 0;
    case kCodeGS1128:
      // Applies to every bar of the coupon, whatever a is: b = 10 gives 13.
      return variation1 == kVarGS1128Coupon ? int(b + 0.3 * b) : 0;
    case kCodePostnet:
      return b * (2 - multi_line);
    case kCodeRoyalMail:
      return b * (3 - multi_line);
    default:
      return 0;
  }
}

bool QvMatrixCode(int type) {
  return type == kCodeDataMatrix || type == kCodeQRCode || type == kCodeAztec || type == kCodeCodeOne ||
         type == kCodeMicroQRCode;
}

bool QvAddOnCode(int type) {
  switch (type) {
    case kCodeEAN13:
    case kCodeISBN:
    case kCodeISSN:
    case kCodeUPCA:
    case kCodeUPCE:
    case kCodeMotherCare:
    case kCodePlusCode:
    case kCodePIP:
      return true;
    default:
      return false;
  }
}

double QvElementScale(int type) {
  switch (type) {
    case kCodeCode128:
    case kCodeGS1128:
      return 2.0;
    case kCodeCode11:
    case kCodePlessey:
    case kCode2Of5:
    case kCodeITFEthelAustin:
    case kCodeCode93:
    case kCodeRoyalMail:
    case kCodePostnet:
    case kCodeFIM:
    case kCodeMSI:
    case kCodeTelepen:
      return 0.5;
    default:
      return 1.0;
  }
}

double QvDrawnElementScale(int type) { return QvElementScale(type) * (type == kCodeCodablockF ? 0.5 : 1.0); }

// Each line is a half-open range whose end is the index of its carriage return. Bytes after the
// last carriage return, such as an unfinished text row, form no line.
std::vector<QvElementLine> QvElementLines() {
  std::vector<QvElementLine> lines;
  const int limit = std::min(cu_len, kElementSize);
  int start = 0;
  for (int i = 0; i < limit; ++i) {
    if (chNum[i] != 13) continue;
    lines.push_back({start, i});
    start = i + 1;
  }
  return lines;
}

int QvRowCodeRowTenths() { return code == kCodeCodablockF ? 10 : 3; }

double QvRowCodeQuietPoints() {
  if (code == kCodeCodablockF) return 0;  // its light zones are beside the rows only
  return (code == kCodePDF417 ? 2 : 1) * 330 * Siz / 100 * 72 / 25400;
}

double QvRowCodeSymbolHeight() {
  // Cut to a whole number before the rows multiply it: Siz 85 gives 8, so 30 rows of 3 tenths make
  // 72 and not 76.5.
  const int textSize = int(Siz * 10 / 100);
  return double(QvElementLines().size()) * QvRowCodeRowTenths() * textSize / 10.0 + 2 * QvRowCodeQuietPoints();
}

// Positions and lengths are in the units of charToWidth, from the line's start. Touching bars
// merge into one run: bytes 59, 190, 196, 59 give a single run at 330 of length 990.
std::vector<QvDarkRun> QvLineDarkRuns(const QvElementLine& line) {
  std::vector<QvDarkRun> runs;
  const int end = std::min(line.end, std::min(cu_len, kElementSize));
  auto dark = [](int w) { return w > 0 && w != 111; };
  long x = 0;
  int i = std::max(0, line.start);
  while (i < end) {
    const int w = charToWidth(chNum[i]);
    if (!dark(w)) {
      // Subtracting a negative width moves x forward; a byte without an element moves nothing.
      if (w < 0) x -= w;
      ++i;
      continue;
    }
    long sum = 0;
    while (i < end && dark(charToWidth(chNum[i]))) sum += charToWidth(chNum[i++]);
    runs.push_back({x, sum});
    x += sum;
  }
  return runs;
}

int QvMatrixQuietZone(int type) {
  if (type == kCodeQRCode) return 4;
  if (type == kCodeMicroQRCode) return 2;
  return 1;
}

// Each byte is one column of four stacked rows, held in the low four bits of its distance from
// 'e'. Three lines whose last one sets only bits 8 and 4 give 4 * 2 + 2 = 10 rows.
void QvMatrixSize(int* columns, int* rows) {
  const std::vector<QvElementLine> lines = QvElementLines();
  *columns = lines.empty() ? 0 : lines[0].end - lines[0].start;
  *rows = 0;
  if (lines.empty()) return;
  // The bits of the last line that any column sets: its lowest set bit is
  // the last row of the symbol (8 is the line's top row).
  int used = 0;
  for (int i = lines.back().start; i < lines.back().end; ++i) used |= (chNum[i] - 'e') & 15;
  int inLast = 0;
  for (int bit = 8, k = 1; bit >= 1; bit >>= 1, ++k)
    if (used & bit) inLast = k;
  *rows = 4 * int(lines.size() - 1) + inLast;
  // Square symbologies: the rows are the columns whatever the light rows.
  if (code == kCodeQRCode || code == kCodeMicroQRCode || code == kCodeAztec) *rows = *columns;
}

// Number of space bytes that open row 0.
static int LeadingSpaceBytes() {
  // Also stops at a carriage return, whose width is the positive kNoElement, so the count never
  // runs into the next row.
  int n = 0;
  while (n < cu_len && n < kElementSize && charToWidth(chNum[n]) < 0) ++n;
  return n;
}

// Offset of the second row if a carriage return closes it, else 0. With returns at 2 and 5 the
// result is 3; with only the one at 2 it is 0.
int QvFullBarRow() {
  const int limit = std::min(cu_len, kElementSize);
  int i = 0;
  while (i < limit && chNum[i] != 13) ++i;
  // A symbol whose bar row was not copied (a low bar height) has only row 0
  // before the text part: that row is walked then.
  int j = i + 1;
  while (j < limit && chNum[j] != 13) ++j;
  return j < limit ? i + 1 : 0;
}

// The margin in element units: the bytes SpaceChar writes, 63, 58 and 59, add up to 1320 + 660 +
// 330 = 2310.
int getLeftMarginEPS() {
  int sum = 0;
  for (int i = 0, n = LeadingSpaceBytes(); i < n; ++i) sum -= charToWidth(chNum[i]);
  return sum;
}

// Covers the same bytes as getLeftMarginEPS, but measured as text by TextWidth, so the two results
// are not in the same unit.
short getLeftMargin() {
  return TextWidth(chNum, 0, short(LeadingSpaceBytes()));
}

// Set by MeasText, which has to run again after the element string changes.
short TElen = 0;

// Measures the whole string as one run of text, the carriage returns and all rows included, with
// the length held within the buffer.
void MeasText() {
  const int n = cu_len < 0 ? 0 : cu_len > kElementSize ? kElementSize : cu_len;
  TElen = TextWidth(chNum, 0, short(n));
}
