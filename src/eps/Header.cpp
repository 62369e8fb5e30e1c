// The frame of every document: header comments with the settings comment and
// the bounding boxes, the prolog of the flavour, the lines that end a label's
// page, the trailer, the Type 3 font dictionary, and the PDF 1.4 objects with
// their cross-reference table.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "eps/TextRuns.h"
#include "label/LabelItems.h"
#include "label/LayoutText.h"
#include "toolbox/Fonts.h"
#include "toolbox/Resources.h"


namespace {

// Prolog texts: the Illustrator drawing operators every Illustrator flavour
// shares, and the procedure sets of each flavour.
enum : short {
  kPrologAi1 = 100,
  kPrologAi88 = 128,
  kPrologAi3 = 129,
  kPrologAi5Level2 = 130,
  kPrologAi5 = 131,
  kPrologAi5Setup = 132,
  kPrologType3 = 133,
  kPrologOperators = 134,
};

// PDF object offsets of the document being written, by object number.
constexpr int kPdfObjects = 7 + kPdfFontObjects;
long gPdfOffset[kPdfObjects];
int gPdfContent;  // number of the content object
// A single code's page is the box its page paints, known once the page is
// written: the page names it as an object written after the content.
bool gPdfBoxLater;
QvExtent gPdfBox;

bool gType3Open;  // the Type 3 font dictionary is open
int gBoxBottom;   // lower edge of the document's box

}  // namespace

double gCodeBoxLeft;

