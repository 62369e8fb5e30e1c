// Font numbers, font files, metrics, advances and Cairo faces (Fonts.h).
//
// A font number stands for a name as the application knows it. The name maps
// to a family of the application's own fonts or to an installed fontconfig
// family (the table below), and a number and face (bold, italic) resolve once
// to one font file, read by FreeType. Everything is cached for the life of
// the process; the drawing code asks for advances and glyphs on every text it
// measures or draws.
#include "toolbox/Fonts.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "toolbox/CairoLibrary.h"
#include "toolbox/FontconfigLibrary.h"
#include "toolbox/FreeTypeLibrary.h"
#include "toolbox/Resources.h"
#include "toolbox/SfntMetrics.h"

namespace {

// Desktop names and the installed families that stand in for them. A family
// of its own for a style is used where the fonts come as separate families
// (OCR-A). byteCoded fonts take the Mac Roman byte itself as their character
// code (symbol fonts), the others its Unicode character. face is the style
// the name itself stands for (Times-Bold is Times in bold). postScript is
// the PostScript name the platform reports for the font it has under the
// name: the standard name where the family is a metric twin of a base
// PostScript font, the name itself for the PostScript names the documents
// write, and none for a family the platform shows as it is (its file's own
// name is reported).
//
// Every name the documents can name a font by has one file here (or in the
// families below): the file the canvas draws, the text is measured with and
// a PDF embeds. The classic desktop fonts stand in as DejaVu (Geneva and the
// system font Chicago as DejaVu Sans, Monaco as DejaVu Sans Mono, New York
// as DejaVu Serif); the vendor fonts of the PostScript names the writer
// fixes, which no Debian package has, as the nearest URW or DejaVu family.
struct NameEntry {
  const char* name;
  const char* family;
  const char* boldFamily;
  const char* italicFamily;
  bool byteCoded;
  Style face;
  const char* postScript;
};

constexpr Style kB = 1, kI = 2, kBI = 3;  // bold, italic (the Style bits of Drawing.h)

const NameEntry kNames[] = {
    {"Chicago", "DejaVu Sans", nullptr, nullptr, false, 0, nullptr},  // the system font
    {"Geneva", "DejaVu Sans", nullptr, nullptr, false, 0, nullptr},
    {"Monaco", "DejaVu Sans Mono", nullptr, nullptr, false, 0, nullptr},
    {"New York", "DejaVu Serif", nullptr, nullptr, false, 0, nullptr},
    {"Helvetica", "Nimbus Sans", nullptr, nullptr, false, 0, "Helvetica"},
    {"Arial", "Nimbus Sans", nullptr, nullptr, false, 0, "Helvetica"},
    {"Helvetica Narrow", "Nimbus Sans Narrow", nullptr, nullptr, false, 0, "Helvetica-Narrow"},
    {"Arial Narrow", "Nimbus Sans Narrow", nullptr, nullptr, false, 0, "Helvetica-Narrow"},
    {"Times", "Nimbus Roman", nullptr, nullptr, false, 0, "Times-Roman"},
    {"Times Roman", "Nimbus Roman", nullptr, nullptr, false, 0, "Times-Roman"},
    {"Times New Roman", "Nimbus Roman", nullptr, nullptr, false, 0, "Times-Roman"},
    {"Courier", "Nimbus Mono PS", nullptr, nullptr, false, 0, "Courier"},
    {"Courier New", "Nimbus Mono PS", nullptr, nullptr, false, 0, "Courier"},
    {"Courier-New-Bold", "Nimbus Mono PS", nullptr, nullptr, false, kB, "Courier-Bold"},
    {"Symbol", "Standard Symbols PS", nullptr, nullptr, true, 0, "Symbol"},
    {"Palatino", "P052", nullptr, nullptr, false, 0, "Palatino-Roman"},
    {"Bookman", "URW Bookman", nullptr, nullptr, false, 0, "Bookman-Light"},
    {"AvantGarde", "URW Gothic", nullptr, nullptr, false, 0, "AvantGarde-Book"},
    {"NewCenturySchlbk", "C059", nullptr, nullptr, false, 0, "NewCenturySchlbk-Roman"},
    {"New Century Schoolbook", "C059", nullptr, nullptr, false, 0, "NewCenturySchlbk-Roman"},
    {"ZapfChancery", "Z003", nullptr, nullptr, false, 0, "ZapfChancery-MediumItalic"},
    {"ZapfDingbats", "D050000L", nullptr, nullptr, true, 0, "ZapfDingbats"},
    // The base PostScript fonts by their own names.
    {"AvantGarde-Book", "URW Gothic", nullptr, nullptr, false, 0, "AvantGarde-Book"},
    {"AvantGarde-BookOblique", "URW Gothic", nullptr, nullptr, false, kI, "AvantGarde-BookOblique"},
    {"AvantGarde-Demi", "URW Gothic", nullptr, nullptr, false, kB, "AvantGarde-Demi"},
    {"AvantGarde-DemiOblique", "URW Gothic", nullptr, nullptr, false, kBI, "AvantGarde-DemiOblique"},
    {"Bookman-Demi", "URW Bookman", nullptr, nullptr, false, kB, "Bookman-Demi"},
    {"Bookman-DemiItalic", "URW Bookman", nullptr, nullptr, false, kBI, "Bookman-DemiItalic"},
    {"Bookman-Light", "URW Bookman", nullptr, nullptr, false, 0, "Bookman-Light"},
    {"Bookman-LightItalic", "URW Bookman", nullptr, nullptr, false, kI, "Bookman-LightItalic"},
    {"Courier-Bold", "Nimbus Mono PS", nullptr, nullptr, false, kB, "Courier-Bold"},
    {"Courier-BoldOblique", "Nimbus Mono PS", nullptr, nullptr, false, kBI, "Courier-BoldOblique"},
    {"Courier-Oblique", "Nimbus Mono PS", nullptr, nullptr, false, kI, "Courier-Oblique"},
    {"Helvetica-Bold", "Nimbus Sans", nullptr, nullptr, false, kB, "Helvetica-Bold"},
    {"Helvetica-BoldOblique", "Nimbus Sans", nullptr, nullptr, false, kBI, "Helvetica-BoldOblique"},
    {"Helvetica-Oblique", "Nimbus Sans", nullptr, nullptr, false, kI, "Helvetica-Oblique"},
    {"Helvetica-Narrow", "Nimbus Sans Narrow", nullptr, nullptr, false, 0, "Helvetica-Narrow"},
    {"Helvetica-Narrow-Bold", "Nimbus Sans Narrow", nullptr, nullptr, false, kB, "Helvetica-Narrow-Bold"},
    {"Helvetica-Narrow-BoldOblique", "Nimbus Sans Narrow", nullptr, nullptr, false, kBI,
     "Helvetica-Narrow-BoldOblique"},
    {"Helvetica-Narrow-Oblique", "Nimbus Sans Narrow", nullptr, nullptr, false, kI, "Helvetica-Narrow-Oblique"},
    {"NewCenturySchlbk-Bold", "C059", nullptr, nullptr, false, kB, "NewCenturySchlbk-Bold"},
    {"NewCenturySchlbk-BoldItalic", "C059", nullptr, nullptr, false, kBI, "NewCenturySchlbk-BoldItalic"},
    {"NewCenturySchlbk-Italic", "C059", nullptr, nullptr, false, kI, "NewCenturySchlbk-Italic"},
    {"NewCenturySchlbk-Roman", "C059", nullptr, nullptr, false, 0, "NewCenturySchlbk-Roman"},
    {"Palatino-Bold", "P052", nullptr, nullptr, false, kB, "Palatino-Bold"},
    {"Palatino-BoldItalic", "P052", nullptr, nullptr, false, kBI, "Palatino-BoldItalic"},
    {"Palatino-Italic", "P052", nullptr, nullptr, false, kI, "Palatino-Italic"},
    {"Palatino-Roman", "P052", nullptr, nullptr, false, 0, "Palatino-Roman"},
    {"Times-Bold", "Nimbus Roman", nullptr, nullptr, false, kB, "Times-Bold"},
    {"Times-BoldItalic", "Nimbus Roman", nullptr, nullptr, false, kBI, "Times-BoldItalic"},
    {"Times-Italic", "Nimbus Roman", nullptr, nullptr, false, kI, "Times-Italic"},
    {"Times-Roman", "Nimbus Roman", nullptr, nullptr, false, 0, "Times-Roman"},
    {"ZapfChancery-MediumItalic", "Z003", nullptr, nullptr, false, 0, "ZapfChancery-MediumItalic"},
    // OCR fonts: the desktop names, and the PostScript names the writer
    // fixes for the OCR and OCR bar fonts.
    {"OCR-ANormal", "OCRA", "OCRABold", "OCRAItalic", false, 0, nullptr},
    {"OCR-A", "OCRA", "OCRABold", "OCRAItalic", false, 0, nullptr},
    {"OCRA", "OCRA", "OCRABold", "OCRAItalic", false, 0, nullptr},
    {"OCR-Plain", "OCRA", "OCRABold", "OCRAItalic", false, 0, "OCR-Plain"},
    {"OCR-A Bar Std", "OCRA", "OCRABold", "OCRAItalic", false, 0, "OCR-ABarStd"},
    {"OCR-ABarStd", "OCRA", "OCRABold", "OCRAItalic", false, 0, "OCR-ABarStd"},
    {"OCR-B", "OCR B", nullptr, nullptr, false, 0, nullptr},
    {"OCRB", "OCR B", nullptr, nullptr, false, 0, nullptr},
    {"OCR-B 10 BT", "OCR B", nullptr, nullptr, false, 0, nullptr},
    {"OCRB10", "OCR B", nullptr, nullptr, false, 0, nullptr},
    {"OCR-B10", "OCR B", nullptr, nullptr, false, 0, nullptr},
    {"OCR-B10 BT", "OCR B", nullptr, nullptr, false, 0, nullptr},
    {"OCR-B Bar Std", "OCR B", nullptr, nullptr, false, 0, "OCR-BBarStd"},
    {"OCR-BBarStd", "OCR B", nullptr, nullptr, false, 0, "OCR-BBarStd"},
    // The vendor fonts, by desktop and PostScript name.
    {"HelveticaNeueLT Pro 45 Lt", "Nimbus Sans", nullptr, nullptr, false, 0, "HelveticaNeueLTPro-Lt"},
    {"HelveticaNeueLTPro-Lt", "Nimbus Sans", nullptr, nullptr, false, 0, "HelveticaNeueLTPro-Lt"},
    {"HelveticaNeueLT Pro 56 It", "Nimbus Sans", nullptr, nullptr, false, kI, "HelveticaNeueLTPro-It"},
    {"HelveticaNeueLTPro-It", "Nimbus Sans", nullptr, nullptr, false, kI, "HelveticaNeueLTPro-It"},
    {"Frutiger LT Std 55 Roman", "DejaVu Sans", nullptr, nullptr, false, 0, "FrutigerLTStd-Roman"},
    {"FrutigerLTStd-Roman", "DejaVu Sans", nullptr, nullptr, false, 0, "FrutigerLTStd-Roman"},
    {"Frutiger Condensed Bold", "Nimbus Sans Narrow", nullptr, nullptr, false, kB, "Frutiger-BoldCn"},
    {"Frutiger Bold Condensed", "Nimbus Sans Narrow", nullptr, nullptr, false, kB, "Frutiger-BoldCn"},
    {"Frutiger-BoldCn", "Nimbus Sans Narrow", nullptr, nullptr, false, kB, "Frutiger-BoldCn"},
    {"Frutiger LT 67 Bold Condensed", "Nimbus Sans Narrow", nullptr, nullptr, false, kB, "FrutigerLT-BoldCn"},
    {"FrutigerLT-BoldCn", "Nimbus Sans Narrow", nullptr, nullptr, false, kB, "FrutigerLT-BoldCn"},
    {"Arial Narrow Bold", "Nimbus Sans Narrow", nullptr, nullptr, false, kB, "ArialNarrow-Bold"},
    {"ArialNarrow-Bold", "Nimbus Sans Narrow", nullptr, nullptr, false, kB, "ArialNarrow-Bold"},
};

// The family that draws a name no installed font has: Helvetica's, the
// name the documents then write.
constexpr const char* kUnknownNameFamily = "Nimbus Sans";

// Classic numbers of the classic names.
const struct {
  const char* name;
  short number;
} kFixedNumbers[] = {
    {"Chicago", systemFont}, {"Geneva", applFont}, {"Times", 20},
    {"Helvetica", 21},       {"Courier", 22},      {"Symbol", 23},
};

// Other names get a number from a hash of the name, above the classic range.
constexpr int kFirstHashed = 1024;
constexpr int kLastHashed = 32767;

// Names compare as fontconfig compares families: ignoring case and blanks.
std::string NameKey(const std::string& name) {
  std::string key;
  for (char c : name) {
    if (c == ' ') continue;
    key += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  return key;
}

const NameEntry* FindEntry(const std::string& key) {
  for (const NameEntry& e : kNames)
    if (NameKey(e.name) == key) return &e;
  return nullptr;
}

// ---------------------------------------------------------------------------
// fontconfig

// The folders of the application's own fonts: the bundle's, where the build
// generates the bar font.
std::vector<std::string> AppFontFolders() { return {QvResourcesDir() + "/fonts"}; }

// Started at the first name that is not one of the application's fonts: a run
// that draws only with those never reads the system's font configuration.
FcConfig* Config() {
  static FcConfig* config = []() -> FcConfig* {
    if (!QvFontconfigAvailable()) return nullptr;
    QvFontconfig().FcInit();
    // Keep our own reference: the application fonts live in this configuration.
    FcConfig* c = QvFontconfig().FcConfigReference(nullptr);
    for (const std::string& dir : AppFontFolders()) {
      std::error_code ec;
      if (c && std::filesystem::is_directory(dir, ec))
        QvFontconfig().FcConfigAppFontAddDir(c, reinterpret_cast<const FcChar8*>(dir.c_str()));
    }
    return c;
  }();
  return config;
}

double NumberOf(FcPattern* p, const char* object, double fallback) {
  int i;
  double d;
  if (QvFontconfig().FcPatternGetInteger(p, object, 0, &i) == FcResultMatch) return i;
  if (QvFontconfig().FcPatternGetDouble(p, object, 0, &d) == FcResultMatch) return d;
  return fallback;
}

std::string StringOf(FcPattern* p, const char* object) {
  FcChar8* s = nullptr;
  if (QvFontconfig().FcPatternGetString(p, object, 0, &s) != FcResultMatch || !s) return std::string();
  return reinterpret_cast<const char*>(s);
}

// A style name made of the ordinary words only (not "Outline", "Inverted"...).
bool PlainStyle(const std::string& style) {
  static const char* const kWords[] = {"regular", "roman",    "book",     "medium", "normal",
                                       "plain",   "bold",     "italic",   "oblique", "light",
                                       "demi",    "demibold", "semibold", "black",  "heavy"};
  size_t i = 0;
  while (i < style.size()) {
    size_t j = style.find(' ', i);
    if (j == std::string::npos) j = style.size();
    std::string word = NameKey(style.substr(i, j - i));
    if (!word.empty()) {
      bool known = false;
      for (const char* w : kWords) known = known || word == w;
      if (!known) return false;
    }
    i = j + 1;
  }
  return true;
}

struct FontFile {
  std::string path;
  int index = 0;
  bool bold = false;
  bool italic = false;
};

// What the choice of a family's file looks at, in fontconfig's terms.
struct FileTraits {
  double weight = FC_WEIGHT_REGULAR;
  double slant = FC_SLANT_ROMAN;
  double width = FC_WIDTH_NORMAL;
  std::string style;
  std::string format;
};

// The best file of a family so far: the right slant first, then the nearest
// weight, normal width, a plain style name, and outline formats in the order
// CFF, TrueType, Type 1 (the URW fonts come in all three); the path decides a
// tie.
struct FileChoice {
  bool bold, italic;  // the face asked for
  std::optional<FontFile> best = std::nullopt;
  double bestScore = 0;
  void Consider(FontFile f, const FileTraits& t) {
    f.bold = t.weight >= FC_WEIGHT_DEMIBOLD;
    f.italic = t.slant > FC_SLANT_ROMAN;
    const double target = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    const double score = (f.italic != italic ? 100000 : 0) + std::fabs(t.weight - target) * 10 +
                         std::fabs(t.width - FC_WIDTH_NORMAL) * 20 + (PlainStyle(t.style) ? 0 : 500) +
                         (t.format == "CFF" ? 0 : t.format == "TrueType" ? 1 : t.format == "Type 1" ? 2 : 3);
    if (!best || score < bestScore ||
        (score == bestScore && std::tie(f.path, f.index) < std::tie(best->path, best->index))) {
      best = f;
      bestScore = score;
    }
  }
};

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (!QvFreeTypeAvailable() || QvFreeType().FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// An OpenType weight class (100 to 1000) on fontconfig's scale, as fontconfig
// maps it.
double FontconfigWeightOf(int weightClass) {
  static const double kMap[][2] = {{100, 0},   {200, 40},  {300, 50},  {350, 55},  {380, 75},  {400, 80},
                                   {500, 100}, {600, 180}, {700, 200}, {800, 205}, {900, 210}, {1000, 215}};
  if (weightClass <= 100) return 0;
  for (size_t i = 1; i < std::size(kMap); ++i)
    if (weightClass <= kMap[i][0])
      return kMap[i - 1][1] +
             (weightClass - kMap[i - 1][0]) * (kMap[i][1] - kMap[i - 1][1]) / (kMap[i][0] - kMap[i - 1][0]);
  return 215;
}

// One measuring face per file: the first font of an OpenType or TrueType
// file is read by the sfnt reader, without FreeType; FreeType opens the file
// when the reader does not take it, or when a glyph must be loaded (hinted
// advances, ink boxes). Its character size is set as needed.
struct MeasureFace {
  FontFile file;
  std::optional<QvSfntFace> sfnt;
  FT_Face face = nullptr;
  bool opened = false;  // FreeType was asked
  FT_F26Dot6 size = -1;
};

// The FreeType face of a measuring face, opened at the first need.
FT_Face Ft(MeasureFace* m) {
  if (!m->opened) {
    m->opened = true;
    if (Library() && QvFreeType().FT_New_Face(Library(), m->file.path.c_str(), m->file.index, &m->face) != 0)
      m->face = nullptr;
  }
  return m->face;
}

MeasureFace* FaceForFile(const FontFile& file) {
  static std::map<std::pair<std::string, int>, MeasureFace> faces;
  auto key = std::make_pair(file.path, file.index);
  auto it = faces.find(key);
  if (it == faces.end()) {
    MeasureFace m;
    m.file = file;
    QvSfntFace sfnt;
    if (file.index == 0 && QvReadSfnt(file.path, &sfnt)) m.sfnt = std::move(sfnt);
    it = faces.emplace(key, std::move(m)).first;
    if (!it->second.sfnt) Ft(&it->second);
  }
  return it->second.sfnt || it->second.face ? &it->second : nullptr;
}

// What FileChoice looks at, read from the face as fontconfig reads it.
FileTraits TraitsOf(const MeasureFace* m) {
  FileTraits t;
  static const double kWidths[] = {50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200};
  if (const QvSfntFace* s = m->sfnt ? &*m->sfnt : nullptr) {
    if (s->hasOs2) {
      t.weight = FontconfigWeightOf(s->weightClass);
      if (s->widthClass >= 1 && s->widthClass <= 9) t.width = kWidths[s->widthClass - 1];
    } else if (s->bold) {
      t.weight = FC_WEIGHT_BOLD;
    }
    if (s->italic) t.slant = FC_SLANT_ITALIC;
    t.style = s->style;
    t.format = s->format;
    return t;
  }
  const FT_Face face = m->face;
  const auto* os2 = static_cast<const TT_OS2*>(QvFreeType().FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF) {
    t.weight = FontconfigWeightOf(os2->usWeightClass);
    if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) t.width = kWidths[os2->usWidthClass - 1];
  } else if (face->style_flags & FT_STYLE_FLAG_BOLD) {
    t.weight = FC_WEIGHT_BOLD;
  }
  if (face->style_flags & FT_STYLE_FLAG_ITALIC) t.slant = FC_SLANT_ITALIC;
  t.style = face->style_name ? face->style_name : "";
  const char* format = QvFreeType().FT_Get_Font_Format(face);
  t.format = format ? format : "";
  return t;
}

// The application's own fonts (the bar font), read with FreeType from their
// folders, so that a run that draws only with them never starts fontconfig.
// They come before installed fonts of the same family name: the application
// uses its own copy whatever the user has installed.
struct AppFont {
  std::string key;  // the family name as NameKey gives it
  FontFile file;
  FileTraits traits;
};

const std::vector<AppFont>& AppFonts() {
  static const std::vector<AppFont> fonts = [] {
    std::vector<AppFont> found;
    for (const std::string& dir : AppFontFolders()) {
      std::error_code ec;
      std::vector<std::string> paths;
      for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec)) paths.push_back(entry.path().string());
      std::sort(paths.begin(), paths.end());
      for (const std::string& path : paths) {
        FT_Long faces = 1;
        for (FT_Long i = 0; i < faces; ++i) {
          // Kept open: the face measures the text drawn with the font.
          const MeasureFace* m = FaceForFile(FontFile{path, int(i)});
          if (!m) break;
          const FT_Face face = m->face;
          faces = m->sfnt ? 1 : face->num_faces;
          if (m->sfnt || (face->family_name && FT_IS_SCALABLE(face))) {
            AppFont a;
            a.key = NameKey(m->sfnt ? m->sfnt->family : face->family_name);
            a.file.path = path;
            a.file.index = int(i);
            a.traits = TraitsOf(m);
            found.push_back(a);
          }
        }
      }
    }
    return found;
  }();
  return fonts;
}

