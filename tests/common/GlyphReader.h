// An outside reference for the human-readable line of a rendered barcode:
// Ghostscript renders an alphabet (Helvetica's printable ASCII, and the
// digits, capitals and signs of the bar font that are those characters), and
// each glyph of the line is read as the character whose rendering it is most
// like, in shape, proportions and height on the line.
#pragma once

#include <string>
#include <vector>

#include "common/Elements.h"
#include "common/InkBoxes.h"

namespace qvtest {

// The glyphs of a line from its ink: parts that overlap from left to right
// belong to one glyph (the dots of "!", ":" and "?", the bars of "=").
std::vector<InkBox> GlyphBoxes(std::vector<InkBox> parts);

struct LineRead {
  bool ok = false;        // the alphabet could be rendered
  std::string error;      // why not
  std::string text;       // one character per glyph, left to right
  std::string detail;     // each glyph's nearest characters with their distances
};
// Reads the text under (or above) the bars of a barcode's picture, each
// glyph as the character of the alphabet it is most like.
LineRead ReadLine(const Bitmap& picture);

}  // namespace qvtest
