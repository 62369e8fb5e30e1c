// Code 128 with fixed structures: the all-numeric retail symbols (JC Penney,
// M&S BEL, M&S Shoe and Top Bottom) made straight from digit pairs, and the
// check characters of APEX and SICI with the SICI-to-SISAC translation that
// run before the general encoder.
#include <cstdio>
#include <cstring>

#include "state/Shared.h"
#include "codes/Code128.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Over the digits at positions 0 to 18, even positions weigh 3 and odd ones 1.
char retailCheck(const char* digits) {
  int sum = 0;
  for (int i = 0; i < 19; ++i) sum += (digits[i] - '0') * (i % 2 == 0 ? 3 : 1);
  // A sum already divisible by 10 gives '0' rather than 10. Nineteen 1s sum to 10 * 3 + 9 = 39, so
  // the check digit is '1'.
  return static_cast<char>('0' + ((10 - sum % 10) % 10 + 10) % 10);
}

// 0 when chMainCode holds digits only, as many as asked (0: any number up
// to the most); else reports and returns 1.
int checkDigits(const char* name, int count, int most) {
  // A length outside the buffer is measured again from the text itself, so the loop below stays in
  // bounds. An empty text then fails as not being digits.
  if (len1 < 0 || len1 >= kMainCodeSize) len1 = int(strnlen(chMainCode, kMainCodeSize - 1));
  bool digits = len1 > 0;
  for (int i = 0; i < len1 && digits; ++i) digits = isDigit(static_cast<unsigned char>(chMainCode[i]));
  if (!digits) QvNoteRefusal("%s takes digits only.", name);
  else if (count && len1 != count) QvNoteRefusal("%s needs %d digits.", name, count);
  else if (len1 > most) QvNoteRefusal("%s", kCode128TooLong);
  else return 0;
  cu_len = 0;
  QvReportRefusal();
  return 1;
}

// The retail symbol: digit pairs after Start C, check character, stop; with
// a light margin of `margin` bytes 61 on either side.
void writeRetail(int margin) {
  // The order matters: C_chars turns len1 from a digit count into a symbol character count, with
  // the start character at index 0, so the loop over C128 covers the start as well. Any check
  // digit must be appended before this call.
  C_chars();
  OTE();
  cu_len = 0;
  for (int i = 0; i < margin; ++i) QvPutElement(61);
  for (int i = 0; i < len1; ++i) C128(i);
  Maker2(kCode128Stop);
  for (int i = 0; i < margin; ++i) QvPutElement(61);
  Vector(kPitch10);
  if (human == 1) Humans1();
}

}  // namespace

int C_chars() {
  if (len1 < 0) len1 = 0;
  if (len1 > kMainCodeSize - 2) len1 = kMainCodeSize - 2;
  // An odd last digit has no partner and is dropped, so the callers bring an even count: "1234"
  // becomes the start character and two pair characters, with len1 3.
  const int pairs = len1 / 2;
  for (int k = 0; k < pairs; ++k) {
    // Packing in place works because slot k + 1 never passes the digits still to be read, which
    // begin at 2k + 2. Slot 0 gets the start character only after the loop, since the first pair
    // still needs its digit.
    chMainCode[k + 1] = static_cast<char>(Code128Pair(chMainCode[2 * k], chMainCode[2 * k + 1]));
  }
  chMainCode[0] = static_cast<char>(kSymStartC);
  len1 = pairs + 1;
  chMainCode[len1] = 0;
  return 0;
}

int MS_check() {
  // The sum reads 19 digits, so a shorter text is left as it is, as is one with no room for the
  // digit and its terminator. The return value is 0 either way.
  if (len1 < 19 || len1 >= kMainCodeSize - 1) return 0;
  chMainCode[len1++] = retailCheck(chMainCode);
  chMainCode[len1] = 0;
  return 0;
}

int MS_check2() {
  if (len11 < 19 || len11 >= kMainCodeSize - 1) return 0;
  chMainCode2[len11++] = retailCheck(chMainCode2);
  chMainCode2[len11] = 0;
  return 0;
}

int JCPenney() {
  // Start C, the pairs and the check character stay within the working size.
  if (checkDigits("JC Penney", 0, 2 * (kCode128Work - 2))) return 1;
  // The symbol text ends with an added 0 and must have an even count. An odd text keeps all its
  // digits ("123" becomes "1230"), while an even one gives up its last digit ("1234" also becomes
  // "1230"). The copy in chMainCode2 loses that digit too but does not get the 0.
  if (len1 % 2 == 0) {
    chMainCode[--len1] = 0;
    if (len11 > 0 && len11 < kMainCodeSize) chMainCode2[--len11] = 0;
  }
  chMainCode[len1++] = '0';
  chMainCode[len1] = 0;
  writeRetail(0);
  return 0;
}

