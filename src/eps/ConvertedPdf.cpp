// The converted PDF: the document drawn by the page code in the PDF flavour,
// straight into PDF content, on a page of the box its EPS would have, with
// the fonts of its text embedded as a PostScript-to-PDF conversion of that
// EPS embeds them (cut down to the glyphs shown, named "ABCDEF+Name").
//
// Objects: 1 the page's content (of a single code held in memory while it is
// written, so that what it paints gives its box), 2 its length, 3 the step that
// moves the box to the page's origin, 4 its length, from 5 on per font its
// dictionary, its descriptor and its program, then the page, the page tree
// and the catalogue. A placed file's page is drawn as a form, put in by
// reference once the document is written (QvEndPlacedForms).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codes/Codes.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "toolbox/Drawing.h"
#include "toolbox/FontPrograms.h"
#include "toolbox/Fonts.h"

namespace {

constexpr int kPdfNotWritten = 39;  // message: the file was not written completely
constexpr int kFirstFontObject = 5;

std::vector<long> gOffsets;

void Begin(int n) {
  if (int(gOffsets.size()) <= n) gOffsets.resize(size_t(n) + 1, 0);
  gOffsets[size_t(n)] = QvEpsPosition();
}

// The font resources /F1 ... in the order the plain PDF writer gives them.
void NameFonts() {
  QvPdfFontsClear();
  const auto add = [](const unsigned char* mac) {
    Str255 ps{};
    GetLaserFontName(ps, mac);
    QvPdfFontsAdd(mac, ps);
  };
  if (code == kCodeEAN13 && variation1 == kVarEAN13Halfords) add(gHelvetica);
  if (code == kCodeEAN13 && variation1 == kVarEAN13TextAbove) {
    static const unsigned char kTimes[] = "\x05Times";
    add(kTimes);
  }
  for (int i = 0; i < 29 && fontName[i][0]; ++i) {
    if (QvPdfFontsCount() >= kPdfFontObjects) break;
    add(fontName[i]);
  }
}

}  // namespace

int QvWriteConvertedPdf(short fileRef) {
  GrafPtr port = nullptr;
  GetPort(&port);
  const int keptIll = ill;
  ill = kIllPdf;
  gOffsets.assign(1, 0);
  const bool sheet = labelBack3.labelWidth != 0;
  // A single code: the box describes the item the page code draws.
  if (sheet) {
    QvEpsSheetPrepare();
  } else if (labelBack.labelWidth == 0 && QvLabelItem(labelParts[0])) {
    getItemData(0);
    QUOrvel();
  }
  const Rect label = QvEpsLabelRect();
  EpsPrepare(fileRef);
  QvBeginPlacedForms();
  writeHeader(label.right, label.bottom, fileRef);  // the PDF's first line and a single code's symbol box
  QvEpsWriteRaw("\r%\xE2\xE3\xCF\xD3\r", 7);
  NameFonts();
  QvPdfFontsGrow(true);

  Begin(1);
  TEInsert2("1 0 obj\r<< /Length 2 0 R >>\rstream\r\n");
  const long start = QvEpsPosition();
  // A single code's box holds all its page paints: that page is read as it
  // is written, held in memory until then. A label or a sheet has its box.
  const bool single = QvEpsSingleCode();
  if (single) {
    QvEpsHold("");
    QvEpsMarkBody();
  }
  if (sheet) QvEpsSheetLabels(fileRef);
  else QvEpsLabelPage(fileRef, 0, 0, 1, 0);
  QvPdfFontsGrow(false);
  const QvExtent box = QvEpsDocumentBox();
  if (single) QvEpsRelease("");
  const long length = QvEpsPosition() - start;
  TEInsert2("\rendstream\rendobj\r");
  Begin(2);
  EpsPrintf("2 0 obj\r%ld\rendobj\r", length);

  // The box's lower left corner is the page's origin.
  Begin(3);
  TEInsert2("3 0 obj\r<< /Length 4 0 R >>\rstream\r\n");
  const long moveStart = QvEpsPosition();
  EpsPrintf("1 0 0 1 %f %f cm\r", -box.x0 + 0.0, -box.y0 + 0.0);
  const long moveLength = QvEpsPosition() - moveStart;
  TEInsert2("\rendstream\rendobj\r");
  Begin(4);
  EpsPrintf("4 0 obj\r%ld\rendobj\r", moveLength);

  const int fonts = QvPdfFontsCount();
  std::vector<int> fontObjects;
  int next = kFirstFontObject;
  for (int k = 1; k <= fonts; ++k) {
    const int end = QvWritePdfFont(next, k, Begin);
    fontObjects.push_back(end > next ? next : 0);
    next = end;
  }
  const int page = next, pages = next + 1, catalogue = next + 2;
  Begin(page);
  EpsPrintf("%d 0 obj\r<< /Type /Page\r/Parent %d 0 R\r/MediaBox [0 0 %f %f]\r", page, pages, box.x1 - box.x0,
            box.y1 - box.y0);
  TEInsert2("/Resources << /ProcSet [ /PDF /Text /ImageC ]\r/Font <<");
  for (int k = 1; k <= fonts; ++k)
    if (fontObjects[size_t(k - 1)] != 0) EpsPrintf(" /F%d %d 0 R", k, fontObjects[size_t(k - 1)]);
  TEInsert2(" >>\r>>\r/Contents [3 0 R 1 0 R]\r>>\rendobj\r");
  Begin(pages);
  EpsPrintf("%d 0 obj\r<< /Type /Pages\r/Kids [%d 0 R]\r/Count 1\r>>\rendobj\r", pages, page);
  Begin(catalogue);
  EpsPrintf("%d 0 obj\r<< /Type /Catalog\r/Pages %d 0 R\r>>\rendobj\r", catalogue, pages);
  const int entries = catalogue + 1;
  const long xref = QvEpsPosition();
  EpsPrintf("xref\r0 %d\r%010d 65535 f \r", entries, 0);
  for (int k = 1; k < entries; ++k) EpsPrintf("%010ld 00000 n \r", gOffsets[size_t(k)]);
  EpsPrintf("trailer\r<< /Size %d\r/Root %d 0 R\r>>\rstartxref\r%ld\r%%%%EOF\r", entries, catalogue, xref);
  const int err = EpsFinish(fileRef);
  // The placed files' forms go in once the document is whole; failing, they
  // say why themselves.
  const bool placed = QvEndPlacedForms(fileRef, err == noErr);
  ill = keptIll;
  SetPort(port);
  if (err != noErr && err != userCanceledErr) Message(kPdfNotWritten);
  return placed ? err : ioErr;
}
