// PDF417 data compaction: text (four sub-modes), byte and numeric.
#include <cstring>

#include "codes2d/PDF417.h"
#include "support/Strings.h"

namespace {

enum : int { kPunct = 1, kMixed = 2, kLower = 4, kAlpha = 8, kByte = 16 };

// Values of the Mixed and Punctuation sub-modes by character; -1 for none.
struct SubModeTables {
  signed char mixed[128];
  signed char punct[128];
  SubModeTables() {
    std::memset(mixed, -1, sizeof mixed);
    std::memset(punct, -1, sizeof punct);
    for (int d = 0; d < 10; ++d) mixed['0' + d] = static_cast<signed char>(d);
    const char* m = "&\r\t,:#-.$/+%*=^";
    for (int i = 0; m[i]; ++i) mixed[static_cast<unsigned char>(m[i])] = static_cast<signed char>(10 + i);
    const struct {
      char c;
      int v;
    } p[] = {{';', 0}, {'<', 1}, {'>', 2},  {'@', 3},  {'[', 4},  {'\\', 5}, {']', 6},
             {'_', 7}, {'`', 8}, {'~', 9},  {'!', 10}, {'\n', 15}, {'"', 20}, {'|', 21},
             {'(', 23}, {')', 24}, {'?', 25}, {'{', 26}, {'}', 27}, {'\'', 28}};
    for (const auto& e : p) punct[static_cast<unsigned char>(e.c)] = static_cast<signed char>(e.v);
  }
};
const SubModeTables kTables;

// Text-compaction values before they are paired into codewords.
class Values {
 public:
  void add(int v) {
    if (n_ < int(sizeof v_ / sizeof v_[0])) v_[n_++] = v;
    else overflow_ = true;
  }
  // A codeword given to the text compactor's sink: its two halves.
  void codeword(int c) {
    add(c / 30);
    add(c % 30);
  }
  int count() const { return n_; }
  void flush(QvPdf417Sink& sink) {
    if (overflow_) {
      // More than a symbol holds: make the sink report it.
      for (int i = 0; i <= 1024; ++i) sink.put_back(900);
      return;
    }
    for (int i = 0; i + 1 < n_; i += 2) sink.put_back(30 * v_[i] + v_[i + 1]);
  }

 private:
  int v_[2 * 1024 + 4];
  int n_ = 0;
  bool overflow_ = false;
};

// Byte compaction of bytes already converted: six bytes give five base-900
// digits, the bytes left over one codeword each.
template <typename Put>
void bytesAsCodewords(const unsigned char* b, int n, Put put) {
  int i = 0;
  for (; i + 6 <= n; i += 6) {
    uint64_t v = 0;
    for (int k = 0; k < 6; ++k) v = (v << 8) | b[i + k];
    int digits[5];
    for (int k = 4; k >= 0; --k) {
      digits[k] = int(v % 900);
      v /= 900;
    }
    for (int k = 0; k < 5; ++k) put(digits[k]);
  }
  for (; i < n; ++i) put(int(b[i]));
}

}  // namespace

int get_ctype(unsigned char c, int* value) {
  *value = 0;
  if (c >= 128) {
    *value = c;
    return kByte;
  }
  if (c == ' ') {
    *value = 26;
    return kAlpha | kLower | kMixed;
  }
  if (c >= 'A' && c <= 'Z') {
    *value = c - 'A';
    return kAlpha;
  }
  if (c >= 'a' && c <= 'z') {
    *value = c - 'a';
    return kLower;
  }
  if (kTables.mixed[c] >= 0) {
    *value = kTables.mixed[c];
    return kMixed;
  }
  if (kTables.punct[c] >= 0) {
    *value = kTables.punct[c];
    return kPunct;
  }
  return 0;
}

