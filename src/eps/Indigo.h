// HP Indigo press output of a label sheet: the job file (job name + ".jb")
// and one page file per label position ("<job>_F1_<n>.pg"), made of
// fixed-layout records of 256 bytes, in the current folder; and for every
// variable item (text or barcode with a production mode above 0) one
// PostScript file per position ("<job>_va_<n>_<item>.ps", HP Indigo flavour)
// in the folder of the import file, holding the item once per sheet, each
// sheet a page of its own.
//
// Positions are numbered 1, 2, ... with the rows of one column before the
// next column. Every write is checked; a job whose files cannot all be
// written leaves none of them behind.
#pragma once

#include <string>

#include "toolbox/MacTypes.h"

// Fields of the records.
constexpr int kIndigoRecord = 256;
constexpr int kIndigoJobHeader = 1792;
constexpr int kIndigoPageHeader = 768;
constexpr int kIndigoNameField = 16;      // job name, page file name
constexpr int kIndigoCardNameField = 32;  // page file name in a card record
constexpr int kIndigoPsNameField = 30;    // job name + ".ps", variable file names
constexpr int kIndigoMaxPositions = 99999;  // the count field holds five digits

// The job name of a document path (length-prefixed, as globFilS): its last
// name without its extension, blanks turned into '_', leading dots dropped.
// False (and an empty name) when nothing is left, or when the name does not
// fit the name fields of a sheet with that many positions (see
// QvIndigoNameFits).
bool QvIndigoJobName(const unsigned char* documentPath, int positions, std::string* name);
// Whether every file name of the job fits its field: the job name and the
// page file names 16 bytes, the card names 32, the PostScript names 30.
bool QvIndigoNameFits(const std::string& jobName, int positions);

// The file names: "<job>_F1_<n>.pg" and "<job>_va_<n>_<item>.ps".
std::string QvIndigoPageName(const char* baseName, int position);
std::string QvIndigoVariableName(const char* baseName, int position, int itemIndex);

// The field forms: a real number as "+.dddddddd" E sign exponent (14 bytes),
// a short integer "+%05d" (6) and a long integer "+%011d" (12).
std::string QvIndigoReal(double value);
std::string QvIndigoShort(int value);
std::string QvIndigoLong(long value);

// The record builders write to file slot 101 at its current position and
// return the first error of the slot.
OSErr BuildSentData(const unsigned char* data);  // the bytes of a length-prefixed string
OSErr BuildSpacers(int count);                   // count zero bytes
OSErr BuildBlankLine(int count);                 // count blocks of 16 zero bytes
OSErr BuildExpComponent(double value);
OSErr BuildNormComponent(int value);
OSErr BuildNorm11Component(long value);
OSErr BuildCardName(const char* baseName, int card);
OSErr BuildJobFileHeader(const char* baseName, double longSide, double shortSide);
OSErr BuildcardJobSection(const char* baseName, int card, double horizontal, double vertical);
OSErr BuildPageFileHeader(const char* baseName, int position, double labelWidth, double labelHeight);

// The job file and the page file of one position, written in the current
// folder (cVolRef, cDirID) with type 'ILYT' and creator 'VAZI'. noErr or the
// first error; a file that failed is removed.
OSErr BuildJobFile(const char* baseName);
OSErr BuildPageFile(const char* baseName, int position);
// Does nothing.
void BuildVariableFiles();

// The PostScript files of variable item itemIndex, one per position, each
// holding the item once for each of the nPages sheets. A serial item takes
// on each label the value that label gets when the sheet is printed: sheet
// by sheet, position by position. noErr or the first error; the files of
// the item are then removed.
OSErr EpsILYT(const char* baseName, int itemIndex);
// One sheet's part of one file: its page (the document start opens the
// first sheet's) with the item.
int ILYTEpsPageCode(short fileRef, int page, int itemIndex);
OSErr ClosePostIlyt(short fileRef);
// EpsILYT with item 0.
OSErr PostIlyt(const char* baseName, int ignored);
// Opens the existing files of variable item itemIndex, one per position in
// the order EpsILYT writes them, for reading and writing without creating
// any: references[k - 1] gets position k's file, 0 where it does not exist.
// At most capacity positions (the press's table of open files holds 49).
constexpr int kIndigoOpenFiles = 49;
void StartPostIlyt(const char* baseName, int itemIndex, short* references, int capacity = kIndigoOpenFiles);

// The whole press job of the current label sheet, as printing starts it:
// the job name from globFilS, the job file, the page files, and the
// PostScript files of every variable item. 0 when written; else the number
// of the message given (160: the name does not fit; 161: a file could not be
// written, and every file of the job written so far has been removed).
int QvWriteIndigoJob();
