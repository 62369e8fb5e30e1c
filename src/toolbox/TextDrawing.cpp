// Text: drawing and measuring Mac Roman text in the port's font. Glyphs are
// placed at the advances QvCharAdvance gives, so drawing and measuring agree;
// they are rendered by Cairo into a coverage mask (antialiased, except in
// one-bit ports) and composited with the text mode through the clip.
#include <algorithm>
#include <cmath>
#include <vector>

#include "toolbox/Fonts.h"
#include "toolbox/DrawingInternal.h"
#include "toolbox/LayoutRecord.h"
#include "toolbox/TextFit.h"

using namespace qd;

namespace {

// Read by every advance taken here, for measuring and for placing glyphs, so that the two change
// together.
bool gFractEnable = false;

// A port whose txSize is zero or negative draws and measures at 12.
double PortTextSize(GrafPtr p) { return p->txSize > 0 ? p->txSize : 12; }

// Mixes c into d channel by channel, at shifts 0, 8 and 16; the top byte comes out zero. The cast
// of a to int matters: cv - dv can be negative, and an unsigned factor would turn it into a huge
// number. With d 0, c 255 and a 128 the channel is (255 * 128 + 127) / 255 = 128.
uint32_t Blend(uint32_t d, uint32_t c, unsigned a) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int dv = int((d >> shift) & 0xFF), cv = int((c >> shift) & 0xFF);
    out |= uint32_t(dv + ((cv - dv) * int(a) + 127) / 255) << shift;
  }
  return out;
}

