
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/EpsText.h"
#include "eps/Eps.h"
#include "toolbox/Drawing.h"
#include "toolbox/FontPrograms.h"
#include "toolbox/Fonts.h"

namespace {

constexpr int kFontEntries = 30;     // the last entry always ends the list
constexpr int kFontNameMax = 98;     // letters of a name in a 100-byte entry
// Notices: fonts past what the document's font list or the PDF holds.
constexpr short kMsgTooManyFonts = 103, kMsgTooManyPdfFonts = 104;

void Put(const char* text) { TEInsert2(text, static_cast<int>(std::strlen(text))); }

bool SamePString(const unsigned char* a, const unsigned char* b) {
  return std::memcmp(a, b, a[0] + 1u) == 0;
}

void SetPString(unsigned char* out, const char* text) {
  const size_t n = std::strlen(text);
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, text, n);
  out[n + 1] = 0;
}

struct ListBuilder {
  int count = 0;
  bool reported = false;

  // Appends name (length-prefixed, at most 255 letters) unless it is in the
  // list already.
  void Add(const unsigned char* name) {
    unsigned char entry[100]{};
    const int n = name[0] > kFontNameMax ? kFontNameMax : name[0];
    entry[0] = static_cast<unsigned char>(n);
    std::memcpy(entry + 1, name + 1, n);
    if (n == 0) return;
    for (int i = 0; i < count; ++i)
      if (SamePString(fontName[i], entry)) return;
    if (count >= kFontEntries - 1) {
      if (!reported) {
        reported = true;
        QvDocumentMessage(kMsgTooManyFonts);
      }
      return;
    }
    std::memcpy(fontName[count++], entry, sizeof entry);
  }
};

// The name of an item text field: its length byte, then the letters (the
// field may go on after a vertical tab).
void FieldName(const char* field, unsigned char* out) {
  size_t n = static_cast<unsigned char>(field[0]);
  if (n > size_t(kItemTextSize) - 2) n = size_t(kItemTextSize) - 2;
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, field + 1, n);
  out[n + 1] = 0;
}

bool HasTextAbove() {
  return code == kCodeISBN || (code == kCodeISSN && variation1 == 0) || code == kCodePlusCode ||
         code == kCodePIP || code == kCodeITF6NoCheck || HaTex == 1 || HaTex == 2;
}

// The font of an EAN-13 variant's own text (Halfords, text above).
const unsigned char* VariantFontOf(int type, int variant) {
  static unsigned char helvetica[16], times[16];
  if (type != kCodeEAN13) return nullptr;
  if (variant == kVarEAN13Halfords) {
    std::memcpy(helvetica, gHelvetica, gHelvetica[0] + 1u);
    return helvetica;
  }
  if (variant == kVarEAN13TextAbove) {
    SetPString(times, "Times");
    return times;
  }
  return nullptr;
}

// The current code's: it is declared first.
const unsigned char* VariantFont() { return VariantFontOf(code, variation1); }

// Whether a barcode item of the document has its line in the bar font
// (drawn from its outline glyphs, or written as its text when textAsFont is 1).
bool BarFontLineInDocument() {
  for (int i = 0; i <= labelBack.topItem && i < kMaxLabelItems; ++i) {
    const LabelItem* it = labelParts[i] ? QvLabelItem(labelParts[i]) : nullptr;
    if (!it || it->iteTyp != kItemBarcode) continue;
    unsigned char name[260];
    FieldName(it->fontBelow, name);
    if (SamePString(name, barFont)) return true;
  }
  return false;
}

}  // namespace

std::string QvStyledFontName(const std::string& desktop, int face) {
  const short font = QvFontNumber(desktop.c_str());
  const Style asked = Style(face & (bold | italic));
  // The styles the family has faces of its own for, less those the name says.
  const Style added = Style(asked & QvFontFileStyle(font, asked) & ~QvFontNameStyle(font));
  const std::string_view suffix = added == (bold | italic) ? "-BoldItalic"
                                  : added == bold          ? "-Bold"
                                  : added == italic        ? "-Italic"
                                                           : "";
  if (suffix.empty() || desktop.size() + suffix.size() > 255) return desktop;
  return desktop + std::string(suffix);
}

