// Printing label sheets: the settings files "Print.def" and "Therm.def", the
// page format kept in "print.prt", the print session over CUPS (a label
// sheet's pages drawn by the document writer as vector PDF of the sheet's
// size; other jobs' pages drawn into a port at the drawing resolution and put
// on a page of a Cairo PDF surface; the PDF then handed to the chosen queue
// or kept as the file the user chose), the label sheet print loop with its
// page cut marks and questions, and the print window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/MenuTypes.h"
#include "toolbox/Windows.h"

// ---------------------------------------------------------------------------
// Settings files (PrintSettings.cpp): 32-bit big-endian values in
// "Library:Preferences:".

void ThermalSetDefault();
void ThermalGetDefault();
void PrintSetDefault();
void PrintGetDefault();
// The length-prefixed name of the thermal printer model thermalIte (1..5);
// other values leave buffer (13 bytes at least) as it was.
void GetThermalString(unsigned char* buffer);
// The text of item pport (low 16 bits) of menu 139 (the one in the menu
// list, else the resources') as a length-prefixed string in buffer (256
// bytes; empty for an item the menu lacks; unchanged when there is no menu
// 139).
void GetPortString(unsigned char* buffer);
void PrintBarcode();

// ---------------------------------------------------------------------------
// Page format and print session (PrintSession.cpp).

// The page format: the paper, its printable area and the drawing resolution.
// Lengths in points; the resolution in dots per inch (72 outside a job).
struct QvPageFormat {
  char media[64] = {};  // the CUPS media name ("iso_a4_210x297mm"), may be empty
  double width = 0, height = 0;        // paper
  double left = 0, top = 0;            // printable area from the paper's edges
  double right = 0, bottom = 0;
  double hRes = 72, vRes = 72;
};
// The adjusted rectangles of the format at its resolution, top, left, bottom,
// right: the printable area from (0, 0), and the paper around it (its top and
// left zero or negative).
struct QvDoubleRect {
  double top, left, bottom, right;
};
QvDoubleRect QvAdjustedPageRect(const QvPageFormat& f);
QvDoubleRect QvAdjustedPaperRect(const QvPageFormat& f);

// Where a job goes: a CUPS queue (empty: the default queue) or a PDF file.
struct QvPrintTarget {
  std::string queue;    // destination name; empty with pdfPath empty: the default
  std::string pdfPath;  // not empty: the job is saved as this PDF, not printed
  int copies = 1;
  // The pages of the job kept (from 1); lastPage 0: to the last page. A
  // sheet job draws every page and sends only these.
  int firstPage = 1, lastPage = 0;
};

// The print record: the session objects of one command and the flattened page
// format that survives between runs.
struct PrintRecordData {
  int session = 0;               // 1 while a command runs
  QvPageFormat* pageFormat = nullptr;
  QvPrintTarget* printSettings = nullptr;
  void* docText = nullptr;       // the demonstration shell's document
  void* docPicture = nullptr;
  Handle flatPageFormat = nullptr;  // the contents of "print.prt"
};
extern PrintRecordData* PrintRecord;

// The thermal label printer's driver, which is not part of this program:
// its kind and printer (0), and what takes each page of a thermal job (none).
extern int thermalType;
extern int therPrin;
extern void (*therm_ptr)(GrafPtr page);

// Print modes of the print loop.
enum { kPrintToPicture = 0, kPrintToPrinter = 1, kPrintToThermal = 2 };

