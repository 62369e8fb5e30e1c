// Data Matrix ECC 200: the entry, backslash escapes, ASCII encodation, the
// symbol size and the pads.
#include "codes2d/DataMatrix.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "codes2d/DataMatrixInternal.h"
#include "codes2d/Matrix.h"
#include "state/Shared.h"
#include "toolbox/Fonts.h"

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
  bool typed = false;  // a character of the text, not the result of an escape
};

// The most characters a text converts to: each of its characters may
// become three bytes of UTF-8, and an ECI may go in front.
constexpr int kMaxConverted = 3 * kMainCodeSize + 1;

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
      c.typed = true;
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

// The text as it stands, one data byte per character (processTilde 0).
int copyText(const char* text, int length, Converted* out) {
  for (int i = 0; i < length; ++i) out[i] = Converted{static_cast<unsigned char>(text[i]), false, {0, 0, 0}, 0, true};
  return length;
}

// The typed characters of the system's Mac Roman text as a reader reads
// them: ISO 8859-1 (a reader's default) when each has a code there, else
// UTF-8 behind ECI 26, put after the function codewords that must come
// first (FNC1, structured append, reader programming, the macros). Bytes an
// escape gave stay as they are; among UTF-8 those beyond ASCII go behind
// ECI 899 (bytes, not characters) and the typed characters after them
// behind ECI 26 again. A text with an ECI escape of its own keeps its
// characters as typed. Returns the new count (at most three items a
// character of the text: a switch of ECI comes only with an escaped byte,
// which took five).
int asReaderReads(Converted* in, int count) {
  bool wide = false;
  for (int i = 0; i < count; ++i) {
    if (in[i].function && in[i].value == 241) return count;
    const unsigned char typed = static_cast<unsigned char>(in[i].value);
    if (in[i].typed && MacRomanNeedsUtf8(&typed, 1)) wide = true;
  }
  auto eci = [](const char* six) {
    Converted c{241, true, {0, 0, 0}, 0};
    eciCodewords(six, c);
    return c;
  };
  static Converted out[kMaxConverted]{};
  int n = 0, i = 0;
  if (wide) {
    while (i < count && in[i].function && in[i].value != 241) out[n++] = in[i++];
    out[n++] = eci("000026");
  }
  bool bytes = false;  // behind ECI 899
  for (; i < count; ++i) {
    if (wide && !in[i].function && in[i].value >= 0x80 && bytes == in[i].typed) {
      bytes = !in[i].typed;
      out[n++] = eci(bytes ? "000899" : "000026");
    }
    if (!in[i].typed || in[i].value < 0x80) {
      out[n++] = in[i];
      continue;
    }
    unsigned char utf8[3];
    const int k = MacRomanForReader(static_cast<unsigned char>(in[i].value), wide, utf8);
    for (int b = 0; b < k; ++b) out[n++] = Converted{utf8[b], false, {0, 0, 0}, 0, true};
  }
  std::copy(out, out + n, in);
  return n;
}

bool isDigit(const Converted& x) { return !x.function && x.value >= '0' && x.value <= '9'; }
bool isFnc1(const Converted& x) { return x.function && x.value == 232; }

// One ASCII step at in[i]: a digit pair, a function codeword with its
// follow-on codewords, an upper-shifted byte or byte + 1. Returns the
// characters taken (1 or 2).
int asciiStep(const Converted* in, int count, int i, int* codewords, int& n) {
  const Converted& c = in[i];
  if (isDigit(c) && i + 1 < count && isDigit(in[i + 1])) {
    codewords[n++] = 130 + (c.value - '0') * 10 + (in[i + 1].value - '0');
    return 2;
  }
  if (c.function) {
    codewords[n++] = c.value;
    for (int k = 0; k < c.followCount; ++k) codewords[n++] = c.follow[k];
  } else if (c.value >= 128) {
    codewords[n++] = 235;
    codewords[n++] = c.value - 127;
  } else {
    codewords[n++] = c.value + 1;
  }
  return 1;
}

// ASCII encodation; returns the number of codewords.
int encodeAscii(int count, const Converted* in, int* codewords) {
  int n = 0;
  for (int i = 0; i < count;) i += asciiStep(in, count, i, codewords, n);
  return n;
}

