// GS1 data compaction into bit strings: the encodation methods of DataBar
// Expanded and of the composite components, the general-purpose sub-modes,
// the symbol sizes of each family and the padding.
#include "codes2d/GS1Compaction.h"

#include <cstring>
#include <string>

namespace {

constexpr int kExpandedMostBits = 252;  // 21 data characters

enum Mode { kNumeric = 1, kAlnum = 2, kIso = 3, kAlpha = 4, kFinished = 5 };

bool isNumeric(unsigned char c) { return QvGS1Class(c) & 1; }
bool isAlnum(unsigned char c) { return QvGS1Class(c) & 4; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }

class Encoder {
 public:
  Encoder(QvGS1Packing& packing, QvGS1Bits& out) : k_(packing), o_(out) {}

  int pack(const char* text, int firstBit, int firstBitValue) {
    t_ = text;
    n_ = int(t_.size());
    o_ = QvGS1Bits();
    if (firstBit) put(firstBit, firstBitValue);
    Mode mode = k_.family == kGS1Expanded ? linearMethods() : compositeMethods();
    int guard = 0;
    while (mode != kFinished && !overflow_ && guard++ < 4 * kGS1BitBuffer) mode = step(mode);
    const int size = sizeOf(o_.count);
    if (overflow_ || mode != kFinished || size < 0) return -1;
    if (k_.family == kGS1CompositeC) {
      k_.columns = ccColumns_;
      k_.rows = ccRows_;
      k_.eccCount = ccEcc_;
    }
    for (int left = capacity(size) - o_.count, k = 0; left > 0; --left, ++k) put(1, (0x04 >> (4 - k % 5)) & 1);
    return k_.family == kGS1CompositeC ? capacity(size) / 8 : size;
  }

 private:
  QvGS1Packing& k_;
  QvGS1Bits& o_;
  std::string t_;
  int n_ = 0;
  int p_ = 0;
  bool overflow_ = false;
  // AI 90 method: the identifier whose digits follow the FNC1 ending the AI
  // 90 data (0 none, 2 AI 21, 4 AI 8004) and where that data ends.
  int following_ = 0;
  int ai90End_ = -1;

  void put(int width, int value) {
    if (width <= 0) return;
    if (width > 16 || o_.count + width > kGS1BitBuffer) {
      overflow_ = true;
      return;
    }
    for (int i = width - 1; i >= 0; --i) {
      unsigned char& b = o_.bits[o_.count / 8];
      const unsigned char mask = static_cast<unsigned char>(0x80 >> (o_.count % 8));
      b = static_cast<unsigned char>((value >> i) & 1 ? b | mask : b & ~mask);
      ++o_.count;
    }
  }

  // The size that holds `bits` (see QvGS1Pack), or -1 when none does. For
  // CC-C it sets the geometry of the packing.
  int sizeOf(int bits) {
    if (k_.family == kGS1Expanded) {
      if (bits > kExpandedMostBits) return -1;
      int c = (bits + 11) / 12;
      if (c < 3) c = 3;
      if (k_.rowWidth > 0 && (c + 1) % k_.rowWidth == 1) ++c;
      return c;
    }
    if (k_.family == kGS1CompositeAB) {
      for (int i = 0; k_.sizes && k_.sizes[i]; ++i)
        if (k_.sizes[i] >= bits) return i;
      return -1;
    }
    return compositeCGeometry(bits) ? 1 : -1;
  }
  int capacity(int size) const {
    if (k_.family == kGS1Expanded) return 12 * size;
    if (k_.family == kGS1CompositeAB) return k_.sizes[size];
    return ccCapacity_;
  }
  int unused() {
    const int size = sizeOf(o_.count);
    return size < 0 ? -1 : capacity(size) - o_.count;
  }