// Job errors beyond the printing service's own numbers.
enum : int {
  kPrintCancelled = 128,       // the print dialog was cancelled
  kPrintNoQueue = -30870,      // no destination to print to
  kPrintQueueStopped = -30871, // the destination does not take jobs
  kPrintJobFailed = -30872,    // the destination refused or lost the job
  kPrintPdfFailed = -30873,    // the PDF could not be written
  kPrintNoMemory = -30874,     // no page could be drawn at the resolution
  kPrintSheetTooLarge = -30875,   // the label sheet is larger than the paper
  kPrintImportNotOpened = -30876, // the import file of the labels could not be opened
  kPrintSheetUnbounded = -30877,  // too many or too small labels on a page (said by PrintLabels)
  kPrintPageTooLarge = -30878,    // larger than a PDF page can be (said by doPrinting)
  kPrintCodeRefused = -30879,     // a code of a label could not be made: nothing is sent
  kPrintNoRecords = -30880,       // the import file has no record from the start record on
  kPrintSerialsUsedUp = -30881,   // a serial item's values are all printed: nothing is sent
  kPrintNoPagesInRange = -30882,  // no page of the range chosen was printed: nothing is sent
  kPrintRecordsRefused = -30883,  // every record read was refused: nothing is sent (the records are named)
  kPrintPictureRefused = -30884,  // a picture or placed file of the label cannot be used (said by PrintLabels): nothing is sent
};

// The path of "print.prt" (under the settings folder).
std::string QvPageFormatPath();
// Creates the print record and reads "print.prt" into it. A file too short or
// damaged to be a page format is replaced by the default, with message 191.
void BuildDocStruct();
// Releases the print record.
void QvDisposePrintRecord();
// The flattened form of a page format and back; false for bytes that are no
// page format.
std::string QvFlattenPageFormat(const QvPageFormat& f);
bool QvUnflattenPageFormat(const std::string& bytes, QvPageFormat* out);
int LoadAndUnflattenPageFormat(QvPageFormat** field, PrintRecordData* record);
int FlattenAndSavePageFormat(const QvPageFormat* f, PrintRecordData* record);
// The default page format of a destination (empty: the default one); the
// default media of CUPS (Letter) when there is no destination.
QvPageFormat QvDefaultPageFormat(const std::string& queue);
// The session of one command: StartPrintSession opens it in the record;
// ReleasePrintSession frees the command's print settings and page format
// and ends the session (the flattened page format stays).
int StartPrintSession(PrintRecordData* record);
void ReleasePrintSession(PrintRecordData* record);
int doCreateOrValidatePageFormat(WindowPtr window);
int doPageSetUpDialog(WindowPtr window);
int doPrintSettingsDialog(WindowPtr window);
int doPrinting(WindowPtr window, int mode);
// The print command: the print dialog (skipped when unattended: the default
// destination), then the job; a failed job is shown as a message. Returns
// the job's error (noErr when it printed).
int PrintLabels(int mode);
// Shows a job error as a message with the destination's own reason.
void doErrorAlert(int error);
// The reason the last job error had (the queue's or CUPS's own words, or
// the label whose code could not be made, which the print loop sets).
const std::string& QvPrintErrorReason();
void QvSetPrintErrorReason(const std::string& reason);
// The pages of the job (nPages): a count of labels up to 2,147,483,647 makes
// more pages than a short holds.
int doCalcNumberOfPages(WindowPtr window, const QvDoubleRect* pageRect);
// Appends as many characters of source as fit after destination's, which
// never grows past 255 characters (both length-prefixed).
void doConcatPStrings(Str255 destination, ConstStr255Param source);

// Resolution pairs sorted ascending by horizontal x vertical.
struct QvResolution {
  double h, v;
};
int ResolutionSorter(const QvResolution& a, const QvResolution& b);
std::vector<QvResolution> GetSupportedResolutions(const std::string& queue);
// The drawing resolution of a job for the resolutions a destination reports.
QvResolution QvChooseResolution(std::vector<QvResolution> list, bool toPrinter);

// A job: draws its pages through drawPages (given the first page's port;
// QvSessionEndPage and QvSessionBeginPage part the pages) at the drawing
// resolution of the target, then sends the PDF to the queue as title or
// saves it. The format's resolution goes back to 72 afterwards.
int QvRunPrintJob(const std::string& title, QvPageFormat& format, const QvPrintTarget& target,
                  const std::function<void(GrafPtr)>& drawPages);

