// The Barcode record's defaults and its encoding: the record is copied into
// the shared current-code settings, the code type's encoder runs directly
// (not through the dispatcher), and the element string comes back as the
// record's width string of module counts before it is drawn.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "codes2d/PDF417.h"
#include "drawingcode/Renderer.h"
#include "support/Paths.h"

int parselabels = 0;
int gRoundingMode = 0;
int gRendererMode = 0;
double gRendererScale = 0;

namespace {

// A bounded copy that always ends in a zero.
template <size_t N>
void CopyText(char (&out)[N], const char* text) {
  // At most N - 1 bytes are taken, which leaves room for the zero. memmove also allows source and
  // target to be the same buffer: BuildBarcodeFilemaker copies textAbove onto itself just to force
  // a terminator inside its bounds.
  const size_t n = strnlen(text, N - 1);
  std::memmove(out, text, n);
  out[n] = 0;
}

// The lengths are measured on the copy, so a text cut to the buffer size also gets the shorter
// length. Both buffers and both lengths change together here.
void SetMainCode(const char* text) {
  CopyText(chMainCode, text);
  CopyText(chMainCode2, chMainCode);
  len1 = len11 = int(std::strlen(chMainCode));
}

// Appends '0' to chMainCode up to count characters and cuts it there; the
// record's data follows.
void FillTo(Barcode* record, int count) {
  // len1 decides how much of chMainCode counts, held inside the buffer so that a negative or
  // oversized length cannot read past it. With count 12 and "59012" the result is "590120000000".
  std::string text(chMainCode, size_t(len1 < 0 ? 0 : std::min(len1, kMainCodeSize - 1)));
  text.resize(size_t(count), '0');
  // Storing through SetMainCode keeps len1, len11 and chMainCode2 in step with the padded text.
  // The encoders that follow read these shared values, not the local string.
  SetMainCode(text.c_str());
  CopyText(record->data, chMainCode);
}

// The whole part of a setting, held within the range of an int (NaN gives 0).
int WholePart(double v) {
  // NaN is the one value unequal to itself. It has to be caught first because clamp would pass it
  // on, and converting NaN or an out-of-range double to int is undefined. 99.9 gives 99, -7.9
  // gives -7 and 3e9 gives 2147483647.
  if (!(v == v)) return 0;
  return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

bool MatrixForm(int type) { return QvMatrixCode(type); }

// The form the drawing reads as it stands: the matrix codes and PDF417's
// three-row form.
bool KeptUnconverted(int type) { return MatrixForm(type) || type == kCodePDF417; }

// For these types CreateWidthString leaves everything up to and including the first CR as it is
// and converts only what follows.
bool SecondRowType(int type) {
  return type == kCodeEAN13 || type == kCodeISBN || type == kCodeISSN || type == kCodeEAN8 || type == kCodeUPCA;
}

// The GS1 field pass of DataBar data from index start; false after reporting
// a refusal.
bool DataBarFilter(int start) {
  if (EAN_APP_ID_FILTER(start, "#") == 0) return true;
  QvReportRefusal();
  return false;
}

// Picks the encoder call for the variant, after the GS1 field pass where one is needed. A refusal
// or an unknown variant returns before any encoding, yet RunEncoder still answers true, so an
// empty element string is what keeps the caller from drawing.
void EncodeDataBar(Barcode* record) {
  // The search comes before FillTo, which rewrites record->data. Afterwards the pointer serves
  // only as a flag, and the position is looked up again in chMainCode, the text being filtered.
  const char* bar = std::strchr(record->data, '|');
  if (len1 < 12) FillTo(record, 13);
  const int variant = record->variant;
  if (bar && variant < 5) {
    const char* inMain = std::strchr(chMainCode, '|');
    if (inMain && !DataBarFilter(int(inMain - chMainCode) + 1)) return;
  }
  if (variant >= 0 && variant <= 4) {
    mainRSS14A(variant + 1);
  } else if (variant == kVarDataBarExpanded) {
    if (!DataBarFilter(0)) return;
    mainRSS14A(6);
  } else if (variant == kVarDataBarExpandedStacked || variant == kVarDataBarCoupon) {
    // These two variants pass the same 6 as the plain expanded one, so the argument cannot tell
    // them apart; variation1 carries the difference.
    variation1 = variant;
    if (!DataBarFilter(0)) return;
    mainRSS14A(6);
    CopyText(record->textAbove, chHeadCode);
  } else {
    return;
  }
  // Reached only after an encoder call, so a refused record keeps the textRaise it came with.
  if (variant != kVarDataBarStackedOmni) record->textRaise = 3;
}

// The PDF417 texts that take the place of the symbol when the data does not fit.
const char* kPdfNoRoomForData =
    "Not enough rows and columns for the code, adjust the number of columns or rows in the pdf calculation, it is "
    "easier to increase the number of rows, please remember to increase the rows in multiples of 3";
const char* kPdfNoRoomForEc =
    "Not enough rows and columns for error correction level, adjust the number of columns or rows in the pdf "
    "calculation, it is easier to increase the number of rows, please remember to increase the rows in multiples of 3";

// True when the element string holds a symbol (false for the texts above).
bool EncodePdf417() {
  SeeFancyChars(chMainCode);
  // Siz, Hei and BW lose the record's magnification, height and width reduction here.
  // calcpdfrowcols() must run between these resets and BuildPDF417, which is given Hei and Siz as
  // they stand after it.
  Siz = -1;
  Hei = 0;
  BW = 0;
  human = kPdf417ThreeRowD;
  ByteComp = variation1 == kVarPDF417BC || variation1 == kVarPDF417Trunc ? 1 : 0;
  calcpdfrowcols();
  const int result = BuildPDF417(human, "", "", int(Hei), int(Siz), BW, chMainCode, chNum,
                                 variation1 == kVarPDF417Trunc ? 1 : 0);
  // The message goes into the emptied element string in place of a symbol. The caller copies that
  // string to record->widths before it looks at the false result, so the user's advice reaches the
  // record although nothing is drawn.
  if (result == kPdf417NoRoomForData || result == kPdf417NoRoomForEc) {
    const char* text = result == kPdf417NoRoomForData ? kPdfNoRoomForData : kPdfNoRoomForEc;
    cu_len = 0;
    QvPutElements(reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
    QvEndElements();
    return false;
  }
  if (result != kPdf417Done) QvReportRefusal();
  return result == kPdf417Done;
}

// Runs the code type's encoder; false when what the element string holds is
// not a symbol to draw.
bool RunEncoder(Barcode* record) {
  // Points at the shared buffer itself, so changes SeeFancyChars makes there are seen by the
  // encoders called with it afterwards.
  const unsigned char* main = reinterpret_cast<const unsigned char*>(chMainCode);
  switch (record->codeType) {
    case kCodeEAN13:
      // 12 is the number of EAN-13 digits without the check digit; EAN-8 and UPC-A below use 7 and
      // 11 in the same way. Longer input is passed on uncut.
      if (len1 < 12) FillTo(record, 12);
      EAN13();
      break;
    case kCodeISBN:
      code = kCodeISBN;
      variation1 = kVarISBN13;
      // Fewer than 12 characters are filled to 13, while a text of exactly 12 goes to ISBN()
      // unchanged.
      if (len1 < 12) FillTo(record, 13);
      ISBN();
      break;
    case kCodeISSN:
      code = kCodeISSN;
      ISSN();
      break;
    case kCodeEAN8:
      if (len1 < 7) FillTo(record, 7);
      EAN8();
      break;
    case kCodeUPCA:
      if (len1 < 11) FillTo(record, 11);
      UPCA();
      break;
    case kCodeUPCE:
      if (variation1 == kVarUPCE8Digit) {
        if (QvUpcETypedRefused()) return false;
        UPRecon();
      }
      UPCE();
      break;
    case kCodeITF:
      Intwofive();
      break;
    case kCodeCode128:
    case kCodeGS1128:
      OneTwoEight();
      break;
    case kCodeCode39:
      ThirtyNine();
      break;
    case kCodeCodabar:
      Codabar();
      break;
    case kCodeDataBar:
      EncodeDataBar(record);
      break;
    case kCodeDataMatrix:
      record->textRaise = 0;
      Siz = -1;
      // This encoder reads record->data, not chMainCode. After the GS1 check chMainCode is
      // therefore copied back, so that what was checked is also what gets encoded.
      if (record->gs1 == 1) {
        if (QvGS1PrefixRefused()) return false;
        CopyText(record->data, chMainCode);
      }
      doDataMatrixCode(reinterpret_cast<const unsigned char*>(record->data));
      record->dataMatrixFormat = preferredFormat;
      break;
    case kCodeQRCode:
      record->textRaise = 0;
      // The gs1 flag replaces whatever variant QvRenderBarcode stored in variation1.
      variation1 = record->gs1 == 1 ? kVarQRGS1 : kVarQRStandard;
      if (record->gs1 == 1 && QvGS1PrefixRefused()) return false;
      SeeFancyChars(chMainCode);
      // The copy must follow SeeFancyChars, because the encoder gets its bytes from record->data
      // but its length from len1, and both have to describe the same text.
      CopyText(record->data, chMainCode);
      QRencodeData(reinterpret_cast<const unsigned char*>(record->data), len1, 0, 1, 1, -1);
      break;
    case kCodeAztec:
      record->textRaise = 0;
      if (variation1 == kVarAztecGS1) {
        QvZintGS1(MakeAztec);
        break;
      }
      SeeFancyChars(chMainCode);
      MakeAztec(main, len1, variation1 == kVarAztecRune ? 2 : 0);
      break;
    case kCodeCodeOne:
      record->textRaise = 0;
      if (variation1 == 1) {
        QvZintGS1(MakeCodeOne);
        break;
      }
      SeeFancyChars(chMainCode);
      MakeCodeOne(main, len1, 0);
      break;
    case kCodeMicroQRCode:
      record->textRaise = 0;
      SeeFancyChars(chMainCode);
      MakeMicroQR(main, len1, 0);
      break;
    case kCodePDF417:
      record->textRaise = 0;
      return EncodePdf417();
    default:
      return false;  // no encoder here: nothing is drawn
  }
  return true;
}

}  // namespace

// Sets png to null without freeing it, so an image already held must be released first. A new
// record needs this call before QvRenderBarcode, which passes png to free().
void initBarcodeStruct(Barcode* r) {
  r->originX = 0;
  r->originY = 0;
  r->unused1 = 0;
  r->unused2 = 26;
  r->rotation = 0;
  r->codeType = kCodeEAN13;
  r->unused3 = 0;
  r->resolution = 203;
  r->outputMode = 0;
  CopyText(r->data, "590123412345");
  r->addOnText[0] = 0;
  r->textAbove[0] = 0;
  r->barHeight = 26.0;
  r->magnification = 100.0;
  r->widthReduction = 0.0;
  r->dataLength = 12;
  r->addOnLength = 0;
  r->unused4 = 0.0;
  r->showTextBelow = 1;
  r->borderWidth = 0.0;
  CopyText(r->belowFont, "Arial");
  CopyText(r->aboveFont, "Arial");
  r->textSize = 10;
  r->textHeight = 10;
  r->unused5 = 0;
  r->unused6 = 0.0;
  r->alignment = 1;
  r->unused7 = 0;
  r->frameExtra = 0;
  r->horizontalBearers = 0;
  r->verticalBearers = 0;
  r->topLine = 0;
  r->showTextAbove = 0;
  r->levelBars = 0;
  r->lightMargins = 1;
  r->variant = 0;
  std::fill(std::begin(r->unused8), std::end(r->unused8), 0);
  r->gaugeMark = 0;
  std::fill(std::begin(r->unused9), std::end(r->unused9), 0);
  std::fill(std::begin(r->unused10), std::end(r->unused10), 255);
  r->unusedText1[0] = 0;
  r->unusedText2[0] = 0;
  r->widths[0] = 0;
  r->widthsLength = 0;
  r->unusedText3[0] = 0;
  r->dataMatrixFormat = -1;
  r->textRaise = 5;
  r->gs1 = 0;
  r->quietZone = 1;
  r->png = nullptr;
}

// Must be applied once only, since some results are also inputs: the space byte 43 becomes 254
// (-2), and a second pass would turn 254 into a bar of 3. CR (13) is not listed and passes
// through, so the row ends survive.
unsigned char charToDots(const Barcode&, unsigned char element) {
  switch (element) {
    case 20: case 184: case 190: case 214: return 1;
    case 130: case 196: case 220: case 227: return 2;
    case 202: case 232: case 254: return 3;
    case 150: case 208: return 4;
    case 140: return 5;
    case 32: case 41: case 46: case 59: case 123: case 160: return 255;
    case 42: case 43: case 58: case 124: case 128: case 161: return 254;
    case 44: case 47: case 61: case 162: return 253;
    case 63: case 125: case 163: case 255: return 252;
    case 129: return 251;
    default: return element;
  }
}

// Depends on the shared code rather than record->codeType, so the caller sets code again after
// encoding.
void CreateWidthString(Barcode* record) {
  const int length = std::clamp(record->widthsLength, 0, int(sizeof record->widths) - 1);
  record->widths[length] = 0;
  auto* w = reinterpret_cast<unsigned char*>(record->widths);
  int first = 0;
  if (SecondRowType(code)) {
    const void* cr = std::memchr(w, 13, size_t(length));
    if (cr) first = int(static_cast<const unsigned char*>(cr) - w) + 1;
  }
  // The end is exclusive: the last byte is left alone, and with text shown everything from the
  // last CR on. Otherwise a ")" in the text line, byte 41, would turn into 255. An empty string
  // gives -1 and no loop runs.
  int end = length - 1;
  if (record->showTextBelow == 1) {
    for (int i = length - 1; i >= 0; --i)
      if (w[i] == 13) {
        end = i;
        break;
      }
  }
  for (int i = first; i < end; ++i) w[i] = charToDots(*record, w[i]);
}

// Expects the main text in chMainCode, with human, variation1 and BW already set, as
// QvRenderBarcode does; record->data is not loaded here. width and height are handed only to
// DrawBarcode, so they stay untouched when nothing is drawn.
void BuildBarcodeFilemaker(int* width, int* height, Barcode* record) {
  cu_len = 0;
  nu = 0;
  code = record->codeType;
  // Encoders may pad or rewrite record->data, so the text as typed is saved here and put back just
  // before drawing.
  CopyText(record->typedData, record->data);
  Siz = WholePart(record->magnification);
  Hei = WholePart(record->barHeight);
  CopyText(chAddCode, record->addOnText);
  len2 = std::clamp(record->addOnLength, 0, int(std::strlen(chAddCode)));
  CopyText(record->textAbove, record->textAbove);
  gRoundingMode = 2;
  parselabels = 0;
  chMainCode[kMainCodeSize - 1] = 0;
  // A length outside the buffer is replaced by the measured one, after the line above has made
  // sure that a terminator exists.
  if (len1 < 0 || len1 >= kMainCodeSize) len1 = int(std::strlen(chMainCode));

  const bool drawable = RunEncoder(record);

  // Encoders can change code, and both the conversion test and CreateWidthString read it.
  code = record->codeType;
  const int n = std::clamp(cu_len, 0, kElementSize);
  std::memcpy(record->widths, chNum, size_t(n));
  record->widths[n] = 0;
  CopyText(record->textAbove, chHeadCode);
  record->widthsLength = n;
  // The width string and the text above are already in the record at this point, so a caller can
  // read them even when drawing is skipped.
  if (n == 0 || !drawable) return;
  if (!KeptUnconverted(code)) CreateWidthString(record);
  CopyText(record->data, record->typedData);
  record->dataLength = int(std::strlen(record->data));
  DrawBarcode(record, width, height);
}

// Draws a fixed Data Matrix sample to obtain its size. Several settings are written to both the
// record and the shared variables, because encoding and drawing do not read the same ones. The
// static record makes this unsuitable for concurrent calls.
void BuildBarcodeNew(int* width, int* height) {
  static Barcode record;  // 38 KB: kept off the stack
  initBarcodeStruct(&record);
  cu_len = 0;
  record.codeType = code = kCodeDataMatrix;
  record.variant = 0;
  const char* sample = "QUORVEL 12345678901";  // 19 characters that fit 12 x 26
  CopyText(record.data, sample);
  CopyText(record.typedData, sample);
  SetMainCode(sample);
  CopyText(record.addOnText, "12X26");
  CopyText(chAddCode, "12X26");
  record.addOnLength = len2 = int(std::strlen(chAddCode));
  record.barHeight = 26.0;
  Hei = 26;
  record.magnification = 100.0;
  Siz = 100;
  record.widthReduction = 0;
  BW = 0;
  record.showTextBelow = 0;
  human = 0;
  record.lightMargins = 1;
  CopyText(record.belowFont, "Arial");
  CopyText(record.aboveFont, "Arial");
  record.textSize = 10;
  record.textHeight = 10;
  lineHeight = 10;
  record.resolution = 203;
  record.rotation = 0;
  record.alignment = 2;
  record.quietZone = 4;
  record.showTextAbove = 0;
  record.borderWidth = 0;
  record.textAbove[0] = 0;
  gRoundingMode = 2;
  parselabels = 0;
  cu_len = 0;
  nu = 0;
  // The result can be ignored: gs1 is 0 after the defaults, and the Data Matrix case returns false
  // only for a refused GS1 prefix.
  RunEncoder(&record);
  const int n = std::clamp(cu_len, 0, kElementSize);
  std::memcpy(record.widths, chNum, size_t(n));
  record.widths[n] = 0;
  CopyText(record.textAbove, chHeadCode);
  record.widthsLength = n;
  CopyText(record.data, record.typedData);
  record.dataLength = int(std::strlen(record.data));
  DrawBarcode(&record, width, height);
  // Only width and height reach the caller; the image is dropped here, before the next call resets
  // the pointer to null.
  std::free(record.png);
  record.png = nullptr;
}

// Loads the shared settings from the record, then encodes and draws. Clearing png first makes the
// result speak for this call alone. The image belongs to the record until it is freed with free()
// or by the next call, so png must be null or a heap block on entry.
bool QvRenderBarcode(Barcode* record, int* width, int* height) {
  std::free(record->png);
  record->png = nullptr;
  record->data[sizeof record->data - 1] = 0;
  SetMainCode(record->data);
  human = record->showTextBelow == 1 ? 1 : 0;
  variation1 = record->variant;
  BW = 0;
  BuildBarcodeFilemaker(width, height, record);
  return record->png != nullptr;
}

// ---------------------------------------------------------------------------
// Text routines and the settings folder.

unsigned char* btrim(unsigned char* text) {
  const size_t n = std::strlen(reinterpret_cast<char*>(text));
  if (n < 2) return text;
  size_t start = 0, end = n;
  while (start < end && std::isspace(text[start])) ++start;
  while (end > start && std::isspace(text[end - 1])) --end;
  // The ranges can overlap, hence memmove. A text of two or more blanks ends up empty, while a
  // single blank was returned unchanged above.
  std::memmove(text, text + start, end - start);
  text[end - start] = 0;
  return text;
}

char* replaceallb(const char* text, const char* find, const char* replacement) {
  if (!find || !replacement || !*find) return strdup(text);
  const size_t f = std::strlen(find);
  std::string out;
  // The scan moves on in the source, never in the output, so inserted text is not searched again:
  // replacing "aa" with "a" turns "aaaa" into "aa", and a replacement containing find cannot loop
  // forever. text itself must not be null.
  for (const char* p = text; *p;) {
    if (std::strncmp(p, find, f) == 0) {
      out += replacement;
      p += f;
    } else {
      out += *p++;
    }
  }
  return strdup(out.c_str());
}

char* nthfieldc(char* destination, size_t size, const char* text, char separator, int n) {
  NthField(text, destination, size, separator, n);
  return destination;
}

int countfields(const char* text, char separator) { return NumFields(text, separator) - 1; }

char* getappsupportfolderf(char* destination, size_t size, const char* name) {
  if (size == 0) return destination;
  // Emptied first, so each failure below leaves an empty string that callers can test.
  destination[0] = 0;
  char folder[1024];
  GetUserFolder(folder, "Library:Preferences:");
  size_t n = std::strlen(folder);
  if (n == 0) return destination;
  while (n > 1 && folder[n - 1] == '/') folder[--n] = 0;
  // The folder and the ones above it, made when missing.
  for (char* p = folder + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = 0;
    // Results are ignored because an existing folder also reports an error. For /a/b/c the loop
    // makes /a and /a/b, and the call after it makes /a/b/c; name itself is not created.
    mkdir(folder, 0777);
    *p = '/';
  }
  mkdir(folder, 0777);
  const int written = std::snprintf(destination, size, "%s/%s", folder, name);
  // A path cut short would name a different place, so it is discarded whole.
  if (written < 0 || size_t(written) >= size) destination[0] = 0;
  return destination;
}
