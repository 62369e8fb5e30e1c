// The picture language: ports, pen, shapes, colours, text, offscreen worlds and
// CopyBits, with the classic pixel model, drawn into Cairo image surfaces.
//
// Coordinates are local to the current port: a point (h, v) lies at device
// pixel (h - portRect.left, v - portRect.top). A rectangle (top, left, bottom,
// right) covers the pixels left..right-1 and top..bottom-1; the pen hangs
// below and to the right of the point it is at. Shapes are drawn without
// antialiasing.
//
// Pixels are stored 32 bits each (Cairo RGB24, 0x00RRGGBB) at every depth. A
// port of depth 1, 4 or 8 keeps only colours of its colour table: after every
// drawing operation the touched pixels are mapped to the nearest entry, so
// reading back gives the indexed behaviour. Depth 1: black and white. Depth 4:
// the classic 16-colour table (white, yellow, orange, red, magenta, purple,
// blue, cyan, green, dark green, brown, tan, light, medium and dark grey,
// black). Depth 8: the classic 256-colour table (the 6x6x6 cube of the steps
// 00, 33, 66, 99, CC, FF without black, ten-step ramps of red, green, blue and
// grey, then black).
#pragma once

#include "toolbox/CairoLibrary.h"

#include <vector>

#include "toolbox/MacTypes.h"

// Pen and transfer modes. Shapes always use the pattern form of a mode: a
// source mode given to PenMode draws as the pattern mode of the same number + 8.
enum {
  srcCopy = 0, srcOr = 1, srcXor = 2, srcBic = 3,
  notSrcCopy = 4, notSrcOr = 5, notSrcXor = 6, notSrcBic = 7,
  patCopy = 8, patOr = 9, patXor = 10, patBic = 11,
  notPatCopy = 12, notPatOr = 13, notPatXor = 14, notPatBic = 15,
  transparent = 36,
};

// Text faces.
enum : Style { normal = 0, bold = 1, italic = 2, underline = 4, outline = 8, shadow = 16, condense = 32, extend = 64 };

// Classic colour constants for ForeColor/BackColor.
enum : int32_t {
  blackColor = 33, whiteColor = 30, redColor = 205, greenColor = 341,
  blueColor = 409, cyanColor = 273, magentaColor = 137, yellowColor = 69,
};

// Picture comment kinds the system uses.
enum { PostScriptBegin = 190, PostScriptEnd = 191 };

typedef int16_t QDErr;

// An 8x8 one-bit pattern, row 0 first, most significant bit leftmost; a set
// bit draws in the foreground colour.
struct Pattern {
  uint8_t pat[8];
};
typedef const Pattern* ConstPatternParam;

// A region: a set of pixels kept as a list of disjoint rectangles in bands
// (sorted by top, then left; the rectangles of one band share top and
// bottom). rgnBBox bounds them; rgnSize is the size of the region in a
// picture (10 for a rectangle).
struct MacRegion {
  short rgnSize = 10;
  Rect rgnBBox{};
  std::vector<Rect> rects;
};
typedef MacRegion** RgnHandle;

// A polygon: the points recorded between OpenPoly and ClosePoly.
struct MacPolygon {
  short polySize = 10;
  Rect polyBBox{};
  std::vector<Point> polyPoints;
};
typedef MacPolygon** PolyHandle;

// A picture: a relocatable block (Handles.h) holding the picture data
// exactly as in a PICT file after the 512-byte header (big-endian: picSize,
// picFrame, opcodes). Use QDGetPictureBounds for the frame.
struct Picture;
typedef Picture** PicHandle;

struct GrafPort;

// The pixel map of a port, for CopyBits. baseAddr points to the port's 32-bit
// pixels (rowBytes apart); pixelSize is the port's depth. A map with no port
// describes pixels in memory that CopyBits can read as its source: pixelSize
// 1 (rows of bits, most significant first, a set bit black) or 32
// (0x00RRGGBB), bounds giving their local coordinates.
struct PixMap {
  Ptr baseAddr = nullptr;
  long rowBytes = 0;
  Rect bounds{};
  short pixelSize = 32;
  GrafPort* port = nullptr;  // the port these pixels belong to
};
typedef PixMap BitMap;
typedef PixMap* PixMapPtr;
typedef PixMap** PixMapHandle;

struct PenState {
  Point pnLoc;
  Point pnSize;
  short pnMode;
  Pattern pnPat;
};

struct FontInfo {
  short ascent;
  short descent;
  short widMax;
  short leading;
};

struct QvPictureRecorder;  // an open picture
struct QvRegionRecorder;   // an open region

