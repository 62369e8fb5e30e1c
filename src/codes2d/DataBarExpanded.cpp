// GS1 DataBar Expanded and Expanded stacked: the element string compacted
// into a bit field (an encodation method for the leading identifiers, then
// numeric, alphanumeric and ISO 646 sub-modes, then padding), cut into
// 12-bit symbol characters, paired around finders and laid out in rows.
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "codes2d/Composite.h"
#include "codes2d/DataBar.h"
#include "codes2d/GS1Compaction.h"
#include "state/Shared.h"

namespace {

// Character groups: size, odd modules and widest, even modules and widest,
// even divisor.
struct CharGroup {
  int size, oddModules, oddWidest, evenModules, evenWidest, divisor;
};
constexpr CharGroup tbl174[5] = {
    {348, 12, 7, 5, 2, 4}, {1040, 10, 5, 7, 4, 20}, {1560, 8, 4, 9, 5, 52}, {1040, 6, 3, 11, 6, 104}, {204, 4, 1, 13, 8, 204}};
constexpr unsigned char kFinders[6][3] = {{1, 8, 4}, {3, 6, 4}, {3, 4, 6}, {3, 2, 8}, {2, 6, 5}, {2, 2, 9}};
// Finders of each pair by symbol size; positive: forward (A1 = 1), negative: reversed.
constexpr signed char finderSets[10][11] = {
    {1, -1},           {1, -2, 2},           {1, -3, 2, -4},        {1, -5, 2, -4, 3},     {1, -5, 2, -4, 4, -6},
    {1, -5, 2, -4, 5, -6, 6}, {1, -1, 2, -2, 3, -3, 4, -4}, {1, -1, 2, -2, 3, -3, 4, -5, 5},
    {1, -1, 2, -2, 3, -3, 4, -5, 6, -6}, {1, -1, 2, -2, 3, -4, 4, -5, 5, -6, 6}};

// Writes a character's eight widths into slot (forward or reversed) and
// returns the checksum with its weighted widths added.
int symCharPat(unsigned char* slot, int value, int checksum, int weight, bool forward) {
  int g = 0;
  while (g < 4 && value >= tbl174[g].size) value -= tbl174[g++].size;
  const CharGroup& t = tbl174[g];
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

// Start weights by character slot: entry x (1 to 23) is 3 to the power
// 8 (x - 1), modulo 211; entry 0 is the check character's.
constexpr int parWts[24] = {0,  1,  20, 189, 193, 62, 185, 113, 150, 46,  76,  43,
                            16, 109, 70, 134, 148, 6,  120, 79,  103, 161, 55, 45};

// The 12-bit value of symbol character k (the linkage bit is the first bit
// of character 0).
int getVal12(const QvGS1Bits& bits, int k) {
  int v = 0;
  for (int i = 0; i < 12; ++i) v = v << 1 | getBit(bits.bits, 12 * k + i);
  return v;
}

// The separator under the component of a one-row symbol: as between stacked
// rows, but under the finder of a last pair without its second character
// it stays the complement of the row.
std::string componentSeparator(const RowPattern& row, int segmentsPerRow) {
  std::string s = cnvSeparator(row);
  if (segmentsPerRow != 22 || row.firstElement != 0 || row.elementCount % 21 != 13) return s;
  std::string finder;
  const std::string m = DataBarRowModules(row, &finder);
  const size_t last = finder.find_last_of('1');
  if (last == std::string::npos) return s;
  for (size_t x = finder.rfind('0', last) + 1; x <= last; ++x) s[x] = m[x] == '1' ? '0' : '1';
  for (size_t k = 0; k < 4 && k < s.size(); ++k) s[s.size() - 1 - k] = '0';
  return s;
}

}  // namespace

// Compacts the text for rows of rowWidth segments and fills the pairs (21
// elements each); the number of symbol characters, or 0 after a refusal.
int RSS14Eenc(const char* text, unsigned char pairs[11][21], int linked, int rowWidth) {
  // The first character outside the GS1 set or symbol separator, wherever
  // it stands.
  int bad = check2DData(text);
  const int separator = isSymbolSepatator(text);
  if (separator >= 0 && (bad < 0 || separator < bad)) bad = separator;
  if (bad >= 0) {
    QvDataBarRefuse("GS1 DataBar Expanded cannot encode the character '%c' (character %d of the data); nothing "
                    "was made.", text[bad], bad + 1);
    return 0;
  }
  QvGS1Packing packing;
  packing.rowWidth = rowWidth;
  QvGS1Bits bits;
  const int s = QvGS1Pack(text, packing, bits, 1, linked ? 1 : 0);
  if (s < 0) {
    QvDataBarRefuse("The data is too long for GS1 DataBar Expanded; nothing was made.");
    return 0;
  }
  // The variable-length bits: an even number of characters, more than 13.
  unsigned char& first = bits.bits[0];
  const int e = s % 2 == 0, z = s > 13;
  if (first & 0x40) first = static_cast<unsigned char>(first | e << 5 | z << 4);
  else if ((first & 0x60) == 0) first = static_cast<unsigned char>(first | e << 4 | z << 3);
  else if ((first & 0x79) == 0x30) first = static_cast<unsigned char>(first | e << 1 | z);
  const signed char* set = finderSets[(s - 2) / 2];
  int checksum = 0;
  for (int p = 0; p < (s + 2) / 2; ++p) {
    const int f = set[p];
    const int d = f > 0 ? 2 * f : -2 * f + 1;
    const unsigned char* fw = kFinders[(f > 0 ? f : -f) - 1];
    const unsigned char finder[5] = {fw[0], fw[1], fw[2], 1, 1};
    for (int k = 0; k < 5; ++k) pairs[p][8 + k] = f > 0 ? finder[k] : finder[4 - k];
    if (p >= 1) checksum = symCharPat(pairs[p], getVal12(bits, 2 * p - 1), checksum, parWts[2 * (d - 2)], true);
    if (2 * p < s)
      checksum = symCharPat(pairs[p] + 13, getVal12(bits, 2 * p), checksum, parWts[2 * (d - 2) + 1], false);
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
  const char* composite = bar ? bar + 1 : nullptr;
  if (bar) *bar = 0;
  if (composite && spr < 4) {
    QvDataBarRefuse("Composite must be at least 4 segments wide");
    return;
  }
  unsigned char pairs[11][21] = {};
  const int n = RSS14Eenc(prm->dataText, pairs, composite != nullptr, spr);
  if (n == 0) return;
  QvComponentRows ccPattern;
  if (composite) {
    if (CC4enc(composite, ccPattern) == 0) return;
    stackrows = int(ccPattern.size());
    // The component rows begin one module in.
    for (const std::string& row : ccPattern) QvPutModuleRow("0" + row);
  }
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
      if (r > 0 || composite) QvPutModuleRow(cnvSeparator(row));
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
    if (r > 0) QvPutModuleRow(middle);
    if (r > 0) QvPutModuleRow(cnvSeparator(row));
    else if (composite) QvPutModuleRow(componentSeparator(row, spr));
    printElmnts(row);
  }
}
