// Batch production and the Output command: the road from the current
// settings to output files. One code, a serial run or a run over the records
// of a delimited text file; each code is rendered and handed to outer2, which
// writes it in the output kind `tool`.
//
// Paths are POSIX paths in Mac Roman, as everywhere in the application.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "support/FileDialogs.h"
#include "toolbox/Programs.h"  // QvRunProgram, for the writers that run converters

// Messages of this road, beside the numbered ones shared with the panels.
enum : short {
  kMsgImportFieldEmpty = 16,  // 16..20: an import panel field left empty
  kMsgSerialFieldEmpty = 21,  // 21..25: a serial panel field left empty or zero
  kMsgImportSelectsNothing = 26,  // no record count, or a field number outside 1..19
  kMsgImportNoRecords = 28,       // no record from the first one asked for on
  kMsgFileNotCreated = 33,
  kMsgTiffNotWritten = 40,  // libtiff or the file refused a write of a TIFF image
  kMsgTiffTooLarge = 43,    // a TIFF raster past what memory allows
  kMsgImportNotOpened = 34,
  kMsgTextToClipboard = 41,
  kMsgPictureToClipboard = 42,
  kMsgImportFieldCut = 90,
  kMsgImportRecordCut = 91,
  kMsgImportCharacterRefused = 101,  // a character of a record without a Mac Roman form, or a NUL byte
  kMsgSerialWidth = 92,
  kMsgSerialIncrement = 99,  // an increment of 0 or one that is no number
  kMsgRunStoppedToQuit = 127,  // a quit asked for during a run stopped it
  kMsgOutputNotWritten = 93,
  kMsgNoPicture = 77,  // the render recorded no picture to write
  kMsgPictureTooLarge = 76,  // a code or label larger than a picture's 16-bit frame
  kMsgPdfNotMade = 95,
  kMsgRunFileTwice = 88,  // a code of a run names a file the run already wrote
  kMsgNoCodeMade = 73,    // the Output command before any code was made: nothing to write
  kMsgCodeHasNoData = 74, // OK or the Output command with an empty code text: nothing made or written
  kMsgCodeRefusedOK = 75, // OK on a label whose code item its settings leave without a code: the item kept
  // A label output (a print, the label's or its sheet's document or picture)
  // that stops before anything is printed or written: the import file of
  // its merge items cannot be opened; a code of its labels cannot be made
  // (no data, or data its code type refuses); the import file has no record
  // from the first one asked for.
  kMsgLabelsImportNotOpened = 197,
  kMsgLabelCodeRefused = 199,
  kMsgNoRecords = 200,
};

// ---------------------------------------------------------------------------
// Panel fields. The serial panel (1) and the import panel (2) of the main
// settings window keep their texts here; the settings window writes them as
// they are typed, batch production reads them. Entries 0..8.
enum { kPanelSerial = 1, kPanelImport = 2, kPanelEntries = 9 };
// Serial panel entries.
enum { kSerStart = 0, kSerEnd = 1, kSerIncrement = 2, kSerLength = 3, kSerPrefix = 6, kSerSuffix = 7, kSerRepeat = 8 };
// Import panel entries.
enum { kImpFile = 1, kImpTemplate = 4, kImpFirst = 5, kImpLength = 6, kImpTitle = 7, kImpCount = 8 };
const char* QvPanelFieldText(int panel, int entry);
void QvSetPanelFieldText(int panel, int entry, const char* text);
void QvResetPanelFields();
// A whole number typed into a panel field; 0 when there is none.
int QvPanelNumber(const char* text);

// ---------------------------------------------------------------------------
// Batch production (Batch.cpp).

