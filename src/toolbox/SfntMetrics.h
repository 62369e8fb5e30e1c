// What measuring text needs of an OpenType or TrueType font file, read from
// its tables as FreeType reads them: the names and style, the vertical
// metrics, the character maps and the advance of every glyph. Fonts.cpp
// takes them from here for the application's own and the packaged fonts, so
// that a run that only measures text never loads FreeType; a file this
// reader does not take (a collection, a variable font, a character map of
// another format, anything out of bounds) is left to FreeType.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct QvSfntFace {
  // As FreeType's face record has them.
  std::string family;  // family_name
  std::string style;   // style_name
  std::string postScriptName;  // FT_Get_Postscript_Name (name 6)
  std::string format;  // FT_Get_Font_Format: "CFF" or "TrueType"
  bool bold = false;   // style_flags
  bool italic = false;
  bool hasOs2 = false;  // an OS/2 table (FT_Get_Sfnt_Table gives one)
  uint16_t weightClass = 0;
  uint16_t widthClass = 0;
  int unitsPerEm = 0;
  int ascender = 0;
  int descender = 0;
  int height = 0;
  int maxAdvance = 0;
  int numGlyphs = 0;

  // The character maps FreeType lists, in the file's order.
  enum Encoding { kUnicode, kAppleRoman, kOther };
  struct CharMap {
    Encoding encoding = kOther;
    uint16_t format = 0;
    uint32_t offset = 0;  // of the subtable in the file
  };
  std::vector<CharMap> charMaps;

  // The glyph of a character code in one of the maps (FT_Get_Char_Index after
  // FT_Set_Charmap); 0 for none.
  unsigned GlyphOf(const CharMap& map, uint32_t code) const;
  // A glyph's advance in font units (FT_Get_Advance with FT_LOAD_NO_SCALE);
  // 0 for a glyph the font has not.
  int AdvanceOf(unsigned glyph) const;

  // The file, mapped: only the pages of the tables read are touched.
  std::shared_ptr<const uint8_t> bytes;
  size_t size = 0;
  uint32_t hmtxOffset = 0;
  uint32_t hmtxLength = 0;
  uint16_t numberOfHMetrics = 0;
};

// Reads the file; false when it is not one this reader takes.
bool QvReadSfnt(const std::string& path, QvSfntFace* out);