// A label sheet job: pages of pageWidth x pageHeight points that the
// document writer draws as vector PDF (QvSessionVector), label by label, as
// drawPages (the print loop) places them; the loop's port only takes what
// is drawn through the picture language besides (nothing of it reaches the
// page). drawPages returning kPrintCancelled, kPrintCodeRefused,
// kPrintNoRecords, kPrintSerialsUsedUp or kPrintRecordsRefused ends the job
// with that error and nothing sent, any other value but 0 with
// kPrintImportNotOpened. A document without a page of the range chosen is
// kPrintNoPagesInRange, nothing sent; printing repeatedly, such a last pass
// after passes sent is dropped without an error.
int QvRunSheetPrintJob(const std::string& title, QvPageFormat& format, const QvPrintTarget& target,
                       double pageWidth, double pageHeight, const std::function<int()>& drawPages);
// Whether paper of the size given holds a sheet, either way up (to a point).
bool QvPaperHolds(double paperWidth, double paperHeight, double width, double height);

// Ends the page being drawn (it is added to the job) and begins the next one
// on a white port; the print loop calls them between pages.
int QvSessionEndPage();
int QvSessionBeginPage();
// The job's drawing port, null outside a job.
GrafPtr QvSessionPort();
// True while a sheet job draws its pages as vector PDF.
bool QvSessionVector();
// Whether the page being drawn is one the job keeps: one of the range the
// print dialog chose (the loop draws every page, so that serial values and
// records go on; those of the other pages are not printed). Always true
// outside a sheet job.
bool QvSessionPageKept();
// Whether the job in hand is printed in passes: printing repeatedly
// (printForever) a sheet job to a printer queue (not to a file), where
// someone is there to stop it (a display).
bool QvSessionRepeats();
// Whether the sheet job's document can no longer be written (the disk is
// full): the print loop stops, and the job ends with message 194, nothing
// sent and nothing of it left.
bool QvSessionFailed();
// Ends a pass of a sheet job printed repeatedly: its pages go to the queue
// as a job of their own, sent whole and followed as any job; the next page
// begun starts the next pass's document. noErr, or the job's error (the
// job then ends with it). A raster job has one pass: noErr, nothing done.
int QvSessionEndPass();
// Ends a sheet job's document once its last label is drawn and sends it to
// its queue or file, so that the print loop knows whether it was printed
// before it keeps what the job used up: noErr, or the job's error (also a
// document without a page of the range; none after passes sent). Stopped by
// Command-period on its way (but a pass of a run in passes, which goes
// whole), it is kPrintCancelled and nothing of it reaches the queue or
// stays. Nothing to send (a raster job): noErr.
int QvSessionEndJob();

// The target of the next print command: set by the print dialog, by --print
// (the default destination) and by tests.
QvPrintTarget& QvNextPrintTarget();
// A paper's size in points.
struct QvPaperSize {
  double width = 0, height = 0;
};
// The label sheet's size in points (labelBack); 0 x 0 when it has none, or
// one that does not hold its labels.
QvPaperSize QvSheetSize();
// The CUPS destinations and their media, for the print dialog.
struct QvDestination {
  std::string name;
  bool isDefault = false;
  std::vector<std::string> media;
  std::vector<std::string> mediaNames;  // of each media, as CUPS names it for people ("A4")
  std::vector<QvPaperSize> sizes;  // of each media
  std::string defaultMedia;
};
// The usual papers a job saved as PDF is offered, by their media names,
// with the names people know them by.
struct QvNamedPaper {
  const char* media;
  QvPaperSize size;
  const char* name;
};
const std::vector<QvNamedPaper>& QvPdfPapers();
// The name a list shows for a queue's media: what CUPS gives for it in the
// user's language (localized, may be null), else the usual paper's name,
// else the middle part of its self-describing name ("iso_c5_162x229mm": C5);
// a borderless twin ("..._borderless") is its paper's name with
// " (borderless)".
std::string QvMediaNameForPeople(const std::string& media, const char* localized);
// A queue's media as its list shows them: the same name and size a second
// time is left out; the same name for another size gets the size in
// millimetres.
void QvNameMediaOnce(QvDestination* destination);
std::vector<QvDestination> QvListDestinations();
// The page format of a queue's media by name; false when the queue has no
// such media.
bool QvPageFormatForMedia(const std::string& queue, const std::string& media, QvPageFormat* out);

