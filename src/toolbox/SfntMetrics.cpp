/*
 * Reads the metrics, names and character maps of a single font straight from its mapped file,
 * without FreeType. QvReadSfnt maps the file, locates the tables, checks them and fills a
 * QvSfntFace; whatever it does not handle makes it return false, which leaves the font to
 * FreeType. GlyphOf and AdvanceOf then work on the same bytes through the stored offsets, so they
 * need a face that QvReadSfnt filled. Copies of a face share the mapping, which goes away with the
 * last of them.
 */
#include "toolbox/SfntMetrics.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace {

// Font files larger than this are left to FreeType.
constexpr size_t kLargestFile = size_t(64) << 20;

// Font files are big-endian: the bytes 01 02 give 258. Reading byte by byte also works at odd
// addresses.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
// The cast brings back the sign: FF 38 is 65336 unsigned and -200 here.
int16_t S16(const uint8_t* p) { return int16_t(U16(p)); }
// Each byte is widened before shifting, as a top byte of 128 or more would overflow an int.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

struct Table {
  uint32_t offset = 0;
  uint32_t length = 0;
};

// The table directory of a single font; false when the file is none.
bool FindTables(const uint8_t* f, size_t size, uint32_t tags[], Table tables[], int count, bool* variable) {
  if (size < 12) return false;
  const uint16_t numTables = U16(f + 4);
  // A 12-byte header is followed by 16 bytes per table, so 10 tables need 172 bytes.
  if (12 + size_t(numTables) * 16 > size) return false;
  for (int i = 0; i < numTables; ++i) {
    const uint8_t* r = f + 12 + 16 * i;
    const uint32_t tag = U32(r), offset = U32(r + 8), length = U32(r + 12);
    if (tag == U32(reinterpret_cast<const uint8_t*>("fvar"))) *variable = true;
    for (int t = 0; t < count; ++t) {
      if (tag != tags[t]) continue;
      // Compared by subtraction because a 32-bit sum could wrap: offset 100 with length 0xFFFFFFF0
      // would add up to 84 and pass. Only the requested tables are checked; one that is absent
      // keeps length 0.
      if (offset > size || length > size - offset) return false;
      tables[t] = {offset, length};
    }
  }
  return true;
}

// A name as FreeType gives it: of the name table's records for the id, the
// English Windows one (else the first Windows one), an English or Roman
// Macintosh one, or a Unicode one; every character outside printable ASCII
// becomes '?'. Empty when there is none.
std::string NameOf(const uint8_t* f, const Table& name, uint16_t id) {
  if (name.length < 6) return std::string();
  const uint8_t* t = f + name.offset;
  const uint16_t count = U16(t + 2), storage = U16(t + 4);
  // The 12-byte records must lie wholly within the table before the loop reads them.
  if (6 + size_t(count) * 12 > name.length || storage > name.length) return std::string();
  int win = -1, appleEnglish = -1, appleRoman = -1, unicode = -1;
  bool english = false;
  for (int n = 0; n < count; ++n) {
    const uint8_t* r = t + 6 + 12 * n;
    const uint16_t platform = U16(r), encoding = U16(r + 2), language = U16(r + 4), nameId = U16(r + 6);
    const uint16_t length = U16(r + 8), offset = U16(r + 10);
    if (nameId != id || length == 0) continue;
    if (size_t(storage) + offset + length > name.length) continue;  // FreeType drops it
    switch (platform) {
      case 0:
      case 2: unicode = n; break;
      case 1:
        if (language == 0) appleEnglish = n;
        else if (encoding == 0) appleRoman = n;
        break;
      case 3:
        // The first Windows record is taken, and a later one replaces it only if it is English, so
        // the last English one wins. The low ten bits are the language without its region: 0x409
        // gives 9, German 0x407 gives 7.
        if ((win == -1 || (language & 0x3FF) == 0x009) && (encoding == 0 || encoding == 1 || encoding == 10)) {
          english = (language & 0x3FF) == 0x009;
          win = n;
        }
        break;
      default: break;
    }
  }
  const int apple = appleEnglish >= 0 ? appleEnglish : appleRoman;
  int chosen = -1;
  bool wide = true;
  // A Windows name that is not English gives way to a Macintosh one if there is any.
  if (win >= 0 && !(apple >= 0 && !english)) {
    chosen = win;
  } else if (apple >= 0) {
    chosen = apple;
    wide = false;
  } else {
    chosen = unicode;
  }
  if (chosen < 0) return std::string();
  const uint8_t* r = t + 6 + 12 * chosen;
  // The loop above has already checked that this record's text lies within the table.
  const uint8_t* s = t + storage + U16(r + 10);
  const size_t length = U16(r + 8);
  std::string out;
  // Two-byte text advances by pairs and drops an odd last byte, so a length of 5 gives two
  // characters. A character stored as a surrogate pair becomes two question marks.
  for (size_t i = 0; wide ? i + 1 < length : i < length; i += wide ? 2 : 1) {
    const unsigned code = wide ? U16(s + i) : s[i];
    if (code == 0) break;
    out += (code < 32 || code > 127) ? '?' : char(code);
  }
  return out;
}

