// The canvas redraw: the grey ground, rulers or size read-outs, the drag
// strip, the recorded picture at the label's place (every item, its texts
// included, as the picture, the PICT and TIFF and the printed label show
// them), then what the picture does not hold (handles, off-label frames,
// badges, the pending message) and the status strip. Also the rulers, the
// dimension lines and the drag bar.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "render/Render.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Fonts.h"
#include "toolbox/Resources.h"
#include "toolbox/Windows.h"
#include "toolbox/TextFit.h"
#include "ui/Canvas.h"

namespace {

// The length byte limits the text to 255 characters and the rest is cut; out must have room for
// 256 bytes.
void toPascal(const char* s, unsigned char* out) {
  const size_t n = std::min<size_t>(std::strlen(s), 255);
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, s, n);
}

// A length in 1/720 inch in millimetres, the unit put back at once.
double inMillimetres(double length720) {
  // convertToMeas goes by the global unit, so it is switched for this one call.
  const int kept = gMeasType;
  gMeasType = kMeasMm;
  const double v = convertToMeas(length720);
  gMeasType = kept;
  return v;
}

void readOut(double mm, const char* mmFormat, const char* inFormat, unsigned char* out) {
  char buf[64];
  // Lengths arrive in millimetres, and hMode 2 shows them in inches: 50.8 becomes 2.0. Each format
  // must take exactly one double.
  if (hMode == 2) std::snprintf(buf, sizeof buf, inFormat, mm / 25.4);
  else std::snprintf(buf, sizeof buf, mmFormat, mm);
  toPascal(buf, out);
}

void stroke(int h0, int v0, int h1, int v1) {
  MoveTo(short(h0), short(v0));
  LineTo(short(h1), short(v1));
}

// step is the distance between ticks in points at zoom 100; middle and major count ticks up to the
// longer ones; factor multiplies the number at each major tick; caption is an index into string
// list 137.
struct RulerScale {
  double step;
  int middle, major, factor;
  short caption;
};

bool rulerScale(int unit, RulerScale* s) {
  switch (unit) {
    // Eight ticks of 9 points make 72 points, one inch. In the metric rows a tick is one
    // millimetre, 2.8346456 points, and ten make a major one, numbered 1, 2 for centimetres and
    // 10, 20 for millimetres.
    case kMeasInch: *s = {9, 4, 8, 1, 45}; return true;
    case kMeasCm: *s = {2.8346456, 5, 10, 1, 47}; return true;
    case kMeasMm: *s = {2.8346456, 5, 10, 10, 48}; return true;
    case kMeasPoint: *s = {9, 4, 8, 72, 46}; return true;
    default: return false;
  }
}