namespace {


// Width in points of a Mac Roman text in the font of a matrix code's text
// (fontBelow, Helvetica for the bar font) at a size, fractional widths.
double TextWidthIn(const char* text, int count, double size) {
  short font = 0;
  if (fontBelow[0] > 254) fontBelow[0] = 254;
  fontBelow[fontBelow[0] + 1] = 0;
  GetFNum(QvDataBarTextFont(fontBelow), &font);
  double w = 0;
  for (int i = 0; i < count && text[i]; ++i) w += QvCharAdvance(font, 0, size, static_cast<unsigned char>(text[i]), true);
  return w;
}

void QuietZones(double* left, double* right);

// The box of a single code (points), with gOffset for matrix codes.
void SymbolBox() {
  const double s = Siz / 100;
  const double w0 = GetCodeWidth();
  double W, H;
  gOffset = 0;
  if (QvMatrixCode(code)) {
    W = w0 / 25400 * 72 * s + 2 * line + 2 * insetAmount + 2 * extraMargin;
    // As tall as the symbol's rows with their quiet zone (rectangular Data
    // Matrix and Code One sizes are not square).
    int cols = 0, rows = 0;
    QvMatrixSize(&cols, &rows);
    H = W - (cols - rows) * 1000.0 / 25400 * 72 * s;
    if (human == 1 || attTop == 1) {
      const double size = customTeSize != 0 ? customTeSize : std::trunc(Siz * 0.1);
      const QvLineText line = QvMatrixLineText();
      double t = TextWidthIn(line.text, line.length, size);
      if (chHeadCode[0]) t = std::max(t, TextWidthIn(chHeadCode, kHeadCodeSize, size));
      if (t > W) {
        gOffset = (t - W) / 2;
        W = t;
      }
    }
    if (human == 1) H += Siz * 10 / 100;
    if (attTop == 1) H += Siz * 10 / 100;
    if (extrablocks > 0) {
      const double e = extrablocks * 2000.0 / 25400 * 72 * s;
      W += e;
      H += e;
    }
  } else {
    W = w0 / 25400 * 72 * s + 2 * line + 2 * insetAmount + 2 * extraMargin + 2;
    H = QvEpsRowSymbolHeight();
  }
  gCodeBoxLeft = 0;
  QuietZones(&gCodeBoxLeft, &W);
  gCodeWidthBox = W;
  gCodeHeightBox = H;
}

// The quiet zones that a symbology needs left and right of its bars, in
// micrometres at 100 % before the code type's element scale; false for the
// code types without such a rule here (ITF writes its own into the row).
bool QuietZoneWidths(double* left, double* right) {
  constexpr double kModule = 330;    // EAN, UPC and Code 128 modules
  constexpr double kNarrow = 1016;   // the narrow element of the wide/narrow codes
  switch (code) {
    case kCodeEAN13:
    case kCodeISBN:
    case kCodeISSN:
    case kCodeMotherCare:
    case kCodePlusCode:
    case kCodePIP:
      *left = 11 * kModule;
      *right = 7 * kModule;
      break;
    case kCodeEAN8:
    case kCodeMS78:
      *left = *right = 7 * kModule;
      break;
    case kCodeUPCA:
      *left = *right = 9 * kModule;
      break;
    case kCodeUPCE:
      *left = 9 * kModule;
      *right = 7 * kModule;
      break;
    case kCodeCode128:
    case kCodeGS1128:
      *left = *right = 10 * kModule;
      break;
    // These rows carry no light margin of their own.
    case kCode2Of5:
    case kCodeCode11:
    case kCodeCodabar:
      *left = *right = 10 * kNarrow;
      break;
    case kCodePlessey:
    case kCodeMSI:
      *left = *right = 12 * kNarrow;
      break;
    case kCodePDF417:
      *left = *right = 2 * kModule;
      break;
    case kCodeMicroPDF417:
      *left = *right = kModule;
      break;
    case kCodeCodablockF:
      *left = *right = 10 * kModule;
      break;
    default:
      return false;
  }
  if (len2 > 0 && QvAddOnCode(code)) *right = 5 * kModule;  // behind the add-on
  return true;
}

// Widens the box [*left, *right] (points) so that it holds the symbology's
// quiet zones beside the bars, placed as the bar writer places them.
void QuietZones(double* left, double* right) {
  double qLeft = 0, qRight = 0;
  if (!QuietZoneWidths(&qLeft, &qRight)) return;
  const int end = std::min(cu_len, kElementSize);
  double x = 0, first = -1, last = 0;
  for (int i = QvFullBarRow(); i < end && chNum[i] != 13; ++i) {
    const int w = charToWidth(chNum[i]);
    if (w == 111) continue;
    if (w > 0 && first < 0) first = x;
    x += std::abs(w);
    if (w > 0) last = x;
  }
  if (first < 0) return;
  const double scale = Siz / 100 * QvDrawnElementScale(code) * 72 / 25400;  // micrometres to points
  const double origin = std::trunc(gline + insetAmount) + extraMargin + 1;
  *left = std::min(*left, origin + (first - qLeft) * scale);
  *right = std::max(*right, origin + (last + qRight) * scale);
}

// "Monday, December 14, 2026", the same in every locale.
std::string LongDate() {
  static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return std::string(kDays[t.tm_wday % 7]) + ", " + kMonths[t.tm_mon % 12] + " " + std::to_string(t.tm_mday) + ", " +
         std::to_string(t.tm_year + 1900);
}

// The PostScript names of the document's fonts, for the font comment.
void FontComment() {
  const bool listed = fontName[0][0] != 0;
  if (human != 1 && !listed) return;
  std::string names[32];
  int n = 0;
  if (code == kCodeEAN13 && variation1 == kVarEAN13Halfords) names[n++] = "Helvetica";
  if (code == kCodeEAN13 && variation1 == kVarEAN13TextAbove) names[n++] = "Times-Roman";
  for (int i = 0; i < 29 && fontName[i][0] != 0; ++i) {
    unsigned char mac[256] = {0};
    const int len = std::min<int>(fontName[i][0], 98);
    mac[0] = static_cast<unsigned char>(len);
    std::memcpy(mac + 1, fontName[i] + 1, size_t(len));
    unsigned char ps[256];
    GetLaserFontName(ps, mac);
    if (n < 32) names[n++] = std::string(reinterpret_cast<const char*>(ps + 1), ps[0]);
  }
  // The first name on the comment's own line, each further one on a "%%+" line.
  for (int i = 0; i < n; ++i) EpsPrintf(i == 0 ? "%%%%DocumentFonts: %s\r" : "%%%%+ %s\r", names[i].c_str());
}

// "%%BoundingBox" in whole points, rounded outward, and the exact box as
// "%%HiResBoundingBox".
std::string BoxLines(const QvExtent& b) {
  constexpr double kEps = 1e-6;  // 144.00000000000003 is 144
  const long box[4] = {long(std::floor(b.x0 + kEps)), long(std::floor(b.y0 + kEps)), long(std::ceil(b.x1 - kEps)),
                       long(std::ceil(b.y1 - kEps))};
  char text[256];
  std::snprintf(text, sizeof text, "%%%%BoundingBox: %ld %ld %ld %ld\r", box[0], box[1], box[2], box[3]);
  std::string lines = text;
  const double hires[4] = {b.x0, b.y0, b.x1, b.y1};
  lines += "%%HiResBoundingBox:";
  for (double v : hires) {
    char number[64];
    const auto r = std::to_chars(number, number + sizeof number, std::isfinite(v) ? v + 0.0 : 0.0,
                                 std::chars_format::fixed, 6);
    lines += ' ';
    lines.append(number, r.ec == std::errc() ? size_t(r.ptr - number) : 0);
  }
  return lines + "\r";
}

QvExtent Extent(double x0, double y0, double x1, double y1) {
  QvExtent e;
  e.add(x0, y0);
  e.add(x1, y1);
  return e;
}

// The symbol box of a single code, before what the page paints is known.
QvExtent SymbolExtent(int bottom) { return Extent(gCodeBoxLeft, bottom, gCodeWidthBox, gCodeHeightBox); }

void Boxes(int left, int bottom) {
  LabelLayout& sheet = labelBack3;
  if (sheet.labelWidth != 0) {
    if (sheet.sheetWidth == 0) {
      sheet.sheetWidth = 5950000;
      sheet.sheetHeight = 8410000;
    }
    const double w = sheet.sheetWidth / 10000.0, h = sheet.sheetHeight / 10000.0;
    const std::string lines = BoxLines(Extent(left, bottom, w, h));
    TEInsert2(lines.data(), int(lines.size()));
    EpsPrintf("%%%%TemplateBox: %d %d %f %f\r", left, bottom, w, h);
    EpsPrintf("%%%%TileBox: %d %d %f %f\r", left, bottom, w, h);
  } else if (labelBack.labelWidth != 0) {
    const double w = labelBack.labelWidth * 0.1, h = labelBack.labelHeight * 0.1;
    const std::string lines = BoxLines(Extent(left, bottom, w, h));
    TEInsert2(lines.data(), int(lines.size()));
    EpsPrintf("%%%%TemplateBox: %d %d %f %f\r", left, bottom, w, h);
    EpsPrintf("%%%%TileBox: %d %d %f %f\r", left, bottom, w, h);
  } else {
    // The box must also hold whatever the page paints outside the symbol
    // (text overhanging it, a stroked frame): the rest of the document waits
    // until the page is written (QvEpsFinishBox).
    gBoxBottom = bottom;
    QvEpsHold(BoxLines(SymbolExtent(bottom)));
    EpsPrintf("%%%%TemplateBox: %d %d %d %d\r", left, bottom, 612, 864);
    EpsPrintf("%%%%TileBox: %d %d %d %d\r", left, bottom, 612, 864);
  }
}

void ProcSets() {
  switch (ill) {
    case kIllAi1:
      TEInsert2("%%DocumentProcSets: Adobe_Illustrator_1.1 0 0\r"
                "%%DocumentSuppliedProcSets: Adobe_Illustrator_1.1 0 0\r");
      break;
    case kIllAi88: {
      static const char* const kSets[] = {"Adobe_packedarray 1.0 0", "Adobe_cmykcolor 1.1 0", "Adobe_cshow 1.1 0",
                                          "Adobe_customcolor 1.0 0", "Adobe_pattern 1.9 0",   "Adobe_Illustrator88 1.19 0"};
      for (const char* set : kSets) EpsPrintf("%%%%DocumentProcSets: %s\r%%%%DocumentSuppliedProcSets: %s\r", set, set);
      break;
    }
    case kIllAi3:
      TEInsert2("%%DocumentSuppliedResources: procset Adobe_packedarray 2.0 0\r"
                "%%+ procset Adobe_cshow 1.1 0\r"
                "%%+ procset Adobe_customcolor 1.0 0\r"
                "%%+ procset Adobe_typography_AI3 1.0 0\r"
                "%%+ procset Adobe_pattern_AI3 1.0 0\r"
                "%%+ procset Adobe_Illustrator_AI3 1.0 1\r");
      break;
    case kIllAi5:
    case kIllIndigo:
      TEInsert2("%%DocumentSuppliedResources: procset Adobe_level2_AI5 1.0 0\r"
                "%%+ procset Adobe_IllustratorA_AI5 1.0 0\r"
                "%%+ procset Adobe_typography_AI5 1.0 0\r");
      break;
    default:
      break;
  }
}

// Writes a prolog text as it stands; a missing one leaves the document broken,
// which the writer reports.
void Prolog(short id) {
  const std::string* text = QvGetTextResource(id);
  if (!text || text->empty()) {
    QvEpsFail(resNotFound);
    return;
  }
  QvEpsWriteRaw(text->data(), text->size());
}

// The PDF tail: the end of the content stream, its length object, a single
// code's page box and the cross-reference table.
void PdfEnd() {
  TEInsert2("endstream\rendobj\r");
  const int lengthObject = gPdfContent + 1;
  if (lengthObject < kPdfObjects) gPdfOffset[lengthObject] = QvEpsPosition();
  EpsPrintf("%d 0 obj\r%d\rendobj\r", lengthObject, p1[0]);
  int last = lengthObject;
  if (gPdfBoxLater) {
    last = lengthObject + 1;
    if (last < kPdfObjects) gPdfOffset[last] = QvEpsPosition();
    EpsPrintf("%d 0 obj\r[%f %f %f %f]\rendobj\r", last, gPdfBox.x0 + 0.0, gPdfBox.y0 + 0.0, gPdfBox.x1 + 0.0,
              gPdfBox.y1 + 0.0);
    gPdfBoxLater = false;
  }
  const long xref = QvEpsPosition();
  const int entries = last + 1;
  EpsPrintf("xref\r0 %d\r%010d 65535 f \r", entries, 0);
  for (int k = 1; k < entries; ++k) EpsPrintf("%010ld 00000 n \r", k < kPdfObjects ? gPdfOffset[k] : 0L);
  EpsPrintf("trailer\r<< /Size %d\r/Root 1 0 R\r>>\rstartxref\r%ld\r%%%%EOF\r", entries, xref);
}

}  // namespace

