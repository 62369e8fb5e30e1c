// Font numbers and files, advances against the font files as FreeType reads
// them, and the bar font against the element alphabet.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TestKit.h"
#include "toolbox/Fonts.h"
#include "toolbox/Drawing.h"

namespace {

const std::string kBarFontFile = std::string(QV_BINARY_DIR) + "/resources/fonts/Quorvel.otf";

std::string BaseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// A FreeType face of a file, opened by the test itself.
class TestFace {
 public:
  explicit TestFace(const std::string& path) {
    if (FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, path.c_str(), 0, &face_) != 0) face_ = nullptr;
  }
  ~TestFace() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  FT_Face get() const { return face_; }
  // Advance in font units of the glyph for a character code in the given charmap.
  FT_UInt Glyph(FT_Encoding enc, FT_ULong code) const {
    if (FT_Select_Charmap(face_, enc) != 0) return 0;
    return FT_Get_Char_Index(face_, code);
  }
  long Advance(FT_UInt glyph) const {
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE) != 0) return -1;
    return face_->glyph->metrics.horiAdvance;
  }
  // Ink box in font units (empty outline: all zero).
  FT_BBox Ink(FT_UInt glyph) const {
    FT_BBox box{};
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE) == 0 && face_->glyph->outline.n_points > 0)
      FT_Outline_Get_CBox(&face_->glyph->outline, &box);
    return box;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// ---------------------------------------------------------------------------
// Names, numbers and files

