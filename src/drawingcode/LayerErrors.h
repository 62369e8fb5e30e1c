// The error conventions of the PNG renderer's drawing layer: the one
// exception type it throws, the composed report texts, and the process-wide
// table of symbolic names that lets a text name a number.
#pragma once

#include <cstdint>

#include "drawingcode/LayerString.h"

namespace Tyvra {

// Error codes thrown by the layer.
enum : int32_t {
  kErrNoSymbolic = int32_t(0xFD000002),
  kErrNotBoolean = int32_t(0xFD000004),
  kErrSymbolicExists = int32_t(0xFD000006),
  kErrOffscreen = int32_t(0xFF000004),
  kErrGraphic = -1,
};

// Thrown and caught by value. The texts keep at most 79 characters.
class UtException {
 public:
  UtException(long code, const char* message, const char* file, unsigned long line, short platformCode);

  // The report text: an opening sentence, then "Exception Caught: err: "
  // code, the message, " File: " file, " Line: " line and, when the platform
  // code is not 0, " Platform Error Code: " and that code.
  UtString Display() const;

  const char* Message() const { return message_; }
  const char* File() const { return file_; }
  uint32_t Line() const { return line_; }
  int32_t Code() const { return code_; }
  int16_t PlatformCode() const { return platformCode_; }

 private:
  char message_[80];
  char file_[80];
  uint32_t line_;
  int32_t code_;
  int16_t platformCode_;
};

// The text of a failed assertion: "Assertion failed (file/line/expression) : "
// file "/" line "/" expression. Neither stops nor throws.
UtString UtAssertFailed(const char* file, long line, const char* expression);

// One entry of the symbol table.
struct namePair {
  UtString name;
  long value;
};

// Symbolic names of 32-bit values, in order of definition, names unique and
// compared byte for byte; entries are never removed.
class UtSymbolic {
 public:
  // Defines name as value and returns value; a name defined with another
  // value throws kErrSymbolicExists and the table stays as it was.
  static long DefineSymbolic(const char* name, long value);
  static bool SymbolicExists(const char* name);
  // Throws kErrNoSymbolic for a name the table does not hold.
  static long GetSymbolic(const char* name);
};

}  // namespace Tyvra