int writeHeader(short pageWidth, short pageHeight, short fileRef) {
  (void)fileRef;  // everything goes through the document stream
  const double savedSiz = Siz, savedHei = Hei;
  static char savedTyped[kMainCodeSize];
  std::memcpy(savedTyped, chMainCode2, sizeof savedTyped);
  const int savedLen11 = len11;
  gType3Open = false;  // a new document: no font form of an unfinished one is open

  getCodeScale(cLength);
  gCodeBoxLeft = 0;
  const int boxLeft = 0, boxBottom = int(gBaseAdjust);
  gBoxBottom = boxBottom;
  if (QvEpsSingleCode()) SymbolBox();

  if (ill == kIllPdf) {
    TEInsert2("%PDF-1.4");
  } else {
    // A label's title and settings comment tell the label's code, its
    // front-most barcode item as it is written, whatever item was loaded
    // last: a picture's, a text's or a shape's fields are no code.
    std::optional<QvItemSettingsKept> labelCode;
    if (const int n = labelBack.labelWidth != 0 ? QvLabelCodeItem() : -1; n >= 0) {
      labelCode.emplace();
      getItemData(n);
      getCodeScale(cLength);
      QvNameCodeType();
    }
    if (QvEpsSingleCode() && orient != 0) SetOrient(200, Rect{int16_t(boxBottom), 0, pageHeight, pageWidth}, orient);
    if (ill <= kIllAi88) TEInsert2(purePost == kPostEps && ill != kIllType3 ? "%!PS-Adobe-2.0 EPSF-1.2\r" : "%!PS-Adobe-2.0\r");
    else TEInsert2(purePost == kPostEps ? "%!PS-Adobe-3.0 EPSF-3.0\r" : "%!PS-Adobe-3.0\r");

    if (ill == kIllType3) {
      TEInsert2("%%Title: QUOrvel X.0 ZEF\r%%FontName: TEST\r");
      // No box is written, but a sheet still needs its size: the labels of
      // the glyph stand on the same A4 sheet as in the other flavours.
      if (labelBack3.labelWidth != 0 && labelBack3.sheetWidth == 0) {
        labelBack3.sheetWidth = 5950000;
        labelBack3.sheetHeight = 8410000;
      }
    } else {
      // The title names the code the settings comment records, cleaned alike.
      const std::string title = QvCurrentSettingsTitle();
      EpsPrintf("%%%%Creator: QUOrvel X.0 ZEF\r%%%%Title: %s\r", title.c_str());
    }
    const std::string options = QvCurrentSettingsComment();
    QvEpsWriteRaw(options.data(), options.size());
    labelCode.reset();
    EpsPrintf("%%%%CreationDate: %s\r", LongDate().c_str());
    ProcSets();
    if (ill != kIllType3) {
      FontComment();
      Boxes(boxLeft, boxBottom);
      if (ill >= kIllAi88 && customColour == 1) doColour(1);
    }
  }

  Siz = savedSiz;
  Hei = savedHei;
  std::memcpy(chMainCode2, savedTyped, sizeof savedTyped);
  len11 = savedLen11;
  return 0;
}