int MACtoANSI2(char* text, int length) {
  // Where the code page 1252 counterpart is not the one PDF417 readers show,
  // and the Mac Roman characters that 1252 lacks and keep their byte.
  static const unsigned char kRows[][2] = {
      {0xBC, 0xBE}, {0xE0, 0xD0}, {0xB8, 0xBD}, {0xB9, 0xBC}, {0xBA, 0xB9}, {0xBD, 0xB3}, {0xC5, 0xDE},
      {0xC6, 0xFE}, {0xDA, 0xF0}, {0xDE, 0xB2}, {0xDF, 0xA6}, {0xFE, 0xA0}, {0xDB, 0xA4}, {0xAD, 0xAD},
      {0xB0, 0xB0}, {0xB2, 0xB2}, {0xB3, 0xB3}, {0xB6, 0xB6}, {0xB7, 0xB7}, {0xC3, 0xC3}, {0xD7, 0xD7},
      {0xE1, 0xE1}, {0xF0, 0xF0}, {0xF3, 0xF3}, {0xF5, 0xF5}, {0xF6, 0xF6}, {0xF7, 0xF7}, {0xF8, 0xF8},
      {0xF9, 0xF9}, {0xFA, 0xFA}, {0xFB, 0xFB}, {0xFD, 0xFD}, {0xFF, 0xFF},
  };
  static const struct Map {
    unsigned char to[256];
    Map() {
      for (int b = 0; b < 256; ++b) to[b] = QvMacRomanToWindows(static_cast<unsigned char>(b));
      for (const auto& r : kRows) to[r[0]] = r[1];
    }
  } map;
  for (int i = 0; i < length; ++i) {
    text[i] = static_cast<char>(map.to[static_cast<unsigned char>(text[i])]);
  }
  return length + 1;
}

// Mac Roman to the DOS code page: every Mac Roman character that code page
// 850 holds, at its place there (219 read as the currency sign, as the
// Windows conversion reads it), and '|' as the broken bar. Nothing converts
// through it.
const unsigned char ForeignFilterCodePage437[84][2] = {
    {0x80, 0x8E}, {0x81, 0x8F}, {0x82, 0x80}, {0x83, 0x90}, {0x84, 0xA5}, {0x85, 0x99}, {0x86, 0x9A}, {0x87, 0xA0},
    {0x88, 0x85}, {0x89, 0x83}, {0x8A, 0x84}, {0x8B, 0xC6}, {0x8C, 0x86}, {0x8D, 0x87}, {0x8E, 0x82}, {0x8F, 0x8A},
    {0x90, 0x88}, {0x91, 0x89}, {0x92, 0xA1}, {0x93, 0x8D}, {0x94, 0x8C}, {0x95, 0x8B}, {0x96, 0xA4}, {0x97, 0xA2},
    {0x98, 0x95}, {0x99, 0x93}, {0x9A, 0x94}, {0x9B, 0xE4}, {0x9C, 0xA3}, {0x9D, 0x97}, {0x9E, 0x96}, {0x9F, 0x81},
    {0xA1, 0xF8}, {0xA2, 0xBD}, {0xA3, 0x9C}, {0xA4, 0xF5}, {0xA6, 0xF4}, {0xA7, 0xE1}, {0xA8, 0xA9}, {0xA9, 0xB8},
    {0xAB, 0xEF}, {0xAC, 0xF9}, {0xAE, 0x92}, {0xAF, 0x9D}, {0xB1, 0xF1}, {0xB4, 0xBE}, {0xB5, 0xE6}, {0xBB, 0xA6},
    {0xBC, 0xA7}, {0xBE, 0x91}, {0xBF, 0x9B}, {0xC0, 0xA8}, {0xC1, 0xAD}, {0xC2, 0xAA}, {0xC4, 0x9F}, {0xC7, 0xAE},
    {0xC8, 0xAF}, {0xCA, 0xFF}, {0xCB, 0xB7}, {0xCC, 0xC7}, {0xCD, 0xE5}, {0xD6, 0xF6}, {0xD8, 0x98}, {0xDB, 0xCF},
    {0xE1, 0xFA}, {0xE5, 0xB6}, {0xE6, 0xD2}, {0xE7, 0xB5}, {0xE8, 0xD3}, {0xE9, 0xD4}, {0xEA, 0xD6}, {0xEB, 0xD7},
    {0xEC, 0xD8}, {0xED, 0xDE}, {0xEE, 0xE0}, {0xEF, 0xE2}, {0xF1, 0xE3}, {0xF2, 0xE9}, {0xF3, 0xEA}, {0xF4, 0xEB},
    {0xF5, 0xD5}, {0xF8, 0xEE}, {0xFC, 0xF7}, {0x7C, 0xDD},
};

