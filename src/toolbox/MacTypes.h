// Basic types of the classic toolkit that the rest of the system is written against.
#pragma once

#include <cstddef>
#include <cstdint>

typedef unsigned char UInt8;
typedef signed char SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef int64_t SInt64;
typedef uint64_t UInt64;
typedef unsigned char Boolean;
typedef int16_t OSErr;
typedef int32_t OSStatus;
typedef uint32_t FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef char* Ptr;
typedef Ptr* Handle;
typedef int16_t Style;   // text face bits
typedef double Fixed64;  // not a toolkit type; used where the toolkit used Fixed
typedef int32_t Fixed;   // 16.16 fixed point

enum : OSErr {
  noErr = 0,
  paramErr = -50,
  memFullErr = -108,
  nilHandleErr = -109,
  resNotFound = -192,
  mapReadErr = -199,  // a resource map that cannot be read
  fnfErr = -43,
  ioErr = -36,
  dskFulErr = -34,
  fsDataTooBigErr = -26,  // more than the file's format can hold
  nsvErr = -35,
  bdNamErr = -37,
  eofErr = -39,
  posErr = -40,
  tmfoErr = -42,
  fLckdErr = -45,
  dupFNErr = -48,
  rfNumErr = -51,
  permErr = -54,
  wrPermErr = -61,
  dirNFErr = -120,
  notAFileErr = -1302,
  userCanceledErr = -128,
  errAEEventNotHandled = -1708,
  errAEDescNotFound = -1701,
  errAEParamMissed = -1715,
  errAECoercionFail = -1700,
  errAEEventFailed = -10000,
};

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Length-prefixed strings: byte 0 is the length.
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char Str15[16];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStr255Param;
typedef const unsigned char* ConstStr63Param;
typedef const unsigned char* ConstStr31Param;

struct Point {
  int16_t v;
  int16_t h;
};

struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

struct RGBColor {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
};

// Four-character code from a string literal, most significant character first.
constexpr FourCharCode FOUR_CHAR_CODE(const char (&s)[5]) {
  return (FourCharCode(uint8_t(s[0])) << 24) | (FourCharCode(uint8_t(s[1])) << 16) |
         (FourCharCode(uint8_t(s[2])) << 8) | FourCharCode(uint8_t(s[3]));
}