QvExtent QvEpsDocumentBox() {
  LabelLayout& sheet = labelBack3;
  if (sheet.labelWidth != 0) {
    if (sheet.sheetWidth == 0) {
      sheet.sheetWidth = 5950000;
      sheet.sheetHeight = 8410000;
    }
    return Extent(0, gBoxBottom, sheet.sheetWidth / 10000.0, sheet.sheetHeight / 10000.0);
  }
  if (labelBack.labelWidth != 0) return Extent(0, gBoxBottom, labelBack.labelWidth * 0.1, labelBack.labelHeight * 0.1);
  QvExtent box = SymbolExtent(gBoxBottom);
  box.add(QvEpsHeldExtent());
  return box;
}

void QvEpsFinishBox() {
  if (!QvEpsHolding()) return;
  const QvExtent box = QvEpsDocumentBox();
  if (ill == kIllPdf) {
    // The page's box object follows the content (PdfEnd).
    gPdfBox = box;
    QvEpsRelease("");
    return;
  }
  QvEpsRelease(BoxLines(box));
}

bool QvSingleCodePage(QvCodePage* out) {
  if (labelBack.labelWidth != 0 || !QvLabelItem(labelParts[0])) return false;
  const LabelLayout keptSheet = labelBack3;
  const int keptIll = ill;
  const double keptShift = gxyy, keptOffset = gOffset, keptLeft = gCodeBoxLeft;
  const double keptWidth = gCodeWidthBox, keptHeight = gCodeHeightBox;
  const int keptBottom = gBoxBottom;
  labelBack3.labelWidth = 0;  // the code itself, not a sheet of it
  ill = kIllPdf;
  QvPdfTextSave();
  QvPdfFontsAsUsed(true);
  getItemData(0);
  QUOrvel();
  // The symbol box as the header gives it (writeHeader).
  const double keptSiz = Siz, keptHei = Hei;
  getCodeScale(cLength);
  gBoxBottom = int(gBaseAdjust);
  SymbolBox();
  Siz = keptSiz;
  Hei = keptHei;
  gxyy = 0;
  out->page = QvItemPage{};
  QvEpsCaptureBegin(&out->page.content);
  EpsPageCode(filRef, 0, 0);
  QvEpsCaptureEnd();
  out->box = SymbolExtent(gBoxBottom);
  out->box.add(QvPaintedExtent(out->page.content));
  for (int k = 1; k <= QvPdfFontsCount(); ++k) {
    std::string mac, ps;
    std::array<bool, 256> shown{};
    if (QvPdfFontShown(k, &mac, &ps, &shown)) out->page.fonts.push_back(mac);
  }
  QvPdfTextRestore();
  ill = keptIll;
  labelBack3 = keptSheet;
  gxyy = keptShift;
  gOffset = keptOffset;
  gCodeBoxLeft = keptLeft;
  gCodeWidthBox = keptWidth;
  gCodeHeightBox = keptHeight;
  gBoxBottom = keptBottom;
  return true;
}

