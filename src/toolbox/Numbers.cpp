#include "toolbox/Numbers.h"

#include <charconv>
#include <cstdint>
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

void NumToString(long value, unsigned char* out) {
  const int n = QvFormatInteger(reinterpret_cast<char*>(out) + 1, 21, value);
  out[0] = static_cast<unsigned char>(n < 0 ? 0 : n);
}

bool QvFixedScaled(double value, int decimals, unsigned long long* scaled, bool* minus) {
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  // When value x 10^decimals is below 2^44, the product's rounding error is
  // at most half its last place, 2^-10; so when it lies more than that clear
  // of a half, the nearest integer is what printf's rounding of the exact
  // binary value gives. Everything else goes the long way.
  const double s = std::fabs(value) * kPowersOfTen[decimals];
  if (!(s < 0x1p44)) return false;
  unsigned long long n = (unsigned long long)s;
  const double fraction = s - double(n);  // exact
  if (fraction >= 0.498 && fraction <= 0.502) return false;
  if (fraction > 0.502) ++n;
  *scaled = n;
  *minus = std::signbit(value);  // printf keeps the sign of -0.0 and of tiny negatives
  return true;
}

const char kQvDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

namespace {

constexpr unsigned long long kTens[] = {1ULL,         10ULL,         100ULL,         1000ULL,        10000ULL,
                                        100000ULL,    1000000ULL,    10000000ULL,    100000000ULL,   1000000000ULL,
                                        10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL,
                                        100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
                                        100000000000000000ULL, 1000000000000000000ULL, 10000000000000000000ULL};

int DigitCount(unsigned long long v) {
  if (v < 10) return 1;
  if (v < 100) return 2;
  if (v < 1000) return 3;
  int n = 4;
  while (n < 20 && v >= kTens[n]) ++n;
  return n;
}

// Exactly count digits of v, the last one just before end; in 32 bits
// where v fits, which is cheaper.
void DigitsBefore(char* end, unsigned long long v, int count) {
  while (count >= 2 && v > 0xFFFFFFFFULL) {
    end -= 2;
    std::memcpy(end, kQvDigitPairs + 2 * (v % 100), 2);
    v /= 100;
    count -= 2;
  }
  auto w = static_cast<uint32_t>(v);
  while (count >= 2) {
    end -= 2;
    std::memcpy(end, kQvDigitPairs + 2 * (w % 100), 2);
    w /= 100;
    count -= 2;
  }
  if (count == 1) end[-1] = char('0' + w % 10);
}

}  // namespace

int QvFormatScaled(char* out, size_t size, unsigned long long scaled, bool minus, int decimals) {
  if (!out || size == 0) return -1;
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  // The whole part and the decimals apart (six decimals, the usual, by a
  // constant), each written from the right two digits at a time.
  const unsigned long long whole = decimals == 6 ? scaled / 1000000 : scaled / kTens[decimals];
  const unsigned long long fraction = scaled - whole * kTens[decimals];
  const int wholeDigits = DigitCount(whole);
  const size_t length = size_t(minus) + size_t(wholeDigits) + (decimals > 0 ? size_t(decimals) + 1 : 0);
  if (length >= size) {
    out[0] = '\0';
    return -1;
  }
  char* p = out;
  if (minus) *p++ = '-';
  p += wholeDigits;
  DigitsBefore(p, whole, wholeDigits);
  if (decimals > 0) {
    *p++ = '.';
    p += decimals;
    DigitsBefore(p, fraction, decimals);
  }
  *p = '\0';
  return int(length);
}

int QvFormatFixed(char* out, size_t size, double value, int decimals) {
  if (!out || size == 0) return -1;
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  unsigned long long scaled = 0;
  bool minus = false;
  if (QvFixedScaled(value, decimals, &scaled, &minus)) return QvFormatScaled(out, size, scaled, minus, decimals);
  return Finish(out, size, std::to_chars(out, out + size - 1, value, std::chars_format::fixed, decimals));
}

int QvFormatGeneral(char* out, size_t size, double value) {
  if (!out || size == 0) return -1;
  return Finish(out, size, std::to_chars(out, out + size - 1, value, std::chars_format::general, 6));
}
