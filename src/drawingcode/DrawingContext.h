// The pen of the PNG renderer's drawing layer: rectangles, rounded
// rectangles, ellipses, lines, traced polygons and text over a bitmap's
// Cairo context. The bitmap's own coordinates start at its bottom left (y
// up); the first rectangle or text call turns them, for good, to start at
// the top left (y down), one unit a pixel, as the barcode renderer works.
#pragma once

#include "toolbox/CairoLibrary.h"

#include <vector>

#include "drawingcode/LayerFonts.h"
#include "drawingcode/LayerString.h"

namespace Tyvra {

class AVOffscreen;

struct platformRGBColor {
  float red;
  float green;
  float blue;
  float alpha = 1.0f;
};

void SetColorRed(platformRGBColor* c, unsigned char v);
void SetColorGreen(platformRGBColor* c, unsigned char v);
void SetColorBlue(platformRGBColor* c, unsigned char v);
void SetColorAlpha(platformRGBColor* c, unsigned char v);
void SetColorRGB(platformRGBColor* c, unsigned char r, unsigned char g, unsigned char b, unsigned char a);

// A rectangle of the layer: origin and size.
struct AVRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};
AVRect* SetRectLTRB(AVRect* r, float left, float top, float right, float bottom);
AVRect* SetRectTLBR(AVRect* r, float top, float left, float bottom, float right);
float radians(float degrees);

// A path traced between StartPolyTrace and EndPolyTrace: subpaths of lines.
class AVPath {
 public:
  void MoveTo(float x, float y) { ops_.push_back({true, x, y}); }
  void LineTo(float x, float y) { ops_.push_back({false, x, y}); }
  void AddTo(cairo_t* cr) const;
  size_t Count() const { return ops_.size(); }

 private:
  struct Op {
    bool move;
    float x;
    float y;
  };
  std::vector<Op> ops_;
};

class AVDC {
 public:
  // context points at the bitmap's Cairo context (not owned).
  explicit AVDC(cairo_t** context);
  ~AVDC();
  AVDC(const AVDC&) = delete;
  AVDC& operator=(const AVDC&) = delete;

  void GetPlatformDC(cairo_t** out) const { *out = context_; }
  void SetFillColor(const platformRGBColor* c);
  void SetFrameColor(const platformRGBColor* c);
  void SetFillColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
  void SetFrameColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
  // Line width; the pen size keeps its whole part.
  void SetPenSize(float width);
  int GetPenSize() const { return penSize_; }

  void FillRectangle(int x, int y, int width, int height);
  void DrawRectangle(int x, int y, int width, int height);
  void PaintRectangle(const AVRect* r);
  void FrameRectangle(const AVRect* r);
  // Corners are quarter ellipses of radii ovalWidth and ovalHeight; with
  // either 0 a plain rectangle.
  void PaintRoundRectangle(const AVRect* r, short ovalWidth, short ovalHeight);
  void FrameRoundRectangle(const AVRect* r, short ovalWidth, short ovalHeight);
  void PaintElipse(const AVRect* r);
  void FrameElipse(const AVRect* r);
  // While tracing these extend the traced path; otherwise PenLineTo strokes
  // a line from the current point at once.
  void PenMoveTo(float x, float y);
  void PenLineTo(float x, float y);
  void StartPolyTrace();
  // The traced path, which the caller deletes.
  AVPath* EndPolyTrace();
  void PaintPoly(const AVRect* bounds, const AVPath* path);  // closed and filled
  void FramePoly(const AVRect* bounds, const AVPath* path);  // stroked, left open

  // Text (Mac Roman bytes) with its baseline starting at (x, y).
  void DrawUtString(const UtString& text, AOFont& font, float x, float y);
  void DrawUtChar(char c, AOFont& font, float x, float y);
  // Advance width of the text in pixels.
  float GetUtStringWidth(const UtString& text, const AOFont& font);
  void GetTextLineBreaks(const UtString&, const AOFont&, float, std::vector<unsigned short>&) {}

  void SetClipRect(const AVRect* r);
  void SetClipPath(const AVPath* path);
  // The context's state (clip, transformation, line width) with the fill and
  // frame colours and the pen size, which the layer keeps itself. A restore
  // without a saved state changes nothing.
  void SaveState();
  void RestoreState();

  // A bitmap drawn scaled into destination, upright as the picture shows
  // it, whether or not the coordinates are turned: the whole of a drawable
  // image, or its part (pixels counted from the image's top left; what
  // lies outside the image stays undrawn). The Offscreen forms take the
  // source bitmap as it stands (GetDrawableImage at 0 degrees).
  void DrawOffscreenComplete(AVOffscreen& source, const AVRect* destination);
  void DrawOffscreenPartial(AVOffscreen& source, const AVRect* part, const AVRect* destination);
  void DrawDrawablePartial(cairo_surface_t*& image, const AVRect* part, const AVRect* destination);
  void DrawDrawableComplete(cairo_surface_t*& image, const AVRect* destination);

 private:
  void Turn();
  void Fill();
  void Stroke();

  cairo_t* context_;
  bool tracing_ = false;
  AVPath* traced_ = nullptr;
  platformRGBColor fill_{0, 0, 0, 1};
  platformRGBColor frame_{0, 0, 0, 1};
  int penSize_ = 1;
  bool turned_ = false;
  struct Saved {
    platformRGBColor fill;
    platformRGBColor frame;
    int penSize;
  };
  std::vector<Saved> saved_;
};

}  // namespace Tyvra