int bombHeader(short fileRef) {
  (void)fileRef;
  TEInsert2("%%EndComments\r");
  switch (ill) {
    case kIllType3:
      Prolog(kPrologType3);
      break;
    case kIllAi1:
      Prolog(kPrologOperators);
      Prolog(kPrologAi1);
      break;
    case kIllAi88:
      Prolog(kPrologOperators);
      Prolog(kPrologAi88);
      TEInsert2("%%EndProlog\r%%BeginSetup\r"
                "Adobe_packedarray /initialize get exec\r"
                "Adobe_cmykcolor /initialize get exec\r"
                "Adobe_cshow /initialize get exec\r"
                "Adobe_customcolor /initialize get exec\r"
                "Adobe_pattern /initialize get exec\r"
                "Adobe_Illustrator88 /initialize get exec\r");
      break;
    case kIllAi3:
      Prolog(kPrologOperators);
      Prolog(kPrologAi3);
      TEInsert2("\r");
      break;
    case kIllAi5:
    case kIllIndigo:
      Prolog(kPrologOperators);
      Prolog(kPrologAi5Level2);
      TEInsert2("\r");
      Prolog(kPrologAi5);
      TEInsert2("\r%%EndProlog\r%%BeginSetup\r"
                "Adobe_level2_AI5 /initialize get exec\r"
                "Adobe_IllustratorA_AI5_vars Adobe_IllustratorA_AI5 Adobe_typography_AI5 /initialize get exec\r"
                "Adobe_IllustratorA_AI5 /initialize get exec\r");
      Prolog(kPrologAi5Setup);
      TEInsert2("\r");
      break;
    default:
      break;
  }
  return 0;
}

