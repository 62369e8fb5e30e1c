// The process-wide records every part of the application shares: the current
// code settings and texts, the element string, the label document, the output
// selection and the window references, with the enumerators that name their
// values. Each is defined once, in Shared.cpp; QvResetSharedRecords() puts all
// of them back to their start values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/Handles.h"
#include "toolbox/MacTypes.h"
#include "toolbox/MenuTypes.h"
#include "toolbox/WindowTypes.h"

// ---------------------------------------------------------------------------
// Code types (`code`). 18, 22, 29 and 33 have no encoder; 33 has no name.
enum : int {
  kCodeEAN13 = 0,
  kCodeISBN = 1,
  kCodeISSN = 2,
  kCodeEAN8 = 3,
  kCodeITF = 4,
  kCodeCode128 = 5,
  kCodeCode39 = 6,
  kCodeGS1128 = 7,
  kCodeCodabar = 8,
  kCodeSmallEAN = 9,
  kCodeUPCA = 10,
  kCodeUPCE = 11,
  kCodeSICK = 12,
  kCodeMSBel = 13,
  kCodeITF6NoCheck = 14,
  kCodeMSShoe = 15,
  kCodeMS78 = 16,
  kCodeLaetus = 17,
  kCodeITFHallmark = 18,
  kCodeCode11 = 19,
  kCodePlessey = 20,
  kCode2Of5 = 21,
  kCodeITFIceland = 22,
  kCodeDUN16 = 23,
  kCodeITFEthelAustin = 24,
  kCodeMotherCare = 25,
  kCodePlusCode = 26,
  kCodePIP = 27,
  kCodeCode93 = 28,
  kCodeIKEA = 29,
  kCodeRoyalMail = 30,
  kCodePostnet = 31,
  kCodeFIM = 32,
  kCodeMSTopBottom = 34,
  kCodeMSI = 35,
  kCodeTelepen = 36,
  kCodeDataBar = 37,
  kCodeDataMatrix = 38,
  kCodeCodablockF = 39,
  kCodeQRCode = 40,
  kCodeMicroPDF417 = 41,
  kCodePDF417 = 42,
  kCodeAztec = 43,
  kCodeCodeOne = 44,
  kCodeMicroQRCode = 45,
};
constexpr int kCodeCount = 46;  // code types are 0 .. kCodeCount - 1

// ---------------------------------------------------------------------------
// Variants (`variation1`, per code type; `variation` for kCodeMSShoe).

// Shared by EAN-13 and ISSN: the human-readable text below the add-on.
enum : int { kVarTextBelowAddon = 255 };

enum : int {  // kCodeEAN13
  kVarEAN13Standard = 0,
  kVarEAN13Littlewoods = 1,
  kVarEAN13Torvus = 2,
  kVarEAN13Debenhams = 3,
  kVarEAN13WPC = 4,
  kVarEAN13JAN = 5,
  kVarEAN13Halfords = 6,
  kVarEAN13Coty5 = 7,
  kVarEAN13Coty6 = 8,
  kVarEAN13CADW = 9,
  kVarEAN13Coty62 = 10,
  kVarEAN13TextAbove = 11,
  kVarEAN13Peacocks = 12,
  kVarEAN13Presscode414 = 256,
  kVarEAN13Presscode419 = 257,
};

enum : int {  // kCodeISBN
  kVarISBNOCR = 0,
  kVarISBNOCRBTypeK = 1,
  kVarISMN = 2,
  kVarISBN13 = 3,
  kVarISBN1310 = 4,
};

enum : int {  // kCodeISSN
  kVarISSNOCR = 0,
  kVarISSNNoText = 1,
};

enum : int {  // kCodeEAN8
  kVarEAN8Standard = 0,
  kVarEAN8WHS6 = 1,
  kVarEAN8Wickes = 2,
  kVarEAN8Woolworth = 3,
  kVarEAN8ASDA = 4,
  kVarEAN8WPC = 5,
  kVarEAN8JAN = 6,
  kVarEAN8Peacocks = 7,
  kVarEAN8Primark7 = 8,
};

enum : int {  // kCodeITF (12 has no name of its own)
  kVarITFStandard = 0,
  kVarITFNext = 2,
  kVarITFSpace = 3,
  kVarITFCheck = 4,
  kVarITF3551 = 5,
  kVarITFPeacocks = 6,
  kVarITFAccessorize10 = 7,
  kVarITFAccessorize12 = 8,
  kVarITFPeacocksNew = 9,
  kVarITFEAN14 = 10,
  kVarITFSCC14 = 11,
  kVarITF12551 = 13,
  kVarITFIKEA = 14,
  kVarITF14GS1 = 15,
  kVarITFNext9 = 16,
};