  // CC-C: error-correction codewords by the data codewords, then the rows and
  // columns, from the most columns down while the symbol is flatter than
  // four rows to one column.
  int ccColumns_ = 0, ccRows_ = 0, ccEcc_ = 0, ccCapacity_ = 0;
  bool compositeCGeometry(int bits) {
    const int d = 5 * ((bits + 7) / 48) + (bits + 7) / 8 % 6;
    static const int kLimits[4] = {48, 176, 352, 927};
    int ecc = 8, step = 0;
    while (step < 4 && kLimits[step] < d + ecc) {
      ecc *= 2;
      ++step;
    }
    if (step == 4) return false;
    int columns = k_.columns, rows = 0;
    for (; columns > 0; --columns) {
      rows = (ecc + d + 3 + columns - 1) / columns;
      if (rows < 3) rows = 3;
      if (rows > 90) return false;
      if (4 * rows >= columns + 4) break;
    }
    if (columns <= 0) return false;
    if (rows == 3) {
      const int c = (ecc + d + 3 + 2) / 3;
      columns = c > 4 ? c : 4;
    }
    const int q = columns * rows - ecc - 3;
    ccColumns_ = columns;
    ccRows_ = rows;
    ccEcc_ = ecc;
    ccCapacity_ = (q / 5 * 6 + q % 5) * 8;
    return true;
  }

  int digit(int i) const { return t_[size_t(i)] - '0'; }
  int number(int at, int digits) const {
    int v = 0;
    for (int i = 0; i < digits; ++i) v = v * 10 + digit(at + i);
    return v;
  }
  bool at(int i, const char* s) const { return t_.compare(size_t(i), std::strlen(s), s) == 0; }
  int value(unsigned char c) const { return c == '#' ? 10 : c - '0'; }
  // True when the six digits at i are a date the date field can hold
  // (month 01 to 12, day 00 to 31); other digits go in general compaction.
  bool isDate(int i) const {
    if (i + 6 > n_) return false;
    for (int k = 0; k < 6; ++k)
      if (!isDigit(t_[size_t(i + k)])) return false;
    const int month = number(i + 2, 2), day = number(i + 4, 2);
    return month >= 1 && month <= 12 && day <= 31;
  }
  // YYMMDD as the date field holds it.
  int date(int i) const { return (number(i, 2) * 384 + (number(i + 2, 2) - 1) * 32 + number(i + 4, 2)) & 0xFFFF; }
  // Twelve digits as four groups of three in 10 bits each.
  void cnv12(int i) {
    for (int g = 0; g < 4; ++g) put(10, number(i + 3 * g, 3));
  }

  // DataBar Expanded: the method of the leading identifiers.
  Mode linearMethods() {
    const std::string& t = t_;
    const int n = n_;
    p_ = 0;
    if (!(n > 15 && at(0, "01"))) {
      put(4, 0);
      return kNumeric;
    }
    const bool nine = t[2] == '9';
    const int weight = n >= 26 ? number(20, 6) : -1;
    p_ = 26;
    if (nine && n == 26 && at(16, "3103") && weight <= 32767) {
      put(4, 4);
      cnv12(3);
      put(15, weight);
      return kNumeric;
    }
    if (nine && n == 26 && at(16, "3202") && weight <= 9999) {
      put(4, 5);
      cnv12(3);
      put(15, weight);
      return kNumeric;
    }
    if (nine && n == 26 && at(16, "3203") && weight <= 22767) {
      put(4, 5);
      cnv12(3);
      put(15, weight + 10000);
      return kNumeric;
    }
    if (nine && n > 20 && at(16, "392") && isDigit(t[19]) && t[19] <= '3') {
      put(7, 0x30);
      cnv12(3);
      put(2, digit(19));
      p_ = 20;
      return kNumeric;
    }
    if (nine && n > 23 && at(16, "393") && isDigit(t[19]) && t[19] <= '3') {
      put(7, 0x34);
      cnv12(3);
      put(2, digit(19));
      put(10, number(20, 3));
      p_ = 23;
      return kNumeric;
    }
    const bool w310 = at(16, "310"), w320 = at(16, "320");
    if (nine && (w310 || w320) && weight >= 0 && weight <= 99999) {
      const bool dated = n == 34 && t[26] == '1' && t[27] && std::strchr("1357", t[27]) && isDate(28);
      if (n == 26 || dated) {
        put(7, 0x38 + (dated ? t[27] - '1' : 0) + (w320 ? 1 : 0));
        cnv12(3);
        const int w = digit(19) * 100000 + weight;
        put(4, w >> 16);  // 20 bits
        put(16, w & 0xFFFF);
        put(16, dated ? date(28) : 38400);
        p_ = n;
        return kNumeric;
      }
    }
    put(3, 4);
    put(4, digit(2));
    cnv12(3);
    p_ = 16;
    return kNumeric;
  }

