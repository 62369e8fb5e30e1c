// The mod 10 check digits of the library variants (Dynix, Ameritech, MSI),
// the Codabar start and stop letters around a library number, and the
// grouped human-readable text of the library codes. All work in place on
// chMainCode/len1 (and the typed copy chMainCode2/len11).
#include <cstring>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

// The length of a code text, never past its buffer.
int textLength(const char* text) { return int(strnlen(text, kMainCodeSize - 1)); }

// len1 as a length that the buffer holds.
int boundedLen1() {
  if (len1 < 0) return 0;
  return len1 < kMainCodeSize - 1 ? len1 : kMainCodeSize - 1;
}

int digit(char c) { return c - '0'; }

// The digit sum of twice the digit (twice the digit less 9 from 10 on).
int doubled(char c) {
  const int d = 2 * digit(c);
  return d >= 10 ? d - 9 : d;
}

// (10 - sum mod 10) mod 10 as a character, for any sign of the sum.
char checkDigit(int sum) { return char('0' + (10 - ((sum % 10) + 10) % 10) % 10); }

// Appends c at len1 when there is room; len1 grows by one.
bool appendToCode(char c) {
  const int n = boundedLen1();
  if (n + 1 >= kMainCodeSize) return false;
  chMainCode[n] = c;
  chMainCode[n + 1] = 0;
  len1 = n + 1;
  return true;
}

// Puts the letters around the first len1 characters; len1 grows by two.
void wrap(char first, char last) {
  const int n = boundedLen1();
  if (n + 3 > kMainCodeSize) return;
  std::memmove(chMainCode + 1, chMainCode, size_t(n));
  chMainCode[0] = first;
  chMainCode[n + 1] = last;
  chMainCode[n + 2] = 0;
  len1 = n + 2;
}

}  // namespace

int DynixCheckDigit() {
  const int n = boundedLen1();
  int sum = 0, position = 0;
  for (int i = 0; i < n; ++i) {
    if (chMainCode[i] == ' ') continue;
    // The first, third, fifth ... character counts doubled.
    sum += position % 2 == 0 ? doubled(chMainCode[i]) : digit(chMainCode[i]);
    ++position;
  }
  len1 = n;
  appendToCode(checkDigit(sum));
  return 0;
}

int ameritechcalcheckMod10() {
  const int n = boundedLen1();
  // The first character of each pair counts doubled, blanks included.
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += i % 2 == 0 ? doubled(chMainCode[i]) : digit(chMainCode[i]);
  len1 = n;
  appendToCode(checkDigit(sum));
  return 0;
}

int MSICheckMod10(char* text) {
  const int n = textLength(text);
  int sum = 0;
  // The last digit and every second one to its left count doubled.
  for (int i = n - 1, k = 0; i >= 0; --i, ++k) sum += k % 2 == 0 ? doubled(text[i]) : digit(text[i]);
  QvAppendCheck(text, checkDigit(sum));
  return 0;
}

int DynixModel() {
  wrap('A', 'B');
  return 0;
}

int MSIModel() {
  wrap('B', 'A');
  return 0;
}

int GetCustSpace() {
  const int n = textLength(chMainCode2);
  int blanks = 0;
  for (int i = 0; i < n; ++i)
    if (chMainCode2[i] == ' ') ++blanks;
  return blanks;
}

int DynixRemodel() {
  // Without the start and stop letters.
  int n = boundedLen1();
  if (n < 2) n = 2;
  char text[kMainCodeSize];
  const int count = n - 2;
  std::memcpy(text, chMainCode + 1, size_t(count));
  text[count] = 0;

  char out[kMainCodeSize];
  int m = 0;
  if (GetCustSpace() == 0) {
    // Two blanks after the first, fifth and thirteenth character, where a
    // character follows: one digit, four, eight and the check digit.
    for (int i = 0; i < count && m < kMainCodeSize - 1; ++i) {
      out[m++] = text[i];
      if ((i == 0 || i == 4 || i == 12) && i + 1 < count) {
        for (int k = 0; k < 2 && m < kMainCodeSize - 1; ++k) out[m++] = ' ';
      }
    }
  } else {
    // The typed spacing: each blank of the typed copy stays a blank, every
    // other position (and the one behind the typed text) takes the next
    // character; what is left follows.
    const int pattern = textLength(chMainCode2);
    int next = 0;
    for (int i = 0; i <= pattern && next < count && m < kMainCodeSize - 1; ++i)
      out[m++] = i < pattern && chMainCode2[i] == ' ' ? ' ' : text[next++];
    while (next < count && m < kMainCodeSize - 1) out[m++] = text[next++];
  }
  std::memcpy(chMainCode, out, size_t(m));
  chMainCode[m] = 0;
  len1 = m;
  return 0;
}

int AmeritechRemodel() { return DynixRemodel(); }
