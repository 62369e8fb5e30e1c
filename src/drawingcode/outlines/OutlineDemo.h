// A demonstration of reading glyph outlines: the text "Hello World" in Times
// at 48 points is laid out and the outline of every glyph, walked by
// FreeType's outline decomposition as quadratic curves, is stroked in red
// into a port (the main settings window's by fontmain). A second walker
// takes the outlines as cubic curves and strokes them in blue.
#pragma once

#include "toolbox/CairoLibrary.h"
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

#include "toolbox/Drawing.h"

typedef int32_t Fixed1616;  // 16.16 fixed point

// The demonstration's switches, as initialised.
extern bool gUseCG;              // stroke with Cairo (true) or the pen of the port (false)
extern bool gNewCG;              // no effect: the port's Cairo context is always used
extern bool gHaveDirectAccess;   // set by CheckAPIAvailability
extern bool gAnimateQDSegments;  // pause 10 ms after each pen segment
extern bool gFilterDegenerates;  // skip line segments of zero length
extern bool gOutputCurveType;    // print the font's native curve type
extern bool gOutputNumSegments;  // print segment counts at each closed outline
extern bool gOutputNumOps;       // print operation counts at each closed outline

// One glyph of the laid-out line: its index and origin relative to the line.
#pragma pack(push, 1)
struct GlyphEntry {
  uint16_t glyphID;
  float x;
  float y;
};
#pragma pack(pop)
constexpr uint16_t kDeletedGlyph = 0xFFFF;

// The laid-out text: the font's FreeType face at the style's size and the
// Mac Roman characters.
struct OutlineLayout {
  FT_Face face = nullptr;
  short fontNumber = 0;
  double points = 0;
  std::vector<unsigned char> text;
};

int fontmain();
void CheckAPIAvailability();
void SetATSUIStuffFont(short fontNumber);
void SetATSUIStuffFontSize(Fixed1616 size);
void UpdateATSUIStyle();
void SetUpATSUIStuff(const char* text);
void DrawATSUIStuff(GrafPtr port);
void DisposeATSUIStuff();
// The current layout (null before SetUpATSUIStuff).
const OutlineLayout* QvOutlineLayout();

// Stroke the outlines of the layout's characters first .. first + count - 1
// with the line at (x, y) (16.16 fixed, y from the top of the port).
void DrawQuadratics(const OutlineLayout& layout, unsigned first, unsigned count, Fixed1616 x, Fixed1616 y,
                    float portHeight, GrafPtr port);
void DrawCubics(const OutlineLayout& layout, unsigned first, unsigned count, Fixed1616 x, Fixed1616 y,
                float portHeight, GrafPtr port);
// A new array of the glyphs of those characters (the caller deletes it).
void GetGlyphIDsAndPositions(const OutlineLayout& layout, unsigned first, unsigned count, GlyphEntry** glyphs,
                             unsigned* glyphCount);

// The walkers, given the points of one outline in the port's coordinates.
struct QuadraticWalker {
  float originX = 0, originY = 0, height = 0;
  bool newPath = true;
  cairo_t* cr = nullptr;  // null: the port's pen
  int segments = 0, lines = 0, curves = 0;
};
struct CubicWalker {
  float originX = 0, originY = 0, height = 0;
  float currentX = 0, currentY = 0;
  cairo_t* cr = nullptr;
  int segments = 0, moves = 0, lines = 0, curves = 0;
};
void MyQuadraticNewPathProc(QuadraticWalker* w);
void MyQuadraticLineProc(QuadraticWalker* w, float x1, float y1, float x2, float y2);
void MyQuadraticCurveProc(QuadraticWalker* w, float x1, float y1, float cx, float cy, float x2, float y2);
void MyQuadraticClosePathProc(QuadraticWalker* w);
void MyCubicMoveToProc(CubicWalker* w, float x, float y);
void MyCubicLineToProc(CubicWalker* w, float x, float y);
void MyCubicCurveToProc(CubicWalker* w, float c1x, float c1y, float c2x, float c2y, float x, float y);
void MyCubicClosePathProc(CubicWalker* w);
// Walks one glyph's FreeType outline (font units of 1/64 pixel, y up) with
// the walker; points become origin + (x, -y).
void WalkQuadratic(const FT_Outline* outline, QuadraticWalker* w);
void WalkCubic(const FT_Outline* outline, CubicWalker* w);
