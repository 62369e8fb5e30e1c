// The OCR-A-style glyphs of the text above the code and the serif capitals
// of the Peacocks marks.
#include <cstring>

#include "state/Shared.h"
#include "eps/Glyphs.h"
#include "eps/EpsText.h"
#include "eps/Eps.h"

int getCharacterOut2(const char* c, int originX, int originY) {
  if (textAsFont == 1) {
    // gCtexsize counts tens of points: 10-point text has 1.0, giving 1000000 in 1/100 000 point.
    const int size = static_cast<int>(1000000 * gCtexsize);
    SetAnyEpsFontP(size, size, fontAbove, -1);
    TextPositionAccurate(originX, static_cast<int>(originY + 100000 * gBaseAdjust));
    DrawTextEPS(c, 0, 0);
    return 2910;
  }
  originY = static_cast<int>(originY + gBaseAdjust * 100000);
  // Resets the shared text size for later callers; the outline itself scales by globHeight.
  gCtexsize = gCtexsizeX;
  const QvOutlineGlyph* g =
      QvFindOutline(kOcraGlyphs, kOcraGlyphsCount, static_cast<unsigned char>(c[0]), 0);
  // A character the set lacks paints nothing, yet the advance stays 2910.
  if (g) {
    doColour(3);
    QvWriteOutline(*g, originX, originY);
  }
  return 2910;
}

// Ignores textAsFont and gBaseAdjust, so originY must already be the final baseline.
int getCharacterOutPeacock(const char* c, int originX, int originY) {
  gCtexsize = gCtexsizeX;
  const QvOutlineGlyph* g =
      QvFindOutline(kPeacockGlyphs, kPeacockGlyphsCount, static_cast<unsigned char>(c[0]), 0);
  if (g) {
    doColour(3);
    QvWriteOutline(*g, originX, originY);
  }
  return 2910;
}
