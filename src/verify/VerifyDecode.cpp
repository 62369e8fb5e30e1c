// Recognising and decoding the elements read from an EPS: the module
// estimate, the family by the number of bars, the data of EAN-13 (UPC-A,
// ISBN, ISMN, ISSN), EAN-8, ITF-14, Code 39, Code 128 and Codabar, the bar
// width reduction measured, and the current code settings the ideal symbol
// is made from.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "codes/Code128.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "codes/GS1Table.h"
#include "state/Shared.h"
#include "verify/Verifier.h"

namespace {

constexpr int kUndecodable = 165;

// Entries outside the arrays read as 0.
int64_t W(int i) { return i >= 0 && i < kVerifyEntries ? barWidths[i] : 0; }
int modules(int i) { return i >= 0 && i < kVerifyEntries ? barCode[i] : 0; }
int edge(int i) { return i >= 0 && i < kVerifyEntries ? barEdge[i] : 0; }

// A width undone of a bar width reduction (hundredths of a micrometre):
// spaces (and the margin) narrowed, bars widened.
int64_t undone(int i, int64_t reduction) { return i % 2 == 0 ? W(i) - reduction : W(i) + reduction; }

// What one family read from the elements. It goes into the settings and the
// log only when the family's decoding holds (every character in its table,
// its own start and stop, a check character that matches); otherwise the
// next family in the order is tried.
struct Reading {
  int code = 0;
  const char* name = "";           // the family's short name (codetype)
  bool decoded = true;             // false: the data is not read (UPC-E)
  std::string text;                // the data
  std::vector<std::string> lines;  // the recognition lines, each ended by CR in the log
  int ratio = 0;
  int nCheck = 0;
  short addOn = 0;
  bool measured = false;  // d is the bar width reduction measured, x 200
  int64_t d = 0;
};

void setText(const std::string& text) {
  std::snprintf(codeRecon, sizeof codeRecon, "%s", text.c_str());
  std::snprintf(chMainCode3, 256, "%s", text.c_str());
}

// The nearest of the wide-to-narrow ratios the encoders draw (2.0, 2.2,
// 2.5, 3.0) as its setting.
int ratioSetting(double r) {
  static const struct {
    double r;
    int setting;
  } kRatios[] = {{2.0, 0}, {2.2, 2}, {2.5, 5}, {3.0, 3}};
  int best = 5;
  double distance = 1e9;
  for (const auto& k : kRatios)
    if (std::fabs(r - k.r) < distance) distance = std::fabs(r - k.r), best = k.setting;
  return best;
}

// The module counts of n elements from entry as a pattern of '1' (narrow)
// and '2' (wide: two modules or more).
std::string wideNarrow(int entry, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += modules(entry + k) >= 2 ? '2' : '1';
  return s;
}

// A pattern with '1' for wide, '0' for narrow (the encoders' tables) in the
// form of wideNarrow.
std::string asWideNarrow(const char* pattern) {
  std::string s;
  for (const char* p = pattern; *p; ++p) s += (*p == '1' || *p == 'W') ? '2' : '1';
  return s;
}

// ---------------------------------------------------------------------------
// EAN and UPC.

struct EdgeDigit {
  int t1, t2, t3;
  int m2, m3, m4;  // 0: no further test
  char digit, set;
};
// Edge distances of a digit's first three element pairs, and where two
// digits share them the module counts that tell them apart.
constexpr EdgeDigit kEdgeDigits[] = {
    {5, 2, 2, 0, 0, 0, '6', 'B'}, {5, 3, 2, 0, 0, 0, '0', 'A'}, {4, 2, 3, 0, 0, 0, '9', 'A'},
    {4, 3, 3, 1, 2, 1, '8', 'B'}, {4, 3, 3, 0, 0, 0, '2', 'B'}, {4, 4, 3, 3, 1, 2, '7', 'A'},
    {4, 4, 3, 0, 0, 0, '1', 'A'}, {3, 3, 4, 2, 1, 3, '8', 'A'}, {3, 3, 4, 0, 0, 0, '2', 'A'},
    {5, 4, 2, 0, 0, 0, '4', 'B'}, {3, 4, 4, 1, 3, 1, '7', 'B'}, {3, 4, 4, 0, 0, 0, '1', 'B'},
    {3, 2, 4, 0, 0, 0, '9', 'B'}, {2, 3, 5, 0, 0, 0, '0', 'B'}, {5, 5, 2, 0, 0, 0, '3', 'A'},
    {2, 5, 5, 0, 0, 0, '3', 'B'}, {2, 4, 5, 0, 0, 0, '4', 'A'}, {3, 5, 4, 0, 0, 0, '5', 'A'},
    {4, 5, 3, 0, 0, 0, '5', 'B'}, {2, 2, 5, 0, 0, 0, '6', 'A'},
};

// The parity patterns of the first six digits that give EAN-13's leading digit.
constexpr const char* kLeadingDigit[10] = {"AAAAAAAAAAAA", "AABABBAAAAAA", "AABBABAAAAAA", "AABBBAAAAAAA",
                                           "ABAABBAAAAAA", "ABBAABAAAAAA", "ABBBAAAAAAAA", "ABABABAAAAAA",
                                           "ABABBAAAAAAA", "ABBABAAAAAAA"};

// Whether the elements first to last are all one module wide, measured as
// the digits are, by the edge distances of neighbouring pairs.
bool oneModuleGuard(int first, int last) {
  for (int i = first; i < last; ++i)
    if (edge(i) != 2) return false;
  return true;
}

// EAN and UPC digits hold when every one is in the table, the guards
// (first and last entries) are one-module bars and spaces, and the last
// digit is the check digit of the others.
bool eanHolds(const std::string& digits, std::initializer_list<std::pair<int, int>> guards) {
  for (const char ch : digits)
    if (ch < '0' || ch > '9') return false;
  for (const auto& [first, last] : guards)
    if (!oneModuleGuard(first, last)) return false;
  return !digits.empty() && calcheck2(digits.c_str(), int(digits.size())) == digits.back();
}

// EAN-13 of 30 bars, or 46 and 37 with a 5- or 2-digit add-on (not read).
bool readEAN13(int bars, Reading* r) {
  const int kind = bars == 30 ? 1 : bars == 46 ? 3 : 4;
  std::string digits;
  for (int d = 0; d < 12; ++d) digits += char(getEANnumEdge(d, kind, 4, 0));
  codeSets[12] = 0;
  const std::string text = std::string(1, char(GetFirstDigit())) + digits;
  if (!eanHolds(text, {{1, 3}, {28, 32}, {57, 59}})) return false;
  *r = Reading{};
  r->code = kCodeEAN13;
  r->text = text;
  std::string prefixLine;
  if (text[0] == '0') {
    prefixLine = "Code is UPCA";
    r->name = "UPCA";
  } else if (text.compare(0, 3, "978") == 0 || text.compare(0, 3, "979") == 0) {
    prefixLine = text.compare(0, 4, "9790") == 0 ? "Code is ISMN" : "Code is ISBN";
    r->name = "ISBN ISMN";
  } else if (text.compare(0, 3, "977") == 0) {
    prefixLine = "Code is ISSN";
    r->name = "ISSN";
  } else {
    prefixLine = "Code is EAN-GS1 13";
    r->name = "EAN 13";
  }
  if (bars == 30) r->lines.push_back(prefixLine);
  r->lines.push_back("Code reads " + text);
  if (bars != 30) r->lines.push_back(prefixLine);
  r->addOn = bars == 46 ? 1 : bars == 37 ? 2 : 0;
  r->measured = true, r->d = W(2) - W(1);
  return true;
}

bool readEAN8(Reading* r) {
  std::string text;
  for (int k = 0; k < 8; ++k) text += char(getEANnumEdge(k, 2, 4, 0));
  if (!eanHolds(text, {{1, 3}, {20, 24}, {41, 43}})) return false;
  *r = Reading{};
  r->code = kCodeEAN8;
  r->name = "EAN8 or MS7";
  r->text = text;
  r->lines = {"Code is EAN8 or MS7", "Code reads " + text};
  return true;
}

// UPC-E is recognised by its bar count alone; its data is not read.
bool readUPCE(Reading* r) {
  *r = Reading{};
  r->code = kCodeUPCE;
  r->name = "UPCe";
  r->decoded = false;
  r->lines = {"Code is UPCe"};
  return true;
}

// ITF-14: the start's four narrow elements, seven digit pairs, and the stop
// (a wide bar, a narrow space and bar) ending the symbol.
bool readITF14(Reading* r) {
  constexpr int kEntries = 1 + 4 + 7 * 10 + 3;  // margin, start, pairs, stop
  if (current != kEntries) return false;
  for (int i = 1; i <= 4; ++i)
    if (modules(i) != 1) return false;
  if (modules(kEntries - 3) < 2 || modules(kEntries - 2) != 1 || modules(kEntries - 1) != 1) return false;
  std::string text;
  for (int p = 0; p < 7; ++p) {
    text += char(getITFnumPaths(p, 1, 0));
    text += char(getITFnumPaths(p, 2, 0));
  }
  for (const char ch : text)
    if (ch < '0' || ch > '9') return false;
  *r = Reading{};
  r->code = kCodeITF;
  r->name = "ITF 14";
  r->text = text;
  // Wide elements of the digits over the narrow ones of the start: bars
  // and spaces alike, so a bar width reduction cancels out.
  int64_t wide = 0, wides = 0;
  for (int i = 5; i < 75 && i < current; ++i)
    if (modules(i) >= 2) wide += W(i), ++wides;
  const double narrow = double(W(1) + W(2) + W(3) + W(4)) / 4;
  r->ratio = wides > 0 && narrow > 0 ? ratioSetting(double(wide) / double(wides) / narrow) : 5;
  r->nCheck = 1;
  r->lines = {"Code is ITF 14", "Code reads " + text};
  r->measured = true, r->d = W(2) - W(1);
  return true;
}

// The characters of a symbol, one every step entries from entry 1, as
// decode reads them; false when one is not in its table.
bool characters(int step, int (*decode)(int, int), std::string* text) {
  for (int e = 1; e <= current; e += step) {
    const int ch = decode(e, 0);
    if (ch == kUndecodable) return false;
    *text += char(ch);
  }
  return true;
}

// Code 39: characters of nine elements and a gap, the first and the last
// the start and stop character '*'.
bool readCode39(Reading* r) {
  std::string text;
  if (!characters(10, get39numpaths, &text)) return false;
  if (text.size() < 2 || text.front() != '*' || text.back() != '*') return false;
  text = text.substr(1, text.size() - 2);
  *r = Reading{};
  r->code = kCodeCode39;
  r->name = "Code 39";
  r->text = text;
  const double narrow = double((W(3) + W(4)) / 2);
  r->ratio = narrow > 0 ? ratioSetting((double(W(2) + W(5)) / 2.0) / narrow) : 3;
  r->nCheck = 1;
  r->lines = {"Code is 39", "Code reads " + text};
  r->measured = true, r->d = W(4) - W(3);
  return true;
}

// Codabar: characters of seven elements and a gap, the first and the last
// a start or stop letter, A to D. The text keeps them.
bool readCodabar(Reading* r) {
  std::string text;
  if (!characters(8, getBARnumpaths, &text)) return false;
  auto startStop = [](char ch) { return ch >= 'A' && ch <= 'D'; };
  if (text.size() < 2 || !startStop(text.front()) || !startStop(text.back())) return false;
  *r = Reading{};
  r->code = kCodeCodabar;
  r->name = "Codabar";
  r->text = text;
  r->nCheck = 1;
  r->lines = {"Code is Codabar", "Code reads " + text};
  return true;
}

// ---------------------------------------------------------------------------
// Code 128.

// One character of a Code 128 symbol's data: a byte as the encoder takes it
// (a set-A control character as itself, any other value as value + 32), or
// a function character.
struct Symbol128 {
  enum Kind { kByte, kFNC1, kFNC2, kFNC3, kFNC4, kShift } kind;
  unsigned char byte;
};

// The symbol codes of a Code 128 from its start to the last before its
// check character; false when the elements are no Code 128: a pattern not
// in the table, no start first, no stop (with its closing bar of two
// modules) ending the elements, or a check character that does not match.
bool code128Symbols(std::vector<int>* symbols) {
  std::vector<int> s;
  int e = 1;
  for (; e <= current; e += 6) {
    const int v = get128numpaths(e, 0);
    if (v == kUndecodable) return false;
    if (v == kSymStop) break;
    s.push_back(v);
  }
  if (e + 7 != current || modules(e + 6) != 2) return false;
  if (s.size() < 2 || s.front() < kSymStartA || s.front() > kSymStartC) return false;
  long sum = Code128Value(static_cast<unsigned char>(s.front()));
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] >= kSymStartA) return false;  // a start inside the symbol
  for (size_t i = 1; i + 1 < s.size(); ++i) sum += long(i) * Code128Value(static_cast<unsigned char>(s[i]));
  if (sum % 103 != Code128Value(static_cast<unsigned char>(s.back()))) return false;
  s.pop_back();
  *symbols = std::move(s);
  return true;
}

