// ISBN, ISSN and ISMN: the EAN-13 form of the number, the number's own check
// character, and the text above the code, hyphenated by registration group,
// in the letter glyphs of the bar font.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/EANFamily.h"
#include "codes/Encoders.h"

namespace {

// The words above the code, in the bar font's letters: '[' I, ']' B,
// '^' N, '_' S, '`' M; '%' is its X.
const char kIsbnWord[] = "[_]^ ";
const char kIssnWord[] = "[__^ ";
const char kIsmnWord[] = "[_`^ ";

int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// Appends to chHeadCode without passing its end.
void headAppend(const char* text, size_t n) {
  const size_t at = strnlen(chHeadCode, kHeadCodeSize - 1);
  if (at + n > size_t(kHeadCodeSize) - 1) n = size_t(kHeadCodeSize) - 1 - at;
  std::memcpy(chHeadCode + at, text, n);
  chHeadCode[at + n] = 0;
}

void headAppend(char c) { headAppend(&c, 1); }

// '-', the check character and the closing carriage return; len3 counts the
// characters before the carriage return.
void headFinish(char check) {
  headAppend('-');
  headAppend(check);
  len3 = int(strnlen(chHeadCode, kHeadCodeSize));
  headAppend('\r');
}

// Blanks of the typed copy become hyphens; the count of both.
int typedSeparators() {
  int n = 0;
  for (int i = 0; i < kMainCodeSize && chMainCode2[i]; ++i) {
    if (chMainCode2[i] == ' ') chMainCode2[i] = '-';
    if (chMainCode2[i] == '-') ++n;
  }
  return n;
}

// The typed copy for the text above, without a typed check digit: when the
// thirteenth digit was typed, it and the separators before it are left out,
// so that only the computed check digit follows.
void headAppendTypedNumber() {
  const size_t n = strnlen(chMainCode2, kMainCodeSize);
  size_t digits = 0, end = n;
  for (size_t i = 0; i < n; ++i) {
    if (chMainCode2[i] >= '0' && chMainCode2[i] <= '9' && ++digits == 13) {
      end = i;
      while (end > 0 && chMainCode2[end - 1] == '-') --end;
      break;
    }
  }
  headAppend(chMainCode2, end);
}

// The check digit of the EAN-13 form, taken off again.
char eanCheckDigit() {
  calcheck();
  const char k = len1 > 0 ? chMainCode[len1 - 1] : '0';
  if (len1 > 0) chMainCode[--len1] = 0;
  return k;
}

// Length of an ISMN publisher number by its first digit p (the published
// publisher ranges).
int ismnPublisherLength(int p) { return p == 0 ? 3 : p <= 3 ? 4 : p <= 6 ? 5 : p <= 8 ? 6 : 7; }

// Publisher length of a group outside the hyphenation table, from the digit
// after the group (and the one after that).
int fallbackPublisher(int x, int next) {
  if (x <= 1) return 2;
  if (x <= 6) return 3;
  if (x <= 8) return 2;
  return next >= 5 ? 7 : 6;
}

// Group and publisher lengths of the registration groups the table holds;
// false for any other group.
bool groupLengths(const int* x, int* group, int* publisher) {
  const int x12 = 10 * x[1] + x[2];
  const int x23 = 10 * x[2] + x[3];
  const int x34 = 10 * x[3] + x[4];
  auto pick = [](int value, std::initializer_list<int> upTo, std::initializer_list<int> lengths) {
    auto l = lengths.begin();
    for (int limit : upTo) {
      if (value <= limit) return *l;
      ++l;
    }
    return 0;
  };
  *group = 1;
  if (x[0] == 0 || x[0] == 3 || x[0] == 4) {
    *publisher = pick(x12, {19, 69, 84, 89, 94, 99}, {2, 3, 4, 5, 6, 7});
  } else if (x[0] == 2) {
    *publisher = pick(x12, {19, 69, 83, 89, 94, 99}, {2, 3, 4, 5, 6, 7});
  } else if (x[0] == 1) {
    const int x1234 = 1000 * x[1] + 100 * x[2] + 10 * x[3] + x[4];
    *publisher = pick(x1234, {999, 3999, 5499, 8697, 9989, 9999}, {2, 3, 4, 5, 6, 7});
  } else if (x[0] == 8 && x[1] == 8) {
    *group = 2;
    if (x[2] == 9) *publisher = x[3] >= 5 ? 5 : 6;
    else if (x[2] == 8 && x[3] >= 5) *publisher = 5;
    else if (x[2] >= 6) *publisher = 4;
    else if (x[2] <= 1) *publisher = 2;
    else *publisher = 3;
  } else if (x[0] == 9 && x[1] == 0) {
    *group = 2;
    *publisher = pick(x23, {19, 49, 69, 79, 81}, {2, 3, 4, 5, 6});
  } else if (x[0] == 9 && x[1] == 1) {
    *group = 2;
    if (x[2] == 9 && x[3] >= 7) *publisher = 6;
    else if (x[2] == 9 && x[3] <= 4) *publisher = 5;
    else if (x[2] == 8 && x[3] >= 5) *publisher = 5;
    else if (x[2] >= 7) *publisher = 4;
    else if (x[2] <= 1) *publisher = 1;
    else if (x[2] <= 4) *publisher = 2;
    else *publisher = 3;
  } else if (x[0] == 9 && x[1] == 6 && x[2] == 5) {
    *group = 3;
    *publisher = pick(x34, {19, 69, 89, 95}, {2, 3, 4, 5});
  } else if (x[0] == 9 && x[1] == 8 && x[2] == 1) {
    *group = 3;
    *publisher = pick(x34, {19, 29, 40}, {2, 3, 4});
  } else if (x[0] == 9 && x[1] == 9 && x[2] == 6 && x[3] == 4) {
    *group = 4;
    if (x[4] == 9 && x[5] >= 5) *publisher = 3;
    else if (x[4] <= 6) *publisher = 1;
    else *publisher = 2;
  } else if (x[0] == 9 && x[1] == 9 && x[2] == 7 && x[3] == 6) {
    *group = 4;
    if (x[4] == 9 && x[5] == 9 && x[6] == 9) *publisher = 4;
    else if (x[4] == 9) *publisher = 3;
    else if (x[4] <= 5) *publisher = 1;
    else *publisher = 2;
  } else if (x[0] == 9 && x[1] == 9 && x[2] == 8 && x[3] == 2) {
    *group = 4;
    if (x[4] == 9 && x[5] == 9) *publisher = 4;
    else if (x[4] <= 7) *publisher = 2;
    else *publisher = 3;
  } else {
    *publisher = 0;
  }
  return *publisher > 0;
}

}  // namespace

