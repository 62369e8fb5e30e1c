// FreeType, loaded when a font file is first opened (LazyLibrary.h): the
// metrics of the application's own and the packaged fonts are read from
// their files without it (SfntMetrics.h), so a run that only measures text
// in them never maps FreeType, nor libpng, zlib and brotli, which it brings.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BBOX_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "toolbox/LazyLibrary.h"

#define QV_FREETYPE_FUNCTIONS(X) \
  X(FT_Done_Face) X(FT_Get_Advance) X(FT_Get_Char_Index) X(FT_Get_Font_Format) X(FT_Get_Glyph_Name) \
  X(FT_Get_Postscript_Name) X(FT_Get_Sfnt_Table) X(FT_Init_FreeType) X(FT_Load_Glyph) X(FT_New_Face) \
  X(FT_Outline_Decompose) X(FT_Outline_Get_BBox) X(FT_Set_Char_Size) X(FT_Set_Charmap)

struct QvFreeTypeFunctions {
  QV_FREETYPE_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvFreeTypeFunctions& QvFreeType();
// Loads the library: false, with a message on standard error, when it
// cannot be loaded.
bool QvFreeTypeAvailable();
