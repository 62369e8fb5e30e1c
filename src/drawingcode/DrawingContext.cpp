/*
 * Draws shapes, text and images through one borrowed Cairo context, on top of which the layer
 * keeps its own fill and frame colours, pen size and stack of saved values. A shape method builds
 * a path and hands it to Fill or Stroke, which set the matching colour as the source and use the
 * path up. FillRectangle, DrawRectangle and the text drawing call Turn first; the other shapes and
 * the clips take the coordinates as they stand at the time. Polygons are traced into an AVPath
 * between StartPolyTrace and EndPolyTrace and replayed later. Images bypass the current
 * coordinates and are placed in the target's own pixels.
 */
#include "drawingcode/DrawingContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawingcode/OffscreenBitmap.h"
#include "toolbox/Fonts.h"

namespace Tyvra {

// Maps a byte to Cairo's 0 to 1 range: 0 gives 0, 51 gives 0.2 and 255 gives 1.
void SetColorRed(platformRGBColor* c, unsigned char v) { c->red = float(v / 255.0); }
void SetColorGreen(platformRGBColor* c, unsigned char v) { c->green = float(v / 255.0); }
void SetColorBlue(platformRGBColor* c, unsigned char v) { c->blue = float(v / 255.0); }
void SetColorAlpha(platformRGBColor* c, unsigned char v) { c->alpha = float(v / 255.0); }
void SetColorRGB(platformRGBColor* c, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  SetColorRed(c, r);
  SetColorGreen(c, g);
  SetColorBlue(c, b);
  SetColorAlpha(c, a);
}

// Edges become origin and size: left 10 and right 30 give x 10 and width 20. A right edge left of
// the left one gives a negative width.
AVRect* SetRectLTRB(AVRect* r, float left, float top, float right, float bottom) {
  *r = AVRect{left, top, right - left, bottom - top};
  return r;
}

AVRect* SetRectTLBR(AVRect* r, float top, float left, float bottom, float right) {
  return SetRectLTRB(r, left, top, right, bottom);
}

// The factor is pi / 180, so 180 degrees give about 3.14159.
float radians(float degrees) { return degrees * 0.017453294f; }

// Replays the steps onto the context's current path without clearing it, so callers start a new
// path first. The points go through the transformation in force now, not the one in force while
// tracing.
void AVPath::AddTo(cairo_t* cr) const {
  for (const Op& op : ops_) {
    if (op.move) QvCairo().cairo_move_to(cr, op.x, op.y);
    else QvCairo().cairo_line_to(cr, op.x, op.y);
  }
}

namespace {

void Source(cairo_t* cr, const platformRGBColor& c) { QvCairo().cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

// The glyphs of Mac Roman text in a font, placed from (x, y) at their
// advances; the font is selected on the context. Returns the advance width.
double LayOut(cairo_t* cr, const char* text, const AOFont& font, double x, double y,
              std::vector<cairo_glyph_t>* glyphs) {
  // The font is looked up by name on each call, and plain style 0 is used for both the face and
  // the glyph indices, which must come from the same font.
  const short number = QvFontNumber(font.GetName().ToCharPtr());
  QvCairo().cairo_set_font_face(cr, QvCairoFontFace(number, 0));
  QvCairo().cairo_set_font_size(cr, font.GetSize());
  // Advances as the font gives them, not rounded to whole pixels.
  cairo_font_options_t* options = QvCairo().cairo_font_options_create();
  QvCairo().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  QvCairo().cairo_set_font_options(cr, options);
  // Cairo copies the options into the context, so this one can go at once.
  QvCairo().cairo_font_options_destroy(options);
  double pen = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // Each glyph starts where the advances so far end: with x at 10 and advances of 6 and 5, the
    // glyphs stand at 10 and 16 and the result is 11.
    cairo_glyph_t g{QvGlyphIndex(number, 0, *p), x + pen, y};
    cairo_text_extents_t e;
    QvCairo().cairo_glyph_extents(cr, &g, 1, &e);
    if (glyphs) glyphs->push_back(g);
    pen += e.x_advance;
  }
  return pen;
}

// The rounded rectangle r as a subpath: corners of quarter ellipses whose
// radii are ovalWidth and ovalHeight; either 0 gives the plain rectangle.
void addRoundedRectToPath(cairo_t* cr, const AVRect* r, float ovalWidth, float ovalHeight) {
  // Scaling by 0 would give a matrix that cannot be inverted, which puts the context in error for
  // good.
  if (ovalWidth == 0 || ovalHeight == 0) {
    QvCairo().cairo_rectangle(cr, r->x, r->y, r->width, r->height);
    return;
  }
  QvCairo().cairo_save(cr);
  QvCairo().cairo_translate(cr, r->x, r->y);
  QvCairo().cairo_scale(cr, ovalWidth, ovalHeight);
  // The sides measured in radii: a width of 40 with ovalWidth 10 gives fw 4, so the right corners
  // are centred at 3 and reach 4, which is 40 again.
  const double fw = r->width / ovalWidth, fh = r->height / ovalHeight;
  // Quarter circles of radius 1 in the scaled space, one per corner.
  QvCairo().cairo_new_sub_path(cr);
  // Cairo joins each arc to the end of the one before with a straight line, so the four corners
  // also draw the sides.
  QvCairo().cairo_arc(cr, fw - 1, fh - 1, 1, 0, M_PI / 2);
  QvCairo().cairo_arc(cr, 1, fh - 1, 1, M_PI / 2, M_PI);
  QvCairo().cairo_arc(cr, 1, 1, 1, M_PI, 3 * M_PI / 2);
  QvCairo().cairo_arc(cr, fw - 1, 1, 1, 3 * M_PI / 2, 2 * M_PI);
  QvCairo().cairo_close_path(cr);
  // The path is not part of the saved state and keeps its place. Only the scaling goes, so that a
  // later stroke has the same width all round.
  QvCairo().cairo_restore(cr);
}

// A new path holding the ellipse inscribed in r (nothing for a flat one).
void addOvalToPath(cairo_t* cr, const AVRect* r) {
  QvCairo().cairo_new_path(cr);
  if (r->width == 0 || r->height == 0) return;  // a flat ellipse has no area
  QvCairo().cairo_save(cr);
  QvCairo().cairo_translate(cr, r->x + r->width / 2.0, r->y + r->height / 2.0);
  // Makes the unit circle fit r: for x 10, y 20, width 40 and height 30 the centre is (30, 35) and
  // the radii are 20 and 15.
  QvCairo().cairo_scale(cr, r->width / 2.0, r->height / 2.0);
  QvCairo().cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  QvCairo().cairo_restore(cr);
}

}  // namespace

// Reads the context through the pointer once; later changes to the caller's variable are not seen.
AVDC::AVDC(cairo_t** context) : context_(*context) {}

// Frees a trace that was started and not fetched with EndPolyTrace. The context stays with its
// owner.
AVDC::~AVDC() { delete traced_; }

// Sets the source anew each time, because Cairo has a single source that fills, strokes and text
// share. The fill also clears the path, so the next shape starts afresh.
void AVDC::Fill() {
  Source(context_, fill_);
  QvCairo().cairo_fill(context_);
}

void AVDC::Stroke() {
  Source(context_, frame_);
  QvCairo().cairo_stroke(context_);
}

void AVDC::SetFillColor(const platformRGBColor* c) { fill_ = *c; }
void AVDC::SetFrameColor(const platformRGBColor* c) { frame_ = *c; }
void AVDC::SetFillColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  platformRGBColor c;
  SetColorRGB(&c, r, g, b, a);
  SetFillColor(&c);
}
void AVDC::SetFrameColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  platformRGBColor c;
  SetColorRGB(&c, r, g, b, a);
  SetFrameColor(&c);
}

