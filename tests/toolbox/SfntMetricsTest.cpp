// The sfnt reader against FreeType: for the bar font and every font file of
// the packages the program depends on, what it reads (names, style, metrics,
// the glyph of every character in every map, the advance of every glyph) is
// what FreeType's face gives.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/TestKit.h"
#include "toolbox/Fonts.h"
#include "toolbox/SfntMetrics.h"

namespace {

std::vector<std::string> FontFiles() {
  std::vector<std::string> files = {std::string(QV_BINARY_DIR) + "/resources/fonts/Quorvel.otf"};
  for (const char* dir : {"/usr/share/fonts/opentype/urw-base35", "/usr/share/fonts/truetype/dejavu",
                          "/usr/share/fonts/truetype/ocr-a", "/usr/share/fonts/opentype/ocr-b"}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".otf" || ext == ".ttf") files.push_back(e.path().string());
    }
  }
  return files;
}

FT_Encoding EncodingOf(QvSfntFace::Encoding e) {
  return e == QvSfntFace::kUnicode ? FT_ENCODING_UNICODE : FT_ENCODING_APPLE_ROMAN;
}

TEST(SfntMetrics, ReadsWhatFreeTypeReads) {
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  int taken = 0;
  const std::vector<std::string> files = FontFiles();
  ASSERT_GT(files.size(), 20u) << "the font packages are missing";
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    QvSfntFace s;
    if (!QvReadSfnt(path, &s)) continue;
    ++taken;
    FT_Face f = nullptr;
    ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &f), 0);
    EXPECT_EQ(s.family, f->family_name ? f->family_name : "");
    EXPECT_EQ(s.style, f->style_name ? f->style_name : "");
    const char* ps = FT_Get_Postscript_Name(f);
    EXPECT_EQ(s.postScriptName, ps ? ps : "");
    EXPECT_EQ(s.format, FT_Get_Font_Format(f));
    EXPECT_EQ(s.bold, (f->style_flags & FT_STYLE_FLAG_BOLD) != 0);
    EXPECT_EQ(s.italic, (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    EXPECT_EQ(s.hasOs2, os2 && os2->version != 0xFFFF);
    if (os2 && s.hasOs2) {
      EXPECT_EQ(s.weightClass, os2->usWeightClass);
      EXPECT_EQ(s.widthClass, os2->usWidthClass);
    }
    EXPECT_EQ(s.unitsPerEm, f->units_per_EM);
    EXPECT_EQ(s.ascender, f->ascender);
    EXPECT_EQ(s.descender, f->descender);
    EXPECT_EQ(s.height, f->height);
    EXPECT_EQ(s.maxAdvance, f->max_advance_width);
    EXPECT_EQ(s.numGlyphs, f->num_glyphs);
    EXPECT_EQ(f->num_faces, 1);

    // The maps of the two encodings, in FreeType's order, character by character.
    for (const QvSfntFace::Encoding encoding : {QvSfntFace::kUnicode, QvSfntFace::kAppleRoman}) {
      std::vector<const QvSfntFace::CharMap*> ours;
      for (const QvSfntFace::CharMap& m : s.charMaps)
        if (m.encoding == encoding) ours.push_back(&m);
      std::vector<FT_CharMap> theirs;
      for (int i = 0; i < f->num_charmaps; ++i)
        if (f->charmaps[i]->encoding == EncodingOf(encoding)) theirs.push_back(f->charmaps[i]);
      ASSERT_EQ(ours.size(), theirs.size());
      for (size_t k = 0; k < ours.size(); ++k) {
        if (FT_Set_Charmap(f, theirs[k]) != 0) {  // a map of variation sequences
          for (uint32_t code = 0; code < 0x10000; code += 97) EXPECT_EQ(s.GlyphOf(*ours[k], code), 0u);
          continue;
        }
        const uint32_t last = encoding == QvSfntFace::kUnicode ? 0x10FFFF : 0xFF;
        // Every code up to the last that Mac Roman has, then a sample.
        for (uint32_t code = 0; code <= last; code += code < 0x2200 ? 1 : code < 0x10000 ? 7 : 251)
          ASSERT_EQ(s.GlyphOf(*ours[k], code), FT_Get_Char_Index(f, code)) << "code " << code;
      }
    }
    for (int g = 0; g <= f->num_glyphs; ++g) {
      FT_Fixed advance = 0;
      if (FT_Get_Advance(f, FT_UInt(g), FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
      ASSERT_EQ(s.AdvanceOf(unsigned(g)), advance) << "glyph " << g;
    }
    FT_Done_Face(f);
  }
  FT_Done_FreeType(lib);
  // The bar font, and the packaged fonts but the symbol fonts' few.
  EXPECT_GT(taken, int(files.size()) - 4);
}

// What the reader does not take is left to FreeType, never half read.
TEST(SfntMetrics, LeavesOtherFilesToFreeType) {
  const std::string dir = qvtest::ScratchDir("sfnt");
  const std::string barFont = std::string(QV_BINARY_DIR) + "/resources/fonts/Quorvel.otf";
  std::ifstream in(barFont, std::ios::binary);
  const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(font.size(), 1000u);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return dir + "/" + name;
  };
  QvSfntFace s;
  EXPECT_TRUE(QvReadSfnt(write("whole.otf", font), &s));
  EXPECT_FALSE(QvReadSfnt(dir + "/missing.otf", &s));
  EXPECT_FALSE(QvReadSfnt(dir, &s));
  EXPECT_FALSE(QvReadSfnt(write("empty.otf", ""), &s));
  // Cut short: its tables reach past the end.
  for (const size_t cut : {size_t(11), size_t(40), font.size() / 2, font.size() - 1})
    EXPECT_FALSE(QvReadSfnt(write("cut.otf", font.substr(0, cut)), &s)) << cut;
  // A collection.
  EXPECT_FALSE(QvReadSfnt(write("ttc.otf", "ttcf" + font.substr(4)), &s));
  // A variable font (a table tagged fvar).
  std::string variable = font;
  const size_t at = variable.find("CFF ");
  ASSERT_NE(at, std::string::npos);
  variable.replace(at, 4, "fvar");
  EXPECT_FALSE(QvReadSfnt(write("variable.otf", variable), &s));
}

}  // namespace
