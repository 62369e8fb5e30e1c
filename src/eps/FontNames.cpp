// PostScript names of the fonts the user picks by their desktop names: fixed
// names for the OCR and bar fonts, a table of vendor fonts, then the
// PostScript name the platform reports for the font it has under that name,
// and "Helvetica" when it has none. The platform reports the standard names
// of the base PostScript fonts for their installed URW twins, and for every
// other font the name of the very file it draws and measures the name with,
// so that a document names the font whose widths set its text.
//
// Besides, a second road to a PostScript name through a family's record
// and its style-mapping table, the file-name rule of downloadable printer
// fonts and a blank-stripping routine, which nothing calls.
#include <cstring>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "eps/Eps.h"
#include "eps/FontNames.h"
#include "support/Strings.h"
#include "toolbox/Fonts.h"
#include "toolbox/Handles.h"
#include "toolbox/Resources.h"

namespace {

struct NamePair {
  const char* desktop;
  const char* postScript;
};

constexpr NamePair kFixed[] = {
    {"OCR-ANormal", "OCR-Plain"},
    {"OCR-A Bar Std", "OCR-ABarStd"},
    {"OCR-B Bar Std", "OCR-BBarStd"},
};

constexpr NamePair kVendor[] = {
    {"HelveticaNeueLT Pro 45 Lt", "HelveticaNeueLTPro-Lt"},
    {"HelveticaNeueLT Pro 56 It", "HelveticaNeueLTPro-It"},
    {"Frutiger LT Std 55 Roman", "FrutigerLTStd-Roman"},
    {"Frutiger Condensed Bold", "Frutiger-BoldCn"},
    {"Frutiger Bold Condensed", "Frutiger-BoldCn"},
    {"Frutiger LT 67 Bold Condensed", "FrutigerLT-BoldCn"},
    {"Arial Narrow Bold", "ArialNarrow-Bold"},
};

const char* Find(const NamePair* table, size_t n, const char* name) {
  for (size_t i = 0; i < n; ++i)
    if (std::strcmp(table[i].desktop, name) == 0) return table[i].postScript;
  return nullptr;
}

// text (at most 254 characters) into a length-prefixed, NUL-terminated result.
void SetResult(unsigned char* out, const char* text) {
  size_t n = std::strlen(text);
  if (n > 254) n = 254;
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, text, n);
  out[n + 1] = 0;
}

bool IsLowerAscii(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool IsUpperAscii(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// A style-mapping table given as bytes: its fields read within its length.
struct StyleTable {
  const unsigned char* bytes;
  size_t length;
  unsigned Byte(size_t at) const { return at < length ? bytes[at] : 0; }
  int Count() const { return int(Byte(58) << 8 | Byte(59)); }
  // Name string n (from 1): its offset, or 0 when the table ends first.
  size_t StringAt(int n) const {
    size_t at = 60;
    for (int k = 1; k < n; ++k) {
      if (at >= length) return 0;
      at += 1 + size_t(bytes[at]);
    }
    return at < length ? at : 0;
  }
  // The characters of name string n (none when it lies beyond the table).
  std::string String(int n) const {
    const size_t at = n >= 1 ? StringAt(n) : 0;
    if (at == 0) return std::string();
    const size_t count = std::min<size_t>(bytes[at], length - at - 1);
    return std::string(reinterpret_cast<const char*>(bytes + at + 1), count);
  }
};

void PutStyleString(Str255 out, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), 255);
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, text.data(), n);
}

// The name of a family's style from its table: the base name (string 1),
// then, when the style's index byte names a string of string numbers, each
// of those strings in turn; at most 255 characters.
void StyleName(const StyleTable& t, int index, size_t maxNumbers, Str255 result) {
  std::string name = t.String(1);
  const int k = int(t.Byte(10 + size_t(index)));
  if (k >= 2 && k <= t.Count()) {
    const std::string numbers = t.String(k);
    for (size_t i = 0; i < numbers.size() && i < maxNumbers; ++i) {
      const int n = static_cast<unsigned char>(numbers[i]);
      if (n == 0) break;
      name += t.String(n);
    }
  }
  PutStyleString(result, name);
}

}  // namespace

void FindLaserName(char* out, short /*fontNumber*/, short /*style*/, const char* name) {
  out[0] = 0;
  const char* known = Find(kVendor, std::size(kVendor), name);
  std::string found;
  if (!known) {
    found = Utf8ToMacRoman(QvInstalledPostScriptName(MacRomanToUtf8(name)));
    if (!found.empty()) known = found.c_str();
  }
  if (!known) known = "Helvetica";
  std::strncpy(out, known, 254);
  out[254] = 0;
}

void GetLaserFontName(unsigned char* out, const unsigned char* fontName) {
  char name[256];
  const int n = fontName[0];
  std::memcpy(name, fontName + 1, size_t(n));
  name[n] = 0;
  if (const char* fixed = Find(kFixed, std::size(kFixed), name)) {
    SetResult(out, fixed);
    return;
  }
  // The bar font keeps its own name. (Only the name asked for counts: the
  // fonts of a label's text items are named for themselves whatever font the
  // current code's text uses.)
  if (n == 7 && std::memcmp(name, "Quorvel", 7) == 0) {
    SetResult(out, "Quorvel");
    return;
  }
  char ps[256];
  FindLaserName(ps, 0, 0, name);
  SetResult(out, ps);
}