enum : int {  // kCodeCode128
  kVarCode128Standard = 0,
  kVarCode128NC = 1,
  kVarCode128BOCLong = 2,
  kVarCode128BOCShort = 3,
  kVarCode128APEX = 4,
  kVarCode128A = 5,
  kVarCode128JCPenney = 7,
  kVarCode128B = 8,
  kVarCode128SICI = 13,
  kVarCode128CIP13 = 14,
};

enum : int {  // kCodeCode39
  kVarCode39Standard = 0,
  kVarCode39SS = 1,
  kVarCode39Dynix = 2,
  kVarCode39Code32 = 3,
  kVarCode39PZN7 = 4,
  kVarCode39HIBC = 5,
  kVarCode39DutchPharma = 6,
  kVarCode39PortugesePharma = 7,
  kVarCode39ACT = 8,
  kVarCode39ALICE = 9,
  kVarCode39FullAscii = 10,
  kVarCode39RSACARL = 11,
  kVarCode39Ameritech = 12,
  kVarCode39MSI = 13,
  kVarCode39PZN8 = 14,
  kVarCode39CIP7 = 15,
};

enum : int {  // kCodeGS1128
  kVarGS1128Standard = 0,
  kVarGS1128EAN14 = 10,
  kVarGS1128SSCC14 = 11,
  kVarGS1128SSCC18 = 12,
  kVarGS1128Coupon = 14,
  kVarGS1128Comet = 15,
};

enum : int {  // kCodeCodabar
  kVarCodabarStandard = 0,
  kVarCodabarFilm = 1,
  kVarCodabarAmeritech = 2,
  kVarCodabarMSI = 3,
};

enum : int {  // kCodeUPCA
  kVarUPCAStandard = 0,
  kVarUPCAOldStyle = 1,
  kVarUPCAGAP = 2,
  kVarUPCANDC532 = 3,
  kVarUPCANDC442 = 4,
  kVarUPCANDC55 = 5,
  kVarUPCANDC55Alt = 6,
};

enum : int {  // kCodeUPCE
  kVarUPCEStandard = 0,
  kVarUPCE8Digit = 1,
};

enum : int {  // kCodeMSShoe, in `variation`
  kVarMSShoeO = 0,
  kVarMSShoe = 1,
  kVarMSTBO = 2,
  kVarMSTB = 3,
};

enum : int {  // kCodeMS78
  kVarMS7A = 0,
  kVarMS7B = 1,
  kVarMS7C = 3,
  kVarMS7BAlt = 4,
  kVarMS8A = 5,
  kVarMS8B = 6,
  kVarMS8C = 7,
};

enum : int {  // kCodeLaetus
  kVarLaetusStandard = 0,
  kVarLaetusMini = 1,
  kVarLaetusBarInput = 2,
};

enum : int {  // kCode2Of5
  kVar2Of5A = 0,
  kVar2Of5B = 1,
  kVar2Of5Matrix = 2,
};

enum : int {  // kCodeRoyalMail
  kVarRoyalMail = 0,
  kVarKIX = 1,
};

enum : int {  // kCodeMSI
  kVarMSIStandard = 0,
  kVarMSIBelgian = 1,
  kVarMSI1010 = 2,
};

enum : int {  // kCodeTelepen
  kVarTelepenStandard = 0,
  kVarTelepenDynix = 2,
  kVarTelepenLimerick = 3,
};

enum : int {  // kCodeDataBar
  kVarDataBar14 = 0,
  kVarDataBarTruncated = 1,
  kVarDataBarStacked = 2,
  kVarDataBarStackedOmni = 3,
  kVarDataBarLimited = 4,
  kVarDataBarExpanded = 5,
  kVarDataBarExpandedStacked = 6,
  kVarDataBarCoupon = 7,
};

enum : int {  // kCodeDataMatrix
  kVarDataMatrixStandard = 0,
  kVarDataMatrixGS1 = 2,
  kVarDataMatrixCIP13 = 3,
};

enum : int {  // kCodeQRCode
  kVarQRStandard = 0,
  kVarQRGS1 = 1,
};

enum : int {  // kCodePDF417
  kVarPDF417Standard = 0,
  kVarPDF417BC = 1,
  kVarPDF417Trunc = 2,
};

enum : int {  // kCodeAztec
  kVarAztecStandard = 0,
  kVarAztecGS1 = 1,
  kVarAztecRune = 2,
};

