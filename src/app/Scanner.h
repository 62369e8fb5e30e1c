// Keyboard-wedge scanner input: a scan typed into the settings window or
// the preview arrives as ']', a two-character AIM symbology identifier, the
// data and Return. The identifier chooses the code type (for EAN/UPC also
// the data), and the data becomes the current code at once.
#pragma once

constexpr int kScanCapacity = 2047;  // characters a capture holds
enum : short { kMsgScanTooLong = 121 };

extern int codeid;   // 1 while a capture runs
extern int codeidn;  // characters captured so far
extern char codestr[kScanCapacity + 1];

// A key for the capture: ']' starts one (again), Return ends it and makes
// the code, any other key is stored while a capture runs. True when the
// capture took the key. A scan longer than the buffer ends the capture
// with a message and makes nothing.
bool QvScannerKey(unsigned char key);
// Makes the code of the captured scan; an identifier not in the table, or a
// capture shorter than two characters, is dropped. codestr is emptied.
int GetCodeIdType();
// The code-type name an identifier (with its data) chooses: empty to keep
// the current code type, null for an identifier that is not known.
const char* QvScanCodeTypeName(const char* identifier, const char* data, int captured);
