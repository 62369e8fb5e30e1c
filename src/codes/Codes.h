// The code-type catalogue, the dispatcher and the shared element machinery:
// what the rest of the application calls to name, set up and encode the
// current code. Encoders of the single symbologies are in Encoders.h.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

#include "toolbox/MacTypes.h"
#include "toolbox/WindowTypes.h"

// ---------------------------------------------------------------------------
// Element string and element alphabet (Elements.cpp).

// Row pitches of the linear codes, micrometres at 100 %: 20, 10 and 5 points.
constexpr int kPitch20 = 7055;
constexpr int kPitch10 = 3527;
constexpr int kPitch5 = 1763;

// Width of one element byte in micrometres at 100 % (bars positive, spaces
// negative, 111 for a byte that is no element). Reads code and variation1 for
// the Laetus Mini widths.
int charToWidth(unsigned char c);
// How far bar a (1-based, row 0) reaches below the common bar bottom, in the
// unit of the text height b.
double CheckDrop(int a, int b);
// How far the top of bar a is lowered below the common bar top, in the unit of b.
int CheckTopDrop(int a, int b);
// Index in chNum of the row that carries the full bar pattern: the row after
// the first carriage return, or row 0 when no second row follows.
int QvFullBarRow();
// True for the matrix code types (Data Matrix, QR, Aztec, Code One, Micro QR).
bool QvMatrixCode(int type);
// True for the code types that take an EAN/UPC add-on symbol (the EAN-13,
// ISBN, ISSN, UPC, MotherCare, Plus Code and PIP types).
bool QvAddOnCode(int type);
// How wide the renderers draw an element against its alphabet width: 2 for
// Code 128 and GS1-128, 0.5 for the 10-point row codes, else 1.
double QvElementScale(int type);

// How wide the renderers draw an element of a row: QvElementScale, and half
// of it for Codablock F, whose rows the symbol box holds at half width.
double QvDrawnElementScale(int type);

// One line of the element string: its first byte and the index of the
// carriage return that ends it.
struct QvElementLine {
  int start;
  int end;
};
// The lines of the element string that end with a carriage return, in order
// (the module rows of the stacked and matrix forms); the text behind the
// last one is not among them. Scans stop at cu_len.
std::vector<QvElementLine> QvElementLines();
// PDF417 and MicroPDF417 (the current `code`) drawn as rows: a row is three
// tenths of the text size the code type has at its magnification high (a
// tenth being about a module: above the 3 and 2 modules the two standards
// ask as the least), the same for both; a light
// margin of two modules (one) lies above and below the rows. The symbol's
// height in points is its rows and these margins, whatever the bar height:
// every renderer draws it so and sizes its box to it.
// Codablock F rows are one text line (ten tenths) high, with no margin
// above or below.
int QvRowCodeRowTenths();
double QvRowCodeQuietPoints();
double QvRowCodeSymbolHeight();
// One run of dark elements of a line: where it starts and how wide it is, in
// micrometres at 100 % from the line's start.
struct QvDarkRun {
  long start;
  long width;
};
// The dark runs of a line, left to right: neighbouring bar bytes make one
// run, spaces move the next run on, bytes that are no element are passed by.
std::vector<QvDarkRun> QvLineDarkRuns(const QvElementLine& line);
// Modules of light margin that the matrix symbology needs on each side of
// its modules (QR Code 4, Micro QR 2, the others 1).
int QvMatrixQuietZone(int type);
// Columns and rows of the matrix symbol in the element string (lines of four
// module rows): the rows are the last line's without its light filler rows,
// the columns those of the first line.
void QvMatrixSize(int* columns, int* rows);

// The left quiet zone of row 0 in micrometres at 100 %.
int getLeftMarginEPS();
// The same quiet zone in pixels: the width of its bytes in the current port's
// font (the bar font).
short getLeftMargin();
// The width of the whole element string (cu_len bytes of chNum) in the
// current port's font, in pixels, stored in TElen.
extern short TElen;
void MeasText();

// Appends one byte to the element string; a byte that does not fit is dropped.
void QvPutElement(unsigned char c);
// Appends n bytes; whatever does not fit is dropped.
void QvPutElements(const unsigned char* bytes, int n);
// Puts a NUL after the element string (not counted in cu_len) when the
// buffer has room, for readers that take it as a terminated text.
void QvEndElements();

// ---------------------------------------------------------------------------
// Element builders and row writers (Builders.cpp).