// Makes the single code, the serial run or the import run of the panel mode
// `background` (0, 1, 2).
void ProcessBarcodes();
// The production state of one code, as the single-code panel sets it:
// proMode 0 and no serial or import template in serPos, which item 0 would
// otherwise take for its data (a run leaves its template there).
void QvSingleCodeProduction();
// The typed texts as the single code takes them: split as every loaded
// item's is (hyphens and blanks left out by code type) and short data given
// leading zeros up to the code type's digit count where that leaves the
// number as it was; len1 and len11 follow.
void QvFitSingleCodeText();
// The current code as the single code of the document (no label defined):
// item 0 takes the current settings and texts, typed texts fitted first
// (QvFitSingleCodeText). Data read from a file (typed false) is neither split
// nor padded: opening a file never changes what it holds. Nothing is encoded.
void QvStoreSingleCode(bool typed = true);
// Two-button question: entry textIndex of string list strList with buttons
// titled by entries button1 and button2. 0 for the first button, 1 for the
// second or Return. Unattended runs answer the default, 1.
int AskerBox(short strList, short textIndex, short button1, short button2);
// The same question with the default button given (0 or 1): Return and
// Enter press it (it wears the default ring), and Ctrl or Alt with the
// first letter of the other button's title presses that one. An unattended
// run, or one without a display once nothing is left to come, answers 1.
// cancelButton, when not 0, is the entry titling a third button below the
// two, Cancel, which Escape and Ctrl-. press too: the answer is then
// kQvAnswerCancel.
constexpr int kQvAnswerCancel = 2;
int QvAskTwoButtons(short strList, short textIndex, short button1, short button2, int defaultButton,
                    short cancelButton = 0);
// The question a save panel asks before it replaces the file at path: "A
// file named "NAME" already exists. Do you want to replace it?" (the file's
// own name, shortened in its middle when a line cannot hold it; the box
// grows by the lines the text takes), with Replace and Cancel. Cancel is
// the default: Return, Enter, Escape and Ctrl-. keep the file, and so does
// a run nobody can answer. True only for Replace (Ctrl or Alt with R).
bool QvAskToReplace(const std::string& path);

// The next record of an import run written as a sheet, as GetImportItems
// reads it; once the records asked for are read, the file ends there (1,
// with no field).
int QvSheetRunRecord();

// The render step of every code: loads label item 0, encodes it again and
// records the picture `Pict` (the label renderer once it is there).
void QvRenderForOutput();
// The open label drawn for an output (QvRenderForOutput), and the picture
// files the drawing could not use told at once (QvTellRefusedPictures):
// false, having said why, when the label is not to be put out.
bool QvDrawLabelForOutput();
// What a label's picture recorded for an output lacks, as the label
// renderer finds at each render of a label (a canvas drawing lacks
// nothing): a code it could not make (message kMsgLabelCodeRefused and what
// it names), or a label at all, its merge items having no record to show
// (message 0: the records were refused, and are named; kMsgNoRecords; or
// kMsgLabelsImportNotOpened). The kinds made of a label's picture or element
// string (PICT, TIFF, text; to a file or the clipboard) deliver nothing of a
// label whose picture lacks one, and say why.
struct QvPictureLack {
  bool lacks = false;
  short message = 0;
  std::string detail;
};
void QvSetLabelPictureLack(const QvPictureLack& lack);
// Whether the recorded picture `Pict` holds every picture file of its label
// (its render read them all), so that the picture output to the clipboard
// may hand it on; each screen render that records it says so.
void QvSetPictureWhole(bool whole);
// Replaces the clipboard's contents by the picture as 'PICT'; nothing for no
// picture.
void putPICTonClip(PicHandle picture);
// The picture output to the clipboard, once asked for (the Output step, OK):
// with that output kind, `Pict` goes there when it is whole and lacks
// nothing (QvPictureLack). A render leaves the clipboard alone.
void QvPictureToClipboard();