// The single code's read-outs: width above, heights at both sides, the
// caption below and the corner marks of the image rectangle.
void singleCodeReadOuts(short W, const Rect& area, const Rect& image) {
  // The clip is narrowed for each read-out in turn so that none runs into its neighbours. It is
  // put back before the corner marks, which lie across those bands.
  RgnHandle keep = NewRgn();
  GetClip(keep);
  unsigned char text[256];
  Rect clip, band;
  SetRect(&clip, 32, short(offbar), short(W - 32), short(offbar + 32));
  ClipRect(&clip);
  SetRect(&band, short(labelDesc.originX), short(offbar), short(W - 32), short(offbar + 32));
  // The rectangle is in points and inMillimetres takes 1/720 inch, hence the factor 10: 72 points
  // become 720 and read 25.4mm.
  readOut(inMillimetres((image.right - image.left) * 10.0), "%.1fmm", "%.1fin", text);
  DrawLineModule(&band, 0, text);
  SetRect(&band, short(labelDesc.originX), short(area.bottom - 32 + offbar), short(W - 32), short(area.bottom + offbar));
  SetRect(&clip, 32, band.top, short(W - 32), band.bottom);
  ClipRect(&clip);
  toPascal("Image Size", text);
  DrawLineModule(&band, 0, text);
  // For these codes the left read-out is left out and the right one shows the image's height. A
  // Data Matrix counts as square just while chAddCode is empty; with text there it has neither
  // side read-out.
  const bool square = code == kCodeQRCode || code == kCodeAztec || (code == kCodeDataMatrix && chAddCode[0] == 0);
  const double imageMm = inMillimetres((image.bottom - image.top) * 10.0);
  if (!square) {
    SetRect(&clip, 0, short(offbar + 32), 32, short(area.bottom - 32 + offbar));
    ClipRect(&clip);
    SetRect(&band, 0, short(labelDesc.originY + offbar), 32, short(area.bottom - 32 + offbar));
    readOut(std::max(Hei, imageMm), "%0.2fmm", "%0.2fin", text);
    DrawLineModule(&band, 1, text);
  }
  if (!(code == kCodeDataMatrix && chAddCode[0] != 0)) {
    double mm = 0;
    const int size = GetBarcodeTextSize(&mm);
    double v = imageMm;
    // The height without the text line, unless bit 16 of lMode puts cuHei in its place. With Hei
    // 25 and 10-point text, 25 - 3.53 reads 21.5mm.
    if (!square) v = (lMode & 16) ? cuHei : Hei - mm;
    // The band ends size points higher than the left one, so the arrow spans the bars and not the
    // text under them.
    SetRect(&band, short(W - 32), short(labelDesc.originY + offbar), W, short(area.bottom - 32 + offbar - size));
    SetRect(&clip, short(W - 32), short(offbar + 32), W, band.bottom);
    ClipRect(&clip);
    readOut(v, "%.1fmm", "%.1fin", text);
    DrawLineModule(&band, 1, text);
  }
  SetClip(keep);
  DisposeRgn(keep);
  setForeGrey();
  const Rect& I = image;
  const int d = offbar;
  // Each corner gets two short strokes that meet just outside the image and point away from it, so
  // the marks do not cover the symbol.
  stroke(I.left - 1, I.top - 5 + d, I.left - 1, I.top + d), stroke(I.left - 1, I.top + d, I.left - 5, I.top + d);
  stroke(I.right + 1, I.top - 5 + d, I.right + 1, I.top + d), stroke(I.right + 1, I.top + d, I.right + 5, I.top + d);
  stroke(I.left - 1, I.bottom + 5 + d, I.left - 1, I.bottom + d), stroke(I.left - 1, I.bottom + d, I.left - 5, I.bottom + d);
  stroke(I.right + 1, I.bottom + 5 + d, I.right + 1, I.bottom + d),
      stroke(I.right + 1, I.bottom + d, I.right + 5, I.bottom + d);
  ForeColor(blackColor);
}

// A label canvas that began as the single-code preview shows the label's
// size instead of rulers.
void labelReadOuts(short H, Rect top, Rect left, const Rect& Ls) {
  unsigned char text[256];
  // top and left are copies, so they can be cut to the label's size here. The clip for this first
  // read-out is still the top band set by updateDisp; the later ones set their own.
  top.right = short(Ls.right + 32);
  readOut(inMillimetres(Ls.right * 10.0), "%.1fmm", "%.1fin", text);
  DrawLineModule(&top, 0, text);
  Rect caption = top;
  // Below the label: 32 points of ruler band and a gap of 32 put the caption between 64 and 96
  // under the label's height.
  caption.top = short(Ls.bottom + 64);
  caption.bottom = short(Ls.bottom + 96);
  ClipRect(&caption);
  toPascal("Image Size", text);
  DrawLineModule(&caption, 0, text);
  Rect clip;
  SetRect(&clip, 0, short(offbar + 32), 32, short(H + offbar));
  ClipRect(&clip);
  left.bottom = short(Ls.bottom + 48);
  readOut(inMillimetres(Ls.bottom * 10.0), "%.1fmm", "%.1fin", text);
  DrawLineModule(&left, 1, text);
  Rect right = left;
  right.left = short(Ls.right + 32);
  right.right = short(Ls.right + 64);
  ClipRect(&right);
  DrawLineModule(&right, 1, text);
}

