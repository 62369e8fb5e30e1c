// The framework's string of at most 255 characters, its exception and its
// assertion reporter.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "dialogs/PortableViews.h"

namespace PortableViews {

namespace {
// Keeps text in one fixed buffer whose length byte and closing zero byte are updated together. Set
// and AppendBytes do the bounded writing for setters and appends and cut what does not fit. Left,
// Right and Mid read from a copy, so their output may be the same string. After a raw write
// through Pascal() or CStr(), the matching Resolve call must bring length and zero byte back in
// step. The limit is the largest value one length byte holds; at that length the zero byte takes
// index 256, the last of the buffer.
constexpr size_t kMax = 255;
}  // namespace

// The text must not be null and must end in a zero byte, since nothing else stops the scan.
size_t mystrlen(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

size_t mystrcpy(char* destination, const char* source) {
  size_t n = 0;
  // The zero byte is copied before it ends the loop, and the postfix step counts it: "ab" writes
  // three bytes and returns 3.
  do {
    destination[n] = source[n];
  } while (source[n++]);
  return n;
}

size_t mystrncpy(char* destination, const char* source, size_t n) {
  size_t k = 0;
  // The bound is tested before source[k] is read, so a source of n characters without a zero byte
  // is not read past its end.
  for (; k < n && source[k]; ++k) destination[k] = source[k];
  return k;
}

void PortString::Set(const char* text, size_t length) {
  if (length > kMax) length = kMax;
  // The source may lie inside buf_, hence memmove; with length 0 the text pointer is not used at
  // all.
  if (length) std::memmove(buf_ + 1, text, length);
  buf_[0] = static_cast<unsigned char>(length);
  buf_[length + 1] = 0;
}

void PortString::AppendBytes(const char* text, size_t length) {
  const size_t have = buf_[0];
  // Only the part that fits is kept: with 250 characters present and 10 to add, length becomes 5.
  if (have + length > kMax) length = kMax - have;
  if (length) std::memmove(buf_ + 1 + have, text, length);
  buf_[0] = static_cast<unsigned char>(have + length);
  buf_[have + length + 1] = 0;
}

PortString::PortString() { SetEmpty(); }
PortString::PortString(const char* text) { SetValue(text); }
PortString::PortString(const unsigned char* text) { SetValue(text); }
PortString::PortString(const PortString& other) { SetValue(other); }

PortString& PortString::operator=(const PortString& other) {
  if (this != &other) SetValue(other);
  return *this;
}
PortString& PortString::operator=(const char* text) {
  SetValue(text);
  return *this;
}
PortString& PortString::operator=(const unsigned char* text) {
  SetValue(text);
  return *this;
}

void PortString::SetValue(const char* text) {
  if (!text) return SetEmpty();
  // A text from this string's own characters lies at or after the place it
  // is copied to, so the forward copy is safe.
  const size_t n = mystrncpy(reinterpret_cast<char*>(buf_ + 1), text, kMax);
  buf_[0] = static_cast<unsigned char>(n);
  buf_[n + 1] = 0;
}

void PortString::SetValue(const unsigned char* text) {
  if (!text) return SetEmpty();
  Set(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The length is counted up to the first zero byte, not taken from the length byte, so copying and
// assignment drop whatever follows an embedded zero.
void PortString::SetValue(const PortString& other) { Set(other.CStr(), mystrlen(other.CStr())); }

void PortString::SetValue(const std::string& text) { Set(text.data(), text.size()); }

void PortString::SetEmpty() {
  buf_[0] = 0;
  buf_[1] = 0;
}

bool PortString::operator==(const PortString& other) const {
  return buf_[0] == other.buf_[0] && std::memcmp(buf_ + 1, other.buf_ + 1, buf_[0]) == 0;
}

// The text is converted first, so only its first 255 characters are compared, and null equals an
// empty string.
bool PortString::operator==(const char* text) const { return *this == PortString(text); }

bool PortString::CaseBlindEqual(const PortString& other) const {
  if (buf_[0] != other.buf_[0]) return false;
  // The bytes are unsigned, which keeps the argument of toupper in its valid range; the case of
  // characters above 127 depends on the C locale.
  for (int i = 1; i <= buf_[0]; ++i)
    if (std::toupper(buf_[i]) != std::toupper(other.buf_[i])) return false;
  return true;
}

uint16_t PortString::CountCharsMatching(char c) const {
  uint16_t n = 0;
  for (int i = 1; i <= buf_[0]; ++i)
    if (buf_[i] == static_cast<unsigned char>(c)) ++n;
  return n;
}

void PortString::Left(int count, PortString& out) const {
  if (count < 0) count = 0;
  PortString copy(*this);
  out.Set(copy.CStr(), std::min<size_t>(size_t(count), copy.buf_[0]));
}

void PortString::Right(int count, PortString& out) const {
  if (count < 0) count = 0;
  PortString copy(*this);
  const size_t n = std::min<size_t>(size_t(count), copy.buf_[0]);
  // Starts count characters before the end: for "HELLO" and 2 the offset is 5 - 2 = 3, giving
  // "LO".
  out.Set(copy.CStr() + copy.buf_[0] - n, n);
}

void PortString::Mid(uint8_t start, uint8_t count, PortString& out) const {
  PortString copy(*this);
  if (start > copy.buf_[0] || start == 0) return out.SetEmpty();
  // Cuts count to what remains from start on: "HELLO" with start 4 and count 9 leaves 5 - 4 + 1 =
  // 2 characters, "LO".
  const size_t n = std::min<size_t>(count, size_t(copy.buf_[0] - start + 1));
  out.Set(copy.CStr() + start - 1, n);
}

// On failure pos keeps its old value. An empty sub is found at position 1.
bool PortString::FindSubString(PortString sub, uint8_t* pos) const {
  const char* found = std::strstr(CStr(), sub.CStr());
  if (!found) return false;
  if (pos) *pos = static_cast<uint8_t>(found - CStr() + 1);
  return true;
}

std::string PortString::GetStdString() const { return std::string(CStr(), buf_[0]); }

void PortString::Append(const char* text) {
  // Counting stops at 256, enough for AppendBytes to see that the text is too long, so a longer
  // one is not scanned to its end.
  if (text) AppendBytes(text, strnlen(text, kMax + 1));
}

void PortString::Append(const unsigned char* text) {
  if (text) AppendBytes(reinterpret_cast<const char*>(text + 1), text[0]);
}

void PortString::Append(const PortString& other) {
  PortString copy(other);
  AppendBytes(copy.CStr(), mystrlen(copy.CStr()));
}

PortString& PortString::operator+=(const PortString& other) {
  Append(other);
  return *this;
}

// The result is first, second, then the old text; when they exceed 255 characters together, the
// end is lost.
void PortString::AddCharsAtStart(PortString first, PortString second) {
  PortString result(first);
  result.Append(second);
  result.Append(*this);
  *this = result;
}

void PortString::MakeUpper() {
  for (int i = 1; i <= buf_[0]; ++i) buf_[i] = static_cast<unsigned char>(std::toupper(buf_[i]));
}

// Here pos counts from 0, unlike the 1-based positions of Mid and FindSubString; a position
// outside the text changes nothing.
void PortString::DeleteCharAtPos(int16_t pos) {
  const int n = buf_[0];
  if (pos < 0 || pos >= n) return;
  std::memmove(buf_ + 1 + pos, buf_ + 2 + pos, size_t(n - pos - 1));
  buf_[0] = static_cast<unsigned char>(n - 1);
  buf_[n] = 0;
}

// Replaces the first occurrence only and returns false, with the string unchanged, when there is
// none.
bool PortString::ReplaceSubString(PortString find, PortString replacement) {
  uint8_t p = 0;
  if (!FindSubString(find, &p)) return false;
  const int length = buf_[0], f = find.Length();
  PortString result;
  if (f == length) {
    result = replacement;
  } else {
    // Joins the head, the replacement and the tail. For "abcde" with "bc" replaced by "X", p is 2
    // and f is 2: the head is "a", the tail starts at offset 3 with 5 - 1 - 2 = 2 characters,
    // giving "aXde".
    result.Set(CStr(), size_t(p - 1));
    result.Append(replacement);
    result.AppendBytes(CStr() + p - 1 + f, size_t(length - (p - 1) - f));
  }
  *this = result;
  return true;
}

void PortString::RemoveWhiteSpace() {
  ReplaceSubString(" ", "");
  ReplaceSubString("\t", "");
}

// For use after the length byte and characters were written directly; the length byte decides
// where the zero goes.
void PortString::ResolveAfterPascalWrite() { buf_[buf_[0] + 1] = 0; }

void PortString::ResolveAfterCWrite() {
  // A zero in the last byte bounds the text even if the writer left none; the length is then
  // counted afresh.
  buf_[256] = 0;
  buf_[0] = static_cast<unsigned char>(strnlen(CStr(), kMax));
  buf_[buf_[0] + 1] = 0;
}

void PortString::SetValueFromResource(int16_t) { ResolveAfterPascalWrite(); }

void PortString::SetValueFromResource(uint8_t, uint8_t) { ResolveAfterPascalWrite(); }

UtException::UtException(int32_t code_, const char* message_, const char* file_, uint32_t line_)
    : line(line_), code(code_) {
  // Both texts are cut to 79 characters and a zero byte, and null is stored as an empty text.
  std::snprintf(message, sizeof message, "%s", message_ ? message_ : "");
  std::snprintf(file, sizeof file, "%s", file_ ? file_ : "");
}

void UtException::Display() const {
  char text[256];
  std::snprintf(text, sizeof text, "Exception Caught: err: %lu, \"%s\"  File: \"%s\"   Line: %d",
                static_cast<unsigned long>(static_cast<uint32_t>(code)), message, file, static_cast<int>(line));
}

// Reports and returns, so the caller carries on after a failed assertion.
void PortAssertFailed(const char* file, int32_t line, const char* expression) {
  char text[512];
  std::snprintf(text, sizeof text, "%s%s/%d/%s\n", kFailedMessage, file ? file : "", static_cast<int>(line),
                expression ? expression : "");
  // The platform's debugger string is standard error.
  std::fputs(text, stderr);
}

void SetRectTLBR(Rect& rect, int16_t top, int16_t left, int16_t bottom, int16_t right) {
  rect.top = top;
  rect.left = left;
  rect.bottom = bottom;
  rect.right = right;
}

}  // namespace PortableViews
