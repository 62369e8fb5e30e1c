/*
 * Finds a glyph by byte and variant in a table, falling back to variant 0, or null without either.
 */
#include "eps/Outlines.h"

const QvOutlineGlyph* QvFindOutline(const QvOutlineGlyph* table, int count, unsigned char byte,
                                    int variant) {
  const QvOutlineGlyph* plain = nullptr;
  for (int i = 0; i < count; ++i) {
    if (table[i].byte != byte) continue;
    if (table[i].variant == variant) return &table[i];
    if (table[i].variant == 0) plain = &table[i];
  }
  return plain;
}