// Each push onto saved_ goes with one cairo_save, so the size of saved_ tells RestoreState how
// many restores are left.
void AVDC::SaveState() {
  QvCairo().cairo_save(context_);
  saved_.push_back({fill_, frame_, penSize_});
}

void AVDC::RestoreState() {
  // Cairo puts a context whose restores outnumber its saves in error for
  // good: such a restore is not passed on.
  if (saved_.empty()) return;
  QvCairo().cairo_restore(context_);
  fill_ = saved_.back().fill;
  frame_ = saved_.back().frame;
  penSize_ = saved_.back().penSize;
  saved_.pop_back();
}

// Cairo gets the exact width and penSize_ drops the fraction: 2.7 strokes at 2.7 and is reported
// as 2.
void AVDC::SetPenSize(float width) {
  QvCairo().cairo_set_line_width(context_, width);
  penSize_ = int(width);
}

// Maps y to height - y: in a bitmap 100 high, y 0 goes to the old 100, the top edge, and y 100 to
// the old 0. The flag keeps a second call from flipping the picture back.
void AVDC::Turn() {
  if (turned_) return;
  cairo_surface_t* s = QvCairo().cairo_get_target(context_);
  QvCairo().cairo_translate(context_, 0, QvCairo().cairo_image_surface_get_height(s));
  QvCairo().cairo_scale(context_, 1, -1);
  turned_ = true;
}

