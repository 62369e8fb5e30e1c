// Code 39 (ISO/IEC 16388) in all its variants: plain, with the mod 43 check
// character, Full ASCII, the pharmaceutical codes (Code 32, PZN, HIBC, CIP,
// Dutch and Portuguese) and the library codes (Dynix, Ameritech, MSI, RSA
// CARL, ACT, ALICE). The variant decides the check characters, how the data
// becomes Code 39 characters and what the human-readable line shows.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

// The 43 data characters in the order of their mod 43 values.
constexpr char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// Bar, space, bar ... bar of each data character, '1' wide, '0' narrow, in
// the order of kCharacters; then the start/stop character '*'.
constexpr const char* kElements[44] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101",
    "100100100", "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000",
    "000001101", "100001100", "001001100", "000011100", "100000011", "001000011", "101000010", "000010011",
    "100010010", "001010010", "000000111", "100000110", "001000110", "000010110", "110000001", "011000001",
    "111000000", "010010001", "110010000", "011010000", "010000101", "110000100", "011000100", "010101000",
    "010100010", "010001010", "000101010", "010010100"};
constexpr int kStartStop = 43;

// Most bytes the human-readable line takes behind the rows.
constexpr int kTextRoom = 300;

constexpr char kACTLetters[] = "BWDFGKQVYXASTNJHRPLCZME";
constexpr char kALICELetters[] = "KLMNPFWXYJA";
constexpr char kCode32Alphabet[] = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";

// Mod 43 value of a data character, or -1.
int valueOf(unsigned char c) {
  if (c == 0) return -1;
  const char* p = std::strchr(kCharacters, c);
  return p ? int(p - kCharacters) : -1;
}

// The character's pattern with its inter-character gap, through Maker.
void putPattern(int index) {
  unsigned char pattern[12] = {10};
  std::memcpy(pattern + 1, kElements[index], 9);
  pattern[10] = '0';
  pattern[11] = 0;
  Maker(pattern);
}

