// The interface drawing kit: greys chosen by greyInterface, bevels and
// frames, hand-drawn marks, small and colour icons, pop-up menu boxes and
// colour swatches.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/CairoLibrary.h"
#include "toolbox/LayoutRecord.h"
#include "toolbox/Resources.h"
#include "toolbox/Windows.h"

namespace {

// One 16-bit level goes into red, green and blue, so the colour is neutral. It stays the
// foreground until something else sets it, so a drawing routine has to put black back itself.
void Fore(unsigned short grey) {
  RGBColor c{grey, grey, grey};
  RGBForeColor(&c);
}

void Back(unsigned short grey) {
  RGBColor c{grey, grey, grey};
  RGBBackColor(&c);
}

// Leaves the pen at (h1, v1); SunkenEdge and Draw3dMenuPop carry on from there with plain LineTo
// calls.
void Line2(short h0, short v0, short h1, short v1) {
  MoveTo(h0, v0);
  LineTo(h1, v1);
}

// A small-icon list: 16 x 16 one-bit icons, one bit per pixel, row by row.
// The resource file is a plain PBM ("P1") image 16 pixels wide, the icons
// stacked from the top.
bool ParsePbm(const std::vector<unsigned char>& bytes, std::vector<unsigned char>* bits, int* width, int* height) {
  size_t i = 0;
  // Blanks and comments may alternate, so after a comment line the loop looks for blanks again and
  // ends only at a byte that is neither.
  auto skip = [&] {
    for (;;) {
      while (i < bytes.size() && std::strchr(" \t\r\n", bytes[i])) ++i;
      if (i < bytes.size() && bytes[i] == '#') {
        while (i < bytes.size() && bytes[i] != '\n') ++i;
        continue;
      }
      return;
    }
  };
  // Digits are taken only while n is below 100000, so the value is at most 999999 and fits an int.
  // False means that no digit stood there.
  auto number = [&](int* out) {
    skip();
    long n = 0;
    size_t start = i;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && n < 100000) n = n * 10 + (bytes[i++] - '0');
    *out = int(n);
    return i > start;
  };
  skip();
  if (bytes.size() < i + 2 || bytes[i] != 'P' || bytes[i + 1] != '1') return false;
  i += 2;
  if (!number(width) || !number(height) || *width <= 0 || *height <= 0) return false;
  bits->clear();
  const size_t count = size_t(*width) * size_t(*height);
  // Blanks between pixels are optional: "0110" and "0 1 1 0" give the same four entries. A file
  // that ends early fails, and extra bytes after the last pixel are not looked at.
  while (bits->size() < count) {
    skip();
    if (i >= bytes.size() || (bytes[i] != '0' && bytes[i] != '1')) return false;
    bits->push_back(bytes[i++] == '1');
  }
  return true;
}

// One byte per pixel (0 or 1), row after row. While ok is false the other fields may be half
// filled and must not be used.
struct SmallIcons {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<unsigned char> bits;
};

const SmallIcons& SmallIconList(short id) {
  static std::map<short, SmallIcons> cache;
  auto found = cache.find(id);
  if (found != cache.end()) return found->second;
  // The entry is made before the file is read, so a missing or unfit list is remembered as well
  // and not read again. The returned reference stays valid because a std::map does not move its
  // elements.
  SmallIcons& icons = cache[id];
  std::vector<unsigned char> bytes;
  if (QvReadFileResource(FOUR_CHAR_CODE("SICN"), id, &bytes))
    icons.ok = ParsePbm(bytes, &icons.bits, &icons.width, &icons.height) && icons.width == 16;
  return icons;
}

// A colour icon: a PNG file; pixels more than half opaque are plotted.
struct ColourIcon {
  bool ok = false;
  int width = 0, height = 0;
  // Packed rows, width entries each, without the surface's padding; colours are still
  // premultiplied by alpha.
  std::vector<uint32_t> argb;
};