// The data characters of the symbol (its codes from the start on, the check
// character left out), in the code sets its start and set changes select;
// *gs1 when FNC1 follows the start.
std::vector<Symbol128> code128Data(const std::vector<int>& symbols, bool* gs1) {
  std::vector<Symbol128> data;
  char set = 'A';
  bool shifted = false;  // the symbol before was Shift
  for (size_t i = 0; i < symbols.size(); ++i) {
    const int s = symbols[i];
    const bool afterShift = shifted;
    shifted = false;
    if (s >= kSymStartA && s <= kSymStartC) {
      set = char('A' + (s - kSymStartA));
    } else if (s == kSymFNC1) {
      if (i == 1) *gs1 = true;
      data.push_back({Symbol128::kFNC1, 0});
    } else if (set == 'C' && s >= 32 && s < kSymCodeB) {
      const int v = s - 32;
      data.push_back({Symbol128::kByte, static_cast<unsigned char>('0' + v / 10)});
      data.push_back({Symbol128::kByte, static_cast<unsigned char>('0' + v % 10)});
    } else if (s == kSymCodeA || s == kSymCodeB) {
      // Code A in sets B and C, Code B in sets A and C; in its own set FNC4.
      const char target = s == kSymCodeA ? 'A' : 'B';
      if (set == target) data.push_back({Symbol128::kFNC4, 0});
      else set = target;
    } else if (s == kSymCodeC) {
      set = 'C';
    } else if (s == kSymFNC2 || s == kSymFNC3) {
      data.push_back({s == kSymFNC2 ? Symbol128::kFNC2 : Symbol128::kFNC3, 0});
    } else if (s == kSymShift) {
      data.push_back({Symbol128::kShift, 0});
      shifted = true;
    } else if (s >= 32 && s < kSymFNC3 && set == 'A' && s - 32 >= 64 && !afterShift) {
      data.push_back({Symbol128::kByte, static_cast<unsigned char>(s - 32 - 64)});  // a control character
    } else {
      // A character of set A or B (after a shift the encoder takes the next
      // byte as it stands), or 165 for a pattern that is none.
      data.push_back({Symbol128::kByte, static_cast<unsigned char>(s)});
    }
  }
  return data;
}