// The Full ASCII form of an ASCII byte: one or two Code 39 characters.
std::string fullAscii(unsigned char c) {
  static const char* const kControl = "UABCDEFGHIJKLMNOPQRSTUVWXYZABCDE";  // NUL, 1-26, ESC, FS, GS, RS, US
  if (c == 0) return "%U";
  if (c < 27) return std::string("$") + char('A' + c - 1);
  if (c < 32) return std::string("%") + kControl[c];
  if (c == ' ' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return std::string(1, char(c));
  if (c >= 'a' && c <= 'z') return std::string("+") + char(c - 'a' + 'A');
  if (c >= '!' && c <= ',') return std::string("/") + char('A' + c - '!');
  if (c == '/') return "/O";
  if (c == ':') return "/Z";
  if (c >= ';' && c <= '?') return std::string("%") + char('F' + c - ';');
  if (c == '@') return "%V";
  if (c >= '[' && c <= '_') return std::string("%") + char('K' + c - '[');
  if (c == '`') return "%W";
  if (c >= '{' && c <= 127) return std::string("%") + char('P' + c - '{');
  return "";
}

int boundedLength(int n, const char* text) {
  const int typed = int(strnlen(text, kMainCodeSize - 1));
  return n < 0 || n > typed ? typed : n;
}

void setText(char* text, int* length, const char* from, int n) {
  std::memmove(text, from, size_t(n));
  text[n] = 0;
  *length = n;
}

// The wide-to-narrow ratio typed in the add-on field: 3, 2.5, 2.2 or 2.0;
// anything else chooses by magnification.
void ratioFromAddOn() {
  if (len2 <= 0 || chAddCode[0] == 0) return;
  const char* a = chAddCode;
  if (a[0] == '3') ratio = 3;
  else if (len2 > 2 && a[0] == '2' && a[2] == '5') ratio = 5;
  else if (len2 > 2 && a[0] == '2' && a[2] == '2') ratio = 2;
  else if (a[0] == '2') ratio = 0;
  else ratio = -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The mod 43 character of a text; characters without a value count 0.
char mod43Character(const char* text) {
  int sum = 0;
  for (const char* p = text; *p; ++p) {
    const int v = valueOf(static_cast<unsigned char>(*p));
    if (v > 0) sum += v;
  }
  return kCharacters[sum % 43];
}

class Encoder {
 public:
  Encoder() {
    // The typed text is the first len1 characters: nothing behind it is read.
    len1 = boundedLength(len1, chMainCode);
    len11 = boundedLength(len11, chMainCode2);
    chMainCode[len1] = 0;
    chMainCode2[len11] = 0;
    std::memcpy(typed_, chMainCode, sizeof typed_);
    std::memcpy(typed2_, chMainCode2, sizeof typed2_);
    typedLen_ = len1;
    typedLen2_ = len11;
  }
  int run();

 private:
  bool refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void restore();
  bool cut(int n, int least, const char* name);
  bool refusedCharacters();
  void prepare();
  void writeRow();

  char typed_[kMainCodeSize];
  char typed2_[kMainCodeSize];
  int typedLen_ = 0, typedLen2_ = 0;
  char shown_[kMainCodeSize] = "";  // Code 32: the number with its check digit
};

bool Encoder::refuse(const char* format, ...) {
  va_list args;
  va_start(args, format);
  QvNoteRefusalV(format, args);
  va_end(args);
  QvReportRefusal();
  restore();
  return true;
}

// The typed texts again and an empty element string.
void Encoder::restore() {
  std::memcpy(chMainCode, typed_, sizeof typed_);
  std::memcpy(chMainCode2, typed2_, sizeof typed2_);
  len1 = typedLen_;
  len11 = typedLen2_;
  cu_len = 0;
}

// Cuts the code text and the typed copy to n characters; a text shorter
// than least is refused (true). Shorter texts keep their length: nothing
// past the typed text is read.
bool Encoder::cut(int n, int least, const char* name) {
  if (len1 < least) return refuse("%s needs at least %d characters.", name, least);
  if (len1 > n) setText(chMainCode, &len1, chMainCode, n);
  if (len11 > n) setText(chMainCode2, &len11, chMainCode2, n);
  return false;
}

bool inCode39(unsigned char c) { return valueOf(c) >= 0; }
bool inAscii(unsigned char c) { return c > 0 && c < 128; }
bool digit(unsigned char c) { return isDigit(char(c)); }
bool digitOrBlank(unsigned char c) { return isDigit(char(c)) || c == ' '; }

// The characters the variant takes; true after refusing the first other.
bool Encoder::refusedCharacters() {
  const int v = variation1;
  if (v == kVarCode39Code32) {
    // One leading character (shown only) and eight digits.
    if (len1 < 9) return refuse("Code 32 needs 8 digits after its first character.");
    for (int i = 1; i < 9; ++i)
      if (!isDigit(chMainCode[i])) return refuse("Code 32 takes 8 digits after its first character, not '%c'.", chMainCode[i]);
    return false;
  }
  if (v == kVarCode39PZN7 || v == kVarCode39PZN8) {
    // "PZN-" and the digits, the PZN's own check digit among them.
    const int digits = v == kVarCode39PZN7 ? 7 : 8;
    if (len1 < 4 + digits) return refuse("PZN%d needs %d digits after PZN-.", digits, digits);
    for (int i = 4; i < 4 + digits; ++i)
      if (!isDigit(chMainCode[i])) return refuse("PZN%d takes %d digits after PZN-, not '%c'.", digits, digits, chMainCode[i]);
    return false;
  }
  bool outside;
  if (v == kVarCode39Dynix) outside = QvTextOutsideSet("Code 39 Dynix", "digits and blanks", digitOrBlank);
  else if (v == kVarCode39Ameritech || v == kVarCode39MSI) outside = QvTextOutsideSet("Code 39 library codes", "digits", digit);
  else if (v == kVarCode39FullAscii) outside = QvTextOutsideSet("Full ASCII Code 39", "ASCII characters", inAscii);
  else outside = QvTextOutsideSet("Code 39", "digits, capital letters, blank and - . $ / + %", inCode39);
  if (outside) {
    restore();
    return true;
  }
  if (v == kVarCode39Dynix && std::strspn(chMainCode, " ") == size_t(len1)) return refuse("Code 39 Dynix needs digits.");
  return false;
}

void Encoder::prepare() {
  switch (variation1) {
    case kVarCode39Dynix: {
      DynixCheckDigit();
      int n = 0;
      for (int i = 0; i < len1; ++i)
        if (chMainCode[i] != ' ') chMainCode[n++] = chMainCode[i];
      chMainCode[n] = 0;
      len1 = n;
      break;
    }
    case kVarCode39Code32:
      code32Check(chMainCode);
      std::memcpy(shown_, chMainCode, 11);
      Code32To39(chMainCode);
      break;
    case kVarCode39PZN7:
    case kVarCode39PZN8:
      PZNCode39(chMainCode);
      break;
    case kVarCode39ACT:
      ACTCheck();
      break;
    case kVarCode39ALICE:
      ALICECheck();
      break;
    case kVarCode39RSACARL:
      CARLMod10Check(chMainCode);
      break;
    case kVarCode39Ameritech:
      ameritechcalcheckMod10();
      break;
    case kVarCode39MSI:
      MSICheckMod10(chMainCode);
      break;
    default:
      break;
  }
}

// Start, the characters of chMainCode (Full ASCII as pairs, but for its mod
// 43 character, which is drawn as it stands), stop.
void Encoder::writeRow() {
  PadEnd(8);
  putPattern(kStartStop);
  const bool pairs = variation1 == kVarCode39FullAscii;
  const int data = pairs && nCheck != 1 ? len1 - 1 : len1;
  for (int i = 0; i < len1; ++i) {
    if (pairs && i < data) FullAsciiC39(i);
    else C39(i);
  }
  putPattern(kStartStop);
  PadEnd(8);
}

int Encoder::run() {
  const int v = variation1;
  if (QvRatioRefused("Code 39")) {
    restore();
    return 1;
  }
  bool cutRefused = false;
  switch (v) {
    case kVarCode39DutchPharma: cutRefused = cut(13, 1, "Dutch Pharmaceutical"); break;
    case kVarCode39PortugesePharma: cutRefused = cut(7, 1, "Portugese Pharmaceutical"); break;
    case kVarCode39ACT: cutRefused = cut(9, 8, "ACT 39"); break;
    case kVarCode39ALICE: cutRefused = cut(11, 6, "ALICE"); break;
    default: break;
  }
  if (cutRefused || refusedCharacters()) return 1;
  prepare();

  if (nCheck != 1) {
    // Mod 43 over the symbol characters: for Full ASCII over the pairs.
    if (v == kVarCode39FullAscii) {
      std::string pairs;
      for (int i = 0; i < len1; ++i) pairs += fullAscii(static_cast<unsigned char>(chMainCode[i]));
      QvAppendCheck(chMainCode, mod43Character(pairs.c_str()));
    } else {
      Code43CheckAscii(chMainCode);
    }
  }

  writeRow();
  if (cu_len + 1 + kTextRoom > kElementSize && refuse("The data is too long for one Code 39 symbol.")) return 1;
  Vector(kPitch20);

  switch (v) {
    case kVarCode39Dynix:
    case kVarCode39Ameritech:
    case kVarCode39MSI:
      DynixModel();
      DynixRemodel();
      break;
    case kVarCode39RSACARL:
      CARLRemodel();
      break;
    default:
      break;
  }
  if (nCheck != 1 && v != kVarCode39HIBC) {
    --len1;
    --len11;
  }
  if (v == kVarCode39Code32) {
    setText(chMainCode, &len1, shown_, 10);
    setText(chMainCode2, &len11, shown_, 10);
  } else if (v == kVarCode39PZN7 || v == kVarCode39PZN8) {
    const int n = v == kVarCode39PZN7 ? 11 : 12;
    setText(chMainCode, &len1, typed_, n);
    setText(chMainCode2, &len11, typed_, n);
  } else if (v == kVarCode39FullAscii) {
    // Control characters have nothing to show (a carriage return would end
    // the text part of the element string).
    int n = 0;
    for (int i = 0; i < len1; ++i)
      if (static_cast<unsigned char>(chMainCode[i]) >= 32 && chMainCode[i] != 127) chMainCode[n++] = chMainCode[i];
    chMainCode[n] = 0;
    len1 = n;
  }
  if (human == 1) Humans1();
  if (len1 >= 0 && len1 < kMainCodeSize) chMainCode[len1] = 0;
  if (v == kVarCode39Dynix) setText(chMainCode, &len1, typed_, typedLen_);
  return 0;
}

}  // namespace

char QvCode39Character(int index) {
  if (index < 0 || index > kStartStop) return 0;
  return index == kStartStop ? '*' : kCharacters[index];
}

const char* QvCode39Elements(int index) { return index >= 0 && index <= kStartStop ? kElements[index] : nullptr; }

int PadEnd(int count) {
  for (int i = 0; i < count; ++i) QvPutElement(128);
  return 0;
}

int ThirtyNine() {
  const int keptRatio = ratio;
  ratioFromAddOn();
  const int result = Encoder().run();
  ratio = keptRatio;
  return result;
}

int C39(int index) {
  if (index < 0 || index >= kMainCodeSize) return 0;
  const int v = valueOf(static_cast<unsigned char>(chMainCode[index]));
  if (v >= 0) putPattern(v);
  else if (chMainCode[index] == '*') putPattern(kStartStop);
  return 0;
}

int FullAsciiC39(int index) {
  if (index < 0 || index >= kMainCodeSize) return 0;
  for (char c : fullAscii(static_cast<unsigned char>(chMainCode[index]))) putPattern(valueOf(static_cast<unsigned char>(c)));
  return 0;
}

int Code43CheckAscii(char* text) {
  QvAppendCheck(text, mod43Character(text));
  return 0;
}

void code32Check(char* text) {
  int sum = 0;
  for (int i = 1; i <= 8; ++i) {
    const int d = text[i] - '0';
    sum += i % 2 == 1 ? d : (2 * d) / 10 + (2 * d) % 10;
  }
  text[9] = char('0' + (sum % 10 + 10) % 10);
  text[10] = 0;
  len1 = len11 = 10;
}

void Code32To39(char* text) {
  long number = 0;
  for (int i = 1; i <= 9; ++i) number = number * 10 + (isDigit(text[i]) ? text[i] - '0' : 0);
  char six[7] = "000000";
  for (int i = 5; i >= 0; --i, number /= 32) six[i] = kCode32Alphabet[number % 32];
  setText(text, &len1, six, 6);
}

void PZNCode39(char* text) {
  const int keep = variation1 == kVarCode39PZN8 ? 9 : 8;
  const int n = int(strnlen(text, kMainCodeSize - 1));
  setText(text, &len1, text + 3, n - 3 < keep ? (n > 3 ? n - 3 : 0) : keep);
  if (len1 > 0) text[0] = '-';
}

int ACTCheck() {
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += (chMainCode[i] - 48) * (22 - i);
  const int r = ((sum % 23) + 23) % 23;
  chMainCode[8] = kACTLetters[22 - r];
  chMainCode[9] = 0;
  len1 = 9;
  setText(chMainCode2, &len11, chMainCode, len1);
  return 0;
}

int ALICECheck() {
  int sum = 0;
  for (int i = 1; i <= 5; ++i) sum += chMainCode[i] - 48;
  const int r = ((sum % 11) + 11) % 11;
  chMainCode[6] = r == 0 ? kALICELetters[10] : kALICELetters[r - 1];
  if (len1 < 7) {
    len1 = 7;
    chMainCode[7] = 0;
  }
  setText(chMainCode2, &len11, chMainCode, len1);
  return 0;
}

int CARLMod10Check(char* text) {
  const int n = int(strnlen(text, kMainCodeSize - 1));
  int weight = n == 9 ? 9 : 11;
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    if (!isDigit(text[i])) continue;
    sum += (text[i] - '0') * weight--;
  }
  QvAppendCheck(text, char('0' + (10 - ((sum % 10) + 10) % 10) % 10));
  return 0;
}