// ---------------------------------------------------------------------------
// Label item kinds, numbered like the drawing tools (`pTool`).
enum : int {
  kItemSelect = 1,  // tool only
  kItemText = 2,
  kItemPicture = 3,
  kItemBarcode = 4,
  kItemRect = 6,
  kItemRectFilled = 7,
  kItemOval = 8,
  kItemOvalFilled = 9,
  kItemRoundRect = 10,
  kItemRoundRectFilled = 11,
  kItemLine = 12,
  kItemBackground = 16,
  kItemRotate = 17,  // tool only
};

// Output kind (`tool`).
enum : int {
  kOutPict = 0,
  kOutText = 1,
  kOutEps = 2,
  kOutEpsPcPreview = 3,
  kOutTiff = 4,
  kOutBmp72 = 5,
  kOutBmp300 = 6,
  kOutTextFile = 7,
  kOutPdfConverted = 8,
};

// EPS flavour or text encoding (`ill`).
enum : int {
  kIllPlainText = 0,
  kIllAi1 = 1,
  kIllType3 = 2,
  kIllIndigo = 25,
  kIllAi88 = 88,
  kIllAi3 = 93,
  kIllAi5 = 95,
  kIllPdf = 1115,
  kIllUnicodeText = 2048,
};

// PostScript wrapping (`purePost`).
enum : int {
  kPostEps = 0,
  kPostPlainPs = 1,
  kPostPjl = 2,
};

// Output destination (`outToFile`).
enum : int {
  kToClipboard = 0,
  kToFile = 1,
  kToFileAlt = 2,
};

// Measurement unit (`gMeasType`).
enum : int {
  kMeasInch = 0,
  kMeasCm = 1,
  kMeasMm = 2,
  kMeasPoint = 3,
  kMeas812 = 4,  // 1/812 inch
};

// Destination of the label renderer.
enum : int {
  kDrawThermal = -1,
  kDrawWindow = 0,
  kDrawPrinter = 1,
  kDrawPagePicture = 2,
};

// Label shape (low byte of LabelLayout.shapeFlags) and its flag bits.
enum : int {
  kShapeRect = 0,
  kShapeSquare = 1,
  kShapeOval = 2,
  kShapeCircle = 3,
  kShapeRoundRect = 4,
  kShapeWindow = 5,
  kLayoutUnits720 = 0x100,   // lengths are in 1/720 inch
  kLayoutItems2144 = 0x200,  // items stored in full, with name tags
};

// LabelItem.Hei of a picture item: where its picture comes from.
enum : int {
  kPictRawBytes = 101,    // a placed EPS file held as raw bytes
  kPictLinkedFile = 116,  // read from the file named in LabelItem.chMainCode
};

// ---------------------------------------------------------------------------
// Buffer sizes.
constexpr int kMainCodeSize = 2048;   // chMainCode, chMainCode2, chMainCode3, chMainCode4
constexpr int kAddCodeSize = 255;     // chAddCode, chAddCode2, chPrefix, chSuffix
constexpr int kHeadCodeSize = 2496;   // chHeadCode
constexpr int kElementSize = 10240;   // chNum
constexpr int kTextCopyLimit = 255;   // most copies into the code texts stop here

// ---------------------------------------------------------------------------
// Label records. Host byte order in memory; the label file stores them byte
// for byte, so every field keeps its width and place.

constexpr int kMaxLabelItems = 100;
constexpr int kItemTextSize = 255;  // each text field of LabelItem
constexpr int kLabelCountModulus = 1280;  // across/down: count + 1280 x extra

// The label sheet. Lengths in 1/720 inch.
struct LabelLayout {
  int32_t leftMargin;
  int32_t topMargin;
  int32_t across;  // labels across + 1280 x the extra-gutter column
  int32_t down;    // labels down + 1280 x the extra-gutter width
  int32_t hGap;
  int32_t vGap;
  int32_t labelWidth;  // 0: no label defined (single-code mode)
  int32_t labelHeight;
  int16_t shapeFlags;  // low byte kShape..., plus kLayoutUnits720, kLayoutItems2144
  int16_t pad1;
  int32_t backRed;  // label background, 0..0xFFFF each
  int32_t backGreen;
  int32_t backBlue;
  int16_t topItem;  // last filled slot of the item array; -1 when empty
  int16_t pad2;
  int32_t sheetWidth;
  int32_t sheetHeight;
};

// The canvas view of the document.
struct LabelView {
  int16_t zoom;  // percent
  int16_t pad1;
  int32_t originX;
  int32_t originY;
  int16_t measType;  // gMeasType at save time
  // The label's First record of its import file, its low and high words
  // (0: none, the first record).
  int16_t spare1;
  int16_t spare2;
  int16_t pad2;
};

