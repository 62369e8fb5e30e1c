// PostScript names of the fonts the user picks by their desktop names: fixed
// names for the OCR and bar fonts, a table of vendor fonts, the standard names
// of the base PostScript fonts, then the installed font's own PostScript name,
// and "Helvetica" when nothing is found.
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "eps/Eps.h"
#include "toolbox/Fonts.h"

namespace {

struct NamePair {
  const char* desktop;
  const char* postScript;
};

constexpr NamePair kFixed[] = {
    {"OCR-ANormal", "OCR-Plain"},
    {"OCR-A Bar Std", "OCR-ABarStd"},
    {"OCR-B Bar Std", "OCR-BBarStd"},
};

constexpr NamePair kVendor[] = {
    {"HelveticaNeueLT Pro 45 Lt", "HelveticaNeueLTPro-Lt"},
    {"HelveticaNeueLT Pro 56 It", "HelveticaNeueLTPro-It"},
    {"Frutiger LT Std 55 Roman", "FrutigerLTStd-Roman"},
    {"Frutiger Condensed Bold", "Frutiger-BoldCn"},
    {"Frutiger Bold Condensed", "Frutiger-BoldCn"},
    {"Frutiger LT 67 Bold Condensed", "FrutigerLT-BoldCn"},
    {"Arial Narrow Bold", "ArialNarrow-Bold"},
};

// The base fonts every PostScript interpreter carries. The installed fonts
// behind these names are metric twins with names of their own; the document
// names the fonts its readers have.
constexpr NamePair kBaseFamilies[] = {
    {"Helvetica", "Helvetica"},
    {"Times", "Times-Roman"},
    {"Courier", "Courier"},
    {"Symbol", "Symbol"},
    {"Palatino", "Palatino-Roman"},
    {"Bookman", "Bookman-Light"},
    {"AvantGarde", "AvantGarde-Book"},
    {"NewCenturySchlbk", "NewCenturySchlbk-Roman"},
    {"ZapfChancery", "ZapfChancery-MediumItalic"},
    {"ZapfDingbats", "ZapfDingbats"},
};

constexpr const char* kBaseFonts[] = {
    "AvantGarde-Book",         "AvantGarde-BookOblique",      "AvantGarde-Demi",
    "AvantGarde-DemiOblique",  "Bookman-Demi",                "Bookman-DemiItalic",
    "Bookman-Light",           "Bookman-LightItalic",         "Courier",
    "Courier-Bold",            "Courier-BoldOblique",         "Courier-Oblique",
    "Helvetica",               "Helvetica-Bold",              "Helvetica-BoldOblique",
    "Helvetica-Narrow",        "Helvetica-Narrow-Bold",       "Helvetica-Narrow-BoldOblique",
    "Helvetica-Narrow-Oblique", "Helvetica-Oblique",          "NewCenturySchlbk-Bold",
    "NewCenturySchlbk-BoldItalic", "NewCenturySchlbk-Italic", "NewCenturySchlbk-Roman",
    "Palatino-Bold",           "Palatino-BoldItalic",         "Palatino-Italic",
    "Palatino-Roman",          "Symbol",                      "Times-Bold",
    "Times-BoldItalic",        "Times-Italic",                "Times-Roman",
    "ZapfChancery-MediumItalic", "ZapfDingbats",
};

const char* Find(const NamePair* table, size_t n, const char* name) {
  for (size_t i = 0; i < n; ++i)
    if (std::strcmp(table[i].desktop, name) == 0) return table[i].postScript;
  return nullptr;
}

// text (at most 254 characters) into a length-prefixed, NUL-terminated result.
void SetResult(unsigned char* out, const char* text) {
  size_t n = std::strlen(text);
  if (n > 254) n = 254;
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, text, n);
  out[n + 1] = 0;
}

}  // namespace

void FindLaserName(char* out, short /*fontNumber*/, short /*style*/, const char* name) {
  out[0] = 0;
  const char* known = Find(kVendor, std::size(kVendor), name);
  if (!known) known = Find(kBaseFamilies, std::size(kBaseFamilies), name);
  if (!known)
    for (const char* base : kBaseFonts)
      if (std::strcmp(base, name) == 0) known = base;
  std::string found;
  if (!known) {
    found = Utf8ToMacRoman(QvInstalledPostScriptName(MacRomanToUtf8(name)));
    if (!found.empty()) known = found.c_str();
  }
  if (!known) known = "Helvetica";
  std::strncpy(out, known, 254);
  out[254] = 0;
}

void GetLaserFontName(unsigned char* out, const unsigned char* fontName) {
  char name[256];
  const int n = fontName[0];
  std::memcpy(name, fontName + 1, size_t(n));
  name[n] = 0;
  if (const char* fixed = Find(kFixed, std::size(kFixed), name)) {
    SetResult(out, fixed);
    return;
  }
  // The bar font keeps its own name. (Only the name asked for counts: the
  // fonts of a label's text items are named for themselves whatever font the
  // current code's text uses.)
  if (n == 7 && std::memcmp(name, "Quorvel", 7) == 0) {
    SetResult(out, "Quorvel");
    return;
  }
  char ps[256];
  FindLaserName(ps, 0, 0, name);
  SetResult(out, ps);
}