// The families the program's package depends on (Debian's fonts-urw-base35,
// fonts-dejavu-core, fonts-ocr-a and fonts-ocr-b), where those packages put
// them: the file of each face as fontconfig would choose it among the
// family's files (FileChoice), so that the desktop names of the code types'
// texts (Helvetica, OCR-B ...) are found without starting fontconfig, which
// reads its whole configuration and font cache first. A family whose file
// is not there is looked up through fontconfig.
struct PackagedFamily {
  const char* family;
  const char* folder;
  const char* files[4];  // regular, bold, italic, bold italic
};

#define QV_URW "/usr/share/fonts/opentype/urw-base35/"
const PackagedFamily kPackagedFamilies[] = {
    {"Nimbus Sans", QV_URW, {"NimbusSans-Regular.otf", "NimbusSans-Bold.otf", "NimbusSans-Italic.otf",
                             "NimbusSans-BoldItalic.otf"}},
    {"Nimbus Sans Narrow", QV_URW, {"NimbusSansNarrow-Regular.otf", "NimbusSansNarrow-Bold.otf",
                                    "NimbusSansNarrow-Oblique.otf", "NimbusSansNarrow-BoldOblique.otf"}},
    {"Nimbus Roman", QV_URW, {"NimbusRoman-Regular.otf", "NimbusRoman-Bold.otf", "NimbusRoman-Italic.otf",
                              "NimbusRoman-BoldItalic.otf"}},
    {"Nimbus Mono PS", QV_URW, {"NimbusMonoPS-Regular.otf", "NimbusMonoPS-Bold.otf", "NimbusMonoPS-Italic.otf",
                                "NimbusMonoPS-BoldItalic.otf"}},
    {"Standard Symbols PS", QV_URW, {"StandardSymbolsPS.otf", "StandardSymbolsPS.otf", "StandardSymbolsPS.otf",
                                     "StandardSymbolsPS.otf"}},
    {"P052", QV_URW, {"P052-Roman.otf", "P052-Bold.otf", "P052-Italic.otf", "P052-BoldItalic.otf"}},
    {"URW Bookman", QV_URW, {"URWBookman-Light.otf", "URWBookman-Demi.otf", "URWBookman-LightItalic.otf",
                             "URWBookman-DemiItalic.otf"}},
    {"URW Gothic", QV_URW, {"URWGothic-Book.otf", "URWGothic-Demi.otf", "URWGothic-BookOblique.otf",
                            "URWGothic-DemiOblique.otf"}},
    {"C059", QV_URW, {"C059-Roman.otf", "C059-Bold.otf", "C059-Italic.otf", "C059-BdIta.otf"}},
    {"Z003", QV_URW, {"Z003-MediumItalic.otf", "Z003-MediumItalic.otf", "Z003-MediumItalic.otf",
                      "Z003-MediumItalic.otf"}},
    {"D050000L", QV_URW, {"D050000L.otf", "D050000L.otf", "D050000L.otf", "D050000L.otf"}},
    {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                                          "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}},
    {"DejaVu Sans Mono", "/usr/share/fonts/truetype/dejavu/", {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                                               "DejaVuSansMono-Oblique.ttf",
                                                               "DejaVuSansMono-BoldOblique.ttf"}},
    {"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/", {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf",
                                                           "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"}},
    {"OCRA", "/usr/share/fonts/truetype/ocr-a/", {"OCRA.ttf", "OCRA.ttf", "OCRA.ttf", "OCRA.ttf"}},
    {"OCRABold", "/usr/share/fonts/truetype/ocr-a/", {"OCRABold.ttf", "OCRABold.ttf", "OCRABold.ttf",
                                                      "OCRABold.ttf"}},
    {"OCRAItalic", "/usr/share/fonts/truetype/ocr-a/", {"OCRAItalic.ttf", "OCRAItalic.ttf", "OCRAItalic.ttf",
                                                        "OCRAItalic.ttf"}},
    {"OCR B", "/usr/share/fonts/opentype/ocr-b/", {"OCRB.otf", "OCRB.otf", "OCRBL.otf", "OCRBL.otf"}},
};
#undef QV_URW

std::optional<FontFile> PackagedFile(const std::string& key, bool bold, bool italic) {
  for (const PackagedFamily& p : kPackagedFamilies) {
    if (NameKey(p.family) != key) continue;
    FontFile f;
    f.path = std::string(p.folder) + p.files[(bold ? 1 : 0) + (italic ? 2 : 0)];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(f.path, ec)) return std::nullopt;
    const MeasureFace* m = FaceForFile(f);
    if (!m) return std::nullopt;
    const FileTraits t = TraitsOf(m);
    f.bold = t.weight >= FC_WEIGHT_DEMIBOLD;
    f.italic = t.slant > FC_SLANT_ROMAN;
    return f;
  }
  return std::nullopt;
}

