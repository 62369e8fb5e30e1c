// Two passes over typed data: the backslash escapes that stand for function
// characters and control characters, and GS1 data typed as application
// identifiers in parentheses, which becomes the element string with FNC1
// separators.
#include <cstring>

#include "state/Shared.h"
#include "codes/Code128.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "codes/GS1Table.h"

namespace {

int clampLength(int n) { return n < 0 ? 0 : n > kMainCodeSize - 1 ? kMainCodeSize - 1 : n; }

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The data the last SeeFancyChars left, and which of its bytes an escape
// gave.
char gDecoded[kMainCodeSize];
bool gEscaped[kMainCodeSize];
int gDecodedLength = -1;
bool gAnyEscaped = false;

}  // namespace

void SeeFancyChars(char* text) {
  // The data: each escape becomes one byte in place.
  const int n = clampLength(len1);
  text[n] = 0;
  int w = 0;
  gAnyEscaped = false;
  for (int r = 0; r < n;) {
    const char c = text[r];
    gEscaped[w] = false;
    if (c != '\\' || r + 1 >= n) {
      text[w++] = c;
      ++r;
      continue;
    }
    unsigned char out = 0;
    int used = 2;  // the backslash and the character after it
    switch (text[r + 1]) {
      case '1': out = kSymFNC1; break;
      case '2': out = kSymFNC2; break;
      case '3': out = kSymFNC3; break;
      case '4': out = kSymCodeA; break;
      case 't': out = 9; break;
      case 'r': out = 13; break;
      case 'n': out = 10; break;
      case 'd': {
        // Up to three characters after the d, as many as the data holds;
        // their leading digits give the value.
        used = r + 5 <= n ? 5 : n - r;
        int value = 0;
        for (int k = r + 2; k < r + used && isDigit(static_cast<unsigned char>(text[k])); ++k)
          value = value * 10 + (text[k] - '0');
        out = static_cast<unsigned char>(value & 0xFF);
        break;
      }
      default:
        used = 0;  // not an escape: the backslash stays data
        break;
    }
    if (used == 0) {
      text[w++] = c;
      ++r;
    } else {
      gEscaped[w] = gAnyEscaped = true;
      text[w++] = static_cast<char>(out);
      r += used;
    }
  }
  text[w] = 0;
  len1 = w;
  std::memcpy(gDecoded, text, size_t(w));
  gDecodedLength = w;

  // The display copy loses every escape.
  const int n2 = clampLength(len11);
  chMainCode2[n2] = 0;
  w = 0;
  for (int r = 0; r < n2;) {
    if (chMainCode2[r] == '\\' && r + 1 < n2) {
      const int used = chMainCode2[r + 1] == 'd' ? 5 : 2;
      r = r + used <= n2 ? r + used : n2;
      continue;
    }
    chMainCode2[w++] = chMainCode2[r++];
  }
  chMainCode2[w] = 0;
  len11 = w;
}

const bool* QvEscapedBytes(const unsigned char* data, int length) {
  if (!gAnyEscaped || !data || length != gDecodedLength || std::memcmp(data, gDecoded, size_t(length)) != 0)
    return nullptr;
  return gEscaped;
}

// ---------------------------------------------------------------------------
// GS1 application identifiers.

namespace {

// The characters of GS1's 82-character set in the order of their values
// (the check pair counts with them).
constexpr char kSet82[] =
    "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

int set82Value(unsigned char c) {
  const char* at = c ? std::strchr(kSet82, c) : nullptr;
  return at ? int(at - kSet82) : -1;
}

// A character of a part's set. The parentheses of the 82-character set are
// data where they open no identifier (opensIdentifier).
bool inSet(char set, unsigned char c) {
  switch (set) {
    case 'N': return isDigit(c);
    case 'X': return set82Value(c) >= 0;
    case 'Y': return isDigit(c) || (c >= 'A' && c <= 'Z') || c == '#' || c == '-' || c == '/';
    case 'Z': return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c == '=';
    default: return false;
  }
}

// The check pair of alphanumeric keys over the n characters before it: the
// values weighted by the primes from 2 at the right, modulo 1021, written as
// two characters of a 32-character set.
void checkPair(const char* data, int n, char pair[3]) {
  static const int kPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83};
  static const char kPairSet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
  int sum = 0;
  for (int i = 0; i < n && i < int(sizeof kPrimes / sizeof kPrimes[0]); ++i)
    sum += set82Value(static_cast<unsigned char>(data[n - 1 - i])) * kPrimes[i];
  sum %= 1021;
  pair[0] = kPairSet[sum >> 5];
  pair[1] = kPairSet[sum & 31];
  pair[2] = 0;
}

