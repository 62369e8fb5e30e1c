// GS1 data compaction into bit strings: the encodation methods of DataBar
// Expanded and of the composite components, the general-purpose sub-modes,
// the symbol sizes of each family and the padding.
#include "codes2d/GS1Compaction.h"

#include <cstring>
#include <string>

namespace {

constexpr int kExpandedMostBits = 252;  // 21 data characters

enum Mode { kNumeric = 1, kAlnum = 2, kIso = 3, kAlpha = 4, kFinished = 5 };

// Class flags of every byte: 128 the end of the data (NUL), numeric 1,
// FNC1 2, alphanumeric 4, ISO 646 8.
struct CharacterClasses {
  unsigned char flags[256];
  constexpr CharacterClasses() : flags() {
    flags[0] = 128;
    for (const char* c = " !\"%&'()+:;<=>?_"; *c; ++c) flags[static_cast<unsigned char>(*c)] = 8;
    for (int c = 'a'; c <= 'z'; ++c) flags[c] = 8;
    for (const char* c = "*,-./^"; *c; ++c) flags[static_cast<unsigned char>(*c)] = 12;
    for (int c = 'A'; c <= 'Z'; ++c) flags[c] = 12;
    for (int c = '0'; c <= '9'; ++c) flags[c] = 13;
    flags[static_cast<unsigned char>('#')] = 15;
  }
};
constexpr CharacterClasses iswhat;

bool isNumeric(unsigned char c) { return QvGS1Class(c) & 1; }
bool isAlnum(unsigned char c) { return QvGS1Class(c) & 4; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// The compaction of one text: its position, the bits written so far and
// what the AI 90 method found; every step works on it.
class encodationState {
 public:
  encodationState(QvGS1Packing& packing, QvGS1Bits& out) : k_(packing), o_(out) {}

  int pack(const char* text, int firstBit, int firstBitValue) {
    t_ = text;
    n_ = int(t_.size());
    o_ = QvGS1Bits();
    if (firstBit) putBits(firstBit, firstBitValue);
    Mode mode = k_.linFlag == kGS1Expanded ? doLinMethods() : doMethods();
    int guard = 0;
    while (mode != kFinished && !overflow_ && guard++ < 4 * kGS1BitBuffer) mode = step(mode);
    if (overflow_ || mode != kFinished) return -1;
    const int size = insertPad();
    if (size < 0 || overflow_) return -1;
    if (k_.linFlag == kGS1CompositeC) {
      k_.colCnt = ccColumns_;
      k_.rowCnt = ccRows_;
      k_.eccCnt = ccEcc_;
    }
    return size;
  }

 private:
  QvGS1Packing& k_;
  QvGS1Bits& o_;
  std::string t_;
  int n_ = 0;
  int p_ = 0;
  bool overflow_ = false;
  // AI 90 method: the number before the letter, the letter, where the AI 90
  // data ends, and the identifier whose digits follow the FNC1 ending it (0
  // none, 2 AI 21, 4 AI 8004: the digits to pass over).
  int ai90Number_ = -1;
  char ai90Letter_ = 0;
  int ai90End_ = -1;
  int following_ = 0;

  // Writes the low `count` bits of value, most significant first, at the
  // bit count; more than 16 bits or a field past the buffer is refused.
  void putBits(int count, int value) {
    if (count <= 0) return;
    if (count > 16 || o_.count + count > kGS1BitBuffer) {
      overflow_ = true;
      return;
    }
    for (int i = count - 1; i >= 0; --i) {
      unsigned char& b = o_.bits[o_.count / 8];
      const unsigned char mask = static_cast<unsigned char>(0x80 >> (o_.count % 8));
      b = static_cast<unsigned char>((value >> i) & 1 ? b | mask : b & ~mask);
      ++o_.count;
    }
  }

  // The size that holds `bits` (see QvGS1Pack), or -1 when none does. For
  // CC-C it sets the geometry of the packing.
  int sizeOf(int bits) {
    if (k_.linFlag == kGS1Expanded) {
      if (bits > kExpandedMostBits) return -1;
      int c = (bits + 11) / 12;
      if (c < 3) c = 3;
      if (k_.rowWidth > 0 && (c + 1) % k_.rowWidth == 1) ++c;
      return c;
    }
    if (k_.linFlag == kGS1CompositeAB) {
      for (int i = 0; k_.CCSizes && k_.CCSizes[i]; ++i)
        if (k_.CCSizes[i] >= bits) return i;
      return -1;
    }
    return compositeCGeometry(bits) ? 1 : -1;
  }
  int capacity(int size) const {
    if (k_.linFlag == kGS1Expanded) return 12 * size;
    if (k_.linFlag == kGS1CompositeAB) return k_.CCSizes[size];
    return ccCapacity_;
  }
  // The bits left in the smallest size that holds bitCount, and that size;
  // -1 when none does.
  int getUnusedBitCnt(int bitCount, int* size) {
    const int s = sizeOf(bitCount);
    if (size) *size = s;
    return s < 0 ? -1 : capacity(s) - bitCount;
  }
  // Fills the bits left with the pad pattern 00100 (the last one cut); the
  // size as pack gives it, -1 when the bits exceed every size.
  int insertPad() {
    int size = -1;
    const int left = getUnusedBitCnt(o_.count, &size);
    if (left < 0) return -1;
    for (int k = 0; k < left; ++k) putBits(1, (0x04 >> (4 - k % 5)) & 1);
    return k_.linFlag == kGS1CompositeC ? capacity(size) / 8 : size;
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
    int columns = k_.colCnt, rows = 0;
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
  // YYMMDD at i as the date field holds it.
  int yymmdd(int i) const { return (number(i, 2) * 384 + (number(i + 2, 2) - 1) * 32 + number(i + 4, 2)) & 0xFFFF; }
  // Twelve digits as four groups of three in 10 bits each.
  void cnv12(int i) {
    for (int g = 0; g < 4; ++g) putBits(10, number(i + 3 * g, 3));
  }
  // Thirteen digits: the first in 4 bits, then the twelve as cnv12 writes them.
  void cnv13(int i) {
    putBits(4, digit(i));
    cnv12(i + 1);
  }

  // DataBar Expanded: the method of the leading identifiers.
  Mode doLinMethods() {
    const std::string& t = t_;
    const int n = n_;
    p_ = 0;
    if (!(n > 15 && at(0, "01"))) {
      putBits(4, 0);
      return kNumeric;
    }
    const bool nine = t[2] == '9';
    const int weight = n >= 26 ? number(20, 6) : -1;
    p_ = 26;
    if (nine && n == 26 && at(16, "3103") && weight <= 32767) {
      putBits(4, 4);
      cnv12(3);
      putBits(15, weight);
      return kNumeric;
    }
    if (nine && n == 26 && at(16, "3202") && weight <= 9999) {
      putBits(4, 5);
      cnv12(3);
      putBits(15, weight);
      return kNumeric;
    }
    if (nine && n == 26 && at(16, "3203") && weight <= 22767) {
      putBits(4, 5);
      cnv12(3);
      putBits(15, weight + 10000);
      return kNumeric;
    }
    if (nine && n > 20 && at(16, "392") && isDigit(t[19]) && t[19] <= '3') {
      putBits(7, 0x30);
      cnv12(3);
      putBits(2, digit(19));
      p_ = 20;
      return kNumeric;
    }
    if (nine && n > 23 && at(16, "393") && isDigit(t[19]) && t[19] <= '3') {
      putBits(7, 0x34);
      cnv12(3);
      putBits(2, digit(19));
      putBits(10, number(20, 3));
      p_ = 23;
      return kNumeric;
    }
    const bool w310 = at(16, "310"), w320 = at(16, "320");
    if (nine && (w310 || w320) && weight >= 0 && weight <= 99999) {
      const bool dated = n == 34 && t[26] == '1' && t[27] && std::strchr("1357", t[27]) && isDate(28);
      if (n == 26 || dated) {
        putBits(7, 0x38 + (dated ? t[27] - '1' : 0) + (w320 ? 1 : 0));
        cnv12(3);
        const int w = digit(19) * 100000 + weight;
        putBits(4, w >> 16);  // 20 bits
        putBits(16, w & 0xFFFF);
        putBits(16, dated ? yymmdd(28) : 38400);
        p_ = n;
        return kNumeric;
      }
    }
    putBits(3, 4);
    cnv13(2);
    p_ = 16;
    return kNumeric;
  }

  // The composite components: a leading date (AI 11 or 17), AI 90 data that
  // begins with up to three digits and a capital, or nothing special.
  Mode doMethods() {
    p_ = 0;
    if (n_ >= 8 && (at(0, "11") || at(0, "17")) && isDate(2)) {
      putBits(2, 2);
      putBits(16, yymmdd(2));
      putBits(1, t_[1] == '7');
      if (n_ > 10 && at(8, "10") && t_[10] != '#') {
        p_ = 10;  // the batch identifier is implied
      } else {
        t_[7] = '#';  // an FNC1 comes first
        p_ = 7;
      }
      return kNumeric;
    }
    if (at(0, "90") && testAI90()) {
      // Method 11, the sub-mode of the data, the identifier after it, the
      // number and the letter, then the data.
      putBits(2, 3);
      Mode mode = procAI90();
      nextAI();
      static const char kLetters[] = "BDHIJKLNPQRSTVWZ";
      const char* li = std::strchr(kLetters, ai90Letter_);
      if (ai90Number_ <= 30 && li) {
        putBits(5, ai90Number_);
        putBits(4, int(li - kLetters));
      } else {
        putBits(5, 31);
        putBits(10, ai90Number_);
        putBits(5, ai90Letter_ - 'A');
      }
      mode = encodeAI90(mode);
      if (mode != kFinished) p_ += following_;
      ai90End_ = -1;
      return mode;
    }
    putBits(1, 0);
    return kNumeric;
  }

  // AI 90 data "90", 0 to 3 digits, a capital: notes the number and the
  // letter and moves past the letter; false (nothing changed) otherwise.
  bool testAI90() {
    int q = 2;
    while (q < n_ && q < 5 && isDigit(t_[size_t(q)])) ++q;
    if (q >= n_ || !isUpper(t_[size_t(q)])) return false;
    ai90Number_ = q > 2 ? number(2, q - 2) : 0;
    ai90Letter_ = t_[size_t(q)];
    p_ = q + 1;
    return true;
  }

  // The sub-mode of the AI 90 data up to its FNC1, symbol separator or end,
  // written in its bits: alpha when capitals outnumber digits (and nothing
  // else is there), alphanumeric when a non-digit comes within the first
  // four characters, else numeric.
  Mode procAI90() {
    ai90End_ = p_;
    while (ai90End_ < n_ && t_[size_t(ai90End_)] != '#' && t_[size_t(ai90End_)] != '^') ++ai90End_;
    int balance = 0, firstNonDigit = -1;
    bool other = false;
    for (int i = p_; i < ai90End_; ++i) {
      const unsigned char c = t_[size_t(i)];
      if (isUpper(c)) ++balance;
      else if (isDigit(c)) --balance;
      else other = true;
      if (!isDigit(c) && firstNonDigit < 0) firstNonDigit = i;
    }
    if (balance > 0 && !other) {
      putBits(2, 3);
      return kAlpha;
    }
    if (firstNonDigit >= 0 && firstNonDigit < p_ + 4) {
      putBits(1, 0);
      return kAlnum;
    }
    putBits(2, 2);
    return kNumeric;
  }

  // The identifier after the FNC1 that ends the AI 90 data: 10 for AI 21,
  // 11 for AI 8004, else 0.
  void nextAI() {
    following_ = 0;
    if (ai90End_ < n_ && t_[size_t(ai90End_)] == '#') {
      if (at(ai90End_ + 1, "21")) following_ = 2;
      else if (at(ai90End_ + 1, "8004")) following_ = 4;
    }
    if (following_ == 2) putBits(2, 2);
    else if (following_ == 4) putBits(2, 3);
    else putBits(1, 0);
  }

  // The AI 90 data in the sub-modes from `mode`, up to and including its
  // FNC1 or symbol separator; the mode reached.
  Mode encodeAI90(Mode mode) {
    int guard = 0;
    while (p_ < n_ && !overflow_ && guard++ < 4 * kGS1BitBuffer) {
      if (mode == kNumeric && following_ && p_ == ai90End_) {
        // FNC1 and the first character of the next field make one pair.
        if (ai90End_ + 1 + following_ < n_) t_[size_t(ai90End_ + 1)] = t_[size_t(ai90End_ + 1 + following_)];
      }
      const int before = p_;
      const Mode next = step(mode);
      if (next == kFinished) return kFinished;
      const bool pairWithFnc1 = mode == kNumeric && p_ == before + 2 && t_[size_t(before)] == '#';
      mode = next;
      if (p_ > before && (t_[size_t(p_ - 1)] == '#' || t_[size_t(p_ - 1)] == '^' || pairWithFnc1)) break;
    }
    return mode;
  }

  Mode step(Mode mode) {
    switch (mode) {
      case kNumeric: return procNUM();
      case kAlnum: return procALNU();
      case kIso: return procISO();
      case kAlpha: return procALPH();
      default: overflow_ = true; return kFinished;
    }
  }

  Mode procNUM() {
    if (p_ >= n_) {
      const int u = getUnusedBitCnt(o_.count, nullptr);
      putBits(u >= 0 && u < 4 ? u : 4, 0);
      return kFinished;
    }
    const unsigned char c = t_[size_t(p_)];
    if (isNumeric(c) && (p_ + 1 < n_ || c == '#')) {
      const unsigned char d = p_ + 1 < n_ ? t_[size_t(p_ + 1)] : 0;
      if (d && isNumeric(d) && !(c == '#' && d == '#')) {
        putBits(7, 11 * value(c) + value(d) + 8);
        p_ += 2;
        return kNumeric;
      }
      putBits(4, 0);
      return kAlnum;
    }
    if (isDigit(c)) {  // a single final digit
      const int u = getUnusedBitCnt(o_.count, nullptr);
      if (u >= 4 && u <= 6) {
        putBits(4, digit(p_) + 1);
        putBits(u - 4, 0);
      } else {
        // The digit paired with FNC1, then the zero bits left in the size it
        // began in when they are 4 or fewer, else four (the latch that
        // padding begins with; a pair that spills over takes the next size
        // with all four).
        putBits(7, 11 * digit(p_) + 10 + 8);
        const int rest = u - 7;
        putBits(rest >= 0 && rest <= 4 ? rest : 4, 0);
      }
      ++p_;
      return kFinished;
    }
    putBits(4, 0);
    return kAlnum;
  }

  // A digit (5 bits, staying in the mode) or FNC1 (01111, back to numeric),
  // the same in the alphanumeric and ISO 646 modes.
  Mode digitOrFnc1(unsigned char c, Mode mode) {
    if (c == '#') {
      putBits(5, 15);
      return kNumeric;
    }
    putBits(5, c - '0' + 5);
    return mode;
  }

  // True when the next `whole` characters are numeric, or the data ends
  // after at least `least` numeric ones.
  bool numericRunAhead(int whole, int least) const {
    int k = 0;
    while (k < whole && p_ + k < n_ && isNumeric(t_[size_t(p_ + k)])) ++k;
    return k == whole || (p_ + k == n_ && k >= least);
  }

  Mode procALNU() {
    if (p_ >= n_) return kFinished;
    const unsigned char c = t_[size_t(p_)];
    if (!isAlnum(c)) {
      putBits(5, 4);
      return kIso;
    }
    if (isDigit(c) && !(p_ + 1 < n_ && t_[size_t(p_ + 1)] == '#') && numericRunAhead(6, 4)) {
      putBits(3, 0);
      return kNumeric;
    }
    ++p_;
    if (c == '#' || isDigit(c)) return digitOrFnc1(c, kAlnum);
    if (isUpper(c)) {
      putBits(6, c - 'A' + 32);
    } else {
      const char* s = std::strchr("*,-./^", c);
      putBits(6, 58 + int(s - "*,-./^"));
      if (c == '^') return kNumeric;
    }
    return kAlnum;
  }

  Mode procISO() {
    if (p_ >= n_) return kFinished;
    const unsigned char c = t_[size_t(p_)];
    if (isAlnum(c) && c != '#') {
      int k = 0;
      while (k < 10 && p_ + k < n_ && isAlnum(t_[size_t(p_ + k)])) ++k;
      int digits = 0;
      while (digits < k && isNumeric(t_[size_t(p_ + digits)])) ++digits;
      if (k == 10 || (p_ + k == n_ && k >= 5)) {
        if (digits >= 4) putBits(3, 0);
        else putBits(5, 4);
        return digits >= 4 ? kNumeric : kAlnum;
      }
      if (p_ + k == n_ && digits >= 4) {
        putBits(3, 0);
        return kNumeric;
      }
    }
    ++p_;
    if (c == '#' || isDigit(c)) return digitOrFnc1(c, kIso);
    if (isUpper(c)) {
      putBits(7, c - 'A' + 64);
    } else if (c >= 'a' && c <= 'z') {
      putBits(7, c - 'a' + 90);
    } else {
      static const char kSigns[] = "!\"%&'()*+,-./:;<=>?_ ^";
      const char* s = std::strchr(kSigns, c);
      putBits(8, 232 + int(s - kSigns));
      if (c == '^') return kNumeric;
    }
    return kIso;
  }

  // AI 90 data only: capitals in 5 bits, digits in 6.
  Mode procALPH() {
    const unsigned char c = p_ < n_ ? t_[size_t(p_)] : 0;
    if (isUpper(c)) {
      putBits(5, c - 'A');
      ++p_;
      return kAlpha;
    }
    if (isDigit(c)) {
      putBits(6, c - '0' + 52);
      ++p_;
      return kAlpha;
    }
    if (c == '#') {
      putBits(5, 31);
      ++p_;
      return kNumeric;
    }
    const int u = getUnusedBitCnt(o_.count, nullptr);
    putBits(u >= 0 && u < 5 ? u : 5, 31);
    return kNumeric;
  }
};

}  // namespace

int QvGS1Class(unsigned char c) { return iswhat.flags[c] & 15; }

int QvGS1Pack(const char* text, QvGS1Packing& packing, QvGS1Bits& out, int firstBit, int firstBitValue) {
  encodationState state(packing, out);
  return state.pack(text, firstBit, firstBitValue);
}