TEST(Fonts, NamesMapToTheInstalledFiles) {
  struct Case {
    const char* name;
    Style face;
    const char* file;
  } cases[] = {
      {"Helvetica", normal, "NimbusSans-Regular.otf"},
      {"Helvetica", bold, "NimbusSans-Bold.otf"},
      {"Helvetica", italic, "NimbusSans-Italic.otf"},
      {"Helvetica", bold | italic, "NimbusSans-BoldItalic.otf"},
      {"Arial", normal, "NimbusSans-Regular.otf"},
      {"Times", normal, "NimbusRoman-Regular.otf"},
      {"Times", bold, "NimbusRoman-Bold.otf"},
      {"Courier", normal, "NimbusMonoPS-Regular.otf"},
      {"Symbol", normal, "StandardSymbolsPS.otf"},
      {"Palatino", normal, "P052-Roman.otf"},
      {"Bookman", normal, "URWBookman-Light.otf"},
      {"Bookman", bold, "URWBookman-Demi.otf"},
      {"AvantGarde", normal, "URWGothic-Book.otf"},
      {"NewCenturySchlbk", italic, "C059-Italic.otf"},
      {"ZapfChancery", normal, "Z003-MediumItalic.otf"},
      {"ZapfDingbats", normal, "D050000L.otf"},
      {"Geneva", normal, "DejaVuSans.ttf"},
      {"Geneva", bold, "DejaVuSans-Bold.ttf"},
      // A name no font has is drawn in Helvetica's, the font the documents
      // name for it.
      {"No Such Font", normal, "NimbusSans-Regular.otf"},
      {"Monaco", normal, "DejaVuSansMono.ttf"},
      {"New York", normal, "DejaVuSerif.ttf"},
      {"Chicago", normal, "DejaVuSans.ttf"},
      // The base PostScript names with the style they name.
      {"Times-Roman", normal, "NimbusRoman-Regular.otf"},
      {"Times-BoldItalic", normal, "NimbusRoman-BoldItalic.otf"},
      {"Helvetica-Narrow-Bold", normal, "NimbusSansNarrow-Bold.otf"},
      {"Courier-New-Bold", normal, "NimbusMonoPS-Bold.otf"},
      // The fixed OCR and vendor names by their stand-ins.
      {"OCR-Plain", normal, "OCRA.ttf"},
      {"OCR-BBarStd", normal, "OCRB.otf"},
      {"HelveticaNeueLTPro-It", normal, "NimbusSans-Italic.otf"},
      {"Frutiger LT Std 55 Roman", normal, "DejaVuSans.ttf"},
      {"ArialNarrow-Bold", normal, "NimbusSansNarrow-Bold.otf"},
      // An installed font by its PostScript name.
      {"DejaVuSans-Bold", normal, "DejaVuSans-Bold.ttf"},
      {"OCR-ANormal", normal, "OCRA.ttf"},
      {"OCR-A", bold, "OCRABold.ttf"},
      {"OCRA", italic, "OCRAItalic.ttf"},
      {"OCR-B", normal, "OCRB.otf"},
      {"OCRB", normal, "OCRB.otf"},
      {"OCR-B 10 BT", normal, "OCRB.otf"},
      {"OCRB10", italic, "OCRBL.otf"},
      {"Quorvel", normal, "Quorvel.otf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BaseName(QvFontFile(QvFontNumber(c.name), c.face)), c.file) << c.name << " face " << c.face;
  EXPECT_EQ(QvFontFile(QvFontNumber("Quorvel"), normal), kBarFontFile);
}

TEST(Fonts, NumbersAreStableAndClassic) {
  EXPECT_EQ(QvFontNumber("Geneva"), applFont);
  EXPECT_EQ(QvFontNumber("Times"), 20);
  EXPECT_EQ(QvFontNumber("Helvetica"), 21);
  EXPECT_EQ(QvFontNumber("Courier"), 22);
  EXPECT_EQ(QvFontNumber("Symbol"), 23);
  // No font has the name: a number of its own (drawn in Helvetica's
  // family); an empty name is the system font.
  const short none = QvFontNumber("No Such Font");
  EXPECT_GE(none, 1024);
  EXPECT_EQ(QvFontNumber("no such font"), none);
  EXPECT_EQ(QvFontNameOf(none), "No Such Font");
  EXPECT_EQ(QvFontNumber(""), systemFont);
  // The symbol fonts take each byte as their own code.
  EXPECT_TRUE(QvFontByteCoded(QvFontNumber("Symbol")));
  EXPECT_TRUE(QvFontByteCoded(QvFontNumber("ZapfDingbats")));
  EXPECT_FALSE(QvFontByteCoded(QvFontNumber("Times")));
  // Case and blanks do not matter; a name keeps its number.
  EXPECT_EQ(QvFontNumber("HELVETICA"), 21);
  EXPECT_EQ(QvFontNumber("Avant Garde"), QvFontNumber("AvantGarde"));
  const short bar = QvFontNumber("Quorvel");
  EXPECT_GE(bar, 1024);
  EXPECT_EQ(QvFontNumber("QUOrvel"), bar);
  EXPECT_EQ(QvFontNameOf(bar), "Quorvel");
  EXPECT_NE(QvFontNumber("Arial"), bar);
  EXPECT_EQ(QvFontNameOf(QvFontNumber("Arial")), "Arial");
  EXPECT_EQ(QvFontNameOf(12345), "");

  // The length-prefixed forms.
  const unsigned char helvetica[] = "\x09Helvetica";
  short n = -1;
  GetFNum(helvetica, &n);
  EXPECT_EQ(n, 21);
  Str255 name;
  GetFontName(bar, name);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Quorvel");
  GetFontName(12345, name);
  EXPECT_EQ(name[0], 0);
}

// ---------------------------------------------------------------------------
// Advances and metrics

TEST(Fonts, FractionalAndWholeWidthsFollowTheUrwMetrics) {
  const short helvetica = QvFontNumber("Helvetica");
  TestFace ref(QvFontFile(helvetica, normal));
  ASSERT_TRUE(ref.get());
  const double upm = ref.get()->units_per_EM;
  const std::string text = "Hello World";
  double exact = 0, whole = 0, ours = 0, oursWhole = 0;
  for (char ch : text) {
    const long adv = ref.Advance(ref.Glyph(FT_ENCODING_UNICODE, uint8_t(ch)));
    ASSERT_GT(adv, 0) << ch;
    exact += adv * 12 / upm;
    whole += std::round(adv * 12 / upm);
    ours += QvCharAdvance(helvetica, normal, 12, uint8_t(ch), true);
    oursWhole += QvCharAdvance(helvetica, normal, 12, uint8_t(ch), false);
  }
  EXPECT_NEAR(ours, exact, 1e-9);
  EXPECT_EQ(oursWhole, whole);
  EXPECT_NE(exact, whole);  // the two modes really differ for this text
  // Bold measures the bold file.
  EXPECT_GT(QvCharAdvance(helvetica, bold, 12, 'o', true), QvCharAdvance(helvetica, normal, 12, 'o', true));
  EXPECT_EQ(QvCharAdvance(helvetica, normal, 0, 'o', true), 0);
}

TEST(Fonts, MetricsAndGlyphs) {
  QvFontMetrics m;
  ASSERT_TRUE(QvGetFontMetrics(QvFontNumber("Helvetica"), normal, 12, &m));
  EXPECT_GT(m.ascent, 8);
  EXPECT_LT(m.ascent, 12);
  EXPECT_GT(m.descent, 1);
  EXPECT_GE(m.leading, 0);
  EXPECT_GT(m.widMax, 6);
  EXPECT_FALSE(QvGetFontMetrics(QvFontNumber("Helvetica"), normal, -3, &m));

  // A Mac Roman character finds its glyph through Unicode (0x8E is e acute)...
  const short times = QvFontNumber("Times");
  TestFace timesFace(QvFontFile(times, normal));
  EXPECT_EQ(QvGlyphIndex(times, normal, 0x8E), timesFace.Glyph(FT_ENCODING_UNICODE, 0xE9));
  EXPECT_NE(QvGlyphIndex(times, normal, 0x8E), 0u);
  // ...while Symbol takes the byte as its own code: 'a' is alpha, 0xA5 infinity.
  const short symbol = QvFontNumber("Symbol");
  TestFace symbolFace(QvFontFile(symbol, normal));
  char glyphName[64];
  ASSERT_EQ(FT_Get_Glyph_Name(symbolFace.get(), QvGlyphIndex(symbol, normal, 'a'), glyphName, sizeof glyphName), 0);
  EXPECT_STREQ(glyphName, "alpha");
  ASSERT_EQ(FT_Get_Glyph_Name(symbolFace.get(), QvGlyphIndex(symbol, normal, 0xA5), glyphName, sizeof glyphName), 0);
  EXPECT_STREQ(glyphName, "infinity");
}

TEST(Fonts, CairoFacesAndSyntheticStyles) {
  cairo_font_face_t* helvetica = QvCairoFontFace(QvFontNumber("Helvetica"), bold);
  ASSERT_NE(helvetica, nullptr);
  EXPECT_EQ(cairo_font_face_status(helvetica), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(QvCairoFontFace(QvFontNumber("Helvetica"), bold), helvetica);  // cached
  EXPECT_EQ(cairo_ft_font_face_get_synthesize(helvetica), 0u);           // a real bold file
  // OCR-B has no bold file: Cairo emboldens the regular one.
  cairo_font_face_t* ocrb = QvCairoFontFace(QvFontNumber("OCR-B"), bold);
  ASSERT_NE(ocrb, nullptr);
  EXPECT_TRUE(cairo_ft_font_face_get_synthesize(ocrb) & CAIRO_FT_SYNTHESIZE_BOLD);
}

// ---------------------------------------------------------------------------
// The bar font

// Element widths in micrometres at 100 %, bars positive and spaces negative,
// written out from the element alphabet.
struct Element {
  int byte;
  int width;
};
const Element kAlphabet[] = {
    {20, 1000},   {130, 1016},  {140, 2540},  {150, 2235},  {184, 1000},  {190, 330},   {196, 660},
    {202, 990},   {208, 1320},  {214, 300},   {220, 630},   {227, 690},   {232, 1020},  {238, 330},
    {254, 990},   {32, -1016},  {128, -1016}, {41, -300},   {46, -300},   {42, -630},   {43, -690},
    {44, -1020},  {47, -3000},  {162, -3000}, {58, -660},   {59, -330},   {61, -990},   {63, -1320},
    {123, -1000}, {160, -1000}, {124, -2000}, {161, -2000}, {125, -2235}, {129, -2540}, {163, -4000},
    {255, -4000},
};
// Bars written with a bar-width step: base + k for k = 1 to 5.
const int kShiftedBases[] = {130, 140, 150, 184, 190, 196, 202, 208, 214, 220, 227, 232, 238};

constexpr double kUmPerPoint = 25400.0 / 72;
constexpr double kRowSize = 10;  // points: the text size at which element widths are exact

class BarFont : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(face_.get()) << kBarFontFile;
    upm_ = face_.get()->units_per_EM;
    tolerance_ = 0.6 * kRowSize / upm_ * kUmPerPoint;  // a font unit's rounding, in um
  }
  // Width in micrometres at the row size of a length in font units.
  double Um(long fontUnits) const { return fontUnits * kRowSize / upm_ * kUmPerPoint; }
  // The glyph of a byte, through the Mac Roman subtable, checked against the
  // Unicode subtable.
  FT_UInt Glyph(int byte) const {
    const FT_UInt g = face_.Glyph(FT_ENCODING_APPLE_ROMAN, byte);
    EXPECT_EQ(face_.Glyph(FT_ENCODING_UNICODE, MacRomanToUnicode(uint8_t(byte))), g) << "byte " << byte;
    return g;
  }

  TestFace face_{kBarFontFile};
  double upm_ = 0;
  double tolerance_ = 0;
};

TEST_F(BarFont, LoadsAsTheFamilyQuorvel) {
  EXPECT_STREQ(face_.get()->family_name, "Quorvel");
  EXPECT_TRUE(FT_IS_SCALABLE(face_.get()));
  // One line is one row: 1 em, with nothing above it or below the baseline.
  EXPECT_NEAR(Um(upm_), 3527, 1);
  QvFontMetrics m;
  ASSERT_TRUE(QvGetFontMetrics(QvFontNumber("Quorvel"), normal, 10, &m));
  EXPECT_DOUBLE_EQ(m.ascent, 10);
  EXPECT_DOUBLE_EQ(m.descent, 0);
  EXPECT_DOUBLE_EQ(m.leading, 0);
}

TEST_F(BarFont, EveryElementIsAsWideAsTheAlphabetSays) {
  for (const Element& e : kAlphabet) {
    const FT_UInt g = Glyph(e.byte);
    ASSERT_NE(g, 0u) << "byte " << e.byte;
    EXPECT_NEAR(Um(face_.Advance(g)), std::abs(e.width), tolerance_) << "byte " << e.byte;
    const FT_BBox ink = face_.Ink(g);
    if (e.width < 0) {
      EXPECT_EQ(ink.xMax - ink.xMin, 0) << "space byte " << e.byte << " has ink";
    } else {
      // A bar fills its advance from the baseline to the top of the row.
      EXPECT_EQ(ink.xMin, 0) << "byte " << e.byte;
      EXPECT_NEAR(Um(ink.xMax), e.width, tolerance_) << "byte " << e.byte;
      EXPECT_EQ(ink.yMax, long(upm_)) << "byte " << e.byte;
      // The long guard bar reaches half a row down into the text line.
      EXPECT_NEAR(ink.yMin, e.byte == 238 ? -upm_ / 2 : 0, 0.5) << "byte " << e.byte;
    }
    // The whole-pixel width through the font layer at the row size.
    EXPECT_NEAR(QvCharAdvance(QvFontNumber("Quorvel"), normal, kRowSize, uint8_t(e.byte), true) * kUmPerPoint,
                std::abs(e.width), tolerance_)
        << "byte " << e.byte;
  }
}

TEST_F(BarFont, ShiftedBarsKeepTheirWidthAndLoseInkOnTheRight) {
  for (int base : kShiftedBases) {
    const int width = [&] {
      for (const Element& e : kAlphabet)
        if (e.byte == base) return e.width;
      return 0;
    }();
    for (int k = 1; k <= 5; ++k) {
      const int byte = base + k;
      if (byte == 232 || byte == 238) continue;  // bars of their own
      const FT_UInt g = Glyph(byte);
      ASSERT_NE(g, 0u) << "byte " << byte;
      EXPECT_NEAR(Um(face_.Advance(g)), width, tolerance_) << "byte " << byte;
      const FT_BBox ink = face_.Ink(g);
      EXPECT_EQ(ink.xMin, 0) << "byte " << byte;
      EXPECT_NEAR(Um(ink.xMax), width - 50 * k, tolerance_) << "byte " << byte;
      EXPECT_NEAR(ink.yMin, base == 238 ? -upm_ / 2 : 0, 0.5) << "byte " << byte;
    }
  }
}

TEST_F(BarFont, TextGlyphsOfTheHumanReadableLine) {
  // Digits and bold digits (digit + 126) are one EAN character wide, 7
  // modules; the light-margin marks too; M is wider.
  std::vector<std::pair<int, int>> glyphs;
  for (int d = 0; d < 10; ++d) {
    glyphs.push_back({'0' + d, 2310});
    glyphs.push_back({'0' + d + 126, 2310});
  }
  for (int c : {'<', '>', '-', 'A', 'W', 'S', 'N', 'X', '[', ']', '^', '_', '`', '%', '&', '\'', 'a'})
    glyphs.push_back({c, 2310});
  glyphs.push_back({'M', 3122});
  for (const auto& [byte, width] : glyphs) {
    const FT_UInt g = Glyph(byte);
    ASSERT_NE(g, 0u) << "byte " << byte;
    EXPECT_NEAR(Um(face_.Advance(g)), width, tolerance_) << "byte " << byte;
    const FT_BBox ink = face_.Ink(g);
    EXPECT_GT(ink.xMax - ink.xMin, 0) << "byte " << byte;
    // Within the line, above the baseline and below the bars of the row above.
    EXPECT_GT(ink.yMin, 0) << "byte " << byte;
    EXPECT_LT(ink.yMax, long(upm_)) << "byte " << byte;
  }
  // Bold digits are heavier: more ink across than the plain ones.
  const FT_BBox one = face_.Ink(Glyph('1')), boldOne = face_.Ink(Glyph('1' + 126));
  EXPECT_GT(boldOne.xMax - boldOne.xMin, one.xMax - one.xMin);
}

// Draws a row of elements through the Cairo face and the font layer's
// glyphs and advances, and reads the bars back from the pixels.
TEST_F(BarFont, ARowDrawnWithCairoShowsTheBars) {
  const short bar = QvFontNumber("Quorvel");
  const unsigned char row[] = {190, ';', 140, 129, 196, ':', 202, '=', 20, 32, 143, '?'};
  const double pxPerPoint = 20;  // 10 points at 200 px per em
  const int height = int(kRowSize * pxPerPoint);
  std::vector<cairo_glyph_t> glyphs;
  std::vector<std::pair<double, double>> bars;  // expected [left, right) in pixels
  double x = 0;
  for (unsigned char b : row) {
    cairo_glyph_t glyph;
    glyph.index = QvGlyphIndex(bar, normal, b);
    glyph.x = x;
    glyph.y = height;
    glyphs.push_back(glyph);
    const double adv = QvCharAdvance(bar, normal, kRowSize, b, true) * pxPerPoint;
    if (std::strchr("\xBE\x8C\xC4\xCA\x14\x8F", b)) {  // the bars: 190, 140, 196, 202, 20, 143
      const double ink = b == 143 ? (2540 - 3 * 50) / kUmPerPoint * pxPerPoint : adv;
      bars.push_back({x, x + ink});
    }
    x += adv;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(x) + 2, height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_face(cr, QvCairoFontFace(bar, normal));
  cairo_set_font_size(cr, kRowSize * pxPerPoint);
  cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
  cairo_surface_flush(s);
  cairo_surface_write_to_png(s, (qvtest::OutDir() + "/bar-font-row.png").c_str());
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  auto black = [&](int px, int py) { return (reinterpret_cast<const uint32_t*>(data + py * stride)[px] & 0xFF) < 128; };
  for (int px = 1; px < int(x) - 1; ++px) {
    bool inBar = false, nearEdge = false;
    for (const auto& [l, r] : bars) {
      inBar = inBar || (px + 0.5 > l && px + 0.5 < r);
      nearEdge = nearEdge || std::fabs(px + 0.5 - l) < 1 || std::fabs(px + 0.5 - r) < 1;
    }
    if (nearEdge) continue;
    EXPECT_EQ(black(px, 2), inBar) << "column " << px << " at the top";
    EXPECT_EQ(black(px, height - 2), inBar) << "column " << px << " at the bottom";
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

}  // namespace
