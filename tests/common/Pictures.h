// Recorded pictures drawn into bitmaps, as the TIFF output and the canvas
// draw them.
#pragma once

#include <string>

#include "common/Elements.h"
#include "toolbox/Drawing.h"

namespace qvtest {

// The rectangle a picture's drawing is in: a single code's in hundredths of
// a millimetre, a label's in its finer units (their frames are in points).
Rect PictureDrawing(PicHandle pic);
// The picture played back into a white bitmap of width x height pixels
// (its frame scaled to fill it), in 8-bit grey.
Bitmap PictureBitmap(PicHandle pic, int width, int height);
// A picture file (a single code's, drawn in hundredths of a millimetre)
// drawn at dpi, as the TIFF output draws the same picture; empty when the
// file cannot be read.
Bitmap PictFileBitmap(const std::string& path, double dpi);

}  // namespace qvtest