// The file of a family that suits the face best (FileChoice).
std::optional<FontFile> ChooseFile(const std::string& family, bool bold, bool italic) {
  if (family.empty()) return std::nullopt;
  FileChoice choice{bold, italic};
  const std::string key = NameKey(family);
  for (const AppFont& a : AppFonts())
    if (a.key == key) choice.Consider(a.file, a.traits);
  if (choice.best) return choice.best;
  if (std::optional<FontFile> packaged = PackagedFile(key, bold, italic)) return packaged;

  FcConfig* config = Config();
  if (!config) return std::nullopt;
  FcPattern* pat = QvFontconfig().FcPatternCreate();
  QvFontconfig().FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  QvFontconfig().FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
  FcObjectSet* os = QvFontconfig().FcObjectSetBuild(FC_FILE, FC_INDEX, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                                    FC_FONTFORMAT, static_cast<char*>(nullptr));
  FcFontSet* set = QvFontconfig().FcFontList(config, pat, os);
  QvFontconfig().FcObjectSetDestroy(os);
  QvFontconfig().FcPatternDestroy(pat);
  if (!set) return std::nullopt;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FontFile f;
    f.path = StringOf(p, FC_FILE);
    if (f.path.empty()) continue;
    f.index = int(NumberOf(p, FC_INDEX, 0));
    FileTraits t;
    t.weight = NumberOf(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
    t.slant = NumberOf(p, FC_SLANT, FC_SLANT_ROMAN);
    t.width = NumberOf(p, FC_WIDTH, FC_WIDTH_NORMAL);
    t.style = StringOf(p, FC_STYLE);
    t.format = StringOf(p, FC_FONTFORMAT);
    choice.Consider(f, t);
  }
  QvFontconfig().FcFontSetDestroy(set);
  return choice.best;
}