// Pattern strings are length-prefixed and zero-terminated; the builders walk
// from position 1 to the terminator, odd positions bars, even spaces.
int Maker(const unsigned char* pattern);   // '1' wide, '0' narrow
// The wide elements that ratio asks for: 3 (3.0), 5 (2.5), 0 (2.0), 2 (2.2);
// ratio -1 chooses by magnification; -1 when there is none.
int QvWideRatio();
// True, after reporting it, when ratio gives no wide element (QvWideRatio
// -1): the symbol would lose its wide bars and spaces. name: the code type.
bool QvRatioRefused(const char* name);
int Maker2(const unsigned char* pattern);  // '1' to '4' modules
// Ends row 0 and copies it up to the bar height; pitch in micrometres at 100 %.
int Vector(int pitch);
// Appends the plain human-readable line.
int Humans1();
// The line of Code 128 and GS1-128 set in the bar font holds its parentheses
// as '>' and '<', the glyphs the bar font has for them, and the text's own
// '<' and '>' as these two bytes (Mac Roman's single guillemets), which the
// writers show as '<' and '>': no byte of the line stands for two characters.
constexpr unsigned char kLineLess = 220, kLineGreater = 221;
// The font the texts of a GS1 DataBar symbol (its line, the coupon's text)
// and the text of a matrix code are set in: the text font given, but
// Helvetica in place of the bar font, which has no parentheses to show
// "(01)" with (its '(' is the X of a check character, its ')' a space
// element, '<' and '>' light-margin marks) and no small letters.
const unsigned char* QvDataBarTextFont(const unsigned char* font);

// ---------------------------------------------------------------------------
// Dispatcher and its helpers (Dispatch.cpp).

// Encodes the current code into the element string: 0 done (or no encoder),
// 1 empty text or a refused check.
int QUOrvel();
// name: length-prefixed code-type name; n digits; a, b the accepted add-on
// lengths (0, 0 for none). 0 when the data may be encoded, 1 after reporting.
int CheckLength(const unsigned char* name, int n, int a, int b);
// Reports "<name> needs <n> digits." (name is nameLength characters) and
// marks the code being made as failed.
void QvNeedsDigits(const char* name, int nameLength, int n);
// Fits Siz to a length in millimetres and the bar height to the overall height.
void getCodeScale(int length);
// The "\1" (FNC1) escape in front of chMainCode (len1 follows), then the
// GS1 field pass after it, as the matrix codes take GS1 data; the display
// copy chMainCode2 (len11) is the data as typed, parentheses and all. True
// when the pass refused the data (reported).
bool QvGS1PrefixRefused();
// Whether the current code type and variant take GS1 data through
// QvGS1PrefixRefused: GS1 and CIP Data Matrix, GS1 QR Code, GS1 Aztec Code
// and GS1 Code One.
bool QvGS1MatrixKind();
// The human-readable line of a matrix code once it is encoded, as every
// road draws and measures it: for the GS1 kinds the element string as typed
// (the display copy, which carries none of the FNC1 escapes of the data),
// else the data as encoded (len1 characters of chMainCode).
struct QvLineText {
  const char* text;
  int length;
};
QvLineText QvMatrixLineText();
// Appends the GS1 modulo-10 check digit to chMainCode.
void calcheck();
// Appends a check character to text (a code-text buffer of kMainCodeSize
// bytes, up to its terminator); len1 and len11 grow by one. Nothing when
// the buffer is full.
void QvAppendCheck(char* text, char c);
// Pad chMainCode with a leading '0' when len1 is even (Len) or odd (LenEven).
void Len();
void LenEven();
// Turns an overall height in Hei into the bar height.
void FullToHei();

// ---------------------------------------------------------------------------
// Entry text split (TextSplit.cpp).
void Gettw(const char* mainText, int mainLength, const char* addText, int addLength);
// Drops the hyphens and blanks of the first len1 characters of chMainCode;
// returns the new len1.
int stripdashes();

// ---------------------------------------------------------------------------
// Catalogue (Catalogue.cpp).

// Display name of code and variation1 into TeF and the type field.
void GetCodeActualText();
// The same into TeF alone; false (TeF unchanged) for a code type without one.
bool QvNameCodeType();
int getCodeLen(int type);
void SetCodeLen();
void getCodeEdit(int type);
void defaults();
void GetCodeText();
// Loads the code-type menus into the menu globals, puts menu 144 and the
// Scripts menu 155 into the menu bar and the others among the hierarchical
// menus, adds the items of its own, and draws the bar.
void Create_Menu();