void drawBadges(int i, const Rect& R, const LabelItem* it) {
  if (iteNumbers == 1) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", i);
    QvUseFont("Geneva", 9, normal);
    // The number is measured first, so that its box can grow leftward from the item's right edge.
    const short w = TextWidth(digits, 0, short(std::strlen(digits)));
    Rect b;
    SetRect(&b, short(R.right - w - 2), R.top, R.right, short(R.top + 12));
    setForeDkGrey();
    PaintRect(&b);
    ForeColor(blackColor);
    FrameRect(&b);
    ForeColor(whiteColor);
    TextMode(srcOr);
    MoveTo(short(R.right - w - 1), short(R.top + 10));
    DrawText(digits, 0, short(std::strlen(digits)));
    ForeColor(blackColor);
  }
  if (showTypes == 1 && (it->iteTyp == kItemText || it->iteTyp == kItemBarcode)) {
    // Bits 1 and 2 of humanBits: a stored 4 gives mode 2 and the letter I, a stored 2 gives mode 1
    // and S, and the values 0 and 3 both show T.
    const int mode = (it->humanBits >> 1) & 3;
    const char letter = mode == 2 ? 'I' : mode == 1 ? 'S' : 'T';
    Rect b;
    SetRect(&b, R.left, R.top, short(R.left + 10), short(R.top + 10));
    ForeColor(blueColor);
    PaintOval(&b);
    ForeColor(whiteColor);
    QvUseFont("Geneva", 8, bold);
    TextMode(srcOr);
    const short w = CharWidth(letter);
    // Centres the letter in the 10-point disc: one 6 wide starts 2 to the right of the edge.
    MoveTo(short(R.left + (10 - w) / 2), short(R.top + 9));
    DrawChar(letter);
    ForeColor(blackColor);
  }
}

void drawPendingMessage(short W, short H) {
  Rect box;
  SetRect(&box, short(W / 2 - 180), short(H / 2 - 20), short(W / 2 + 180), short(H / 2 + 20));
  ForeColor(blackColor);
  TextFace(normal);
  EraseRect(&box);
  FrameRect(&box);
  BuildTextItem(gerrorstr, -1, box, "Geneva", 10, bold, 0, kJustCentre, kAlignCentre);
  // Emptied once drawn, so the message is painted one time and the next redraw covers it unless it
  // has been set again.
  gerrorstr[0] = 0;
}

}  // namespace

// These three set the background colour, which the next EraseRect fills with; lines and text keep
// their foreground colour.
void setMauve() {
  RGBColor c{59904, 59904, 59904};
  RGBBackColor(&c);
}
void setOrange() {
  RGBColor c{65535, 52942, 40092};
  RGBBackColor(&c);
}
void setYellow() {
  RGBColor c{65535, 65535, 52428};
  RGBBackColor(&c);
}
void drawbackground() {}

void QvUseFont(const char* name, short size, Style face) {
  short f = 0;
  unsigned char p[64];
  // GetFNum wants a Pascal string, so the name is cut to the 63 characters that fit after the
  // length byte.
  p[0] = static_cast<unsigned char>(std::min<size_t>(std::strlen(name), 63));
  std::memcpy(p + 1, name, p[0]);
  GetFNum(p, &f);
  TextFont(f);
  TextSize(size);
  TextFace(face);
}

void DrawDragBar(WindowPtr window) {
  if (!window) return;
  Rect all;
  GetWindowPortBounds(window, &all);
  setMauve();
  Rect bar;
  SetRect(&bar, 0, 0, all.right, 20);
  setDkGrey();
  EraseRect(&bar);
  ForeColor(blackColor);
  PenSize(1, 1);
  FrameRect(&bar);
  ForeColor(whiteColor);
  QvUseFont("Geneva", 9, bold);
  TextMode(srcOr);
  std::string text;
  // The file name and code text show just for a single code that has a name; a label, or a code
  // without one, gets the hint.
  if (TeF[0] == 0 || labelBack.labelWidth != 0) {
    text = "Layout and Labelling Mode - Choose an item from the right hand pallette and click on the label to place it";
  } else {
    // Neither buffer is trusted to end in a zero: the name is bounded by its array, and len11 is
    // held between 0 and the text's real length.
    text = std::string(TeF, strnlen(TeF, sizeof TeF)) + ' ' +
           std::string(chMainCode2, size_t(std::clamp(len11, 0, int(strnlen(chMainCode2, 255)))));
  }
  // What does not fit the bar ends in an ellipsis, never past the window.
  text = QvTextEndingToFit(text, short(std::clamp(all.right - 10, 0, 32767)));
  MoveTo(5, 14);
  DrawText(text.data(), 0, short(std::min<size_t>(text.size(), 255)));
  ForeColor(blackColor);
  setWhite();
}

