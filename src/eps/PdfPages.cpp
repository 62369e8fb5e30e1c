// The pages of a print job as one PDF document. Objects: 1 the catalogue,
// 2 the page tree and 3 the resources every page shares (both written last,
// when the pages and the fonts their text was set in are known), then for
// each page its content streams (each with its length object) and the page
// object, and after the last page the font objects. A page lists its
// streams; a page that begins with the page before it lists that page's
// streams first. The fonts are embedded with the glyphs the pages show, as
// in the converted PDF. A document of copies lists each page that many
// times in a row (the page object again over the same streams), as a queue
// prints copies it is asked for.
//
// What grows with the pages (the cross-reference entries, the page list)
// goes to files without a name as it is made and is copied into the
// document at its end, so that a job of any length takes the same memory.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "toolbox/Files.h"

namespace {

constexpr int kResourcesObject = 3;
constexpr int kFirstPageObject = 4;
// A cross-reference entry gives an object's offset in ten digits: no
// object can start further into the file.
constexpr long kFarthestObject = 9999999999L;
constexpr size_t kHeld = 1 << 12;   // bytes a spill holds before they go to its file
constexpr size_t kPiece = 1 << 16;  // bytes copied into the document at a time

// Text added piece by piece and written into the document whole at its end:
// held in memory up to a few kB, then in a file without a name.
class Spill {
 public:
  void Add(const char* text, size_t n) {
    buffer_.append(text, n);
    if (buffer_.size() >= kHeld) Flush();
  }
  // Everything added, into the document; the file closed.
  void WriteOut() {
    if (file_) {
      Flush();
      if (err_ == noErr) err_ = SetFPos(file_, fsFromStart, 0);
      std::string piece(kPiece, '\0');
      for (long got = long(kPiece); err_ == noErr && got == long(kPiece);) {
        got = long(kPiece);
        const OSErr err = FSRead(file_, &got, piece.data());
        if (err != noErr && err != eofErr) err_ = err;
        else QvEpsWriteRaw(piece.data(), size_t(got));
      }
    } else if (err_ == noErr) {
      QvEpsWriteRaw(buffer_.data(), buffer_.size());
    }
    if (err_ != noErr) QvEpsFail(err_);
    Close();
  }
  void Close() {
    if (file_) FSClose(file_);
    file_ = 0;
    err_ = noErr;
    buffer_.clear();
  }

 private:
  void Flush() {
    if (!file_ && err_ == noErr && (err_ = QvOpenScratchFile(&file_)) != noErr) file_ = 0;
    long count = long(buffer_.size());
    if (err_ == noErr) err_ = FSWrite(file_, &count, buffer_.data());
    // A spill that failed fails the document; its text is not kept meanwhile.
    if (err_ != noErr) QvEpsFail(err_);
    buffer_.clear();
  }

  std::string buffer_;
  short file_ = 0;
  OSErr err_ = noErr;
};

struct PagesDocument {
  bool open = false;
  short file = 0;
  double width = 0, height = 0;
  int copies = 1;                       // page objects made of each page
  long early[kFirstPageObject] = {};    // where objects 1 to 3 start
  Spill entries;                        // the cross-reference entries from object 4 on
  int entered = kFirstPageObject;       // the next object the entries take
  Spill kids;                           // the page objects, as the page tree lists them
  long pageCount = 0;
  std::vector<int> contents;  // the streams of the page being drawn
  int stream = 0;             // the stream being written (0: none)
  long streamStart = 0;
  int next = kFirstPageObject;  // the next object number
  bool pageOpen = false;
  int labelIll = -1;  // the output flavour while a label is written in PDF's
};
PagesDocument gDoc;

// A cross-reference entry of an object that starts at offset.
void Enter(long offset) {
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010ld 00000 n \r", offset);
  gDoc.entries.Add(entry, 20);
  ++gDoc.entered;
}

// Object n starts here. Objects from the first page's on are begun in the
// order of their numbers. A document grown past what its cross-reference
// can address fails (fsDataTooBigErr) rather than list a wrong offset.
void Begin(int n) {
  const long at = QvEpsPosition();
  if (at > kFarthestObject) QvEpsFail(fsDataTooBigErr);
  if (n < kFirstPageObject) {
    if (n > 0) gDoc.early[n] = at;
    return;
  }
  while (gDoc.entered < n) Enter(0);  // a number given to no object
  if (gDoc.entered == n) Enter(at);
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
  for (int copy = 0; copy < gDoc.copies; ++copy) {
    const int n = gDoc.next++;
    Begin(n);
    EpsPrintf("%d 0 obj\r<< /Type /Page\r/Parent 2 0 R\r/MediaBox [0 0 %f %f]\r/Resources %d 0 R\r/Contents [",
              n, gDoc.width, gDoc.height, kResourcesObject);
    for (int c : gDoc.contents) EpsPrintf(" %d 0 R", c);
    TEInsert2(" ]\r>>\rendobj\r");
    char kid[32];
    gDoc.kids.Add(kid, size_t(std::snprintf(kid, sizeof kid, " %d 0 R", n)));
    ++gDoc.pageCount;
  }
}

}  // namespace

bool QvPdfPagesOpen() { return gDoc.open; }

int QvPdfPagesStart(short fileRef, double width, double height, int copies) {
  gDoc.entries.Close();
  gDoc.kids.Close();
  gDoc = PagesDocument{};
  gDoc.copies = std::max(1, copies);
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
  gDoc.kids.WriteOut();
  EpsPrintf(" ]\r/Count %ld\r>>\rendobj\r", gDoc.pageCount);
  const long xref = QvEpsPosition();
  const int entries = gDoc.next;
  while (gDoc.entered < entries) Enter(0);
  EpsPrintf("xref\r0 %d\r%010d 65535 f \r", entries, 0);
  for (int k = 1; k < kFirstPageObject; ++k) EpsPrintf("%010ld 00000 n \r", gDoc.early[k]);
  gDoc.entries.WriteOut();
  EpsPrintf("trailer\r<< /Size %d\r/Root 1 0 R\r>>\rstartxref\r%ld\r%%%%EOF\r", entries, xref);
  const short file = gDoc.file;
  gDoc = PagesDocument{};
  return EpsFinish(file);
}

void QvPdfPagesDrop() {
  if (!gDoc.open) return;
  QvPdfLabelEnd();
  QvEpsFlush();  // what the stream holds goes to the file given up, not to the next
  gDoc.entries.Close();
  gDoc.kids.Close();
  QvPdfFontsAsUsed(false);
  gDoc = PagesDocument{};
}