void AVDC::FillRectangle(int x, int y, int width, int height) {
  // Must come before the rectangle is added, since Cairo transforms points as they enter the path.
  Turn();
  QvCairo().cairo_rectangle(context_, x, y, width, height);
  Fill();
}

void AVDC::DrawRectangle(int x, int y, int width, int height) {
  Turn();
  QvCairo().cairo_rectangle(context_, x, y, width, height);
  Stroke();
}

void AVDC::PaintRectangle(const AVRect* r) {
  QvCairo().cairo_rectangle(context_, r->x, r->y, r->width, r->height);
  Fill();
}

void AVDC::FrameRectangle(const AVRect* r) {
  QvCairo().cairo_rectangle(context_, r->x, r->y, r->width, r->height);
  Stroke();
}

void AVDC::PaintRoundRectangle(const AVRect* r, short ovalWidth, short ovalHeight) {
  QvCairo().cairo_new_path(context_);
  addRoundedRectToPath(context_, r, ovalWidth, ovalHeight);
  Fill();
}

void AVDC::FrameRoundRectangle(const AVRect* r, short ovalWidth, short ovalHeight) {
  QvCairo().cairo_new_path(context_);
  addRoundedRectToPath(context_, r, ovalWidth, ovalHeight);
  Stroke();
}

void AVDC::PaintElipse(const AVRect* r) {
  addOvalToPath(context_, r);
  Fill();
}

void AVDC::FrameElipse(const AVRect* r) {
  addOvalToPath(context_, r);
  Stroke();
}

void AVDC::PenMoveTo(float x, float y) {
  if (tracing_) traced_->MoveTo(x, y);
  else QvCairo().cairo_move_to(context_, x, y);
}

void AVDC::PenLineTo(float x, float y) {
  if (tracing_) {
    traced_->LineTo(x, y);
    return;
  }
  // Without a current point the line starts at its own end, so this call mainly sets the point
  // from which the next one draws.
  if (!QvCairo().cairo_has_current_point(context_)) QvCairo().cairo_move_to(context_, x, y);
  QvCairo().cairo_line_to(context_, x, y);
  Stroke();
  // The stroke cleared the path and its current point; setting it again lets successive calls draw
  // a connected line.
  QvCairo().cairo_move_to(context_, x, y);
}

// Drops a trace that was never fetched, then sends PenMoveTo and PenLineTo to the new path until
// EndPolyTrace.
void AVDC::StartPolyTrace() {
  delete traced_;
  traced_ = new AVPath;
  tracing_ = true;
}

// Hands the path over and forgets it, so the destructor cannot delete it a second time. Without a
// started trace the result is null, which PaintPoly and FramePoly take as an empty path.
AVPath* AVDC::EndPolyTrace() {
  tracing_ = false;
  AVPath* path = traced_;
  traced_ = nullptr;
  return path;
}

void AVDC::PaintPoly(const AVRect*, const AVPath* path) {
  QvCairo().cairo_new_path(context_);
  if (path) path->AddTo(context_);
  QvCairo().cairo_close_path(context_);
  Fill();
}

void AVDC::FramePoly(const AVRect*, const AVPath* path) {
  QvCairo().cairo_new_path(context_);
  if (path) path->AddTo(context_);
  Stroke();
}

void AVDC::DrawUtString(const UtString& text, AOFont& font, float x, float y) {
  Turn();
  std::vector<cairo_glyph_t> glyphs;
  LayOut(context_, text.ToCharPtr(), font, x, y, &glyphs);
  if (glyphs.empty()) return;
  Source(context_, fill_);
  QvCairo().cairo_show_glyphs(context_, glyphs.data(), int(glyphs.size()));
  // Completes pending drawing, so that code reading the bitmap's pixels directly finds the text
  // there.
  QvCairo().cairo_surface_flush(QvCairo().cairo_get_target(context_));
}

void AVDC::DrawUtChar(char c, AOFont& font, float x, float y) {
  // A zero would end the string at once; returning here also leaves the coordinates unturned.
  if (c == 0) return;
  const char text[2] = {c, 0};
  DrawUtString(UtString(text), font, x, y);
}