// C40 values of the bytes 0 to 127: shift set x 64 + value, shift set 0
// being the basic set (blank, digits, capitals) and 1 to 3 the shift sets.
struct C40Table {
  int codes[128];
  constexpr C40Table() : codes() {
    for (int b = 0; b < 128; ++b) {
      int set = 0, v = 0;
      if (b < 32) set = 1, v = b;
      else if (b == ' ') v = 3;
      else if (b >= '0' && b <= '9') v = 4 + b - '0';
      else if (b >= 'A' && b <= 'Z') v = 14 + b - 'A';
      else if (b <= '/') set = 2, v = b - '!';
      else if (b <= '@') set = 2, v = 15 + b - ':';
      else if (b <= '_') set = 2, v = 22 + b - '[';
      else if (b == '`') set = 3, v = 0;
      else if (b <= 'z') set = 3, v = 1 + b - 'a';
      else set = 3, v = 27 + b - '{';
      codes[b] = set * 64 + v;
    }
  }
};
constexpr C40Table C40Codes;

// The C40 (or, with text, Text) values of a character: 1 to 4 of them, 0
// for a function codeword that neither has (FNC1 is shift 2, 27). Text is
// C40 with the case of the letters swapped.
int c40Values(const Converted& c, bool text, int* v) {
  if (c.function) {
    if (!isFnc1(c)) return 0;
    v[0] = 1;
    v[1] = 27;
    return 2;
  }
  int b = c.value, n = 0;
  if (b >= 128) {  // upper shift
    v[n++] = 1;
    v[n++] = 30;
    b -= 128;
  }
  if (text && ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))) b ^= 0x20;
  const int code = C40Codes.codes[b];
  if (code >= 64) v[n++] = code / 64 - 1;
  v[n++] = code % 64;
  return n;
}

enum Encodation { kAscii = 0, kC40 = 1, kText = 2, kBase256 = 3, kCodewords = 4, kAuto = 5 };

// Codewords a character costs in each encodation, in hundredths, for the
// look-ahead.
bool c40Basic(int b, bool text) {
  return b == ' ' || (b >= '0' && b <= '9') || (text ? b >= 'a' && b <= 'z' : b >= 'A' && b <= 'Z');
}

// Hundredths rounded up to whole codewords.
int whole(int x) { return (x + 99) / 100 * 100; }

int smallest(int a, int b, int c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }

int randomised255(int value, int position) {
  const int r = value + ((149 * position) % 255) + 1;
  return r >= 256 ? r - 256 : r;
}

}  // namespace

int random255(int value, int position) { return randomised255(value, position); }

void copyArray(const int* from, int* to, int count) {
  for (int i = 0; i < count; ++i) to[i] = from[i];
}

int encoding = 0;
int processTilde = 1;
int currentEncoding = 0;
int C49rest = 0;

