// Telepen: full ASCII, or numeric mode with digit pairs compacted into one
// symbol character each, with the Telepen check character and, by the
// add-on's first character, a modulo-11 or Limerick check digit; the
// Limerick variant is a six-digit library number. Each symbol character is
// a 16-module pattern of one- and three-module bars and spaces.
#include <cstring>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

constexpr int kPatterns = 134;
constexpr int kStart = 128, kStop = 129, kStartAlt = 130, kStopAlt = 131;
// Light margin at each end: seven 330 µm spaces.
constexpr int kMarginBytes = 7;
// Longest text taken: the typed text with a padding digit, a check digit, a
// prefix and the check character stays well inside chMainCode.
constexpr int kMaxText = 255;

// Module widths of each symbol character, bar first. Bytes 0 to 127: take
// the seven bits with an even-parity bit on top, least significant first; a
// 1 is "11", two 0s "31", 0 1 0 "33", and 0, two or more 1s and 0 is "13",
// "11" for each 1 beyond the second, "13". Bytes 128 to 133 are the start
// and stop patterns.
struct PatternTable {
  char p[kPatterns][17] = {};
  constexpr void add(int c, int* n, const char* s) {
    for (; *s; ++s) p[c][(*n)++] = *s;
  }
  constexpr PatternTable() {
    for (int c = 0; c < 128; ++c) {
      int bits[8] = {};
      int ones = 0;
      for (int k = 0; k < 7; ++k) {
        bits[k] = (c >> k) & 1;
        ones += bits[k];
      }
      bits[7] = ones & 1;
      int n = 0;
      for (int k = 0; k < 8;) {
        if (bits[k] == 1) {
          add(c, &n, "11");
          k += 1;
        } else if (k + 1 < 8 && bits[k + 1] == 0) {
          add(c, &n, "31");
          k += 2;
        } else {
          int j = k + 1;
          while (j < 8 && bits[j] == 1) ++j;
          const int run = j - k - 1;
          if (run == 1) {
            add(c, &n, "33");
          } else {
            add(c, &n, "13");
            for (int r = 2; r < run; ++r) add(c, &n, "11");
            add(c, &n, "13");
          }
          k = j + 1;
        }
      }
    }
    const char* const extra[6] = {"111111111133", "331111111111", "111111113113",
                                  "311311111111", "111111311113", "311113111111"};
    for (int i = 0; i < 6; ++i) {
      int n = 0;
      add(128 + i, &n, extra[i]);
    }
  }
};

constexpr PatternTable kTable;

// Appends the pattern of symbol byte b (through the module builder).
void pattern(int b) {
  if (b < 0 || b >= kPatterns) return;
  unsigned char s[18];
  const size_t n = std::strlen(kTable.p[b]);
  s[0] = static_cast<unsigned char>(n);
  std::memcpy(s + 1, kTable.p[b], n + 1);
  Maker2(s);
}

void margin() {
  for (int i = 0; i < kMarginBytes; ++i) QvPutElement(59);
}

int TPEN(int i) {
  if (i >= 0 && i < kMainCodeSize) pattern(static_cast<unsigned char>(chMainCode[i]));
  return 0;
}

void append(char c) {
  if (len1 < 0 || len1 >= kMainCodeSize - 1) return;
  chMainCode[len1++] = c;
  chMainCode[len1] = 0;
}

// '0' for a remainder 0, 'X' for 1, else the digit 11 - r.
char mod11Character(int sum) {
  const int r = (sum % 11 + 11) % 11;
  return r == 0 ? '0' : r == 1 ? 'X' : char('0' + 11 - r);
}

// Digits weighted 8, 7, 6 ... from the first on.
int LimerickCheck() {
  int sum = 0;
  for (int i = 0; i < len1; ++i) sum += (chMainCode[i] - '0') * (8 - i);
  const char c = mod11Character(sum);
  append(c);
  return c;
}

// The first digit unweighted, then 7, 8, 4, 6, 3, 5, 2, 1 and 1 for every
// digit after the ninth.
int Mod11Check() {
  static const int kWeights[8] = {7, 8, 4, 6, 3, 5, 2, 1};
  int sum = 0;
  for (int i = 1; i < len1; ++i) sum += (chMainCode[i] - '0') * (i <= 8 ? kWeights[i - 1] : 1);
  const char c = mod11Character(sum);
  append(c);
  return c;
}

// Digit pairs into numeric-mode bytes: 27 + 10a + b, or 17 + a for a digit
// and 'X'. len1 is even here.
int telepen_numeric() {
  int n = 0;
  for (int i = 0; i + 1 < len1; i += 2) {
    const int a = chMainCode[i] - '0';
    const char b = chMainCode[i + 1];
    chMainCode[n++] = char(b == 'X' ? 17 + a : 27 + 10 * a + (b - '0'));
  }
  len1 = n;
  chMainCode[n] = 0;
  return 0;
}

// The sum of the symbol bytes; 127 less its remainder by 127, or 0.
int TeleCheck() {
  int sum = 0;
  for (int i = 0; i < len1; ++i) sum += static_cast<unsigned char>(chMainCode[i]);
  const int r = sum % 127;
  append(char(r == 0 ? 0 : 127 - r));
  return 0;
}

bool refuse(const char* reason) {
  QvNoteRefusal("%s", reason);
  QvReportRefusal();
  return true;
}

enum Mode { kAscii, kNumeric, kNumericAlt, kMod11, kLimerickPrefix, kLimerick };

