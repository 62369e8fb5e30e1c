// GS1 DataBar-14: omnidirectional, truncated, stacked and stacked
// omnidirectional. The 13-digit primary becomes four characters and two
// finders, 42 elements in printing order.
#include <cstdio>
#include <cstring>

#include "codes/Codes.h"
#include "codes2d/Composite.h"
#include "codes2d/DataBar.h"
#include "state/Shared.h"

namespace {

struct Group {
  int size, oddModules, oddWidest, evenModules, evenWidest, divisor;
};
// Outside characters (16 modules): the divisor splits off the even part.
constexpr Group kOutside[5] = {
    {161, 12, 8, 4, 1, 1}, {800, 10, 6, 6, 3, 10}, {1054, 8, 4, 8, 5, 34}, {700, 6, 3, 10, 6, 70}, {126, 4, 1, 12, 8, 126}};
// Inside characters (15 modules): the divisor splits off the odd part.
constexpr Group kInside[4] = {{336, 5, 2, 10, 7, 4}, {700, 7, 4, 8, 5, 20}, {480, 9, 6, 6, 3, 48}, {81, 11, 8, 4, 1, 81}};
constexpr unsigned char kFinders[9][3] = {{3, 8, 2}, {3, 5, 5}, {3, 3, 7}, {3, 1, 9}, {2, 7, 4},
                                          {2, 5, 6}, {2, 3, 8}, {1, 5, 7}, {1, 3, 9}};

// The odd and even widths of one character, each four long.
void characterWidths(int value, bool outside, int odd[4], int even[4]) {
  const Group* groups = outside ? kOutside : kInside;
  const int count = outside ? 5 : 4;
  int g = 0;
  while (g < count - 1 && value >= groups[g].size) value -= groups[g++].size;
  const Group& t = groups[g];
  int oddValue, evenValue;
  if (outside) {
    oddValue = value / t.divisor;
    evenValue = value % t.divisor;
  } else {
    evenValue = value / t.divisor;
    oddValue = value % t.divisor;
  }
  const int* w = getRSSwidths(oddValue, t.oddModules, 4, t.oddWidest, outside ? 1 : 0);
  std::memcpy(odd, w, 4 * sizeof(int));
  w = getRSSwidths(evenValue, t.evenModules, 4, t.evenWidest, outside ? 0 : 1);
  std::memcpy(even, w, 4 * sizeof(int));
}

// 3 to the power e, modulo 79.
int weight(int e) {
  int w = 1;
  for (int i = 0; i < e; ++i) w = w * 3 % 79;
  return w;
}

}  // namespace

int RSS14enc(const char* primary, unsigned char elements[42], int linked) {
  long long value = 0;
  for (int i = 0; i < 13 && primary[i] >= '0' && primary[i] <= '9'; ++i) value = value * 10 + (primary[i] - '0');
  if (linked) value += 10000000000000LL;
  const long long left = value / 4537077, right = value % 4537077;
  const int chars[4] = {int(left / 1597), int(left % 1597), int(right / 1597), int(right % 1597)};
  // Where each character's element 0 goes, and the step to its next element.
  const int start[4] = {0, 20, 41, 21}, step[4] = {1, -1, -1, 1};
  int checksum = 0;
  for (int c = 0; c < 4; ++c) {
    int odd[4], even[4];
    characterWidths(chars[c], c == 0 || c == 2, odd, even);
    for (int k = 0; k < 8; ++k) {
      const int w = k % 2 == 0 ? odd[k / 2] : even[k / 2];
      elements[start[c] + step[c] * k] = static_cast<unsigned char>(w);
      checksum += w * weight(8 * c + k);
    }
  }
  checksum %= 79;
  if (checksum >= 8) ++checksum;
  if (checksum >= 72) ++checksum;
  const unsigned char* lf = kFinders[checksum / 9];
  const unsigned char* rf = kFinders[checksum % 9];
  const unsigned char finders[10] = {lf[0], lf[1], lf[2], 1, 1, 1, 1, rf[2], rf[1], rf[0]};
  std::memcpy(elements + 8, finders, 5);
  std::memcpy(elements + 29, finders + 5, 5);
  return 1;
}

namespace {

// The 42 elements of the record's primary and, with a composite, the rows
// of its component (2 or 4 columns); false when either was refused.
bool encodePrimary(DataBarParams* prm, unsigned char e[42], int columns, QvComponentRows& cc, bool* linked) {
  char primary[14];
  const char* composite;
  if (!QvDataBarPrimary(prm, primary, &composite)) return false;
  *linked = composite != nullptr;
  if (composite && (columns == 2 ? CC2enc(composite, cc) : CC4enc(composite, cc)) == 0) return false;
  RSS14enc(primary, e, *linked);
  return true;
}

RowPattern rowOf(const unsigned char* elements, int first, int count, bool lightFirst, int height) {
  RowPattern r;
  r.elementCount = count;
  r.widths = elements + first;
  r.firstElement = first;
  r.withGuards = 1;
  r.lightFirst = lightFirst ? 1 : 0;
  r.rowHeight = height;
  return r;
}

}  // namespace

void RSS14(DataBarParams* prm) {
  unsigned char e[42];
  QvComponentRows cc;
  bool linked;
  if (!encodePrimary(prm, e, 4, cc, &linked)) return;
  RowPattern row = rowOf(e, 0, 42, true, prm->symbolType == 2 ? 13 : 33);
  if (linked) {
    // Under the 101-module component rows the 96-module row starts five in.
    QvPutComponentRows(cc);
    row.leftPadding = 5;
    QvPutModuleRow(cnvSeparator(row, false));
  }
  printElmnts(row);
}

// The separator between the two rows of the stacked symbol, 50 modules.
std::string separator14S(const RowPattern& top, const RowPattern& bottom) {
  const std::string t = DataBarRowModules(top), b = DataBarRowModules(bottom);
  std::string s(50, '0');
  s[1] = '1';
  for (size_t x = 2; x < 50; ++x) {
    if (x < 48 && t[x] == b[x]) s[x] = t[x] == '1' ? '0' : '1';
    else s[x] = s[x - 1] == '1' ? '0' : '1';
  }
  for (size_t k = 0; k < 4; ++k) s[k] = s[49 - k] = '0';
  return s;
}

void RSS14S(DataBarParams* prm) {
  unsigned char e[42];
  QvComponentRows cc;
  bool linked;
  if (!encodePrimary(prm, e, 2, cc, &linked)) return;
  const RowPattern top = rowOf(e, 0, 21, true, 5), bottom = rowOf(e, 21, 21, false, 7);
  if (linked) {
    QvPutComponentRows(cc);
    QvPutModuleRow(cnvSeparator(top));
  }
  printElmnts(top);
  QvPutModuleRow(separator14S(top, bottom));
  printElmnts(bottom);
}

void RSS14SO(DataBarParams* prm) {
  unsigned char e[42];
  QvComponentRows cc;
  bool linked;
  if (!encodePrimary(prm, e, 2, cc, &linked)) return;
  const RowPattern top = rowOf(e, 0, 21, true, 33), bottom = rowOf(e, 21, 21, false, 33);
  if (linked) {
    QvPutComponentRows(cc);
    QvPutModuleRow(cnvSeparator(top));
  }
  printElmnts(top);
  QvPutModuleRow(cnvSeparator(top));
  QvPutModuleRow(QvMiddleSeparator(50));
  QvPutModuleRow(cnvSeparator(bottom));
  printElmnts(bottom);
}

