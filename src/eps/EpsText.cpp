#include "eps/EpsText.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "eps/Eps.h"
#include "toolbox/Fonts.h"
#include "toolbox/Numbers.h"

namespace {

void Put(const char* text) { TEInsert2(text, static_cast<int>(std::strlen(text))); }
void Put(const std::string& text) {
  // The stream takes pieces of at most 1024 bytes.
  for (size_t at = 0; at < text.size(); at += 1024) {
    const size_t n = text.size() - at < 1024 ? text.size() - at : 1024;
    TEInsert2(text.data() + at, static_cast<int>(n));
  }
}

// Illustrator 3 text operators for ill above 90 (PDF has its own).
bool Ai3Form() { return ill > 90 && ill != kIllPdf; }

// A size in 1/100 000 point as "points.dddd" (the fifth decimal dropped).
std::string SizeText(int size) {
  if (size < 0) size = 0;
  char digits[24];
  const size_t n = size_t(QvFormatInteger(digits, sizeof digits, size, 6, true));
  return std::string(digits, n - 5) + "." + std::string(digits + n - 5, 4);
}

// Any angle but a right one stands upright, as the picture of the label
// draws it (a matrix of two numbers would break the document).
const char* RotationMatrix() {
  switch (trans2) {
    case 90: return "0 1 -1 0 ";
    case 180: return "-1 0 0 -1 ";
    case 270: return "0 -1 1 0 ";
    default: return "1 0 0 1 ";
  }
}

std::string PString(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// The text style of a label item (its bold and italic bits); 0 for no item.
int ItemFace(int item) {
  if (item < 0 || item >= kMaxLabelItems || !labelParts[item]) return 0;
  const LabelItem* it = QvLabelItem(labelParts[item]);
  return it ? it->TEface : 0;
}

// PDF font resources of the document: desktop and PostScript names.
constexpr int kMaxPdfFonts = 32;
struct PdfFont {
  std::string mac;
  std::string ps;
  std::array<bool, 256> shown{};
};
// Grown as fonts come (at most kMaxPdfFonts), so that a run that writes no
// PDF never builds the table.
std::vector<PdfFont> gPdfFonts;
int gPdfFontCount = 0;

void AddPdfFont(std::string mac, std::string ps) {
  if (gPdfFonts.size() <= size_t(gPdfFontCount)) gPdfFonts.resize(size_t(gPdfFontCount) + 1);
  gPdfFonts[size_t(gPdfFontCount++)] = {std::move(mac), std::move(ps), {}};
}

// PDF text state: the chosen resource (1-based, 0: none) and size.
int gPdfFont = 0;
double gPdfSize = 0;
bool gPdfTextOpen = false;

// Fonts become resources as text selects them (a document that writes its
// resources after its pages), rather than only those declared up front.
bool gPdfFontsGrow = false;

int FindPdfFont(const std::string& mac, const std::string& ps) {
  for (int i = 0; i < gPdfFontCount; ++i)
    if (gPdfFonts[i].mac == mac) return i + 1;
  for (int i = 0; i < gPdfFontCount; ++i)
    if (gPdfFonts[i].ps == ps) return i + 1;
  if (gPdfFontsGrow && gPdfFontCount < kMaxPdfFonts) {
    AddPdfFont(mac, ps);
    return gPdfFontCount;
  }
  return gPdfFontCount > 0 ? 1 : 0;
}

// The PDF text state put aside by QvPdfTextSave.
struct SavedPdfText {
  std::vector<PdfFont> fonts;
  int count = 0, font = 0;
  double size = 0;
  bool open = false, grow = false;
} gSavedPdfText;

}  // namespace

void QvPdfTextSave() {
  gSavedPdfText = {gPdfFonts, gPdfFontCount, gPdfFont, gPdfSize, gPdfTextOpen, gPdfFontsGrow};
}

void QvPdfTextRestore() {
  gPdfFonts = std::move(gSavedPdfText.fonts);
  gPdfFontCount = gSavedPdfText.count;
  gPdfFont = gSavedPdfText.font;
  gPdfSize = gSavedPdfText.size;
  gPdfTextOpen = gSavedPdfText.open;
  gPdfFontsGrow = gSavedPdfText.grow;
  gSavedPdfText = {};
}

void QvPdfFontsGrow(bool grow) { gPdfFontsGrow = grow; }

void QvPdfFontsClear() {
  gPdfFontCount = 0;
  gPdfFontsGrow = false;
  gPdfFont = 0;
  gPdfTextOpen = false;
}

void QvPdfFontsAsUsed(bool on) {
  QvPdfFontsClear();
  QvPdfFontsGrow(on);
}

bool QvPdfFontsAdd(const unsigned char* macName, const unsigned char* psName) {
  if (gPdfFontCount >= kMaxPdfFonts) return false;
  AddPdfFont(PString(macName), PString(psName));
  return true;
}

int QvPdfFontsCount() { return gPdfFontCount; }

bool QvPdfFontShown(int k, std::string* mac, std::string* ps, std::array<bool, 256>* shown) {
  if (k < 1 || k > gPdfFontCount) return false;
  const PdfFont& font = gPdfFonts[k - 1];
  *mac = font.mac;
  *ps = font.ps;
  *shown = font.shown;
  return true;
}

namespace {

// The font selection of the Illustrator forms: the font as the document
// names it at sizes as written, the Illustrator 3 form's text object at
// (at, at).
void SelectFont(const std::string& psName, const std::string& size, const std::string& size2, int at) {
  if (Ai3Form()) TextPosition(at, at);
  std::string out = "/_" + psName + " " + size + " ";
  if (Ai3Form())
    out += "Tf\rTO\r";
  else
    out += size2 + " 0 0 z\r";
  Put(out);
}

// A font selection in PDF: the resource of the font in the item's style
// (size in points).
void SelectPdfFont(const unsigned char* name, const std::string& psName, int face, double size) {
  gPdfFont = FindPdfFont(QvStyledFontName(PString(name), face), psName);
  gPdfSize = size;
}

// The PostScript name of a font in the style of an item: named as the
// document's font list declares it, from the desktop name with the style
// (Times in bold is Times-Bold, in italic Times-Italic, not Times-Roman-Bold).
std::string SelectedName(const unsigned char* name, int item) {
  Str255 ps{}, desktop{};
  QvItemFontName(name, item, desktop);
  GetLaserFontName(ps, desktop);
  return PString(ps);
}

}  // namespace

void QvItemFontName(const unsigned char* font, int item, Str255 out) {
  const std::string mac = QvStyledFontName(PString(font), ItemFace(item));
  out[0] = static_cast<unsigned char>(mac.size());
  std::memcpy(out + 1, mac.data(), mac.size());
}

int SetAnyEpsFontP(int size, int size2, const unsigned char* name, int item) {
  const std::string psName = SelectedName(name, item);
  if (ill == kIllPdf) {
    SelectPdfFont(name, psName, ItemFace(item), size / 100000.0);
    return 0;
  }
  SelectFont(psName, SizeText(size), SizeText(size2), 10);
  return 0;
}

int SetAnyEpsFont(int size, int size2, const unsigned char* name, int item) {
  const std::string psName = SelectedName(name, item);
  if (ill == kIllPdf) {
    SelectPdfFont(name, psName, ItemFace(item), size);
    return 0;
  }
  SelectFont(psName, std::to_string(size), std::to_string(size2), 0);
  return 0;
}

int SetEpsFont(int size, int size2) {
  if (ill == kIllPdf) {
    SelectPdfFont(barFont, "Quorvel", 0, size);
    return 0;
  }
  SelectFont("QUOrvel", std::to_string(size), std::to_string(size2), 0);
  return 0;
}

void replaceSpace(unsigned char* name) {
  for (int i = 1; i < name[0]; ++i)
    if (name[i] == ' ') name[i] = '-';
}

int DrawTextPDF(const char* text, int first, int last, int x, int y, int size) {
  std::string s = "(";
  for (int i = first; i <= last; ++i) {
    // A backslash is escaped too: alone it would take the closing parenthesis.
    if (text[i] == '(' || text[i] == ')' || text[i] == '\\') s += '\\';
    s += text[i];
  }
  EpsPrintf("BT\r/F1 %d Tf\r1 0 0 1 %f %f Tm\r0 Tc\r0 Tw\r", size / 100, x / 100000.0, y / 100000.0);
  Put(s + ")Tj\rET\r");
  return 0;
}

void QvPdfTextStart(double x, double y) {
  if (gPdfTextOpen) Put("ET\r");
  gPdfTextOpen = false;
  if (gPdfFont == 0) return;  // the document has no font resource
  const char* m = RotationMatrix();
  if (!*m) m = "1 0 0 1 ";
  EpsPrintf("BT\r/F%d %f Tf\r%s%f %f Tm\r", gPdfFont, gPdfSize, m, x, y);
  gPdfTextOpen = true;
}

int TextPosition(int x, int y) {
  if (ill == kIllPdf) {
    QvPdfTextStart(x, y);
    return 0;
  }
  if (Ai3Form())
    EpsPrintf("0 To\r%s%d %d 0 Tp\rTP\r0 Tr\r", RotationMatrix(), x, y);
  else
    EpsPrintf("[%s%d %d]e\r", RotationMatrix(), x, y);
  return 0;
}

int DrawTextEPS(const char* text, int first, int last) {
  std::string s = "(";
  for (int i = first; i <= last; ++i) {
    const char c = text[i];
    if (c == '(' || c == ')' || c == '\\') s += '\\';
    if (ill == kIllPdf && c == '\r') {
      s += "\\r";
      continue;
    }
    s += c;
  }
  s += ")";
  if (ill == kIllPdf) {
    if (!gPdfTextOpen) QvPdfTextStart(0, 0);
    if (!gPdfTextOpen) return 0;  // no font to set it in
    if (gPdfFont >= 1 && gPdfFont <= gPdfFontCount)
      for (int i = first; i <= last; ++i) gPdfFonts[gPdfFont - 1].shown[static_cast<unsigned char>(text[i])] = true;
    Put(s + "Tj\rET\r");
    gPdfTextOpen = false;
    return 0;
  }
  if (Ai3Form()) {
    Put("0 Ts\r100 Tz\r0 Tt\r0 TA\r0 0 5 TC\r100 100 200 TW\r0 0 0 Ti\r0 Ta\r0 0 2 2 3 Th\r"
        "0 Tq\r0 0 Tl\r0 Tc\r0 Tw\r");
    Put(s + "Tx\r(\\r)TX\rTO\r");
    return 0;
  }
  if (ill == kIllAi88) s = std::to_string(last - first) + " " + s;
  Put(s + "t\rT\r");
  return 0;
}

int MeasureTextInEPS2(const char* text, int count, double size, const unsigned char* name) {
  Str255 n{};
  std::memcpy(n, name, name[0] + 1u);
  short font = 0;
  GetFNum(n, &font);
  const double pts = std::trunc(size);
  double w = 0;
  for (int i = 0; i < count; ++i)
    w += QvCharAdvance(font, 0, pts, static_cast<unsigned char>(text[i]), true);
  return static_cast<int>(w);
}

int MeasureTextInEPS(const char* text, int count, double scale, const unsigned char* name) {
  const double w = MeasureTextInEPS2(text, count, 720, name) / 254.0;
  return static_cast<int>(1.35 * w * 1000 * scale);
}