void newtext_compress(const unsigned char* text, int length, QvPdf417Sink& sink) {
  Values out;
  int mode = kAlpha;
  for (int i = 0; i < length; ++i) {
    int v = 0;
    int cls = get_ctype(text[i], &v);
    // Control characters that no sub-mode has travel as bytes, so that no
    // character of the data is lost.
    if (cls == 0) {
      cls = kByte;
      v = text[i];
    }
    if (cls & mode) {
      out.add(v);
      continue;
    }
    switch (cls) {
      case kPunct:
        out.add(29);
        out.add(v);
        break;
      case kMixed:
        out.add(28);
        out.add(v);
        mode = kMixed;
        break;
      case kLower:
        out.add(27);
        out.add(v);
        mode = kLower;
        break;
      case kAlpha:
        if (mode == kMixed) {
          out.add(28);
          mode = kAlpha;
        } else {
          out.add(27);  // alpha shift from Lower: this capital only
        }
        out.add(v);
        break;
      default: {  // a byte
        if (out.count() % 2) out.add(29);
        auto isByte = [&](int k) {
          int w = 0;
          const int c = get_ctype(text[k], &w);
          return c == kByte || c == 0;
        };
        if (i + 1 < length && isByte(i + 1)) {
          int end = i;
          while (end < length && isByte(end)) ++end;
          const int n = end - i;
          out.codeword(n % 6 == 0 ? 924 : 901);
          bytesAsCodewords(text + i, n, [&](int c) { out.codeword(c); });
          out.codeword(900);
          mode = kAlpha;
          i = end - 1;
        } else {
          out.codeword(913);
          out.codeword(v);
        }
        break;
      }
    }
  }
  if (out.count() % 2) out.add(29);
  out.flush(sink);
}

void newbyte_compact(const unsigned char* text, int length, QvPdf417Sink& sink) {
  if (length <= 0) return;
  if (length == 1) {
    sink.put_back(913);
    sink.put_back(text[0]);
    return;
  }
  sink.put_back(length % 6 == 0 ? 924 : 901);
  bytesAsCodewords(text, length, [&](int c) { sink.put_back(c); });
}

namespace {

// The base-900 digits of '1' followed by the group's digits (1 to 44),
// most significant first, without leading zeros.
void numeric_compact(const char* digits, int n, QvPdf417Sink& sink) {
  int b900[16] = {};  // least significant first; 45 decimal digits need 16
  int used = 1;
  auto addDigit = [&](int d) {
    int carry = d;
    for (int k = 0; k < used; ++k) {
      const int v = b900[k] * 10 + carry;
      b900[k] = v % 900;
      carry = v / 900;
    }
    if (carry) b900[used++] = carry;
  };
  addDigit(1);
  for (int i = 0; i < n; ++i) addDigit(digits[i] - '0');
  for (int k = used - 1; k >= 0; --k) sink.put_back(b900[k]);
}

}  // namespace

void nc(const char* digits, int length, QvPdf417Sink& sink) {
  for (int i = 0; i < length; i += 44) numeric_compact(digits + i, length - i < 44 ? length - i : 44, sink);
}