int CARLRemodel() {
  setText(chMainCode2, &len11, chMainCode, len1);
  const int number = nCheck == 1 ? len1 : len1 - 1;  // without the mod 43 character
  const int at = number == 10 ? 5 : 6;
  if (len1 <= at || len1 + 2 >= kMainCodeSize) return 0;
  std::memmove(chMainCode + at + 2, chMainCode + at, size_t(len1 - at) + 1);
  chMainCode[at] = chMainCode[at + 1] = ' ';
  len1 += 2;
  return 0;
}

void HIBCCode39(char* text) {
  const int n = int(strnlen(text, kMainCodeSize - 1));
  const int take = n <= 5 ? 0 : n - 5 < 10 ? n - 5 : 10;
  char out[12] = "+";
  std::memcpy(out + 1, text + (n > 5 ? 5 : n), size_t(take));
  out[1 + take] = 0;
  setText(text, &len1, out, 1 + take);
  len11 = len1;
}

void ToBinary() {
  const int n = len1 < 0 ? 0 : len1 < kMainCodeSize ? len1 : kMainCodeSize - 1;
  unsigned long long v = 0;
  bool over = false;
  for (int i = 0; i < n && isDigit(chMainCode[i]); ++i) {
    const unsigned d = unsigned(chMainCode[i] - '0');
    if (v > (~0ULL - d) / 10) over = true;
    v = over ? ~0ULL : v * 10 + d;
  }
  int k = 0;
  do {
    chMainCode[k++] = char('0' + (v & 1));
    v >>= 1;
  } while (v);
  chMainCode[k] = 0;
  len1 = k;
}
