/*
 * Lays out a text with one glyph per byte and strokes the glyphs' FreeType outlines into a port,
 * red through the quadratic walker and blue through the cubic one. A single layout holds the text,
 * the font face and the size. The font and size setters only store values; these take effect when
 * UpdateATSUIStyle opens a face, which SetUpATSUIStuff also does for a new text. Drawing therefore
 * needs the style first, then the text, then the port, the order fontmain follows.
 */
#include "drawingcode/outlines/OutlineDemo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "toolbox/Fonts.h"
#include "toolbox/FreeTypeLibrary.h"
#include "toolbox/Windows.h"

bool gUseCG = true;
bool gNewCG = false;
bool gHaveDirectAccess = false;
bool gAnimateQDSegments = false;
bool gFilterDegenerates = false;
bool gOutputCurveType = false;
bool gOutputNumSegments = false;
bool gOutputNumOps = false;

namespace {

short font = 0;        // font number of the style
Fixed1616 size = 0;    // size of the style in points
FT_Library library = nullptr;
OutlineLayout* layout = nullptr;

FT_Library Library() {
  // Created on first use and then kept. After a failure it stays null, so the next call tries
  // again.
  if (!library && (!QvFreeTypeAvailable() || QvFreeType().FT_Init_FreeType(&library) != 0)) library = nullptr;
  return library;
}

enum class Walk { kQuadratic, kCubic };

void DrawOutlines(const OutlineLayout& l, unsigned first, unsigned count, Fixed1616 x, Fixed1616 y, float height,
                  GrafPtr port, Walk walk) {
  if (!l.face) return;
  GlyphEntry* glyphs = nullptr;
  unsigned n = 0;
  // The array is allocated for this function, which frees it at the end.
  GetGlyphIDsAndPositions(l, first, count, &glyphs, &n);
  const bool cairo = gUseCG && port && port->cr;
  cairo_t* cr = cairo ? port->cr : nullptr;
  const double red = walk == Walk::kQuadratic ? 1 : 0, blue = walk == Walk::kQuadratic ? 0 : 1;
  if (cr) {
    // Saves the context's state so that the colour, line width and translation set here do not
    // outlast the drawing. The translation maps port coordinates, whose origin may not be 0, onto
    // the surface.
    QvCairo().cairo_save(cr);
    QvCairo().cairo_translate(cr, -port->portRect.left, -port->portRect.top);
    QvCairo().cairo_new_path(cr);
    QvCairo().cairo_set_source_rgba(cr, red, 0, blue, 1);
    QvCairo().cairo_set_line_width(cr, 1.0);
  } else {
    ForeColor(walk == Walk::kQuadratic ? redColor : blueColor);
  }
  for (unsigned i = 0; i < n; ++i) {
    if (glyphs[i].glyphID == kDeletedGlyph) continue;
    // Each load replaces the face's one glyph slot, so an outline has to be walked before the next
    // glyph is loaded. Glyphs that fail to load or have no outline are skipped without moving the
    // others, as positions were fixed beforehand.
    if (QvFreeType().FT_Load_Glyph(l.face, glyphs[i].glyphID, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) continue;
    if (l.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    const float ox = float(x) / 65536.0f + glyphs[i].x, oy = float(y) / 65536.0f + glyphs[i].y;
    if (walk == Walk::kQuadratic) {
      QuadraticWalker w;
      w.originX = ox;
      w.originY = oy;
      w.height = height;
      w.cr = cr;
      WalkQuadratic(&l.face->glyph->outline, &w);
    } else {
      CubicWalker w;
      w.originX = ox;
      w.originY = oy;
      w.height = height;
      w.cr = cr;
      WalkCubic(&l.face->glyph->outline, &w);
    }
  }
  if (cr) {
    QvCairo().cairo_close_path(cr);
    // One stroke after the loop covers the path gathered from all glyphs.
    QvCairo().cairo_stroke(cr);
    QvCairo().cairo_restore(cr);
    QvCairo().cairo_surface_mark_dirty(port->surface);
  } else {
    // Sets black rather than the colour in use before, so a caller with another foreground colour
    // must set it again.
    ForeColor(blackColor);
  }
  delete[] glyphs;
}

}  // namespace

void CheckAPIAvailability() { gHaveDirectAccess = Library() != nullptr; }

void SetATSUIStuffFont(short fontNumber) { font = fontNumber; }

void SetATSUIStuffFontSize(Fixed1616 points) { size = points; }

// Replaces the layout's face with one for the stored font and size. If the font cannot be opened,
// the face stays null and the text remains, so drawing does nothing until a later update succeeds.
void UpdateATSUIStyle() {
  if (!layout) return;
  layout->fontNumber = font;
  // The size is 16.16 fixed point: 48 << 16 gives 48.0.
  layout->points = size / 65536.0;
  if (layout->face) QvFreeType().FT_Done_Face(layout->face);
  layout->face = nullptr;
  const std::string file = QvFontFile(font, 0);
  if (file.empty() || !Library() || QvFreeType().FT_New_Face(Library(), file.c_str(), 0, &layout->face) != 0) {
    layout->face = nullptr;
    return;
  }
  // FreeType takes 26.6 fixed point, so 48 points become 3072. At 72 dpi one point is one pixel,
  // and a width of 0 means the same as the height.
  QvFreeType().FT_Set_Char_Size(layout->face, 0, FT_F26Dot6(layout->points * 64), 72, 72);
}

void SetUpATSUIStuff(const char* text) {
  // Releases the earlier layout first, since only one exists at a time.
  DisposeATSUIStuff();
  layout = new OutlineLayout;
  layout->text.assign(reinterpret_cast<const unsigned char*>(text),
                      reinterpret_cast<const unsigned char*>(text) + std::strlen(text));
  UpdateATSUIStyle();
}

void DisposeATSUIStuff() {
  if (!layout) return;
  if (layout->face) QvFreeType().FT_Done_Face(layout->face);
  delete layout;
  layout = nullptr;
}

// The pointer is borrowed: null before SetUpATSUIStuff and no longer valid after the layout is
// disposed of or replaced.
const OutlineLayout* QvOutlineLayout() { return layout; }

void GetGlyphIDsAndPositions(const OutlineLayout& l, unsigned first, unsigned count, GlyphEntry** glyphs,
                             unsigned* glyphCount) {
  // The range is cut to the text: 11 bytes with first 8 and count 10 leave 3 glyphs, and a start
  // past the end leaves none. The caller must delete[] the array even then, since at least one
  // entry is allocated.
  const unsigned end = std::min<unsigned>(first + count, unsigned(l.text.size()));
  const unsigned n = end > first ? end - first : 0;
  *glyphs = new GlyphEntry[n ? n : 1];
  *glyphCount = n;
  // Positions count from the first glyph of the range, not from the start of the text.
  float x = 0;
  for (unsigned i = 0; i < n; ++i) {
    const unsigned char c = l.text[first + i];
    (*glyphs)[i] = GlyphEntry{static_cast<uint16_t>(QvGlyphIndex(l.fontNumber, 0, c)), x, 0};
    x += float(QvCharAdvance(l.fontNumber, 0, l.points, c, true));
  }
}

void DrawQuadratics(const OutlineLayout& l, unsigned first, unsigned count, Fixed1616 x, Fixed1616 y,
                    float portHeight, GrafPtr port) {
  DrawOutlines(l, first, count, x, y, portHeight, port, Walk::kQuadratic);
}

void DrawCubics(const OutlineLayout& l, unsigned first, unsigned count, Fixed1616 x, Fixed1616 y, float portHeight,
                GrafPtr port) {
  DrawOutlines(l, first, count, x, y, portHeight, port, Walk::kCubic);
}

// Makes the port current while erasing and drawing, then restores the caller's port. The text
// starts at x 50, a quarter of the way down: y is 100 in a port 400 high.
void DrawATSUIStuff(GrafPtr port) {
  if (!port || !layout) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  const Rect bounds = port->portRect;
  EraseRect(&bounds);
  const int height = bounds.bottom - bounds.top;
  DrawQuadratics(*layout, 0, unsigned(layout->text.size()), Fixed1616(50) << 16, Fixed1616(height / 4) << 16,
                 float(height), port);
  if (gOutputCurveType && layout->face) {
    // TrueType outlines are quadratic, CFF and Type 1 cubic.
    const bool quadratic = FT_IS_SFNT(layout->face) && !FT_IS_TRICKY(layout->face) &&
                           std::strcmp(QvFreeType().FT_Get_Font_Format(layout->face), "TrueType") == 0;
    const bool cubic = std::strcmp(QvFreeType().FT_Get_Font_Format(layout->face), "CFF") == 0 ||
                       std::strcmp(QvFreeType().FT_Get_Font_Format(layout->face), "Type 1") == 0;
    std::printf("ATSUGetNativeCurveType returned %s\n",
                cubic ? "kATSCubicCurveType" : quadratic ? "kATSQuadCurveType" : "kATSOtherCurveType");
  }
  SetPort(saved);
}

int fontmain() {
  CheckAPIAvailability();
  // Font and size must be set before SetUpATSUIStuff, which reads them when it opens the face.
  // Without a window the layout is still built but nothing is drawn.
  SetATSUIStuffFont(QvFontNumber("Times"));
  SetATSUIStuffFontSize(Fixed1616(48) << 16);
  SetUpATSUIStuff("Hello World");
  if (wp) DrawATSUIStuff(GetWindowPort(wp));
  return 0;
}