// The print dialog (PrintDialog.cpp): the choice of queue (or a PDF file),
// media, copies and page range, apart from its window.
class QvPrintDialog {
 public:
  // Starts from a preset target: its queue (empty: the default queue) or,
  // with a PDF path, the PDF row, its copies and its page range. With a
  // sheet size (points) each row's paper of that size comes chosen (either
  // way up), else the smallest that holds the sheet, else the queue's
  // default. The range offered is pages 1 to pages, all of them chosen
  // unless the preset names fewer.
  explicit QvPrintDialog(const QvPrintTarget& preset, QvPaperSize sheet = {}, int pages = 1);
  const std::vector<QvDestination>& destinations() const { return destinations_; }
  // The chosen row; destinations().size() is the PDF row.
  int destination() const { return destination_; }
  void SelectDestination(int index);
  const std::vector<std::string>& media() const;
  // The names of media() as the dialog shows them.
  const std::vector<std::string>& mediaNames() const;
  int mediaIndex() const { return media_; }
  void SelectMedia(int index);
  int copies() const { return copies_; }
  void SetCopies(int copies);
  // The job's pages and the range chosen of them (From and To).
  int pages() const { return pages_; }
  int firstPage() const { return firstPage_; }
  int lastPage() const { return lastPage_; }
  // Each end taken within 1 to pages(); a To before From is From.
  void SetPageRange(int first, int last);
  // Print: the target of the chosen row; the PDF row asks for the file
  // (pdfPath, or a save panel when empty). False when no file was chosen.
  bool Confirm(const std::string& pdfPath = std::string());
  void Cancel();
  // Nobody can answer: the preset target stands, with the paper chosen for
  // the sheet.
  void AnswerByItself();
  bool done() const { return done_; }
  bool cancelled() const { return cancelled_; }
  const QvPrintTarget& result() const { return result_; }
  const std::string& chosenMedia() const { return chosenMedia_; }

 private:
  std::vector<QvDestination> destinations_;
  int destination_ = 0;
  int media_ = -1;
  int copies_ = 1;
  int pages_ = 1, firstPage_ = 1, lastPage_ = 1;
  QvPaperSize sheet_;
  bool forSheet_ = false;  // the paper chosen is the sheet's
  bool done_ = false;
  bool cancelled_ = false;
  QvPrintTarget result_;
  std::string chosenMedia_;
};
// The items appended to the print dialog: a font pop-up (menu 131, the
// desktop's fonts), the 10, 12 and 14 point buttons and the fractional
// widths box. Numbered from gFirstAppendedItemNo, after the dialog's own
// items (the two lists, the copies field, Cancel and Print).
enum : short {
  kAppendedFont = 0,
  kAppendedSize10,
  kAppendedSize12,
  kAppendedSize14,
  kAppendedFractional,
  kAppendedItems
};
extern short gFirstAppendedItemNo;
// A new menu 131 for the font pop-up, every font of the desktop (AppendResMenu
// 'FONT'; item k is QvFontMenuNames()[k - 1]); the caller disposes of it. It
// is never inserted into the menu list, where the Help menu has the number.
MenuHandle QvNewPrintFontMenu();
// Run as every print dialog opens: gFontNumber the menu's first font,
// gFontSize 12, fractional widths off.
void initialisationFunction();
// A click on appended item (gFirstAppendedItemNo + k): the font pop-up
// takes value, the item it chose, into gFontNumber; a size button sets
// gFontSize; the box turns the picture language's fractional widths on or
// off. Any other item is the dialog's own and changes none of them.
void itemEvaluationFunction(short item, short value = 0);
// The dialog's event filter: an update event of another window draws that
// window (through the window drawer put in below, the application's);
// true when it took the event.
bool eventFilter(const EventRecord& event);
void QvSetPrintDialogWindowDrawer(void (*drawWindow)(WindowPtr window));