// The data as the code field takes it: the function characters, control
// characters and bytes outside printable ASCII as the field's escapes (\1 to
// \4 for FNC1 to FNC4, \t, \n, \r, \dNNN; Shift as \d130), and a backslash
// that would begin an escape as \d092.
std::string code128Entry(const std::vector<Symbol128>& data) {
  std::string text;
  for (size_t i = 0; i < data.size(); ++i) {
    const Symbol128& d = data[i];
    switch (d.kind) {
      case Symbol128::kFNC1: text += "\\1"; continue;
      case Symbol128::kFNC2: text += "\\2"; continue;
      case Symbol128::kFNC3: text += "\\3"; continue;
      case Symbol128::kFNC4: text += "\\4"; continue;
      case Symbol128::kShift: text += "\\d130"; continue;
      case Symbol128::kByte: break;
    }
    const unsigned char b = d.byte;
    const bool escapeFollows = i + 1 < data.size() && data[i + 1].kind == Symbol128::kByte &&
                               data[i + 1].byte != 0 && std::strchr("1234trnd", data[i + 1].byte);
    char escape[8];
    if (b == 9) text += "\\t";
    else if (b == 10) text += "\\n";
    else if (b == 13) text += "\\r";
    else if (b < 32 || b > 126 || (b == '\\' && escapeFollows)) {
      std::snprintf(escape, sizeof escape, "\\d%03d", b);
      text += escape;
    } else {
      text += char(b);
    }
  }
  return text;
}