  // The composite components: a leading date (AI 11 or 17), AI 90 data that
  // begins with up to three digits and a capital, or nothing special.
  Mode compositeMethods() {
    p_ = 0;
    if (n_ >= 8 && (at(0, "11") || at(0, "17")) && isDate(2)) {
      put(2, 2);
      put(16, date(2));
      put(1, t_[1] == '7');
      if (n_ > 10 && at(8, "10") && t_[10] != '#') {
        p_ = 10;  // the batch identifier is implied
      } else {
        t_[7] = '#';  // an FNC1 comes first
        p_ = 7;
      }
      return kNumeric;
    }
    if (at(0, "90")) {
      int q = 2;
      while (q < n_ && q < 5 && isDigit(t_[size_t(q)])) ++q;
      if (q < n_ && isUpper(t_[size_t(q)])) return ai90(q);
    }
    put(1, 0);
    return kNumeric;
  }

  // AI 90 data "90" nnn L ...: the letter at index `letter`.
  Mode ai90(int letter) {
    const int numberValue = letter > 2 ? number(2, letter - 2) : 0;
    const char L = t_[size_t(letter)];
    int end = letter + 1;
    while (end < n_ && t_[size_t(end)] != '#' && t_[size_t(end)] != '^') ++end;
    // Capitals against digits; any other character rules the alpha mode out.
    int balance = 0, firstNonDigit = -1;
    bool other = false;
    for (int i = letter + 1; i < end; ++i) {
      const unsigned char c = t_[size_t(i)];
      if (isUpper(c)) ++balance;
      else if (isDigit(c)) --balance;
      else other = true;
      if (!isDigit(c) && firstNonDigit < 0) firstNonDigit = i;
    }
    // Method 11, the sub-mode of the data, then the identifier after it.
    Mode mode;
    put(2, 3);
    if (balance > 0 && !other) {
      put(2, 3);
      mode = kAlpha;
    } else if (firstNonDigit >= 0 && firstNonDigit < letter + 5) {
      put(1, 0);
      mode = kAlnum;
    } else {
      put(2, 2);
      mode = kNumeric;
    }
    following_ = 0;
    if (end < n_ && t_[size_t(end)] == '#') {
      if (at(end + 1, "21")) following_ = 2;
      else if (at(end + 1, "8004")) following_ = 4;
    }
    if (following_ == 2) put(2, 2);
    else if (following_ == 4) put(2, 3);
    else put(1, 0);
    static const char kLetters[] = "BDHIJKLNPQRSTVWZ";
    const char* li = std::strchr(kLetters, L);
    if (numberValue <= 30 && li) {
      put(5, numberValue);
      put(4, int(li - kLetters));
    } else {
      put(5, 31);
      put(10, numberValue);
      put(5, L - 'A');
    }
    p_ = letter + 1;
    ai90End_ = end;
    // The AI 90 data up to its FNC1 or symbol separator.
    int guard = 0;
    while (p_ < n_ && !overflow_ && guard++ < 4 * kGS1BitBuffer) {
      if (mode == kNumeric && following_ && p_ == end) {
        // FNC1 and the first character of the next field make one pair.
        if (end + 1 + following_ < n_) t_[size_t(end + 1)] = t_[size_t(end + 1 + following_)];
      }
      const int before = p_;
      const Mode next = step(mode);
      if (next == kFinished) return kFinished;
      const bool pairWithFnc1 = mode == kNumeric && p_ == before + 2 && t_[size_t(before)] == '#';
      mode = next;
      if (p_ > before && (t_[size_t(p_ - 1)] == '#' || t_[size_t(p_ - 1)] == '^' || pairWithFnc1)) break;
    }
    p_ += following_;
    ai90End_ = -1;
    return mode;
  }

  Mode step(Mode mode) {
    switch (mode) {
      case kNumeric: return numeric();
      case kAlnum: return alnum();
      case kIso: return iso();
      case kAlpha: return alpha();
      default: overflow_ = true; return kFinished;
    }
  }