// The file of an installed font whose PostScript name or full name is
// exactly the given one (fontconfig's substitutes are not taken); of several,
// the upright, regular-weight, normal-width one.
std::optional<FontFile> FileByOtherName(const std::string& name) {
  FcConfig* config = Config();
  if (!config || name.empty()) return std::nullopt;
  for (const char* object : {FC_POSTSCRIPT_NAME, FC_FULLNAME}) {
    FcPattern* pat = QvFontconfig().FcPatternCreate();
    QvFontconfig().FcPatternAddString(pat, object, reinterpret_cast<const FcChar8*>(name.c_str()));
    QvFontconfig().FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
    FcObjectSet* os = QvFontconfig().FcObjectSetBuild(FC_FILE, FC_INDEX, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                                      static_cast<char*>(nullptr));
    FcFontSet* set = QvFontconfig().FcFontList(config, pat, os);
    QvFontconfig().FcObjectSetDestroy(os);
    QvFontconfig().FcPatternDestroy(pat);
    if (!set) continue;
    std::optional<FontFile> best;
    double bestScore = 0;
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* p = set->fonts[i];
      FontFile f;
      f.path = StringOf(p, FC_FILE);
      if (f.path.empty()) continue;
      f.index = int(NumberOf(p, FC_INDEX, 0));
      const double weight = NumberOf(p, FC_WEIGHT, FC_WEIGHT_REGULAR), slant = NumberOf(p, FC_SLANT, FC_SLANT_ROMAN);
      f.bold = weight >= FC_WEIGHT_DEMIBOLD;
      f.italic = slant > FC_SLANT_ROMAN;
      const double score = (f.italic ? 100000 : 0) + std::fabs(weight - FC_WEIGHT_REGULAR) * 10 +
                           std::fabs(NumberOf(p, FC_WIDTH, FC_WIDTH_NORMAL) - FC_WIDTH_NORMAL) * 20 +
                           (PlainStyle(StringOf(p, FC_STYLE)) ? 0 : 500);
      if (!best || score < bestScore || (score == bestScore && std::tie(f.path, f.index) < std::tie(best->path, best->index))) {
        best = f;
        bestScore = score;
      }
    }
    QvFontconfig().FcFontSetDestroy(set);
    if (best) return best;
  }
  return std::nullopt;
}