namespace {

// The encodation that costs least for the characters from start on, by the
// counts of ISO/IEC 16022's look-ahead: per character 0.5 (digit), 1 or 2
// in ASCII; 0.66 (basic), 1.33 (shifted) or 2.66 (128 and above) in C40 and
// Text; 1 in Base256. A function codeword ends the count.
int lookAhead(const Converted* in, int count, int start, int current) {
  int ascii = 0, c40 = 100, text = 100, b256 = 125;
  if (current != kAscii) {
    ascii = 100, c40 = 200, text = 200, b256 = 225;
    if (current == kC40) c40 = 0;
    if (current == kText) text = 0;
    if (current == kBase256) b256 = 0;
  }
  for (int k = start; k < count && !(in[k].function && !isFnc1(in[k])); ++k) {
    const Converted& c = in[k];
    const int b = c.value;
    if (c.function) {  // FNC1: a codeword in ASCII, shift 2 in C40 and Text, none in Base256
      ascii += 100, c40 += 133, text += 133, b256 += 400;
    } else {
      ascii += isDigit(c) ? 50 : b >= 128 ? 200 : 100;
      c40 += b >= 128 ? 266 : c40Basic(b, false) ? 66 : 133;
      text += b >= 128 ? 266 : c40Basic(b, true) ? 66 : 133;
      b256 += 100;
    }
    if (k - start + 1 >= 4) {
      if (ascii + 100 <= smallest(c40, text, b256)) return kAscii;
      if (b256 + 100 <= ascii || b256 + 100 < smallest(ascii, c40, text)) return kBase256;
      if (text + 100 < smallest(ascii, c40, b256)) return kText;
      if (c40 + 100 < smallest(ascii, text, b256)) return kC40;
    }
  }
  ascii = whole(ascii), c40 = whole(c40), text = whole(text), b256 = whole(b256);
  if (ascii <= smallest(c40, text, b256)) return kAscii;
  if (b256 < smallest(ascii, c40, text)) return kBase256;
  if (text < smallest(ascii, c40, b256)) return kText;
  if (c40 <= smallest(ascii, text, b256)) return kC40;
  return kAscii;
}

// Whether a run of the encodation can begin with the character.
bool canStart(int mode, const Converted& c) {
  if (mode == kBase256) return !c.function;
  if (mode == kC40 || mode == kText) return !c.function || isFnc1(c);
  return true;
}

// A C40 or Text run from in[start], latch first: stays while the
// characters have values and (automatic choice) the look-ahead keeps to it
// at every full triple. Three values make two codewords (1600 v1 + 40 v2 +
// v3 + 1); at the end two values left get the pad value 0, and a last
// value of its own sends its characters back to ASCII (they are not
// taken). Unlatches with 254; *unlatched tells whether 254 was the last
// codeword written. Returns the first character not taken; *stop is where
// the run decided to end.
int c40Run(const Converted* in, int count, int start, bool text, bool automatic, int* codewords, int& n, int* stop) {
  static int values[4 * kMaxConverted];
  static unsigned char sizes[kMaxConverted];
  int nv = 0, k = start;
  for (; k < count; ++k) {
    if (automatic && k > start && nv % 3 == 0 && lookAhead(in, count, k, text ? kText : kC40) != (text ? kText : kC40))
      break;
    const int got = c40Values(in[k], text, values + nv);
    if (got == 0) break;
    sizes[k - start] = static_cast<unsigned char>(got);
    nv += got;
  }
  *stop = k;
  C49rest = nv % 3;
  // A value left alone in the last triple: its characters go back to ASCII.
  while (nv % 3 == 1 && k > start) {
    --k;
    nv -= sizes[k - start];
  }
  if (nv % 3 == 2) values[nv++] = 0;  // shift 1 as the pad value
  if (nv == 0) return start;
  codewords[n++] = text ? 239 : 230;
  for (int i = 0; i < nv; i += 3) {
    const int v = 1600 * values[i] + 40 * values[i + 1] + values[i + 2] + 1;
    codewords[n++] = v / 256;
    codewords[n++] = v % 256;
  }
  codewords[n++] = 254;
  return k;
}

// A Base256 run from in[start]: latch 231, the length (one codeword up to
// 249, else two), the bytes; all but the latch randomised by position.
// Stays while the characters are data bytes and (automatic choice) the
// look-ahead keeps to Base256.
int base256Run(const Converted* in, int count, int start, bool automatic, int* codewords, int& n) {
  static int bytes[kMaxConverted];
  int k = start;
  for (; k < count && !in[k].function; ++k) {
    if (automatic && k > start && lookAhead(in, count, k, kBase256) != kBase256) break;
    bytes[k - start] = in[k].value;
  }
  const int length = k - start;
  if (length == 0) return start;
  codewords[n++] = 231;
  const int first = n;
  if (length <= 249) {
    codewords[n++] = length;
  } else {
    codewords[n++] = length / 250 + 249;
    codewords[n++] = length % 250;
  }
  copyArray(bytes, codewords + n, length);
  n += length;
  for (int p = first; p < n; ++p) codewords[p] = randomised255(codewords[p], p + 1);
  return k;
}

// Encodes the converted text in the encodation asked for (kAscii to
// kAuto); *unlatched is true when the last codeword is a C40 or Text
// unlatch that a full symbol can do without.
int encodeData(int mode, int count, const Converted* in, int* codewords, bool* unlatched) {
  int n = 0;
  *unlatched = false;
  if (mode == kCodewords) {  // the bytes are the codewords
    for (int i = 0; i < count; ++i) {
      codewords[n++] = in[i].value;
      for (int k = 0; k < in[i].followCount; ++k) codewords[n++] = in[i].follow[k];
    }
    currentEncoding = kCodewords;
    return n;
  }
  const bool automatic = mode == kAuto;
  int asciiUntil = 0;  // characters a run handed back go in ASCII
  for (int i = 0; i < count;) {
    int want = mode;
    if (i < asciiUntil) want = kAscii;
    else if (automatic) want = isDigit(in[i]) && i + 1 < count && isDigit(in[i + 1]) ? kAscii : lookAhead(in, count, i, kAscii);
    if (want == kAscii || !canStart(want, in[i])) {
      currentEncoding = kAscii;
      i += asciiStep(in, count, i, codewords, n);
      *unlatched = false;
      continue;
    }
    currentEncoding = want;
    int stop = i;
    const int next = want == kBase256 ? base256Run(in, count, i, automatic, codewords, n)
                                      : c40Run(in, count, i, want == kText, automatic, codewords, n, &stop);
    if (want == kBase256) stop = next;
    *unlatched = want != kBase256 && next > i;
    asciiUntil = stop;
    if (next == i) {  // nothing taken: one character in ASCII
      currentEncoding = kAscii;
      i += asciiStep(in, count, i, codewords, n);
      *unlatched = false;
    } else {
      i = next;
    }
  }
  return n;
}

QvDataMatrixSymbol gSymbol;

// The converted text of the symbol being made and its length. The buffers
// of converted characters are value-initialized ({}), so that they are zero
// from the start with no code run before main to clear their 96 KB.
Converted internalCode[kMaxConverted]{};
int globlend = 0;

}  // namespace

