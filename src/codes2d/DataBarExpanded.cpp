// GS1 DataBar Expanded and Expanded stacked: the element string compacted
// into a bit field (an encodation method for the leading identifiers, then
// numeric, alphanumeric and ISO 646 sub-modes, then padding), cut into
// 12-bit symbol characters, paired around finders and laid out in rows.
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "codes2d/DataBar.h"
#include "state/Shared.h"

namespace {

// Segments per row of the symbol being made: the size rule keeps the last
// row from holding a single character.
int rowWidth = 22;

constexpr int kMostBits = 252;  // 21 data characters
constexpr int kBufferBits = 1184;

enum Mode { kNumeric = 1, kAlnum = 2, kIso = 3, kFinished = 5 };

// Character classes: numeric (1), FNC1 (2), alphanumeric (4), ISO 646 (8).
int classOf(unsigned char c) {
  if (c == '#') return 15;
  if (c >= '0' && c <= '9') return 13;
  if ((c >= 'A' && c <= 'Z') || std::strchr("*,-./^", c)) return c ? 12 : 0;
  if ((c >= 'a' && c <= 'z') || std::strchr(" !\"%&'()+:;<=>?_", c)) return c ? 8 : 0;
  return 0;
}
bool isNumeric(unsigned char c) { return classOf(c) & 1; }
bool isAlnum(unsigned char c) { return classOf(c) & 4; }

struct Encoder {
  const char* t = "";
  int n = 0;
  int p = 0;
  unsigned char bits[kBufferBits / 8] = {};
  int count = 0;
  bool overflow = false;

  void put(int width, int value) {
    if (width < 0 || width > 16 || count + width > kBufferBits) {
      overflow = true;
      return;
    }
    for (int i = width - 1; i >= 0; --i) {
      const int bit = (value >> i) & 1;
      unsigned char& b = bits[count / 8];
      const unsigned char mask = static_cast<unsigned char>(0x80 >> (count % 8));
      b = static_cast<unsigned char>(bit ? b | mask : b & ~mask);
      ++count;
    }
  }
  // Data symbol characters that hold the bits so far; 0 when none do.
  int size() const {
    if (count > kMostBits) return 0;
    int c = (count + 11) / 12;
    if (c < 3) c = 3;
    if (rowWidth > 0 && (c + 1) % rowWidth == 1) ++c;
    return c;
  }
  int unused() const { return size() ? 12 * size() - count : -1; }
  int digit(int i) const { return t[i] - '0'; }
  int number(int at, int digits) const {
    int v = 0;
    for (int i = 0; i < digits; ++i) v = v * 10 + digit(at + i);
    return v;
  }
  // Twelve digits as four groups of three in 10 bits each.
  void cnv12(int at) {
    for (int i = 0; i < 4; ++i) put(10, number(at + 3 * i, 3));
  }
  int value(unsigned char c) const { return c == '#' ? 10 : c - '0'; }

  // The encodation method of the leading identifiers; returns the position
  // where general-purpose compaction starts.
  int methods() {
    const bool gtin = n > 15 && t[0] == '0' && t[1] == '1';
    if (!gtin) {
      put(4, 0);
      return 0;
    }
    const bool nine = t[2] == '9';
    auto at = [&](int i, const char* s) { return std::strncmp(t + i, s, std::strlen(s)) == 0; };
    const int weight = n >= 26 ? number(20, 6) : -1;
    if (nine && n == 26 && at(16, "3103") && weight <= 32767) {
      put(4, 4);
      cnv12(3);
      put(15, weight);
      return 26;
    }
    if (nine && n == 26 && at(16, "3202") && weight <= 9999) {
      put(4, 5);
      cnv12(3);
      put(15, weight);
      return 26;
    }
    if (nine && n == 26 && at(16, "3203") && weight <= 22767) {
      put(4, 5);
      cnv12(3);
      put(15, weight + 10000);
      return 26;
    }
    if (nine && n > 20 && at(16, "392") && t[19] >= '0' && t[19] <= '3') {
      put(7, 0x30);
      cnv12(3);
      put(2, digit(19));
      return 20;
    }
    if (nine && n > 23 && at(16, "393") && t[19] >= '0' && t[19] <= '3') {
      put(7, 0x34);
      cnv12(3);
      put(2, digit(19));
      put(10, number(20, 3));
      return 23;
    }
    const bool w310 = at(16, "310"), w320 = at(16, "320");
    if (nine && (w310 || w320) && weight >= 0 && weight <= 99999) {
      const bool dated = n == 34 && t[26] == '1' && std::strchr("1357", t[27]) && t[27];
      if (n == 26 || dated) {
        put(7, 0x38 + (dated ? t[27] - '1' : 0) + (w320 ? 1 : 0));
        cnv12(3);
        const int w = digit(19) * 100000 + weight;
        put(4, w >> 16);  // 20 bits
        put(16, w & 0xFFFF);
        put(16, dated ? (number(28, 2) * 384 + (number(30, 2) - 1) * 32 + number(32, 2)) & 0xFFFF : 38400);
        return n;
      }
    }
    put(3, 4);
    put(4, digit(2));
    cnv12(3);
    return 16;
  }