// The first of the names that the font has.
std::string FirstName(const uint8_t* f, const Table& name, std::initializer_list<uint16_t> ids) {
  // A name that comes out empty counts as missing, so the next id is tried.
  for (const uint16_t id : ids) {
    std::string s = NameOf(f, name, id);
    if (!s.empty()) return s;
  }
  return std::string();
}

// A subtable of a format the lookups below read, whole within the file.
bool Readable(const uint8_t* f, size_t size, uint32_t at, uint16_t format) {
  if (at > size || size - at < 8) return false;
  switch (format) {
    case 0: return size - at >= 6 + 256;
    case 4: {
      // Four arrays of segX2 bytes follow 14 bytes of header, with 2 bytes of padding between the
      // first two. Three segments make segX2 6 and need 40 bytes. GlyphOf walks these arrays
      // relying on this check.
      const uint32_t length = U16(f + at + 2);
      const uint32_t segX2 = U16(f + at + 6);
      return length <= size - at && segX2 % 2 == 0 && 16 + 4 * size_t(segX2) <= length;
    }
    case 6: {
      if (size - at < 10) return false;
      return 10 + 2 * size_t(U16(f + at + 8)) <= size - at;
    }
    case 12: {
      if (size - at < 16) return false;
      const uint32_t length = U32(f + at + 4), groups = U32(f + at + 12);
      return length <= size - at && groups <= (length - 16) / 12;
    }
    case 14: return true;  // variation sequences: FreeType maps no character through them
    default: return false;
  }
}

}  // namespace

unsigned QvSfntFace::GlyphOf(const CharMap& map, uint32_t code) const {
  const uint8_t* t = bytes.get() + map.offset;
  unsigned glyph = 0;
  switch (map.format) {
    case 0:
      if (code < 256) glyph = t[6 + code];
      break;
    case 4: {
      const uint32_t segX2 = U16(t + 6), length = U16(t + 2);
      if (code > 0xFFFF) break;
      const uint8_t* ends = t + 14;
      // The 2 skips the padding between the end codes and the start codes.
      const uint8_t* starts = ends + segX2 + 2;
      const uint8_t* deltas = starts + segX2;
      const uint8_t* ranges = deltas + segX2;
      // s counts bytes and indexes all four arrays alike. Segments are sorted by end code, so the
      // first one ending at or after the code is the only candidate; if it starts later, the code
      // has no glyph.
      for (uint32_t s = 0; s < segX2; s += 2) {
        if (code > U16(ends + s)) continue;
        const uint16_t start = U16(starts + s);
        if (code < start) break;
        const uint16_t delta = U16(deltas + s), range = U16(ranges + s);
        if (range == 0) {
          // The sum wraps at 65536, which lets delta act as a negative number: code 65 with delta
          // 65508 gives glyph 37.
          glyph = (code + delta) & 0xFFFF;
        } else {
          // range is counted in bytes from its own place in the array. With that place at byte 40,
          // range 8, start 32 and code 35, the glyph is at 40 + 8 + 6 = 54. Past the subtable's
          // end the glyph stays 0.
          const size_t at = size_t(ranges + s - t) + range + 2 * (code - start);
          if (at + 2 > length) break;
          glyph = U16(t + at);
          // A stored 0 means no glyph and must not have delta added.
          if (glyph) glyph = (glyph + delta) & 0xFFFF;
        }
        break;
      }
      break;
    }
    case 6: {
      const uint32_t first = U16(t + 6), count = U16(t + 8);
      // Testing code >= first beforehand keeps the unsigned subtraction from wrapping.
      if (code >= first && code - first < count) glyph = U16(t + 10 + 2 * (code - first));
      break;
    }
    case 12: {
      const uint32_t groups = U32(t + 12);
      for (uint32_t g = 0; g < groups; ++g) {
        const uint8_t* r = t + 16 + 12 * g;
        const uint32_t start = U32(r), end = U32(r + 4);
        // Groups are sorted, so one starting past the code ends the search.
        if (code < start) break;
        if (code <= end) {
          // A group starting at 0x1F600 with glyph 500 maps 0x1F603 to 503.
          glyph = U32(r + 8) + (code - start);
          break;
        }
      }
      break;
    }
    default: break;
  }
  // A glyph number the font does not have becomes 0, the missing glyph.
  return glyph < unsigned(numGlyphs) ? glyph : 0;
}