Mode modeOf() {
  if (variation1 == kVarTelepenLimerick) return kLimerick;
  switch (len2 > 0 ? chAddCode[0] : 0) {
    case '2': return kNumericAlt;
    case '4':
    case '5': return kNumeric;
    case '6': return kMod11;
    case '7': return kLimerickPrefix;
    default: return kAscii;
  }
}

bool ascii(unsigned char c) { return c < 128; }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool digitOrX(unsigned char c) { return digit(c) || c == 'X'; }

// True after reporting when the text cannot be written in the mode: ASCII
// takes bytes 0 to 127; the numeric modes take digits, and those without a
// check digit of their own also an 'X' after a digit of its pair (the pair
// "dX" is one symbol character, wherever it stands). The pairs are counted
// as LenEven makes them: a text of odd length gets a leading 0.
bool textRefused(Mode mode) {
  if (len1 > kMaxText) return refuse("A Telepen code holds at most 255 characters.");
  if (mode == kAscii) return QvTextOutsideSet("Telepen", "the ASCII characters 0 to 127", ascii);
  if (mode != kNumeric && mode != kNumericAlt) return QvTextOutsideSet("Numeric Telepen", "digits", digit);
  if (QvTextOutsideSet("Numeric Telepen", "digits and X", digitOrX)) return true;
  const int shift = len1 % 2;
  for (int i = 0; i < len1; ++i)
    if (chMainCode[i] == 'X' && (i + shift) % 2 == 0) {
      QvNoteRefusal("Numeric Telepen takes an X only as the second character of a pair (character %d is the first).",
                    i + 1);
      QvReportRefusal();
      return true;
    }
  return false;
}

// Copies n characters of a text with a terminator into chMainCode.
void setMain(const char* text, int n) {
  if (n < 0) n = 0;
  if (n > kMainCodeSize - 1) n = kMainCodeSize - 1;
  std::memmove(chMainCode, text, size_t(n));
  chMainCode[n] = 0;
  len1 = n;
}

}  // namespace

int Telepen() {
  const Mode mode = modeOf();
  if (textRefused(mode)) return 1;
  const bool dynix = variation1 == kVarTelepenDynix;
  // The Dynix check digit is worked out from digits only.
  if (dynix && QvTextOutsideSet("Telepen Dynix", "digits and blanks", [](unsigned char c) { return (c >= '0' && c <= '9') || c == ' '; }))
    return 1;
  if (dynix && std::strspn(chMainCode, " ") == size_t(len1)) return refuse("Telepen Dynix needs digits.");

  margin();
  char typed[kMainCodeSize];
  const int typedLen = len1;
  std::memcpy(typed, chMainCode, sizeof typed);
  if (dynix) {
    // The library number with its check digit, without the blanks.
    len1 = int(strnlen(chMainCode, kMainCodeSize - 2));
    DynixCheckDigit();
    int n = 0;
    for (int i = 0; i < len1; ++i)
      if (chMainCode[i] != ' ') chMainCode[n++] = chMainCode[i];
    chMainCode[n] = 0;
    len1 = n;
  }

  // The shown copy: the text with a check digit of the mode, as read.
  char shown[kMainCodeSize];
  int L = len1;
  std::memcpy(shown, chMainCode, size_t(L));
  shown[L] = 0;
  char checkDigit = 0;
  int start = kStart, stop = kStop;
  switch (mode) {
    case kLimerick:
      Len();
      checkDigit = char(LimerickCheck());
      telepen_numeric();
      break;
    case kNumericAlt:
      start = kStartAlt;
      stop = kStopAlt;
      LenEven();
      telepen_numeric();
      break;
    case kNumeric:
      LenEven();
      telepen_numeric();
      break;
    case kMod11:
      checkDigit = char(Mod11Check());
      LenEven();
      telepen_numeric();
      break;
    case kLimerickPrefix:
      checkDigit = char(LimerickCheck());
      // An odd count with the check digit gets a leading 0, so that no
      // digit is paired with the terminator.
      LenEven();
      telepen_numeric();
      std::memmove(chMainCode + 2, chMainCode, size_t(len1) + 1);
      chMainCode[0] = char(103);
      chMainCode[1] = char(15);
      len1 += 2;
      break;
    case kAscii:
      break;
  }
  if (nCheck != 1) TeleCheck();
  pattern(start);
  for (int i = 0; i < len1; ++i) TPEN(i);
  pattern(stop);

  // The shown text.
  char text[kMainCodeSize];
  int t = 0;
  auto add = [&](char c) {
    if (t < kMainCodeSize - 1) text[t++] = c;
  };
  switch (mode) {
    case kLimerick:
      for (int i = 0; i < L; ++i) add(shown[i]);
      add(checkDigit);
      break;
    case kMod11:
      // Three digits, a blank, the others, a blank and the check digit.
      for (int i = 0; i < L; ++i) {
        if (i == 3) add(' ');
        add(shown[i]);
      }
      add(' ');
      add(checkDigit);
      break;
    case kLimerickPrefix:
      for (const char* p = "WP P"; *p; ++p) add(*p);
      for (int i = 0; i < L; ++i) add(shown[i]);
      add(' ');
      add(checkDigit);
      break;
    default:
      for (int i = 0; i < L; ++i) add(shown[i]);
      break;
  }
  setMain(text, t);
  if (dynix) {
    // The shown number grouped as it was typed.
    DynixModel();
    DynixRemodel();
  }

  margin();
  Vector(kPitch10);
  if (human == 1) Humans1();
  // The typed text back, so that encoding again gives the same symbol.
  setMain(typed, typedLen);
  return 0;
}

int Mod11Check2() { return LimerickCheck(); }
