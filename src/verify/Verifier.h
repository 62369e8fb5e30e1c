// The EPS barcode verifier: reads the bars of a symbol drawn as filled
// rectangles in an EPS file (VerifyRead.cpp), recognises and decodes the
// symbol (VerifyDecode.cpp), makes the ideal symbol with the system's own
// encoder, measures every bar and space against it and writes the verdict
// and the listings to the verification log (VerifyLog.cpp). The records it
// works on are the shared ones of state/Shared.h (barWidths, current, ...).
#pragma once

#include <cstdio>

// What one verification came to.
enum QvVerdict : int {
  kVerifyNothing = 0,   // no file, or no complete bar group: nothing logged
  kVerifyPass = 1,      // within specification
  kVerifyFail = 2,      // out of specification
  kVerifyNotBarcode = 3,  // the paths are not a barcode (logged)
  kVerifyTooFewBars = 4,  // a group of fewer than two bars (logged)
  kVerifyTooManyBars = 5,  // more bars than the element array holds (logged, message)
  kVerifyNoLog = 6,     // the log could not be created (message)
};

constexpr int kVerifyMaxBars = 199;        // 1 margin + 199 bars + 198 spaces + 2 zeros
constexpr short kMsgVerifyTooManyBars = 120;

// The path of the verification log: verifierLog, or "/NewVerifierLog".
const char* QvVerifierLogPath();
// A verdict as the verify event replies it.
const char* QvVerdictText(int verdict);

// The entry of the verify event: verifies the EPS file at path and returns
// path.
const char* extractPathsFromVerFile(const char* path);
// Reads the first bar group of the file into the element array and
// verifies it; returns a QvVerdict.
int extractPathsFromEPS(const char* path);
// One line of a file: bytes up to a carriage return (not kept), line feeds
// dropped, at most max bytes read, 0xFF read as the end; *atEnd becomes 1
// when the file ended with nothing read. buffer holds max + 1 bytes.
char* fgetsEOL(char* buffer, int max, std::FILE* file, int* atEnd);

// One whole verification of the element array (bars elements read) with
// its log; returns a QvVerdict.
int VerifyPaths(int bars);

// Recognising and decoding (0: go on, 1: not a barcode).
int CountBarsPaths(int bars);
void generateWidth(int halfModule, int first, int last);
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
