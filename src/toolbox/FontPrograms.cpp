/*
 * Cuts a font file down to the glyphs a document shows and gathers the names and figures a PDF
 * needs with it. A request first looks among the finished programs; on a miss the file is opened
 * in both FreeType and HarfBuzz, subset by HarfBuzz and measured by FreeType. Opened fonts sit in
 * a separate map for the whole run, so emptying the finished programs reopens no file. Both maps
 * record failures too.
 */
#include "toolbox/FontPrograms.h"

#include <cstring>
#include <map>
#include <memory>

#include "toolbox/Fonts.h"
#include "toolbox/FreeTypeLibrary.h"
#include "toolbox/HarfBuzzLibrary.h"

namespace {

// A font file as both readers have it, opened once for the run.
struct OpenFont {
  // Null marks a file that could not be used; it is set only once both readers have the file.
  FT_Face ft = nullptr;
  hb_face_t* hb = nullptr;
  bool cff = false;
};

FT_Library FreeType() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return QvFreeTypeAvailable() && QvFreeType().FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

OpenFont* Open(const std::string& path, const QvHarfBuzzFunctions& hb) {
  // Kept open for the whole run (never destroyed, so still reachable at exit).
  static auto& fonts = *new std::map<std::string, OpenFont>;
  auto it = fonts.find(path);
  if (it != fonts.end()) return it->second.ft ? &it->second : nullptr;
  // The entry is made before the file is opened, so a failure leaves a null ft behind and later
  // calls give up at once. Map nodes do not move, so the returned pointer stays valid.
  OpenFont& font = fonts[path];
  FT_Face ft = nullptr;
  if (!FreeType() || QvFreeType().FT_New_Face(FreeType(), path.c_str(), 0, &ft) != 0) return nullptr;
  const char* format = QvFreeType().FT_Get_Font_Format(ft);
  // FreeType reports CFF for a bare CFF file too; the sfnt wrapper is required because Make takes
  // the 'CFF ' table out of it.
  const bool cff = format && std::strcmp(format, "CFF") == 0 && FT_IS_SFNT(ft);
  const bool trueType = format && std::strcmp(format, "TrueType") == 0;
  hb_blob_t* blob = (cff || trueType) ? hb.hb_blob_create_from_file_or_fail(path.c_str()) : nullptr;
  if (!blob) {
    QvFreeType().FT_Done_Face(ft);
    return nullptr;
  }
  font.hb = hb.hb_face_create(blob, 0);
  // The face keeps its own reference to the blob, so only this one is given up.
  hb.hb_blob_destroy(blob);
  font.ft = ft;
  font.cff = cff;
  return &font;
}

void Metrics(FT_Face f, QvFontProgram* out) {
  // Font units become thousandths of the em: at 2048 units per em, 1024 becomes 500.
  const double k = 1000.0 / (f->units_per_EM ? f->units_per_EM : 1000);
  out->bbox[0] = f->bbox.xMin * k;
  out->bbox[1] = f->bbox.yMin * k;
  out->bbox[2] = f->bbox.xMax * k;
  out->bbox[3] = f->bbox.yMax * k;
  out->ascent = f->ascender * k;
  out->descent = f->descender * k;
  const auto* os2 = static_cast<const TT_OS2*>(QvFreeType().FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  // sCapHeight exists only from OS/2 version 2 on; without a usable value the ascent stands in.
  out->capHeight = os2 && os2->version >= 2 && os2->sCapHeight > 0 ? os2->sCapHeight * k : out->ascent;
  const auto* post = static_cast<const TT_Postscript*>(QvFreeType().FT_Get_Sfnt_Table(f, FT_SFNT_POST));
  // The angle is 16.16 fixed point: -786432 is -12 degrees.
  out->italicAngle = post ? post->italicAngle / 65536.0 : 0;
  out->fixedPitch = FT_IS_FIXED_WIDTH(f);
  const char* name = QvFreeType().FT_Get_Postscript_Name(f);
  out->postScriptName = name ? name : "";
}

bool Make(short familyID, Style face, const std::array<bool, 256>& used, QvFontProgram* out) {
  const QvHarfBuzzFunctions* hb = QvHarfBuzz();
  const std::string path = QvFontFile(familyID, face);
  if (!hb || path.empty()) return false;
  OpenFont* font = Open(path, *hb);
  if (!font) return false;
  hb_subset_input_t* input = hb->hb_subset_input_create_or_fail();
  if (!input) return false;
  // A PDF draws glyphs and measures nothing: the layout tables, the costliest
  // to cut down, are left out.
  hb_set_t* dropped = hb->hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "morx", "mort", "kerx", "DSIG",
                          "hdmx", "LTSH", "VDMX", "vhea", "vmtx", "VORG", "meta", "STAT", "fvar", "gvar", "avar"})
    hb->hb_set_add(dropped, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
  hb_set_t* glyphs = hb->hb_subset_input_glyph_set(input);
  hb_set_t* unicodes = hb->hb_subset_input_unicode_set(input);
  hb->hb_set_add(glyphs, 0);
  for (int b = 0; b < 256; ++b) {
    if (!used[size_t(b)]) continue;
    const unsigned gid = QvGlyphIndex(familyID, face, static_cast<unsigned char>(b));
    // Asking by glyph number keeps the very glyph QvGlyphIndex gives, even where a byte-coded font
    // has it under another character.
    hb->hb_set_add(glyphs, gid);
    hb->hb_set_add(unicodes, MacRomanToUnicode(static_cast<unsigned char>(b)));
    if (font->cff) {
      char name[128] = "";
      if (QvFreeType().FT_Get_Glyph_Name(font->ft, gid, name, sizeof name) != 0 || !name[0]) std::strcpy(name, ".notdef");
      out->glyphNames[size_t(b)] = name;
    }
  }
  hb_face_t* subset = hb->hb_subset_or_fail(font->hb, input);
  hb->hb_subset_input_destroy(input);
  if (!subset) return false;
  hb_blob_t* blob = font->cff ? hb->hb_face_reference_table(subset, HB_TAG('C', 'F', 'F', ' '))
                              : hb->hb_face_reference_blob(subset);
  unsigned length = 0;
  const char* data = hb->hb_blob_get_data(blob, &length);
  // The bytes belong to the blob, so they are copied before it is released.
  if (data && length > 0) out->program.assign(data, length);
  hb->hb_blob_destroy(blob);
  hb->hb_face_destroy(subset);
  if (out->program.empty()) return false;
  out->kind = font->cff ? QvFontProgram::kCff : QvFontProgram::kTrueType;
  Metrics(font->ft, out);
  return true;
}

}  // namespace

bool QvFontProgramFor(short familyID, Style face, const std::array<bool, 256>& used, QvFontProgram* out) {
  // A batch shows the same few glyphs again and again: each program is cut once.
  constexpr size_t kKept = 64;
  static std::map<std::string, std::shared_ptr<const QvFontProgram>> made;
  // The key is the path, a newline and 256 marks, so a different set of bytes is a different
  // program.
  std::string key = QvFontFile(familyID, face) + '\n';
  for (int b = 0; b < 256; ++b) key += used[size_t(b)] ? '1' : '0';
  auto it = made.find(key);
  if (it == made.end()) {
    auto program = std::make_shared<QvFontProgram>();
    if (!Make(familyID, face, used, program.get())) program.reset();
    // At 64 entries the whole map is emptied before the next goes in.
    if (made.size() >= kKept) made.clear();
    it = made.emplace(key, std::move(program)).first;
  }
  if (!it->second) return false;
  *out = *it->second;
  return true;
}