// The writers above the batch road that it drives, put in by the application
// (QvConnectFloors): the label renderer, the EPS, PostScript and PDF writer,
// and the sheet-run steps the writer is handed at the start of every run.
// Without them nothing is rendered and an EPS file fails as not written.
struct QvOutputHooks {
  int (*PICout2)(short x, short y, int dest);
  int (*EPSout)(short fileRef);
  void (*StartSheetRun)();
  // The TIFF writer (QvWriteTiff): the picture drawn into a raster of rect's
  // size, written from the file's mark on; it reports its own failures.
  OSErr (*WriteTiff)(short fileRef, PicHandle picture, const Rect* rect, const char* options, double resolution);
  // The converted PDF drawn in-process (QvWriteConvertedPdf): it reports its
  // own failures.
  int (*ConvertedPdf)(short fileRef);
  // A single code's picture drawn from its page at a resolution, framed to
  // its EPS's box (QvCodePagePicture); null when there is none.
  PicHandle (*CodePagePicture)(double resolution);
};
void QvSetOutputHooks(const QvOutputHooks& hooks);
// The EPS writer on the open file; an error when there is none.
int QvWriteEps(short fileRef);
// The converted PDF writer on the open file; an error when there is none.
int QvWriteConvertedPdfOutput(short fileRef);
// The TIFF writer on the open file; an error when there is none.
OSErr QvWriteTiffOutput(short fileRef, PicHandle picture, const Rect* rect, const char* options, double resolution);
// The single code drawn from its page (CodePagePicture); null without it.
PicHandle QvCodePagePictureOutput(double resolution);

// ---------------------------------------------------------------------------
// Serial numbers (SerialNumbers.cpp). Serial values are zero-terminated texts of
// exactly width digits in base `alpha` (0 decimal, 1 base 94 '!'..'~',
// 2 hexadecimal with capitals); the increment is always read in decimal.

constexpr int kSerialText = 255;  // start, end, increment and current value buffers
constexpr int kSerialMaxWidth = 253;

// Copies length characters of source (at most 254), dropping '-' for the
// code types that do not take it; zero-terminates; the count goes to globlen.
int GetAnyField(const char* source, int length, char* destination);
// Right-aligns text (length characters) in width characters padded with '0';
// a longer text keeps its first width characters. width 1..253.
void SetToLength(char* text, int length, int width);
void convertToArray(char* text, int base, int last);
void convertFromArray(char* text, int base, int last);
int addArray(char* current, const char* increment, int base, int last);
int compareArray(const char* current, const char* end, int last);
// One step of current; empties it (current[0] = 0) when the run is over.
void SerialNo(const char* start, char* end, char* increment, int last, int base, char* current);
// Reads the serial panel: 0 when it holds a complete definition, 1 after a message.
int GetSerialText(int* length, char* start, char* end, char* increment, char* current);

// ---------------------------------------------------------------------------
// Import files (Import.cpp).

// Import status of a field read.
enum { kImportField = 0, kImportRecordEnd = 1, kImportEndOfFile = 2 };
constexpr int kImportFields = 19;
constexpr int kImportFieldMax = 255;

// Reads one field into out (256 bytes); status 0 separator, 1 record end
// (a carriage return, a line feed or the two together, in every mode),
// 2 end of file. Longer fields are cut at 255 characters and the record is
// marked (except for field 0, which is read only to be passed over).
// Returns field + 1.
int GetNextItemFromFile(short file, const unsigned char* separator, const unsigned char* recordEnd, char* out,
                        int field, char* status);
// Reads at most max bytes up to and including a carriage return, which is
// dropped; buffer holds max + 1 bytes.
char* fgetsCR(char* buffer, int max, short file);
// Reads the import panel, or the scripted import. 0 when complete, 1 after a message.
int GetImportText(int* length, char* fileName, unsigned char* separator, unsigned char* recordEnd,
                  unsigned char* templ, int* number, int* first, int* titleField, int* count);
// Lets the user choose the import file. Returns 1.
int openFile();
// The next record of vimportRef into importItems (and with sepIm the next
// line of vimpoRef2 into sepText); 1 when the file ended in this record.
// A record with a field longer than 255 characters gives no fields
// (message 90), as does one with a character the program cannot hold
// (message 101, naming it); see QvImportRecordRefused.
int GetImportItems();
// Read-ahead of an open import file; Rewind goes back to its start.
void QvImportRewind(short file);
void QvImportForget(short file);
// True when nothing but the line feed of a record's CR LF is left to read.
bool QvAtEndOfImport(short file);
// The notices of cut fields and records are given once per run.
void QvImportResetNotices();
// Whether the record read last holds no field at all: what a read at the
// end of the import file gives.
bool QvImportRecordEmpty();

