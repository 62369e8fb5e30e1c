// The text value of the PNG renderer's drawing layer. A UtString keeps its
// text as wide characters and hands out two cached forms on demand: the
// narrow zero-terminated bytes and a length-prefixed form of at most 255
// bytes. Texts are Mac Roman: every byte becomes the wide character of the
// same number and back; a wide character above 255 has no narrow form (the
// narrow form ends before it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tyvra {

class UtString {
 public:
  UtString() = default;
  UtString(const char* text) { SetValue(text); }  // NOLINT: texts convert freely
  UtString(const char* text, long count) { SetValue(text, count); }
  UtString(const std::wstring& text) { SetValue(text); }  // NOLINT
  UtString(const UtString& other) = default;
  UtString& operator=(const UtString& other);
  UtString& operator=(const char* text);
  ~UtString() = default;

  void SetValue(const char* text);
  void SetValue(const std::string& text);
  void SetValue(const unsigned char* pascal);  // length-prefixed
  void SetValue(const char* text, long count);  // an embedded zero ends the value
  void SetValue(bool value);
  void SetValue(const wchar_t* text);
  void SetValue(const wchar_t* text, long count);
  void SetValue(const std::wstring& text);
  void SetValue(const UtString& other);
  void SetValue(long value);    // "%d"
  void SetValue(double value);  // "%f"
  void SetValueFromUTF16Array(const unsigned short* units, long count);

  void Append(const UtString& other);
  void Append(const std::wstring& text);
  void Append(const wchar_t* text);
  void Append(const char* text);
  void Append(const unsigned char* pascal);
  void Append(char c);  // a zero byte appends nothing
  void Append(long value);
  void Append(double value);
  UtString& operator+=(const UtString& other) {
    Append(other);
    return *this;
  }

  uint32_t Length() const { return uint32_t(value_.size()); }
  // The character at i; 0 at i == Length().
  wchar_t GetWcharAt(unsigned long i) const { return i < value_.size() ? value_[i] : 0; }
  const char* ToCharPtr() const;
  operator const char*() const { return ToCharPtr(); }  // NOLINT
  const unsigned char* ToUnsignedCharPtr() const;
  std::string ToStdString() const { return ToCharPtr(); }
  std::wstring ToStdWString() const { return value_; }
  std::vector<unsigned short> ToUTF16Array() const;
  // The value of a symbolic name (LayerErrors.h), else the leading number.
  int32_t ToSInt32() const;
  // 'T'/'t' true, 'F'/'f' false; anything else throws kErrNotBoolean.
  bool ToBool() const;
  bool operator==(const UtString& other) const { return value_ == other.value_; }
  bool CaseBlindEqual(const UtString& other) const;
  uint16_t CountCharsMatching(char c) const;
  bool FindSubString(const UtString& sought, unsigned short* position) const;
  void CreateCFStringCache() const {}

  UtString MakeUpper() const;
  UtString MakeLower() const;
  // Curly quotes become straight ones, other bytes above 127 blanks.
  void MakeCrossPlatformASCII();
  UtString& Trim();
  UtString& RemoveWhiteSpace();
  // Trims this string, then appends its words to words.
  void Tokenize(std::vector<UtString>& words);
  UtString Left(unsigned long n) const;
  UtString Right(unsigned long n) const;
  UtString Mid(unsigned long start, unsigned long count) const;
  bool ReplaceSubString(const UtString& sought, const UtString& replacement);
  UtString& ClearCaches();

 private:
  void CreateStdStringCache() const;
  void CreatePStringCache() const;

  std::wstring value_;
  mutable uint32_t cacheFlags_ = 0;  // 1 narrow form current, 2 length-prefixed form current
  mutable std::string narrow_;
  mutable unsigned char pascal_[256] = {0};
};

// Length-prefixed string helpers.
unsigned char PStrLen(const unsigned char* s);
void PStrCpy(unsigned char* dst, const unsigned char* src);
// The caller keeps the sum of both lengths within 255.
void PStrAppend(unsigned char* dst, const unsigned char* src);
void TextToPStr(unsigned char* dst, const char* text, unsigned char count);
// 1-based position of sought in s; -1 when either is empty, sought is longer,
// or it does not occur.
int16_t FindPStrInPStr(const unsigned char* s, const unsigned char* sought);
void PStrToCStr(unsigned char* s);
void PStrToCStr(const unsigned char* src, char* dst);
// In place; the caller keeps the text within 255 bytes.
void CStrToPStr(char* s);
// Copies at most 255 bytes.
void CStrToPStr(const char* src, unsigned char* dst);
void NumToPString(long n, unsigned char* dst);
int32_t PStringToNum(const unsigned char* s);
double PStringToFloat(const unsigned char* s);
void PStringToFloat(const unsigned char* s, double* out);
bool isPStringInteger(const unsigned char* s);
bool isPStringFloat(const unsigned char* s);

}  // namespace Tyvra
