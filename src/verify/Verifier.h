// The EPS barcode verifier: reads the bars of a symbol drawn as filled
// rectangles in an EPS file (VerifyRead.cpp), recognises and decodes the
// symbol (VerifyDecode.cpp), makes the ideal symbol with the system's own
// encoder, measures every bar and space against it and writes the verdict
// and the listings to the verification log (VerifyLog.cpp). The records it
// works on are the shared ones of state/Shared.h (barWidths, current, ...).
#pragma once

#include <cstdint>
#include <cstdio>

#include "toolbox/Drawing.h"
#include "toolbox/MacTypes.h"

// What one verification came to.
enum QvVerdict : int {
  kVerifyNothing = 0,   // no file, or no complete bar group: nothing logged
  kVerifyPass = 1,      // within specification
  kVerifyFail = 2,      // out of specification
  kVerifyNotBarcode = 3,  // the paths are not a barcode (logged)
  kVerifyTooFewBars = 4,  // a group of fewer than two bars (logged)
  kVerifyTooManyBars = 5,  // more bars than the element array holds (logged, message)
  kVerifyNoLog = 6,     // the log could not be created (message)
  kVerifyTooLarge = 7,  // the file is far larger than any symbol's EPS: not read (message)
  kVerifyNotRead = 8,   // bars that no family's decoding reads (logged)
};

constexpr int kVerifyMaxBars = 199;        // 1 margin + 199 bars + 198 spaces + 2 zeros
constexpr short kMsgVerifyTooManyBars = 120;
// The largest file the verifier reads: far more than the EPS of any symbol
// it can measure (at most 199 bars) takes, previews and fonts included.
constexpr long long kVerifyFileLimit = 16LL << 20;
constexpr short kMsgVerifyFileTooLarge = 126;

// The path of the verification log: verifierLog, or NewVerifierLog in the
// user's state folder ($XDG_STATE_HOME/quorvel, by default
// ~/.local/state/quorvel).
const char* QvVerifierLogPath();
// Creates (or empties) the log at that path, its folders made when missing;
// nullptr when it cannot be created.
std::FILE* QvCreateVerifierLog();
// A verdict as the verify event replies it.
const char* QvVerdictText(int verdict);

// The entry of the verify event: verifies the EPS file at path and returns
// path.
const char* extractPathsFromVerFile(const char* path);
// Reads the first bar group of the file into the element array and
// verifies it; returns a QvVerdict.
int extractPathsFromEPS(const char* path);
// One line of a file: bytes up to a carriage return, a line feed or the two
// in a row (not kept), at most max bytes read, 0xFF read as the end; *atEnd becomes 1
// when the file ended with nothing read. buffer holds max + 1 bytes.
char* fgetsEOL(char* buffer, int max, std::FILE* file, int* atEnd);

// One whole verification of the element array (bars elements read) with
// its log; returns a QvVerdict.
int VerifyPaths(int bars);

// Recognising and decoding (0: go on, 1: not a barcode, 2: no family's
// decoding holds: the settings stay as they were and nothing is compared).
int CountBarsPaths(int bars);
void generateWidth(int halfModule, int first, int last);
// The module widths the elements quantised to (barCode, entries 1 to
// current - 1), one bit each: 1 for width 1, 2, 4, 8 for width 4. The module
// codes (EAN, UPC, Code 128) use all four, the two-width codes two.
// CountBarsPaths asks it after generateWidth and does not use the answer.
int getcodetype();
int getEANnumEdge(int digit, int kind, int start, int extra);
int GetFirstDigit();
int getITFnumPaths(int pair, int part, int extra);
int get39numpaths(int entry, int extra);
int get128numpaths(int entry, int extra);
int getBARnumpaths(int entry, int extra);

// Measuring and the log.
void OutputSymbolLength(int divisor);
void MeasureCorrects();
void CalculateDeviations();
void CheckInSpec();
void OutDataBars2(const unsigned char* text, int kind);
void stringO(int unused, int entry, int kind);
void OutputInfo2(long value, const unsigned char* text);
void TEInsert22(const char* text, long length);
// Writes a zero-terminated text to the log.
void QvLogText(const char* text);
// Creates the log afresh (a verification does this itself); false when it
// cannot be created. Closing it again.
bool QvOpenVerifierLog();
void QvCloseVerifierLog();

// The results window (disp3): a new window replacing the last one, showing
// the last verification and the last scanned profile (DrawResults draws it
// into the current port).
void DisplayResults();
void DrawResults();

// A scanned grey-level profile: one sample a byte, 0 black to 255 white.
// DrawGraph draws it as a line graph in a sunken frame: sample i at x =
// frame.left + i / scale, y = frame.bottom - sample * 60 / 255.
void DrawGraph(const uint8_t* samples, int count, const Rect* frame, int scale);
// The first and last samples darker than threshold give the margins and the
// symbol's length (pitch: hundredths of a micrometre a sample) into
// leftMargin, rightMargin and smlen2, and the log's margin lines; 1 when no
// sample is dark enough (nothing is stored), else 0.
int GetMarginsPaths(const uint8_t* samples, int count, int threshold, int32_t pitch);
// The bars and spaces between the margins into the element array (entry 0
// the left margin, the entries after the last bar cleared; current and
// smlen2 set) and the extreme reflectances of bars and spaces (percent),
// negImage when the profile starts dark. Returns the bars found (0: none,
// or more than the array holds).
int MeasureElementsPaths(const uint8_t* samples, int count, int threshold, int32_t pitch);
// Writes the integers to the log, each followed by ",", then a line end.
void outPutAscii(const long* values, int count);

// A file by folder and name: FSRef holds its POSIX path.
struct FSRef {
  char path[1024];
};
// The reference of an existing file (name length-prefixed; volume and folder
// id as the file calls take them): fnfErr when there is no such file,
// bdNamErr for a path too long for the reference.
OSErr FSMakeFSRef(short vRefNum, long dirID, ConstStr255Param name, FSRef* ref);
// Its POSIX path into path (maxPathSize bytes with the terminating zero).
OSErr FSMakePath(short vRefNum, long dirID, ConstStr255Param name, UInt8* path, UInt32 maxPathSize);
