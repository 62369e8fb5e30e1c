// Font programs for embedding in a PDF: the file of a font cut down to the
// glyphs a document shows (HarfBuzz's subsetter), with what the PDF's font
// descriptor says of it.
#pragma once

#include <array>
#include <string>

#include "toolbox/MacTypes.h"

struct QvFontProgram {
  enum Kind { kCff, kTrueType };
  Kind kind = kCff;
  std::string postScriptName;  // as the file names the font
  // A bare CFF font (the 'CFF ' table of an OpenType file) or a whole
  // TrueType file.
  std::string program;
  // CFF: the name of the glyph each shown Mac Roman byte is drawn with.
  std::array<std::string, 256> glyphNames;
  // In thousandths of the em: the font's box, ascent, descent (negative),
  // capital height; the italic angle in degrees.
  double bbox[4] = {0, 0, 0, 0};
  double ascent = 0, descent = 0, capHeight = 0, italicAngle = 0;
  bool fixedPitch = false;
};

// The program of the font file of a font number and face (QvFontFile) that
// holds the glyphs of the Mac Roman bytes marked in used. False when it
// cannot be embedded: no file, a format other than CFF or TrueType, or no
// subsetter. The same request in a run is answered from memory.
bool QvFontProgramFor(short familyID, Style face, const std::array<bool, 256>& used, QvFontProgram* out);