void QvType3FontStart() {
  // One font and one glyph per document: a second start (a page of the
  // press's files) writes into the glyph already open.
  if (gType3Open) return;
  TEInsert2("/$TEST 23 dict def $TEST begin\r"
            "/PaintType 0 def\r"
            "/FontType 3 def\r"
            "/StrokeWidth 0 def\r"
            "/FontBBox{-3 0 2991 7057}def\r"
            "/RefY[-1 0 3528 5292 7056]def\r"
            "%/UniqueID 0 def\r"
            "/FontMatrix[0.000142 0 0 0.000142 0 0]def\r"
            "/InvMtx[7057 0 0 7057 0 0]def\r"
            "/CharStrings 257 dict def\r"
            "/FontName(TEST)def\r"
            "/BuildChar{Fog3.1/BuildChar get exec}def\r"
            "/FontInfo 3 dict def FontInfo begin\r"
            "/UnderlinePosition 0 def\r"
            "/UnderlineThickness 0 def end\r"
            "/Encoding Fog3.1/MacVec get def\r"
            "CharStrings begin\r"
            "/.notdef{500 0 setcharwidth}def\r"
            // The glyph that draws the document: every item of every label
            // goes into it, each label moved to its place on the sheet.
            "/six {3237 0 -429 -353 3419 7409 Cache\r");
  gType3Open = true;
}

void QvEpsCloseGroups() {
  // One group closed for every group the label's items opened.
  for (; gEpsOpenGroups > 0; --gEpsOpenGroups) TEInsert2("U\r");
}

int doTrailer() {
  // A label of the font form ends inside the glyph, which the document end closes.
  if (ill == kIllType3 || ill == kIllPdf) return 0;
  QvEpsCloseGroups();
  if (ill <= kIllAi88) TEInsert2("%%PageTrailer\r");
  return 0;
}

void QvAi5PageEnd() {
  TEInsert2("LB\r"
            "%AI5_EndLayer--\r"
            "%%PageTrailer\r"
            "gsave annotatepage grestore showpage\r");
}

void QvAi5Trailer() {
  TEInsert2("%%Trailer\r"
            "Adobe_IllustratorA_AI5 /terminate get exec\r"
            "Adobe_typography_AI5 /terminate get exec\r"
            "Adobe_level2_AI5 /terminate get exec\r");
}

int DocTrailer(short fileRef) {
  (void)fileRef;
  if (ill == kIllPdf) {
    PdfEnd();
    return 0;
  }
  if (ill == kIllType3 && gType3Open) {
    // The glyph and the font are closed and defined once, after the last
    // label; the glyph is then shown at full size on a page of its own, so
    // that the document prints what it defines.
    TEInsert2("Fill }def\r"
              "end/EFN[]def\r"
              "end systemdict/currentpacking known{false setpacking}if\r"
              "/TEST $TEST definefont pop\r"
              "/TEST findfont/EFN get Fog3.1 begin{RF}forall end\r"
              "/TEST Fog3.1/Sample get exec\r");
    gType3Open = false;
  }
  // A PostScript file (not an EPS) of a flavour whose trailer has no page end
  // still prints its page.
  if (purePost != kPostEps && (ill == kIllAi1 || ill == kIllAi88)) TEInsert2("showpage\r");
  TEInsert2("%%Trailer\r");
  switch (ill) {
    case kIllAi1:
      TEInsert2("_E end\r");
      break;
    case kIllAi88:
      TEInsert2("Adobe_Illustrator88 /terminate get exec\r"
                "Adobe_pattern /terminate get exec\r"
                "Adobe_customcolor /terminate get exec\r"
                "Adobe_cshow /terminate get exec\r"
                "Adobe_packedarray /terminate get exec\r");
      break;
    case kIllAi3:
      TEInsert2("%%PageTrailer\r"
                "gsave annotatepage grestore showpage\r"
                "%%Trailer\r"
                "Adobe_Illustrator_AI3 /terminate get exec\r"
                "Adobe_pattern_AI3 /terminate get exec\r"
                "Adobe_customcolor /terminate get exec\r"
                "Adobe_typography_AI3 /terminate get exec\r"
                "Adobe_cshow /terminate get exec\r"
                "Adobe_packedarray /terminate get exec\r");
      break;
    case kIllAi5:
    case kIllIndigo:
      QvAi5PageEnd();
      QvAi5Trailer();
      break;
    default:
      break;
  }
  TEInsert2("%%EOF\r");
  return 0;
}