// ---------------------------------------------------------------------------
// Uncalled: the style-mapping table, printer font files, blanks.

void ConcatPStrings(Str255 destination, ConstStr255Param source) {
  if (!destination || !source) return;
  cpstrcat2(destination, reinterpret_cast<const char*>(source + 1), source[0]);
}

void FillBytes(void* destination, long count, unsigned char value) {
  if (destination && count > 0) std::memset(destination, value, size_t(count));
}

int MyCompressStyle(Style style) {
  int index = 0;
  if (style & bold) index += 1;
  if (style & italic) index += 2;
  if (style & outline) index += 4;
  if (style & shadow) index += 8;
  if (style & condense) index += 16;
  else if (style & extend) index += 32;
  return index;
}

void MyNthStyleName(const unsigned char* table, size_t length, int n, Str255 result) {
  PutStyleString(result, StyleTable{table, length}.String(n));
}

void MyPSFontName(const unsigned char* family, size_t length, Style style, Str255 result) {
  result[0] = 0;
  if (!family || length < 28) return;
  const int32_t offset = int32_t(uint32_t(family[24]) << 24 | uint32_t(family[25]) << 16 | uint32_t(family[26]) << 8 |
                                 uint32_t(family[27]));
  if (offset <= 0 || size_t(offset) >= length) return;
  StyleName(StyleTable{family + offset, length - size_t(offset)}, MyCompressStyle(style), 255, result);
}

OSErr GetFontFamilyResource(short family, Handle* record) {
  if (record) *record = nullptr;
  Str255 name;
  GetFontName(family, name);
  if (name[0] == 0) return paramErr;
  const std::string file = QvFontFile(family, normal);
  if (file.empty()) return fnfErr;
  std::vector<unsigned char> resources, fond;
  OSErr err = QvReadResourceFile(file, &resources);
  if (err == noErr) err = QvForkNamedResource(resources, FOUR_CHAR_CODE("FOND"), name, &fond);
  if (err != noErr || !record) return err;
  *record = NewHandle(Size(fond.size()));
  if (!*record) return memFullErr;
  if (!fond.empty()) std::memcpy(**record, fond.data(), fond.size());
  return noErr;
}

OSErr GetPrinterFontName(ConstStr255Param name, Str255 result, Style style) {
  result[0] = 0;
  short family = 0;
  GetFNum(name, &family);
  Handle record = nullptr;
  const OSErr err = GetFontFamilyResource(family, &record);
  if (err != noErr) return err;
  HLock(record);
  MyPSFontName(reinterpret_cast<const unsigned char*>(*record), size_t(GetHandleSize(record)), style, result);
  DisposeHandle(record);
  return noErr;
}

int GetStyle(int n, char* destination, const unsigned char* table, size_t length) {
  const std::string s = StyleTable{table, length}.String(n + 1);
  std::memcpy(destination, s.data(), s.size());
  return int(s.size());
}

void GetStyleName(const unsigned char* table, size_t length, Style style, Str255 result) {
  result[0] = 0;
  if (!table) return;
  // The string numbers go through a 20-byte buffer kept zero-terminated.
  StyleName(StyleTable{table, length}, (style & 7) + ((style & 0x78) >> 1), 19, result);
}

int GetThreeChars(const char* name, int at, std::string* out) {
  int p = at;
  if (name[p] != 0) {
    *out += name[p++];
    for (int k = 0; k < 2 && IsLowerAscii(static_cast<unsigned char>(name[p])); ++k) *out += name[p++];
  }
  while (name[p] != 0 && !IsUpperAscii(static_cast<unsigned char>(name[p]))) ++p;
  return name[p] != 0 ? p : 0;
}

void GetLaserFileName(const unsigned char* postScriptName, char* result) {
  char name[256];
  const size_t n = postScriptName[0];
  std::memcpy(name, postScriptName + 1, n);
  name[n] = 0;
  std::string file;
  int p = 0;
  if (name[0] != 0) {
    file += name[p++];
    for (int k = 0; k < 4 && IsLowerAscii(static_cast<unsigned char>(name[p])); ++k) file += name[p++];
    while (name[p] != 0 && !IsUpperAscii(static_cast<unsigned char>(name[p]))) ++p;
    while (name[p] != 0 && (p = GetThreeChars(name, p, &file)) != 0) {
    }
  }
  std::memcpy(result, file.c_str(), file.size() + 1);
}

char* stripspaces(char* text) {
  char* to = text;
  bool afterBlank = false;
  for (const char* from = text; *from; ++from) {
    if (*from == ' ') {
      afterBlank = true;
      continue;
    }
    *to++ = afterBlank && IsLowerAscii(static_cast<unsigned char>(*from)) ? char(*from - 'a' + 'A') : *from;
    afterBlank = false;
  }
  *to = 0;
  return text;
}
