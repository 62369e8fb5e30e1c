/*
 * Reads numbers out of script text and copies text into fixed buffers, reporting failure through a
 * bool. The lenient readers stop at the first character that cannot continue the number; the
 * strict ones refuse any text that has more than blanks after it. Results are built in a local
 * variable and stored on success, so a caller may put a default in *out beforehand, as the two
 * OrZero functions do.
 */
#include "app/ScriptValues.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <system_error>

namespace qvauto {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* skipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

}  // namespace

bool ReadDecimal(const char* text, double* out) {
  const char* p = skipBlanks(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Demanding a digit here keeps out a second sign and the words inf and nan, which from_chars
  // would accept.
  if (!isDigit(*p) && !(*p == '.' && isDigit(p[1]))) return false;
  double value = 0;
  const auto r = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
  if (r.ec != std::errc()) return false;
  *out = negative ? -value : value;
  return true;
}

bool ReadInteger(const char* text, int* out) {
  const char* p = skipBlanks(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!isDigit(*p)) return false;
  long long value = 0;
  for (; isDigit(*p); ++p) {
    // Growth stops above INT_MAX, so a digit run of any length cannot overflow value; the clamp
    // below then settles the result.
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  *out = static_cast<int>(value);
  return true;
}

bool ReadWhole(const char* text, int* out) {
  const char* p = skipBlanks(text);
  const bool negative = *p == '-';
  if (negative) ++p;
  if (!isDigit(*p)) return false;
  long long value = 0;
  for (; isDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    // One above INT_MAX passes here because -2147483648 has that magnitude; without the minus it
    // is refused below.
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (*skipBlanks(p) != 0) return false;
  if (negative) value = -value;
  if (value > INT_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ReadFieldNumber(const char* text, double* out) {
  constexpr int kWholeDigits = 3;
  const char* p = skipBlanks(text);
  const char* start = p;
  if (*p == '-') ++p;
  int whole = 0, fraction = 0;
  while (isDigit(*p)) ++p, ++whole;
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) ++p, ++fraction;
  }
  const char* end = p;
  if (whole + fraction == 0 || whole > kWholeDigits || *skipBlanks(end)) return false;
  double value = 0;
  const char* digits = *start == '-' ? start + 1 : start;
  if (std::from_chars(digits, end, value, std::chars_format::fixed).ec != std::errc()) return false;
  *out = *start == '-' ? -value : value;
  return true;
}

double DecimalOrZero(const char* text) {
  double v = 0;
  return ReadDecimal(text, &v) ? v : 0.0;
}

int IntegerOrZero(const char* text) {
  int v = 0;
  return ReadInteger(text, &v) ? v : 0;
}

bool SetPascal(Str255 out, const char* text) {
  const size_t n = std::strlen(text);
  // 254 characters, the length byte and the terminator fill the 256 bytes of a Str255.
  if (n > 254) return false;
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, text, n);
  out[n + 1] = 0;
  return true;
}

bool SetText(char* out, size_t size, const char* text) {
  const size_t n = std::strlen(text);
  if (size == 0 || n >= size) return false;
  std::memcpy(out, text, n + 1);
  return true;
}

}  // namespace qvauto