void MakeFontList() {
  ListBuilder list;
  std::memset(fontName, 0, sizeof fontName);
  for (int i = 0; i <= labelBack.topItem && i < kMaxLabelItems; ++i) {
    const LabelItem* it = labelParts[i] ? QvLabelItem(labelParts[i]) : nullptr;
    if (!it) continue;
    unsigned char name[260];
    if (it->iteTyp == kItemText) {
      FieldName(it->fontBelow, name);
      const std::string styled =
          QvStyledFontName(std::string(reinterpret_cast<const char*>(name) + 1, name[0]), it->TEface);
      name[0] = static_cast<unsigned char>(styled.size());
      std::memcpy(name + 1, styled.data(), styled.size());
      name[styled.size() + 1] = 0;
      list.Add(name);
    } else if (it->iteTyp == kItemBarcode) {
      const bool flags = non_drawn == 0 && textAsFont == 1;
      if (HasTextAbove() && flags) {
        FieldName(it->fontAbove, name);
        if (!SamePString(name, defFont)) list.Add(name);
      }
      FieldName(it->fontBelow, name);
      // A text font other than the bar font is written as font text whatever
      // textAsFont and non_drawn say (a script's options set non_drawn), so
      // it is declared too; so is the font of a DataBar symbol's texts and
      // of a matrix code's.
      const bool barText = SamePString(name, barFont);
      if ((flags && !SamePString(name, defFont)) || !barText) list.Add(name);
      if (it->code == kCodeDataBar || QvMatrixCode(it->code)) list.Add(QvDataBarTextFont(name));
      if (HaTex == 2 && non_drawn == 0) list.Add(gHelvetica);
      // The variant text of every such item of a sheet, not only of the
      // current code's, has its font declared.
      const unsigned char* first = VariantFont();
      const unsigned char* own = VariantFontOf(it->code, it->variation1);
      if (own && !(first && SamePString(first, own))) list.Add(own);
    }
  }
  fontName[list.count][0] = 0;
}

void includeFont(const unsigned char* macName, int withEncodingLine) {
  Str255 ps{};
  GetLaserFontName(ps, macName);
  char buf[300];
  std::snprintf(buf, sizeof buf, "%%%%IncludeFont: %.*s\r", ps[0], reinterpret_cast<char*>(ps + 1));
  Put(buf);
  if (withEncodingLine == 1) Put("[\rTE\r");
}

int includeFontEncoding(const unsigned char* macName) {
  Str255 ps{};
  GetLaserFontName(ps, macName);
  const int n = ps[0];
  const char* N = reinterpret_cast<const char*>(ps + 1);
  char buf[700];
  std::snprintf(buf, sizeof buf, "%%%sBeginEncoding: _%.*s %.*s\r[%s/_%.*s/%.*s %sZ\r%%%sEndEncoding\r",
                ill > 90 ? "AI3_" : "%", n, N, n, N, ill < 90 ? "\r]" : "", n, N, n, N,
                ill == 88 ? "0 " : (ill > 90 ? "0 0 1 T" : ""), ill > 90 ? "AI3_" : "%");
  Put(buf);
  return 0;
}

int fontDefinitions() {
  const unsigned char* variant = VariantFont();
  if (variant && ill > 90) includeFont(variant, 1);
  for (int i = 0; i < 29 && fontName[i][0]; ++i) includeFont(fontName[i], 1);
  if (variant) includeFontEncoding(variant);
  for (int i = 0; i < 29 && fontName[i][0]; ++i) includeFontEncoding(fontName[i]);
  return 0;
}

namespace {

// A symbol font takes each byte as its own code: its encoding is its own.
bool SymbolFont(const std::string& ps) { return QvFontByteCoded(QvFontNumber(ps.c_str())); }

// The encoding of a text font's Mac Roman bytes as Apple has them since
// Mac OS 8.5, as on the canvas and in the EPS: PDF's Mac Roman has the
// older currency sign at 0xDB and no glyph for the mathematical signs.
constexpr const char* kMacRomanEncoding =
    "<< /BaseEncoding /MacRomanEncoding /Differences [173 /notequal 176 /infinity 178 /lessequal /greaterequal "
    "182 /partialdiff /summation /product /pi /integral 189 /Omega 195 /radical 197 /approxequal /Delta "
    "215 /lozenge 219 /Euro] >>";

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

}  // namespace

std::string QvPdfFontObject(int number, const std::string& ps) {
  std::string object = "/Type /Font\r/Subtype /TrueType\r/BaseFont " + PdfName(ps.substr(0, 255)) + "\r";
  if (!SymbolFont(ps)) object += std::string("/Encoding ") + kMacRomanEncoding + "\r";
  return std::to_string(number) + " 0 obj\r<< " + object + ">>\rendobj\r";
}

short QvPdfFontFace(const std::string& mac, Style* face) {
  // The desktop name (a stored field may go on after a vertical tab); the
  // style it ends in comes with its number.
  *face = 0;
  return QvFontNumber(mac.substr(0, mac.find('\v')).c_str());
}