// checkBits of a serial item: every value of its range is printed.
constexpr int16_t kCheckSerialRunOver = 1 << 5;

// One label item with a complete copy of the code settings it was made with.
struct LabelItem {
  int16_t iteTyp;  // kItem...
  Rect itRect;     // points from the label's top-left corner
  int16_t insetAmount;
  int16_t orientBits;  // textAsFont | orient << 1 | extraMargin << 11
  int16_t code;
  int16_t Siz;  // percent x 100; below 1000 whole percent (older items)
  int16_t Hei;  // millimetres x 100; pictures: kPictRawBytes or kPictLinkedFile
  int16_t BWidthRed;
  int16_t customTeSize;
  int16_t line;
  int16_t barsBits;   // end_bars | lMode << 1 | cLength << 4
  int16_t paraBits;   // para | tenths of cuHei << 1
  int16_t Hgauge;
  int16_t humanBits;  // human | proMode << 1
  int16_t AboveHu;    // pictures: natural width
  int16_t checkBits;  // nCheck | customColour << 1 | alpha << 2 | sepImp << 4 | serialRunOver << 5; pictures: natural height
  int16_t variation1;
  int16_t transpar_ent;
  int16_t cutBits;    // cutMarks | ratio << 2 (ratio -1 kept as 9)
  int16_t HgaugeJ;
  int16_t layerBits;  // attTop | impoMode << 1 | notDrawn << 5 | tempNumRepeat << 7
  int16_t black2;
  int16_t cyan2;
  int16_t magenta2;
  int16_t yellow2;
  int16_t black22;
  int16_t cyan22;
  int16_t magenta22;
  int16_t yellow22;
  int16_t non_light;
  int16_t strip_extra;
  int16_t flushBits;  // flushBars | numRepeat << 7
  int16_t selected;
  int32_t len1;
  int32_t len2;
  int16_t TEface;
  int16_t TEjust;
  char fontAbove[kItemTextSize];   // font name, then VT and customCol when customColour is 1
  char fontBelow[kItemTextSize];
  char defFont[kItemTextSize];     // font name (at most 127 bytes), VT, textQuest
  char chMainCode[kItemTextSize];  // data, VT, chPrefix, VT, chSuffix; linked picture: its path
  char chAddCode[kItemTextSize];
  char serPos[kItemTextSize];
  char incAmount[kItemTextSize];
  char serEnd[kItemTextSize];
  QvHandleRef externalH;  // attachment: text block or picture
  QvHandleRef tagH;       // name tag
  QvHandleRef spareH1;
  QvHandleRef spareH2;
  QvHandleRef spareH3;
};

static_assert(sizeof(LabelLayout) == 60);
static_assert(offsetof(LabelLayout, shapeFlags) == 32);
static_assert(offsetof(LabelLayout, backRed) == 36);
static_assert(offsetof(LabelLayout, topItem) == 48);
static_assert(offsetof(LabelLayout, sheetWidth) == 52);
static_assert(sizeof(LabelView) == 20);
static_assert(offsetof(LabelView, originX) == 4);
static_assert(offsetof(LabelView, measType) == 12);
static_assert(sizeof(LabelItem) == 2144);
static_assert(offsetof(LabelItem, insetAmount) == 10);
static_assert(offsetof(LabelItem, selected) == 70);
static_assert(offsetof(LabelItem, len1) == 72);
static_assert(offsetof(LabelItem, TEface) == 80);
static_assert(offsetof(LabelItem, fontAbove) == 84);
static_assert(offsetof(LabelItem, fontBelow) == 339);
static_assert(offsetof(LabelItem, defFont) == 594);
static_assert(offsetof(LabelItem, chMainCode) == 849);
static_assert(offsetof(LabelItem, chAddCode) == 1104);
static_assert(offsetof(LabelItem, serPos) == 1359);
static_assert(offsetof(LabelItem, incAmount) == 1614);
static_assert(offsetof(LabelItem, serEnd) == 1869);
static_assert(offsetof(LabelItem, externalH) == 2124);
static_assert(offsetof(LabelItem, tagH) == 2128);
static_assert(offsetof(LabelItem, spareH3) == 2140);

// The record in an item handle (nullptr for an empty slot).
inline LabelItem* QvLabelItem(Handle h) {
  return h && *h ? reinterpret_cast<LabelItem*>(*h) : nullptr;
}

// The import description of a scripted import.
struct ExternalImport {
  Str255 file;           // import file name, length-prefixed
  int32_t codeLength;
  int32_t importField;
  int32_t firstRecord;   // records before it are skipped
  int32_t titleField;    // field that names each output file; 0: name and code text
  int32_t recordCount;   // records to make; 0: no scripted import
};

