// Mac Roman <-> UTF-8 (the conversions declared in Fonts.h). Bytes 0 to 127
// are ASCII; the upper half follows Apple's Mac OS Roman table (0xDB is the
// euro sign, 0xF0 the Apple logo in the private use area).
#include <cstring>

#include "toolbox/Fonts.h"

namespace {

// Indexed by the byte minus 0x80, so 0xC8 reads entry 72 (0x00BB). The entries are distinct, which
// keeps the reverse search unambiguous, and they fit 16 bits, so three UTF-8 bytes are enough for
// a character.
const uint16_t kUpperHalf[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

void AppendUtf8(std::string& out, uint32_t cp) {
  unsigned char bytes[3];
  out.append(reinterpret_cast<const char*>(bytes), size_t(EncodeUtf8(cp, bytes)));
}

// Mac Roman byte of a code point, or -1 when it has none.
int MacRomanOf(uint32_t cp) {
  if (cp < 0x80) return int(cp);
  // A linear search of the table. Code points 0x80 to 0xFF are not their own Mac Roman byte:
  // U+00C4 is found at entry 0 and becomes 0x80.
  for (int i = 0; i < 128; ++i)
    if (kUpperHalf[i] == cp) return 0x80 + i;
  return -1;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Returns -1 for a
// malformed sequence (i then moves past the offending byte only).
long DecodeUtf8(const std::string& text, size_t& i) {
  // The caller must pass i below text.size().
  const unsigned char c = text[i];
  int extra;
  uint32_t cp;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return -1;
  }
  // The last continuation byte sits at i + extra and has to exist. With three bytes of text, i = 1
  // and extra = 2, that index is 3, so the sequence is cut short.
  if (i + extra >= text.size()) {
    ++i;
    return -1;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char d = text[i + k];
    // Continuation bytes have the form 10xxxxxx. Only the lead byte is skipped on failure, so an
    // ASCII character right after a broken lead is still decoded.
    if ((d & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    // Six bits are added per byte: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (d & 0x3F);
  }
  static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past the Unicode range. C0 80 gives 0, below the
  // minimum of 0x80 for two bytes. The 80 is then met as a stray byte, so the pair ends up as two
  // question marks.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += extra + 1;
  return long(cp);
}

}  // namespace

uint32_t MacRomanToUnicode(unsigned char c) { return c < 0x80 ? c : kUpperHalf[c - 0x80]; }

int UnicodeToMacRoman(uint32_t cp) { return MacRomanOf(cp); }

// Writes one to three bytes and returns how many. There is no four-byte form, so cp must not
// exceed 0xFFFF, which holds for the values in kUpperHalf.
int EncodeUtf8(uint32_t cp, unsigned char out[3]) {
  if (cp < 0x80) {
    out[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    // 0xE9 becomes C3 A9: the top bits 3 go into the lead byte, the low six bits 0x29 into the
    // second.
    out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
  out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 3;
}

std::string MacRomanToUtf8(const unsigned char* text, size_t length) {
  std::string out;
  if (!text) return out;
  // A lower bound: characters outside ASCII take two or three bytes and let the string grow.
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) AppendUtf8(out, MacRomanToUnicode(text[i]));
  return out;
}

std::string MacRomanToUtf8(const char* zeroTerminated) {
  if (!zeroTerminated) return std::string();
  return MacRomanToUtf8(reinterpret_cast<const unsigned char*>(zeroTerminated), std::strlen(zeroTerminated));
}

std::string Utf8ToMacRoman(const std::string& utf8) {
  // ASCII is the same in both: the leading run of it is taken whole.
  size_t i = 0;
  while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80) ++i;
  std::string out(utf8, 0, i);
  if (i == utf8.size()) return out;
  // The result cannot be longer than the input, since each pass takes at least one byte and adds
  // exactly one.
  out.reserve(utf8.size());
  while (i < utf8.size()) {
    const long cp = DecodeUtf8(utf8, i);
    const int b = cp < 0 ? -1 : MacRomanOf(uint32_t(cp));
    out += b < 0 ? '?' : char(b);
  }
  return out;
}

bool Utf8ToMacRomanExactly(const std::string& utf8, std::string* out) {
  *out = Utf8ToMacRoman(utf8);
  // Converting back and comparing tells a question mark that was in the text from one put in as a
  // replacement. Text with a zero byte is refused, as a zero-terminated string cannot hold it. The
  // output is filled in either case.
  return utf8.find('\0') == std::string::npos && MacRomanToUtf8(out->c_str()) == utf8;
}

// True when some character lies beyond Latin-1. Byte 0x80 (U+00C4) still fits one byte there, 0xA0
// (U+2020) does not.
bool MacRomanNeedsUtf8(const unsigned char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (MacRomanToUnicode(text[i]) > 0xFF) return true;
  return false;
}

int MacRomanForReader(unsigned char c, bool utf8, unsigned char out[3]) {
  const uint32_t u = MacRomanToUnicode(c);
  // Without UTF-8 the code point is stored as one byte, so the caller must first have made sure
  // that it is at most 0xFF.
  if (utf8) return EncodeUtf8(u, out);
  out[0] = static_cast<unsigned char>(u);
  return 1;
}

// The encoding is settled for the whole text before the first byte is written, so the output does
// not mix the two. The buffer needs room for three bytes per input byte.
int MacRomanTextForReader(const unsigned char* text, size_t length, unsigned char* out, bool* utf8) {
  *utf8 = MacRomanNeedsUtf8(text, length);
  int n = 0;
  for (size_t i = 0; i < length; ++i) n += MacRomanForReader(text[i], *utf8, out + n);
  return n;
}

int MacRomanRunsForReader(const unsigned char* text, size_t length, const bool* raw, unsigned char* out,
                          QvReaderRun* runs) {
  // Raw bytes are copied as they stand and have no say in whether the rest needs UTF-8.
  bool utf8 = false;
  for (size_t i = 0; i < length; ++i)
    if (!(raw && raw[i]) && MacRomanToUnicode(text[i]) > 0xFF) utf8 = true;
  int count = 0;
  size_t n = 0;
  for (size_t i = 0; i < length; ++i) {
    const bool asIs = raw && raw[i];
    int eci = 0;
    // ASCII bytes read the same either way, so they join the run before them instead of starting
    // one. With UTF-8 on, a plain A, a raw 0x80 and a plain B give a kEciUtf8 run of one byte and
    // a kEciBytes run of two. Without it the value stays 0 and there is a single run.
    if (utf8) eci = text[i] < 0x80 && count > 0 ? runs[count - 1].eci : asIs && text[i] >= 0x80 ? kEciBytes : kEciUtf8;
    if (count == 0 || runs[count - 1].eci != eci) runs[count++] = {eci, 0};
    int k = 1;
    if (asIs) out[n] = text[i];
    else k = MacRomanForReader(text[i], utf8, out + n);
    n += size_t(k);
    // Run lengths count output bytes, not input characters.
    runs[count - 1].length += k;
  }
  return count;
}