  Mode numeric() {
    if (p >= n) {
      const int u = unused();
      put(u >= 0 && u < 4 ? u : 4, 0);
      return kFinished;
    }
    const unsigned char c = t[p];
    if (isNumeric(c) && (p + 1 < n || c == '#')) {
      const unsigned char d = p + 1 < n ? t[p + 1] : 0;
      if (d && isNumeric(d) && !(c == '#' && d == '#')) {
        put(7, 11 * value(c) + value(d) + 8);
        p += 2;
        return kNumeric;
      }
      put(4, 0);
      return kAlnum;
    }
    if (c >= '0' && c <= '9') {  // a single final digit
      const int u = unused();
      if (u >= 4 && u <= 6) {
        put(4, digit(p) + 1);
        put(u - 4, 0);
      } else {
        put(7, 11 * digit(p) + 10 + 8);
        const int rest = unused();
        put(rest >= 0 && rest <= 4 ? rest : 4, 0);
      }
      ++p;
      return kFinished;
    }
    put(4, 0);
    return kAlnum;
  }

  // A digit (5 bits, staying in the mode) or FNC1 (01111, back to numeric),
  // the same in the alphanumeric and ISO 646 modes.
  Mode digitOrFnc1(unsigned char c, Mode mode) {
    if (c == '#') {
      put(5, 15);
      return kNumeric;
    }
    put(5, c - '0' + 5);
    return mode;
  }

  Mode alnum() {
    if (p >= n) return kFinished;
    const unsigned char c = t[p];
    if (!isAlnum(c)) {
      put(5, 4);
      return kIso;
    }
    if (c >= '0' && c <= '9' && !(p + 1 < n && t[p + 1] == '#') && numericRunAhead(6, 4)) {
      put(3, 0);
      return kNumeric;
    }
    ++p;
    if (c == '#' || (c >= '0' && c <= '9')) return digitOrFnc1(c, kAlnum);
    if (c >= 'A' && c <= 'Z') put(6, c - 'A' + 32);
    else {
      const char* s = std::strchr("*,-./^", c);
      put(6, 58 + int(s - "*,-./^"));
      if (c == '^') return kNumeric;
    }
    return kAlnum;
  }

  // True when the next `whole` characters are numeric, or the data ends
  // after at least `least` numeric ones.
  bool numericRunAhead(int whole, int least) const {
    int k = 0;
    while (k < whole && p + k < n && isNumeric(t[p + k])) ++k;
    return k == whole || (p + k == n && k >= least);
  }

  Mode iso() {
    if (p >= n) return kFinished;
    const unsigned char c = t[p];
    if (isAlnum(c) && c != '#') {
      int k = 0;
      while (k < 10 && p + k < n && isAlnum(t[p + k])) ++k;
      int digits = 0;
      while (digits < k && isNumeric(t[p + digits])) ++digits;
      if (k == 10 || (p + k == n && k >= 5)) {
        if (digits >= 4) put(3, 0);
        else put(5, 4);
        return digits >= 4 ? kNumeric : kAlnum;
      }
      if (p + k == n && digits >= 4) {
        put(3, 0);
        return kNumeric;
      }
    }
    ++p;
    if (c == '#' || (c >= '0' && c <= '9')) return digitOrFnc1(c, kIso);
    if (c >= 'A' && c <= 'Z') put(7, c - 'A' + 64);
    else if (c >= 'a' && c <= 'z') put(7, c - 'a' + 90);
    else {
      static const char kSigns[] = "!\"%&'()*+,-./:;<=>?_ ^";
      const char* s = std::strchr(kSigns, c);
      put(8, 232 + int(s - kSigns));
      if (c == '^') return kNumeric;
    }
    return kIso;
  }