// One drawing port. Windows, offscreen worlds and printed pages each own one.
struct GrafPort {
  cairo_surface_t* surface = nullptr;  // image surface in device pixels
  cairo_t* cr = nullptr;               // drawing context on surface
  Rect portRect{};                     // local coordinates of the surface's pixels
  RgnHandle clipRgn = nullptr;
  RgnHandle visRgn = nullptr;
  short depth = 32;                    // 1, 4, 8 or 32 bits per pixel
  Point pnLoc{};
  Point pnSize{1, 1};
  short pnMode = patCopy;
  short pnVis = 0;                     // below 0: hidden
  short txFont = 0;
  Style txFace = normal;
  short txMode = srcOr;
  short txSize = 0;                    // 0: the default size (12)
  RGBColor rgbFgColor{0, 0, 0};
  RGBColor rgbBkColor{0xFFFF, 0xFFFF, 0xFFFF};
  void* refCon = nullptr;              // owner (window record, world)
  Pattern pnPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  Pattern bkPat{};                     // white
  double pnLocHFrac = 0;               // fraction of a pixel the pen stands right of pnLoc.h after text
  PixMap portPixMap{};                 // kept current by the layer
  PixMap* portPixMapPtr = nullptr;     // master pointer for GetGWorldPixMap
  QvPictureRecorder* picSave = nullptr;
  QvRegionRecorder* rgnSave = nullptr;
  PolyHandle polySave = nullptr;
  unsigned pixelChanges = 0;           // counts the writes that may have changed its pixels
};
typedef GrafPort* GrafPtr;
typedef GrafPort* CGrafPtr;
typedef GrafPort* GWorldPtr;

// Sets up a port over a new image surface of width x height pixels whose
// top-left pixel is local point (bounds.left, bounds.top); depth 1, 4, 8 or 32.
// The pixels start white. Returns false when the surface cannot be made.
bool QvOpenPort(GrafPtr port, const Rect& bounds, short depth = 32);
// Sets up a port without pixels over bounds: what is drawn into it is only
// recorded (pictures, regions, polygons) and text is measured, so no image
// surface is made. For drawing whose only outcome is a recording.
bool QvOpenRecordingPort(GrafPtr port, const Rect& bounds);
// Releases what QvOpenPort or QvOpenRecordingPort made; the struct itself
// belongs to the caller.
void QvClosePort(GrafPtr port);
// Makes the port's surface width x height pixels, keeping the top-left pixels.
bool QvResizePort(GrafPtr port, short width, short height);

void SetPort(GrafPtr port);
void GetPort(GrafPtr* port);
GrafPtr QvCurrentPort();
Rect* GetPortBounds(CGrafPtr port, Rect* rect);
// Result of the last picture, world or CopyBits operation (noErr, paramErr, memFullErr).
OSErr QDError();

// Moves the local coordinates so that the port's top-left pixel is (h, v).
// The clip region keeps its local coordinates.
void SetOrigin(short h, short v);
void ClipRect(const Rect* r);
void GetClip(RgnHandle rgn);
void SetClip(RgnHandle rgn);

// Rectangles and points.
void SetRect(Rect* r, short left, short top, short right, short bottom);
void OffsetRect(Rect* r, short dh, short dv);
// An inset that leaves nothing gives the empty rectangle (0, 0, 0, 0).
void InsetRect(Rect* r, short dh, short dv);
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst);
void UnionRect(const Rect* a, const Rect* b, Rect* dst);
Boolean PtInRect(Point pt, const Rect* r);
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean EmptyRect(const Rect* r);
void SetPt(Point* pt, short h, short v);
void AddPt(Point src, Point* dst);
void SubPt(Point src, Point* dst);  // dst := dst - src

// Regions.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void RectRgn(RgnHandle rgn, const Rect* r);
void SetRectRgn(RgnHandle rgn, short left, short top, short right, short bottom);
void SetEmptyRgn(RgnHandle rgn);
void CopyRgn(RgnHandle src, RgnHandle dst);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void OffsetRgn(RgnHandle rgn, short dh, short dv);
// Shrinks the region by dh, dv on every side (grows it for negative values).
void InsetRgn(RgnHandle rgn, short dh, short dv);
Boolean PtInRgn(Point pt, RgnHandle rgn);
Boolean EmptyRgn(RgnHandle rgn);
// Between OpenRgn and CloseRgn the lines, polygon frames and rectangle, oval
// and round-rectangle frames of the current port outline a region (inside by
// the even-odd rule); nothing is drawn meanwhile.
void OpenRgn();
void CloseRgn(RgnHandle dst);

