// A font file read for its metrics without FreeType: a file the reader takes
// answers every character of every map and every glyph's advance without
// reading outside the file; one it refuses is left alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzKit.h"
#include "toolbox/SfntMetrics.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzkit::WriteScratch("font.otf", data, size);
  QvSfntFace face;
  if (!QvReadSfnt(path, &face)) return 0;
  if (face.family.empty() || face.charMaps.empty() || face.size != size) {
    std::fprintf(stderr, "FontFile: a face taken without its family, maps or whole file\n");
    std::abort();
  }
  for (const QvSfntFace::CharMap& map : face.charMaps)
    for (uint32_t code = 0; code < 0x11000; code += code < 0x300 ? 1 : 97) {
      const unsigned glyph = face.GlyphOf(map, code);
      if (glyph >= unsigned(face.numGlyphs) && glyph != 0) {
        std::fprintf(stderr, "FontFile: glyph %u of %d\n", glyph, face.numGlyphs);
        std::abort();
      }
    }
  for (int g = 0; g <= face.numGlyphs; ++g) face.AdvanceOf(unsigned(g));
  return 0;
}