// Refused records. GetImportItems gives a record no fields when it holds a
// field longer than a slot or a character the program cannot hold; such a
// record makes no code and no label, on every road: a run makes no file of
// it, and on a sheet (printed, written as a document, or the label's
// picture) the next record takes its cell. Why the record read last was
// refused: its message (90, 101), 0 when it was taken.
int QvImportRecordRefused();
// While one lives, GetImportItems raises no message for a record it
// refuses: the sheet that reads it names it afterwards, with the others.
class QvImportRefusalsHeld {
 public:
  QvImportRefusalsHeld();
  ~QvImportRefusalsHeld();
  QvImportRefusalsHeld(const QvImportRefusalsHeld&) = delete;
  QvImportRefusalsHeld& operator=(const QvImportRefusalsHeld&) = delete;
};
// Passes over count records of vimportRef (and, with sepIm, a line of the
// second file with each), as GetImportItems reads them, saying nothing of
// the records it would refuse; 1 when the file ended.
int QvPassOverRecords(int count);
// Where the records of the document's import file begin: the open label's
// First record (without a label, the import panel's; at least 1). The
// canvas shows that record, a sheet written from the label starts there,
// printing offers it as the start and a refused record is named by its
// number in the file.
int QvImportFirstRecord();
// The open label's own First record (at least 1): kept in its file (the
// view record's two spare words, 0 meaning none: 1), set by OK from the
// import panel's field. A label opened, or one set up anew, starts at its
// own (QvStartLabelFirstRecord), which the import panel's field then shows.
int QvLabelFirstRecord();
void QvSetLabelFirstRecord(int record);
void QvStartLabelFirstRecord(int record);
// How many times a label has started at its own First record: the settings
// window shows the label's in its field when this count has moved.
unsigned QvLabelFirstRecordsStarted();
// Reads records until one is taken: at most limit records (0: up to the
// file's end), each counted in *read; a refused one is noted by its number
// (first for the first record the caller reads, so first + *read - 1; with
// first 0 it is passed over unnoted: a drawing of the canvas).
// GetImportItems' result of the last record read (1: the file ended), and
// *taken whether a record was taken.
int QvReadTakenRecord(int* read, int first, int limit, bool* taken);
// The refused records noted since they were last said or forgotten; said
// once the sheet is done, one message for each reason naming the records by
// number (the first 20 of them, then how many more), and forgotten.
int QvRefusedRecordsNoted();
void QvSayRefusedRecords();
void QvForgetRefusedRecords();

// Closes the preview window disp2 (when open) and makes wp the current port.
void ClosePreview();

// ---------------------------------------------------------------------------
// Output command and output files (Output.cpp).