// A custom size wins. Otherwise a base of 20, 5 or 10 points, chosen by the code, is scaled by Siz
// in percent and cut to whole points: at Siz 150 code 4 gives 30, code 14 gives 7 and code 0 gives
// 15. mm may be null when just the points are wanted.
int GetBarcodeTextSize(double* mm) {
  int size = customTeSize;
  if (size == 0) {
    if ((code >= 4 && code <= 8) || code == 12 || code == 17) size = int(20 * Siz / 100);
    else if (code == 14) size = int(5 * Siz / 100);
    else size = int(10 * Siz / 100);
  }
  if (mm) *mm = inMillimetres(size * 10.0);
  return size;
}

void DrawRulerModule(const Rect* rect, int orientation) {
  const Rect r = *rect;
  PenMode(patCopy);
  PenSize(1, 1);
  // Below zoom 50 the scale stays at one half, so the ticks do not crowd closer than that.
  const double s = std::max(labelDesc.zoom / 100.0, 0.5);
  ForeColor(blackColor);
  FrameRect(&r);
  Rect inside = r;
  InsetRect(&inside, 1, 1);
  setWhite();
  EraseRect(&inside);
  Rect strip = inside;
  if (orientation == 0) strip.bottom = short(strip.top + 10);
  else strip.right = short(strip.left + 10);
  setGrey();
  EraseRect(&strip);
  ForeColor(whiteColor);
  stroke(strip.left, strip.bottom - 1, strip.left, strip.top);
  stroke(strip.left, strip.top, strip.right - 1, strip.top);
  ForeColor(blackColor);
  QvUseFont("Helvetica", 10, normal);
  TextMode(srcOr);
  RulerScale sc{};
  // For an unknown unit the frame and strip are still drawn, but no caption, ticks or numbers.
  const bool known = rulerScale(gMeasType, &sc);
  // Where the horizontal ruler's caption ends, or the vertical one's lies
  // down to: a number that would reach into it, or into the number drawn
  // before it (numbers close together at a small zoom), is left out, so
  // that no two texts of a ruler overlap.
  short captionEnd = r.left, captionFoot = r.top;
  if (orientation == 0) {
    stroke(r.left, r.top + 10, r.right, r.top + 10);
    MoveTo(short(r.left + 2), short(r.top + 9));
    DrawChar(char(0xA8));
    if (known) {
      BuildStringItem(short(r.left + 3), short(r.top + 22), 137, sc.caption);
      char caption[256];
      // The caption is fetched once more as text because its width is needed to keep the first
      // numbers clear of it.
      StringResourceGetString(caption, 137, sc.caption);
      captionEnd = short(r.left + 3 + TextWidth(caption, 0, short(strnlen(caption, 255))) + 2);
    }
  } else {
    MoveTo(short(r.left + 2), short(r.top + 9));
    DrawChar(char(0xA8));
    stroke(r.left + 10, r.top, r.left + 10, r.bottom);
    if (known) {
      BuildStringItem(short(r.left + 13), short(r.top + 10), 137, sc.caption);
      FontInfo fi;
      GetFontInfo(&fi);
      captionFoot = short(r.top + 10 + fi.descent + 1);
    }
  }
  FontInfo numbers;
  GetFontInfo(&numbers);
  if (known) {
    int i = 0, k = 0;
    char digits[16];
    if (orientation == 0) {
      for (double x = r.left; x <= r.right;) {
        // The position adds up as a double and is cut to a pixel for each tick, so metric steps of
        // 2.83 do not drift along the ruler. The test comes before the step, so the last tick can
        // fall just past the edge, where the caller's clip takes it off.
        x += sc.step * s;
        const int px = int(x);
        ++i;
        int to = r.top + 25;
        if (i == sc.major) {
          ++k;
          std::snprintf(digits, sizeof digits, "%d", k * sc.factor);
          const short w = TextWidth(digits, 0, short(std::strlen(digits)));
          // The number ends one point left of its tick. One that would touch the text before it is
          // skipped, but k has already counted it, so the later numbers stay right.
          if (px - 1 - w >= captionEnd) {
            MoveTo(short(px - 1 - w), short(r.top + 20));
            DrawText(digits, 0, short(std::strlen(digits)));
            captionEnd = short(px + 1);
          }
          // Counting starts again after each major tick. With inches at zoom 100 the ticks lie 9
          // apart, the one at 36 is the middle one and the one at 72 carries the 1.
          i = 0;
          to = r.top + 10;
        } else if (i == sc.middle) {
          to = r.top + 20;
        }
        stroke(px, r.bottom, px, to);
      }
    } else {
      for (double y = r.top; y <= r.bottom;) {
        y += sc.step * s;
        const int py = int(y);
        ++i;
        int to = r.left + 25;
        if (i == sc.major) {
          ++k;
          std::snprintf(digits, sizeof digits, "%d", k * sc.factor);
          // The baseline lies 2 above the tick, so the top of the digits is an ascent higher; that
          // top must clear the foot of the text before it.
          if (py - 2 - numbers.ascent >= captionFoot) {
            MoveTo(short(r.left + 10), short(py - 2));
            DrawText(digits, 0, short(std::strlen(digits)));
            captionFoot = short(py - 2 + numbers.descent + 1);
          }
          i = 0;
          to = r.left + 10;
        } else if (i == sc.middle) {
          to = r.left + 20;
        }
        stroke(r.right, py, to, py);
      }
    }
  }
  setWhite();
  PenNormal();
}

