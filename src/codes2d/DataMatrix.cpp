// Data Matrix ECC 200: the entry, backslash escapes, ASCII encodation, the
// symbol size and the pads.
#include "codes2d/DataMatrix.h"

#include <cstdlib>
#include <cstring>

#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "codes2d/DataMatrixInternal.h"
#include "codes2d/Matrix.h"
#include "state/Shared.h"

namespace {

// The symbol attribute table of ECC 200.
const QvDataMatrixSize kSizes[kDataMatrixSizes] = {
    {10, 10, 8, 8, 1, 8, 8, 3, 5, 3, 5, 1, "10X10"},
    {12, 12, 10, 10, 1, 10, 10, 5, 7, 5, 7, 1, "12X12"},
    {14, 14, 12, 12, 1, 12, 12, 8, 10, 8, 10, 1, "14X14"},
    {16, 16, 14, 14, 1, 14, 14, 12, 12, 12, 12, 1, "16X16"},
    {18, 18, 16, 16, 1, 16, 16, 18, 14, 18, 14, 1, "18X18"},
    {20, 20, 18, 18, 1, 18, 18, 22, 18, 22, 18, 1, "20X20"},
    {22, 22, 20, 20, 1, 20, 20, 30, 20, 30, 20, 1, "22X22"},
    {24, 24, 22, 22, 1, 22, 22, 36, 24, 36, 24, 1, "24X24"},
    {26, 26, 24, 24, 1, 24, 24, 44, 28, 44, 28, 1, "26X26"},
    {32, 32, 14, 14, 4, 28, 28, 62, 36, 62, 36, 1, "32X32"},
    {36, 36, 16, 16, 4, 32, 32, 86, 42, 86, 42, 1, "36X36"},
    {40, 40, 18, 18, 4, 36, 36, 114, 48, 114, 48, 1, "40X40"},
    {44, 44, 20, 20, 4, 40, 40, 144, 56, 144, 56, 1, "44X44"},
    {48, 48, 22, 22, 4, 44, 44, 174, 68, 174, 68, 1, "48X48"},
    {52, 52, 24, 24, 4, 48, 48, 204, 84, 102, 42, 2, "52X52"},
    {64, 64, 14, 14, 16, 56, 56, 280, 112, 140, 56, 2, "64X64"},
    {72, 72, 16, 16, 16, 64, 64, 368, 144, 92, 36, 4, "72X72"},
    {80, 80, 18, 18, 16, 72, 72, 456, 192, 114, 48, 4, "80X80"},
    {88, 88, 20, 20, 16, 80, 80, 576, 224, 144, 56, 4, "88X88"},
    {96, 96, 22, 22, 16, 88, 88, 696, 272, 174, 68, 4, "96X96"},
    {104, 104, 24, 24, 16, 96, 96, 816, 336, 136, 56, 6, "104X104"},
    {120, 120, 18, 18, 36, 108, 108, 1050, 408, 175, 68, 6, "120X120"},
    {132, 132, 20, 20, 36, 120, 120, 1304, 496, 163, 62, 8, "132X132"},
    {144, 144, 22, 22, 36, 132, 132, 1558, 620, 156, 62, 10, "144X144"},
    {8, 18, 6, 16, 1, 6, 16, 5, 7, 5, 7, 1, "8X18"},
    {8, 32, 6, 14, 2, 6, 28, 10, 11, 10, 11, 1, "8X32"},
    {12, 26, 10, 24, 1, 10, 24, 16, 14, 16, 14, 1, "12X26"},
    {12, 36, 10, 16, 2, 10, 32, 22, 18, 22, 18, 1, "12X36"},
    {16, 36, 14, 16, 2, 14, 32, 32, 24, 32, 24, 1, "16X36"},
    {16, 48, 14, 22, 2, 14, 44, 49, 28, 49, 28, 1, "16X48"},
};

constexpr int kMaxData = 1558;  // the 144 x 144 symbol

// A converted character: a data byte, or a codeword of its own that an
// escape asked for (FNC1, structured append, reader programming, the macros,
// ECI) with the codewords that follow it. Keeping the two apart means that a
// typed character never turns into a function codeword.
struct Converted {
  int value;
  bool function;
  unsigned char follow[3];
  int followCount;
};

bool charactersAt(const char* s, int count) {
  for (int i = 0; i < count; ++i)
    if (s[i] == 0) return false;
  return true;
}

// The ECI number's codewords; false for a number that has none.
bool eciCodewords(const char* six, Converted& c) {
  char text[7];
  std::memcpy(text, six, 6);
  text[6] = 0;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || v < 0) return false;
  if (v <= 126) {
    c.follow[0] = static_cast<unsigned char>(int(v) + 1);
    c.followCount = 1;
  } else if (v >= 127 && v <= 16382) {
    const int n = int(v) - 127;
    c.follow[0] = static_cast<unsigned char>(n / 254 + 128);
    c.follow[1] = static_cast<unsigned char>(n % 254 + 1);
    c.followCount = 2;
  } else if (v >= 16383) {
    const int n = int(v) - 16383;
    c.follow[0] = static_cast<unsigned char>(n / 64516 + 192);
    c.follow[1] = static_cast<unsigned char>((n / 254) % 254 + 1);
    c.follow[2] = static_cast<unsigned char>(n % 254 + 1);
    c.followCount = 3;
  } else {
    c.followCount = 0;  // between 126 and 127: no ECI
    return true;
  }
  return true;
}