// The data after the leading FNC1 as GS1 fields in parentheses, as they are
// typed: "(01)09501101530003(10)ABC". Each identifier is read by GS1's table;
// a field of predefined length takes that length, any other runs to the
// FNC1 that separates it from the next. Empty when the data is not GS1
// fields as the GS1-128 encoder writes them.
std::string gs1Entry(const std::vector<Symbol128>& data) {
  auto digitAt = [&](size_t k) {
    return k < data.size() && data[k].kind == Symbol128::kByte && data[k].byte >= '0' && data[k].byte <= '9';
  };
  std::string text;
  size_t p = 1;
  if (data.size() <= p) return {};
  while (p < data.size()) {
    std::string ai;
    const QvGS1Identifier* row = nullptr;
    while (!row && ai.size() < 4 && digitAt(p + ai.size())) {
      ai += char(data[p + ai.size()].byte);
      if (ai.size() >= 2) row = QvFindGS1Identifier(ai.c_str());
    }
    if (!row) return {};
    p += ai.size();
    size_t end = p;
    if (row->predefined) {
      for (int k = 0; k < row->partCount; ++k) end += row->parts[k].most;
      if (end > data.size()) return {};
    } else {
      while (end < data.size() && data[end].kind != Symbol128::kFNC1) ++end;
    }
    if (end == p) return {};
    text += "(" + ai + ")";
    for (size_t k = p; k < end; ++k) {
      if (data[k].kind != Symbol128::kByte || data[k].byte < 33 || data[k].byte > 126) return {};
      text += char(data[k].byte);
    }
    p = end;
    // A field of predefined length is followed by the next at once; any
    // other ended at its separator, which a field must follow.
    if (p == data.size() || row->predefined) continue;
    if (p + 1 >= data.size()) return {};
    ++p;
  }
  return text;
}

