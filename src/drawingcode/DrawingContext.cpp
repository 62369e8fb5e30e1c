#include "drawingcode/DrawingContext.h"

#include <cmath>
#include <cstring>

#include "toolbox/Fonts.h"

namespace Tyvra {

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

AVRect* SetRectLTRB(AVRect* r, float left, float top, float right, float bottom) {
  *r = AVRect{left, top, right - left, bottom - top};
  return r;
}

AVRect* SetRectTLBR(AVRect* r, float top, float left, float bottom, float right) {
  return SetRectLTRB(r, left, top, right, bottom);
}

float radians(float degrees) { return degrees * 0.017453294f; }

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
  const short number = QvFontNumber(font.GetName().ToCharPtr());
  QvCairo().cairo_set_font_face(cr, QvCairoFontFace(number, 0));
  QvCairo().cairo_set_font_size(cr, font.GetSize());
  // Advances as the font gives them, not rounded to whole pixels.
  cairo_font_options_t* options = QvCairo().cairo_font_options_create();
  QvCairo().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  QvCairo().cairo_set_font_options(cr, options);
  QvCairo().cairo_font_options_destroy(options);
  double pen = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    cairo_glyph_t g{QvGlyphIndex(number, 0, *p), x + pen, y};
    cairo_text_extents_t e;
    QvCairo().cairo_glyph_extents(cr, &g, 1, &e);
    if (glyphs) glyphs->push_back(g);
    pen += e.x_advance;
  }
  return pen;
}

}  // namespace

AVDC::AVDC(cairo_t** context) : context_(*context) {}

AVDC::~AVDC() { delete traced_; }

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

void AVDC::SetPenSize(float width) {
  QvCairo().cairo_set_line_width(context_, width);
  penSize_ = int(width);
}

void AVDC::Turn() {
  if (turned_) return;
  cairo_surface_t* s = QvCairo().cairo_get_target(context_);
  QvCairo().cairo_translate(context_, 0, QvCairo().cairo_image_surface_get_height(s));
  QvCairo().cairo_scale(context_, 1, -1);
  turned_ = true;
}

void AVDC::FillRectangle(int x, int y, int width, int height) {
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

void AVDC::addRoundedRectToPath(const AVRect* r, float ovalWidth, float ovalHeight) {
  if (ovalWidth == 0 || ovalHeight == 0) {
    QvCairo().cairo_rectangle(context_, r->x, r->y, r->width, r->height);
    return;
  }
  QvCairo().cairo_save(context_);
  QvCairo().cairo_translate(context_, r->x, r->y);
  QvCairo().cairo_scale(context_, ovalWidth, ovalHeight);
  const double fw = r->width / ovalWidth, fh = r->height / ovalHeight;
  // Quarter circles of radius 1 in the scaled space, one per corner.
  QvCairo().cairo_new_sub_path(context_);
  QvCairo().cairo_arc(context_, fw - 1, fh - 1, 1, 0, M_PI / 2);
  QvCairo().cairo_arc(context_, 1, fh - 1, 1, M_PI / 2, M_PI);
  QvCairo().cairo_arc(context_, 1, 1, 1, M_PI, 3 * M_PI / 2);
  QvCairo().cairo_arc(context_, fw - 1, 1, 1, 3 * M_PI / 2, 2 * M_PI);
  QvCairo().cairo_close_path(context_);
  QvCairo().cairo_restore(context_);
}

void AVDC::PaintRoundRectangle(const AVRect* r, short ovalWidth, short ovalHeight) {
  QvCairo().cairo_new_path(context_);
  addRoundedRectToPath(r, ovalWidth, ovalHeight);
  Fill();
}

void AVDC::FrameRoundRectangle(const AVRect* r, short ovalWidth, short ovalHeight) {
  QvCairo().cairo_new_path(context_);
  addRoundedRectToPath(r, ovalWidth, ovalHeight);
  Stroke();
}

void AVDC::addOvalToPath(const AVRect* r) {
  QvCairo().cairo_new_path(context_);
  if (r->width == 0 || r->height == 0) return;  // a flat ellipse has no area
  QvCairo().cairo_save(context_);
  QvCairo().cairo_translate(context_, r->x + r->width / 2.0, r->y + r->height / 2.0);
  QvCairo().cairo_scale(context_, r->width / 2.0, r->height / 2.0);
  QvCairo().cairo_arc(context_, 0, 0, 1, 0, 2 * M_PI);
  QvCairo().cairo_restore(context_);
}

void AVDC::PaintElipse(const AVRect* r) {
  addOvalToPath(r);
  Fill();
}

void AVDC::FrameElipse(const AVRect* r) {
  addOvalToPath(r);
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
  if (!QvCairo().cairo_has_current_point(context_)) QvCairo().cairo_move_to(context_, x, y);
  QvCairo().cairo_line_to(context_, x, y);
  Stroke();
  QvCairo().cairo_move_to(context_, x, y);
}

void AVDC::StartPolyTrace() {
  delete traced_;
  traced_ = new AVPath;
  tracing_ = true;
}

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
  QvCairo().cairo_surface_flush(QvCairo().cairo_get_target(context_));
}

void AVDC::DrawUtChar(char c, AOFont& font, float x, float y) {
  if (c == 0) return;
  const char text[2] = {c, 0};
  DrawUtString(UtString(text), font, x, y);
}

float AVDC::GetUtStringWidth(const UtString& text, const AOFont& font) {
  return float(LayOut(context_, text.ToCharPtr(), font, 0, 0, nullptr));
}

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

}  // namespace Tyvra
