// The process-wide records every part of the application shares: the current
// code settings and texts, the element string, the label document, the output
// selection and the window references, with the enumerators that name their
// values. Each is defined once, in Shared.cpp; QvResetSharedRecords() puts all
// of them back to their start values.
#pragma once

#include "toolbox/MacTypes.h"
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

// ---------------------------------------------------------------------------
// Buffer sizes.
constexpr int kMainCodeSize = 2048;   // chMainCode, chMainCode2, chMainCode3, chMainCode4
constexpr int kAddCodeSize = 255;     // chAddCode, chAddCode2, chPrefix, chSuffix
constexpr int kHeadCodeSize = 2496;   // chHeadCode
constexpr int kElementSize = 10240;   // chNum
constexpr int kTextCopyLimit = 255;   // most copies into the code texts stop here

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

// Window references.
extern WindowPtr wp;  // main settings window
extern WindowPtr disp2;  // preview and canvas
extern WindowPtr ToolWin;
extern WindowPtr TabWin;
extern WindowPtr RulerWin;
extern WindowPtr ControlsWin;
extern WindowPtr PrintWin;
extern WindowPtr Gauge;

// Restores every shared record to its start value.
void QvResetSharedRecords();