// Code 128, or GS1-128 when FNC1 follows the start. GS1 data is read back
// into its fields, so that the GS1-128 encoder makes the ideal symbol; any
// other data as the code field takes it.
bool readCode128(Reading* r) {
  std::vector<int> symbols;
  if (!code128Symbols(&symbols)) return false;
  bool gs1 = false;
  const std::vector<Symbol128> data = code128Data(symbols, &gs1);
  *r = Reading{};
  r->text = gs1 ? gs1Entry(data) : std::string();
  r->code = r->text.empty() ? kCodeCode128 : kCodeGS1128;
  if (r->text.empty()) r->text = code128Entry(data);
  r->name = gs1 ? "EAN 128" : "Code 128";
  r->lines = {gs1 ? "Code is EAN128" : "Code is 128 or MS BEL or MS SHOE", "Code reads " + r->text};
  r->measured = true, r->d = W(2) - W(3);
  return true;
}

// Puts what a family read into the settings and the log.
void apply(const Reading& r) {
  code = r.code;
  std::snprintf(codetype, sizeof codetype, "%s", r.name);
  if (r.decoded) setText(r.text);
  ratio = r.ratio;
  nCheck = r.nCheck;
  addOn = r.addOn;
  for (const std::string& line : r.lines) {
    TEInsert22(line.data(), long(line.size()));
    QvLogText("\r");
  }
  if (r.measured) {
    BWidthRed = int(r.d / 200);
    smlen2 += r.d / 2;
  }
}