int QvWritePdfFont(int n, int k, void (*begin)(int)) {
  std::string mac, ps;
  std::array<bool, 256> shown{};
  QvPdfFontShown(k, &mac, &ps, &shown);
  // The file that measured the text and that the canvas draws it with.
  Style face = 0;
  const short font = QvPdfFontFace(mac, &face);
  int first = 256, last = -1;
  for (int b = 0; b < 256; ++b)
    if (shown[size_t(b)]) first = std::min(first, b), last = b;
  if (last < 0) return n;
  QvFontProgram program;
  if (!QvFontProgramFor(font, face, shown, &program)) {
    begin(n);
    TEInsert2(QvPdfFontObject(n, ps).c_str());
    return n + 1;
  }
  const bool cff = program.kind == QvFontProgram::kCff;
  const std::string name = PdfName(Tag(ps, shown) + "+" + ps);
  begin(n);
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
    TEInsert2(kMacRomanEncoding);
  }
  EpsPrintf("\r/FontDescriptor %d 0 R\r>>\rendobj\r", n + 1);
  begin(n + 1);
  const int flags = 32 | (program.fixedPitch ? 1 : 0) | (program.italicAngle != 0 ? 64 : 0);
  EpsPrintf("%d 0 obj\r<< /Type /FontDescriptor\r/FontName %s\r/Flags %d\r", n + 1, name.c_str(), flags);
  EpsPrintf("/FontBBox [%d %d %d %d]\r", int(std::floor(program.bbox[0])), int(std::floor(program.bbox[1])),
            int(std::ceil(program.bbox[2])), int(std::ceil(program.bbox[3])));
  EpsPrintf("/ItalicAngle %f\r/Ascent %d\r/Descent %d\r/CapHeight %d\r/StemV 80\r/%s %d 0 R\r>>\rendobj\r",
            program.italicAngle, int(std::lround(program.ascent)), int(std::lround(program.descent)),
            int(std::lround(program.capHeight)), cff ? "FontFile3" : "FontFile2", n + 2);
  begin(n + 2);
  EpsPrintf("%d 0 obj\r<< /Length %d\r", n + 2, int(program.program.size()));
  if (cff) TEInsert2("/Subtype /Type1C\r");
  else EpsPrintf("/Length1 %d\r", int(program.program.size()));
  TEInsert2(">>\rstream\r\n");
  QvEpsWriteRaw(program.program.data(), program.program.size());
  TEInsert2("\rendstream\rendobj\r");
  return n + 3;
}

void includeFontPDF(const unsigned char* macName, std::string* objects) {
  Str255 ps{};
  GetLaserFontName(ps, macName);
  if (ifp2 >= kPdfFontObjects) {
    QvDocumentMessage(kMsgTooManyPdfFonts);
    return;
  }
  const int k = gObjno;
  char ref[40];
  std::snprintf(ref, sizeof ref, " /F%d %d 0 R", k - 3, k);
  Put(ref);
  *objects += QvPdfFontObject(k, std::string(reinterpret_cast<char*>(ps + 1), ps[0]));
  fp1[ifp2++] = static_cast<int>(objects->size());
  QvPdfFontsAdd(macName, ps);
  ++gObjno;
}

void fontDefinitionsPDF(std::string* objects) {
  objects->clear();
  ifp2 = 0;
  std::memset(fp1, 0, sizeof fp1);
  QvPdfFontsClear();
  Put("/Font <<");
  const unsigned char* variant = VariantFont();
  if (variant) includeFontPDF(variant, objects);
  bool helvetica = variant && SamePString(variant, gHelvetica);
  bool bar = false;
  for (int i = 0; i < 29 && fontName[i][0]; ++i) {
    includeFontPDF(fontName[i], objects);
    helvetica = helvetica || SamePString(fontName[i], gHelvetica);
    bar = bar || SamePString(fontName[i], barFont);
  }
  // A line in the bar font sets a character that the font (or its outline
  // set) does not draw as itself in Helvetica (getCharacterOut,
  // QvDataCharacterOut), and one written as font text selects the bar font.
  // An EPS defines a font when it is first selected; a PDF page can only
  // select a resource it declares, and would otherwise leave the text out or
  // set it in another font.
  if (BarFontLineInDocument()) {
    if (!helvetica) includeFontPDF(gHelvetica, objects);
    if (!bar && textAsFont == 1) includeFontPDF(barFont, objects);
  }
  Put(" >>\r");
}
