// Recorded pictures drawn into bitmaps, as the TIFF output and the canvas
// draw them.
#pragma once

#include <string>

#include "common/Elements.h"
#include "toolbox/Drawing.h"

namespace qvtest {

// The picture played back into a white bitmap of width x height pixels
// (its frame scaled to fill it), in 8-bit grey.
Bitmap PictureBitmap(PicHandle pic, int width, int height);
// A single code's picture file (its frame in hundredths of a millimetre)
// drawn at dpi, as the TIFF output draws the same picture; empty when the
// file cannot be read.
Bitmap PictFileBitmap(const std::string& path, double dpi);

}  // namespace qvtest