// The pen.
void PenSize(short width, short height);
void PenMode(short mode);
void PenPat(const Pattern* pat);
void PenNormal();  // 1x1, patCopy, black pattern
void HidePen();
void ShowPen();
void GetPen(Point* pt);
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
void MoveTo(short h, short v);
void Move(short dh, short dv);
void LineTo(short h, short v);
void Line(short dh, short dv);
void BackPat(const Pattern* pat);

// The standard patterns.
Pattern* GetQDGlobalsBlack(Pattern* pat);
Pattern* GetQDGlobalsWhite(Pattern* pat);
Pattern* GetQDGlobalsGray(Pattern* pat);
Pattern* GetQDGlobalsLightGray(Pattern* pat);
Pattern* GetQDGlobalsDarkGray(Pattern* pat);

// Shapes. Frame draws the outline inside the shape with the pen size; paint
// fills with the pen pattern and mode; erase with the background pattern and
// colour; invert inverts the pixels; fill uses the given pattern in patCopy.
void FrameRect(const Rect* r);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pat);
void FrameOval(const Rect* r);
void PaintOval(const Rect* r);
void EraseOval(const Rect* r);
void InvertOval(const Rect* r);
void FillOval(const Rect* r, const Pattern* pat);
void FrameRoundRect(const Rect* r, short ovalWidth, short ovalHeight);
void PaintRoundRect(const Rect* r, short ovalWidth, short ovalHeight);
void EraseRoundRect(const Rect* r, short ovalWidth, short ovalHeight);
void InvertRoundRect(const Rect* r, short ovalWidth, short ovalHeight);
void FillRoundRect(const Rect* r, short ovalWidth, short ovalHeight, const Pattern* pat);
// Arcs and wedges of the oval inscribed in r. Angles in degrees: 0 at 12
// o'clock, growing clockwise; 45 points to the top-right corner of r whatever
// its shape. A negative arcAngle goes anticlockwise.
void FrameArc(const Rect* r, short startAngle, short arcAngle);
void PaintArc(const Rect* r, short startAngle, short arcAngle);
void EraseArc(const Rect* r, short startAngle, short arcAngle);
void InvertArc(const Rect* r, short startAngle, short arcAngle);
void FillArc(const Rect* r, short startAngle, short arcAngle, const Pattern* pat);

// Polygons: OpenPoly, then MoveTo and LineTo calls give the points (nothing
// is drawn meanwhile), ClosePoly ends. FramePoly draws the recorded lines;
// the others fill the closed polygon (even-odd).
PolyHandle OpenPoly();
void ClosePoly();
void KillPoly(PolyHandle poly);
void FramePoly(PolyHandle poly);
void PaintPoly(PolyHandle poly);
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern* pat);

// Lines drawn as shapes, as a page draws them. A straight stroke from
// (ax, ay) to (bx, by), width wide and cut square at its ends: the polygon
// of its corners. A frame or an outline: the ring between two contours,
// filled by the even-odd rule. Both are painted with the pen's pattern and
// mode; where the line is narrower than a pixel and a half of the port drawn
// in, it shows one pixel wide instead, the thinnest line a device draws (a
// polygon that thin loses pixels or vanishes): the stroke as a line along
// its middle, the frame as its outer contour traced. A picture records the
// polygons as they are, each marked by a comment, so that the picture drawn
// at any size keeps the rule; readers without it draw the polygons.
void QvPaintBand(double ax, double ay, double bx, double by, double width);
void QvPaintFrame(const std::vector<Point>& outer, const std::vector<Point>& inner);

// Colour.
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void ForeColor(int32_t color);
void BackColor(int32_t color);

// Text. Bytes are Mac Roman; text is drawn with its baseline at the pen and
// advances the pen. srcOr draws the glyphs, srcCopy also fills the text's
// line box with the background colour, srcXor inverts under the glyphs,
// srcBic paints the glyphs in the background colour.
void TextFont(short font);
void TextSize(short size);
void TextFace(Style face);
void TextMode(short mode);
void DrawChar(short ch);
void DrawString(ConstStr255Param s);
void DrawText(const void* textBuf, short firstByte, short byteCount);
// Draws count bytes scaled by numer/denom horizontally (h) and vertically (v).
void StdText(short count, const void* textAddr, Point numer, Point denom);
short CharWidth(short ch);
short StringWidth(ConstStr255Param s);
short TextWidth(const void* textBuf, short firstByte, short byteCount);
void GetFontInfo(FontInfo* info);
// Fractional character widths on or off for every port (measuring follows).
void SetFractEnable(Boolean enable);
Boolean QvFractEnable();

// Offscreen worlds.
struct GDevice;
typedef GDevice** GDHandle;
struct ColorTable;
typedef ColorTable** CTabHandle;
typedef uint32_t GWorldFlags;