// The main settings window's fields that the catalogue writes. Until the
// settings window exists the texts are kept here, where callers read them;
// the window replaces the hook and shows them.
enum QvMainField {
  kFieldType = 0,       // display name of the code type
  kFieldCode,           // code text
  kFieldAddOn,          // add-on text
  kFieldHeight,         // bar height
  kFieldSize,           // magnification
  kFieldBWR,            // bar width reduction step
  kFieldSerialDigits,   // digit count of the serial and manual-entry panels
  kFieldImportDigits,   // digit count of the import panel
  kFieldCount
};
struct QvMainFieldHooks {
  void (*setText)(int field, const char* text);
  // The area of the main window that shows size and height needs redrawing.
  void (*invalidateSettings)();
  // The text a field holds now (null: the last text given to it).
  const char* (*getText)(int field);
};
void QvSetMainFieldHooks(const QvMainFieldHooks& hooks);
// Back to the default hook, with every kept text empty.
void QvResetMainFields();
// The text of a field: the window's when it reads its fields (getText),
// else the last text given to it while the default hook is in place.
const char* QvMainFieldText(int field);
// Gives a field a text through the hook in place (scripts and the defaults
// file fill the fields as the catalogue does).
void QvSetMainFieldText(int field, const char* text);

// ---------------------------------------------------------------------------
// Message box logic (Message.cpp).

// Numbered message n of the message list; in label mode it goes to gerrorstr.
int Message(short n);
// The room of a message's text with its detail: a whole path of a deep
// folder and a reason; a longer detail is cut at its front.
constexpr size_t kMessageTextSize = 1024;
// Message n with a detail in brackets after its text (the character or
// value at fault), raised as Message raises it.
int MessageWith(short n, const char* detail);
// Numbered message n in its box, in label mode too: the document's own
// failures (a label file refused or not saved), which the preview does not show.
int QvDocumentMessage(short n);
// QvDocumentMessage with a detail in brackets after the text (a printer
// queue's own reason), cut to what the box holds.
int QvDocumentMessageWith(short n, const char* detail);
// Numbered message n for the caller of the work in hand, never shown to the
// person at the display (who cancelled the panel that asked them for the
// work's place, and knows): where messages go to a box, it goes to standard
// error instead when the run was started with arguments (counted by
// QvMessagesToCaller), and to nobody otherwise; any other hook in place (a
// bus caller's answer) takes it as it takes every message. The work fails
// as after any message.
int QvCallerMessage(short n);
// The messages QvCallerMessage wrote to standard error in this run.
int QvMessagesToCaller();
// A message given as a length-prefixed text.
int MessageOld(const unsigned char* text);
// A text the caller made (length-prefixed), raised as MessageOld raises it
// under message number n, whose own text in the list says in general what
// went wrong: every message the user gets carries a number.
int QvMessageText(short n, const unsigned char* text);
// The code type refuses the data; the text raised says why (a character, a
// length, a check digit, a GS1 field).
constexpr short kMsgDataRefused = 102;
// The number of the message the preview shows (gerrorstr), 0 for none.
int QvPreviewMessageNumber();
// While one lives, Message and MessageOld show their box in label mode too:
// work on a document that is not the open label (an EPS being opened)
// reports as it does without a label, whatever else is open.
class QvDocumentMessages {
 public:
  QvDocumentMessages();
  ~QvDocumentMessages();
  QvDocumentMessages(const QvDocumentMessages&) = delete;
  QvDocumentMessages& operator=(const QvDocumentMessages&) = delete;

 private:
  bool previous_;
};

// While one lives, one code is being made: encoded again for every measure,
// drawing and file of it, so that what an encoder says would come again
// each time. A message it already raised (the same number and text) is
// dropped: each thing is told once per code. Nested ones join the
// outermost; a run of codes starts each of its codes afresh
// (QvNextCodeMade).
class QvOneCodeMade {
 public:
  QvOneCodeMade();
  ~QvOneCodeMade();
  QvOneCodeMade(const QvOneCodeMade&) = delete;
  QvOneCodeMade& operator=(const QvOneCodeMade&) = delete;

 private:
  bool outermost_;
};
// The next code of a run: what was told for the codes before it is told
// again for this one.
void QvNextCodeMade();

// While one lives, the messages an encoding raises (Message, MessageWith,
// MessageOld, QvMessageText) are held instead of shown or put into the
// preview, the first kept: an output that leaves a label's code out names
// the label and its record and gives this as the reason, in one message.
// Messages that only inform pass.
class QvMessagesHeld {
 public:
  QvMessagesHeld();
  ~QvMessagesHeld();
  QvMessagesHeld(const QvMessagesHeld&) = delete;
  QvMessagesHeld& operator=(const QvMessagesHeld&) = delete;
  bool any() const { return any_; }
  const std::string& text() const { return text_; }
  void keep(const char* text);

 private:
  QvMessagesHeld* previous_;
  bool any_ = false;
  std::string text_;
};

