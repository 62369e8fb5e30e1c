// Two passes over typed data: the backslash escapes that stand for function
// characters and control characters, and GS1 data typed as application
// identifiers in parentheses, which becomes the element string with FNC1
// separators.
#include <cstring>

#include "state/Shared.h"
#include "codes/Code128.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

int clampLength(int n) { return n < 0 ? 0 : n > kMainCodeSize - 1 ? kMainCodeSize - 1 : n; }

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

void SeeFancyChars(char* text) {
  // The data: each escape becomes one byte in place.
  const int n = clampLength(len1);
  text[n] = 0;
  int w = 0;
  for (int r = 0; r < n;) {
    const char c = text[r];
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
      text[w++] = static_cast<char>(out);
      r += used;
    }
  }
  text[w] = 0;
  len1 = w;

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

// ---------------------------------------------------------------------------
// GS1 application identifiers.

namespace {

struct AiRow {
  const char* prefix;  // the identifiers that begin with it
  int digits;          // digits of those identifiers
  bool variable;
  int length;          // digits + ')' + data: the exact length, or the most for a variable field
  bool numeric;        // data of digits only
};

// Compared in this order; the first row whose prefix begins the identifier
// gives its field.
constexpr AiRow kAiTable[] = {
    {"00", 2, false, 21, true},   {"01", 2, false, 17, true},   {"02", 2, false, 17, true},
    {"10", 2, true, 23, false},   {"11", 2, false, 9, true},    {"13", 2, false, 9, true},
    {"15", 2, false, 9, true},    {"17", 2, false, 9, true},    {"20", 2, false, 5, true},
    {"21", 2, true, 23, false},   {"22", 2, true, 32, false},   {"23", 3, true, 22, false},
    {"240", 3, true, 34, false},  {"241", 3, true, 34, false},  {"242", 3, true, 10, true},
    {"250", 3, true, 34, false},  {"251", 3, true, 34, false},  {"253", 3, true, 34, false},
    {"254", 3, true, 24, false},  {"30", 2, true, 11, true},    {"37", 2, true, 11, true},
    {"31", 4, false, 11, true},   {"32", 4, false, 11, true},   {"33", 4, false, 11, true},
    {"34", 4, false, 11, true},   {"35", 4, false, 11, true},   {"36", 4, false, 11, true},
    {"390", 4, true, 20, true},   {"391", 4, true, 23, true},   {"392", 4, true, 20, true},
    {"393", 4, true, 23, true},   {"400", 3, true, 34, false},  {"401", 3, true, 34, false},
    {"402", 3, false, 21, true},  {"403", 3, true, 34, false},  {"410", 3, false, 17, true},
    {"411", 3, false, 17, true},  {"412", 3, false, 17, true},  {"413", 3, false, 17, true},
    {"414", 3, false, 17, true},  {"415", 3, false, 17, true},  {"420", 3, true, 24, false},
    {"421", 3, true, 16, false},  {"422", 3, false, 7, true},   {"423", 3, true, 19, true},
    {"424", 3, false, 7, true},   {"425", 3, false, 7, true},   {"426", 3, false, 7, true},
    {"7001", 4, false, 18, true}, {"7002", 4, true, 35, false}, {"703", 4, true, 35, false},
    {"7003", 4, false, 15, true}, {"8001", 4, false, 19, true}, {"8002", 4, true, 25, false},
    {"8003", 4, true, 35, false}, {"8005", 4, false, 11, true}, {"8004", 4, true, 35, false},
    {"8006", 4, false, 23, true}, {"8007", 4, true, 39, false}, {"8008", 4, true, 17, true},
    {"8018", 4, false, 23, true}, {"8020", 4, true, 30, false}, {"8100", 4, false, 11, true},
    {"8101", 4, false, 15, true}, {"8102", 4, false, 7, true},  {"9", 2, true, 93, false},
};

// Identifiers whose fields every GS1 reader knows the length of by their
// first two digits: only these may be followed by the next field without a
// separator. Other fixed-length fields (402, 422, 7001, 8005 ...) are ended
// by one like the variable fields.
bool PredefinedLength(const char* ai) {
  static const char* const kPrefixes[] = {"00", "01", "02", "03", "04", "11", "12", "13", "14", "15", "16",
                                          "17", "18", "19", "20", "31", "32", "33", "34", "35", "36", "41"};
  for (const char* prefix : kPrefixes)
    if (ai[0] == prefix[0] && ai[1] == prefix[1]) return true;
  return false;
}

// Data of an identifier that the table does not know: variable, at most
// this long, any character of the GS1 set.
constexpr int kUnknownMaximum = 90;

const AiRow* findRow(const char* ai) {
  for (const AiRow& row : kAiTable)
    if (std::strncmp(ai, row.prefix, std::strlen(row.prefix)) == 0) return &row;
  return nullptr;
}

// The characters GS1 allows in alphanumeric data, but the parentheses, which
// delimit the identifiers here.
bool gs1Character(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::strchr("!\"%&'*+,-./:;<=>?_", c) != nullptr && c != 0;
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
    const AiRow* row = findRow(ai);
    if (row && row->digits != digits) {
      QvNoteRefusal("GS1 data: (%s) is not an application identifier.", ai);
      return 1;
    }
    const int v = q + 1;
    int e = v;
    while (e < n && t[e] != '(' && !(composite && t[e] == '|')) ++e;
    const int length = e - v;
    const bool numeric = row && row->numeric;
    for (int i = v; i < e; ++i) {
      const unsigned char c = static_cast<unsigned char>(t[i]);
      if (numeric ? !isDigit(c) : !gs1Character(c)) {
        if (numeric) QvNoteRefusal("GS1 data: the field (%s) takes digits only.", ai);
        else if (c > 32 && c < 127) QvNoteRefusal("GS1 data: the field (%s) cannot hold the character %c.", ai, c);
        else QvNoteRefusal("GS1 data: the field (%s) cannot hold a blank or a control character.", ai);
        return 1;
      }
    }
    const bool variable = !row || row->variable;
    const int most = row ? row->length - digits - 1 : kUnknownMaximum;
    char checkDigit = 0;
    if (length == 0) {
      QvNoteRefusal("GS1 data: the field (%s) has no data.", ai);
      return 1;
    }
    if (variable && length > most) {
      QvNoteRefusal("GS1 data: the field (%s) takes at most %d characters.", ai, most);
      return 1;
    }
    if (!variable) {
      const bool gs1Number = ai[0] == '0' && ai[1] <= '2' && digits == 2;
      if (complete && gs1Number && length == most - 1) {
        checkDigit = calcheck2(t + v, most);
      } else if (length != most) {
        if (complete && gs1Number)
          QvNoteRefusal("GS1 data: the field (%s) needs %d digits, or %d without the check digit.", ai, most, most - 1);
        else
          QvNoteRefusal("GS1 data: the field (%s) needs %d digits.", ai, most);
        return 1;
      }
      if (complete && gs1Number) checkField = true;
    }
    out.put(ai, digits);
    out.put(t + v, length);
    display.put(t + p, e - p);
    if (checkDigit) {
      out.put(checkDigit);
      display.put(checkDigit);
    }
    p = e;
    if ((variable || !PredefinedLength(ai)) && p < n && t[p] == '(') out.put(sep, sepLength);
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
