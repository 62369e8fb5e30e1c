/*
 * Moves text between zero-terminated and length-prefixed form, turns numbers into text and back,
 * and maps Mac Roman bytes to Windows-1252. Both number writers go through FormatNumber, while
 * both readers end in StringToDoubleNew, which holds a CNumbers object during the parse. MACtoANSI
 * works on the shared chNum and cu_len, and asks QvMacRomanToWindows for bytes without a row of
 * their own.
 */
#include "support/Strings.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "state/Shared.h"
#include "toolbox/Fonts.h"
#include "toolbox/Numbers.h"

namespace {

// Runs the standard library's number conversions in the "C" locale, so the
// decimal point is the full stop even when the process switched locales.
class CNumbers {
 public:
  CNumbers() {
    // Created on first use and kept, so later conversions reuse it. uselocale changes the calling
    // thread only; if newlocale fails, old_ stays null and the destructor restores nothing.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    old_ = c ? uselocale(c) : locale_t(0);
  }
  ~CNumbers() {
    if (old_) uselocale(old_);
  }
  // A copy's destructor would put the old locale back while the first object still needs "C".
  CNumbers(const CNumbers&) = delete;
  CNumbers& operator=(const CNumbers&) = delete;

 private:
  locale_t old_;
};

constexpr int kNumberTextMax = 79;

// The number's "%f" text into out (at least 80 bytes); its length, or -1.
int FormatNumber(double value, char* out) { return QvFormatFixed(out, kNumberTextMax + 1, value, 6); }

}  // namespace

void c2pstrcpy(unsigned char* destination, const char* source) {
  if (!destination) return;
  size_t n = 0;
  while (source && n < 255 && source[n]) ++n;
  // The length byte is written after the move: with source and destination the same buffer,
  // writing it first would destroy the first character.
  std::memmove(destination + 1, source ? source : "", n);
  destination[0] = static_cast<unsigned char>(n);
}

void p2cstrcpy(char* destination, const unsigned char* source) {
  if (!destination) return;
  // The length is read before the move, which overwrites it when both pointers are the same
  // buffer.
  const size_t n = source ? source[0] : 0;
  if (n) std::memmove(destination, source + 1, n);
  destination[n] = '\0';
}

int pstrcpy(unsigned char* destination, const unsigned char* source) {
  if (!destination || !source) return 0;
  std::memmove(destination, source, size_t(source[0]) + 1);
  return 0;
}

int pstrcopy(unsigned char* destination, const unsigned char* source) { return pstrcpy(destination, source); }

void cpstrcat2(unsigned char* text, const char* source, int count) {
  if (!text || !source || count <= 0) return;
  // With 250 characters present and a count of 10, n is 5 and the length stops at 255.
  const int n = count < 255 - text[0] ? count : 255 - text[0];
  std::memmove(text + 1 + text[0], source, size_t(n));
  text[0] = static_cast<unsigned char>(text[0] + n);
}

int DoubleToString(double value, unsigned char* destination) {
  char text[kNumberTextMax + 1];
  const int n = FormatNumber(value, text);
  if (n < 0) {
    destination[0] = 0;
    return -1;
  }
  destination[0] = static_cast<unsigned char>(n);
  std::memcpy(destination + 1, text, size_t(n));
  return 0;
}

int DoubleToStringNew(double value, char* destination) { return FormatNumber(value, destination) < 0 ? -1 : 0; }

int StringToDouble(double* value, const unsigned char* text) {
  if (!text) return 0;
  char buffer[256];
  std::memcpy(buffer, text + 1, text[0]);
  buffer[text[0]] = '\0';
  return StringToDoubleNew(value, buffer);
}

int StringToDoubleNew(double* value, const char* text) {
  if (!value || !text) return 0;
  CNumbers c;
  double read = 0;
  const int n = std::sscanf(text, "%lf", &read);
  // sscanf gives 1 for a number, 0 for other text and -1 for empty text. Text after the number is
  // ignored, so "12abc" reads as 12.
  if (n == 1) *value = read;
  return n;
}

unsigned char QvMacRomanToWindows(unsigned char macRoman) {
  if (macRoman < 0x80) return macRoman;
  const uint32_t u = MacRomanToUnicode(macRoman);
  // In this range Windows-1252 bytes equal the Unicode values: 0x8E is U+00E9 and becomes 0xE9.
  if (u >= 0xA0 && u <= 0xFF) return static_cast<unsigned char>(u);
  // The characters Windows-1252 keeps in 0x80..0x9F.
  static const struct {
    uint16_t unicode;
    unsigned char windows;
  } kHigh[] = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
      {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
      {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
      {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
      {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
  };
  for (const auto& h : kHigh) {
    if (h.unicode == u) return h.windows;
  }
  return macRoman;
}

void MACtoANSI() {
  // Rows of the system's own: control codes standing for Latin-1 letters and
  // signs that Mac Roman lacks, and Windows characters for Mac Roman codes
  // that have none (0 = no row of its own).
  static const struct {
    unsigned char mac;
    unsigned char windows;
  } kOwnRows[] = {
      {1, 208},   {2, 240},   {5, 138},   {6, 154},   {7, 221},   {8, 253},   {21, 189},
      {22, 188},  {23, 185},  {24, 190},  {25, 179},  {26, 178},  {27, 166},  {28, 173},
      {29, 215},  {184, 189}, {185, 188}, {186, 185}, {188, 190}, {189, 179}, {197, 222},
      {198, 254}, {218, 240}, {219, 164}, {222, 178}, {223, 166}, {224, 208}, {254, 160},
  };
  unsigned char own[256] = {};
  for (const auto& row : kOwnRows) own[row.mac] = row.windows;
  // Keeps the loop inside chNum when cu_len is negative or too large.
  const int n = cu_len < 0 ? 0 : (cu_len > kElementSize ? kElementSize : cu_len);
  for (int i = 0; i < n; ++i) {
    const unsigned char b = chNum[i];
    // Own rows win over the general mapping. Convert a string only once: 1 becomes 208, which a
    // second pass would read as a Mac Roman en dash and turn into 150.
    if (own[b]) {
      chNum[i] = own[b];
    } else if (b == 225 || b == 243 || b == 246 || b == 247 || b == 248) {
      // kept as they are, although Windows-1252 has these characters
    } else {
      chNum[i] = QvMacRomanToWindows(b);
    }
  }
}