int MSBel() {
  if (checkDigits("M&S BEL", 19, 19)) return 1;
  // The check digit makes 20 digits, which pack into ten full pairs.
  MS_check();
  writeRetail(0);
  return 0;
}

int MSShoe() {
  // The code type changes only the name in the message; both kinds take ten digits, five pairs,
  // with no further check digit.
  if (checkDigits(code == kCodeMSTopBottom ? "M&S Top Bottom" : "M&S Shoe", 10, 10)) return 1;
  writeRetail(3);
  return 0;
}

// ---------------------------------------------------------------------------
// APEX and SICI.

int APEXCheck() {
  static const char kLetters[] = "BWDFGKQVYXASTNJHRPLCZME";
  if (len1 < 8) {
    QvNoteRefusal("APEX codes need 8 characters; the check letter is added.");
    return 1;
  }
  long sum = 0;
  int weight = 22;
  for (int i = 0; i < 8; ++i) {
    const int c = static_cast<unsigned char>(chMainCode[i]);
    // Each character code is split into its tens and its units, each taken as a digit character
    // would be: 'A' is 65 and adds 54 * 22 + 53 * 21. The weights run down from 22 to 7 over the
    // eight characters.
    sum += long(c / 10 + 48) * weight--;
    sum += long(c % 10 + 48) * weight--;
  }
  // The result runs from 1 to 23, one for each letter of the table: remainder 22 picks 'B' and
  // remainder 0 picks 'E'. Characters after the eighth are overwritten or cut off.
  const int r = 23 - int(sum % 23);
  chMainCode[8] = kLetters[r - 1];
  chMainCode[9] = 0;
  len1 = 9;
  std::memcpy(chMainCode2, chMainCode, 10);
  len11 = 9;
  return 0;
}

int SICICheck() {
  auto value = [](unsigned char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 36;
  };
  long a = 0, b = 0;
  // Counting starts at the right, so the last character always falls in the sum weighted 3,
  // whatever the length.
  for (int i = len1 - 1, k = 0; i >= 0; --i, ++k) {
    if (k % 2 == 0) b += value(static_cast<unsigned char>(chMainCode[i]));
    else a += value(static_cast<unsigned char>(chMainCode[i]));
  }
  const int r = 37 - int((3 * b + a) % 37);
  const char check = r <= 9 ? char('0' + r) : r <= 35 ? char('A' + r - 10) : '#';
  // The sum had to be finished first, because this replaces the text it was read from. The check
  // character goes only to chMainCode2; chMainCode keeps the copy without it.
  std::memcpy(chMainCode, chMainCode2, kMainCodeSize);
  len1 = len11;
  if (len11 >= 0 && len11 < kMainCodeSize - 1) {
    chMainCode2[len11++] = check;
    chMainCode2[len11] = 0;
  }
  return 0;
}

namespace {

// A part of the SICI text.
struct Part {
  // Points into chMainCode without owning or terminating the text, so a part is valid only until
  // the translation is written back.
  const char* s = nullptr;
  int n = 0;
};

void putDigits(char* out, int& o, Part p, int most = 1 << 30, bool withX = false) {
  // The limit counts characters looked at, not digits written: nine characters of "1234-567X" give
  // eight.
  for (int i = 0; i < p.n && i < most; ++i)
    if (isDigit(static_cast<unsigned char>(p.s[i])) || (withX && p.s[i] == 'X')) out[o++] = p.s[i];
}

}  // namespace