// ---------------------------------------------------------------------------
// Current code type and variant.
extern int code;
extern int variation1;
extern int variation;  // variant of kCodeMSShoe
extern int spec;       // bit 2: the size field gives the code length in inches

// Current code settings.
extern double Siz;    // magnification, percent
extern double Hei;    // bar height, millimetres
extern int BWidthRed; // bar width reduction, micrometres
extern int BW;        // bar width reduction step 0..5 of the element alphabet
extern int ratio;     // wide-to-narrow ratio code; -1 chooses by size
extern int human;     // human-readable text
extern int nCheck;    // 1: no check digit

// Presentation options.
extern int flushBars;
extern int non_light;
extern double line;   // box or bearer line width, points
extern double gline;  // copy of the frame line width for the height arithmetic
extern int para;
extern int end_bars;
extern int transpar_ent;
extern int cutMarks;
extern int insetAmount;   // points
extern int extraMargin;   // points
extern int customTeSize;  // text size in points, 0: by magnification
extern int AboveHu;
extern int HaTex;         // text above the code; 2: edited through its dialog
extern int Hgauge;
extern int textAsFont;
extern double gBaseAdjust;  // baseline shift of the human-readable text, points
extern int lMode;           // 1 size as a length, 2 without quiet zones, 4 overall height
extern int cLength;         // target length, millimetres
extern double cuHei;        // overall height, millimetres
extern int orient;          // degrees

// Fonts: length-prefixed names, kept zero-terminated after the name.
extern Str255 fontBelow;
extern Str255 fontAbove;
extern Str255 defFont;
extern Str255 barFont;
extern Str255 gHelvetica;

// Colours, percent.
extern int cyan2;
extern int magenta2;
extern int yellow2;
extern int black2;

// Code texts, zero-terminated.
extern char chMainCode[kMainCodeSize];
extern int len1;
extern char chMainCode2[kMainCodeSize];  // the typed copy
extern int len11;
extern char chMainCode3[kMainCodeSize];  // copy after a successful encoding
extern char chMainCode4[kMainCodeSize];  // the data before expansion or conversion
extern char chAddCode[kAddCodeSize];
extern int len2;
extern char chAddCode2[kAddCodeSize];
extern int len22;
extern char chHeadCode[kHeadCodeSize];  // text above the code
extern int len3;
extern char chPrefix[kAddCodeSize];
extern char chSuffix[kAddCodeSize];

// Element string: the symbol as the encoders leave it for the renderers.
extern unsigned char chNum[kElementSize];
extern int cu_len;
extern int glastbar;   // index in chNum of the first byte of the last bar of row 0
extern int stackrows;  // composite rows on top of a stacked DataBar Expanded symbol
extern int multi_line; // band counter of the postal codes
extern int nu;         // 1 while the EAN character-set writers read chAddCode
extern int ByteComp;   // PDF417 compaction of the next symbol: 1 byte, 2 numeric, else text
extern int preferredFormat;  // Data Matrix size of the last symbol: its size-table row, -1 automatic

// Errors.
extern int inerror;   // 1 once an error was reported for the code being made
extern int errFlag;   // failure flag of the GS1 encoders
extern char gerrorstr[256];  // message text the preview draws in label mode

// Display name of the current code type.
extern char TeF[256];

// Output selection and naming.
extern int tool;
extern int ill;
extern int purePost;
extern int outToFile;
extern int fileTyp;   // 1: append the extension of the output kind
extern int showDia;   // 1: the single-code road writes output
extern char title[52];
extern int fileDia;
extern int appID;     // 1: no code-type name in file names
extern int features;  // 1: show every written file in the Finder

// Label document.
extern Handle labelParts[kMaxLabelItems];  // LabelItem records; index 0 may be the background
extern LabelLayout labelBack;   // the sheet
extern LabelView labelDesc;     // the view
extern LabelLayout labelBack2;  // working copy of the label setup
extern LabelLayout labelBack3;  // sheet of sheet output, lengths in 1/720 000 inch
extern Handle labelUndo[kMaxLabelItems];  // undo snapshot
extern LabelLayout labelBackUndo;
extern Handle labelClip[kMaxLabelItems];  // internal clipboard
extern LabelLayout labelBackClip;
extern int gMeasType;  // kMeas...
extern int printsheet;  // 1: the label setup fills the sheet of sheet printing (labelBack3)
extern int pTool;      // current drawing tool, kItemSelect .. kItemRotate

