// Drawing support shared by controls, menus and text fields.
#include "toolbox/WidgetDraw.h"

#include <algorithm>
#include <string>

#include "toolbox/Fonts.h"

namespace widget {

// Holds the drawing helpers that act on the current port. PortScope switches ports and saves the
// state, and its destructor puts both back, so code in between may change pen, colours, font and
// clip freely. The text helpers measure and draw in whatever font is set, so UseSystemFont or its
// like comes before them.
PortScope::PortScope(GrafPtr port) {
  GetPort(&previous_);
  if (!port) return;
  port_ = port;
  SetPort(port);
  GetPenState(&pen_);
  penFrac_ = port->pnLocHFrac;
  bkPat_ = port->bkPat;
  fg_ = port->rgbFgColor;
  bg_ = port->rgbBkColor;
  font_ = port->txFont;
  size_ = port->txSize;
  mode_ = port->txMode;
  face_ = port->txFace;
  clip_ = NewRgn();
  GetClip(clip_);
}

PortScope::~PortScope() {
  if (port_) {
    SetPort(port_);
    SetPenState(&pen_);
    port_->pnLocHFrac = penFrac_;
    port_->bkPat = bkPat_;
    port_->rgbFgColor = fg_;
    port_->rgbBkColor = bg_;
    port_->txFont = font_;
    port_->txSize = size_;
    port_->txMode = mode_;
    port_->txFace = face_;
    SetClip(clip_);
    DisposeRgn(clip_);
  }
  // Runs for a null port too, since the constructor noted the current port before its null check.
  SetPort(previous_);
}

void ClipToRect(const Rect& r) {
  RgnHandle clip = NewRgn();
  RgnHandle box = NewRgn();
  GetClip(clip);
  RectRgn(box, &r);
  SectRgn(clip, box, clip);
  SetClip(clip);
  DisposeRgn(box);
  DisposeRgn(clip);
}

void Fore(const RGBColor& c) { RGBForeColor(&c); }
void Back(const RGBColor& c) { RGBBackColor(&c); }

void FillColour(const Rect& r, const RGBColor& c) {
  RGBColor old;
  GetForeColor(&old);
  RGBForeColor(&c);
  // PaintRect paints with the pen, so mode and pattern are forced here and stay changed; only the
  // foreground colour is put back.
  PenMode(patCopy);
  Pattern black;
  PenPat(GetQDGlobalsBlack(&black));
  PaintRect(&r);
  RGBForeColor(&old);
}

void UseSystemFont() {
  TextFont(systemFont);
  TextSize(12);
  TextFace(normal);
  TextMode(srcOr);
}

short CentredBaseline(const Rect& r) {
  FontInfo fi;
  GetFontInfo(&fi);
  int box = fi.ascent + fi.descent;
  // An odd spare pixel goes above: top 10, bottom 30, ascent 12, descent 3 give 10 + 3 + 12 = 25.
  return short(r.top + (r.bottom - r.top - box + 1) / 2 + fi.ascent);
}

void DrawAt(short h, short v, const std::string& text) {
  MoveTo(h, v);
  if (!text.empty()) DrawText(text.data(), 0, short(std::min<size_t>(text.size(), 32767)));
}

short WidthOf(const std::string& text) {
  if (text.empty()) return 0;
  return TextWidth(text.data(), 0, short(std::min<size_t>(text.size(), 32767)));
}

GrafPtr MeasurePort() {
  static GrafPort port;
  static bool open = QvOpenPort(&port, Rect{0, 0, 1, 1}, 32);
  return open ? &port : nullptr;
}

}  // namespace widget
