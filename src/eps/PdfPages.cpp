// The pages of a print job as one PDF document. Objects: 1 the catalogue,
// 2 the page tree and 3 the resources every page shares (both written last,
// when the pages and the fonts their text was set in are known), then for
// each page its content streams (each with its length object) and the page
// object, and after the last page the font objects. A page lists its
// streams; a page that begins with the page before it lists that page's
// streams first. The fonts are embedded with the glyphs the pages show, as
// in the converted PDF.
#include <algorithm>
#include <string>
#include <vector>

#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "label/LabelItems.h"
#include "state/Shared.h"

namespace {

constexpr int kResourcesObject = 3;
constexpr int kFirstPageObject = 4;

struct PagesDocument {
  bool open = false;
  short file = 0;
  double width = 0, height = 0;
  std::vector<long> offsets;  // by object number; 0 for the free object 0
  std::vector<int> pages;     // the page objects
  std::vector<int> contents;  // the streams of the page being drawn
  int stream = 0;             // the stream being written (0: none)
  long streamStart = 0;
  int next = kFirstPageObject;  // the next object number
  bool pageOpen = false;
  int labelIll = -1;  // the output flavour while a label is written in PDF's
};
PagesDocument gDoc;

// Object n starts here.
void Begin(int n) {
  if (int(gDoc.offsets.size()) <= n) gDoc.offsets.resize(size_t(n) + 1, 0);
  gDoc.offsets[size_t(n)] = QvEpsPosition();
}

void OpenStream() {
  gDoc.stream = gDoc.next;
  gDoc.next += 2;  // the stream and its length
  Begin(gDoc.stream);
  EpsPrintf("%d 0 obj\r<< /Length %d 0 R >>\rstream\r\n", gDoc.stream, gDoc.stream + 1);
  gDoc.streamStart = QvEpsPosition();
}

void CloseStream() {
  if (gDoc.stream == 0) return;
  const long length = QvEpsPosition() - gDoc.streamStart;
  TEInsert2("\rendstream\rendobj\r");
  Begin(gDoc.stream + 1);
  EpsPrintf("%d 0 obj\r%ld\rendobj\r", gDoc.stream + 1, length);
  gDoc.contents.push_back(gDoc.stream);
  gDoc.stream = 0;
}

void WritePage() {
  const int n = gDoc.next++;
  Begin(n);
  EpsPrintf("%d 0 obj\r<< /Type /Page\r/Parent 2 0 R\r/MediaBox [0 0 %f %f]\r/Resources %d 0 R\r/Contents [",
            n, gDoc.width, gDoc.height, kResourcesObject);
  for (int c : gDoc.contents) EpsPrintf(" %d 0 R", c);
  TEInsert2(" ]\r>>\rendobj\r");
  gDoc.pages.push_back(n);
}

}  // namespace

bool QvPdfPagesOpen() { return gDoc.open; }

int QvPdfPagesStart(short fileRef, double width, double height) {
  gDoc = PagesDocument{};
  const int keptIll = ill;
  ill = kIllPdf;
  EpsPrepare(fileRef);
  // Every font the pages set text in is declared, once, after them.
  QvPdfFontsAsUsed(true);
  gDoc.open = true;
  gDoc.file = fileRef;
  gDoc.width = width;
  gDoc.height = height;
  TEInsert2("%PDF-1.4\r%\xE2\xE3\xCF\xD3\r");
  Begin(1);
  TEInsert2("1 0 obj\r<< /Type /Catalog\r/Pages 2 0 R\r>>\rendobj\r");
  ill = keptIll;
  QvPdfPageBegin();
  return QvEpsError();
}

void QvPdfLabelBegin(double h, double v) {
  if (!gDoc.open || !gDoc.pageOpen) return;
  gDoc.labelIll = ill;
  ill = kIllPdf;
  const Rect label = QvEpsLabelRect();
  EpsPrintf("q\r1 0 0 1 %f %f cm\r", h, gDoc.height - v - label.bottom);
}

void QvPdfLabelEnd() {
  if (gDoc.labelIll < 0) return;
  TEInsert2("Q\r");
  ill = gDoc.labelIll;
  gDoc.labelIll = -1;
}

void QvPdfPageStroke(double h1, double v1, double h2, double v2) {
  if (!gDoc.open || !gDoc.pageOpen) return;
  EpsPrintf("q\r0 0 0 1 K\r0 w 0 J\r%f %f m\r%f %f l\rS\rQ\r", h1, gDoc.height - v1, h2, gDoc.height - v2);
}