// The code texts an encoding changes (check digits added, a variant's
// prefix, a text above made), kept around an encoding that only measures
// or checks, so that the drawing encodes the same texts again.
struct QvCodeTexts {
  std::string main, main2, add, add2, head;
  int l1 = 0, l11 = 0, l2 = 0, l22 = 0, l3 = 0;
  void take();
  void putBack() const;
};

// How a message that needs a box reaches the user: by default the message
// window (QvMessageBox); tests put their own in. number is 0 for a
// MessageOld text.
struct QvMessageHooks {
  void (*show)(int number, const char* text);
  // Label mode: gerrorstr changed, the preview must redraw.
  void (*previewChanged)();
};
void QvSetMessageHooks(const QvMessageHooks& hooks);
QvMessageHooks QvGetMessageHooks();
void QvDefaultMessageHooks();
// A refusal that an encoding step notes for its caller to report: the step
// returns non-zero and leaves the reason here (printf-style, at most 255
// bytes of Mac Roman text). The note stays until the next one.
void QvNoteRefusal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void QvNoteRefusalV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
const char* QvRefusalText();
// Shows the noted reason through MessageOld and marks the code as failed
// (inerror = 1).
void QvReportRefusal();
// True, after reporting it, when the code text (chMainCode, len1 characters)
// holds a character that inSet refuses: the symbol would otherwise carry
// other data than the text shows. name is the code type's name, takes says
// in words what it does encode ("digits", "digits, - and *").
bool QvTextOutsideSet(const char* name, const char* takes, bool (*inSet)(unsigned char c));

// Messages that asked for a box since the start of the process (or the last
// reset), not counting those that only inform.
int QvMessagesRaised();
// Messages that only inform: the work they follow was done (a copy on the
// clipboard), or the run goes on with the code type's defaults (a settings
// file that could not be read or written, a Data Matrix made in a larger
// size than the one asked for, an import record whose fields after the 19th
// were left out). They do not make a run fail.
bool QvMessageOnlyInforms(int number);
void QvResetMessagesRaised();
// Work that raised a message or recorded a failure (QvRecordFailure) while
// the watch looked on did not do what was asked.
class QvFailureWatch {
 public:
  QvFailureWatch();
  bool failed() const;

 private:
  int messages_;
  int failures_;
};
// While a context is set, every message that asks for a box begins with it
// (the record of an import run, "Record 7 of the import file: "); an empty
// text ends it. At most 127 bytes are kept.
void QvSetMessageContext(const char* text);

// ---------------------------------------------------------------------------
// The message window (MessageBox.cpp).

// The idle drawing procedure of a click wait; the message entries set it to
// DrawDias.
extern void (*click_ptr)(int);
// The box for message number (a caller's text when 0): opens it, runs it
// until the button is clicked or a key is pressed, and closes it. An
// unattended run writes the text to standard error and records a failure
// instead; so does a run without a display once no event is left to answer
// the box.
void QvMessageBox(int number, const char* text);
// The message as a run that nobody can answer reports it: its number and
// text on standard error and, unless it only informs, a failure recorded
// (QvRecordFailure).
void QvMessageToStandardError(int number, const char* text);
// The parts of the box: open (draws it and returns disp, null when the
// window cannot be made), run, close. number and text as above.
// The box is 360 x 70 while its text takes at most two lines; a longer
// text makes it as tall as the text needs, up to the screen's height, and a
// word too wide for a line (a path) is shortened in its middle.
WindowPtr QvOpenMessageBox(int number, const char* text);
void messEvent(short n);
void QvCloseMessageBox();
// The lines of text the open box shows, as it wraps them, and where they
// and its button lie in it (empty while no box is open).
std::vector<std::string> QvMessageBoxLines();
Rect QvMessageBoxTextRect();
Rect QvMessageBoxButtonRect();
// Draws the whole box for message n into disp.
int messUpdate(short n);
// One striped side panel: black, crossed by shaded diagonal bands.
int DrawDiagonals(const Rect* rect, int phase);
void DrawDias(int phase);
int DrawDefaultButton(const Rect* rect);

// ---------------------------------------------------------------------------
// Symbol patterns of the linear encoders, for readers of drawn symbols (the
// verifier). Each gives nullptr outside its table.

// Module widths of Code 128 symbol value 0 to 105, bar first ("212222");
// 106 is the stop (seven elements).
const char* QvCode128Modules(int value);
// Code 39 character index 0 to 43 (43 is the start/stop '*'): its character
// and its nine elements, bar first, '1' wide.
char QvCode39Character(int index);
const char* QvCode39Elements(int index);
// The seven Codabar elements of a character (bar first, '1' wide).
const char* QvCodabarElements(char c);
// The five bars (or spaces) of an Interleaved 2 of 5 digit, 'W' wide.
const char* QvITFDigitElements(int digit);
