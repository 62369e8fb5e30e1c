// Code 93 (AIM USS-93): 43 data characters and the four shift characters,
// typed as Mac Roman bytes, with the check characters C and K.
#include <cstdio>
#include <cstring>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

// Values 0 to 42 in order; 43 to 46 are the shift characters ($), (%), (/)
// and (+), typed as the Mac Roman cent, infinity, division and not-equal
// signs.
constexpr char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr unsigned char kShifts[4] = {162, 176, 214, 173};

// Module widths of bar, space, bar, space, bar, space by value.
constexpr const char* kPatterns[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};
constexpr const char* kStart = "111141";
constexpr const char* kStop = "1111411";  // the start/stop character and the termination bar

// Most bytes the human-readable line takes behind the rows.
constexpr int kTextRoom = 300;

int valueOf(unsigned char c) {
  if (c == 0) return -1;
  if (const char* p = std::strchr(kCharacters, c)) return int(p - kCharacters);
  for (int k = 0; k < 4; ++k)
    if (c == kShifts[k]) return 43 + k;
  return -1;
}

char characterOf(int value) { return value < 43 ? kCharacters[value] : char(kShifts[value - 43]); }

// The character a shift character (value 43 to 46) and the character after
// it stand for, as readers read the pair (Code 93's full ASCII, the table of
// Code 39's); -1 when the pair stands for none.
int fullAsciiOf(int shift, unsigned char next) {
  if (next < 'A' || next > 'Z') return -1;
  const int k = next - 'A';
  switch (shift) {
    case 43:  // ($): the control characters 1 to 26
      return k + 1;
    case 44:  // (%)
      if (next <= 'E') return k + 27;              // ESC to US
      if (next <= 'J') return next - 'F' + ';';    // ; < = > ?
      if (next <= 'O') return next - 'K' + '[';    // [ \ ] ^ _
      if (next <= 'T') return next - 'P' + '{';    // { | } ~ DEL
      if (next == 'U') return 0;
      if (next == 'V') return '@';
      if (next == 'W') return '`';
      return 127;
    case 45:  // (/): ! to / and :
      if (next <= 'O') return k + '!';
      return next == 'Z' ? ':' : -1;
    default:  // (+): the small letters
      return k + 'a';
  }
}

// The text a reader reads from chMainCode's first n characters, as the line
// shows it (control characters and DEL have nothing to show), into shown;
// false, after reporting it, when a shift character stands before a
// character it makes no pair with: no reader would read the symbol.
bool readerText(int n, char* shown) {
  int out = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(chMainCode[i]);
    const int v = valueOf(c);
    int ascii = c;
    if (v >= 43) {
      const unsigned char next = i + 1 < n ? static_cast<unsigned char>(chMainCode[i + 1]) : 0;
      ascii = fullAsciiOf(v, next);
      if (ascii < 0) {
        char after[24];
        if (next == 0) std::snprintf(after, sizeof after, "at the end of the data");
        else std::snprintf(after, sizeof after, "before '%c'", next);
        QvNoteRefusal("Code 93 cannot encode the shift character '%c' (character %d of the data) %s: the pair "
                      "stands for no character. No code was made.",
                      c, i + 1, after);
        QvReportRefusal();
        return false;
      }
      ++i;
    }
    if (ascii >= 32 && ascii != 127) shown[out++] = static_cast<char>(ascii);
  }
  shown[out] = 0;
  return true;
}

void putWidths(const char* widths) {
  unsigned char pattern[10] = {static_cast<unsigned char>(std::strlen(widths))};
  std::memcpy(pattern + 1, widths, pattern[0] + 1);
  Maker2(pattern);
}

int boundedLength(int n, const char* text) {
  const int typed = int(strnlen(text, kMainCodeSize - 1));
  return n < 0 || n > typed ? typed : n;
}

// Appends the pattern of the character at index of chMainCode.
int Code93(int index) {
  if (index < 0 || index >= kMainCodeSize) return 0;
  const int v = valueOf(static_cast<unsigned char>(chMainCode[index]));
  if (v >= 0) putWidths(kPatterns[v]);
  return 0;
}

// Appends a check character: the values weighted 1 to highest from the
// right (and again from 1), mod 47.
int Check93(int highest) {
  if (len1 < 0 || len1 + 1 >= kMainCodeSize) return 0;
  int sum = 0;
  for (int i = len1 - 1, weight = 1; i >= 0; --i) {
    sum += valueOf(static_cast<unsigned char>(chMainCode[i])) * weight;
    weight = weight == highest ? 1 : weight + 1;
  }
  chMainCode[len1++] = characterOf(sum % 47);
  chMainCode[len1] = 0;
  return 0;
}

}  // namespace

int NinetyThree() {
  len1 = boundedLength(len1, chMainCode);
  chMainCode[len1] = 0;
  const int typed = len1;
  if (QvTextOutsideSet("Code 93",
                       "digits, capital letters, blank, - . $ / + % and the shift characters typed as \xA2 \xB0 "
                       "\xD6 \xAD",
                       [](unsigned char c) { return valueOf(c) >= 0; }))
    return 1;

  char shown[kMainCodeSize];
  if (!readerText(typed, shown)) return 1;

  PadEnd(8);
  if (nCheck != 1) {
    Check93(20);  // C
    Check93(15);  // K, over the data and C
  }
  putWidths(kStart);
  for (int i = 0; i < len1; ++i) Code93(i);
  putWidths(kStop);
  PadEnd(8);
  // C and K are not shown.
  len1 = typed;
  chMainCode[len1] = 0;
  if (cu_len + 1 + kTextRoom > kElementSize) {
    cu_len = 0;
    QvNoteRefusal("The data is too long for one Code 93 symbol.");
    QvReportRefusal();
    return 1;
  }
  Vector(kPitch10);
  // The line shows what a reader reads: a shift character and the letter
  // after it as the one character they stand for.
  if (human == 1) {
    char data[kMainCodeSize];
    std::memcpy(data, chMainCode, size_t(typed) + 1);
    std::memcpy(chMainCode, shown, std::strlen(shown) + 1);
    len1 = int(std::strlen(shown));
    Humans1();
    std::memcpy(chMainCode, data, size_t(typed) + 1);
    len1 = typed;
  }
  return 0;
}