// Depth 0 means 32. The world's local coordinates are those of boundsRect.
QDErr NewGWorld(GWorldPtr* offscreenGWorld, short pixelDepth, const Rect* boundsRect, CTabHandle cTable,
                GDHandle aGDevice, GWorldFlags flags);
void DisposeGWorld(GWorldPtr world);
void GetGWorld(CGrafPtr* port, GDHandle* gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh);
PixMapHandle GetGWorldPixMap(GWorldPtr world);
PixMapHandle GetPortPixMap(CGrafPtr port);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);

// The source pixel that destination pixel d (0 .. destSize-1) shows when
// sourceSize pixels are scaled to destSize: the one under its centre, so a
// scaled picture drifts to neither side and a symmetric one stays symmetric.
long QvNearestSourcePixel(long d, long sourceSize, long destSize);

// Copies srcRect of a source's pixels into dstRect of a port, scaling by
// whole pixels (each destination pixel shows the source pixel under its
// centre, QvNearestSourcePixel). Modes: srcCopy, srcOr (darkens: each channel
// keeps the darker of source and destination), srcXor (inverts where the
// source is black), srcBic (background colour where the source is dark),
// their not-forms, and transparent (source pixels of the background colour
// are skipped). A one-bit source is coloured with the current port's
// foreground and background colours. The optional mask region (local to the
// destination) limits the pixels drawn; the destination's clip applies when
// it is the current port. While the destination port records a picture the
// copy is recorded instead of drawn. A destination that is not a port's map
// gives paramErr.
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, short mode,
              RgnHandle maskRgn);
void CopyBits(GrafPtr srcPort, GrafPtr dstPort, const Rect* srcRect, const Rect* dstRect, short mode,
              RgnHandle maskRgn);
void GetCPixel(short h, short v, RGBColor* color);
void SetCPixel(short h, short v, const RGBColor* color);
// Writes the port's pixels as a PNG file; false when it cannot be written.
bool QvSavePortPNG(GrafPtr port, const char* path);

// Pictures. While a picture is open in a port, its drawing is recorded and
// not drawn (OpenPicture hides the pen, ClosePicture shows it). A picture
// whose data would pass kQvMaxPictureBytes fails: OpenPicture returned its
// handle, and ClosePicture leaves that handle empty (GetHandleSize 0; it draws
// nothing) and QDError() gives memFullErr. OpenPicture returns null without a
// port, when a picture is already open in it, or for an empty frame.
constexpr long kQvMaxPictureBytes = 16L * 1024 * 1024;
PicHandle OpenPicture(const Rect* picFrame);
// A picture drawn finer than points: its drawing is in the coordinates of
// srcRect at hRes x vRes dots per inch (version -2), its frame srcRect at
// 72 dpi, so that other programs show it at its size. DrawPicture maps
// srcRect to the destination. Null as OpenPicture, and for a resolution
// that is not positive.
struct OpenCPicParams {
  Rect srcRect;
  Fixed hRes;
  Fixed vRes;
  short version;
  short reserved1;
  long reserved2;
};
PicHandle OpenCPicture(const OpenCPicParams* newHeader);
void ClosePicture();
// Plays the picture back scaled from its frame (the source rectangle of an
// extended header) into dstRect of the current port, clipped to dstRect. The
// port's pen, text, colours and clip are restored afterwards. A handle that holds no playable
// picture draws nothing (QDError paramErr).
void DrawPicture(PicHandle pic, const Rect* dstRect);
void KillPicture(PicHandle pic);  // DisposeHandle
// Records a picture comment; dataHandle holds dataSize bytes (none for 0).
void PicComment(short kind, short dataSize, Handle dataHandle);
Rect* QDGetPictureBounds(PicHandle pic, Rect* frame);
// Gives a recorded picture another frame, as setting picFrame of its record
// does: it plays from there. frame is in the coordinates of its drawing:
// the header's source rectangle, and picFrame that rectangle at 72 dpi.
void QvSetPictureFrame(PicHandle pic, const Rect& frame);
// The rectangle a picture's drawing is in and its resolution in dots per
// inch: an extended header's source rectangle and resolution, otherwise the
// frame at 72 dpi (a picture held in points).
void QvPictureSource(PicHandle pic, Rect* srcRect, double* hRes, double* vRes);
// The picture's data (what follows the 512-byte header in a file); empty for
// an empty or null handle.
std::vector<uint8_t> QvPictBytes(PicHandle pic);
// A picture from picture data; null when the data is not a picture this
// layer can play (a version 2 picture of the opcodes it writes).
PicHandle QvPictFromBytes(const uint8_t* data, size_t size);
// PICT files: a 512-byte zero header, then the picture data.
bool QvWritePictFile(PicHandle pic, const char* path);
PicHandle QvReadPictFile(const char* path);