// Module counts and edge distances of the entries first + 1 to last (-1:
// current) at a half-module, their widths undone of a bar width reduction.
void quantiseWidths(int64_t halfModule, int64_t reduction, int first, int last) {
  if (last < 0) last = current;
  const int64_t m = halfModule > 0 ? halfModule : 1;
  for (int i = first + 1; i <= last && i >= 0 && i + 1 < kVerifyEntries; ++i) {
    const int64_t w = undone(i, reduction);
    int64_t n = w / m;
    if (w % m > m / 3) ++n;
    if (n < 2) n = 2;
    barCode[i] = int32_t(n / 2 > 4 ? 4 : n / 2);
    const int64_t pair = undone(i, reduction) + undone(i + 1, reduction);
    int64_t t = pair / m;
    if (t % 2 != 0 && pair % m > 0) ++t;
    barEdge[i] = int32_t(t / 2);
  }
  if (current >= 0 && current + 1 < kVerifyEntries) barCode[current] = barCode[current + 1] = 0;
}

// The bar width reductions (hundredths of a micrometre) a symbol may have
// been drawn with: the setting's first, then what the start of each family
// shows as half the excess of a narrow space over a narrow bar (EAN, UPC
// and ITF its first bar and space, Code 128 its second and third elements,
// Code 39 its third and fourth, Codabar its first bar and narrowest space).
// A reduction of a tenth of a module changes module counts, so a family is
// read with the reduction its own start shows, whatever the setting.
std::vector<int64_t> reductionsToTry() {
  std::vector<int64_t> tried = {100 * int64_t(BWidthRed)};
  for (const int64_t excess : {W(2) - W(1), W(2) - W(3), W(4) - W(3), std::min({W(2), W(4), W(6)}) - W(1)}) {
    const int64_t r = excess / 2;
    if (std::find(tried.begin(), tried.end(), r) == tried.end()) tried.push_back(r);
  }
  return tried;
}

// The half-module of the elements undone of a reduction, from their first
// and last elements; 0 when they fail the plausibility test (a first space
// far wider than the first bar: no barcode). *q2 is the first space and the
// bar after it in half first-bars.
int64_t halfModuleOf(int64_t reduction, int64_t* q2) {
  const int c = current;
  auto w = [reduction](int i) { return undone(i, reduction); };
  // A wide first space (Code 39) is passed over for the next, narrow one.
  const int64_t b1 = w(1), s = w(2) >= 2 * w(1) ? w(4) : w(2), b2 = w(3);
  const int64_t h = b1 / 2;
  if (h <= 0) return 0;
  auto quantise = [h](int64_t v) { return v / h + (v % h > h / 3 ? 1 : 0); };
  const int64_t q1 = quantise(b1 + s);
  *q2 = quantise(s + b2);
  if (q1 > 4) return 0;
  int64_t m;
  if (w(1) >= 2 * w(2)) {
    m = w(1) >= 5 * w(2) ? (b1 + s) / 4 : (b1 + s) / 6;
  } else {
    const bool six = w(3) < 2 * w(1) && w(c - 3) >= 2 * w(c - 1) && w(c - 2) < 2 * w(c - 1);
    m = six ? (b1 + s) / 6 : (b1 + s) / 4;
  }
  return m > 0 && m <= INT32_MAX ? m : 0;
}

}  // namespace

void generateWidth(int halfModule, int first, int last) {
  quantiseWidths(halfModule, 100 * int64_t(BWidthRed), first, last);
}

int getcodetype() {
  int widths = 0;
  for (int i = 1; i < current && i < kVerifyEntries; ++i)
    if (barCode[i] >= 1 && barCode[i] <= 4) widths |= 1 << (barCode[i] - 1);
  return widths;
}