// Runs the same layout as drawing but collects no glyphs, so measured and drawn widths agree. It
// selects the font on the context but does not turn the coordinates.
float AVDC::GetUtStringWidth(const UtString& text, const AOFont& font) {
  return float(LayOut(context_, text.ToCharPtr(), font, 0, 0, nullptr));
}

// Cairo intersects the new clip with the current one, so a clip can only shrink. To widen it
// again, call SaveState before and RestoreState after.
void AVDC::SetClipRect(const AVRect* r) {
  QvCairo().cairo_new_path(context_);
  QvCairo().cairo_rectangle(context_, r->x, r->y, r->width, r->height);
  QvCairo().cairo_clip(context_);
}

void AVDC::SetClipPath(const AVPath* path) {
  QvCairo().cairo_new_path(context_);
  if (path) path->AddTo(context_);
  QvCairo().cairo_clip(context_);
}

void AVDC::DrawDrawablePartial(cairo_surface_t*& image, const AVRect* part, const AVRect* destination) {
  if (!image || !part || !destination || part->width <= 0 || part->height <= 0) return;
  const double iw = QvCairo().cairo_image_surface_get_width(image);
  const double ih = QvCairo().cairo_image_surface_get_height(image);
  // The part of the part that lies in the image.
  const double px0 = std::max(0.0, double(part->x)), py0 = std::max(0.0, double(part->y));
  // Crops to the image: a part from x -10 with width 50 keeps image columns 0 to 40, which are
  // drawn at 10 to 50 within the part.
  const double px1 = std::min(iw, double(part->x) + part->width), py1 = std::min(ih, double(part->y) + part->height);
  if (px1 <= px0 || py1 <= py0) return;
  // The destination in the picture's pixels, from its top left: the
  // bitmap's own coordinates count upwards from its bottom.
  double top = destination->y, bottom = double(destination->y) + destination->height;
  if (!turned_) {
    // Unturned, y counts up: in a target 100 high, y 10 with height 20 becomes 90 and 70, which
    // the swap below puts in order as 70 to 90.
    const double h = QvCairo().cairo_image_surface_get_height(QvCairo().cairo_get_target(context_));
    top = h - top;
    bottom = h - bottom;
  }
  // A negative size names the same area from its other side and does not mirror the image: x 50
  // with width -20 covers 30 to 50.
  const double left = std::min(double(destination->x), double(destination->x) + destination->width);
  const double width = std::fabs(destination->width);
  if (top > bottom) std::swap(top, bottom);
  if (width <= 0 || bottom <= top) return;
  QvCairo().cairo_save(context_);
  // Drops the flip and any other transformation, since the destination is now in the target's
  // pixels. The clip still applies.
  QvCairo().cairo_identity_matrix(context_);
  QvCairo().cairo_translate(context_, left, top);
  // The scale comes from the whole part, not the cropped one, so cropping leaves the remaining
  // pixels where they belong.
  QvCairo().cairo_scale(context_, width / part->width, (bottom - top) / part->height);
  QvCairo().cairo_set_source_surface(context_, image, -part->x, -part->y);
  // Pixels stay whole squares when the image is enlarged, as a bitmap's should.
  QvCairo().cairo_pattern_set_filter(QvCairo().cairo_get_source(context_), CAIRO_FILTER_NEAREST);
  QvCairo().cairo_new_path(context_);
  QvCairo().cairo_rectangle(context_, px0 - part->x, py0 - part->y, px1 - px0, py1 - py0);
  QvCairo().cairo_fill(context_);
  QvCairo().cairo_restore(context_);
}

void AVDC::DrawDrawableComplete(cairo_surface_t*& image, const AVRect* destination) {
  if (!image) return;
  AVRect whole{0, 0, float(QvCairo().cairo_image_surface_get_width(image)),
               float(QvCairo().cairo_image_surface_get_height(image))};
  DrawDrawablePartial(image, &whole, destination);
}

void AVDC::DrawOffscreenPartial(AVOffscreen& source, const AVRect* part, const AVRect* destination) {
  AVDrawable image = source.GetDrawableImage(0);
  DrawDrawablePartial(image, part, destination);
  // Released only after drawing; by then the restore in DrawDrawablePartial has taken the image
  // off the context as its source.
  AVOffscreen::ReleaseDrawableImage(image);
}

void AVDC::DrawOffscreenComplete(AVOffscreen& source, const AVRect* destination) {
  AVDrawable image = source.GetDrawableImage(0);
  DrawDrawableComplete(image, destination);
  AVOffscreen::ReleaseDrawableImage(image);
}

}  // namespace Tyvra
