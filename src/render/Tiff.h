// TIFF export: a recorded picture drawn into an 8-bit offscreen raster of a
// given size and written row by row through libtiff.
//
// Option words, each found anywhere in the option text:
//   "-none", "-packbits" (the default), "-lzw", "-g3", "-g4": compression (the
//     first of these in this order wins);
//   "-msb2lsb" (the default), "-lsb2msb": fill order;
//   "-2d", "-fill": Group 3 options (two-dimensional coding, fill bits);
//   "-predictor n": LZW predictor n; "-rowsperstrip n": rows per strip
//     (otherwise 8192 bytes' worth of rows, at least one);
//   "B/W": a bilevel image (1 bit, min-is-black); without it an 8-bit grey
//     image, or an 8-bit palette image when the colours are not grey.
#pragma once

#include "label/Batch.h"
#include "toolbox/Drawing.h"
#include "toolbox/MacTypes.h"

// The most pixels a raster may have (4 bytes each while it is drawn).
constexpr long long kQvMaxTiffPixels = 128LL * 1024 * 1024;

// Writes the picture as a TIFF image into the open file refNum, from its
// current mark on (the image's offsets count from there, so it may follow
// other data, as the preview of a DOS EPS does). The raster is rect's size;
// the picture is drawn scaled from its frame into it; resolution goes into
// the resolution tags (dots per inch). On a failure the message is shown
// (77 no picture or an empty rect, 43 too large, 40 a failed write) and an
// error returned; the file's later bytes are then of no use.
OSErr QvWriteTiff(short refNum, PicHandle picture, const Rect* rect, const char* options, double resolution);

// The same into the file name (length-prefixed) in the folder of vRefNum and
// dirID: written to a temporary file beside it that takes the name only
// when the whole image was written; the file keeps its earlier contents
// otherwise (message 33 when it cannot be made at all).
OSErr TiffToFile(ConstStr255Param name, short vRefNum, PicHandle picture, const Rect* rect, const char* options,
                 double resolution, long dirID);

// The palette table of a raster: all 256 entries black and *count 0; 0 when
// both sizes are negative, else 1.
short ComputeLookUp(RGBColor* table, short width, short height, short unused, short* count);
// The index of the first of the first count entries of table equal to colour
// in red, green and blue; -1 when none is.
short ColourLookUp(const RGBColor* table, const RGBColor* colour, short count);
// Bits needed for the largest sample value maxVal (1 for 0 and 1).
int MaxValToBits(unsigned maxVal);