  Mode numeric() {
    if (p_ >= n_) {
      const int u = unused();
      put(u >= 0 && u < 4 ? u : 4, 0);
      return kFinished;
    }
    const unsigned char c = t_[size_t(p_)];
    if (isNumeric(c) && (p_ + 1 < n_ || c == '#')) {
      const unsigned char d = p_ + 1 < n_ ? t_[size_t(p_ + 1)] : 0;
      if (d && isNumeric(d) && !(c == '#' && d == '#')) {
        put(7, 11 * value(c) + value(d) + 8);
        p_ += 2;
        return kNumeric;
      }
      put(4, 0);
      return kAlnum;
    }
    if (isDigit(c)) {  // a single final digit
      const int u = unused();
      if (u >= 4 && u <= 6) {
        put(4, digit(p_) + 1);
        put(u - 4, 0);
      } else {
        put(7, 11 * digit(p_) + 10 + 8);
        const int rest = unused();
        put(rest >= 0 && rest <= 4 ? rest : 4, 0);
      }
      ++p_;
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

  // True when the next `whole` characters are numeric, or the data ends
  // after at least `least` numeric ones.
  bool numericRunAhead(int whole, int least) const {
    int k = 0;
    while (k < whole && p_ + k < n_ && isNumeric(t_[size_t(p_ + k)])) ++k;
    return k == whole || (p_ + k == n_ && k >= least);
  }

  Mode alnum() {
    if (p_ >= n_) return kFinished;
    const unsigned char c = t_[size_t(p_)];
    if (!isAlnum(c)) {
      put(5, 4);
      return kIso;
    }
    if (isDigit(c) && !(p_ + 1 < n_ && t_[size_t(p_ + 1)] == '#') && numericRunAhead(6, 4)) {
      put(3, 0);
      return kNumeric;
    }
    ++p_;
    if (c == '#' || isDigit(c)) return digitOrFnc1(c, kAlnum);
    if (isUpper(c)) {
      put(6, c - 'A' + 32);
    } else {
      const char* s = std::strchr("*,-./^", c);
      put(6, 58 + int(s - "*,-./^"));
      if (c == '^') return kNumeric;
    }
    return kAlnum;
  }

  Mode iso() {
    if (p_ >= n_) return kFinished;
    const unsigned char c = t_[size_t(p_)];
    if (isAlnum(c) && c != '#') {
      int k = 0;
      while (k < 10 && p_ + k < n_ && isAlnum(t_[size_t(p_ + k)])) ++k;
      int digits = 0;
      while (digits < k && isNumeric(t_[size_t(p_ + digits)])) ++digits;
      if (k == 10 || (p_ + k == n_ && k >= 5)) {
        if (digits >= 4) put(3, 0);
        else put(5, 4);
        return digits >= 4 ? kNumeric : kAlnum;
      }
      if (p_ + k == n_ && digits >= 4) {
        put(3, 0);
        return kNumeric;
      }
    }
    ++p_;
    if (c == '#' || isDigit(c)) return digitOrFnc1(c, kIso);
    if (isUpper(c)) {
      put(7, c - 'A' + 64);
    } else if (c >= 'a' && c <= 'z') {
      put(7, c - 'a' + 90);
    } else {
      static const char kSigns[] = "!\"%&'()*+,-./:;<=>?_ ^";
      const char* s = std::strchr(kSigns, c);
      put(8, 232 + int(s - kSigns));
      if (c == '^') return kNumeric;
    }
    return kIso;
  }

  // AI 90 data only: capitals in 5 bits, digits in 6.
  Mode alpha() {
    const unsigned char c = p_ < n_ ? t_[size_t(p_)] : 0;
    if (isUpper(c)) {
      put(5, c - 'A');
      ++p_;
      return kAlpha;
    }
    if (isDigit(c)) {
      put(6, c - '0' + 52);
      ++p_;
      return kAlpha;
    }
    if (c == '#') {
      put(5, 31);
      ++p_;
      return kNumeric;
    }
    const int u = unused();
    put(u >= 0 && u < 5 ? u : 5, 31);
    return kNumeric;
  }
};

}  // namespace

int QvGS1Class(unsigned char c) {
  if (c == 0) return 0;
  if (c == '#') return 15;
  if (c >= '0' && c <= '9') return 13;
  if ((c >= 'A' && c <= 'Z') || std::strchr("*,-./^", c)) return 12;
  if ((c >= 'a' && c <= 'z') || std::strchr(" !\"%&'()+:;<=>?_", c)) return 8;
  return 0;
}

int QvGS1Pack(const char* text, QvGS1Packing& packing, QvGS1Bits& out, int firstBit, int firstBitValue) {
  Encoder e(packing, out);
  const int result = e.pack(text, firstBit, firstBitValue);
  return result;
}