const ColourIcon& ColourIconOf(short id) {
  static std::map<short, ColourIcon> cache;
  auto found = cache.find(id);
  if (found != cache.end()) return found->second;
  ColourIcon& icon = cache[id];
  std::string path = QvGetFileResourcePath(FOUR_CHAR_CODE("cicn"), id);
  if (path.empty()) return icon;
  // Cairo reports failure through the surface's status and not with a null pointer, so the surface
  // is destroyed below on either outcome.
  cairo_surface_t* s = QvCairo().cairo_image_surface_create_from_png(path.c_str());
  // DrawSICN reads the opacity from the top byte of each pixel, which only the ARGB32 format
  // defines.
  if (QvCairo().cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && QvCairo().cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) {
    // Cairo requires a flush before the pixel memory is read directly.
    QvCairo().cairo_surface_flush(s);
    icon.width = QvCairo().cairo_image_surface_get_width(s);
    icon.height = QvCairo().cairo_image_surface_get_height(s);
    // The stride counts bytes and may be larger than width * 4, so each row's start is worked out
    // from it.
    const int stride = QvCairo().cairo_image_surface_get_stride(s);
    const unsigned char* data = QvCairo().cairo_image_surface_get_data(s);
    for (int y = 0; y < icon.height; ++y)
      for (int x = 0; x < icon.width; ++x)
        icon.argb.push_back(*reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + size_t(x) * 4));
    icon.ok = true;
  }
  QvCairo().cairo_surface_destroy(s);
  return icon;
}

// The outermost pixels of r: left and top dark grey, right and bottom white.
void SunkenEdge(const Rect& r) {
  setForeDkGrey();
  Line2(r.left, short(r.bottom - 1), r.left, r.top);
  LineTo(short(r.right - 1), r.top);
  ForeColor(whiteColor);
  LineTo(short(r.right - 1), short(r.bottom - 1));
  LineTo(r.left, short(r.bottom - 1));
}

// A painted 1 x 1 rectangle does not depend on the pen size, which a line would.
void PlotPixel(short h, short v) {
  Rect r{v, h, short(v + 1), short(h + 1)};
  PaintRect(&r);
}

}  // namespace

// ---------------------------------------------------------------- colours

int SetRGBColour(RGBColor* colour, long red, long green, long blue) {
  // Each component keeps its low 16 bits only: 65535 stays, 65536 becomes 0.
  if (colour) *colour = RGBColor{uint16_t(red), uint16_t(green), uint16_t(blue)};
  return 0;
}

void setWhite() { Back(0xFFFF); }

// A style that is none of the three (a damaged preferences file) gets the
// default light grey.
void setGrey() { Back(greyInterface == 1 ? kGreyMid : greyInterface == 2 ? 0xFFFF : kGreyLight); }

// Styles 1 and 2 share the middle grey here, whereas setGrey gives style 2 a white background.
void setForeGrey() { Fore(greyInterface != 0 ? kGreyMid : kGreyLight); }

void setForeDkGrey() { Fore(kGreyDark); }

void setDkGrey() { Back(kGreyDark); }

// The answer is inverted: 0 means yes. Only the low four bits count and one shared bit is enough:
// Is(6, 2) is 0, Is(16, 16) is 1.
int Is(long value, long mask) { return (value & mask & 15) ? 0 : 1; }

// 0 means yes here too, but every bit of the mask must be set: IsIn(7, 5) is 0, IsIn(4, 5) is 1. A
// mask of 0 gives 0.
int IsIn(long value, long mask) { return (value & mask) == mask ? 0 : 1; }

// ---------------------------------------------------------------- frames

int ThreeD(const Rect* r, int sunken) {
  if (!r) return 0;
  // The bevel lies one pixel inside r, apart from its first point on the bottom row, which leaves
  // the outer ring to a black frame. With left 0 and right 20 the upright lines are at 1 and 18, a
  // frame's at 0 and 19.
  QvLayoutNoteBox(*r, kQvLayoutControl, "box");
  PenSize(1, 1);
  if (sunken) setForeDkGrey(); else ForeColor(whiteColor);
  MoveTo(short(r->left + 1), short(r->bottom - 1));
  LineTo(short(r->left + 1), short(r->top + 1));
  LineTo(short(r->right - 2), short(r->top + 1));
  if (sunken) ForeColor(whiteColor); else setForeDkGrey();
  LineTo(short(r->right - 2), short(r->bottom - 2));
  // Stops at left + 2 so that the lower left pixel keeps the colour of the first line.
  LineTo(short(r->left + 2), short(r->bottom - 2));
  ForeColor(blackColor);
  return 0;
}

