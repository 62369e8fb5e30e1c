// GS1 DataBar Limited: a primary of at most 1999999999999 becomes two
// characters of 26 modules around an 18-module check pattern.
#include <cstring>

#include "codes/Codes.h"
#include "codes2d/Composite.h"
#include "codes2d/DataBar.h"
#include "state/Shared.h"

namespace {

// Turns a number into 42 element widths and draws them as one row, with the rows of a composite
// component above it when there is one. RSSLim gets the primary and refuses it if RSSLimEnc
// returns 0; RSSLimEnc splits the number in two, has characterWidths look up the group of each
// half, and derives the check pattern from the 28 widths that result. Nothing is drawn until both
// the primary and the composite have been encoded.
struct Group {
  int size, oddModules, oddWidest, evenModules, evenWidest, divisor;
};
// The sizes add up to 2013571, the number of character values, and in each row oddModules and
// evenModules add up to 26.
constexpr Group kGroups[7] = {{183064, 17, 6, 9, 3, 28},      {637000, 13, 5, 13, 4, 728}, {180712, 9, 3, 17, 6, 6454},
                              {490245, 15, 5, 11, 4, 203},    {488824, 11, 4, 15, 5, 2408}, {17094, 19, 8, 7, 1, 1},
                              {16632, 7, 1, 19, 8, 16632}};

// The check patterns by checksum 0 to 88: the first twelve widths; every
// pattern ends with 1, 1.
constexpr const char* kCheckPatterns[89] = {
    "111111111133", "111111111232", "111111111331", "111111121132", "111111121231", "111111131131",
    "111112111132", "111112111231", "111112121131", "111113111131", "111211111132", "111211111231",
    "111211121131", "111212111131", "111311111131", "121111111132", "121111111231", "121111121131",
    "121112111131", "121211111131", "131111111131", "111111112123", "111111112222", "111111112321",
    "111111122122", "111111122221", "111111132121", "111112112122", "111112112221", "111112122121",
    "111113112121", "111211112122", "111211112221", "111211122121", "111212112121", "111311112121",
    "121111112122", "121111112221", "121111122121", "121112112121", "121211112121", "131111112121",
    "111111113113", "111111113212", "111111123112", "111211113112", "121111113112", "111111211123",
    "111111211222", "111111211321", "111111221122", "111211211122", "111211211221", "111211221121",
    "111212211121", "111311211121", "121111211122", "121111211221", "121211211121", "111121111123",
    "111121111222", "111121111321", "111121121122", "111121121221", "111122111122", "121121111122",
    "121121111221", "121121121121", "121122111121", "121221111121", "131121111121", "112111111123",
    "112111111222", "112111111321", "112111121122", "112111121221", "112111131121", "112112111122",
    "112112111221", "112211111122", "211111111222", "211111111321", "211111121122", "211111121221",
    "211111131121", "211112111221", "211112121121", "211211111221", "211111112212",
};

// The 14 widths of a character value (0 to 2013570), odd widths first of each pair.
void characterWidths(long long value, unsigned char out[14]) {
  // Stopping at 6 leaves whatever remains to the last group. Example: 183793 is past the first
  // size, so it becomes 729 in group 1; 729 / 728 then gives odd pattern 1 and 729 % 728 even
  // pattern 1.
  int g = 0;
  while (g < 6 && value >= kGroups[g].size) value -= kGroups[g++].size;
  const Group& t = kGroups[g];
  int odd[7], even[7];
  const int* w = getRSSwidths(int(value / t.divisor), t.oddModules, 7, t.oddWidest, 1);
  std::memcpy(odd, w, sizeof odd);
  w = getRSSwidths(int(value % t.divisor), t.evenModules, 7, t.evenWidest, 0);
  std::memcpy(even, w, sizeof even);
  for (int i = 0; i < 7; ++i) {
    out[2 * i] = static_cast<unsigned char>(odd[i]);
    out[2 * i + 1] = static_cast<unsigned char>(even[i]);
  }
}

}  // namespace

int RSSLimEnc(const char* primary, unsigned char elements[42], int linked) {
  long long value = 0;
  // Reads up to 13 leading digits and stops at the first other character; no digits at all give 0.
  for (int i = 0; i < 13 && primary[i] >= '0' && primary[i] <= '9'; ++i) value = value * 10 + (primary[i] - '0');
  if (value > 1999999999999LL) return 0;
  // The offset marks a linked composite within the value itself. The largest sum, 4015133531095,
  // is still below 2013571 squared, so both halves stay in the range of characterWidths.
  if (linked) value += 2015133531096LL;
  characterWidths(value / 2013571, elements);
  characterWidths(value % 2013571, elements + 28);
  int checksum = 0, weight = 1;  // 3 to the power k, modulo 89
  for (int k = 0; k < 28; ++k) {
    // Skips elements 14 to 27, the check pattern's place, which is not filled yet.
    checksum += elements[k < 14 ? k : k + 14] * weight;
    weight = weight * 3 % 89;
  }
  const char* pattern = kCheckPatterns[checksum % 89];
  for (int k = 0; k < 12; ++k) elements[14 + k] = static_cast<unsigned char>(pattern[k] - '0');
  elements[26] = elements[27] = 1;
  return 1;
}

void RSSLim(DataBarParams* prm) {
  char primary[14];
  const char* composite;
  if (!QvDataBarPrimary(prm, primary, &composite)) return;
  unsigned char e[42];
  if (!RSSLimEnc(primary, e, composite != nullptr)) {
    QvDataBarRefuse("GS1 DataBar Limited takes numbers up to 1999999999999 (a first digit 0 or 1); nothing was made.");
    return;
  }
  QvComponentRows cc;
  if (composite && CC3enc(composite, cc) == 0) return;
  RowPattern row;
  // 14 left, 14 check and 14 right widths; row only points at e.
  row.elementCount = 42;
  row.widths = e;
  row.withGuards = 1;
  row.rowHeight = 10;
  if (composite) {
    // A CC-B (more than 8 rows) is 84 modules wide: the 74-module row
    // starts ten in.
    QvPutComponentRows(cc);
    // Set before cnvSeparator so that the separator and the row shift together.
    if (cc.size() > 8) row.leftPadding = 10;
    QvPutModuleRow(cnvSeparator(row));
  }
  printElmnts(row);
}