// What fontconfig gives for a sans-serif font when even DejaVu Sans is missing.
std::optional<FontFile> AnyFile() {
  FcConfig* config = Config();
  if (!config) return std::nullopt;
  FcPattern* pat = QvFontconfig().FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  QvFontconfig().FcConfigSubstitute(config, pat, FcMatchPattern);
  QvFontconfig().FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = QvFontconfig().FcFontMatch(config, pat, &result);
  QvFontconfig().FcPatternDestroy(pat);
  if (!match) return std::nullopt;
  FontFile f;
  f.path = StringOf(match, FC_FILE);
  f.index = int(NumberOf(match, FC_INDEX, 0));
  QvFontconfig().FcPatternDestroy(match);
  if (f.path.empty()) return std::nullopt;
  return f;
}

// ---------------------------------------------------------------------------
// Font numbers

struct FontRecord {
  std::string name;    // as first asked for (UTF-8)
  std::string family;  // the fontconfig family
  const NameEntry* entry = nullptr;
  bool installed = true;  // false: no font has the name, Helvetica's family draws it
  std::optional<FontFile> file;  // a font found by its PostScript or full name: its own file
  Style style = 0;  // the style the name stands for (Times-Bold, Geneva-Italic)
};

struct Registry {
  std::map<short, FontRecord> records;
  std::map<std::string, short> numbers;  // name key -> number
  Registry() {
    records[systemFont] = {"Chicago", "DejaVu Sans", FindEntry("chicago"), true, std::nullopt, 0};
    records[applFont] = {"Geneva", "DejaVu Sans", FindEntry("geneva"), true, std::nullopt, 0};
  }
};