// The text with its backslash escapes converted; returns the count.
int applyTilde(const char* text, int length, Converted* out) {
  int n = 0;
  for (int i = 0; i < length;) {
    Converted c{static_cast<unsigned char>(text[i]), false, {0, 0, 0}, 0};
    if (text[i] != '\\') {
      out[n++] = c;
      ++i;
      continue;
    }
    if (i + 1 >= length) break;  // a backslash at the end is dropped
    const char e = text[i + 1];
    const char* rest = text + i + 2;
    const int left = length - i - 2;
    int used = 2;
    bool made = true;
    if (e == '@' || (e >= 'A' && e <= 'Z')) {
      c.value = e - 64;
    } else if (e == '\\') {
      c.value = '\\';
    } else if (e == '1') {
      if (n == 0 || n == 1 || n == 4 || n == 5) {
        c.value = 232;
        c.function = true;
      } else {
        c.value = 29;
      }
    } else if (e == '2' && left >= 3 && charactersAt(rest, 3)) {
      c.value = 233;
      c.function = true;
      for (int k = 0; k < 3; ++k) c.follow[k] = static_cast<unsigned char>(rest[k]);
      c.followCount = 3;
      used = 5;
    } else if ((e == '3' || e == '5' || e == '6') && n == 0) {
      c.value = e == '3' ? 234 : e == '5' ? 236 : 237;
      c.function = true;
    } else if (e == '7' && left >= 6 && charactersAt(rest, 6) && eciCodewords(rest, c)) {
      used = 8;
      if (c.followCount == 0) {  // consumed, converts to nothing
        i += used;
        continue;
      }
      c.value = 241;
      c.function = true;
    } else if (e == 'd' && left >= 3 && charactersAt(rest, 3)) {
      int v = 0;
      for (int k = 0; k < 3; ++k) v = v * 10 + (rest[k] >= '0' && rest[k] <= '9' ? rest[k] - '0' : 0);
      c.value = v > 255 ? 255 : v;
      used = 5;
    } else {
      made = false;
      used = 1;  // the backslash is dropped, the next character read as usual
    }
    if (made) out[n++] = c;
    i += used;
  }
  return n;
}

// ASCII encodation; returns the number of codewords.
int encodeAscii(int count, const Converted* in, int* codewords) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const Converted& c = in[i];
    auto isDigit = [](const Converted& x) { return !x.function && x.value >= '0' && x.value <= '9'; };
    if (isDigit(c) && i + 1 < count && isDigit(in[i + 1])) {
      codewords[n++] = 130 + (c.value - '0') * 10 + (in[i + 1].value - '0');
      ++i;
    } else if (c.function) {
      codewords[n++] = c.value;
      for (int k = 0; k < c.followCount; ++k) codewords[n++] = c.follow[k];
    } else if (c.value >= 128) {
      codewords[n++] = 235;
      codewords[n++] = c.value - 127;
    } else {
      codewords[n++] = c.value + 1;
    }
  }
  return n;
}

QvDataMatrixSymbol gSymbol;

}  // namespace

const QvDataMatrixSize& QvDataMatrixSizeRow(int row) { return kSizes[row < 0 || row >= kDataMatrixSizes ? 0 : row]; }

const QvDataMatrixSymbol& QvDataMatrixLast() { return gSymbol; }

int random253(int pad, int position) {
  int r = pad + ((149 * position) % 253) + 1;
  if (r > 254) r -= 254;
  return r;
}

int DataMatrixDefaults() {
  char name[kAddCodeSize + 1];
  int n = int(strnlen(chAddCode, kAddCodeSize));
  if (len2 >= 0 && len2 < n) n = len2;
  std::memcpy(name, chAddCode, size_t(n));
  name[n] = 0;
  if (n > 0 && name[n - 1] == '\r') name[n - 1] = 0;
  preferredFormat = -1;
  if (name[0] == 0) return 0;
  for (int row = 0; row < kDataMatrixSizes; ++row)
    if (std::strcmp(name, kSizes[row].name) == 0) preferredFormat = row;
  return 0;
}

void doDataMatrixCode(const unsigned char* text) {
  QvClearElements();
  QvDataMatrixSymbol& s = gSymbol;
  s = QvDataMatrixSymbol();
  DataMatrixDefaults();
  const char* t = reinterpret_cast<const char*>(text);
  const int length = int(strnlen(t, kMainCodeSize - 1));
  static Converted converted[kMainCodeSize];
  static int encoded[4 * kMainCodeSize];
  const int count = applyTilde(t, length, converted);
  if (count == 0) {
    QvNoteRefusal("There is no data to encode as Data Matrix; nothing was made.");
    QvReportRefusal();
    return;
  }
  const int n = encodeAscii(count, converted, encoded);
  const int asked = preferredFormat;
  int j = asked >= 0 && n <= kSizes[asked].totaldata ? asked : 0;
  while (j < kDataMatrixSizes && n > kSizes[j].totaldata) ++j;
  if (j == kDataMatrixSizes) {
    QvNoteRefusal("The data needs %d codewords; the largest Data Matrix symbol (144X144) holds %d. Nothing was made.",
                  n, kMaxData);
    QvReportRefusal();
    return;
  }
  const QvDataMatrixSize& size = kSizes[j];
  s.size = j;
  s.dataCount = n;
  if (n < size.totaldata) encoded[n] = 129;
  for (int p = n + 2; p <= size.totaldata; ++p) encoded[p - 1] = random253(129, p);
  QvDataMatrixWrite(size, encoded, s);
  if (asked >= 0 && asked != j) Message(kMsgDataMatrixSizeTooSmall);
}