int StringSortOut() {
  if (std::memcmp(fontAbove, fontBelow, size_t(fontBelow[0]) + 1) != 0) std::memcpy(fontAbove, fontBelow, sizeof(Str255));
  if (std::memcmp(fontAbove, defFont, size_t(defFont[0]) + 1) == 0) return 0;  // the bar font keeps its glyphs
  for (int i = 0; i < kHeadCodeSize && chHeadCode[i]; ++i) {
    switch (chHeadCode[i]) {
      case '%': chHeadCode[i] = 'X'; break;
      case '[': chHeadCode[i] = 'I'; break;
      case ']': chHeadCode[i] = 'B'; break;
      case '^': chHeadCode[i] = 'N'; break;
      case '_': chHeadCode[i] = 'S'; break;
      case '`': chHeadCode[i] = 'M'; break;
      default: break;
    }
  }
  return 0;
}

int isbnreplace(int groupLength, int publisherLength, char check, char first) {
  const bool isbn10 = first == '8';
  const char* number = isbn10 ? chMainCode : chMainCode + 3;  // the nine digits
  chHeadCode[5] = 0;
  if (!isbn10) {
    headAppend(chMainCode, 3);
    headAppend('-');
  }
  headAppend(number, size_t(groupLength));
  headAppend('-');
  headAppend(number + groupLength, size_t(publisherLength));
  headAppend('-');
  const int title = groupLength + publisherLength;
  headAppend(number + title, size_t(9 - title));
  headFinish(check);
  return 1;
}

int hyphenate(const char* digits, char check) {
  int x[9];
  for (int i = 0; i < 9; ++i) x[i] = digit(digits[3 + i]);
  int group = 0, publisher = 0;
  if (!groupLengths(x, &group, &publisher)) return 0;
  return isbnreplace(group, publisher, check, digits[0]);
}