void QvPdfRoundRect(const Rect& P, bool filled, const LabelItem& item) {
  const double x1 = std::min(P.left, P.right), x2 = std::max(P.left, P.right);
  const double y1 = std::min(P.top, P.bottom), y2 = std::max(P.top, P.bottom);
  const double r = std::min({8.0, (x2 - x1) / 2, (y2 - y1) / 2});  // the corners of a 16 x 16 oval
  const double k = r * 0.5523;                                     // a quarter circle as a curve
  const auto path = [&] {
    EpsPrintf("%f %f m\r%f %f l\r", x1 + r, y1, x2 - r, y1);
    EpsPrintf("%f %f %f %f %f %f c\r", x2 - r + k, y1, x2, y1 + r - k, x2, y1 + r);
    EpsPrintf("%f %f l\r", x2, y2 - r);
    EpsPrintf("%f %f %f %f %f %f c\r", x2, y2 - r + k, x2 - r + k, y2, x2 - r, y2);
    EpsPrintf("%f %f l\r", x1 + r, y2);
    EpsPrintf("%f %f %f %f %f %f c\r", x1 + r - k, y2, x1, y2 - r + k, x1, y2 - r);
    EpsPrintf("%f %f l\r", x1, y1 + r);
    EpsPrintf("%f %f %f %f %f %f c\rh\r", x1, y1 + r - k, x1 + r - k, y1, x1 + r, y1);
  };
  if (filled) {
    doBackColour(3, item.cyan2, item.magenta2, item.yellow2, item.black2);
    path();
    TEInsert2("f\r");
  }
  doColour(2);
  EpsPrintf("%d w\r", int(line));
  path();
  TEInsert2("S\r");
}

namespace {

// Ends the page being drawn, listed among the document's pages or not (its
// streams then stay in the file, unused).
void EndPage(bool keep, bool listed) {
  if (!gDoc.open || !gDoc.pageOpen) return;
  CloseStream();
  if (listed) WritePage();
  if (!keep) gDoc.contents.clear();
  gDoc.pageOpen = false;
}

}  // namespace

void QvPdfPageEnd(bool keep) { EndPage(keep, true); }

void QvPdfPageLeaveOut(bool keep) { EndPage(keep, false); }

void QvPdfPageBegin() {
  if (!gDoc.open) return;
  if (gDoc.pageOpen) QvPdfPageEnd(false);
  OpenStream();
  gDoc.pageOpen = true;
}

int QvPdfPagesEnd() {
  if (!gDoc.open) return paramErr;
  QvPdfLabelEnd();
  QvPdfPageEnd(false);
  // The fonts the text was set in, embedded as the converted PDF embeds
  // them, and the resources naming them.
  const int fonts = QvPdfFontsCount();
  std::vector<int> fontObjects;
  for (int k = 1; k <= fonts; ++k) {
    const int end = QvWritePdfFont(gDoc.next, k, Begin);
    fontObjects.push_back(end > gDoc.next ? gDoc.next : 0);
    gDoc.next = end;
  }
  QvPdfFontsAsUsed(false);
  Begin(kResourcesObject);
  EpsPrintf("%d 0 obj\r<< /ProcSet [ /PDF /Text /ImageC ]\r/Font <<", kResourcesObject);
  for (int k = 1; k <= fonts; ++k)
    if (fontObjects[size_t(k - 1)] != 0) EpsPrintf(" /F%d %d 0 R", k, fontObjects[size_t(k - 1)]);
  TEInsert2(" >>\r>>\rendobj\r");
  Begin(2);
  TEInsert2("2 0 obj\r<< /Type /Pages\r/Kids [");
  for (int p : gDoc.pages) EpsPrintf(" %d 0 R", p);
  EpsPrintf(" ]\r/Count %d\r>>\rendobj\r", int(gDoc.pages.size()));
  const long xref = QvEpsPosition();
  const int entries = gDoc.next;
  gDoc.offsets.resize(size_t(entries), 0);
  EpsPrintf("xref\r0 %d\r%010d 65535 f \r", entries, 0);
  for (int k = 1; k < entries; ++k) EpsPrintf("%010ld 00000 n \r", gDoc.offsets[size_t(k)]);
  EpsPrintf("trailer\r<< /Size %d\r/Root 1 0 R\r>>\rstartxref\r%ld\r%%%%EOF\r", entries, xref);
  const short file = gDoc.file;
  gDoc = PagesDocument{};
  return EpsFinish(file);
}