// The loaded label item, beside the code settings above.
extern int iteTyp;
extern Rect itRect;
extern Handle externalH;  // its attachment
extern Str255 gItName;    // its name, "Default" when it has none
extern int selected;
extern int HgaugeJ;
extern int strip_extra;
extern int cyan22;  // second colour set, percent
extern int magenta22;
extern int yellow22;
extern int black22;
extern int proMode;  // 0 single, 1 serial, 2 import, 3 manual entry
extern int customColour;
extern Str255 customCol;  // spot colour name
extern int alpha;         // serial base
extern int serialRunOver; // 1: every value of the serial item is printed (a print job ran past its end)
extern int attTop;
extern int notDrawn;
extern int numRepeat;
extern int tempNumRepeat;
extern int TEface;
extern int TEjust;
extern char textQuest[128];  // manual-entry question
extern char serPos[256];     // serial start, increment and end
extern char incAmount[256];
extern char serEnd[256];

// Import state.
extern int impoMode;
extern Str255 impoFile;
extern char importItems[20][256];  // fields of the current record, field n in slot n - 1
extern int sepImp;
extern char sepText[256];
extern ExternalImport externalImport;

// Drawing state.
extern int greyInterface;  // 0 light grey, 1 darker grey, 2 white
extern int hideIF;         // 1: palettes and preview are not opened, the gauge lies off the screen
extern int trans2;         // rotation of EPS text objects, degrees
extern double gCtexsize;   // text scale of the outline glyphs
extern double gCtexsize2;
extern double gCtexsizeX;
extern unsigned char fontName[30][100];  // the document's fonts, length-prefixed
extern double globHeight;  // points per glyph unit of the outline glyphs
extern int barco;          // preference; bit 0 chooses the style of the light-margin marks
extern int lineHeight;     // line height in pixels of the settings window's 9-point text
extern double thermScale;  // device units per point while printing, else 1

// Print job, set by the print window and read by the print loop.
extern int nLabels;
extern int nPages;
extern int iCopies;
extern int iRepeats;
extern int iRepeat2;
extern int startX;
extern int startY;
extern int currPage;
extern int iOrient;
extern int pCutMarks;
extern int nnLabels;      // labels printed so far in the job
extern int formP;         // print window options kept in "Print.def"
extern int fourSheet;     // 0 or 4
extern int direction;     // direction pop-up 0..3
extern int printForever;  // preference: the page loop starts again after every page
extern int laserWriter;   // cleared at the start and end of every job
extern int startLabels;   // preference: the print window asks for labels, not pages
extern int dlog;          // 1 while the print window is open
extern int winLayer;      // print window layer: 0 settings, 1 preview
extern int prScale;       // print window preview zoom, percent
extern int prOffl;        // print window preview scroll offsets
extern int prOfft;
// Thermal printer settings kept in "Therm.def".
extern int pport;
extern int heat;
extern int striplen;
extern int DThermal;
extern int speed;
extern int gaplen;

// Print and export settings that scripts set.
extern int continuous;    // thermal printer switches
extern int stripper;
extern int cutter;
extern int printScreen;   // print-screen option of the print run
extern int thermalPrint;  // 1: print to a thermal label printer
extern int thermalIte;    // thermal printer model 1..5
extern int printLoop;     // 1 while a print run is in progress

// Preferences (kept in "Library:Preferences:Pref.def") and the thermal
// printer's values the Preferences window shows.
extern int askForRepeat;  // 1: the "How Many" prompt also asks for the number of labels
extern int rnLabels;      // number of labels the "How Many" prompt was given

// The shell's modal windows (Preferences, prompt): the button or key that
// ended them and the flag that ends their loops; the hover help tag window.
extern int pressed;
extern int finish;
extern WindowPtr PopWin;

// Automation: where scripted output goes and which item a script updates.
extern Str255 globFolS;   // output folder (length-prefixed) or exact path (plain text)
extern int export2;       // 1: the next set-data event runs the Output command
extern int globIte;       // label item that a set-data event updates
extern Str255 tempstr;    // font chosen by the script option "Font", length-prefixed

// Application shell: the event loop and the current document's file.
extern int gRunning;      // 0 while the event loop runs; any other value ends it
extern int gactive;       // suspend/resume toggle
extern int changed;       // 1 after a click or key that may have changed the label
extern int theChar;       // character of the last key event
extern WindowPtr activeWindow;        // the window that receives keys
extern int geditMode;     // 1: the canvas is in edit mode
extern int mode;          // 10 while an event makes a code: the length checks apply
extern Str255 globFilS;   // path of the current document, length-prefixed and zero-terminated
extern short gVRef;       // volume and folder of that document; both 0: globFilS is a full path
extern long gdirID;
extern short cVolRef;     // the current folder at start-up, against which relative names resolve
extern long cDirID;
extern Str255 gDefaultS;  // a label file chosen outside the File menu, length-prefixed; File command 202
                          // opens it from the current folder (cVolRef, cDirID); empty when none was chosen