int ThreeDEdge(const Rect* r, int sunken) { return ThreeD(r, sunken); }

int NonTopBox(const Rect* r) {
  if (!r) return 0;
  PenSize(1, 1);
  ForeColor(blackColor);
  MoveTo(r->left, r->top);
  LineTo(r->left, short(r->bottom - 1));
  LineTo(short(r->right - 1), short(r->bottom - 1));
  LineTo(short(r->right - 1), r->top);
  return 0;
}

int ThreeDFrameRR(const Rect*, int) { return 1; }

void ThreeDTE(TEHandle te) {
  if (!te || !*te) return;
  Rect r = (*te)->viewRect;
  EraseRect(&r);
  // The edge is drawn one pixel outside the view rectangle, where it cannot cover text. The view
  // itself was erased just before, so the text has to be drawn again after this call.
  InsetRect(&r, -1, -1);
  PenSize(1, 1);
  SunkenEdge(r);
  ForeColor(blackColor);
}

// ---------------------------------------------------------------- icons and marks

void DrawSICN(short id, short index, Point at) {
  // An index from 1 up picks a one-bit icon, plotted in the current foreground colour with its
  // zero bits left alone. Index 0 or less draws the colour icon of that id.
  if (index >= 1) {
    const SmallIcons& icons = SmallIconList(id);
    // Index 12 starts at row 176 and needs an image at least 192 rows high; a shorter list draws
    // nothing.
    const int first = (index - 1) * 16;
    if (!icons.ok || first + 16 > icons.height) return;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (icons.bits[size_t(first + y) * 16 + size_t(x)]) PlotPixel(short(at.h + x), short(at.v + y));
    return;
  }
  const ColourIcon& icon = ColourIconOf(id);
  if (!icon.ok) return;
  RGBColor saved;
  GetForeColor(&saved);
  // For a colour icon the point is not the upper left corner: h 20, v 46 puts that corner at h 12,
  // v 21.
  const short left = short(at.h - 8), top = short(at.v - 25);
  // Larger icons are cropped to their upper left 32 x 32 pixels, not scaled.
  const int w = std::min(icon.width, 32), h = std::min(icon.height, 32);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = &icon.argb[size_t(y) * size_t(icon.width)];
    for (int x = 0; x < w;) {
      const uint32_t p = row[x];
      const unsigned a = p >> 24;
      // Skipping these pixels also keeps a zero alpha away from the division below.
      if (a < 128) {
        ++x;
        continue;
      }
      // A run of pixels of one colour is painted as one rectangle.
      int end = x + 1;
      while (end < w && row[end] == p) ++end;
      // Cairo keeps premultiplied colour; undo it for the plotted colour.
      auto channel = [&](int shift) { return uint16_t(((p >> shift) & 0xFF) * 255 / a * 257); };
      // With alpha 200 a stored 100 becomes 100 * 255 / 200 = 127, and 127 * 257 = 32639; the
      // factor 257 takes 255 exactly to 65535.
      RGBColor c{channel(16), channel(8), channel(0)};
      RGBForeColor(&c);
      Rect r{short(top + y), short(left + x), short(top + y + 1), short(left + end)};
      PaintRect(&r);
      x = end;
    }
  }
  RGBForeColor(&saved);
}

