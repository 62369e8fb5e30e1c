// GS1-128 with a composite component above it: CC-A/CC-B of four columns
// (U128A) or CC-C (U128C), the linear symbol encoded here with its linkage
// character, the separator the inverse of the linear row.
#include <cstring>
#include <string>
#include <vector>

#include "codes/Codes.h"
#include "codes2d/Composite.h"
#include "codes2d/DataBar.h"
#include "state/Shared.h"

namespace {

// Values of the characters of the text besides bytes: FNC1 (for '#').
constexpr int kFnc1 = 129;
constexpr int kMostCharacters = 43;  // start, data, linkage, check and stop
constexpr int kMostLinear = 48;      // characters of linear data

enum Set { kSetA, kSetB, kSetC };

bool digit(int c) { return c >= '0' && c <= '9'; }
// Characters sets A and B share: 32 to 95 and FNC1.
bool shared(int c) { return (c >= 32 && c <= 95) || c == kFnc1; }

int digitsFrom(const std::vector<int>& t, size_t i) {
  size_t k = i;
  while (k < t.size() && digit(t[k])) ++k;
  return int(k - i);
}

// Set A or B for the characters from i: A when the first that A and B do
// not share is a control character or the end, B when it is 96 to 127.
Set aOrB(const std::vector<int>& t, size_t i) {
  while (i < t.size() && shared(t[i])) ++i;
  return i < t.size() && t[i] >= 96 && t[i] <= 127 ? kSetB : kSetA;
}

// In set A or B: Code C (99) before a run of at least four digits of even
// length; true when the set changed.
bool changesToSetC(const std::vector<int>& t, size_t i, std::vector<int>& values, Set& set) {
  const int run = digitsFrom(t, i);
  if (run < 4 || run % 2 != 0) return false;
  values.push_back(99);
  set = kSetC;
  return true;
}

// One step of the encoding in code set A, B or C at t[i]: a value, or a
// change of code set (the set changes, i stays); the index after the step.
// A and B change to set C before a run of at least four digits of even
// length; A changes to B for lower case, B to A for control characters.
size_t cda128(const std::vector<int>& t, size_t i, std::vector<int>& values, Set& set) {
  if (changesToSetC(t, i, values, set)) return i;
  const int c = t[i];
  if (c >= 96 && c <= 127) {
    values.push_back(100);
    set = kSetB;
    return i;
  }
  values.push_back(c == kFnc1 ? 102 : c < 32 ? c + 64 : c - 32);
  return i + 1;
}

size_t cdb128(const std::vector<int>& t, size_t i, std::vector<int>& values, Set& set) {
  if (changesToSetC(t, i, values, set)) return i;
  const int c = t[i];
  if (c < 32) {
    values.push_back(101);
    set = kSetA;
    return i;
  }
  values.push_back(c == kFnc1 ? 102 : c - 32);
  return i + 1;
}

// In set C: FNC1, a pair of digits, or a change to A or B by what follows.
size_t cdc128(const std::vector<int>& t, size_t i, std::vector<int>& values, Set& set) {
  const int c = t[i];
  if (c == kFnc1) {
    values.push_back(102);
    return i + 1;
  }
  if (digit(c) && i + 1 < t.size() && digit(t[i + 1])) {
    values.push_back(10 * (c - '0') + t[i + 1] - '0');
    return i + 2;
  }
  set = aOrB(t, i);
  values.push_back(set == kSetA ? 101 : 100);
  return i;
}

// The symbol values of the text: start, data, the linkage character (link
// 1: CC-A/B, 2: CC-C), check; false when they pass the most a composite
// linear symbol holds.
bool enc128(const std::string& text, int link, std::vector<int>& values) {
  std::vector<int> t;
  for (unsigned char c : text) t.push_back(c == '#' ? kFnc1 : c);
  values.clear();
  const size_t lead = !t.empty() && t[0] == kFnc1 ? 1 : 0;
  const int d = digitsFrom(t, lead);
  Set set = d >= 4 || (d == 2 && lead + 2 == t.size()) ? kSetC : aOrB(t, 0);
  values.push_back(set == kSetA ? 103 : set == kSetB ? 104 : 105);
  size_t i = 0;
  while (i < t.size()) {
    if (values.size() >= size_t(kMostCharacters - 3)) return false;
    i = set == kSetA ? cda128(t, i, values, set) : set == kSetB ? cdb128(t, i, values, set) : cdc128(t, i, values, set);
  }
  if (link) {
    // The linkage character by the code set the data ends in.
    static const int linkChar[3][2] = {{100, 99}, {99, 101}, {101, 100}};
    values.push_back(linkChar[set][link - 1]);
  }
  int sum = values[0];
  for (size_t k = 1; k < values.size(); ++k) sum += values[k] * int(k);
  values.push_back(sum % 103);
  values.push_back(106);
  return int(values.size()) <= kMostCharacters;
}

// The modules of the symbol characters of the values (the Code 128
// patterns), stop and closing bar included.
std::string tbl128(const std::vector<int>& values) {
  std::string m;
  for (int v : values) {
    const char* w = QvCode128Modules(v);
    for (int k = 0; w[k]; ++k) m.append(size_t(w[k] - '0'), k % 2 == 0 ? '1' : '0');
  }
  return m;
}

std::string inverse(std::string m) {
  for (char& c : m) c = c == '1' ? '0' : '1';
  return m;
}

// GS1-128 and its component; cc: 1 CC-A/CC-B, 2 CC-C.
void u128(DataBarParams* prm, int cc) {
  std::string linear = prm->dataText, composite;
  const size_t bar = linear.find('|');
  const bool linked = bar != std::string::npos;
  if (linked) {
    composite = linear.substr(bar + 1);
    linear.resize(bar);
  }
  if (linear.size() > size_t(kMostLinear)) {
    QvDataBarRefuse("The linear data of a GS1-128 composite symbol takes at most 48 characters; nothing was made.");
    return;
  }
  for (size_t i = 0; i < linear.size(); ++i)
    if (static_cast<unsigned char>(linear[i]) > 127) {
      QvDataBarRefuse("GS1-128 cannot encode the character '%c' (character %d of the linear data); nothing was "
                      "made.", linear[i], int(i) + 1);
      return;
    }
  if (linear.empty() || linear[0] != '#') linear.insert(linear.begin(), '#');
  std::vector<int> values;
  if (!enc128(linear, linked ? cc : 0, values)) {
    QvDataBarRefuse("The linear data is too long for a GS1-128 composite symbol; nothing was made.");
    return;
  }
  const int n = int(values.size());
  const std::string symbol = tbl128(values);
  const std::string quiet(10, '0');
  if (!linked) {
    QvPutModuleRow(quiet + symbol + quiet);
    return;
  }
  QvComponentRows ccPattern;
  std::string padding;
  if (cc == 1) {
    if (n < 9) {
      QvDataBarRefuse("The linear data of a GS1-128 composite symbol is too short for a CC-A or CC-B component; "
                      "nothing was made.");
      return;
    }
    if (CC4enc(composite.c_str(), ccPattern) == 0) return;
    // The component stands over the right of the symbol.
    const int w = 11 * n + 22, d = 11 * ((n - 9) / 2) + 12;
    padding.assign(size_t(w - d - 101), '0');
  } else {
    const int colCnt = (11 * n + 16) / 17 - 4;
    if (colCnt <= 0) {
      QvDataBarRefuse("The linear data of a GS1-128 composite symbol is too short for a CC-C component; nothing "
                      "was made.");
      return;
    }
    if (CCCenc(composite.c_str(), colCnt, ccPattern) == 0) return;
    padding = "0";
  }
  for (const std::string& r : ccPattern) QvPutModuleRow(padding + r);
  QvPutModuleRow(quiet + inverse(symbol) + quiet);
  QvPutModuleRow(quiet + symbol + quiet);
}

}  // namespace

void U128A(DataBarParams* prm) { u128(prm, 1); }
void U128C(DataBarParams* prm) { u128(prm, 2); }
