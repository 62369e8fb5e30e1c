// PNG files of image surfaces with their pixel density recorded (pHYs), so
// that other programs take them at their size; written through libpng,
// loaded when first used (PngLibrary.h).
#pragma once

#include <cairo.h>

#include <vector>

// Encodes an image surface (ARGB32, or RGB24 as opaque) as PNG with the
// density dpi in pHYs; false when it cannot. Colour is written without
// premultiplication.
bool QvEncodePng(cairo_surface_t* image, double dpi, std::vector<unsigned char>* out);