// Further settings kept in the defaults file.
extern int non_drawn;       // 1: the EPS writer does not draw the text
extern int smallFirstChar;
extern int showSpecs;       // single-code preview: draw the size read-outs
extern int showTypes;       // canvas: show the kind of each item
extern int iteNumbers;      // canvas: show the number of each item
extern int grip;
extern int drawExtraText;
extern double gTrackAdjust;
// The whole-number settings that the options panel's fields 4 to 8 give
// (entry 0 field 4); field 5, the only one the panel makes, also gives
// gTrackAdjust with its hundredths. Choosing a code type clears field 4's.
constexpr int kStyleFields = 5;
extern int chStyle[kStyleFields];
extern int HeiDec;  // set to 0 whenever a bar height is typed
extern int iLock;
extern int iBrow;           // 1: no help window at start-up
extern int extrablocks;
extern int overPrint;

// Settings window state.
extern int background;  // panel: 0 code, 1 serial, 2 import, 3 options, 4 colour, 5 manual entry
extern int opTab;       // 0 options, 1 custom text, 2 dimensions
extern int colTab;      // 0 first, 1 second colour set
extern int curIteTyp;   // kinds in the selection: 1 barcode, 2 picture, 4 text, 8 other
extern int c_TE;        // focus index per panel, -1: none
extern int c_TE1;
extern int c_TE2;
extern int c_TE3;
extern int c_TE5;
extern int local;       // 1 while the settings comment of an EPS is applied
extern int hMode;       // height entry: 0 millimetres, 1 percent of the default, 2 inches

// Catalogue state of the current code type.
extern int chSpace;     // 1: extra gaps between the ITF digit groups
extern int gglen;       // digits expected for the code type, 0: no fixed count
extern int canEdit3;    // 1: the panels' digit-count fields are fixed
extern int anumer;      // serial numbering pop-up: 0 all items, 1 none, 2 all but item 2

// Sheet run: batch production fills it before the Output step, the sheet
// writer steps it label by label.
extern int gcite;       // number of the next code; 0: no sheet run under way
extern int gemode;      // 1 serial numbers, 2 import records
extern char gstar[256];  // start, end, increment and current value of the serial run
extern char gfini[256];
extern char gincr[256];
extern char gcurr[256];
extern int galpha;      // number base: 0 decimal, 1 base 94, 2 hexadecimal
extern int gtlen;       // length of the whole code text
extern int gelen;       // length of prefix and suffix together
extern int gaddn;       // 1: the run steps an add-on value
extern int importer;    // import flags, cleared when no sheet run is under way
extern int sepIm;

// Symbol box of a single code, set by the EPS header for the item writers.
extern double gCodeWidthBox;   // points
extern double gCodeHeightBox;  // points

// Window references.
extern WindowPtr wp;  // main settings window
extern WindowPtr disp2;  // preview and canvas
struct ControlRecord;
typedef ControlRecord** ControlHandle;
extern ControlHandle dispcon;  // the preview's Output button
extern WindowPtr ToolWin;
extern WindowPtr TabWin;
extern WindowPtr RulerWin;
extern WindowPtr ControlsWin;
extern WindowPtr PrintWin;
extern WindowPtr Gauge;
extern WindowPtr LabelWin;  // label setup window
extern WindowPtr disp;      // the open message box
// The back-most floating window once start-up has ended (main sets it to wp);
// 0 during start-up.
extern WindowPtr lastFloatingWindow;

// Menu references of the code-type menus (Create_Menu): menu 144, 236, 237,
// 253 and 254 (menu22[0], [1]), 238 to 243, 244, 245, 246, 235, 133 (output
// kinds), 151 (custom code types), 155 (scripts), 248, 249, 250.
extern MenuHandle menu;
extern MenuHandle menu3;
extern MenuHandle menu11;
extern MenuHandle menu22[2];
extern MenuHandle menu4;
extern MenuHandle menu5;
extern MenuHandle menu6;
extern MenuHandle menu7;
extern MenuHandle menu8;
extern MenuHandle menu9;
extern MenuHandle menu10;
extern MenuHandle menu12;
extern MenuHandle menu13;
extern MenuHandle menu15;
extern MenuHandle menu16;
extern MenuHandle menu17;
extern MenuHandle menu18;
extern MenuHandle menu19;
extern MenuHandle menu20;
extern MenuHandle menu21;
extern short menuID;  // 144 once the code-type menus are built