void QvPdfStart(short pageWidth, short pageHeight) {
  std::fill(std::begin(gPdfOffset), std::end(gPdfOffset), 0L);
  ifp2 = 0;
  // The font resources first: a single code's page box object is numbered
  // after the fonts, the content and its length.
  gObjno = 4;
  std::string fontList, fonts;
  QvEpsCaptureBegin(&fontList);
  fontDefinitionsPDF(&fonts);
  QvEpsCaptureEnd();
  const int fontCount = std::clamp(ifp2, 0, kPdfFontObjects);
  gPdfContent = 4 + fontCount;

  TEInsert2("\r");
  gPdfOffset[1] = QvEpsPosition();
  TEInsert2("1 0 obj\r<< /Type /Catalog\r/Pages 2 0 R\r>>\rendobj\r");
  gPdfOffset[2] = p1[3] = int(QvEpsPosition());
  TEInsert2("2 0 obj\r<< /Type /Pages\r/Kids [3 0 R]\r/Count 1\r>>\rendobj\r");
  gPdfOffset[3] = p1[4] = int(QvEpsPosition());
  TEInsert2("3 0 obj\r<< /Type /Page\r/Parent 2 0 R\r");
  LabelLayout& sheet = labelBack3;
  gPdfBoxLater = false;
  if (sheet.labelWidth != 0) {
    if (sheet.sheetWidth == 0) {
      sheet.sheetWidth = 5950000;
      sheet.sheetHeight = 8410000;
    }
    EpsPrintf("/MediaBox [0 0 %f %f]\r", sheet.sheetWidth / 10000.0, sheet.sheetHeight / 10000.0);
  } else if (QvEpsSingleCode()) {
    // The box an EPS of the code gives: all that its page paints (a frame's
    // outer half, the quiet zones, text beside the bars) on the page; the
    // symbol box until the page is read.
    gPdfBoxLater = true;
    gPdfBox = QvEpsDocumentBox();
    EpsPrintf("/MediaBox %d 0 R\r", gPdfContent + 2);
  } else if (const double depth = QvLineInkDepth(); depth > 0) {
    // The page reaches down to the descenders of the code's line.
    EpsPrintf("/MediaBox [0 %f %d %d]\r", -depth, int(pageWidth), int(pageHeight));
  } else {
    EpsPrintf("/MediaBox [0 0 %d %d]\r", int(pageWidth), int(pageHeight));
  }
  TEInsert2("/Resources << \r/Procset [ /PDF /TEXT ]\r");
  TEInsert2(fontList.data(), int(fontList.size()));
  EpsPrintf(">>\r/Contents %d 0 R\r>>\rendobj\r", gPdfContent);
  const long fontStart = QvEpsPosition();
  p1[5] = int(fontStart);
  for (int k = 0; k < fontCount; ++k) gPdfOffset[4 + k] = fontStart + (k == 0 ? 0 : fp1[k - 1]);
  TEInsert2(fonts.data(), int(fonts.size()));
  gPdfOffset[gPdfContent] = QvEpsPosition();
  EpsPrintf("%d 0 obj\r<< /Length %d 0 R >>\rstream\r\n", gPdfContent, gPdfContent + 1);
  gObjno = gPdfContent + (gPdfBoxLater ? 3 : 2);
  // The page is read for what it paints as it is written (QvEpsFinishBox).
  if (gPdfBoxLater) {
    QvEpsHold("");
    QvEpsMarkBody();
  }
}