// Draws the run in two stages: the glyphs go into a coverage mask just large enough, then the mask
// is laid on the port's pixels by the text mode. penX and baseline are port coordinates. The early
// returns draw nothing, but DrawTextRun still moves the pen.
void RenderGlyphs(GrafPtr p, const uint8_t* text, int count, double penX, double baseline, double sx, double sy,
                  double width) {
  cairo_font_face_t* face = QvCairoFontFace(p->txFont, p->txFace);
  if (!face) return;
  const double size = PortTextSize(p);
  cairo_matrix_t fm, ctm;
  // The scale is in the font matrix and the CTM stays identity, so glyph positions are in unscaled
  // pixels and each advance has to be multiplied by sx below.
  QvCairo().cairo_matrix_init_scale(&fm, size * sx, size * sy);
  QvCairo().cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* opts = QvCairo().cairo_font_options_create();
  QvCairo().cairo_font_options_set_antialias(opts, p->depth == 1 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  QvCairo().cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* sf = QvCairo().cairo_scaled_font_create(face, &fm, &ctm, opts);
  QvCairo().cairo_font_options_destroy(opts);
  if (QvCairo().cairo_scaled_font_status(sf) != CAIRO_STATUS_SUCCESS) {
    QvCairo().cairo_scaled_font_destroy(sf);
    return;
  }
  // Port coordinates less these give surface pixels; the clip is in port coordinates and is
  // converted the same way.
  const int ox = p->portRect.left, oy = p->portRect.top;
  std::vector<cairo_glyph_t> glyphs(static_cast<size_t>(count));
  double x = 0;
  for (int i = 0; i < count; ++i) {
    // Positions start at 0 and add up the same advances as MeasureText, so the last glyph ends
    // where the pen will stand.
    glyphs[size_t(i)] = cairo_glyph_t{QvGlyphIndex(p->txFont, p->txFace, text[i]), x, 0};
    x += QvCharAdvance(p->txFont, p->txFace, size, text[i], gFractEnable) * sx;
  }
  cairo_text_extents_t ext;
  QvCairo().cairo_scaled_font_glyph_extents(sf, glyphs.data(), count, &ext);

  // The mask covers the ink (and the underline), limited to the surface.
  const double dpx = penX - ox, dby = baseline - oy;
  // Ink may start left of the pen, so the lower bearing counts; the extra pixel leaves room for
  // antialiased edges. With dpx 10.5 and a bearing of -0.7, floor(9.8) - 1 gives 8.
  int x0 = int(std::floor(dpx + std::min(ext.x_bearing, 0.0))) - 1;
  int x1 = int(std::ceil(dpx + std::max(ext.x_bearing + ext.width, width))) + 1;
  int y0 = int(std::floor(dby + ext.y_bearing)) - 1;
  // The 2.0 * sy makes room for the underline when no glyph descends: at scale 1 it covers the row
  // from 1 to 2 below the baseline.
  int y1 = int(std::ceil(dby + std::max(ext.y_bearing + ext.height, 2.0 * sy))) + 1;
  const int sw = QvCairo().cairo_image_surface_get_width(p->surface), sh = QvCairo().cairo_image_surface_get_height(p->surface);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, sw);
  y1 = std::min(y1, sh);
  // The run lies wholly off the surface; a mask of no or negative size must not be created.
  if (x0 >= x1 || y0 >= y1) {
    QvCairo().cairo_scaled_font_destroy(sf);
    return;
  }
  cairo_surface_t* mask = QvCairo().cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
  cairo_t* cr = QvCairo().cairo_create(mask);
  QvCairo().cairo_set_scaled_font(cr, sf);
  // Puts the pen's origin at its place within the mask and keeps its fraction of a pixel.
  QvCairo().cairo_translate(cr, dpx - x0, dby - y0);
  QvCairo().cairo_set_source_rgba(cr, 0, 0, 0, 1);
  if (size * std::max(sx, sy) > 256) {
    // Large glyphs as outlines, so that nothing bigger than the mask is made.
    QvCairo().cairo_glyph_path(cr, glyphs.data(), count);
    QvCairo().cairo_fill(cr);
  } else {
    QvCairo().cairo_show_glyphs(cr, glyphs.data(), count);
  }
  if (p->txFace & underline) {
    double uw = std::max(1.0, std::round(sy));
    QvCairo().cairo_rectangle(cr, 0, std::round(sy), std::round(width), uw);
    QvCairo().cairo_fill(cr);
  }
  QvCairo().cairo_destroy(cr);
  // Cairo must finish its drawing before the mask's bytes are read directly.
  QvCairo().cairo_surface_flush(mask);
  QvCairo().cairo_scaled_font_destroy(sf);

  // Modes 8 to 15 fold onto 0 to 7, and the lowest two bits choose the operation, so 11 becomes 3.
  // A mode outside 0 to 15 is drawn as 1.
  int mode = p->txMode;
  if (mode >= 8 && mode < 16) mode -= 8;
  const int op = (mode >= 0 && mode < 8) ? (mode & 3) : 1;
  const uint32_t fg = PixelOf(p->rgbFgColor), bg = PixelOf(p->rgbBkColor);
  const uint8_t* m = QvCairo().cairo_image_surface_get_data(mask);
  const int mstride = QvCairo().cairo_image_surface_get_stride(mask);
  int stride;
  uint32_t* data = BeginPixels(p, &stride);
  Rect box = MakeRect(long(x0) + ox, long(y0) + oy, long(x1) + ox, long(y1) + oy);
  // Cutting the clip to the mask's box, itself cut to the surface, keeps the indices below inside
  // both the mask and the pixel rows.
  RectList clip = Combine(EffectiveClip(p), RectListOf(box), RgnOp::Sect);
  for (const Rect& c : clip) {
    for (int y = c.top - oy; y < c.bottom - oy; ++y) {
      uint32_t* row = data + long(y) * stride;
      const uint8_t* mrow = m + long(y - y0) * mstride;
      for (int xx = c.left - ox; xx < c.right - ox; ++xx) {
        unsigned a = mrow[xx - x0];
        if (!a) continue;
        uint32_t& d = row[xx];
        switch (op) {
          // Mode 0 inks like mode 1, as DrawTextRun has already painted its background.
          case 0:
          case 1: d = Blend(d & 0xFFFFFF, fg, a); break;
          // A pixel is inverted or not, never in part, so coverage from 128 up counts as ink.
          case 2: if (a >= 128) d ^= 0xFFFFFF; break;
          case 3: d = Blend(d & 0xFFFFFF, bg, a); break;
        }
      }
    }
  }
  QvCairo().cairo_surface_destroy(mask);
  EndPixels(p, x0, y0, x1, y1);
}

// The run's box for the layout recorder: its advance, from the font's ascent
// to its descent (edges rounded, so that runs set one after another touch).
void NoteRun(GrafPtr p, const uint8_t* text, int count, double penX, double width, double sy) {
  QvFontMetrics fm{};
  if (!QvGetFontMetrics(p->txFont, p->txFace, PortTextSize(p), &fm)) return;
  const Rect box = MakeRect(std::lround(penX), std::lround(p->pnLoc.v - fm.ascent * sy), std::lround(penX + width),
                            std::lround(p->pnLoc.v + fm.descent * sy));
  qvlayout::NoteText(p, box, text, count);
}

