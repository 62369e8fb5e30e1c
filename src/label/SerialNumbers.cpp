// Serial numbers: fixed-width digit texts in base 10, 94 or 16, stepped by a
// decimal increment up to an end value, and the reading of the serial panel.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "codes/Codes.h"
#include "label/Batch.h"

namespace {

// Digits in a run's base: 94 for code 1, 16 for code 2, and 10 for whatever else is passed, 0
// included.
int Radix(int base) { return base == 1 ? 94 : base == 2 ? 16 : 10; }

// Base 94 takes the printable characters from '!' (0) to '~' (93). In base 16 the capitals follow
// the digits, so 'A' is 65 - 55 = 10 and 'F' is 15. The character itself is not checked, so a
// caller has to pass one that belongs to the base.
int DigitValue(unsigned char c, int base) {
  if (base == 1) return c - 33;
  if (base == 2) return c >= ':' ? c - 55 : c - 48;
  return c - 48;
}

// The inverse of DigitValue; value must lie from 0 to Radix(base) - 1.
char DigitChar(int value, int base) {
  if (base == 1) return static_cast<char>(value + 33);
  if (base == 2) return static_cast<char>(value >= 10 ? value + 55 : value + 48);
  return static_cast<char>(value + 48);
}

// Code types whose data may hold '-'.
bool KeepsHyphen(int type) {
  return type == kCodeCode128 || type == kCodeCode39 || type == kCodeGS1128 || type == kCodeLaetus ||
         type == kCodeCode11 || type == kCodeCode93;
}

}  // namespace