int QvSfntFace::AdvanceOf(unsigned glyph) const {
  if (glyph >= unsigned(numGlyphs) || numberOfHMetrics == 0) return 0;
  // Glyphs past the last full entry share its advance, as in fixed-width fonts: with 3 entries,
  // glyph 10 uses entry 2, at byte 8 of the table.
  const unsigned entry = glyph < numberOfHMetrics ? glyph : numberOfHMetrics - 1u;
  if (size_t(entry) * 4 + 2 > hmtxLength) return 0;
  return U16(bytes.get() + hmtxOffset + 4 * entry);
}

// out is written only when everything has passed; on false it is as the caller left it.
bool QvReadSfnt(const std::string& path, QvSfntFace* out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  void* map = MAP_FAILED;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && size_t(st.st_size) <= kLargestFile)
    map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping outlives the descriptor, so it can be closed at once on every path.
  close(fd);
  if (map == MAP_FAILED) return false;
  const size_t size = size_t(st.st_size);
  QvSfntFace face;
  // From here on every return unmaps the file through this pointer. The size is captured because
  // munmap needs it.
  face.bytes = std::shared_ptr<const uint8_t>(static_cast<const uint8_t*>(map),
                                             [size](const uint8_t* p) { munmap(const_cast<uint8_t*>(p), size); });
  face.size = size;
  const uint8_t* f = face.bytes.get();

  // OpenType with CFF outlines, or TrueType; not a collection.
  if (size < 12) return false;
  const uint32_t version = U32(f);
  enum { kHead, kHhea, kHmtx, kMaxp, kCmap, kName, kOs2, kGlyf, kCff, kCount };
  uint32_t tags[kCount];
  const char* names[kCount] = {"head", "hhea", "hmtx", "maxp", "cmap", "name", "OS/2", "glyf", "CFF "};
  // The tags are read with the same U32 as the file's, so they compare equal whatever the
  // machine's byte order.
  for (int i = 0; i < kCount; ++i) tags[i] = U32(reinterpret_cast<const uint8_t*>(names[i]));
  Table t[kCount];
  bool variable = false;
  if (!FindTables(f, size, tags, t, kCount, &variable) || variable) return false;
  for (int i : {kHead, kHhea, kHmtx, kMaxp, kCmap, kName})
    if (t[i].length == 0) return false;
  if (version == U32(reinterpret_cast<const uint8_t*>("OTTO")) && t[kCff].length > 0)
    face.format = "CFF";
  else if ((version == 0x00010000 || version == U32(reinterpret_cast<const uint8_t*>("true"))) && t[kGlyf].length > 0)
    face.format = "TrueType";
  else
    return false;
  // These lengths cover every fixed field read from the tables below, such as the two bytes at 34
  // in hhea.
  if (t[kHead].length < 54 || t[kHhea].length < 36 || t[kMaxp].length < 6 || t[kCmap].length < 4) return false;

  const uint8_t* head = f + t[kHead].offset;
  const uint8_t* hhea = f + t[kHhea].offset;
  face.unitsPerEm = U16(head + 18);
  face.numGlyphs = U16(f + t[kMaxp].offset + 4);
  face.numberOfHMetrics = U16(hhea + 34);
  face.hmtxOffset = t[kHmtx].offset;
  face.hmtxLength = t[kHmtx].length;
  face.maxAdvance = U16(hhea + 10);
  face.ascender = S16(hhea + 4);
  face.descender = S16(hhea + 6);
  // The descender is normally negative, so subtracting adds it: 1900, -500 and a line gap of 67
  // give 2467.
  face.height = face.ascender - face.descender + S16(hhea + 8);

  uint16_t fsSelection = 0;
  if (t[kOs2].length >= 78) {
    const uint8_t* os2 = f + t[kOs2].offset;
    face.hasOs2 = true;
    face.weightClass = U16(os2 + 4);
    face.widthClass = U16(os2 + 6);
    fsSelection = U16(os2 + 62);
    // OS/2 values step in only when hhea gives neither ascender nor descender: first the
    // typographic ones, then the Windows ones, whose descent is stored as a positive number and so
    // is negated.
    if (face.ascender == 0 && face.descender == 0) {
      const int16_t typoAscender = S16(os2 + 68), typoDescender = S16(os2 + 70);
      if (typoAscender || typoDescender) {
        face.ascender = typoAscender;
        face.descender = typoDescender;
        face.height = typoAscender - typoDescender + S16(os2 + 72);
      } else {
        face.ascender = int16_t(U16(os2 + 74));
        face.descender = -int16_t(U16(os2 + 76));
        face.height = face.ascender - face.descender;
      }
    }
    face.italic = (fsSelection & 512) || (fsSelection & 1);
    face.bold = fsSelection & 32;
  } else if (t[kOs2].length > 0) {
    return false;  // a short OS/2 table: left to FreeType
  } else {
    const uint16_t macStyle = U16(head + 44);
    face.bold = macStyle & 1;
    face.italic = macStyle & 2;
  }

  // The family and style names, in FreeType's order of preference (WWS
  // names first unless the font says it is WWS-only).
  if (face.hasOs2 && (fsSelection & 256)) {
    face.family = FirstName(f, t[kName], {16, 1});
    face.style = FirstName(f, t[kName], {17, 2});
  } else {
    face.family = FirstName(f, t[kName], {21, 16, 1});
    face.style = FirstName(f, t[kName], {22, 17, 2});
  }
  // A family name is required; style and PostScript name may stay empty.
  if (face.family.empty()) return false;
  face.postScriptName = FirstName(f, t[kName], {6});

  const uint8_t* cmap = f + t[kCmap].offset;
  const uint16_t subtables = U16(cmap + 2);
  if (4 + size_t(subtables) * 8 > t[kCmap].length) return false;
  for (int i = 0; i < subtables; ++i) {
    const uint8_t* r = cmap + 4 + 8 * i;
    const uint16_t platform = U16(r), encoding = U16(r + 2);
    const uint32_t offset = U32(r + 4);
    if (offset >= t[kCmap].length) return false;
    QvSfntFace::CharMap m;
    // The record counts from the start of cmap; GlyphOf needs the offset from the start of the
    // file.
    m.offset = t[kCmap].offset + offset;
    m.format = U16(f + m.offset);
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
      m.encoding = QvSfntFace::kUnicode;
    else if (platform == 1 && encoding == 0)
      m.encoding = QvSfntFace::kAppleRoman;
    else
      continue;  // not looked at by the measuring
    // One unreadable map among those wanted refuses the whole font instead of being left out.
    if (!Readable(f, size, m.offset, m.format)) return false;
    face.charMaps.push_back(m);
  }
  // Without a Unicode map FreeType makes one of a CFF font's glyph names.
  bool unicode = false;
  for (const QvSfntFace::CharMap& m : face.charMaps) unicode = unicode || m.encoding == QvSfntFace::kUnicode;
  if (!unicode) return false;
  *out = std::move(face);
  return true;
}