// The common way in for all drawing calls. While polySave or rgnSave is set nothing happens, and
// the pen stays too. Otherwise the text is passed to RecText before drawing, and a hidden pen or a
// port without a surface still has its pen moved.
void TextOp(const uint8_t* text, int count, double sx, double sy, Point numer, Point denom) {
  GrafPtr p = QvCurrentPort();
  if (!p || !text || count <= 0 || p->polySave || p->rgnSave) return;
  RecText(p, text, count, numer, denom);
  DrawTextRun(p, text, count, sx, sy, p->pnVis >= 0 && p->surface);
}

}  // namespace

namespace qd {

// Adds up unrounded advances, so callers round once, at the end: three advances of 5.4 make 16.2,
// not three times 5.
double MeasureText(GrafPtr p, const uint8_t* text, int count, double sx) {
  double w = 0;
  const double size = PortTextSize(p);
  for (int i = 0; i < count; ++i) w += QvCharAdvance(p->txFont, p->txFace, size, text[i], gFractEnable);
  return w * sx;
}

// Starts at the pen with its kept fraction, so text drawn in several pieces lands where one run
// would have put it. The width is taken first because the background, the underline and the new
// pen place all need it.
void DrawTextRun(GrafPtr p, const uint8_t* text, int count, double sx, double sy, bool draw) {
  const double width = MeasureText(p, text, count, sx);
  const double penX = p->pnLoc.h + p->pnLocHFrac;
  if (draw) {
    if ((p->txMode & 7) == srcCopy) {
      QvFontMetrics fm{};
      if (QvGetFontMetrics(p->txFont, p->txFace, PortTextSize(p), &fm)) {
        // The background goes down before the glyphs, from ascent to descent and out to whole
        // pixels on both sides.
        Spans box = RectSpans(MakeRect(long(std::floor(penX)), long(std::lround(p->pnLoc.v - fm.ascent * sy)),
                                       long(std::ceil(penX + width)), long(std::lround(p->pnLoc.v + fm.descent * sy))));
        Ink ink;
        ink.pat = Pattern{};  // all background
        PaintSpans(p, box, ink);
      }
    }
    RenderGlyphs(p, text, count, penX, p->pnLoc.v, sx, sy, width);
    if (QvLayoutRecording()) NoteRun(p, text, count, penX, width, sy);
  }
  const double end = penX + width;
  // Floor keeps the fraction from 0 up to but not including 1, left of zero too: 30.75 is kept as
  // 30 and 0.75, and -0.25 as -1 and 0.75.
  const double whole = std::floor(end);
  p->pnLoc.h = ClampShort(long(whole));
  p->pnLocHFrac = end - whole;
}

}  // namespace qd

void TextFont(short font) {
  if (GrafPtr p = QvCurrentPort()) p->txFont = font;
}

// The size is stored as given; a zero is read as 12 only when text is measured or drawn.
void TextSize(short size) {
  if (GrafPtr p = QvCurrentPort()) p->txSize = size;
}

void TextFace(Style face) {
  if (GrafPtr p = QvCurrentPort()) p->txFace = face;
}

void TextMode(short mode) {
  if (GrafPtr p = QvCurrentPort()) p->txMode = mode;
}

void DrawChar(short ch) {
  uint8_t b = uint8_t(ch & 0xFF);
  TextOp(&b, 1, 1, 1, Point{1, 1}, Point{1, 1});
}

// The first byte is the length. An empty string stops in TextOp and leaves the pen alone.
void DrawString(ConstStr255Param s) {
  if (s) TextOp(s + 1, s[0], 1, 1, Point{1, 1}, Point{1, 1});
}

void DrawText(const void* textBuf, short firstByte, short byteCount) {
  if (!textBuf || firstByte < 0 || byteCount <= 0) return;
  TextOp(static_cast<const uint8_t*>(textBuf) + firstByte, byteCount, 1, 1, Point{1, 1}, Point{1, 1});
}

