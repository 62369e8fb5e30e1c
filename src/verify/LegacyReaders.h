// Readers of legacy picture files into recorded pictures: PICT, EPS with a
// preview picture, TIFF and MacPaint. Every length and count a file gives is
// checked against the file's size and the reader's limits before anything
// is read or allocated: a damaged file is a numbered message and no
// picture, never a read past a buffer.
#pragma once

#include "toolbox/Drawing.h"
#include "toolbox/ImageImport.h"
#include "toolbox/MacTypes.h"

// Messages of the readers besides the TIFF ones (52 to 64) and 47, 48.
constexpr short kMsgPictureDamaged = 122;   // a PICT or MacPaint file that cannot be read
constexpr short kMsgTiffTooLarge = 123;     // an image past the reader's limits or its own data

// Records a picture of the pixels, drawn from (0, 0), in an offscreen world
// made for it; null when it cannot be made.
PicHandle QvRecordImage(const QvImage& image);

// An offscreen world of that depth and rectangle with its pixels locked,
// made the current port; the world is handed back in *world (null, and the
// port unchanged, when it cannot be made) so that FinishOffscreenPort can
// release it. noErr or the error of making it.
QDErr SetUpOffscreenPort(GWorldPtr* world, const Rect* bounds, short depth);
// Makes port current when one is given, unlocks the world's pixels and
// disposes of the world; nothing for no world.
void FinishOffscreenPort(GWorldPtr world, CGrafPtr port);

// An open PICT file (512-byte header, then the picture): the picture, or
// null with *err set (the file is then closed).
PicHandle DoReadPICT(short refNum, short* err);
// An open EPS file: its bounding box from the "%%BoundingBox:" line of the
// first 2048 bytes of its PostScript into *bounds (left, top, right, bottom
// = llx, lly, urx, ury); its preview picture, or null. A DOS EPS brings its
// TIFF preview, read as DoReadTIFF reads a file, any other its resource
// fork's 'PICT' 256 (the system's own EPS files carry one); a file with
// neither, or a WMF preview, gives null with *err 0. A fork picture our
// player does not take is message 122. A DOS EPS whose header places a section
// outside the file is refused (message 122), a preview that is no readable
// TIFF by the TIFF messages: null with *err 1 and the file closed.
PicHandle DoReadEPS(short refNum, short* err, Rect* bounds, const unsigned char* name);
// A TIFF file named by a length-prefixed path (relative to the current
// folder); volume and folder are not used. The picture, or null.
PicHandle DoReadTIFF(const unsigned char* name, short vRefNum, long dirID);
// An open MacPaint file: a picture 576 x 720, or null with *err set.
PicHandle DoReadPNTG(short refNum, short* err);