int getEANnumEdge(int digit, int kind, int start, int /*extra*/) {
  const int half = kind == 2 ? 4 : 6;
  const int e = digit < half ? start + 4 * digit : start + 5 + 4 * digit;
  const int t1 = edge(e), t2 = edge(e + 1), t3 = edge(e + 2);
  const int m2 = modules(e + 1), m3 = modules(e + 2), m4 = modules(e + 3);
  char found = char(kUndecodable), set = 'A';
  for (const EdgeDigit& d : kEdgeDigits) {
    if (d.t1 != t1 || d.t2 != t2 || d.t3 != t3) continue;
    if (d.m2 != 0 && (d.m2 != m2 || d.m3 != m3 || d.m4 != m4)) continue;
    found = d.digit;
    set = d.set;
    break;
  }
  if (digit >= half) set = 'A';  // the right half reads as set A
  if (digit >= 0 && digit < 255) codeSets[digit] = set;
  return static_cast<unsigned char>(found);
}

int GetFirstDigit() {
  for (int d = 0; d < 10; ++d)
    if (std::strncmp(codeSets, kLeadingDigit[d], 12) == 0) return '0' + d;
  return kUndecodable;
}

int getITFnumPaths(int pair, int part, int /*extra*/) {
  std::string s;
  for (int k = 0; k < 5; ++k) {
    // Wide elements of every ratio (2.0 to 3.0) quantise to two modules or
    // more, as Code 39's do.
    const int n = modules(5 + 10 * pair + (part == 2 ? 1 : 0) + 2 * k);
    s += n == 1 ? 'N' : n >= 2 ? 'W' : '?';
  }
  for (int d = 0; d < 10; ++d)
    if (s == QvITFDigitElements(d)) return '0' + d;
  return kUndecodable;
}

int get39numpaths(int entry, int /*extra*/) {
  const std::string s = wideNarrow(entry, 9);
  for (int i = 0; i <= 43; ++i)
    if (s == asWideNarrow(QvCode39Elements(i))) return static_cast<unsigned char>(QvCode39Character(i));
  return kUndecodable;
}

int get128numpaths(int entry, int /*extra*/) {
  char s[7] = {};
  for (int k = 0; k < 6; ++k) s[k] = char('0' + (modules(entry + k) > 9 ? 9 : modules(entry + k)));
  for (int v = 0; v <= 106; ++v) {
    if (std::strncmp(QvCode128Modules(v), s, 6) != 0) continue;
    if (v == 106) return 138;
    if (v >= 103) return 135 + (v - 103);
    return v + 32;
  }
  return kUndecodable;
}

int getBARnumpaths(int entry, int /*extra*/) {
  // The encoder's wide elements are 2.5 narrow ones, so two modules or more
  // count as wide.
  const std::string s = wideNarrow(entry, 7);
  for (const char* c = "0123456789-$:/.+ABCD"; *c; ++c)
    if (s == asWideNarrow(QvCodabarElements(*c))) return static_cast<unsigned char>(*c);
  return kUndecodable;
}

int CountBarsPaths(int bars) {
  variation1 = 0;
  ratio = 0;
  addOn = 0;
  // The families in their order, each by the bar count S; one whose
  // decoding does not hold leaves the symbol to the next. The elements are
  // read undone of each reduction in turn until a family's decoding holds.
  const int S = bars;
  bool plausible = false, read = false;
  Reading r;
  for (const int64_t reduction : reductionsToTry()) {
    int64_t q2 = 0;
    const int64_t m = halfModuleOf(reduction, &q2);
    if (m == 0) continue;
    plausible = true;
    quantiseWidths(m, reduction, -1, -1);
    getcodetype();
    nCheck = 0;
    read = ((S == 30 || S == 46 || S == 37) && q2 <= 5 && readEAN13(S, &r)) || (S == 22 && readEAN8(&r)) ||
           (S == 17 && readUPCE(&r)) || ((S - 4) % 5 == 0 && readITF14(&r)) || (S % 5 == 0 && readCode39(&r)) ||
           ((S - 4) % 3 == 0 && readCode128(&r)) || (S % 4 == 0 && readCodabar(&r));
    if (read) break;
  }
  if (!plausible) return 1;
  if (read) apply(r);

  std::snprintf(chMainCode, 256, "%s", chMainCode3);
  len1 = len11 = int(std::strlen(chMainCode));
  if (addOn == 1) current = short(current - 32);
  if (addOn == 2) current = short(current - 14);
  return read ? 0 : 2;
}