void drawMark(short x, short y, int state) {
  PenSize(1, 1);
  Rect box{y, x, short(y + 14), short(x + 13)};
  QvLayoutNoteBox(box, kQvLayoutControl, "mark");
  if (state == 1) {
    if (greyInterface != 0) {
      PenSize(2, 2);
      ForeColor(blackColor);
      // The 2 x 2 pen hangs below and to the right of its path, so the cross covers x + 5 to x +
      // 11 and y + 4 to y + 9.
      Line2(short(x + 5), short(y + 4), short(x + 10), short(y + 8));
      Line2(short(x + 5), short(y + 8), short(x + 10), short(y + 4));
      PenSize(1, 1);
    } else {
      // Index 0 asks for colour icon 142. With DrawSICN's offsets its upper left corner lands at x
      // - 8, y - 9.
      DrawSICN(142, 0, Point{short(y + 16), x});
    }
  } else if (greyInterface == 0) {
    ForeColor(whiteColor);
    FrameOval(&box);
  }
  if (greyInterface != 0) {
    SunkenEdge(box);
  } else {
    // A sunken ring: the upper-left half dark, the lower-right half light.
    PenSize(2, 2);
    setForeDkGrey();
    // Arc angles run clockwise from twelve o'clock: 225 plus 180 goes from the lower left over the
    // top to the upper right, and the arc from 45 closes the ring.
    FrameArc(&box, 225, 180);
    PenSize(1, 1);
    ForeColor(whiteColor);
    FrameArc(&box, 45, 180);
    // A small white glint, drawn after the icon so that it lies on top; the foreground is still
    // white from the arc.
    if (state == 1) {
      Line2(short(box.left + 7), short(box.top + 4), short(box.left + 9), short(box.top + 6));
      Line2(short(box.left + 8), short(box.top + 4), short(box.left + 8), short(box.top + 5));
    }
  }
  PenSize(1, 1);
  ForeColor(blackColor);
}

void drawCheckBox(short x, short y, int state) {
  PenSize(1, 1);
  const Rect mark{y, x, short(y + 14), short(x + 13)};
  QvLayoutNoteBox(mark, kQvLayoutControl, "mark");
  // The drawn square is 12 x 12, while the noted box has the 13 x 14 size of drawMark. For x 10, y
  // 20 it covers 11 to 22 and 21 to 32, and the first diagonal runs from (13, 23) to (20, 30).
  const Rect box{short(y + 1), short(x + 1), short(y + 13), short(x + 13)};
  ForeColor(whiteColor);
  // The white fill removes an earlier cross, so the box can be redrawn in place in either state.
  PaintRect(&box);
  ForeColor(blackColor);
  FrameRect(&box);
  if (state == 1) {
    Line2(short(box.left + 2), short(box.top + 2), short(box.right - 3), short(box.bottom - 3));
    Line2(short(box.right - 3), short(box.top + 2), short(box.left + 2), short(box.bottom - 3));
  }
}

void frameMark(short x, short y, unsigned char ch) {
  Rect box{y, x, short(y + 12), short(x + 14)};
  QvLayoutNoteBox(box, kQvLayoutControl, "mark");
  PenSize(1, 1);
  ForeColor(blackColor);
  FrameRect(&box);
  TextSize(10);
  MoveTo(short(x + 3), short(y + 10));
  DrawChar(ch);
  // The text size is set to 12 whatever it was before the call.
  TextSize(12);
}

void invertMark(short x, short y) {
  // Exactly the inside of frameMark's box, its border excluded; a second call restores the pixels.
  Rect r{short(y + 1), short(x + 1), short(y + 11), short(x + 13)};
  InvertRect(&r);
}

void invalMark(WindowPtr window, short x, short y) {
  // One pixel more to the right and below than invertMark's area, which takes in those two edges
  // of the frame.
  Rect r{short(y + 1), short(x + 1), short(y + 12), short(x + 14)};
  myInvalWindowRect(window, &r);
}

int inMark(WindowPtr window, short x, short y, Point where) {
  Rect r{short(y + 1), short(x + 1), short(y + 11), short(x + 13)};
  // Only the inside counts as a hit, not the frame line. A hit also marks that area for redrawing,
  // so this is more than a test.
  if (!PtInRect(where, &r)) return 0;
  myInvalWindowRect(window, &r);
  return 1;
}

// ---------------------------------------------------------------- pop-up boxes