// A whole number typed into a panel field; 0 when there is none. Values
// beyond the int range are clamped.
int QvPanelNumber(const char* text) {
  char buffer[255];
  std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
  // Reading stops at the first character that is no digit, so "12abc" gives 12.
  const long long v = std::strtoll(buffer, nullptr, 10);
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Copies at most length characters and drops each '-' the current code type cannot hold: "12-34"
// becomes "1234" with globlen 4. destination needs room for kSerialText bytes.
int GetAnyField(const char* source, int length, char* destination) {
  const int n = std::clamp(length, 0, kSerialText - 1);
  const bool keep = KeepsHyphen(code);
  int out = 0;
  for (int i = 0; i < n && source[i]; ++i) {
    if (source[i] == '-' && !keep) continue;
    destination[out++] = source[i];
  }
  destination[out] = 0;
  globlen = out;
  return out;
}

// Brings a text to exactly width characters. "42" with width 5 becomes "00042", while "12345" with
// width 3 keeps its left part "123". A width out of range leaves the text alone.
void SetToLength(char* text, int length, int width) {
  if (width < 1 || width > kSerialMaxWidth) return;
  length = std::clamp(length, 0, kSerialText - 1);
  if (length >= width) {
    text[width] = 0;
    return;
  }
  const int pad = width - length;
  // Source and target overlap in the same buffer, hence memmove.
  std::memmove(text + pad, text, static_cast<size_t>(length));
  std::memset(text, '0', static_cast<size_t>(pad));
  text[width] = 0;
}

// Works in place up to index last. A digit 0 is then a zero byte, so string functions must not be
// used on the text until convertFromArray has run.
void convertToArray(char* text, int base, int last) {
  for (int i = 0; i <= last; ++i) text[i] = static_cast<char>(DigitValue(static_cast<unsigned char>(text[i]), base));
}

void convertFromArray(char* text, int base, int last) {
  for (int i = 0; i <= last; ++i) text[i] = DigitChar(static_cast<signed char>(text[i]), base);
}

// Adds from the rightmost digit and puts each carry into the left neighbour before that one is
// reached: 095 + 007 gives 2, then 0, then 1, so 102. The result is 1 when the leftmost digit
// overflows.
int addArray(char* current, const char* increment, int base, int last) {
  const int radix = Radix(base);
  for (int i = last; i >= 0; --i) {
    int v = static_cast<signed char>(current[i]) + static_cast<signed char>(increment[i]);
    if (v >= radix) {
      v -= radix;
      current[i] = static_cast<char>(v);
      if (i == 0) return 1;
      current[i - 1] = static_cast<char>(static_cast<signed char>(current[i - 1]) + 1);
    } else {
      current[i] = static_cast<char>(v);
    }
  }
  return 0;
}

// Gives 1 only when current is greater than end, so the end value itself still belongs to the run.
// Both must have the same width, since the first differing digit decides.
int compareArray(const char* current, const char* end, int last) {
  for (int i = 0; i <= last; ++i) {
    const int a = static_cast<signed char>(current[i]);
    const int b = static_cast<signed char>(end[i]);
    if (a != b) return a > b ? 1 : 0;
  }
  return 0;
}

// Turns current into the next number, or into an empty text once the run has passed its end or
// last is out of range. With end "100" and increment "001", "099" becomes "100", and the next call
// empties it.
void SerialNo(const char* /*start*/, char* end, char* increment, int last, int base, char* current) {
  if (last < 0 || last >= kSerialMaxWidth) {
    current[0] = 0;
    return;
  }
  convertToArray(current, base, last);
  convertToArray(end, base, last);
  convertToArray(increment, 0, last);
  // The overflow has to be tested as well: 999 + 1 wraps to 000, which the comparison alone would
  // take for a number below the end.
  if (addArray(current, increment, base, last) || compareArray(current, end, last)) {
    current[0] = 0;  // the run is over
  } else {
    convertFromArray(current, base, last);
  }
  // end and increment were converted in place and are turned back, so that the next call finds
  // texts again.
  convertFromArray(end, base, last);
  convertFromArray(increment, 0, last);
}

// Gives 0 when the panel holds a usable run and 1 after a message. start is read first because it
// decides whether end and increment are padded.
int GetSerialText(int* length, char* start, char* end, char* increment, char* current) {
  char keptAddOn[kAddCodeSize];
  std::snprintf(keptAddOn, sizeof keptAddOn, "%s", chAddCode);
  start[0] = 0;
  const int fixed = static_cast<int>(std::strlen(chPrefix) + std::strlen(chSuffix));

  const char* field = QvPanelFieldText(kPanelSerial, kSerLength);
  if (!*field) {
    Message(kMsgSerialFieldEmpty);
    return 1;
  }
  *length = QvPanelNumber(field);
  if (*length == 0) {
    Message(kMsgSerialFieldEmpty + 1);
    return 1;
  }
  // Prefix and suffix count towards the length typed: 12 with a prefix of 3 leaves 9 digits. The
  // 64-bit type keeps the subtraction from overflowing when the length was clamped to INT_MIN.
  const long long width = static_cast<long long>(*length) - fixed;

  field = QvPanelFieldText(kPanelSerial, kSerStart);
  if (!*field) {
    Message(kMsgSerialFieldEmpty + 2);
    return 1;
  }
  const int typed = static_cast<int>(strnlen(field, kSerialText - 1));
  GetAnyField(field, typed, start);
  Gettw(field, typed, keptAddOn, static_cast<int>(std::strlen(keptAddOn)));
  // A '|' in the start value turns off both the width check and the padding, for all three texts.
  const bool addOnRun = std::strchr(start, '|') != nullptr;
  // The padding and the stepping work in texts of 255 characters.
  if (!addOnRun && (width < 1 || width > kSerialMaxWidth)) {
    Message(kMsgSerialWidth);
    return 1;
  }
  if (!addOnRun) SetToLength(start, globlen, static_cast<int>(width));

  const struct {
    int entry;
    char* into;
    short message;
  } kRest[] = {{kSerEnd, end, kMsgSerialFieldEmpty + 3}, {kSerIncrement, increment, kMsgSerialFieldEmpty + 4}};
  for (const auto& r : kRest) {
    field = QvPanelFieldText(kPanelSerial, r.entry);
    if (!*field) {
      Message(r.message);
      return 1;
    }
    GetAnyField(field, static_cast<int>(strnlen(field, kSerialText - 1)), r.into);
    // globlen still holds the count from the GetAnyField call just above.
    if (!addOnRun) SetToLength(r.into, globlen, static_cast<int>(width));
  }

  // An increment of 0 (or one that is no number) would repeat the first
  // code for ever.
  bool steps = false;
  // The test comes after the text was brought to width, so it also catches an increment whose
  // remaining digits are all zeros: "0005" cut to width 3 is "000".
  for (const char* p = increment; *p; ++p) {
    if (*p < '0' || *p > '9') {
      steps = false;
      break;
    }
    if (*p != '0') steps = true;
  }
  if (!steps) {
    Message(kMsgSerialIncrement);
    return 1;
  }

  // The repeat field may stay blank; numRepeat then keeps its value.
  field = QvPanelFieldText(kPanelSerial, kSerRepeat);
  if (*field) {
    numRepeat = QvPanelNumber(field);
    if (numRepeat > 1) tempNumRepeat = numRepeat;
  }
  // The run begins at the start value itself. The whole buffer is copied, so start and current
  // must both hold kSerialText bytes.
  std::memcpy(current, start, kSerialText);
  return 0;
}