void DrawLineModule(const Rect* rect, int orientation, const unsigned char* text) {
  const Rect r = *rect;
  QvUseFont("Geneva", 9, normal);
  TextMode(srcOr);
  ForeColor(blackColor);
  PenSize(1, 1);
  // text is a Pascal string: the length is in byte 0 and the characters follow without a closing
  // zero.
  const char* t = reinterpret_cast<const char*>(text + 1);
  const int n = text[0];
  if (orientation == 0) {
    const int hw = TextWidth(t, 0, short(n)) / 2;
    const int mid = r.left + (r.right - r.left) / 2;
    // The line breaks around the text with 2 points of air. In a band from 0 to 200 with text 40
    // wide, the strokes run 0 to 78 and 122 to 200.
    stroke(r.left, r.top + 10, mid - hw - 2, r.top + 10);
    stroke(mid + hw + 2, r.top + 10, r.right, r.top + 10);
    // Short strokes of growing height form the arrowheads, with a full-height bar at each end of
    // the line.
    stroke(r.left + 2, r.top + 9, r.left + 2, r.top + 11);
    stroke(r.left + 3, r.top + 8, r.left + 3, r.top + 12);
    stroke(r.left, r.top + 8, r.left, r.top + 12);
    stroke(r.right - 3, r.top + 9, r.right - 3, r.top + 11);
    stroke(r.right - 4, r.top + 8, r.right - 4, r.top + 12);
    stroke(r.right - 1, r.top + 8, r.right - 1, r.top + 12);
    MoveTo(short(mid - hw), short(r.top + 13));
    DrawText(t, 0, short(n));
  } else {
    const int x = r.left + 16, mid = r.top + (r.bottom - r.top) / 2;
    stroke(x, r.top, x, mid - 10);
    stroke(x, mid + 12, x, r.bottom);
    stroke(r.left + 15, r.top + 2, r.left + 17, r.top + 2);
    stroke(r.left + 14, r.top + 3, r.left + 18, r.top + 3);
    stroke(r.left + 14, r.top, r.left + 18, r.top);
    stroke(r.left + 15, r.bottom - 3, r.left + 17, r.bottom - 3);
    stroke(r.left + 14, r.bottom - 4, r.left + 18, r.bottom - 4);
    stroke(r.left + 14, r.bottom - 1, r.left + 18, r.bottom - 1);
    // Upright read-outs are split so that they fit the narrow band: the last two characters, the
    // unit, go below the number, as 12.5 over mm. A text under two characters goes wholly on the
    // lower line.
    const int head = std::max(n - 2, 0);
    const int w1 = TextWidth(t, 0, short(head)), w2 = TextWidth(t, short(head), short(n - head));
    MoveTo(short(x - w1 / 2), short(mid));
    DrawText(t, 0, short(head));
    MoveTo(short(x - w2 / 2), short(mid + 10));
    DrawText(t, short(head), short(n - head));
  }
  PenNormal();
}

