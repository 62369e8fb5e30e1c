
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/EpsText.h"
#include "eps/Eps.h"

namespace {

constexpr int kFontEntries = 30;     // the last entry always ends the list
constexpr int kFontNameMax = 98;     // letters of a name in a 100-byte entry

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
        unsigned char msg[256];
        SetPString(msg, "The document uses more than 29 fonts; the further fonts are not declared.");
        MessageOld(msg);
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

}  // namespace

void MakeFontList() {
  ListBuilder list;
  std::memset(fontName, 0, sizeof fontName);
  for (int i = 0; i <= labelBack.topItem && i < kMaxLabelItems; ++i) {
    const LabelItem* it = labelParts[i] ? QvLabelItem(labelParts[i]) : nullptr;
    if (!it) continue;
    unsigned char name[260];
    if (it->iteTyp == kItemText) {
      FieldName(it->fontBelow, name);
      if ((it->TEface & 1) && name[0] <= 250) {
        std::memcpy(name + 1 + name[0], "-Bold", 6);
        name[0] += 5;
      }
      list.Add(name);
    } else if (it->iteTyp == kItemBarcode) {
      const bool flags = non_drawn == 0 && textAsFont == 1;
      if (HasTextAbove() && flags) {
        FieldName(it->fontAbove, name);
        if (!SamePString(name, defFont)) list.Add(name);
      }
      FieldName(it->fontBelow, name);
      // A text font other than the bar font is written as font text whatever
      // textAsFont says, so it is declared too.
      const bool barText = SamePString(name, barFont);
      if ((flags && !SamePString(name, defFont)) || (non_drawn == 0 && !barText)) list.Add(name);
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

std::string QvPdfFontObject(int number, const std::string& ps) {
  char object[400];
  std::snprintf(object, sizeof object,
                "%d 0 obj\r<< /Type /Font\r/Subtype /TrueType\r/BaseFont /%.*s\r"
                "/Encoding /MacRomanEncoding\r>>\rendobj\r",
                number, int(std::min<size_t>(ps.size(), 255)), ps.c_str());
  return object;
}

void includeFontPDF(const unsigned char* macName, std::string* objects) {
  Str255 ps{};
  GetLaserFontName(ps, macName);
  if (ifp2 >= kPdfFontObjects) {
    unsigned char msg[256];
    SetPString(msg, "The PDF document cannot hold all its fonts; text in the further fonts is set in the first.");
    MessageOld(msg);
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
  if (const unsigned char* variant = VariantFont()) includeFontPDF(variant, objects);
  for (int i = 0; i < 29 && fontName[i][0]; ++i) includeFontPDF(fontName[i], objects);
  Put(" >>\r");
}