// Runs the dialog through the runner: the dialog window (which, without a
// screen, lets the dialog answer by itself) unless a test put another in;
// null puts the window back.
typedef void (*QvPrintDialogRunner)(QvPrintDialog* dialog);
void QvSetPrintDialogRunner(QvPrintDialogRunner runner);
void QvRunPrintDialog(QvPrintDialog* dialog);
// The dialog window: the queues and a "Save as PDF" row, the media of the
// chosen queue, the copies, the page range (From, To), Cancel and Print;
// its own short event loop. Tab moves between the three number fields.
void QvRunPrintDialogWindow(QvPrintDialog* dialog);
// Where the window's number fields lie in its content.
struct QvPrintDialogFields {
  Rect copies, firstPage, lastPage;
};
QvPrintDialogFields QvPrintDialogFieldRects();
// Called with the dialog's window once it is shown, before it takes any
// event (tests look at the window there); null for none.
void QvSetPrintDialogShownObserver(void (*observer)(WindowPtr window));

// ---------------------------------------------------------------------------
// Print loop and page cut marks (PrintLoop.cpp, PageCutMarks.cpp).

// The labels of a job: 0 when it ran; 1 when an import file could not be
// opened; kPrintCancelled (a question cancelled, a signal, a pass that could
// not be sent), kPrintCodeRefused, kPrintNoRecords or kPrintSerialsUsedUp
// (a serial item printed to its end: nothing drawn), with the items' texts
// as they were before the job (before the pass in hand when printing
// continuously). The job ends after the last record asked for and after
// the last value of a serial item; printing continuously, each pass but
// the last is sent through QvSessionEndPass.
int PrintLabels2(int mode, PrintRecordData* record, GrafPtr port);
// Whether the label in hand is the first of the labels that print the same
// values ("Repeat each" in the print window, iRepeats): it reads the next
// record and asks the values asked at print time; the others repeat them.
bool QvFirstOfRepeats();
// After a job that ended at the last value of a serial item before the
// labels asked for were printed: that item's values of the job, as printed
// ("5901234001 to 5901234003"); empty otherwise.
const std::string& QvPrintSerialsEnded();
// After a run printed repeatedly whose last pass ran out (of serial values
// or records) before a page of the range chosen, and so was not sent: what
// the run printed ("12 passes printed: 0005 to 0096"); empty otherwise.
const std::string& QvPrintRepeatsEnded();
// Puts in the steps a label layout written as a sheet takes for its serial
// and import items (QvSetLabelSheetHooks): each label shows the next record
// of the import file and the next serial value, as printed; afterwards the
// items are as they were.
void QvInstallLabelSheetSteps();
// 1 when Command-period is taken from the event queue.
int cmddot();
void DrawPageCutMarks(Point origin, int flag, int xOff, int yOff);
// The heavier registration marks of HP Indigo sheets above the row at
// origin.v (flag 0 only): a block, a long and two short strokes and a thick
// upright stroke by each column, lengths in millimetres, not scaled.
void DrawPageCutMarksIndigo(Point origin, int flag, int xOff, int yOff);
// The picture print mode records into this (frame 0, 0, 1728, 1728).
extern PicHandle Pict2;

// ---------------------------------------------------------------------------
// Second print loop (AltPrintLoop.cpp), which nothing in the program calls:
// page setup, the print dialog and a one-page job "Tralvinex Quorvel" that
// draws a line of text.