void updateDisp() {
  if (!disp2) return;
  // Zoom and unit are noted here and put back at the end, so whatever the drawing and the loading
  // of items do to them does not outlast the redraw.
  const int keptZoom = labelDesc.zoom, keptMeas = gMeasType;
  onlylabel = 0;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(disp2));
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  Rect all;
  GetWindowPortBounds(disp2, &all);
  const short W = all.right, H = all.bottom;
  ClipRect(&all);
  setGrey();
  EraseRect(&all);
  SetFractEnable(true);
  PenMode(patCopy);

  const bool label = labelBack.labelWidth != 0;
  // Without dispcon the window is the real editor, with rulers, panels and grow box; with it, a
  // label shows size read-outs in edit mode instead.
  const bool editor = dispcon == nullptr;
  Rect L{0, 0, 0, 0}, image{0, 0, 0, 0}, itemArea;
  if (label) {
    Rect top, left, clip;
    SetRect(&clip, 32, short(offbar), W, short(offbar + 32));
    ClipRect(&clip);
    top = clip;
    top.left = short(labelDesc.originX);
    SetRect(&left, 0, short(labelDesc.originY + offbar), 32, short(H + offbar));
    // The label's size is kept in tenths of a point: 5950 becomes 595 before the zoom is applied.
    SetRect(&L, 0, 0, short(unsigned(labelBack.labelWidth) / 10), short(unsigned(labelBack.labelHeight) / 10));
    ScaleRect(&L, labelDesc.zoom);
    const Rect Ls = L;
    if (geditMode && editor) {
      // Rulers stop short of the right and bottom edges, by 16 and 34, to leave room for what is
      // drawn there.
      top.right = short(top.right - 16);
      DrawRulerModule(&top, 0);
      SetRect(&clip, 0, short(offbar + 32), 32, short(H + offbar));
      ClipRect(&clip);
      left.bottom = short(left.bottom - 34);
      DrawRulerModule(&left, 1);
    } else if (geditMode) {
      labelReadOuts(H, top, left, Ls);
    }
    SetRect(&clip, 0, short(offbar), 32, short(offbar + 32));
    ClipRect(&clip);
    if (editor) FrameRect(&clip);
    OffsetRect(&L, short(labelDesc.originX), short(labelDesc.originY));
    SetRect(&itemArea, 32, 32, short(W - 15), short(H - 15));
  } else {
    Rect area;
    SetRect(&area, 0, 0, W, short(H - (offbar + 40)));
    image = area;
    if (showSpecs <= 0 && Pict) {
      // The symbol keeps its proportions, centred when the window is wider
      // than it (a narrow symbol under the window's least width).
      // Measured in the picture's drawing, which its frame in whole points
      // would round.
      Rect frame;
      double hRes = 72, vRes = 72;
      QvPictureSource(Pict, &frame, &hRes, &vRes);
      QvPreviewFrame(&frame);
      // Each side is divided by its own resolution, so a picture with unequal resolutions still
      // gets its true proportions.
      const double fw = (frame.right - frame.left) / hRes, fh = (frame.bottom - frame.top) / vRes;
      if (fw > 0 && fh > 0) {
        // Full height first, then the width that goes with it, at most the window's. A picture
        // twice as wide as high in an area 200 high and 500 wide becomes 400 wide and starts at
        // 50.
        const int w = std::min<int>(W, int(std::lround(double(area.bottom) * fw / fh)));
        image.left = short((W - w) / 2);
        image.right = short(image.left + w);
      }
    }
    if (showSpecs > 0) {
      InsetRect(&image, 32, 32);
      ClipRect(&all);
      singleCodeReadOuts(W, area, image);
    }
    itemArea = area;
    InsetRect(&itemArea, 32, 32);
    if (showSpecs <= 0) itemArea = area;
  }
  if (geditMode) {
    Rect strip;
    SetRect(&strip, 0, 0, W, short(offbar));
    ClipRect(&strip);
    setMauve();
    DrawDragBar(disp2);
    // From here on the clip is the item area below the strip, so the picture, handles and badges
    // cannot paint over the strip or the rulers.
    OffsetRect(&itemArea, 0, short(offbar));
    ClipRect(&itemArea);
  } else {
    ClipRect(&all);
  }
  PenMode(patCopy);
  setGrey();
  if (Pict) {
    Rect to = label ? L : image;
    OffsetRect(&to, 0, short(offbar));
    // A single code's preview shows all its picture draws.
    Rect own, shown;
    double hRes = 72, vRes = 72;
    QvPictureSource(Pict, &own, &hRes, &vRes);
    const bool whole = !label && QvPreviewFrame(&shown);
    // DrawPicture fits the picture's frame to the target, so the frame is widened for this one
    // call. It must be put back, since Pict outlives the redraw.
    if (whole) QvSetPictureFrame(Pict, shown);
    DrawPicture(Pict, &to);
    if (whole) QvSetPictureFrame(Pict, own);
  }
  setWhite();

  Rect Ldown = L;
  OffsetRect(&Ldown, 0, short(offbar));
  const int topItem = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= topItem; ++i) {
    const LabelItem* it = QvCanvasItem(i);
    if (!it) continue;
    drawSelectionRectangles(i);
    // Loads item i into the shared settings; the itRect read next is that global copy, not the
    // item's field.
    getItemData(i);
    Rect R = itRect;
    ScaleRect(&R, labelDesc.zoom);
    OffsetRect(&R, short(labelDesc.originX), short(labelDesc.originY));
    if (gerrorstr[0] != 0 && it->iteTyp == kItemBarcode) drawPendingMessage(W, H);
    const int kind = it->iteTyp;
    // Turned after scaling but before the strip is added. Lines and shapes are left as they are.
    if (kind == kItemBarcode || kind == kItemText || kind == kItemPicture || kind == kItemBackground) RotateRect(&R);
    OffsetRect(&R, 0, short(offbar));
    // A single code has no label to lie outside of, and gets no badges either.
    if (!label) continue;
    // The test looks at two corners of the item, top-left and bottom-right. An item with neither
    // on the label gets a frame, so it can still be found, and so does one that covers the whole
    // label.
    if (!AnyPtsInRect(&Ldown, &R)) {
      Rect f = R;
      FixRectangle(&f);
      setForeDkGrey();
      FrameRect(&f);
      ForeColor(blackColor);
    }
    drawBadges(i, R, it);
  }
  // The loop above leaves the shared settings on the last item it read. Loading the selected one
  // again makes them match the selection; with several selected, the last one wins.
  for (int i = 0; i <= topItem; ++i)
    if (const LabelItem* it = QvCanvasItem(i); it && it->selected == 1) getItemData(i);

  // Opened to the whole window again, because the panels and the grow box lie outside the item
  // area.
  ClipRect(&all);
  if (label && geditMode && editor) {
    PenMode(patCopy);
    drawScalePanel(H, labelDesc.zoom);
    Rect grow;
    SetRect(&grow, short(W - 16), short(H - 16), W, H);
    setGrey();
    EraseRect(&grow);
    ForeColor(blackColor);
    FrameRect(&grow);
    drawTabPanel(H, 60);
  }
  // The saved clip must be back before DrawControls, or the scroll bars would be drawn under this
  // redraw's clip.
  SetClip(savedClip);
  DisposeRgn(savedClip);
  DrawControls(disp2);
  onlylabel = 0;
  SetFractEnable(false);
  ForeColor(blackColor);
  setWhite();
  PenNormal();
  labelDesc.zoom = short(keptZoom);
  gMeasType = keptMeas;
  if (saved) SetPort(saved);
  // Called last, with port, zoom and unit already restored, so it runs with the state the caller
  // had.
  if (label) QvLabelDrawn();
}
