// The glyphs of a rendered page as boxes of ink: the connected parts of its
// dark pixels (grey below 128, 8-connected), for comparing where two roads
// put the same text and what shape they give it.
#pragma once

#include <string>
#include <vector>

#include "common/Elements.h"

namespace qvtest {

struct InkBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // pixels, right and bottom exclusive
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Every connected part of dark pixels, ordered by their left edges (then
// top edges).
std::vector<InkBox> InkBoxes(const Bitmap& b);

// The parts of a barcode's picture that make its texts: those lower than a
// third of the picture that stand wholly above its tall parts (the bars, a
// frame, a matrix symbol) or wholly below the usual bottom of them.
std::vector<InkBox> TextInkBoxes(const Bitmap& b);

// A barcode's picture read as its parts: the tallest part of its ink (a
// bar, a matrix symbol) and its lines of text, each the box of all its
// glyphs: the line above the bars and the line below them.
struct CodeLayout {
  InkBox bars, above, below;
  bool hasAbove = false, hasBelow = false;
};
CodeLayout CodeLayoutOf(const Bitmap& b);
// "bars 74 high; above 0 x 0; below 132 x 19".
std::string DescribedLayout(const CodeLayout& l);

// The part of a page that holds ink, with a margin of 8 pixels (the page
// when it holds none).
Bitmap Inked(const Bitmap& page);

// Empty when both lists hold as many boxes and each box of want is within
// tolerance pixels of the same box of got in width and height (and, with
// places, in its edges); otherwise what differs first.
std::string InkBoxesDiffer(const std::vector<InkBox>& want, const std::vector<InkBox>& got, int tolerance,
                           bool places);

// Empty when two pictures of a code hold it alike: all their ink, and all
// their text (TextInkBoxes), in the same boxes, each edge within tolerance
// pixels; otherwise what differs first.
std::string CodeLayoutsDiffer(const Bitmap& want, const Bitmap& got, int tolerance);

// Empty when a picture drawn of a page at a resolution is the page as a
// PostScript device (Ghostscript) paints it at that resolution: one size;
// beside the text every pixel the picture paints the device paints too,
// and every pixel only the device paints lies within a pixel of one the
// picture paints (the device paints every pixel a shape touches, the
// picture those nearest its edges); at the text's glyphs the two differ by
// at most three pixels either way (the device's and the desktop's outlines
// of a glyph differ at its curves and thin points); otherwise where not.
std::string DiffersFromDevice(const Bitmap& picture, const Bitmap& device);

}  // namespace qvtest