  // Compacts the text after the linkage bit; the number of data characters,
  // or -1 when the bits fit no symbol.
  int pack(const char* text) {
    t = text;
    n = int(std::strlen(text));
    count = 1;
    p = methods();
    Mode mode = kNumeric;
    while (mode != kFinished && !overflow && count <= kMostBits) {
      if (mode == kNumeric) mode = numeric();
      else if (mode == kAlnum) mode = alnum();
      else mode = iso();
    }
    const int c = size();
    if (overflow || mode != kFinished || c == 0) return -1;
    for (int left = 12 * c - count, k = 0; left > 0; --left, ++k) put(1, (0x04 >> (4 - k % 5)) & 1);
    return c;
  }

  int symbolValue(int k) const { return (bits[(12 * k) / 8] << 8 | bits[(12 * k) / 8 + 1]) >> (4 - (12 * k) % 8) & 0xFFF; }
};

struct CharGroup {
  int size, oddModules, oddWidest, evenModules, evenWidest, divisor;
};
constexpr CharGroup kGroups[5] = {
    {348, 12, 7, 5, 2, 4}, {1040, 10, 5, 7, 4, 20}, {1560, 8, 4, 9, 5, 52}, {1040, 6, 3, 11, 6, 104}, {204, 4, 1, 13, 8, 204}};
constexpr unsigned char kFinders[6][3] = {{1, 8, 4}, {3, 6, 4}, {3, 4, 6}, {3, 2, 8}, {2, 6, 5}, {2, 2, 9}};
// Finders of each pair by symbol size; positive: forward (A1 = 1), negative: reversed.
constexpr signed char kFinderSets[10][11] = {
    {1, -1},           {1, -2, 2},           {1, -3, 2, -4},        {1, -5, 2, -4, 3},     {1, -5, 2, -4, 4, -6},
    {1, -5, 2, -4, 5, -6, 6}, {1, -1, 2, -2, 3, -3, 4, -4}, {1, -1, 2, -2, 3, -3, 4, -5, 5},
    {1, -1, 2, -2, 3, -3, 4, -5, 6, -6}, {1, -1, 2, -2, 3, -4, 4, -5, 5, -6, 6}};

// Writes a character's eight widths into slot (forward or reversed) and
// returns the checksum with its weighted widths added.
int symCharPat(unsigned char* slot, int value, int checksum, int weight, bool forward) {
  int g = 0;
  while (g < 4 && value >= kGroups[g].size) value -= kGroups[g++].size;
  const CharGroup& t = kGroups[g];
  int odd[4], even[4];
  const int* w = getRSSwidths(value / t.divisor, t.oddModules, 4, t.oddWidest, 0);
  std::memcpy(odd, w, sizeof odd);
  w = getRSSwidths(value % t.divisor, t.evenModules, 4, t.evenWidest, 1);
  std::memcpy(even, w, sizeof even);
  for (int i = 0; i < 4; ++i) {
    slot[forward ? 2 * i : 7 - 2 * i] = static_cast<unsigned char>(odd[i]);
    slot[forward ? 2 * i + 1 : 6 - 2 * i] = static_cast<unsigned char>(even[i]);
    checksum += odd[i] * weight;
    weight = weight * 3 % 211;
    checksum += even[i] * weight;
    weight = weight * 3 % 211;
  }
  return checksum % 211;
}

// Start weight of a character: 3 to the power 8 (x - 1), modulo 211.
int startWeight(int x) {
  int w = 1;
  for (int i = 1; i < x; ++i) w = w * 20 % 211;
  return w;
}

}  // namespace

