// The label file: the sheet record, the view record, every item record byte
// for byte, the items' texts and pictures, the import file name and each
// item's name tag and spare blocks. Files of older versions (sheet lengths in
// 1/72 inch, 52-byte sheet records, 2128-byte items without name tags) and
// files written on a machine of the other byte order are read as well.
//
// Reading is all or nothing: the file is read and checked into a new
// document, which replaces the open one only when every part of the file
// read well. Writing goes to a temporary file beside the target, which takes
// the target's name only when every write succeeded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/Shared.h"

// Messages of the label file.
enum : short {
  kMsgLabelFileNotLoaded = 70,   // the caller's notice after a load that read nothing
  kMsgLabelFileDamaged = 130,    // damaged, cut short or not a label file
  kMsgLabelFileNotSaved = 131,   // a write failed: the file on disk is as it was
};

constexpr int kLabelHeadSize = 204;          // sheet record, view record, reserved bytes
constexpr int kLabelItemSizeOld = 2128;      // items of files without kLayoutItems2144
constexpr long kLabelBlockCap = 1024000;     // longest name tag or spare block kept
// Longest import name read back, its count byte included: the whole path
// impoFile holds (a count byte, 254 characters and a zero).
constexpr int kImportNameStoredMax = 255;

// Saves the document. Mode 0 to globFilS (asks for a path when that is empty
// or "Untitled"), 1 always asks (save as), 2 asks and saves a template
// (type 'labt'); a name chosen without an extension gets ".lbl". With the
// Option key held the layout text is written instead, under the name as
// chosen. 0 when the panel was cancelled, -1 when the file could not be
// written (after a message), 1 when it was saved.
int saveObjects(int mode);

// Loads a label file into the document. ask 1 lets the user choose it (an
// EPS file restores its settings comment instead, and gives 0; a template
// becomes "Untitled"); ask 0 reads the file globFilS names in (gVRef,
// gdirID). 1 when a label was read, and also for an empty path; 0 when
// nothing was read: the panel was cancelled, the file could not be opened,
// or the file was refused: as damaged (message 130), or, whole, for holding
// more than the 100 items a label holds (message 31). A refused file changes
// nothing: document, view, unit, import file and globFilS stay as they were.
int loadObjects(int ask);

// The bytes of a label file of the current document (what saveObjects writes).
std::vector<uint8_t> QvLabelFileBytes();
// Reads the bytes of a label file into the document, all or nothing. true
// when it was taken; otherwise *why (when not null) says what was wrong, and
// nothing changed.
bool QvLoadLabelFileBytes(const std::vector<uint8_t>& bytes, std::string* why);
// Why the last load refused its file ("" after a good one).
const std::string& QvLabelFileProblem();
// Whether the last load refused a whole file for holding more items than a
// label holds (message 31), rather than a damaged one (message 130).
bool QvLabelFileOverLimit();
// Whether the file (a POSIX path) reads whole as a label file, whatever its
// name (one of more items than a label holds too); nothing is loaded.
bool QvIsLabelFile(const std::string& path);

// Whether the user's work on the label would be lost: the document is
// compared with what it was when it was last made new, opened or saved.
// The view (zoom, scroll, unit) and which items are selected are no work.
// QvLabelKeptAsIs notes the document as it is now (opening and saving do
// it themselves); QvForgetKeptLabel forgets the note, after which any
// document counts as edited.
void QvLabelKeptAsIs();
bool QvLabelEdited();
void QvForgetKeptLabel();
// Whether the label holds changes a person made and did not save. Changes
// a script or another program's call made (QvLabelChangedByCaller, noted
// once the call has run) are the caller's own and do not count, until a
// person changes the label again.
bool QvLabelEditedByPerson();
// The label as a call left it: what it changed is the caller's. A label a
// person had changed before the call stays theirs.
void QvLabelChangedByCaller(bool personEditedBefore);
// The canvas drew the label. The first drawing of a label just opened fits
// each symbol's rectangle to the symbol: that is still the file's label,
// not the user's work.
void QvLabelDrawn();

// Byte order of a value in place.
void swapbyteslong(void* p);
void swapbytesshort(void* p);
// Every numeric field of an item record (the 38 16-bit and the two 32-bit
// fields); texts and handles are left as they are.
void swaplabelitem(LabelItem* item);
// The index of the last byte among the first n that is not NUL; -1 when all are.
int rtrimzero(const char* buffer, int n);
// Removes the blanks and tabs at the end of a zero-terminated text in place;
// returns how many it removed.
int trim(char* text);