// Picture renderer state.
struct Picture;
typedef Picture** PicHandle;
extern PicHandle Pict;  // the picture the last screen render recorded
// 1 when the last screen render recorded no picture because the code or
// label is larger than a picture frame's 16-bit coordinates hold.
extern int pictTooLarge;
extern int globItem;    // index of the label item being drawn
extern double gOffset;  // matrix codes: half the excess of the text width over the symbol
extern int hWidth;      // width in points reserved for the right gauge mark
extern int bol;         // 1: bold digits for the character drawer
extern int textAboPos;  // baseline of the human-readable line drawn on top
extern Point ccpt;      // pen after the last item was drawn, from its top-left corner
extern Rect cpt;        // caret rectangle of a selected barcode item
extern int formsPrint;  // 1: forms printing (nothing sets it)
extern int gridOn;      // 1: the canvas shows its grid
extern int guideLayer;  // the layer the canvas edits: 0 the normal items, 1 the guide layer
extern short LeGrid[2]; // grid steps in points: [0] vertical, [1] horizontal
extern int offbar;      // height of the preview's top bar

// Batch production and the Output command.
extern int globlen;           // characters copied by the last GetAnyField
extern short vimportRef;      // the open import file of a run
extern short vimpoRef2;       // the open second file of a run
extern short iRefNum;         // volume and folder of the import file
extern long iDirID;
extern char gfoldername[1024];  // output folder of a batch, length-prefixed; empty: not chosen
extern char gfullpath[1024];    // the last file written, length-prefixed and zero-terminated
extern int sameFile;            // 1: the next text line goes to the batch's file
extern char theFileName2[1024]; // the batch's text file, length-prefixed and zero-terminated
extern short theVRefNum2;
extern int dirty;               // the document changed since it was saved

// The EPS barcode verifier (verify/): the measured elements of one bar group
// in hundredths of a micrometre (entry 0 the left margin, then bar, space,
// bar ...; two zero entries after the last bar), their module counts and
// edge distances, the ideal widths and the deviations.
constexpr int kVerifyEntries = 400;
extern int32_t barWidths[kVerifyEntries];
extern short current;           // entries stored: the index of the first terminating zero
extern int64_t smlen2;          // sum of the stored entries (then the symbol length)
extern int32_t barCode[kVerifyEntries];
extern int32_t barEdge[kVerifyEntries];
extern char codeRecon[256];     // the decoded text
extern char codeSets[256];      // EAN/UPC: the pattern set of each digit, 'A' or 'B'
extern char codetype[50];       // the family's short name
extern short addOn;             // 0 none, 1 five digits, 2 two digits
extern int32_t barCorrects[kVerifyEntries];
extern int32_t barDeviances[kVerifyEntries];
extern int32_t tscale;          // magnification in hundredths of a percent
extern int32_t barTolerance;    // allowed deviation, hundredths of a micrometre at 100 %
extern int32_t acc;             // measuring accuracy, hundredths of a micrometre
extern int32_t avbla, avwhi;    // mean deviation of the bars and of the spaces
extern short failed;            // 1 after a failed verdict
extern short repo;              // 1: the element listings are written
extern char verifierLog[1024];  // the log's path; empty: NewVerifierLog in the state folder
extern WindowPtr disp3;         // the results window
// A scanned grey-level profile's margins (hundredths of a micrometre) and
// its extreme reflectances in percent, of the spaces and of the bars.
extern int32_t leftMargin, rightMargin;
extern short spaceMax, spaceMin, barMax, barMin;
extern short negImage;          // 1: the bars are lighter than the spaces

// Restores every shared record to its start value.
void QvResetSharedRecords();

// The values of the shared records as they stand, put back by putBack: for
// work that must leave no trace in them (an item loaded and encoded only to
// learn whether its code can be made) and for work that is undone (an event
// that is refused). The records that hold pointers (handles, windows, menus)
// are neither kept nor put back: blocks made or released in the meantime,
// and windows opened or closed, stay as they are.
class QvSharedRecords {
 public:
  QvSharedRecords();
  void putBack() const;

 private:
  // The records that hold anything but zero bytes, one after the other;
  // where each record's copy begins in it, or kZero for a record of zeros
  // (most of them, most of the time). A record is written back only where
  // it differs, so that a copy neither fills nor writes pages that nothing
  // uses.
  static constexpr uint32_t kZero = UINT32_MAX;
  std::vector<unsigned char> bytes_;
  std::vector<uint32_t> at_;
};