int genISBN() {
  const bool isbn13 = variation1 == kVarISBN13;
  char k;
  if (isbn13) {
    k = eanCheckDigit();
  } else {
    int sum = 0;
    for (int i = 0; i < 9; ++i) sum += (10 - i) * digit(chMainCode[i]);
    const int v = 11 - sum % 11;
    k = v == 10 ? '%' : v == 11 ? '0' : char('0' + v);
  }
  std::snprintf(chHeadCode, kHeadCodeSize, "%s", kIsbnWord);
  const int separators = typedSeparators();
  if (isbn13 && separators > 0) {
    headAppendTypedNumber();
    headFinish(k);
  } else {
    char digits[13];
    if (isbn13) {
      std::memcpy(digits, chMainCode, 12);
    } else {
      std::memcpy(digits, "878", 3);  // '8' first asks for the ten-digit form
      std::memcpy(digits + 3, chMainCode, 9);
    }
    digits[12] = 0;
    if (!hyphenate(digits, k)) {
      // A group outside the table: one digit, the publisher by the next.
      isbnreplace(1, fallbackPublisher(digit(digits[4]), digit(digits[5])), k, digits[0]);
    }
  }
  StringSortOut();
  return 0;
}

int genISSN() {
  int sum = 0;
  for (int i = 0; i < 7; ++i) sum += (8 - i) * digit(chMainCode[i]);
  const int r = sum % 11;
  const char k = r == 0 ? '0' : r == 1 ? '%' : char('0' + 11 - r);
  std::snprintf(chHeadCode, kHeadCodeSize, "%s%.4s-%.3s%c\r", kIssnWord, chMainCode, chMainCode + 4, k);
  len3 = 15;
  StringSortOut();
  return 0;
}

int genISMN13() {
  const char k = eanCheckDigit();
  std::snprintf(chHeadCode, kHeadCodeSize, "%s", kIsmnWord);
  if (typedSeparators() > 0) {
    headAppendTypedNumber();
  } else {
    // Prefix, the 0 after it, the publisher (3 to 7 digits by its first),
    // the item.
    const int publisher = ismnPublisherLength(digit(chMainCode[4]));
    headAppend(chMainCode, 3);
    headAppend('-');
    headAppend(chMainCode[3]);
    headAppend('-');
    headAppend(chMainCode + 4, size_t(publisher));
    headAppend('-');
    headAppend(chMainCode + 4 + publisher, size_t(8 - publisher));
  }
  headFinish(k);
  StringSortOut();
  return 0;
}

int genISMN() {
  // The letter M counts as the digit 3 in the check digit.
  chMainCode[0] = '3';
  const char k = eanCheckDigit();
  std::snprintf(chHeadCode, kHeadCodeSize, "%s`", kIsmnWord);
  if (typedSeparators() > 0) {
    // The number as typed, after its letter M.
    const char* typed = chMainCode2[0] ? chMainCode2 + 1 : chMainCode2;
    headAppend(typed, strnlen(typed, kMainCodeSize - 1));
  } else {
    // The publisher (3 to 7 digits by its first) and the item, up to the
    // ninth character.
    const int end = len1 < 1 ? 1 : len1 < 9 ? len1 : 9;
    int publisher = ismnPublisherLength(digit(chMainCode[1]));
    if (publisher > end - 1) publisher = end - 1;
    headAppend('-');
    headAppend(chMainCode + 1, size_t(publisher));
    headAppend('-');
    headAppend(chMainCode + 1 + publisher, size_t(end - 1 - publisher));
  }
  headFinish(k);
  StringSortOut();
  chMainCode[0] = '0';
  return 0;
}

int ISBN() {
  cu_len = 0;
  nu = 0;
  const bool ismn = variation1 == kVarISMN;
  const bool isbn10 = !ismn && variation1 != kVarISBN13;
  if (QvEanDataRefused(ismn ? "ISMN" : "ISBN", isbn10 ? 9 : 12)) return 1;
  if (ismn) genISMN13();
  else genISBN();
  if (isbn10) {
    std::memmove(chMainCode + 3, chMainCode, 10);
    std::memcpy(chMainCode, "978", 3);
    len1 = 12;
  }
  EAN();
  Vector2(kPitch10);
  if (human == 1) Humans2();
  return 0;
}

int ISSN() {
  cu_len = 0;
  nu = 0;
  const bool issue = len1 >= 9;  // the two issue digits after the seven
  if (QvEanDataRefused("ISSN", 7, issue ? 9 : 7)) return 1;
  genISSN();
  char digits[13];
  std::snprintf(digits, sizeof digits, "977%.7s%.2s", chMainCode, issue ? chMainCode + 7 : "00");
  std::memcpy(chMainCode, digits, sizeof digits);
  len1 = 12;
  EAN();
  Vector2(kPitch10);
  if (human == 1) Humans2();
  return 0;
}