int MakeSISAC() {
  const char* t = chMainCode;
  const int n = len1 < 0 ? 0 : len1 >= kMainCodeSize ? kMainCodeSize - 1 : len1;
  auto unsupported = [](const char* why) {
    QvNoteRefusal("This SICI cannot be translated to SISAC: %s.", why);
    return 1;
  };
  auto find = [&](int from, const char* any) {
    for (int i = from; i < n; ++i)
      if (std::strchr(any, t[i]) && t[i]) return i;
    return -1;
  };
  const int open = find(0, "(");
  if (open < 0) return unsupported("the chronology in parentheses is missing");
  const int close = find(open + 1, ")");
  if (close < 0) return unsupported("the chronology is not closed by )");
  const Part issn{t, open};
  if (issn.n > 9) return unsupported("the ISSN part is longer than 9 characters");
  Part chron{t + open + 1, close - open - 1}, chron2;
  if (chron.n > 9) return unsupported("the chronology is longer than 9 characters");
  for (int i = 0; i < chron.n; ++i)
    if (chron.s[i] == '/') {
      chron2 = {chron.s + i + 1, chron.n - i - 1};
      chron.n = i;
      break;
    }
  Part fields[8];
  int count = 0;
  Part control;
  for (int k = close + 1;;) {
    const int end = find(k, ":;");
    if (end < 0) return unsupported("the enumeration must end with ; before the control part");
    // Tested before storing, so a ninth field cannot run past the array.
    if (count == 8) return unsupported("there are more than 8 enumeration fields");
    fields[count++] = {t + k, end - k};
    if (fields[count - 1].n > 19) return unsupported("an enumeration field is longer than 19 characters");
    if (t[end] == ';') {
      control = {t + end + 1, n - end - 1};
      break;
    }
    k = end + 1;
  }
  if (control.n < 1 || control.n > 19) return unsupported("the control part must have 1 to 19 characters");
  if (count != 2 || fields[0].n < 1 || fields[0].n > 6 || fields[1].n < 1 || fields[1].n > 4)
    return unsupported("the enumeration must be two fields, of 1 to 6 and 1 to 4 characters");

  // The longest result is 9 + 3 + 8 + 4 + 10 + 2 = 36 characters. It is built apart because the
  // parts still point into chMainCode, which also leaves the text untouched on refusal.
  char out[64];
  int o = 0;
  putDigits(out, o, issn, 9, true);
  const char* chronCode = nullptr;
  switch (chron.n) {
    case 6: chronCode = chron2.n > 0 ? "930" : "929"; break;
    case 4: chronCode = "901"; break;
    case 5: chronCode = "903"; break;
    case 8: chronCode = "942"; break;
    case 0: chronCode = "900"; break;
    default: return unsupported("the chronology must have 4, 5, 6 or 8 characters, or none");
  }
  std::memcpy(out + o, chronCode, 3);
  o += 3;
  putDigits(out, o, chron);
  if (chron.n == 6) putDigits(out, o, chron2, 2);
  // Field lengths alone set this four-digit number: lengths 2 and 1 give 765 + 4 = "0769", and the
  // largest, 6 and 4, gives "4324".
  const int base = fields[0].n == 1 ? 1 : 765 * (fields[0].n - 1);
  o += std::snprintf(out + o, sizeof out - size_t(o), "%04d", base + 4 + 165 * (fields[1].n - 1));
  for (int f = 0; f < 2; ++f) {
    std::memcpy(out + o, fields[f].s, size_t(fields[f].n));
    o += fields[f].n;
  }
  out[o++] = '0';
  out[o++] = control.s[0];
  std::memcpy(chMainCode, out, size_t(o));
  chMainCode[o] = 0;
  len1 = o;
  return 0;
}

// ---------------------------------------------------------------------------
// UPS helpers.

char* UPSMod10() {
  // Leaves room for the check digit and the terminator.
  const int n = len1 < 0 ? 0 : len1 < kMainCodeSize - 1 ? len1 : kMainCodeSize - 2;
  int sums[2] = {0, 0};
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(chMainCode[i]);
    // Letters count as (code - 63) mod 10: A, K, U 2 ... I, S 0; J, T 1.
    int d = 0;
    if (isDigit(c)) d = c - '0';
    else if (c >= 'A' && c <= 'Z') d = (c - 63) % 10;
    else if (c >= 'a' && c <= 'z') d = (c - 'a' + 'A' - 63) % 10;
    chMainCode2[i] = char('0' + d);
    sums[i % 2] += d;
  }
  chMainCode2[n] = 0;
  len11 = n;
  // Positions 1, 3, 5 and so on count double: "A1" gives 2 + 2 * 1 = 4, so '6' is appended.
  // chMainCode keeps the letters, while chMainCode2 holds "21".
  chMainCode[n] = char('0' + (10 - (sums[0] + 2 * sums[1]) % 10) % 10);
  chMainCode[n + 1] = 0;
  len1 = n + 1;
  return chMainCode;
}

void UPSShipmentCheck() {
  static const char kDigits[] = "34789BCDFGHJKLMNPQRSTVWXYZ";
  long v = 0;
  if (len1 > 8) {
    // The number from position 8 on, read like atol (bounded: nothing else
    // would give any digit 0 to 25).
    for (int i = 8; i < len1 && isDigit(static_cast<unsigned char>(chMainCode[i])); ++i)
      if (v < 100000000) v = v * 10 + (chMainCode[i] - '0');
  }
  const long digits[5] = {v / 456976, (v - 3655808) / 17576, (v - 3989752) / 676, (v - 3999892) / 26,
                          v - 3999996};
  // At most the first six characters stay and five are added after them. This overwrites the
  // positions the number was read from, so it has to come last.
  int n = len1 < 6 ? (len1 < 0 ? 0 : len1) : 6;
  for (long d : digits) chMainCode[n++] = d >= 0 && d <= 25 ? kDigits[d] : '3';
  chMainCode[n] = 0;
  len1 = n;
}