void Draw3dMenuPop(const Rect* r, int pressed) {
  if (!r) return;
  QvLayoutNoteBox(*r, kQvLayoutControl, "pop-up");
  PenSize(1, 1);
  ForeColor(blackColor);
  FrameRect(r);
  // Centres the 16-pixel icon in height: top 10 and bottom 30 give 10 + (20 - 16) / 2 = 12. A
  // Point takes v first, then h.
  Point arrow{short(r->top + (r->bottom - r->top - 16) / 2), short(r->right - 16)};
  if (greyInterface == 0) arrow.h = short(arrow.h - 4);
  else arrow.v = short(arrow.v + 1);
  // DrawSICN plots one-bit icons in the foreground colour, so this makes the arrow red.
  ForeColor(redColor);
  DrawSICN(128, pressed == 1 ? 13 : 12, arrow);
  setForeDkGrey();
  Line2(short(r->right - 2), short(r->top + 1), short(r->right - 2), short(r->bottom - 2));
  LineTo(short(r->left + 1), short(r->bottom - 2));
  ForeColor(whiteColor);
  LineTo(short(r->left + 1), short(r->top + 1));
  LineTo(short(r->right - 2), short(r->top + 1));
  ForeColor(blackColor);
}

int Draw3dPopupMenu(Rect* r, unsigned char* buffer) {
  if (!r || !buffer) return 0;
  // The text begins at buffer[1] and ends with a zero byte; its length goes into buffer[0], as
  // DrawString needs it. Up to 255 bytes are read after the first.
  buffer[0] = uint8_t(strnlen(reinterpret_cast<const char*>(buffer + 1), 255));
  Draw3dMenuPop(r, 0);
  return Draw3dString(r, buffer);
}

int Draw3dString(Rect* r, const unsigned char* text) {
  if (!r || !text) return 0;
  RgnHandle saved = NewRgn();
  GetClip(saved);
  TextMode(srcOr);
  ForeColor(blackColor);
  // The caller's rectangle itself is narrowed and stays so; passing it a second time would shrink
  // it again.
  r->left = short(r->left + 3);
  r->top = short(r->top + 1);
  r->right = short(r->right - 16);
  r->bottom = short(r->bottom - 1);
  ClipRect(r);
  // In a box 100 wide 81 pixels remain, so a text of 60 starts at offset 10. A text of 90 gives
  // -4, which becomes 3, and the clip cuts its right end.
  int offset = (r->right - r->left - StringWidth(text)) / 2;
  if (offset < 4) offset = 3;
  MoveTo(short(r->left + offset), short(r->bottom - 6));
  DrawString(text);
  TextMode(srcCopy);
  // ClipRect replaced the whole clip, so the saved one must come back before the region is
  // disposed of.
  SetClip(saved);
  DisposeRgn(saved);
  return 0;
}

void ShowColourBlock(const Rect* r, int cyan, int magenta, int yellow, int black, int style) {
  if (!r) return;
  // Sums are kept within 0..100 so that no ink gives more than white.
  auto component = [black](int ink) { return uint16_t((100 - std::clamp(long(ink) + black, 0L, 100L)) * 655.355); };
  // Cyan 30 with black 20 leaves 50, and 50 * 655.355 is cut to 32767. No ink gives 65535.
  RGBColor colour{component(cyan), component(magenta), component(yellow)};
  setWhite();
  Rect box = *r;
  ThreeD(&box, 1);
  ForeColor(blackColor);
  FrameRect(&box);
  // Two pixels on each side keep the black frame and the bevel out of the swatch.
  InsetRect(&box, 2, 2);
  RGBForeColor(&colour);
  if (style == 0) {
    PaintRect(&box);
  } else if (style == 1) {
    PenSize(3, 3);
    // The end point is three pixels back because the 3 x 3 pen hangs to the right and below; the
    // stroke then ends on the last pixel inside.
    Line2(box.left, box.top, short(box.right - 3), short(box.bottom - 3));
    PenSize(1, 1);
  }
  ForeColor(blackColor);
}