// The retired identifiers of the North American coupon extended codes, which
// the GS1-128 coupon variant still makes; GS1's table no longer has them.
const QvGS1Identifier kCouponIdentifiers[] = {
    {"8100", "8100", false, 1, {{'N', 6, 6, false, kGS1NoCheck}}, "6 digits"},
    {"8101", "8101", false, 1, {{'N', 10, 10, false, kGS1NoCheck}}, "10 digits"},
    {"8102", "8102", false, 1, {{'N', 2, 2, false, kGS1NoCheck}}, "2 digits"},
};

const QvGS1Identifier* findIdentifier(const char* ai) {
  if (const QvGS1Identifier* row = QvFindGS1Identifier(ai)) return row;
  if (code != kCodeGS1128 || variation1 != kVarGS1128Coupon) return nullptr;
  for (const QvGS1Identifier& row : kCouponIdentifiers)
    if (std::strcmp(ai, row.first) == 0) return &row;
  return nullptr;
}

bool allDigits(const QvGS1Identifier& row) {
  for (int k = 0; k < row.partCount; ++k)
    if (row.parts[k].set != 'N') return false;
  return true;
}

// Checks the data of one field against the format of its identifier: the
// parts in order, each of its length and set, and their check characters.
// True when it does not fit, with the reason noted.
bool fieldRefused(const char* ai, const QvGS1Identifier& row, const char* data, int length) {
  int at = 0;
  for (int k = 0; k < row.partCount; ++k) {
    const QvGS1Part& part = row.parts[k];
    const int left = length - at;
    if (left == 0 && part.optional) break;
    if (left < part.least) {
      QvNoteRefusal("GS1 data: the field (%s) takes %s.", ai, row.format);
      return true;
    }
    const int n = left < part.most ? left : part.most;
    for (int i = at; i < at + n; ++i) {
      const unsigned char c = static_cast<unsigned char>(data[i]);
      if (inSet(part.set, c)) continue;
      if (part.set == 'N') {
        QvNoteRefusal("GS1 data: the field (%s) takes %s.", ai, row.format);
      } else if (c > 32 && c < 127) {
        QvNoteRefusal("GS1 data: the field (%s) cannot hold the character %c.", ai, c);
      } else {
        QvNoteRefusal("GS1 data: the field (%s) cannot hold a blank or a control character.", ai);
      }
      return true;
    }
    if (part.check == kGS1CheckDigit) {
      const char expected = calcheck2(data + at, n);
      if (data[at + n - 1] != expected) {
        QvNoteRefusal("GS1 data: the check digit of (%s) must be %c, not %c.", ai, expected, data[at + n - 1]);
        return true;
      }
    } else if (part.check == kGS1CheckPair) {
      char expected[3];
      if (n < 3) {
        QvNoteRefusal("GS1 data: the field (%s) takes at least one character before its two check characters.", ai);
        return true;
      }
      checkPair(data + at, n - 2, expected);
      if (data[at + n - 2] != expected[0] || data[at + n - 1] != expected[1]) {
        QvNoteRefusal("GS1 data: the check characters of (%s) must be %s, not %.2s.", ai, expected, data + at + n - 2);
        return true;
      }
    }
    at += n;
  }
  if (at < length) {
    QvNoteRefusal("GS1 data: the field (%s) takes %s.", ai, row.format);
    return true;
  }
  return false;
}

// A bounded output text.
struct Out {
  char b[kMainCodeSize];
  int n = 0;
  int limit;
  bool overflow = false;
  explicit Out(int most) : limit(most) {}
  void put(char c) {
    if (n < limit) b[n++] = c;
    else overflow = true;
  }
  void put(const char* s, int count) {
    for (int i = 0; i < count; ++i) put(s[i]);
  }
};

constexpr const char* kNeedsParentheses =
    "GS1 data must be application identifiers in parentheses, each followed by its data, for example "
    "(01)09501101530003(10)ABC123.";

}  // namespace

