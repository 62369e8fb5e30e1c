/*
 * Implements a string held as wide characters in value_, with a narrow and a length-prefixed form
 * built from it on demand. cacheFlags_ records which of the two are current, and methods that
 * change value_ end in ClearCaches, so a pointer from ToCharPtr or ToUnsignedCharPtr holds only
 * until the next change. The free functions after the class work on raw length-prefixed buffers,
 * whose first byte is the length and whose room is the caller's concern.
 */
#include "drawingcode/LayerString.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "drawingcode/LayerErrors.h"
#include "toolbox/Numbers.h"

namespace Tyvra {

namespace {

// Mac Roman bytes are wide characters of the same number, up to the first zero.
std::wstring Widen(const char* text, size_t n) {
  std::wstring w;
  w.reserve(n);
  // The cast to unsigned char keeps bytes from 0x80 up positive where char is signed: 0xD5 becomes
  // 213, not a negative number.
  for (size_t i = 0; i < n && text[i]; ++i) w.push_back(wchar_t(static_cast<unsigned char>(text[i])));
  return w;
}

std::wstring Widen(const char* text) { return Widen(text, std::strlen(text)); }

std::wstring Decimal(long value) {
  // Enough for a 64-bit long, which takes at most 20 characters with its sign.
  char buf[32];
  QvFormatInteger(buf, sizeof buf, value);
  return Widen(buf);
}

// "%f" of any double (a finite double needs at most 317 characters).
std::wstring Fixed(double value) {
  char buf[400];
  QvFormatFixed(buf, sizeof buf, value, 6);
  return Widen(buf);
}

bool IsSpace(wchar_t c) { return std::iswspace(wint_t(c)) != 0; }

}  // namespace

UtString& UtString::operator=(const UtString& other) {
  if (this != &other) SetValue(other);
  return *this;
}

UtString& UtString::operator=(const char* text) {
  SetValue(text);
  return *this;
}

// Bit 1 stands for the narrow form and bit 2 for the length-prefixed one. Any new method that
// changes value_ must end here, or the old text would still be handed out.
UtString& UtString::ClearCaches() {
  if (cacheFlags_ & 1) narrow_.clear();
  if (cacheFlags_ & 2) pascal_[0] = 0;
  cacheFlags_ = 0;
  return *this;
}

void UtString::SetValue(const char* text) {
  // The new value is complete before the caches are cleared, so text may be this string's own
  // ToCharPtr.
  value_ = text ? Widen(text) : std::wstring();
  ClearCaches();
}
void UtString::SetValue(const std::string& text) { SetValue(text.c_str()); }
void UtString::SetValue(const unsigned char* pascal) {
  // The first byte is the count and the text follows it; a zero byte within the text ends it
  // early.
  SetValue(reinterpret_cast<const char*>(pascal + 1), long(pascal[0]));
}
void UtString::SetValue(const char* text, long count) {
  value_ = count > 0 ? Widen(text, size_t(count)) : std::wstring();
  ClearCaches();
}
// Stored as a word that ToBool reads back.
void UtString::SetValue(bool value) { SetValue(value ? "true" : "false"); }
void UtString::SetValue(const wchar_t* text) {
  value_ = text ? std::wstring(text) : std::wstring();
  ClearCaches();
}
void UtString::SetValue(const wchar_t* text, long count) {
  // Unlike the narrow forms, this keeps zeros inside the text.
  value_.assign(text, count > 0 ? size_t(count) : 0);
  ClearCaches();
}
void UtString::SetValue(const std::wstring& text) {
  value_ = text;
  ClearCaches();
}
void UtString::SetValue(const UtString& other) {
  value_ = other.value_;
  ClearCaches();
}
void UtString::SetValue(long value) {
  value_ = Decimal(value);
  ClearCaches();
}
void UtString::SetValue(double value) {
  value_ = Fixed(value);
  ClearCaches();
}
void UtString::SetValueFromUTF16Array(const unsigned short* units, long count) {
  value_.clear();
  // One character per 16-bit unit: a surrogate pair stays two characters, and ToUTF16Array gives
  // the same units back.
  for (long i = 0; i < count; ++i) value_.push_back(wchar_t(units[i]));
  ClearCaches();
}

void UtString::Append(const UtString& other) {
  value_ += other.value_;
  ClearCaches();
}
void UtString::Append(const std::wstring& text) {
  value_ += text;
  ClearCaches();
}
void UtString::Append(const wchar_t* text) {
  if (text) value_ += text;
  ClearCaches();
}
void UtString::Append(const char* text) {
  if (text) value_ += Widen(text);
  ClearCaches();
}
void UtString::Append(const unsigned char* pascal) {
  value_ += Widen(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
  ClearCaches();
}
void UtString::Append(char c) {
  const char text[2] = {c, 0};
  Append(text);
}
void UtString::Append(long value) {
  value_ += Decimal(value);
  ClearCaches();
}
void UtString::Append(double value) {
  value_ += Fixed(value);
  ClearCaches();
}

// Const, yet it fills the cache on first need. The text ends at the first character without a
// one-byte form, so "ab", then character 0x2014, then "c" gives "ab".
void UtString::CreateStdStringCache() const {
  if (cacheFlags_ & 1) return;
  narrow_.clear();
  for (wchar_t c : value_) {
    if (c == 0 || uint32_t(c) > 255) break;  // no narrow form from here on
    narrow_.push_back(char(static_cast<unsigned char>(c)));
  }
  cacheFlags_ |= 1;
}

void UtString::CreatePStringCache() const {
  if (cacheFlags_ & 2) return;
  CreateStdStringCache();
  // A length byte holds at most 255, so a text of 300 characters keeps its first 255.
  const size_t n = narrow_.size() < 255 ? narrow_.size() : 255;
  pascal_[0] = static_cast<unsigned char>(n);
  std::memcpy(pascal_ + 1, narrow_.data(), n);
  cacheFlags_ |= 2;
}

const char* UtString::ToCharPtr() const {
  CreateStdStringCache();
  return narrow_.c_str();
}

const unsigned char* UtString::ToUnsignedCharPtr() const {
  CreatePStringCache();
  return pascal_;
}

std::vector<unsigned short> UtString::ToUTF16Array() const {
  std::vector<unsigned short> units;
  units.reserve(value_.size());
  for (wchar_t c : value_) units.push_back(static_cast<unsigned short>(uint32_t(c) & 0xFFFF));
  return units;
}

// A defined symbolic name wins over the digits in the text. Otherwise leading digits count:
// "12abc" gives 12, and text without a number gives 0.
int32_t UtString::ToSInt32() const {
  const char* text = ToCharPtr();
  if (UtSymbolic::SymbolicExists(text)) return int32_t(UtSymbolic::GetSymbolic(text));
  return int32_t(std::atol(text));
}

// Only the first character decides, so "true", "T" and "tea" are all true, while "1" throws.
bool UtString::ToBool() const {
  switch (GetWcharAt(0)) {
    case L'T':
    case L't':
      return true;
    case L'F':
    case L'f':
      return false;
    default:
      throw UtException(kErrNotBoolean, "Attempt to convert non-boolean to bool.", "drawingcode/UtStringAll", __LINE__,
                        0);
  }
}

// Compares character by character after upper-casing under the current C locale, so texts of
// different length are never equal.
bool UtString::CaseBlindEqual(const UtString& other) const {
  if (value_.size() != other.value_.size()) return false;
  for (size_t i = 0; i < value_.size(); ++i)
    if (std::towupper(wint_t(value_[i])) != std::towupper(wint_t(other.value_[i]))) return false;
  return true;
}

uint16_t UtString::CountCharsMatching(char c) const {
  uint16_t n = 0;
  for (const char* p = ToCharPtr(); *p; ++p) n = uint16_t(n + (*p == c));
  return n;
}

// The position counts from 0 and is left untouched when nothing is found. An empty sought text is
// found at 0.
bool UtString::FindSubString(const UtString& sought, unsigned short* position) const {
  const size_t at = value_.find(sought.value_);
  if (at == std::wstring::npos) return false;
  if (position) *position = static_cast<unsigned short>(at);
  return true;
}

UtString UtString::MakeUpper() const {
  std::wstring w = value_;
  for (wchar_t& c : w) c = wchar_t(std::towupper(wint_t(c)));
  return UtString(w);
}

UtString UtString::MakeLower() const {
  std::wstring w = value_;
  for (wchar_t& c : w) c = wchar_t(std::towlower(wint_t(c)));
  return UtString(w);
}

void UtString::MakeCrossPlatformASCII() {
  std::string text = ToCharPtr();
  for (char& ch : text) {
    const unsigned char b = static_cast<unsigned char>(ch);
    // In Mac Roman these are the curly single quotes, and 0xD2 and 0xD3 the curly double ones.
    // Other bytes from 0x80 up become spaces, so the length of the narrow text does not change.
    if (b == 0xD4 || b == 0xD5) ch = '\'';
    else if (b == 0xD2 || b == 0xD3) ch = '"';
    else if (b >= 0x80) ch = ' ';
  }
  SetValue(text.c_str());
}

// For text that is all white space the first loop reaches the end, and nothing is left for the
// second.
UtString& UtString::Trim() {
  size_t front = 0;
  while (front < value_.size() && IsSpace(value_[front])) ++front;
  value_.erase(0, front);
  size_t back = value_.size();
  while (back > 0 && IsSpace(value_[back - 1])) --back;
  value_.erase(back);
  return ClearCaches();
}

UtString& UtString::RemoveWhiteSpace() {
  std::wstring kept;
  for (wchar_t c : value_)
    if (!IsSpace(c)) kept.push_back(c);
  value_.swap(kept);
  return ClearCaches();
}

// Trims this string itself, and adds to words without emptying it first.
void UtString::Tokenize(std::vector<UtString>& words) {
  Trim();
  size_t start = 0;
  for (size_t i = 0; i < value_.size(); ++i) {
    if (!IsSpace(value_[i])) continue;
    // Skips the empty pieces between adjacent spaces: in "a  b" the space at 1 yields "a" and
    // moves start to 2, the space at 2 yields nothing, and "b" follows after the loop.
    if (i > start) words.emplace_back(value_.substr(start, i - start));
    start = i + 1;
  }
  if (start < value_.size()) words.emplace_back(value_.substr(start));
}

UtString UtString::Left(unsigned long n) const { return UtString(value_.substr(0, n)); }

UtString UtString::Right(unsigned long n) const {
  // The test comes first because size() - n is unsigned and would wrap for a larger n.
  return UtString(n >= value_.size() ? value_ : value_.substr(value_.size() - n));
}

UtString UtString::Mid(unsigned long start, unsigned long count) const {
  // substr throws when start lies beyond the end. A count that runs past the end is simply cut.
  if (start >= value_.size()) return UtString();
  return UtString(value_.substr(start, count));
}

bool UtString::ReplaceSubString(const UtString& sought, const UtString& replacement) {
  const size_t at = value_.find(sought.value_);
  if (at == std::wstring::npos) return false;
  // Replaces the first occurrence only; an empty sought text puts the replacement in front.
  value_.replace(at, sought.value_.size(), replacement.value_);
  ClearCaches();
  return true;
}

// ---------------------------------------------------------------------------
// Length-prefixed strings.

unsigned char PStrLen(const unsigned char* s) { return s[0]; }

void PStrCpy(unsigned char* dst, const unsigned char* src) { std::memmove(dst, src, size_t(src[0]) + 1); }

// Lengths 3 and 4 copy to dst + 4 and give length 7. The sum must stay within 255 and within dst's
// room.
void PStrAppend(unsigned char* dst, const unsigned char* src) {
  const unsigned n = src[0];
  std::memmove(dst + 1 + dst[0], src + 1, n);
  dst[0] = static_cast<unsigned char>(dst[0] + n);
}

// Takes count bytes without looking for a terminator, so text must hold that many.
void TextToPStr(unsigned char* dst, const char* text, unsigned char count) {
  dst[0] = count;
  std::memcpy(dst + 1, text, count);
}

// Positions count from 1, as the characters do behind the length byte: "nan" in "banana" gives 3.
// An empty string on either side gives -1.
int16_t FindPStrInPStr(const unsigned char* s, const unsigned char* sought) {
  const int n = s[0], m = sought[0];
  if (n == 0 || m == 0 || m > n) return -1;
  for (int i = 0; i + m <= n; ++i)
    if (std::memcmp(s + 1 + i, sought + 1, size_t(m)) == 0) return int16_t(i + 1);
  return -1;
}

void PStrToCStr(unsigned char* s) {
  // Read before the move, which overwrites the length byte. Both forms take n + 1 bytes, so the
  // buffer need not grow.
  const unsigned n = s[0];
  std::memmove(s, s + 1, n);
  s[n] = 0;
}

void PStrToCStr(const unsigned char* src, char* dst) {
  std::memmove(dst, src + 1, src[0]);
  // Reads the length again after the copy, so dst must not overlay src; the one-argument form
  // converts in place.
  dst[src[0]] = 0;
}

void CStrToPStr(char* s) {
  size_t n = std::strlen(s);
  if (n > 255) n = 255;
  // Shifts the text over its own terminator to make room for the length in front.
  std::memmove(s + 1, s, n);
  s[0] = char(n);
}

void CStrToPStr(const char* src, unsigned char* dst) {
  const size_t n = strnlen(src, 255);
  std::memmove(dst + 1, src, n);
  dst[0] = static_cast<unsigned char>(n);
}

void NumToPString(long n, unsigned char* dst) {
  char text[32];
  QvFormatInteger(text, sizeof text, n);
  CStrToPStr(text, dst);
}

namespace {
// The text of s in a 256-byte zero-terminated buffer.
struct PText {
  explicit PText(const unsigned char* s) { PStrToCStr(s, text); }
  // Holds the longest text, 255 characters, and its zero.
  char text[256];
};
}  // namespace

// The temporary PText lives until the whole expression is done, so its text is still there while
// atol reads it.
int32_t PStringToNum(const unsigned char* s) { return int32_t(std::atol(PText(s).text)); }

double PStringToFloat(const unsigned char* s) { return std::atof(PText(s).text); }

void PStringToFloat(const unsigned char* s, double* out) { *out = PStringToFloat(s); }

bool isPStringInteger(const unsigned char* s) {
  for (int k = 1; k <= s[0]; ++k) {
    const unsigned char c = s[k];
    if (c >= '0' && c <= '9') continue;
    // A sign counts only in first place: "-5" passes and "5-" does not.
    if ((c == '+' || c == '-') && k == 1) continue;
    return false;
  }
  return true;
}

bool isPStringFloat(const unsigned char* s) {
  int points = 0;
  const bool signFirst = s[0] >= 1 && (s[1] == '+' || s[1] == '-');
  for (int k = 1; k <= s[0]; ++k) {
    const unsigned char c = s[k];
    if (c >= '0' && c <= '9') continue;
    if ((c == '+' || c == '-') && k == 1) continue;
    // A point needs something other than a sign before it: "0.5" and "-1.5" pass, ".5" and "-.5"
    // do not.
    if (c == '.' && k != 1 && !(k == 2 && signFirst)) {
      ++points;
      continue;
    }
    return false;
  }
  // "1.2.3" gets through the loop with two points and is turned down here.
  return points <= 1;
}

}  // namespace Tyvra