// The style a name ends in, as the base PostScript fonts name theirs
// ("-Bold", "-Italic", "-Oblique", "-BoldItalic", "-BoldOblique", any
// case), and the name before it; 0 when it ends in none.
Style StyleSuffix(const std::string& name, std::string* base) {
  static const struct {
    const char* suffix;
    Style style;
  } kSuffixes[] = {{"-bolditalic", kBI}, {"-boldoblique", kBI}, {"-bold", kB}, {"-italic", kI}, {"-oblique", kI}};
  std::string lower = name;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  for (const auto& s : kSuffixes) {
    const size_t n = std::strlen(s.suffix);
    if (lower.size() > n && lower.compare(lower.size() - n, n, s.suffix) == 0) {
      *base = name.substr(0, name.size() - n);
      return s.style;
    }
  }
  return 0;
}

// The PostScript names of the styles of the base PostScript families:
// regular, bold, italic, bold italic.
const char* const kStyledPostScript[][4] = {
    {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
    {"Helvetica-Narrow", "Helvetica-Narrow-Bold", "Helvetica-Narrow-Oblique", "Helvetica-Narrow-BoldOblique"},
    {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"},
    {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"},
    {"Palatino-Roman", "Palatino-Bold", "Palatino-Italic", "Palatino-BoldItalic"},
    {"Bookman-Light", "Bookman-Demi", "Bookman-LightItalic", "Bookman-DemiItalic"},
    {"AvantGarde-Book", "AvantGarde-Demi", "AvantGarde-BookOblique", "AvantGarde-DemiOblique"},
    {"NewCenturySchlbk-Roman", "NewCenturySchlbk-Bold", "NewCenturySchlbk-Italic", "NewCenturySchlbk-BoldItalic"},
};

// The standard name of a base font's style, from the name of one of its
// faces; null for a font of another family.
const char* StyledPostScriptName(const char* postScript, Style face, Style style) {
  for (const auto& row : kStyledPostScript)
    if (std::strcmp(row[face & kBI], postScript) == 0) return row[style & kBI];
  return nullptr;
}

Registry& Fonts() {
  static Registry registry;
  return registry;
}

uint32_t Fnv1a(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

short NumberForName(const std::string& name) {
  Registry& reg = Fonts();
  const std::string key = NameKey(name);
  if (key.empty()) return systemFont;
  auto known = reg.numbers.find(key);
  if (known != reg.numbers.end()) return known->second;

  FontRecord rec;
  rec.name = name;
  rec.entry = FindEntry(key);
  rec.style = rec.entry ? rec.entry->face : 0;
  // A name the table has not with a style at its end is the font before it in
  // that style ("Geneva-Bold", "Helvetica-Italic", "Times-Bold-Italic").
  std::string base;
  const Style suffixed = rec.entry ? 0 : StyleSuffix(name, &base);
  bool styled = false;
  if (suffixed != 0 && !NameKey(base).empty()) {
    // (Not a font named by its file's own name: "DejaVuSans-Bold" is a file
    // of its own, found by that name below.)
    const FontRecord plain = reg.records[NumberForName(base)];
    if (plain.installed && !plain.file) {
      rec.family = plain.family;
      rec.entry = plain.entry;
      rec.style = Style(plain.style | suffixed);
      styled = true;
    }
  }
  if (!styled) {
    rec.family = rec.entry ? rec.entry->family : name;
    rec.installed = ChooseFile(rec.family, false, false).has_value();
  }
  if (!rec.installed && !rec.entry) {
    // A font named by its PostScript or full name (DejaVuSans-Bold).
    rec.file = FileByOtherName(name);
    rec.installed = rec.file.has_value();
  }
  // No font has the name: it is drawn and measured in Helvetica's family,
  // the font the documents name for it.
  if (!rec.installed) rec.family = kUnknownNameFamily;
  short number = -1;
  for (const auto& fixed : kFixedNumbers)
    if (NameKey(fixed.name) == key) number = fixed.number;
  if (number < 0) {
    int n = kFirstHashed + int(Fnv1a(key) % uint32_t(kLastHashed - kFirstHashed + 1));
    while (reg.records.count(short(n))) n = n == kLastHashed ? kFirstHashed : n + 1;
    number = short(n);
  }
  if (!reg.records.count(number)) reg.records[number] = rec;
  reg.numbers[key] = number;
  return number;
}

// A classic number drawn with before its name was ever looked up (TextFont(21)
// for Helvetica) is known by that name from then on.
void KnowFixedNumber(short familyID) {
  if (Fonts().records.count(familyID)) return;
  for (const auto& fixed : kFixedNumbers)
    if (fixed.number == familyID) NumberForName(fixed.name);
}

// ---------------------------------------------------------------------------
// FreeType faces

// The glyph of every byte: its Unicode character (Mac Roman), else the byte
// in an Apple Roman map; a byte-coded font's byte in a Unicode, Adobe
// custom or symbol (0xF000 + byte) map. Each map of an encoding is tried in
// turn, chosen once for all bytes; the face's map is left as it was.
void MapChars(MeasureFace* m, bool byteCoded, std::array<FT_UInt, 256>* glyphs) {
  glyphs->fill(0);
  if (m->sfnt && !byteCoded) {
    const QvSfntFace& s = *m->sfnt;
    for (const QvSfntFace::Encoding encoding : {QvSfntFace::kUnicode, QvSfntFace::kAppleRoman})
      for (const QvSfntFace::CharMap& map : s.charMaps) {
        if (map.encoding != encoding) continue;
        for (int c = 0; c < 256; ++c)
          if ((*glyphs)[c] == 0)
            (*glyphs)[c] = s.GlyphOf(map, encoding == QvSfntFace::kUnicode ? MacRomanToUnicode(uint8_t(c)) : c);
      }
    return;
  }
  const FT_Face face = Ft(m);
  if (!face) return;
  FT_CharMap saved = face->charmap;
  const auto pass = [&](FT_Encoding encoding, auto code) {
    for (int i = 0; i < face->num_charmaps; ++i) {
      if (face->charmaps[i]->encoding != encoding || QvFreeType().FT_Set_Charmap(face, face->charmaps[i]) != 0) continue;
      for (int c = 0; c < 256; ++c)
        if ((*glyphs)[c] == 0) (*glyphs)[c] = QvFreeType().FT_Get_Char_Index(face, code(uint8_t(c)));
    }
  };
  if (byteCoded) {
    pass(FT_ENCODING_UNICODE, [](uint8_t c) { return FT_ULong(c); });
    pass(FT_ENCODING_ADOBE_CUSTOM, [](uint8_t c) { return FT_ULong(c); });
    pass(FT_ENCODING_MS_SYMBOL, [](uint8_t c) { return FT_ULong(0xF000 + c); });
  } else {
    pass(FT_ENCODING_UNICODE, [](uint8_t c) { return FT_ULong(MacRomanToUnicode(c)); });
    pass(FT_ENCODING_APPLE_ROMAN, [](uint8_t c) { return FT_ULong(c); });
  }
  if (saved) QvFreeType().FT_Set_Charmap(face, saved);
}

// A font number and face resolved to a file, with what is known of it.
struct Resolved {
  FontFile file;
  MeasureFace* measure = nullptr;
  std::array<FT_UInt, 256> glyph{};
  std::array<FT_Fixed, 256> designAdvance{};     // font units
  std::map<FT_F26Dot6, std::array<int32_t, 256>> wholeAdvance;  // by size; INT32_MIN = not yet
  cairo_font_face_t* cairo = nullptr;
  bool wantBold = false;
  bool wantItalic = false;
};

constexpr size_t kMaxCachedSizes = 64;

Resolved* Resolve(short familyID, Style face) {
  static std::map<std::pair<short, int>, std::unique_ptr<Resolved>> cache;
  Registry& reg = Fonts();
  KnowFixedNumber(familyID);
  if (!reg.records.count(familyID)) familyID = systemFont;
  const bool bold = face & 1;
  const bool italic = face & 2;
  auto key = std::make_pair(familyID, (bold ? 1 : 0) | (italic ? 2 : 0));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second.get();

  const FontRecord& rec = reg.records[familyID];
  // The style the name stands for comes with it (Times-Bold is bold).
  const bool nameBold = bold || (rec.style & kB);
  const bool nameItalic = italic || (rec.style & kI);
  std::string family = rec.family;
  if (rec.entry && nameBold && rec.entry->boldFamily && ChooseFile(rec.entry->boldFamily, false, false))
    family = rec.entry->boldFamily;
  else if (rec.entry && nameItalic && rec.entry->italicFamily && ChooseFile(rec.entry->italicFamily, false, false))
    family = rec.entry->italicFamily;
  std::optional<FontFile> file = rec.file ? rec.file : ChooseFile(family, nameBold, nameItalic);
  if (!file) file = ChooseFile("DejaVu Sans", bold, italic);
  if (!file) file = AnyFile();

  auto r = std::make_unique<Resolved>();
  r->wantBold = nameBold;
  r->wantItalic = nameItalic;
  if (file) {
    r->file = *file;
    r->measure = FaceForFile(*file);
  }
  if (MeasureFace* m = r->measure) {
    MapChars(m, rec.entry && rec.entry->byteCoded, &r->glyph);
    for (int c = 0; c < 256; ++c) {
      if (m->sfnt)
        r->designAdvance[c] = m->sfnt->AdvanceOf(r->glyph[c]);
      else if (QvFreeType().FT_Get_Advance(m->face, r->glyph[c], FT_LOAD_NO_SCALE, &r->designAdvance[c]) != 0)
        r->designAdvance[c] = 0;
    }
  }
  return cache.emplace(key, std::move(r)).first->second.get();
}

double UnitsPerEm(const Resolved* r) {
  if (!r->measure) return 1000.0;
  const int units = r->measure->sfnt ? r->measure->sfnt->unitsPerEm : r->measure->face->units_per_EM;
  return units ? units : 1000.0;
}

// Sizes beyond this are measured by scaling rather than through the hinter.
constexpr double kMaxHintedSize = 4000;

bool SetSize(MeasureFace* m, FT_F26Dot6 size) {
  if (!Ft(m)) return false;
  if (m->size == size) return true;
  if (QvFreeType().FT_Set_Char_Size(m->face, 0, size, 72, 72) != 0) {
    m->size = -1;
    return false;
  }
  m->size = size;
  return true;
}

}  // namespace

void GetFNum(ConstStr255Param name, short* familyID) {
  if (!familyID) return;
  if (!name) {
    *familyID = systemFont;
    return;
  }
  // A name keeps the number it was first given, so the names a drawing asks
  // for again and again (every code of a batch) are found by their bytes.
  static std::unordered_map<std::string, short> known;
  const std::string bytes(reinterpret_cast<const char*>(name + 1), name[0]);
  const auto found = known.find(bytes);
  if (found != known.end()) {
    *familyID = found->second;
    return;
  }
  *familyID = NumberForName(MacRomanToUtf8(name + 1, name[0]));
  known.emplace(bytes, *familyID);
}

void GetFontName(short familyID, Str255 name) {
  if (!name) return;
  const std::string text = Utf8ToMacRoman(QvFontNameOf(familyID));
  const size_t n = std::min<size_t>(text.size(), 255);
  name[0] = uint8_t(n);
  std::memcpy(name + 1, text.data(), n);
}

short QvFontNumber(const char* name) { return name ? NumberForName(MacRomanToUtf8(name)) : short(systemFont); }

std::string QvFontNameOf(short familyID) {
  KnowFixedNumber(familyID);
  const Registry& reg = Fonts();
  auto it = reg.records.find(familyID);
  return it == reg.records.end() ? std::string() : it->second.name;
}

std::string QvFontFile(short familyID, Style face) { return Resolve(familyID, face)->file.path; }

bool QvGetFontMetrics(short familyID, Style face, double size, QvFontMetrics* out) {
  if (!out) return false;
  *out = QvFontMetrics{};
  const Resolved* r = Resolve(familyID, face);
  if (!r->measure || !(size > 0)) return false;
  const double scale = size / UnitsPerEm(r);
  const QvSfntFace* s = r->measure->sfnt ? &*r->measure->sfnt : nullptr;
  const FT_Face f = r->measure->face;
  const double ascender = s ? s->ascender : f->ascender, descender = s ? s->descender : f->descender;
  const double height = s ? s->height : f->height, maxAdvance = s ? s->maxAdvance : f->max_advance_width;
  out->ascent = ascender * scale;
  out->descent = -descender * scale;
  out->leading = std::max(0.0, height - (ascender - descender)) * scale;
  out->widMax = maxAdvance * scale;
  return true;
}

double QvCharAdvance(short familyID, Style face, double size, unsigned char macRoman, bool fractional) {
  Resolved* r = Resolve(familyID, face);
  if (!r->measure || !(size > 0)) return 0;
  const double exact = r->designAdvance[macRoman] * size / UnitsPerEm(r);
  if (fractional || size > kMaxHintedSize) return exact;

  const FT_F26Dot6 size26 = std::lround(size * 64);
  auto it = r->wholeAdvance.find(size26);
  if (it == r->wholeAdvance.end()) {
    if (r->wholeAdvance.size() >= kMaxCachedSizes) r->wholeAdvance.clear();
    std::array<int32_t, 256> unknown;
    unknown.fill(INT32_MIN);
    it = r->wholeAdvance.emplace(size26, unknown).first;
  }
  int32_t& whole = it->second[macRoman];
  if (whole == INT32_MIN) {
    if (SetSize(r->measure, size26) &&
        QvFreeType().FT_Load_Glyph(r->measure->face, r->glyph[macRoman], FT_LOAD_DEFAULT) == 0)
      whole = int32_t((r->measure->face->glyph->advance.x + 32) >> 6);
    else
      whole = int32_t(std::lround(exact));
  }
  return whole;
}

bool QvCharInkBox(short familyID, Style face, double size, unsigned char macRoman, double box[4]) {
  box[0] = box[1] = box[2] = box[3] = 0;
  Resolved* r = Resolve(familyID, face);
  if (!r->measure || !(size > 0)) return false;
  const FT_Face f = Ft(r->measure);
  if (!f || QvFreeType().FT_Load_Glyph(f, r->glyph[macRoman], FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
      f->glyph->format != FT_GLYPH_FORMAT_OUTLINE || f->glyph->outline.n_points == 0)
    return false;
  FT_BBox b;
  if (QvFreeType().FT_Outline_Get_BBox(&f->glyph->outline, &b) != 0) return false;
  const double scale = size / UnitsPerEm(r);
  box[0] = b.xMin * scale;
  box[1] = b.yMin * scale;
  box[2] = b.xMax * scale;
  box[3] = b.yMax * scale;
  return true;
}

double QvTextInkDepth(short familyID, Style face, double size, const char* text, int count) {
  double depth = 0, box[4];
  for (int i = 0; text && i < count; ++i)
    if (QvCharInkBox(familyID, face, size, static_cast<unsigned char>(text[i]), box)) depth = std::max(depth, -box[1]);
  return depth;
}

bool QvFontByteCoded(short familyID) {
  KnowFixedNumber(familyID);
  const Registry& reg = Fonts();
  const auto it = reg.records.find(familyID);
  return it != reg.records.end() && it->second.entry && it->second.entry->byteCoded;
}

unsigned QvGlyphIndex(short familyID, Style face, unsigned char macRoman) {
  return Resolve(familyID, face)->glyph[macRoman];
}

cairo_font_face_t* QvCairoFontFace(short familyID, Style face) {
  Resolved* r = Resolve(familyID, face);
  if (r->cairo || r->file.path.empty() || !Library()) return r->cairo;
  // Cairo gets a face of its own: it sets the character size itself and must
  // not find it changed by our measuring.
  FT_Face ft = nullptr;
  if (QvFreeType().FT_New_Face(Library(), r->file.path.c_str(), r->file.index, &ft) != 0) return nullptr;
  cairo_font_face_t* cf = QvCairo().cairo_ft_font_face_create_for_ft_face(ft, 0);
  static const cairo_user_data_key_t kFaceKey{};
  if (QvCairo().cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS ||
      QvCairo().cairo_font_face_set_user_data(cf, &kFaceKey, ft, [](void* p) { QvFreeType().FT_Done_Face(static_cast<FT_Face>(p)); }) !=
          CAIRO_STATUS_SUCCESS) {
    QvCairo().cairo_font_face_destroy(cf);
    QvFreeType().FT_Done_Face(ft);
    return nullptr;
  }
  unsigned synth = 0;
  if (r->wantBold && !r->file.bold) synth |= CAIRO_FT_SYNTHESIZE_BOLD;
  if (r->wantItalic && !r->file.italic) synth |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
  if (synth) QvCairo().cairo_ft_font_face_set_synthesize(cf, synth);
  r->cairo = cf;
  return cf;
}

Style QvFontFileStyle(short familyID, Style face) {
  const Resolved* r = Resolve(familyID, face);
  if (!r->measure) return 0;
  return Style((r->file.bold ? kB : 0) | (r->file.italic ? kI : 0));
}

Style QvFontNameStyle(short familyID) {
  KnowFixedNumber(familyID);
  const Registry& reg = Fonts();
  const auto it = reg.records.find(familyID);
  return it == reg.records.end() ? Style(0) : it->second.style;
}

std::string QvInstalledPostScriptName(const std::string& utf8Name) {
  const short number = NumberForName(utf8Name);
  const FontRecord& rec = Fonts().records[number];
  if (!rec.installed) return std::string();  // (an empty name is the system font's)
  if (rec.entry && rec.entry->postScript) {
    const Style added = Style(rec.style & ~rec.entry->face);
    // A style of its own: the base font's name of it, else its file's name;
    // a style the family has no face for is drawn in the face named.
    if (added == 0 || (QvFontFileStyle(number, 0) & added) != added) return rec.entry->postScript;
    if (const char* styled = StyledPostScriptName(rec.entry->postScript, rec.entry->face, rec.style)) return styled;
  }
  MeasureFace* m = Resolve(number, 0)->measure;
  if (!m) return std::string();
  if (m->sfnt && !m->sfnt->postScriptName.empty()) return m->sfnt->postScriptName;
  const FT_Face f = Ft(m);
  const char* name = f ? QvFreeType().FT_Get_Postscript_Name(f) : nullptr;
  return name ? name : "";
}

std::vector<std::string> QvFontMenuNames() {
  std::vector<std::string> names, families;
  for (const NameEntry& e : kNames) {
    if (std::find(families.begin(), families.end(), e.family) != families.end()) continue;
    families.push_back(e.family);
    if (ChooseFile(e.family, false, false)) names.push_back(e.name);
  }
  names.push_back("Quorvel");  // the bar font, an application font
  std::sort(names.begin(), names.end());
  return names;
}