// The scale is numer over denom, separately across and down: 3 over 2 draws 12-point text at 18.
// Terms of zero or less are refused before the division.
void StdText(short count, const void* textAddr, Point numer, Point denom) {
  if (!textAddr || count <= 0 || numer.h <= 0 || numer.v <= 0 || denom.h <= 0 || denom.v <= 0) return;
  TextOp(static_cast<const uint8_t*>(textAddr), count, double(numer.h) / denom.h, double(numer.v) / denom.v, numer,
         denom);
}

// Rounds halves up, and keeps the result within a short.
static short RoundWidth(double w) { return ClampShort(long(std::floor(w + 0.5))); }

// Each width is rounded by itself, so widths of single characters need not add up to TextWidth:
// two advances of 5.5 give 6 + 6, but 11 together.
short CharWidth(short ch) {
  GrafPtr p = QvCurrentPort();
  if (!p) return 0;
  uint8_t b = uint8_t(ch & 0xFF);
  return RoundWidth(MeasureText(p, &b, 1, 1));
}

short StringWidth(ConstStr255Param s) {
  GrafPtr p = QvCurrentPort();
  if (!p || !s) return 0;
  return RoundWidth(MeasureText(p, s + 1, s[0], 1));
}

short TextWidth(const void* textBuf, short firstByte, short byteCount) {
  GrafPtr p = QvCurrentPort();
  if (!p || !textBuf || firstByte < 0 || byteCount <= 0) return 0;
  return RoundWidth(MeasureText(p, static_cast<const uint8_t*>(textBuf) + firstByte, byteCount, 1));
}

// Text that fits is returned unchanged. When not even the ellipsis fits, it is returned alone,
// wider than the room.
std::string QvTextEndingToFit(const std::string& text, short room) {
  auto width = [](const std::string& t) { return TextWidth(t.data(), 0, short(std::min<size_t>(t.size(), 32767))); };
  if (width(text) <= room) return text;
  const char kEllipsis = char(0xC9);  // Mac Roman
  // The longest start that fits with the ellipsis, found by halving.
  size_t low = 0, high = std::min<size_t>(text.size(), 32766);
  while (low < high) {
    // Rounded up, so that low = mid always moves on: with low 4 and high 5, rounding down would
    // try 4 for ever.
    const size_t mid = (low + high + 1) / 2;
    if (width(text.substr(0, mid) + kEllipsis) <= room)
      low = mid;
    else
      high = mid - 1;
  }
  return text.substr(0, low) + kEllipsis;
}

std::string QvTextMiddleToFit(const std::string& text, short room) {
  auto width = [](const std::string& t) { return TextWidth(t.data(), 0, short(std::min<size_t>(t.size(), 32767))); };
  if (width(text) <= room) return text;
  const char kEllipsis = char(0xC9);  // Mac Roman
  const size_t length = text.size();
  // The fewest characters dropped, found by halving: of those kept, a third
  // before the ellipsis and the rest after it.
  const auto cut = [&](size_t dropped) {
    // With 10 characters and 4 dropped, 6 are kept: 2 before the ellipsis and the last 4 after it.
    const size_t kept = length - dropped, head = kept / 3;
    return text.substr(0, head) + kEllipsis + text.substr(length - (kept - head));
  };
  size_t low = 1, high = length;
  while (low < high) {
    // Rounded down, as here high = mid has to shrink the range. Dropping everything, which leaves
    // the ellipsis alone, is the last resort and is not measured.
    const size_t mid = (low + high) / 2;
    if (width(cut(mid)) <= room)
      high = mid;
    else
      low = mid + 1;
  }
  return cut(low);
}

// Zeros are set first, so a caller without a port or font metrics reads zeros.
void GetFontInfo(FontInfo* info) {
  if (!info) return;
  *info = FontInfo{0, 0, 0, 0};
  GrafPtr p = QvCurrentPort();
  QvFontMetrics m{};
  if (!p || !QvGetFontMetrics(p->txFont, p->txFace, PortTextSize(p), &m)) return;
  info->ascent = RoundWidth(m.ascent);
  info->descent = RoundWidth(m.descent);
  info->widMax = RoundWidth(m.widMax);
  info->leading = RoundWidth(m.leading);
}

// One setting for all ports. TextEdit's table of widths has it in its key, so a change there picks
// another set of widths.
void SetFractEnable(Boolean enable) { gFractEnable = enable != 0; }

Boolean QvFractEnable() { return gFractEnable; }
