// The converted PDF: the document drawn by the page code in the PDF flavour,
// straight into PDF content, on a page of the box its EPS would have, with
// the fonts of its text embedded as a PostScript-to-PDF conversion of that
// EPS embeds them (cut down to the glyphs shown, named "ABCDEF+Name").
//
// Objects: 1 the page's content (of a single code held in memory while it is
// written, so that what it paints gives its box), 2 its length, 3 the step that
// moves the box to the page's origin, 4 its length, from 5 on per font its
// dictionary, its descriptor and its program, then the page, the page tree
// and the catalogue.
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

// "ABCDEF": the subset's tag, the same for the same glyphs of the same font.
std::string Tag(const std::string& name, const std::array<bool, 256>& shown) {
  uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (const char c : name) mix(static_cast<unsigned char>(c));
  for (int b = 0; b < 256; ++b) mix(shown[size_t(b)] ? 1 : 0);
  std::string tag;
  for (int i = 0; i < 6; ++i, h /= 26) tag += char('A' + h % 26);
  return tag;
}

// A name as a PDF name token: bytes outside the regular characters as #xx.
std::string PdfName(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "/";
  for (const unsigned char c : name) {
    if (c < 33 || c > 126 || std::strchr("#()<>[]{}/%", c)) {
      out += '#';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

// One font resource that shows text: its dictionary at object n, embedded
// (descriptor at n + 1, program at n + 2) when the font's file allows;
// otherwise the plain writer's unembedded font. The next free object
// number; n when the font shows nothing (it gets no object).
int WriteFont(int n, int k) {
  std::string mac, ps;
  std::array<bool, 256> shown{};
  QvPdfFontShown(k, &mac, &ps, &shown);
  // The desktop name (a stored field may go on after a vertical tab).
  std::string desktop = mac.substr(0, mac.find('\v'));
  Style face = 0;
  const std::string suffix = "-Bold";
  if (desktop.size() > suffix.size() && desktop.compare(desktop.size() - suffix.size(), suffix.size(), suffix) == 0) {
    desktop.resize(desktop.size() - suffix.size());
    face = bold;
  }
  short font = QvFontNumber(desktop.c_str());
  // A name the desktop does not know may still be a PostScript name it knows.
  if (font == 0) font = QvFontNumber(ps.c_str());
  int first = 256, last = -1;
  for (int b = 0; b < 256; ++b)
    if (shown[size_t(b)]) first = std::min(first, b), last = b;
  if (last < 0) return n;
  QvFontProgram program;
  if (!QvFontProgramFor(font, face, shown, &program)) {
    Begin(n);
    EpsPrintf("%d 0 obj\r<< /Type /Font\r/Subtype /TrueType\r/BaseFont %s\r/Encoding /MacRomanEncoding\r>>\rendobj\r", n,
              PdfName(ps).c_str());
    return n + 1;
  }
  const bool cff = program.kind == QvFontProgram::kCff;
  const std::string name = PdfName(Tag(ps, shown) + "+" + ps);
  Begin(n);
  EpsPrintf("%d 0 obj\r<< /Type /Font\r/Subtype %s\r/BaseFont %s\r/FirstChar %d\r/LastChar %d\r/Widths [", n,
            cff ? "/Type1" : "/TrueType", name.c_str(), first, last);
  for (int b = first; b <= last; ++b)
    EpsPrintf(" %d", shown[size_t(b)] ? int(std::lround(QvCharAdvance(font, face, 1000, static_cast<unsigned char>(b), true))) : 0);
  TEInsert2("]\r/Encoding ");
  if (cff) {
    // The glyphs by their own names: the font's file decides what each is.
    TEInsert2("<< /Type /Encoding /Differences [");
    for (int b = first; b <= last; ++b)
      if (shown[size_t(b)]) EpsPrintf(" %d %s", b, PdfName(program.glyphNames[size_t(b)]).c_str());
    TEInsert2(" ] >>");
  } else {
    TEInsert2("/MacRomanEncoding");
  }
  EpsPrintf("\r/FontDescriptor %d 0 R\r>>\rendobj\r", n + 1);
  Begin(n + 1);
  const int flags = 32 | (program.fixedPitch ? 1 : 0) | (program.italicAngle != 0 ? 64 : 0);
  EpsPrintf("%d 0 obj\r<< /Type /FontDescriptor\r/FontName %s\r/Flags %d\r", n + 1, name.c_str(), flags);
  EpsPrintf("/FontBBox [%d %d %d %d]\r", int(std::floor(program.bbox[0])), int(std::floor(program.bbox[1])),
            int(std::ceil(program.bbox[2])), int(std::ceil(program.bbox[3])));
  EpsPrintf("/ItalicAngle %f\r/Ascent %d\r/Descent %d\r/CapHeight %d\r/StemV 80\r/%s %d 0 R\r>>\rendobj\r",
            program.italicAngle, int(std::lround(program.ascent)), int(std::lround(program.descent)),
            int(std::lround(program.capHeight)), cff ? "FontFile3" : "FontFile2", n + 2);
  Begin(n + 2);
  EpsPrintf("%d 0 obj\r<< /Length %d\r", n + 2, int(program.program.size()));
  if (cff) TEInsert2("/Subtype /Type1C\r");
  else EpsPrintf("/Length1 %d\r", int(program.program.size()));
  TEInsert2(">>\rstream\r\n");
  QvEpsWriteRaw(program.program.data(), program.program.size());
  TEInsert2("\rendstream\rendobj\r");
  return n + 3;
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
  else EpsPageCode(fileRef, 0, 0);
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
    const int end = WriteFont(next, k);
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
  ill = keptIll;
  SetPort(port);
  if (err != noErr && err != userCanceledErr) Message(kPdfNotWritten);
  return err;
}