void PrintLabelsee(int ignored);
int DoPageSetupDialog(PrintRecordData* record);
int DoPrintDialog(PrintRecordData* record);
int DetermineNumberOfPagesInDoc(const QvPageFormat& format, int* count);
int DoPrintLoop(PrintRecordData* record);
// The job's output format offers no PostScript to embed: false.
bool IncludePostScriptInSpoolFile();
void DrawPage(int page, bool postScriptAllowed);
void PostPrintingErrors(int error);
// The page format and the last print dialog's range and copies, as text
// lines into the current port from (20, 25).
void doDrawPrintInfo();

// The range and copies of the last job and whether the last print dialog
// was confirmed (false after page setup), for the page format's account.
extern int gFirstPage, gLastPage, gCopies;
extern bool gDrawPrintSettingsStuff;
// A label at (x1, y1), then "(" a "," b ")" at (x2, y2).
void doDrawRectStrings(const char* label, short x1, short y1, double a, short x2, short y2, double b);

// ---------------------------------------------------------------------------
// The print demonstration shell (DemoShell.cpp), which nothing in the
// program starts: its own resources (resources/demo/), menu bar 128 (Page
// Setup, Print to the picture print mode, Quit), a document window with a
// text and a picture, the page format's account in a second window, and its
// own event loop until Quit or the quit event.

extern int gDone;
extern int gRunningOnX;
extern WindowPtr gDocumentWindowRef;
extern WindowPtr gPrintInfoWindowRef;
extern short gFontNumber, gFontSize;
// Runs the shell; 0 after Quit, 1 when it could not start (a resource
// missing). Its windows, menus and resources are gone afterwards.
int mainddd();
bool doPreliminaries();
// The quit event: quits when the sender required no parameter it left
// unread (errAEParamMissed otherwise).
OSErr quitAppEventHandler(const AppleEvent* event, AppleEvent* reply, long refCon);
bool doGetDocument();
void doEvents(const EventRecord* event);
void doMenuChoice(long choice);
void doUpdated(const EventRecord* event);
void doUpdateDocumentWindow(WindowPtr window);
// The document's lines that fall on page (of lastPage) from the page
// rectangle's top-left, the picture on page 1, the page number 25 points
// above its bottom.
void doDrawPage(WindowPtr window, const Rect* pageRect, int page, int lastPage);

// ---------------------------------------------------------------------------
// Print window (PrintWindow.cpp).

void ShowPrintWin();
// The open print window asks for count labels (the number a print event's
// script gave): its labels field shows it with the focus, its pages field
// is emptied, as the start-labels preference has it.
void QvPrintWinAskLabels(int count);
void PrintUpdate();
void drawPrintScreen();
void doMousePrint(WindowPtr window, const EventRecord* event);
// A key typed into the print window, with the modifiers held (Shift with
// the caret keys grows a field's selection).
void ProcessCharsPrint(int key, EventModifiers modifiers = 0);
void PrintClick(Point where);
void updatePagePict(int x, int y, GrafPtr port);
// nLabels from nPages (nLabels 0), or nPages from nLabels, for the sheet's
// labels a page from the start position; a count the labels' own type
// cannot hold (past kMostLabels) leaves nLabels, or nPages, 0.
void workOutPages();
// The most labels a count holds: counts of labels are 32-bit whole numbers
// (the print window's, a print script's "number", the "How Many" prompt's).
constexpr int kMostLabels = INT32_MAX;
void PrintSetUp();
// Closes the print window and its fields.
void QvClosePrintWin();
// The menu dispatch above this floor, put in by the application: pops the
// menu up at pt (global), hands the choice to doMenu and invalidates r of
// window w (the settings window's MenuPopUp). The print window's direction
// box pops up menu 156 through it.
void QvSetPrintMenuPopUp(void (*menuPopUp)(Rect* r, short menuID, Point pt, WindowPtr w));
// The event loop hands the print window's events here; true when taken.
bool QvPrintWindowEvent(const EventRecord& event);