int outer2();
// The Output command for the code the single-code preview shows (its
// press, Return, File > Output from Preview, File > Save): item 0 is
// encoded again first, so that the file is named and written as OK names
// and writes it. With a label the label is drawn for the output first
// (QvDrawLabelForOutput), then delivered as it stands.
int QvOutputShownCode();
// Writes one output file of kind `tool`: 1 written, 0 cancelled or failed.
int SetUpFiles(int unused);
// Makes the full path the output file is written as (naming mode fileDia;
// QvOutputWrittenPath). 0 when cancelled: the save panel or folder chooser,
// or the question before a later file of a run replaces one.
int NewFile(std::string* path);
// The bare file name of the current code (before placing and extension).
std::string QvOutputBaseName();
// Opens a new output file for path (QvBeginReplacement): its content is
// written to a temporary file beside it, which replaces path at
// QvFinishOutputFile. 1 and *file open, or 0 (path names a folder, a link or
// another non-regular file, or the folder cannot be written). A script's
// exact path (fileDia 4) and the folder Barcodes (fileDia 1) get their
// missing folders, removed again when the file is not finished.
int CreateFile(const std::string& path, short* file);
// The BMP writer of the BMP kinds (picture, bounds and resolution as the
// output step gives them): it writes nothing, so their files stay empty.
void BMPToFile(const std::string& path, PicHandle picture, const Rect* bounds, double resolution);
// NewFile, then CreateFile: 1 with *path and *file set; 0 when cancelled
// or when the file cannot be created (message 33 then).
int QvNewOutputFile(std::string* path, short* file);
// Closes the file from CreateFile; when every write succeeded it takes the
// place of the named file. false (and no change to the named file) otherwise.
bool QvFinishOutputFile(short file);
// How many output files QvFinishOutputFile has put in place in this run.
int QvOutputFilesWritten();
// How many times a person cancelled the panel that asks where an output
// file goes (the save panel or the folder chooser), in this run.
int QvOutputPlacesCancelled();
// While a production run (serial numbers, import records) lives, the files
// it writes are kept: a later code of the run that names one of them is
// refused with message 88 and writes nothing, so that no code silently takes
// the place of another one's file.
class QvRunFiles {
 public:
  QvRunFiles();
  ~QvRunFiles();
  QvRunFiles(const QvRunFiles&) = delete;
  QvRunFiles& operator=(const QvRunFiles&) = delete;
};
// Closes and removes the file from CreateFile, and the folders it made.
void QvAbandonOutputFile(short file);
// Lets the user choose an existing file, offering the kinds of file given
// (and "All files"); its path into name. 1, or 0 on cancel.
int OldFile(std::string* name, const std::vector<QvFileFilter>& filters = {});
// File type and creator of output kind `tool` (with ill and purePost).
void QvOutputFileType(OSType* type, OSType* creator);
// The extension a made name of output kind `tool` gets ("" for none): with
// fileTyp 1, and always where a person places the file.
const char* QvOutputExtension();
// The path a file chosen or made for output kind `tool` is written as: the
// converted PDF's is its PDF name (QvPdfName), every other kind's the path
// as given. A save panel offers and asks about this path.
std::string QvOutputWrittenPath(const std::string& path);
// Replaces what may not stand in a file name, or stands there awkwardly:
// '/', '?', '*', ':', '\\', control characters and a leading '.' become '-'.
void QvSanitiseFileName(std::string* name);
// A serial or import run: between the two, a name asked for (naming mode 0
// without the output check box) is asked once, in the save panel, and its
// folder takes every file of the run; a cancel there writes no file of it.
void QvBeginOutputRun();
void QvEndOutputRun();
// The name of the PDF made from a made EPS name: ".pdf" in place of a
// PostScript or PDF extension, added after any other.
std::string QvPdfName(const std::string& epsPath);
// Shows a file (POSIX path) in the desktop's file manager: its folder opens
// (nothing in an unattended run). false when the opener failed.
bool RevealFile(const std::string& path);
// Converts a PostScript file into the file pdf (which it overwrites) with
// Ghostscript's PDF writer. false when Ghostscript could not be run or failed.
bool QvConvertToPdf(const std::string& postScript, const std::string& pdf);

// ---------------------------------------------------------------------------
// Text output files (TextFileOutput.cpp).

int SaveTextToFile(int unused);
void saveItemToFile(short file);
// Writes the element string (cu_len bytes) as UTF-16: FE FF, then one
// big-endian unit per character by the Mac OS Roman mapping; a carriage
// return becomes 000D 000A. Any length fits: it goes to the file, not into
// the element string.
void QvWriteUtf16(short file);
// The element string converted in place: to UTF-16 as QvWriteUtf16 writes
// it, or to UTF-8 behind the mark EF BB BF (a carriage return stays one
// byte); cu_len becomes the converted length and a zero byte follows. A
// conversion that would not fit the element string's 10240 bytes leaves it
// as it was and gives 0; otherwise 1.
int MACtoMacRomanUnicode();
int MACtoUTF8();