// GS1 modulo 10 over the digits before the check position: the digit next to
// it weighs 3, then 1 and 3 alternately to the left.
char calcheck2(const char* digits, int count) {
  int sum = 0;
  for (int i = count - 2, weight = 3; i >= 0; --i, weight = 4 - weight) sum += (digits[i] - '0') * weight;
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

namespace {

// Whether t[p] opens an application identifier: '(' then 2 to 4 digits and
// ')'. Any other '(' inside a field is data, which the GS1 character set
// has.
bool opensIdentifier(const char* t, int p, int n) {
  if (p >= n || t[p] != '(') return false;
  int q = p + 1;
  while (q < n && q - p <= 5 && isDigit(static_cast<unsigned char>(t[q]))) ++q;
  const int digits = q - p - 1;
  return q < n && t[q] == ')' && digits >= 2 && digits <= 4;
}

}  // namespace

const QvGS1Identifier* QvFindGS1Identifier(const char* ai) {
  const size_t n = std::strlen(ai);
  for (int i = 0; i < kQvGS1IdentifierCount; ++i) {
    const QvGS1Identifier& row = kQvGS1Identifiers[i];
    if (std::strlen(row.first) == n && std::strcmp(ai, row.first) >= 0 && std::strcmp(ai, row.last) <= 0) return &row;
  }
  return nullptr;
}

int EAN_APP_ID_FILTER(int start, const char* separator) {
  const int n = clampLength(len1);
  chMainCode[n] = 0;
  if (start < 0) start = 0;
  if (start > n) start = n;
  char sep[5] = "";
  if (separator) std::strncpy(sep, separator, 4);
  sep[4] = 0;
  const int sepLength = int(std::strlen(sep));
  // For GS1 DataBar a '|' divides the linear data from the composite data.
  const bool composite = std::strcmp(sep, "#") == 0;
  const bool complete = code == kCodeGS1128;

  Out out(kCode128Work);
  Out display(kMainCodeSize - 1);  // the typed text with the completed check digits
  out.put(chMainCode, start);
  bool checkField = false;
  const char* t = chMainCode;
  int p = start;
  if (p >= n) {
    QvNoteRefusal("%s", kNeedsParentheses);
    return 1;
  }
  while (p < n) {
    if (composite && t[p] == '|') {
      out.put('|');
      display.put('|');
      ++p;
      continue;
    }
    if (t[p] != '(') {
      QvNoteRefusal("%s", kNeedsParentheses);
      return 1;
    }
    int q = p + 1;
    while (q < n && isDigit(static_cast<unsigned char>(t[q]))) ++q;
    const int digits = q - p - 1;
    char ai[5] = "";
    if (q >= n || t[q] != ')' || digits < 2 || digits > 4) {
      QvNoteRefusal("GS1 data: each application identifier is 2 to 4 digits in parentheses, like (01) or (3103).");
      return 1;
    }
    std::memcpy(ai, t + p + 1, size_t(digits));
    ai[digits] = 0;
    const QvGS1Identifier* row = findIdentifier(ai);
    if (!row) {
      QvNoteRefusal("GS1 data: (%s) is not an application identifier.", ai);
      return 1;
    }
    const int v = q + 1;
    int e = v;
    while (e < n && !opensIdentifier(t, e, n) && !(composite && t[e] == '|')) ++e;
    const int length = e - v;
    if (length == 0) {
      QvNoteRefusal("GS1 data: the field (%s) has no data.", ai);
      return 1;
    }
    if (allDigits(*row)) {
      for (int i = v; i < e; ++i)
        if (!isDigit(static_cast<unsigned char>(t[i]))) {
          QvNoteRefusal("GS1 data: the field (%s) takes digits only.", ai);
          return 1;
        }
    }
    // GS1-128 completes the check digit of an SSCC or GTIN typed without it.
    const bool gs1Number = digits == 2 && ai[0] == '0' && ai[1] <= '2';
    const int numberLength = row->parts[0].most;
    char field[kMainCodeSize];
    std::memcpy(field, t + v, size_t(length));
    int fieldLength = length;
    char checkDigit = 0;
    if (complete && gs1Number) {
      if (length == numberLength - 1) {
        checkDigit = calcheck2(field, numberLength);
        field[length] = checkDigit;
        fieldLength = numberLength;
      } else if (length != numberLength) {
        QvNoteRefusal("GS1 data: the field (%s) needs %d digits, or %d without the check digit.", ai, numberLength,
                      numberLength - 1);
        return 1;
      }
      checkField = true;
    }
    if (fieldRefused(ai, *row, field, fieldLength)) return 1;
    out.put(ai, digits);
    out.put(t + v, length);
    display.put(t + p, e - p);
    if (checkDigit) {
      out.put(checkDigit);
      display.put(checkDigit);
    }
    p = e;
    if (!row->predefined && p < n && t[p] == '(') out.put(sep, sepLength);
  }
  if (out.overflow) {
    QvNoteRefusal("The GS1 data is too long: at most 254 characters without the parentheses.");
    return 1;
  }
  if (checkField) {
    display.b[display.n] = 0;
    std::memcpy(chMainCode2, display.b, size_t(display.n) + 1);
    std::memcpy(chMainCode3, display.b, size_t(display.n) + 1);
    std::memcpy(chMainCode4, display.b, size_t(display.n) + 1);
    len11 = display.n;
  }
  std::memcpy(chMainCode, out.b, size_t(out.n));
  chMainCode[out.n] = 0;
  len1 = out.n;
  return 0;
}