// Compacts the text and fills the pairs (21 elements each); the number of
// symbol characters, or 0 after a refusal.
int RSS14Eenc(const char* text, unsigned char pairs[11][21], int linked) {
  for (int i = 0; text[i]; ++i)
    if (!classOf(static_cast<unsigned char>(text[i])) || text[i] == '^') {
      QvDataBarRefuse("GS1 DataBar Expanded cannot encode the character '%c' (character %d of the data); nothing "
                      "was made.", text[i], i + 1);
      return 0;
    }
  Encoder enc;
  enc.put(1, linked ? 1 : 0);
  const int s = enc.pack(text);
  if (s < 0) {
    QvDataBarRefuse("The data is too long for GS1 DataBar Expanded; nothing was made.");
    return 0;
  }
  // The variable-length bits: an even number of characters, more than 13.
  unsigned char& first = enc.bits[0];
  const int e = s % 2 == 0, z = s > 13;
  if (first & 0x40) first = static_cast<unsigned char>(first | e << 5 | z << 4);
  else if ((first & 0x60) == 0) first = static_cast<unsigned char>(first | e << 4 | z << 3);
  else if ((first & 0x79) == 0x30) first = static_cast<unsigned char>(first | e << 1 | z);
  const signed char* set = kFinderSets[(s - 2) / 2];
  int checksum = 0;
  for (int p = 0; p < (s + 2) / 2; ++p) {
    const int f = set[p];
    const int d = f > 0 ? 2 * f : -2 * f + 1;
    const unsigned char* fw = kFinders[(f > 0 ? f : -f) - 1];
    const unsigned char finder[5] = {fw[0], fw[1], fw[2], 1, 1};
    for (int k = 0; k < 5; ++k) pairs[p][8 + k] = f > 0 ? finder[k] : finder[4 - k];
    if (p >= 1) checksum = symCharPat(pairs[p], enc.symbolValue(2 * p - 1), checksum, startWeight(2 * (d - 2)), true);
    if (2 * p < s)
      checksum = symCharPat(pairs[p] + 13, enc.symbolValue(2 * p), checksum, startWeight(2 * (d - 2) + 1), false);
  }
  symCharPat(pairs[0], 211 * (s - 3) + checksum, 0, 1, true);
  return s + 1;
}

void RSSExp(DataBarParams* prm) {
  stackrows = 0;
  const int spr = prm->segmentsPerRow;
  if (spr < 2 || spr > 22 || spr % 2 != 0) {
    QvDataBarRefuse("GS1 DataBar Expanded stacked takes an even number of segments per row from 2 to 22; nothing "
                    "was made.");
    return;
  }
  char* bar = std::strchr(prm->dataText, '|');
  if (bar) {
    QvDataBarRefuse("GS1 composite components cannot be made yet; nothing was made.");
    return;
  }
  rowWidth = spr;
  unsigned char pairs[11][21] = {};
  const int n = RSS14Eenc(prm->dataText, pairs, 0);
  if (n == 0) return;
  unsigned char flat[231];
  int total = 0;
  for (int p = 0; p < (n + 1) / 2; ++p) {
    const int k = 2 * p + 1 < n ? 21 : 13;
    std::memcpy(flat + total, pairs[p], size_t(k));
    total += k;
  }
  const int c = n < spr ? n : spr;
  const int fullCount = (c / 2) * 21 + (c % 2 ? 13 : 0);
  const int width = (c / 2) * 49 + (c % 2 ? 32 : 0) + 4;
  const int dataModules = (n / 2) * 49 + (n % 2 ? 32 : 0);
  const std::string middle = QvMiddleSeparator(width);
  for (int r = 0, i = 0; i < n; ++r, i += spr) {
    RowPattern row;
    row.firstElement = (i / 2) * 21 + (i % 2 ? 8 : 0);
    row.widths = flat + row.firstElement;
    row.withGuards = 1;
    row.rowHeight = 34;
    row.lightFirst = (i / 2) % 2 == 0;
    row.reversed = (r % 2 == 1) != ((i / 2) % 2 == 1);
    if (i < n - spr) {
      row.elementCount = fullCount;
      if (r > 0) QvPutModuleRow(middle);
      if (r > 0) QvPutModuleRow(cnvSeparator(row));
      printElmnts(row);
      QvPutModuleRow(cnvSeparator(row));
      continue;
    }
    row.elementCount = total - row.firstElement;
    const int before = (i / 2) * 49 + (i % 2 ? 17 : 0);
    const int shortfall = width - 4 - (dataModules - before);
    if (row.reversed && (row.elementCount - 4) % 8 % 2 == 1) {
      row.reversed = 0;
      row.leftPadding = 1;
      row.rightPadding = shortfall - 1;
    } else {
      row.rightPadding = shortfall;
    }
    if (r > 0) {
      QvPutModuleRow(middle);
      QvPutModuleRow(cnvSeparator(row));
    }
    printElmnts(row);
  }
}
