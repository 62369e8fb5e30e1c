#include "toolbox/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

int Finish(char* out, size_t size, std::to_chars_result r) {
  if (r.ec != std::errc()) {
    if (size > 0) out[0] = '\0';
    return -1;
  }
  *r.ptr = '\0';
  return int(r.ptr - out);
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

}  // namespace

int QvFormatInteger(char* out, size_t size, long long value, int width, bool zeros) {
  if (!out || size == 0) return -1;
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  const size_t len = size_t(r.ptr - digits);
  const size_t pad = width > 0 && size_t(width) > len ? size_t(width) - len : 0;
  if (len + pad >= size) {
    out[0] = '\0';
    return -1;
  }
  char* p = out;
  const char* d = digits;
  if (zeros && value < 0) *p++ = *d++;  // the sign goes before the zeros
  std::memset(p, zeros ? '0' : ' ', pad);
  p += pad;
  std::memcpy(p, d, size_t(r.ptr - d));
  p += r.ptr - d;
  *p = '\0';
  return int(p - out);
}

int QvFormatFixed(char* out, size_t size, double value, int decimals) {
  if (!out || size == 0) return -1;
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  // Most numbers are written from their scaled integer: when value x 10^decimals
  // is below 2^44 (so its rounding error stays under 1/256) and lies clear of
  // a half, the nearest integer is what printf's rounding of the exact binary
  // value gives. Everything else goes the long way.
  const double scaled = std::fabs(value) * kPowersOfTen[decimals];
  if (scaled < 0x1p44) {
    unsigned long long n = (unsigned long long)scaled;
    const double fraction = scaled - double(n);  // exact
    if (fraction < 0.49 || fraction > 0.51) {
      if (fraction > 0.51) ++n;
      // The text's length first, then its digits from the right, straight
      // into out: the point after the decimals, at least one digit before it.
      int digits = 1;
      for (unsigned long long rest = n / 10; rest != 0; rest /= 10) ++digits;
      if (digits <= decimals) digits = decimals + 1;
      const bool minus = std::signbit(value);  // printf keeps the sign of -0.0 and of tiny negatives
      const size_t length = size_t(minus) + size_t(digits) + (decimals > 0 ? 1 : 0);
      if (length >= size) {
        out[0] = '\0';
        return -1;
      }
      out[length] = '\0';
      char* p = out + length;
      for (int k = 0; k < digits; ++k) {
        if (k == decimals && k > 0) *--p = '.';
        *--p = char('0' + n % 10);
        n /= 10;
      }
      if (minus) *--p = '-';
      return int(length);
    }
  }
  return Finish(out, size, std::to_chars(out, out + size - 1, value, std::chars_format::fixed, decimals));
}

int QvFormatGeneral(char* out, size_t size, double value) {
  if (!out || size == 0) return -1;
  return Finish(out, size, std::to_chars(out, out + size - 1, value, std::chars_format::general, 6));
}
