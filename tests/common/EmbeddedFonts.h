// The fonts of a PDF as a reader finds them, with what each embedded font
// program holds (tests/common/embedded_fonts.py, fontTools through qpdf's
// reading of the file): a font is only as good as the glyphs and widths it
// carries.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct EmbeddedFont {
  std::string baseFont;     // the font dictionary's /BaseFont, tag included
  std::string kind;         // "cff", "truetype" or "none" (no program embedded)
  std::string programName;  // the name the program gives itself
  bool bold = false;        // the program says it is a bold face
  bool italic = false;      // the program says it is slanted (an italic angle)
  struct Char {
    int code = 0;
    int width = 0;     // the /Widths entry
    int advance = -1;  // the program's advance for its glyph (thousandths of the em); -1: no glyph
    bool ink = false;  // that glyph draws something
  };
  std::vector<Char> chars;  // the codes with a width
  const Char* Find(unsigned char code) const;
};

// The fonts of the PDF's pages; empty, with the reason in error, when the
// file cannot be read.
std::vector<EmbeddedFont> EmbeddedFonts(const std::string& pdf, std::string* error = nullptr);

}  // namespace qvtest
