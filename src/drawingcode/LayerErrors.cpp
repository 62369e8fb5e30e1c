/*
 * Builds the layer's exception and its report texts, and keeps a process-wide table of names that
 * stand for numbers. The table lives in one static vector that the three UtSymbolic methods search
 * through Find, and its own failures are thrown as UtException.
 */
#include "drawingcode/LayerErrors.h"

#include <cstring>
#include <vector>

namespace Tyvra {

namespace {

// Copies at most 79 characters and always ends with a zero: a text of 100 characters keeps its
// first 79, and null gives an empty text.
void CopyBounded(char (&out)[80], const char* text) {
  const size_t n = text ? strnlen(text, sizeof out - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
}

std::vector<namePair>& Symbols() {
  // Made on first use, so the table also works for callers that run during static initialisation.
  static std::vector<namePair> table;
  return table;
}

// The pointer leads into the vector and is good only until the next DefineSymbolic, whose
// push_back may move the entries.
const namePair* Find(const char* name) {
  for (const namePair& entry : Symbols())
    if (std::strcmp(entry.name.ToCharPtr(), name) == 0) return &entry;
  return nullptr;
}

}  // namespace

// Copies both texts, so the caller's strings need not outlive the throw.
UtException::UtException(long code, const char* message, const char* file, unsigned long line, short platformCode)
    : line_(uint32_t(line)), code_(int32_t(code)), platformCode_(platformCode) {
  CopyBounded(message_, message);
  CopyBounded(file_, file);
}

UtString UtException::Display() const {
  UtString text("An internal error has occurred in the barcode renderer. Please send the following "
                "information to support@quorvel.example: ");
  text.Append("Exception Caught: err: ");
  // Append has overloads for long, double and char; the cast picks the decimal one, as a plain int
  // would be ambiguous.
  text.Append(long(code_));
  text.Append(" ");
  text.Append(message_);
  text.Append(" File: ");
  text.Append(file_);
  text.Append(" Line: ");
  text.Append(long(line_));
  if (platformCode_ != 0) {
    text.Append(" Platform Error Code: ");
    text.Append(long(platformCode_));
  }
  return text;
}

UtString UtAssertFailed(const char* file, long line, const char* expression) {
  UtString text("Assertion failed (file/line/expression) : ");
  text.Append(file);
  text.Append("/");
  text.Append(line);
  text.Append("/");
  text.Append(expression);
  return text;
}

// Defining a name again with its present value is harmless: after a name is set to 5, 5 returns
// quietly and 6 throws.
long UtSymbolic::DefineSymbolic(const char* name, long value) {
  if (const namePair* entry = Find(name)) {
    if (entry->value != value)
      throw UtException(kErrSymbolicExists, "Symbolic already exists.", "drawingcode/UtSymbolic", __LINE__, 0);
    return value;
  }
  Symbols().push_back(namePair{UtString(name), value});
  return value;
}

bool UtSymbolic::SymbolicExists(const char* name) { return Find(name) != nullptr; }

long UtSymbolic::GetSymbolic(const char* name) {
  if (const namePair* entry = Find(name)) return entry->value;
  throw UtException(kErrNoSymbolic, "No Symbolic in Table.", "drawingcode/UtSymbolic", __LINE__, 0);
}

}  // namespace Tyvra