namespace {

// Bytes 0 to 255 as data characters (at most kMainCodeSize); their count.
int asCharacters(const int* bytes, int count, Converted* in) {
  if (count > kMainCodeSize) count = kMainCodeSize;
  for (int i = 0; i < count; ++i) in[i] = Converted{bytes[i] & 255, false, {0, 0, 0}, 0};
  return count < 0 ? 0 : count;
}

int encodeBytes(int mode, int count, const int* bytes, int* codewords) {
  static Converted in[kMainCodeSize]{};
  count = asCharacters(bytes, count, in);
  bool unlatched = false;
  return encodeData(mode, count, in, codewords, &unlatched);
}

}  // namespace

int lookAheadTest(const int* bytes, int count, int start, int current) {
  static Converted in[kMainCodeSize]{};
  count = asCharacters(bytes, count, in);
  return lookAhead(in, count, start, current);
}

int encodeC40(int count, const int* bytes, int* codewords, bool text) {
  return encodeBytes(text ? kText : kC40, count, bytes, codewords);
}

int encodeBase256(int count, const int* bytes, int* codewords) { return encodeBytes(kBase256, count, bytes, codewords); }

int encodeAuto(int count, const int* bytes, int* codewords) { return encodeBytes(kAuto, count, bytes, codewords); }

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
  processTilde = 1;
  encoding = kAscii;
  currentEncoding = kAscii;
  C49rest = 0;
  globlend = 0;
  if (name[0] == 0) return 0;
  for (int row = 0; row < kDataMatrixSizes; ++row)
    if (std::strcmp(name, kSizes[row].name) == 0) preferredFormat = row;
  return 0;
}

namespace {

bool gMacRomanText = false;  // the text is the system's: convert its characters

}  // namespace

void doDataMatrixCode(const unsigned char* text) {
  DataMatrixDefaults();
  gMacRomanText = true;
  QvDataMatrixEncode(text);
  gMacRomanText = false;
}

void QvDataMatrixEncode(const unsigned char* text) {
  QvClearElements();
  QvDataMatrixSymbol& s = gSymbol;
  s = QvDataMatrixSymbol();
  const char* t = reinterpret_cast<const char*>(text);
  const int length = int(strnlen(t, kMainCodeSize - 1));
  static int encoded[4 * kMaxConverted];
  globlend = processTilde ? applyTilde(t, length, internalCode) : copyText(t, length, internalCode);
  if (gMacRomanText) globlend = asReaderReads(internalCode, globlend);
  const int count = globlend;
  if (count == 0) {
    QvNoteRefusal("There is no data to encode as Data Matrix; nothing was made.");
    QvReportRefusal();
    return;
  }
  bool unlatched = false;
  const int mode = encoding >= kAscii && encoding <= kAuto ? encoding : kAscii;
  int n = mode == kAscii ? encodeAscii(count, internalCode, encoded)
                         : encodeData(mode, count, internalCode, encoded, &unlatched);
  // A closing unlatch that alone would not fit is left out: the symbol then
  // ends in C40 or Text.
  const int least = unlatched ? n - 1 : n;
  const int asked = preferredFormat;
  int j = asked >= 0 && least <= kSizes[asked].totaldata ? asked : 0;
  while (j < kDataMatrixSizes && least > kSizes[j].totaldata) ++j;
  if (j < kDataMatrixSizes && least < n && kSizes[j].totaldata == least) n = least;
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
