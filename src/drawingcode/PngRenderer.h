// The PNG barcode renderer: a Barcode record in, the encoded symbol and a PNG
// of it out. A C++ program linked with quorvel_core fills a record
// (initBarcodeStruct, then the code type, data and settings) and calls
// QvRenderBarcode:
//
//   Barcode* b = new Barcode;
//   initBarcodeStruct(b);
//   b->codeType = kCodeCode128;
//   std::snprintf(b->data, sizeof b->data, "%s", "Quorvel");
//   int w = 0, h = 0;
//   if (QvRenderBarcode(b, &w, &h)) fwrite(b->png, 1, b->pngLength, file);
//   std::free(b->png);
//
// The renderer encodes through the application's encoders, which work on the
// shared current-code settings (state/Shared.h): it overwrites them. Failures
// of the drawing layer (a symbol larger than the bitmap limit) are thrown as
// Tyvra::UtException (drawingcode/LayerErrors.h).
#pragma once

#include "drawingcode/LayerErrors.h"
#include "state/Shared.h"

// One request and its results. Text fields are zero-terminated Mac Roman.
struct Barcode {
  int originX;       // pixels added to every x of bars and text
  int originY;       // pixels added to the bar height and the top of every bar
  int unused1;
  int unused2;
  int rotation;      // degrees the finished image is turned (90 clockwise)
  int codeType;      // kCodeEAN13 ... kCodeMicroQRCode
  int unused3;
  int resolution;    // printer dots per inch: 200, 203, 300, 600 or 1200
  int outputMode;    // 500: background only
  char data[2048];
  char typedData[2048];
  char addOnText[50];   // add-on digits or option text ("12X26" for Data Matrix)
  char textAbove[50];
  double barHeight;     // millimetres
  double magnification;  // percent
  double widthReduction;
  int dataLength;
  int addOnLength;
  double unused4;
  int showTextBelow;
  double borderWidth;   // points: white margin with frame or bearers; 0 none
  char belowFont[100];
  char aboveFont[100];
  int textSize;         // points (doubled by every drawing of ITF, Code 128, Code 39, GS1-128)
  int textHeight;       // points the human-readable line takes from the bars
  int unused5;
  double unused6;
  int alignment;        // 0 left, 1 centre, 2 right
  int unused7;
  int frameExtra;
  int horizontalBearers;
  int verticalBearers;
  int topLine;
  int showTextAbove;
  int levelBars;
  int lightMargins;
  int variant;          // GS1 DataBar kind, EAN-13 variant, or the variant of other types
  int unused8[3];
  int gaugeMark;
  int unused9[5];
  int unused10[3];
  char unusedText1[255];
  char unusedText2[255];
  char widths[32768];   // the element string as signed module counts
  int widthsLength;
  char unusedText3[256];
  int dataMatrixFormat;  // Data Matrix size chosen; -1 square
  char unusedBlock[512];
  int textRaise;        // points between the bar area's bottom and the text baseline
  int gs1;              // Data Matrix and QR data as GS1 identifiers
  int quietZone;        // modules of matrix codes on each side
  char spare[8];
  unsigned char* png;   // PNG bytes from the standard heap; the caller frees them
  int pngLength;
};

// Writes every default: an EAN-13 of a sample number at 100 %, 26 mm, 203 dpi,
// text below in Arial 10 centred, no border. png becomes null (a PNG still
// held is not released); typedData, the spare blocks and pngLength are kept.
void initBarcodeStruct(Barcode* record);

// Encodes the record with the shared code texts the caller set (chMainCode,
// chMainCode2, len1, len11, human, variation1; BW 0) and draws it: the PNG
// goes into the record, the reported size (image pixels over whole
// 2 x resolution / 67) into width and height. An encoder that makes no
// symbol leaves the record without an image.
void BuildBarcodeFilemaker(int* width, int* height, Barcode* record);

// The self-test: a fixed Data Matrix record encoded and drawn.
void BuildBarcodeNew(int* width, int* height);

// The whole road for a program: sets the shared texts from data, human from
// showTextBelow and variation1 from variant, then BuildBarcodeFilemaker.
// True when the record holds a PNG.
bool QvRenderBarcode(Barcode* record, int* width, int* height);
