// The two codes that carry a number in the widths of their bars: the Laetus
// pharmacode (standard, mini and typed-bars forms) and the SICK code, whose
// bars are the base-2 digits of the number. Every bar is followed by one
// space; there are no quiet-zone bytes. One row, copied to the bar height.
#include <cstdio>
#include <cstring>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

constexpr int kPharmaPositions = 23;
// The largest pharmacode value: a narrow bar at the top position and wide
// bars at all the others.
constexpr long long kPharmaMax = 3LL * (1LL << (kPharmaPositions - 1)) - 2;
constexpr long long kSickMax = 32767;
constexpr int kSickTopWeight = 16384;

void put(int c) { QvPutElement(static_cast<unsigned char>(c)); }

bool mini() { return code == kCodeLaetus && variation1 == kVarLaetusMini; }

// A bar and the space after it, in the element style of the code.
void bar(bool wide) {
  if (mini()) {
    put((wide ? 202 : 190) + BW);
    put(58);
  } else {
    if (wide) {
      put(184);
      put(184);
    }
    put(184 + BW);
    put(124);
  }
}

// The whole text of n characters as a decimal number; false when it is empty,
// holds anything but digits or passes limit.
bool readNumber(const char* text, int n, long long limit, long long* value) {
  *value = 0;
  if (n <= 0) return false;
  for (int i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    *value = *value * 10 + (text[i] - '0');
    if (*value > limit) return false;
  }
  return true;
}

bool refused(const char* reason) {
  QvNoteRefusal("%s", reason);
  QvReportRefusal();
  return true;
}

const char kPharmaRange[] = "A pharmacode holds a whole number from 1 to 12582910.";

// The value of a typed pharmacode: 0 at the last position for a narrow bar
// adds 2 to the position, any other character 2 to the position + 1.
long long pharmacodedecode(const char* bars, int n) {
  long long value = 0;
  for (int i = 0; i < n; ++i) {
    const int position = n - 1 - i;
    value += bars[i] == '0' ? 1LL << position : 1LL << (position + 1);
  }
  return value;
}

// The pharmacode bars of a value from 1 to kPharmaMax, highest position
// first: at each unit u a wide bar when the value needs 2u, a narrow one when
// it needs u, and nothing above the first bar.
void getLaetus(long long value) {
  if (value < 1 || value > kPharmaMax) return;
  long long u = 1LL << (kPharmaPositions - 1);
  if (value >= 2 * u - 1) {
    bar(false);
    value -= u;
  }
  for (u /= 2; u >= 2; u /= 2) {
    if (value >= 3 * u - 1) {
      bar(true);
      value -= 2 * u;
    } else if (value >= 2 * u - 1) {
      bar(false);
      value -= u;
    }
  }
  if (value == 2) bar(true);
  else if (value == 1) bar(false);
}

// True after reporting when the add-on text is not a second pharmacode value.
bool addOnValue(long long* value) {
  *value = 0;
  const int n = len2 < kAddCodeSize ? len2 : kAddCodeSize - 1;
  if (n <= 0 || chAddCode[0] == 0) return false;
  if (!readNumber(chAddCode, n, kPharmaMax, value) || *value < 1)
    return refused("The add-on of a pharmacode is a second pharmacode: a whole number from 1 to 12582910.");
  return false;
}

}  // namespace

void onLaetus() {
  const int n = len1 < 0 ? 0 : len1 < kMainCodeSize ? len1 : kMainCodeSize - 1;
  // The first group of the text, up to a blank; what follows is not encoded.
  int end = 0;
  while (end < n && chMainCode[end] != ' ') ++end;
  int next = end;
  while (next < n && chMainCode[next] == ' ') ++next;

  long long value = 0;
  if (variation1 == kVarLaetusBarInput) {
    if (end < 1 || end > kPharmaPositions) {
      refused("Type the pharmacode as its bars, 1 to 23 of them: 0 for a narrow bar, 1 for a wide one.");
      return;
    }
    value = pharmacodedecode(chMainCode, end);
    if (value > kPharmaMax) {
      QvNoteRefusal("These bars make the value %lld; a pharmacode holds a whole number from 1 to 12582910.", value);
      QvReportRefusal();
      return;
    }
  } else if (!readNumber(chMainCode, end, kPharmaMax, &value) || value < 1) {
    refused(kPharmaRange);
    return;
  }
  long long second = 0;
  if (addOnValue(&second)) return;

  if (variation1 == kVarLaetusBarInput) {
    std::snprintf(chMainCode, kMainCodeSize, "%lld", value);
    len1 = len11 = int(std::strlen(chMainCode));
  } else {
    len1 = next;
  }
  getLaetus(value);
  if (second > 0) getLaetus(second);

  // On a transparent background over a strong second ink the space before
  // the last bar is widened.
  if (transpar_ent == 1 && (cyan22 > 60 || magenta22 > 60)) {
    int i = cu_len - 1;
    while (i >= 0 && charToWidth(chNum[i]) < 0) --i;
    while (i >= 0 && charToWidth(chNum[i]) > 0) --i;
    glastbar = i + 1;
    if (i >= 0) chNum[i] = variation1 == kVarLaetusStandard ? '/' : '=';
  }
  Vector(kPitch20);
  if (human == 1) Humans1();
}

void onSick() {
  const int n = len1 < 0 ? 0 : len1 < kMainCodeSize ? len1 : kMainCodeSize - 1;
  long long value = 0;
  if (!readNumber(chMainCode, n, kSickMax, &value) || value < 1) {
    refused("A SICK code holds a whole number from 1 to 32767.");
    return;
  }
  // The first weight: the add-on's, or the highest power of two in the value.
  long long weight = kSickTopWeight;
  const int a = len2 < kAddCodeSize ? len2 : kAddCodeSize - 1;
  if (a > 0 && chAddCode[0] != 0) {
    long long start = 0;
    const bool number = readNumber(chAddCode, a, kSickTopWeight, &start);
    if (!number || start < 1 || (start & (start - 1)) != 0 || value >= 2 * start) {
      refused("The add-on of a SICK code is its first weight: a power of two from 1 to 16384, "
              "greater than half the number.");
      return;
    }
    weight = start;
  } else {
    while (weight > value) weight /= 2;
  }
  for (; weight >= 1; weight /= 2) {
    const bool one = value >= weight;
    if (one) value -= weight;
    bar(one);
  }
  Vector(kPitch20);
  if (human == 1) Humans1();
}
