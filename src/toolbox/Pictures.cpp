// Pictures: recording drawing as PICT version 2 opcodes, playing them back
// scaled into any rectangle, and PICT files.
//
// A picture's handle holds the picture data as it stands in a PICT file after
// the 512-byte header: picSize (the low 16 bits of the data's size), picFrame,
// the version opcode 0x0011 0x02FF, the header opcode 0x0C00 (extended
// version 2: the resolution and the source rectangle the drawing's
// coordinates are in, from OpenPicture 72 dpi and the frame itself), the
// drawing opcodes, each word-aligned, and the end opcode 0x00FF. The
// recorder writes a state opcode only when that state changed since the last
// drawing opcode, starting from the state DrawPicture sets up before
// playing: pen 1x1 patCopy black, white background pattern, black on white,
// font 0, size 0, plain face, srcOr text, fractional widths off, clipped to
// the frame (a picture draws inside its frame: a clip is recorded as it lies
// inside it).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "toolbox/CommentReader.h"
#include "toolbox/Fonts.h"
#include "toolbox/Handles.h"
#include "toolbox/DrawingInternal.h"
#include "toolbox/WidgetDraw.h"

using namespace qd;

namespace {

// The shape opcodes (opRect to opPoly) are bases: the recorder adds the Verb's number, 0 to 4, and
// Player::Op splits it off again with op & 7. The "same" opcode of a shape lies 8 above its base,
// so 0x0038 + verb repeats 0x0030 + verb on the last rectangle.
enum : uint16_t {
  opNOP = 0x0000, opClip = 0x0001, opBkPat = 0x0002, opTxFont = 0x0003, opTxFace = 0x0004, opTxMode = 0x0005,
  opPnSize = 0x0007, opPnMode = 0x0008, opPnPat = 0x0009, opFillPat = 0x000A, opOvSize = 0x000B,
  opTxSize = 0x000D, opTxRatio = 0x0010, opVersion = 0x0011, opRGBFgCol = 0x001A, opRGBBkCol = 0x001B,
  opDefHilite = 0x001E, opLine = 0x0020, opLineFrom = 0x0021, opShortLine = 0x0022, opShortLineFrom = 0x0023,
  opLongText = 0x0028, opDHText = 0x0029, opDVText = 0x002A, opDHDVText = 0x002B, opFontName = 0x002C,
  opGlyphState = 0x002E, opRect = 0x0030, opSameRect = 0x0038, opRRect = 0x0040, opSameRRect = 0x0048,
  opOval = 0x0050, opSameOval = 0x0058, opArc = 0x0060, opSameArc = 0x0068, opPoly = 0x0070,
  opDirectBitsRect = 0x009A, opDirectBitsRgn = 0x009B, opShortComment = 0x00A0, opLongComment = 0x00A1,
  opEndPic = 0x00FF, opHeader = 0x0C00,
};

// Stands for "no clip" where a port has no clip region.
const Rect kWideOpen{-32767, -32767, 32767, 32767};
// The most pixels one recorded pixel map may have (32 MB as a world).
constexpr long kMaxPixels = 8L * 1024 * 1024;
const Pattern kBlackPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const Pattern kWhitePat{{0, 0, 0, 0, 0, 0, 0, 0}};

bool SamePattern(const Pattern& a, const Pattern& b) { return std::memcmp(a.pat, b.pat, 8) == 0; }
bool SameColor(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
// Compares the lists entry by entry: the same area cut into other rectangles counts as different,
// which costs at most a repeated clip opcode.
bool SameRects(const RectList& a, const RectList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!EqualRect(&a[i], &b[i])) return false;
  return true;
}

// ---- Picture handles ----
// A picture is a relocatable block holding its data. The pictures being
// recorded map to their recorders, so that killing one ends its recording.
std::unordered_map<PicHandle, QvPictureRecorder*>& Recording() {
  // A local static, so the map exists from its first use on, whatever the start-up order. It does
  // not own the recorders: they belong to the picSave of their port, and the one who deletes a
  // recorder has to take its entry out first.
  static std::unordered_map<PicHandle, QvPictureRecorder*> recording;
  return recording;
}

// The block starts with size 0 and stays so while recording; PictureData therefore refuses the
// picture until ClosePicture has stored its data.
PicHandle NewPictureHandle() { return reinterpret_cast<PicHandle>(NewHandle(0)); }

// Replaces the whole contents of the block. *block is read only after SetHandleSize, since
// resizing may move the block. Size 0 with null data empties the picture and leaves the handle
// valid.
bool SetPictureData(PicHandle h, const uint8_t* data, size_t size) {
  Handle block = reinterpret_cast<Handle>(h);
  SetHandleSize(block, Size(size));
  if (MemError() != noErr) return false;
  if (size) std::memcpy(*block, data, size);
  return true;
}

// The data of a picture handle; false for an empty or unknown handle.
bool PictureData(PicHandle h, const uint8_t** data, size_t* size) {
  // The pointer given out leads into the relocatable block itself: it holds until the block is
  // resized or disposed of, so callers use it at once or copy.
  if (!h) return false;
  Size n = GetHandleSize(reinterpret_cast<Handle>(h));
  if (n <= 0 || !*h) return false;
  *data = reinterpret_cast<const uint8_t*>(*h);
  *size = size_t(n);
  return true;
}

// ---- Big-endian writing ----
struct Writer {
  // A Writer keeps no position of its own: it appends to the vector it refers to, so several
  // Writers, EncodeRegion and plain inserts can take turns on the same data. It does not check the
  // size limit; the recording code calls Room before it writes.
  std::vector<uint8_t>& d;
  void B(int v) { d.push_back(uint8_t(v & 0xFF)); }
  // Room for n more bytes at the end; where they go.
  uint8_t* More(size_t n) {
    // The pointer holds only until the vector next grows.
    d.resize(d.size() + n);
    return d.data() + d.size() - n;
  }
  // High byte first; negative values go out as two's complement, so -2 becomes FF FE.
  static void Put(uint8_t* at, int v) {
    at[0] = uint8_t((v >> 8) & 0xFF);
    at[1] = uint8_t(v & 0xFF);
  }
  void W(int v) { Put(More(2), v); }
  void L(long v) { W(int((v >> 16) & 0xFFFF)); W(int(v & 0xFFFF)); }
  void R(const Rect& r) {
    uint8_t* at = More(8);
    Put(at, r.top);
    Put(at + 2, r.left);
    Put(at + 4, r.bottom);
    Put(at + 6, r.right);
  }
  // Vertical before horizontal, the order Player::ReadPoint expects.
  void P(Point p) { W(p.v); W(p.h); }
  void C(const RGBColor& c) { W(c.red); W(c.green); W(c.blue); }
  void Pat(const Pattern& p) { for (uint8_t b : p.pat) B(b); }
  // Goes by the length of the vector, so the vector has to start at an even offset of the picture.
  // The size words written before do not count this byte; Player::Run skips it by rounding its
  // position up.
  void Align() { if (d.size() % 2) B(0); }
};

// PackBits: runs of 2..128 equal bytes as (1 - n, byte), literals as (n - 1, bytes).
void PackBits(const uint8_t* src, size_t n, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && src[i + run] == src[i]) ++run;
    // A pair is packed as a run only when it ends the data; elsewhere it goes into the literal,
    // which it would otherwise cut in two. Example: 5 5 5 7 8 becomes FE 05 (a run of 3) and 01 07
    // 08 (a literal of 2).
    if (run >= 3 || (run == 2 && i + 2 == n)) {
      // 257 - run is 1 - run as a byte: 3 gives 0xFE, 128 gives 0x81. The value 0x80, which
      // UnpackBits skips, cannot arise.
      out.push_back(uint8_t(257 - run));
      out.push_back(src[i]);
      i += run;
      continue;
    }
    size_t start = i, lit = 0;
    while (i < n && lit < 128) {
      // Stops the literal where a run of three starts. This cannot happen on the first pass,
      // because the run test above would have taken those bytes, so lit is at least 1 and the
      // outer loop moves on.
      if (i + 2 < n && src[i] == src[i + 1] && src[i] == src[i + 2]) break;
      ++i;
      ++lit;
    }
    out.push_back(uint8_t(lit - 1));
    out.insert(out.end(), src + start, src + start + lit);
  }
}

// Succeeds when exactly want bytes came out. Input that ends early fails, and so does a run or
// literal that would pass the end of dst; input left over after the last byte is ignored.
bool UnpackBits(const uint8_t* src, size_t n, uint8_t* dst, size_t want) {
  size_t i = 0, o = 0;
  while (o < want) {
    if (i >= n) return false;
    // The sign tells the two kinds apart: 0..127 is a literal of c + 1 bytes, -1..-127 a run of 1
    // - c, so 0xFE (-2) repeats the next byte 3 times. -128 falls through both branches and yields
    // nothing.
    int c = int8_t(src[i++]);
    if (c >= 0) {
      size_t lit = size_t(c) + 1;
      if (i + lit > n || o + lit > want) return false;
      std::memcpy(dst + o, src + i, lit);
      i += lit;
      o += lit;
    } else if (c != -128) {
      size_t run = size_t(1 - c);
      if (i >= n || o + run > want) return false;
      std::memset(dst + o, src[i++], run);
      o += run;
    }
  }
  return true;
}

}  // namespace

// ---- The recorder ----

struct QvPictureRecorder {
  // Null once KillPicture has disposed of the picture during recording; the recorder then lives on
  // without a place to store its data.
  PicHandle handle = nullptr;
  Rect frame{};  // in the drawing's coordinates
  // The picture from its first byte on, header included, so offsets in it are offsets in the
  // finished picture. ClosePicture copies it into the handle.
  std::vector<uint8_t> data;
  // Once set it stays set: Recorder() then returns null, Room() refuses, and ClosePicture leaves
  // an empty picture with memFullErr.
  bool failed = false;
  // The state as the picture has it so far.
  RectList clip = RectListOf(kWideOpen);
  // The port's clip that `clip` was last worked out from: drawing on under
  // the same clip (every bar of a code) does not intersect it again.
  RectList clipFrom;
  // False until the first SyncClip, so that the empty clipFrom of a new recorder is not taken for
  // a port whose clip is empty.
  bool clipKnown = false;
  // These defaults have to agree with what DrawPicture and Player start from. If one side changed
  // alone, a state equal to the recorder's default would not be written and would play back
  // differently.
  Point pnSize{1, 1};
  short pnMode = patCopy;
  Pattern pnPat = kBlackPat, bkPat = kWhitePat, fillPat = kBlackPat;
  RGBColor fg{0, 0, 0}, bg{0xFFFF, 0xFFFF, 0xFFFF};
  short txFont = 0, txSize = 0, txMode = srcOr;
  Style txFace = normal;
  bool fract = false;
  Point ovSize{0, 0};
  Point numer{1, 1}, denom{1, 1};
  // Font numbers whose name is already in the picture; the name has to come before the first
  // opTxFont that uses the number, and once is enough.
  std::vector<short> namedFonts;

  // Room for n more bytes; a picture that would grow past the limit fails.
  bool Room(size_t n) {
    // Checks only; the caller appends the bytes itself. The n passed counts opcode, operands and
    // pad byte, for instance 10 for a rectangle: 2 for the opcode and 8 for the coordinates.
    if (failed) return false;
    if (data.size() + n + 2 > size_t(kQvMaxPictureBytes)) {
      failed = true;
      // Swapping with an empty vector gives the memory back at once, which clear() would not.
      std::vector<uint8_t>().swap(data);
      return false;
    }
    return true;
  }
};

namespace {

QvPictureRecorder* Recorder(GrafPtr port) {
  // Null for a port that is not recording and for a recording that failed, so the Rec functions do
  // nothing in both cases.
  if (!port || !port->picSave || port->picSave->failed) return nullptr;
  return port->picSave;
}

// The port's clip inside the picture's frame, where the picture draws.
void SyncClip(QvPictureRecorder* r, GrafPtr port) {
  static const RectList kOpen = RectListOf(kWideOpen);
  const RectList& from = port->clipRgn && *port->clipRgn ? (*port->clipRgn)->rects : kOpen;
  if (r->clipKnown && SameRects(from, r->clipFrom)) return;
  // The port's clip may change only outside the frame; the part inside then stays the same and no
  // opcode is written, though clipFrom below still takes the new clip.
  RectList clip = Combine(from, RectListOf(r->frame), RgnOp::Sect);
  if (!SameRects(clip, r->clip)) {
    size_t n = EncodedRegionSize(clip);
    // On failure clipFrom and clip keep their old values, so they do not claim something the data
    // does not hold.
    if (!r->Room(2 + n)) return;
    Writer w{r->data};
    w.W(opClip);
    EncodeRegion(clip, r->data);
    r->clip = std::move(clip);
  }
  r->clipFrom = from;
  r->clipKnown = true;
}

// The copy in the recorder changes only together with the opcode written for it. This is the rule
// in all the Sync functions: what the recorder remembers is what a player knows at this point of
// the data.
void SyncColors(QvPictureRecorder* r, GrafPtr port) {
  Writer w{r->data};
  if (!SameColor(port->rgbFgColor, r->fg) && r->Room(8)) {
    w.W(opRGBFgCol);
    w.C(port->rgbFgColor);
    r->fg = port->rgbFgColor;
  }
  if (!SameColor(port->rgbBkColor, r->bg) && r->Room(8)) {
    w.W(opRGBBkCol);
    w.C(port->rgbBkColor);
    r->bg = port->rgbBkColor;
  }
}

void SyncPen(QvPictureRecorder* r, GrafPtr port) {
  Writer w{r->data};
  if ((port->pnSize.h != r->pnSize.h || port->pnSize.v != r->pnSize.v) && r->Room(6)) {
    w.W(opPnSize);
    w.P(port->pnSize);
    r->pnSize = port->pnSize;
  }
  if (port->pnMode != r->pnMode && r->Room(4)) {
    w.W(opPnMode);
    w.W(port->pnMode);
    r->pnMode = port->pnMode;
  }
  if (!SamePattern(port->pnPat, r->pnPat) && r->Room(10)) {
    w.W(opPnPat);
    w.Pat(port->pnPat);
    r->pnPat = port->pnPat;
  }
}

// Writes the state a drawing verb depends on; false when the picture failed.
bool Prepare(QvPictureRecorder* r, GrafPtr port, Verb verb, const Pattern* fill) {
  // Writes only what the verb uses: the pen for frame and paint, the background pattern for erase,
  // the fill pattern for fill, and for invert nothing beyond clip and colours. A pattern changed
  // but not used therefore leaves no trace in the picture.
  SyncClip(r, port);
  SyncColors(r, port);
  Writer w{r->data};
  if (verb == kFrame || verb == kPaint) SyncPen(r, port);
  if (verb == kErase && !SamePattern(port->bkPat, r->bkPat) && r->Room(10)) {
    w.W(opBkPat);
    w.Pat(port->bkPat);
    r->bkPat = port->bkPat;
  }
  if (verb == kFill) {
    // A fill without a pattern is recorded as black.
    Pattern p = fill ? *fill : kBlackPat;
    if (!SamePattern(p, r->fillPat) && r->Room(10)) {
      w.W(opFillPat);
      w.Pat(p);
      r->fillPat = p;
    }
  }
  return !r->failed;
}

void PutShape(QvPictureRecorder* r, int opcode, const Rect& rect) {
  // The 10 bytes are the opcode and four coordinates. The opcode comes in with the verb already
  // added.
  if (!r->Room(10)) return;
  Writer w{r->data};
  w.W(opcode);
  w.R(rect);
}

}  // namespace

namespace qd {

void RecLine(GrafPtr port, Point from, Point to) {
  QvPictureRecorder* r = Recorder(port);
  // Both ends are written out, so the line does not depend on where the last one ended. kFrame is
  // passed because a line is drawn with the pen and needs its size, mode and pattern in the data.
  if (!r || !Prepare(r, port, kFrame, nullptr) || !r->Room(10)) return;
  Writer w{r->data};
  w.W(opLine);
  w.P(from);
  w.P(to);
}

void RecRect(GrafPtr port, Verb verb, const Rect& rect, const Pattern* fill) {
  QvPictureRecorder* r = Recorder(port);
  if (r && Prepare(r, port, verb, fill)) PutShape(r, opRect + int(verb), rect);
}

void RecOval(GrafPtr port, Verb verb, const Rect& rect, const Pattern* fill) {
  QvPictureRecorder* r = Recorder(port);
  if (r && Prepare(r, port, verb, fill)) PutShape(r, opOval + int(verb), rect);
}

void RecRRect(GrafPtr port, Verb verb, const Rect& rect, short ow, short oh, const Pattern* fill) {
  QvPictureRecorder* r = Recorder(port);
  if (!r || !Prepare(r, port, verb, fill)) return;
  // The oval size is a state of its own, written only before rounded rectangles and only when it
  // changes. Point takes the vertical part first, hence oh before ow.
  if ((r->ovSize.h != ow || r->ovSize.v != oh) && r->Room(6)) {
    Writer w{r->data};
    w.W(opOvSize);
    w.P(Point{oh, ow});
    r->ovSize = Point{oh, ow};
  }
  PutShape(r, opRRect + int(verb), rect);
}

void RecArc(GrafPtr port, Verb verb, const Rect& rect, short start, short arc, const Pattern* fill) {
  QvPictureRecorder* r = Recorder(port);
  if (!r || !Prepare(r, port, verb, fill) || !r->Room(14)) return;
  Writer w{r->data};
  w.W(opArc + int(verb));
  w.R(rect);
  w.W(start);
  w.W(arc);
}

void RecPoly(GrafPtr port, Verb verb, const MacPolygon& poly, const Pattern* fill) {
  QvPictureRecorder* r = Recorder(port);
  if (!r) return;
  // The size word counts itself (2), the bounding box (8) and 4 bytes a point: 4 points give 26.
  // The most points that fit are 16381, with a size of 65534.
  size_t size = 10 + 4 * poly.polyPoints.size();
  if (size > 0xFFFF) {  // the polygon's size word cannot hold it
    // A polygon too large for its opcode fails the whole picture, not just this shape. The test
    // comes before Prepare, so nothing is written for it first.
    r->failed = true;
    std::vector<uint8_t>().swap(r->data);
    return;
  }
  if (!Prepare(r, port, verb, fill) || !r->Room(2 + size)) return;
  Writer w{r->data};
  w.W(opPoly + int(verb));
  w.W(int(size));
  w.R(poly.polyBBox);
  for (Point p : poly.polyPoints) w.P(p);
}

void RecText(GrafPtr port, const uint8_t* text, int count, Point numer, Point denom) {
  QvPictureRecorder* r = Recorder(port);
  // kInvert is passed because text needs only the clip and the colours from Prepare; no pen or
  // pattern opcode is written for it.
  if (!r || !Prepare(r, port, kInvert, nullptr)) return;
  Writer w{r->data};
  if (port->txFont != r->txFont) {
    bool named = std::find(r->namedFonts.begin(), r->namedFonts.end(), port->txFont) != r->namedFonts.end();
    // A number already named, or one without a name, gives an empty string, and then only the
    // number is recorded. The name lets the player find the font where numbers differ.
    std::string name = named ? std::string() : QvFontNameOf(port->txFont);
    if (name.size() > 255) name.resize(255);
    if (!name.empty() && r->Room(8 + name.size())) {
      w.W(opFontName);
      // Counts the font number (2), the length byte (1) and the name, without the pad byte: a name
      // of 6 letters gives 9.
      w.W(int(3 + name.size()));
      w.W(port->txFont);
      w.B(int(name.size()));
      r->data.insert(r->data.end(), name.begin(), name.end());
      w.Align();
      r->namedFonts.push_back(port->txFont);
    }
    if (r->Room(4)) {
      w.W(opTxFont);
      w.W(port->txFont);
      r->txFont = port->txFont;
    }
  }
  if (port->txFace != r->txFace && r->Room(4)) {
    // The face is a single byte, so a pad byte follows to keep the next opcode on an even offset.
    w.W(opTxFace);
    w.B(port->txFace);
    w.Align();
    r->txFace = port->txFace;
  }
  if (port->txSize != r->txSize && r->Room(4)) {
    w.W(opTxSize);
    w.W(port->txSize);
    r->txSize = port->txSize;
  }
  if (port->txMode != r->txMode && r->Room(4)) {
    w.W(opTxMode);
    w.W(port->txMode);
    r->txMode = port->txMode;
  }
  // This setting is global and not part of the port, so it is asked for anew at each text.
  bool fract = QvFractEnable();
  if (fract != r->fract && r->Room(8)) {
    w.W(opGlyphState);
    w.W(4);
    w.B(0);          // outline preferred
    w.B(0);          // preserve glyph
    w.B(fract);      // fractional widths
    w.B(0);          // scaling disabled
    r->fract = fract;
  }
  // The four numbers are compared as they are, so 2/2 after 1/1 is written although the scale is
  // the same.
  if ((numer.h != r->numer.h || numer.v != r->numer.v || denom.h != r->denom.h || denom.v != r->denom.v) &&
      r->Room(10)) {
    w.W(opTxRatio);
    w.P(numer);
    w.P(denom);
    r->numer = numer;
    r->denom = denom;
  }
  // Runs of at most 255 bytes, each placed where the pen will be.
  const double sx = double(numer.h) / denom.h;
  // The text is placed from the pen as it stands, so recording has to come before the pen is moved
  // past the text. x stays a double through the loop: each run's start is rounded down on its own
  // and the error does not add up.
  double x = port->pnLoc.h + port->pnLocHFrac;
  for (int at = 0; at < count && !r->failed;) {
    // The count in the opcode is one byte; 600 bytes of text become runs of 255, 255 and 90.
    int n = std::min(count - at, 255);
    if (!r->Room(8 + size_t(n))) return;
    w.W(opLongText);
    w.P(Point{port->pnLoc.v, ClampShort(std::lround(std::floor(x)))});
    w.B(n);
    r->data.insert(r->data.end(), text + at, text + at + n);
    w.Align();
    x += MeasureText(port, text + at, n, sx);
    at += n;
  }
}

void RecComment(GrafPtr port, short kind, const uint8_t* data, int size) {
  QvPictureRecorder* r = Recorder(port);
  // No Prepare here: a comment draws nothing, so it does not cause clip, colour or pen opcodes to
  // be written.
  if (!r) return;
  Writer w{r->data};
  if (!data || size <= 0) {
    if (r->Room(4)) {
      w.W(opShortComment);
      w.W(kind);
    }
    return;
  }
  if (!r->Room(8 + size_t(size))) return;
  w.W(opLongComment);
  w.W(kind);
  w.W(size);
  r->data.insert(r->data.end(), data, data + size);
  w.Align();
}

void RecBits(const PixelSource& src, GrafPtr dst, const Rect& srcRect, const Rect& dstRect, short mode,
             RgnHandle mask) {
  QvPictureRecorder* r = Recorder(dst);
  if (!r) return;
  // The two Sync functions are called directly and not through Prepare, as copied pixels use
  // neither pen nor patterns.
  SyncClip(r, dst);
  SyncColors(r, dst);
  if (r->failed) return;
  // The pixel map holds the source rectangle, at least 2 pixels wide so that
  // its rows are always packed.
  const int w = std::max(2, srcRect.right - srcRect.left), h = srcRect.bottom - srcRect.top;
  const int rowBytes = 4 * w;
  // The top two bits of the rowBytes word are not part of the width, which leaves 0x3FFF: at 4
  // bytes a pixel, 4095 pixels is the widest. The second test turns down, before any work, an
  // image whose unpacked planes alone exceed the limit.
  if (rowBytes > 0x3FFF || size_t(w) * size_t(h) * 3 > size_t(kQvMaxPictureBytes)) {
    r->failed = true;
    std::vector<uint8_t>().swap(r->data);
    return;
  }
  // Only the bounds are widened, srcRect is recorded as given: a source from 10 to 11 gets bounds
  // from 10 to 12, and playback copies the one column.
  const Rect bounds = MakeRect(srcRect.left, srcRect.top, long(srcRect.left) + w, srcRect.bottom);
  std::vector<uint8_t> out;
  Writer o{out};
  o.W(mask && *mask ? opDirectBitsRgn : opDirectBitsRect);
  o.L(0x000000FF);  // base address placeholder of direct pixel maps
  // The high bit marks a pixel map as opposed to a plain bitmap; the player masks it off.
  o.W(rowBytes | 0x8000);
  o.R(bounds);
  o.W(0);           // pmVersion
  o.W(4);           // packType: PackBits per component
  o.L(0);           // packSize
  o.L(0x00480000);  // hRes 72 dpi
  o.L(0x00480000);  // vRes
  o.W(16);          // pixelType: RGB direct
  o.W(32);          // pixelSize
  o.W(3);           // cmpCount
  o.W(8);           // cmpSize
  o.L(0);           // planeBytes
  o.L(0);           // pmTable
  o.L(0);           // pmReserved
  o.R(srcRect);
  o.R(dstRect);
  o.W(mode);
  if (mask && *mask) EncodeRegion((*mask)->rects, out);
  // A one-bit source is recorded as the colours it is drawn in.
  const uint32_t fg = PixelOf(dst->rgbFgColor), bg = PixelOf(dst->rgbBkColor);
  // One row as all its reds, then all greens, then all blues: 3 * w bytes, although rowBytes
  // counts 4 a pixel. Equal neighbours in one component then form runs for PackBits.
  std::vector<uint8_t> planes(size_t(3 * w)), packed;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t px = src.At(long(bounds.left) + x, long(bounds.top) + y);
      if (src.depth == 1) px = px == 0 ? fg : px == 0xFFFFFF ? bg : px;
      planes[size_t(x)] = uint8_t(px >> 16);
      planes[size_t(w + x)] = uint8_t(px >> 8);
      planes[size_t(2 * w + x)] = uint8_t(px);
    }
    packed.clear();
    PackBits(planes.data(), planes.size(), packed);
    // The width of the count depends on rowBytes, and Player::Bits makes the same test: 62 pixels
    // (248) take a byte, 63 (252) a word. The two have to change together.
    if (rowBytes > 250)
      o.W(int(packed.size()));
    else
      o.B(int(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    // The half-finished block is already over the limit, so Room refuses it below and it does not
    // reach the picture.
    if (out.size() > size_t(kQvMaxPictureBytes)) break;
  }
  o.Align();
  // The block is built apart and added in one piece, so the picture holds either the whole image
  // or none of it.
  if (!r->Room(out.size())) return;
  r->data.insert(r->data.end(), out.begin(), out.end());
}

}  // namespace qd

void QvDropPictureRecorder(GrafPtr port) {
  if (!port || !port->picSave) return;
  // Unregistered before the delete, or a later KillPicture would find a recorder that is gone. The
  // handle itself is not disposed of: it stays with its holder as an empty picture.
  if (port->picSave->handle) Recording().erase(port->picSave->handle);
  delete port->picSave;
  port->picSave = nullptr;
}

namespace {

// Starts recording a picture of frame picFrame (72 dpi) whose drawing is in
// the coordinates of srcRect at hRes x vRes dots per inch.
PicHandle BeginPicture(const Rect& picFrame, Fixed hRes, Fixed vRes, const Rect& srcRect) {
  GrafPtr port = QvCurrentPort();
  // A port records one picture at a time; a second start is refused and leaves the running one
  // alone.
  if (!port || port->picSave || EmptyRect(&picFrame) || EmptyRect(&srcRect) || hRes <= 0 || vRes <= 0) {
    SetError(paramErr);
    return nullptr;
  }
  auto* r = new QvPictureRecorder;
  r->handle = NewPictureHandle();
  if (!r->handle) {
    delete r;
    SetError(memFullErr);
    return nullptr;
  }
  Recording()[r->handle] = r;
  r->frame = srcRect;
  // The player also starts clipped to the frame, so as long as the port's clip covers the frame no
  // clip opcode is written.
  r->clip = RectListOf(srcRect);  // a picture draws inside its frame
  Writer w{r->data};
  // The order from here on is fixed, since other functions read by offset: picFrame at 2, version
  // at 10, header opcode at 14, its version at 16, hRes at 20, vRes at 24, srcRect at 28, and the
  // drawing from 40.
  w.W(0);  // picSize, set at the end
  w.R(picFrame);
  w.W(opVersion);
  w.W(0x02FF);
  w.W(opHeader);
  w.W(0xFFFE);  // extended version 2
  w.W(0);
  w.L(uint32_t(hRes));
  w.L(uint32_t(vRes));
  w.R(srcRect);
  w.L(0);
  port->picSave = r;
  // While recording, drawing goes into the picture and not onto the port. ClosePicture's ShowPen
  // is the counterpart, so the two calls have to stay paired.
  HidePen();
  SetError(noErr);
  return r->handle;
}

// Fixed has 16 bits of fraction, so 72 is 0x00480000.
constexpr Fixed k72Dpi = 72 << 16;

// A rectangle of a drawing at hRes x vRes dots per inch, in points.
Rect At72Dpi(const Rect& src, Fixed hRes, Fixed vRes) {
  // At 300 dpi a coordinate of 600 becomes 600 * 72 / 300 = 144.
  const auto at72 = [](short v, Fixed res) { return ClampShort(std::lround(double(v) * k72Dpi / res)); };
  return Rect{at72(src.top, vRes), at72(src.left, hRes), at72(src.bottom, vRes), at72(src.right, hRes)};
}

// The resolution an extended version 2 header gives (data[14] on: the
// header opcode, version -2, reserved, hRes, vRes, srcRect); false for a
// picture without one.
bool HeaderResolution(const uint8_t* d, size_t n, Fixed* hRes, Fixed* vRes) {
  // 36 bytes reach to the end of srcRect, so a caller who gets true may read that rectangle
  // without another length check.
  if (n < 36 || d[14] != (opHeader >> 8) || d[15] != (opHeader & 0xFF) || d[16] != 0xFF || d[17] != 0xFE) return false;
  const auto fixed = [&](size_t at) {
    return Fixed(uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | uint32_t(d[at + 3]));
  };
  *hRes = fixed(20);
  *vRes = fixed(24);
  return *hRes > 0 && *vRes > 0;
}

}  // namespace

PicHandle OpenPicture(const Rect* picFrame) {
  if (!picFrame) {
    SetError(paramErr);
    return nullptr;
  }
  return BeginPicture(*picFrame, k72Dpi, k72Dpi, *picFrame);
}

PicHandle OpenCPicture(const OpenCPicParams* newHeader) {
  // Tested here as well as in BeginPicture, because At72Dpi divides by both resolutions before
  // BeginPicture is entered.
  if (!newHeader || newHeader->hRes <= 0 || newHeader->vRes <= 0) {
    SetError(paramErr);
    return nullptr;
  }
  // The frame is the source rectangle at 72 dpi.
  const Rect& src = newHeader->srcRect;
  return BeginPicture(At72Dpi(src, newHeader->hRes, newHeader->vRes), newHeader->hRes, newHeader->vRes, src);
}

void ClosePicture() {
  GrafPtr port = QvCurrentPort();
  if (!port || !port->picSave) return;
  QvPictureRecorder* r = port->picSave;
  // Taken off the port first, so from here on nothing can be added to the recording and the port
  // is free for a new one.
  port->picSave = nullptr;
  ShowPen();
  if (!r->failed && r->Room(2)) {
    Writer w{r->data};
    w.Align();
    // The end opcode is where Player::Run stops; a picture without it is refused.
    w.W(opEndPic);
  }
  if (r->handle) Recording().erase(r->handle);
  if (!r->handle) {  // killed while recording
    SetError(noErr);
  } else if (r->failed) {
    // The caller keeps a valid handle to an empty picture, which DrawPicture refuses with
    // paramErr.
    SetPictureData(r->handle, nullptr, 0);
    SetError(memFullErr);
  } else {
    // Only the low 16 bits fit: a picture of 70000 bytes (0x11170) gets 0x1170. The code here
    // takes the true size from the handle or from the end opcode, not from this word.
    r->data[0] = uint8_t((r->data.size() >> 8) & 0xFF);
    r->data[1] = uint8_t(r->data.size() & 0xFF);
    bool stored = SetPictureData(r->handle, r->data.data(), r->data.size());
    SetError(stored ? noErr : memFullErr);
  }
  delete r;
}

void KillPicture(PicHandle pic) {
  if (!pic) return;
  auto it = Recording().find(pic);
  if (it != Recording().end()) {
    // The recorder is not deleted here, since the port still points at it. Drawing goes on into it
    // until ClosePicture or QvDropPictureRecorder frees it, and ClosePicture sees the null handle
    // and stores nothing.
    it->second->handle = nullptr;  // its recording ends unkept
    Recording().erase(it);
  }
  DisposeHandle(reinterpret_cast<Handle>(pic));
}

namespace {
// One reader for one port at a time: setting another replaces it.
GrafPtr sCommentPort = nullptr;
QvCommentReader sCommentReader = nullptr;
}  // namespace

void PicComment(short kind, short dataSize, Handle dataHandle) {
  GrafPtr port = QvCurrentPort();
  if (!port) return;
  const uint8_t* data = (dataHandle && *dataHandle && dataSize > 0) ? reinterpret_cast<const uint8_t*>(*dataHandle)
                                                                    : nullptr;
  // A block smaller than the size given limits what is read of it.
  int size = data ? dataSize : 0;
  // Only a positive block size limits the length. Player::Op passes the address of a plain pointer
  // into the picture's bytes, which is no block of its own from NewHandle.
  if (Size blockSize = data ? GetHandleSize(dataHandle) : 0; blockSize > 0 && blockSize < size) size = int(blockSize);
  // The comment is recorded first and then handed to the reader. As the player also sends its
  // comments through here, playing a picture into a recording port records them again.
  RecComment(port, kind, data, size);
  if (port == sCommentPort && sCommentReader) sCommentReader(kind, data, size);
}

void QvSetCommentReader(GrafPtr port, QvCommentReader reader) {
  // Either argument being null clears both, so there is no half-set state and PicComment's test
  // fails.
  sCommentPort = reader ? port : nullptr;
  sCommentReader = port ? reader : nullptr;
}

Rect* QDGetPictureBounds(PicHandle pic, Rect* frame) {
  if (!frame) return frame;
  *frame = Rect{0, 0, 0, 0};
  const uint8_t* d;
  size_t n;
  // An unknown, empty or very short picture leaves the frame empty, which callers can test with
  // EmptyRect.
  if (PictureData(pic, &d, &n) && n >= 10) {
    auto word = [&](int at) { return int16_t(uint16_t(d[at] << 8 | d[at + 1])); };
    *frame = Rect{word(2), word(4), word(6), word(8)};
  }
  return frame;
}

// Changes the header in place and no drawing opcode: the coordinates and clips recorded stay as
// they are, and playback maps the new frame to the destination. frame is in the drawing's
// coordinates, not in points.
void QvSetPictureFrame(PicHandle pic, const Rect& frame) {
  const uint8_t* d;
  size_t n;
  if (!PictureData(pic, &d, &n) || n < 36) return;
  uint8_t* data = reinterpret_cast<uint8_t*>(*pic);
  auto put = [&](size_t at, const Rect& r) {
    const int16_t v[4] = {r.top, r.left, r.bottom, r.right};
    for (int k = 0; k < 4; ++k) {
      data[at + 2 * size_t(k)] = uint8_t(uint16_t(v[k]) >> 8);
      data[at + 2 * size_t(k) + 1] = uint8_t(uint16_t(v[k]) & 0xFF);
    }
  };
  // The extended version 2 header's source rectangle, and picFrame the
  // same at 72 dpi.
  Fixed hRes = k72Dpi, vRes = k72Dpi;
  // Offset 28 is the header's srcRect, the rectangle the player goes by once it has read the
  // header.
  if (HeaderResolution(d, n, &hRes, &vRes)) put(28, frame);
  put(2, At72Dpi(frame, hRes, vRes));
}

void QvPictureSource(PicHandle pic, Rect* srcRect, double* hRes, double* vRes) {
  Rect frame{};
  QDGetPictureBounds(pic, &frame);
  *srcRect = frame;
  *hRes = *vRes = 72;
  const uint8_t* d;
  size_t n;
  Fixed h, v;
  // Without a usable extended header the values set above stand: picFrame at 72 dpi.
  if (!PictureData(pic, &d, &n) || !HeaderResolution(d, n, &h, &v)) return;
  auto word = [&](size_t at) { return int16_t(uint16_t(d[at] << 8 | d[at + 1])); };
  *srcRect = Rect{word(28), word(30), word(32), word(34)};
  *hRes = double(h) / 65536;
  *vRes = double(v) / 65536;
}

std::vector<uint8_t> QvPictBytes(PicHandle pic) {
  const uint8_t* d;
  size_t n;
  if (!PictureData(pic, &d, &n)) return {};
  return std::vector<uint8_t>(d, d + n);
}

// ---- Playback ----

namespace {

// Walks the opcodes in two ways: with a port it draws, without one it does the same reading and
// tests but draws nothing. Drawing goes through toolbox calls that act on the current port, so
// port has to be the current one. The first error ends the walk; what was drawn before it stays.
class Player {
 public:
  // With port null the picture is only checked.
  Player(const uint8_t* data, size_t size, GrafPtr port, const Rect& dst) : d_(data), n_(size), port_(port), dst_(dst) {}

  // Walks the picture; returns the size up to and with the end opcode, or 0
  // when the picture is malformed or has an opcode this layer does not play.
  size_t Run() {
    // The 10 bytes of size and frame and the 4 of the version, so the fixed offsets read next are
    // inside the data.
    if (n_ < 10 + 4) return 0;
    frame_ = Rect{Short(2), Short(4), Short(6), Short(8)};
    if (EmptyRect(&frame_)) return 0;
    pos_ = 10;
    if (Word() != opVersion || Word() != 0x02FF || !ok_) return 0;
    // Clipped to picFrame until a header opcode gives another frame.
    ApplyClip(RectListOf(frame_));
    while (ok_) {
      // Opcodes start on even offsets; this steps over the pad byte after text, comments, a face
      // or packed pixels, which the operand sizes leave out.
      if (pos_ % 2) ++pos_;
      uint16_t op = Word();
      if (!ok_) return 0;
      // Includes the end opcode, so the value is the picture's true length; bytes after it are no
      // part of the picture.
      if (op == opEndPic) return pos_;
      Op(op);
    }
    return 0;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t pos_ = 0;
  // Once false it stays false. Further reads then return 0 without moving, so an opcode can read
  // its whole operand and test ok_ once before it uses the values.
  bool ok_ = true;
  GrafPtr port_;
  Rect dst_;
  // The rectangle that is mapped to dst_: picFrame at first, then the header's srcRect.
  // Coordinates are kept in this space and mapped when they are used.
  Rect frame_{};
  // Picture-side state.
  Point pen_{0, 0}, textLoc_{0, 0}, ovSize_{0, 0};
  Point numer_{1, 1}, denom_{1, 1};
  short txSize_ = 0;
  Pattern fillPat_ = kBlackPat;
  // One rectangle for all shapes: a "same" opcode takes it from the last rectangle, rounded
  // rectangle, oval or arc, whichever came last.
  Rect lastRect_{};
  short lastStart_ = 0, lastArc_ = 0;
  // The line the next polygon makes: a band of QvPaintBand, a frame of
  // QvPaintFrame (with the count of its outer contour's points).
  uint8_t line_ = 0;
  size_t frameOuter_ = 0;
  // From the font number used in this picture to the name given for it.
  std::map<short, std::string> fontNames_;
  // The clip the port had before playing. It is empty until SetBaseClip is called, and an empty
  // one clips everything away, so a drawing player needs that call before Run.
  RectList baseClip_;

 public:
  void SetBaseClip(RectList clip) { baseClip_ = std::move(clip); }

 private:
  // Tests that k bytes are left but does not step over them.
  bool Need(size_t k) {
    if (!ok_ || pos_ + k > n_) ok_ = false;
    return ok_;
  }
  uint16_t Word() {
    if (!Need(2)) return 0;
    uint16_t v = uint16_t(d_[pos_] << 8 | d_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  // Reads at a given offset and checks nothing; the caller must have made sure of the range with
  // Need or the size test in Run.
  int16_t Short(size_t at) const { return int16_t(uint16_t(d_[at] << 8 | d_[at + 1])); }
  int16_t SWord() { return int16_t(Word()); }
  uint8_t Byte() {
    if (!Need(1)) return 0;
    return d_[pos_++];
  }
  uint32_t Long() {
    // The high word is read in a statement of its own, as the order of two reads within one
    // expression is not fixed.
    uint32_t hi = Word();
    return hi << 16 | Word();
  }
  Rect ReadRect() {
    Rect r;
    r.top = SWord();
    r.left = SWord();
    r.bottom = SWord();
    r.right = SWord();
    return r;
  }
  Point ReadPoint() {
    Point p;
    p.v = SWord();
    p.h = SWord();
    return p;
  }
  Pattern ReadPattern() {
    Pattern p{};
    for (auto& b : p.pat) b = Byte();
    return p;
  }
  RGBColor ReadColor() {
    RGBColor c;
    c.red = Word();
    c.green = Word();
    c.blue = Word();
    return c;
  }
  bool ReadRegion(RectList* rects) {
    if (!Need(10)) return false;
    // The size word counts itself and is part of what DecodeRegion gets, so pos_ moves only after
    // the decoding, over the whole record at once.
    size_t size = uint16_t(d_[pos_] << 8 | d_[pos_ + 1]);
    if (!Need(size) || !DecodeRegion(d_ + pos_, size, rects)) return ok_ = false;
    pos_ += size;
    return true;
  }

  // Frame-to-destination mapping.
  static long FloorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
  // SW and SH can serve as divisors: Run refuses an empty frame and opHeader takes over only a
  // rectangle that is not empty.
  long SW() const { return long(frame_.right) - frame_.left; }
  long SH() const { return long(frame_.bottom) - frame_.top; }
  long DW() const { return long(dst_.right) - dst_.left; }
  long DH() const { return long(dst_.bottom) - dst_.top; }
  // To the nearest destination pixel edge (halves up): a picture recorded
  // finer than it is drawn keeps its edges where they are nearest.
  short MapH(long h) const { return ClampShort(dst_.left + FloorDiv(2 * (h - frame_.left) * DW() + SW(), 2 * SW())); }
  // Example with a frame of 0..300 on a destination of 0..72: v = 10 (2.4) gives (1440 + 300) /
  // 600 = 2, v = 11 (2.64) gives 3. A point before the frame, v = -3 (-0.72), gives -132 / 600,
  // which FloorDiv takes down to -1 where plain division would give 0.
  short MapV(long v) const { return ClampShort(dst_.top + FloorDiv(2 * (v - frame_.top) * DH() + SH(), 2 * SH())); }
  Point MapPt(Point p) const { return Point{MapV(p.v), MapH(p.h)}; }
  // The edges are mapped, not the size, so rectangles that touch in the picture touch on the
  // destination too.
  Rect MapRect(const Rect& r) const { return Rect{MapV(r.top), MapH(r.left), MapV(r.bottom), MapH(r.right)}; }
  // Sizes (pen, oval) scale too; a non-zero size stays at least 1.
  short ScaleH(long v) const { return v <= 0 ? short(v) : ClampShort(std::max(1L, v * DW() / SW())); }
  // Rounded down but not to nothing: at 72 for 300, a pen of 10 becomes 2 and a pen of 1 stays 1.
  short ScaleV(long v) const { return v <= 0 ? short(v) : ClampShort(std::max(1L, v * DH() / SH())); }
  RectList MapRegion(const RectList& rects) const {
    RectList mapped;
    for (const Rect& r : rects) {
      Rect m = MapRect(r);
      // A rectangle that shrinks to no width or height is dropped; unlike a drawn shape, a region
      // is not kept a pixel wide.
      if (m.left < m.right && m.top < m.bottom) mapped.push_back(m);
    }
    return Combine(mapped, {}, RgnOp::Union);
  }

  // Each clip replaces the one before it and does not narrow it, so a later clip opcode can open
  // up the area again, within dst_ and the base clip.
  void ApplyClip(const RectList& pictureClip) {
    if (!port_) return;
    // Nothing is drawn outside the destination.
    RectList clip = Combine(Combine(MapRegion(pictureClip), RectListOf(dst_), RgnOp::Sect), baseClip_, RgnOp::Sect);
    SetRegion(port_->clipRgn, std::move(clip));
  }

  void Shape(int op, Verb verb, const Rect& r) {
    if (!port_) return;
    Rect m = MapRect(r);
    // A shape drawn smaller than recorded keeps at least a pixel each way.
    if (r.right > r.left && m.right <= m.left) m.right = short(m.left + 1);
    // Only a shape that had a height is widened; one recorded empty stays empty.
    if (r.bottom > r.top && m.bottom <= m.top) m.bottom = short(m.top + 1);
    short ow = ScaleH(ovSize_.h), oh = ScaleV(ovSize_.v);
    switch (op) {
      case opRect:
        switch (verb) {
          case kFrame: FrameRect(&m); break;
          case kPaint: PaintRect(&m); break;
          case kErase: EraseRect(&m); break;
          case kInvert: InvertRect(&m); break;
          case kFill: FillRect(&m, &fillPat_); break;
        }
        break;
      case opRRect:
        switch (verb) {
          case kFrame: FrameRoundRect(&m, ow, oh); break;
          case kPaint: PaintRoundRect(&m, ow, oh); break;
          case kErase: EraseRoundRect(&m, ow, oh); break;
          case kInvert: InvertRoundRect(&m, ow, oh); break;
          case kFill: FillRoundRect(&m, ow, oh, &fillPat_); break;
        }
        break;
      case opOval:
        switch (verb) {
          case kFrame: FrameOval(&m); break;
          case kPaint: PaintOval(&m); break;
          case kErase: EraseOval(&m); break;
          case kInvert: InvertOval(&m); break;
          case kFill: FillOval(&m, &fillPat_); break;
        }
        break;
      case opArc:
        switch (verb) {
          // The angles go through unscaled; Op has set them before it calls Shape.
          case kFrame: FrameArc(&m, lastStart_, lastArc_); break;
          case kPaint: PaintArc(&m, lastStart_, lastArc_); break;
          case kErase: EraseArc(&m, lastStart_, lastArc_); break;
          case kInvert: InvertArc(&m, lastStart_, lastArc_); break;
          case kFill: FillArc(&m, lastStart_, lastArc_, &fillPat_); break;
        }
        break;
    }
  }

  void Poly(Verb verb) {
    size_t start = pos_;
    uint16_t size = Word();
    // The size includes its own word, already read, hence the - 2. What is left after the 10 fixed
    // bytes has to be whole points of 4 bytes; the loop below relies on this to end exactly at
    // start + size.
    if (!ok_ || size < 10 || (size - 10) % 4 || !Need(size_t(size) - 2)) {
      ok_ = false;
      return;
    }
    ReadRect();  // bounding box
    std::vector<Point> pts;
    while (pos_ < start + size) pts.push_back(ReadPoint());
    // Taken and cleared even when the picture is only checked or the polygon has no points, so a
    // line mark applies to the next polygon and not to a later one.
    const uint8_t line = std::exchange(line_, 0);
    if (!port_ || pts.empty()) return;
    // A line drawn as a shape keeps its rule at the size it is drawn.
    const double sx = double(DW()) / SW(), sy = double(DH()) / SH();
    // Points 0 and 3 are the two corners of one end of the band and 1 and 2 those of the other:
    // the width is the scaled distance from 0 to 3, the middle runs between the midpoints of the
    // ends. Corners 5 units apart at 72 for 300 give a width of 1.2, not yet rounded to pixels.
    if (line == kBandLine && verb == kPaint && pts.size() >= 4) {
      const double width = std::hypot((pts[3].h - pts[0].h) * sx, (pts[3].v - pts[0].v) * sy);
      // The pixels its middle runs through.
      const auto middle = [&](Point a, Point b) {
        const double h = dst_.left + ((a.h + b.h) / 2.0 - frame_.left) * sx;
        const double v = dst_.top + ((a.v + b.v) / 2.0 - frame_.top) * sy;
        return Point{ClampShort(long(std::floor(v))), ClampShort(long(std::floor(h)))};
      };
      const Point corners[4] = {MapPt(pts[0]), MapPt(pts[1]), MapPt(pts[2]), MapPt(pts[3])};
      PaintBand(corners, middle(pts[0], pts[3]), middle(pts[1], pts[2]), width);
      return;
    }
    // Needs at least two points beyond the outer contour; with fewer, the polygon is painted in
    // the plain way.
    if (line == kFrameLine && verb == kPaint && frameOuter_ + 1 < pts.size()) {
      std::vector<Point> mapped;
      mapped.reserve(pts.size());
      for (Point p : pts) mapped.push_back(MapPt(p));
      // The width comes from the recorded points and the scale, not from the mapped ones, whose
      // rounding would make it vary with the position.
      PaintFrame(mapped, frameOuter_, FrameWidth(pts, frameOuter_, sx, sy));
      return;
    }
    MacPolygon poly;
    // The polygon calls take a handle, a pointer to a pointer; the address of this local pointer
    // serves as one for the length of the call.
    MacPolygon* pp = &poly;
    for (Point p : pts) poly.polyPoints.push_back(MapPt(p));
    switch (verb) {
      case kFrame: FramePoly(&pp); break;
      case kPaint: PaintPoly(&pp); break;
      case kErase: ErasePoly(&pp); break;
      case kInvert: InvertPoly(&pp); break;
      case kFill: FillPoly(&pp, &fillPat_); break;
    }
  }

  void Text(int count) {
    if (!Need(size_t(count))) return;
    const uint8_t* text = d_ + pos_;
    // Stepped over before anything is drawn, so that checking and drawing move alike.
    pos_ += size_t(count);
    if (!port_ || count == 0) return;
    // The text size follows the vertical scale; what is left of the scale
    // goes to the text ratio.
    const double sx = double(DW()) / SW() * numer_.h / denom_.h;
    const double sy = double(DH()) / SH() * numer_.v / denom_.v;
    // Size 0 is reckoned as 12, so that it can be scaled like any other size.
    const double size = txSize_ > 0 ? txSize_ : 12;
    // Example: size 10 at 72 for 300 is 2.4 points, so the text is set in size 2 and the ratio ry
    // = 2.4 / 2 = 1.2 makes up the rest, passed on as 1229 / 1024.
    long mapped = std::max(1L, std::lround(size * double(DH()) / SH()));
    TextSize(ClampShort(mapped));
    const double rx = size * sx / mapped, ry = size * sy / mapped;
    Point at = MapPt(textLoc_);
    MoveTo(at.h, at.v);
    // When nothing is left over the text goes the plain way; the small tolerance takes up the
    // error of the floating point division.
    if (std::fabs(rx - 1) < 1e-9 && std::fabs(ry - 1) < 1e-9) {
      DrawText(text, 0, short(count));
    } else {
      Point n{ClampShort(std::lround(ry * 1024)), ClampShort(std::lround(rx * 1024))}, dn{1024, 1024};
      StdText(short(count), text, n, dn);
    }
  }

  void Bits(bool withMask) {
    Word();
    Word();  // base address
    int rowBytes = Word() & 0x3FFF;
    Rect bounds = ReadRect();
    Word();  // pmVersion
    int packType = Word();
    Long();
    Long();
    Long();  // packSize, hRes, vRes
    int pixelType = Word(), pixelSize = Word(), cmpCount = Word(), cmpSize = Word();
    Long();
    Long();
    Long();  // planeBytes, pmTable, pmReserved
    Rect srcRect = ReadRect(), dstRect = ReadRect();
    short mode = SWord();
    RectList mask;
    if (withMask && !ReadRegion(&mask)) return;
    const long w = long(bounds.right) - bounds.left, h = long(bounds.bottom) - bounds.top;
    // Accepts the one layout RecBits writes: direct pixels of three 8-bit components, packed by
    // component. The tests on size come before the planes are allocated, so a damaged header
    // cannot ask for more than kMaxPixels.
    if (!ok_ || packType != 4 || pixelType != 16 || pixelSize != 32 || cmpCount != 3 || cmpSize != 8 || w < 2 ||
        h < 1 || rowBytes != 4 * w || w * h > kMaxPixels) {
      ok_ = false;
      return;
    }
    // Unpack every row first, so that nothing is made for broken data.
    std::vector<uint8_t> planes(size_t(3 * w * h));
    for (long y = 0; y < h && ok_; ++y) {
      size_t count = rowBytes > 250 ? Word() : Byte();
      // Each row has to unpack to exactly 3 * w bytes within its own count.
      if (!Need(count) || !UnpackBits(d_ + pos_, count, &planes[size_t(3 * w * y)], size_t(3 * w))) {
        ok_ = false;
        return;
      }
      pos_ += count;
    }
    // A picture that is only checked ends here, after its rows have been unpacked and found whole.
    if (!port_) return;
    GrafPort tmp;
    // The temporary port has the coordinates of bounds, so srcRect can be used on it unchanged.
    // When it cannot be opened, this image is left out and the picture plays on.
    if (!QvOpenPort(&tmp, bounds, 32)) return;
    int stride = 0;
    uint32_t* pixels = BeginPixels(&tmp, &stride);
    for (long y = 0; y < h; ++y) {
      const uint8_t* row = &planes[size_t(3 * w * y)];
      for (long x = 0; x < w; ++x)
        pixels[y * stride + x] = uint32_t(row[x]) << 16 | uint32_t(row[w + x]) << 8 | row[2 * w + x];
    }
    // cairo has to be told that the pixels were written directly, or it may go on using what it
    // held before.
    QvCairo().cairo_surface_mark_dirty(tmp.surface);
    Rect m = MapRect(dstRect);
    RgnHandle maskRgn = nullptr;
    if (withMask) {
      maskRgn = NewRgn();
      SetRegion(maskRgn, MapRegion(mask));
    }
    // Drawn smaller than it was recorded (a picture recorded finer than the
    // screen shows it): each pixel shows the mean of the pixels it stands
    // for, so that a line thinner than a pixel of the destination stays
    // seen instead of falling between the pixels picked.
    const long sw = long(srcRect.right) - srcRect.left, sh = long(srcRect.bottom) - srcRect.top;
    const long mw = long(m.right) - m.left, mh = long(m.bottom) - m.top;
    GrafPort small;
    bool shrunk = false;
    // Only when srcRect lies within bounds, as the loop below reads the pixels of srcRect straight
    // from memory.
    if (mw > 0 && mh > 0 && sw > 0 && sh > 0 && (mw < sw || mh < sh) && srcRect.left >= bounds.left &&
        srcRect.top >= bounds.top && srcRect.right <= bounds.right && srcRect.bottom <= bounds.bottom) {
      // Reduces only the direction that shrinks: with mw below sw and mh above sh, the small image
      // is mw by sh and CopyBits does the stretching.
      const long dw = std::min(mw, sw), dh = std::min(mh, sh);
      shrunk = QvOpenPort(&small, Rect{0, 0, short(dh), short(dw)}, 32);
      if (shrunk) {
        int smallStride = 0;
        uint32_t* out = BeginPixels(&small, &smallStride);
        for (long y = 0; y < dh; ++y) {
          // The spans join without gap or overlap: 10 source rows on 4 take rows 0-1, 2-4, 5-6 and
          // 7-9. At least one row is taken, so n below is not 0; n / 2 there rounds the mean to
          // nearest.
          const long y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
          for (long x = 0; x < dw; ++x) {
            const long x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
            unsigned long r = 0, g = 0, b = 0, n = 0;
            for (long sy = y0; sy < y1; ++sy)
              for (long sx = x0; sx < x1; ++sx) {
                const uint32_t p = pixels[(srcRect.top - bounds.top + sy) * stride + (srcRect.left - bounds.left + sx)];
                r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF, ++n;
              }
            out[y * smallStride + x] = uint32_t((r + n / 2) / n) << 16 | uint32_t((g + n / 2) / n) << 8 | uint32_t((b + n / 2) / n);
          }
        }
        QvCairo().cairo_surface_mark_dirty(small.surface);
        const Rect all{0, 0, short(dh), short(dw)};
        CopyBits(&small, port_, &all, &m, mode, maskRgn);
        QvClosePort(&small);
      }
    }
    // Also the way taken when the small port could not be opened.
    if (!shrunk) CopyBits(&tmp, port_, &srcRect, &m, mode, maskRgn);
    if (maskRgn) DisposeRgn(maskRgn);
    QvClosePort(&tmp);
  }

  // Reads one opcode's operand in full, whether drawing or checking, and changes the port only
  // when port_ is set and the operand was whole. An opcode it does not know fails the picture,
  // because without its length the next one cannot be found.
  void Op(uint16_t op) {
    switch (op) {
      case opNOP:
      case opDefHilite: return;
      case opClip: {
        RectList clip;
        if (ReadRegion(&clip)) ApplyClip(clip);
        return;
      }
      case opBkPat: {
        Pattern p = ReadPattern();
        if (port_ && ok_) BackPat(&p);
        return;
      }
      case opTxFont: {
        short f = SWord();
        if (!port_ || !ok_) return;
        auto it = fontNames_.find(f);
        // A font named in the picture is looked up by that name; a number without a name is used
        // as it is.
        TextFont(it != fontNames_.end() ? QvFontNumber(it->second.c_str()) : f);
        return;
      }
      case opTxFace: {
        uint8_t face = Byte();
        if (port_ && ok_) TextFace(face);
        return;
      }
      case opTxMode: {
        short m = SWord();
        if (port_ && ok_) TextMode(m);
        return;
      }
      case opPnSize: {
        Point p = ReadPoint();
        // The pen scales with the picture but stays at least a pixel wide where it was not 0.
        if (port_ && ok_) PenSize(ScaleH(p.h), ScaleV(p.v));
        return;
      }
      case opPnMode: {
        short m = SWord();
        if (port_ && ok_) PenMode(m);
        return;
      }
      case opPnPat: {
        Pattern p = ReadPattern();
        if (port_ && ok_) PenPat(&p);
        return;
      }
      case opFillPat: fillPat_ = ReadPattern(); return;
      case opOvSize: ovSize_ = ReadPoint(); return;
      case opTxSize: txSize_ = SWord(); return;
      case opTxRatio: {
        Point n = ReadPoint(), dn = ReadPoint();
        // Text divides by denom_, and a ratio of 0 or below has no meaning for a size.
        if (n.h <= 0 || n.v <= 0 || dn.h <= 0 || dn.v <= 0) ok_ = false;
        numer_ = n;
        denom_ = dn;
        return;
      }
      case opHeader: {
        // An extended version 2 header: the drawing is in the coordinates
        // of its source rectangle, which stands for the frame.
        if (!Need(24)) return;
        // The 24 bytes are version, reserved, hRes, vRes, srcRect at 12 and 4 reserved bytes. The
        // resolution is not needed here: the scale comes from srcRect and the destination alone.
        const size_t at = pos_;
        pos_ += 24;
        const Rect src{Short(at + 12), Short(at + 14), Short(at + 16), Short(at + 18)};
        if (Short(at) == -2 && !EmptyRect(&src)) {
          frame_ = src;
          // The clip set in Run was mapped with the old frame, so it is set anew with the new one.
          ApplyClip(RectListOf(frame_));
        }
        return;
      }
      case opRGBFgCol:
      case opRGBBkCol: {
        RGBColor c = ReadColor();
        if (!port_ || !ok_) return;
        if (op == opRGBFgCol)
          RGBForeColor(&c);
        else
          RGBBackColor(&c);
        return;
      }
      case opLine:
      case opShortLine: {
        Point from = ReadPoint(), to;
        if (op == opLine) {
          to = ReadPoint();
        } else {
          // Short offsets are signed bytes with the horizontal one first, the other way round from
          // a Point.
          int dh = int8_t(Byte()), dv = int8_t(Byte());
          to = Point{ClampShort(long(from.v) + dv), ClampShort(long(from.h) + dh)};
        }
        Line(from, to);
        return;
      }
      case opLineFrom:
      case opShortLineFrom: {
        Point to;
        if (op == opLineFrom) {
          to = ReadPoint();
        } else {
          int dh = int8_t(Byte()), dv = int8_t(Byte());
          to = Point{ClampShort(long(pen_.v) + dv), ClampShort(long(pen_.h) + dh)};
        }
        // Starts where the last line opcode ended, in the picture's own coordinates.
        Line(pen_, to);
        return;
      }
      case opLongText: {
        textLoc_ = ReadPoint();
        Text(Byte());
        return;
      }
      case opDHText:
      case opDVText:
      case opDHDVText: {
        int dh = (op == opDHText || op == opDHDVText) ? Byte() : 0;
        int dv = (op == opDVText || op == opDHDVText) ? Byte() : 0;
        // The offsets count from the start of the last text, not from its end, and are unsigned:
        // they move right and down only.
        textLoc_ = Point{ClampShort(long(textLoc_.v) + dv), ClampShort(long(textLoc_.h) + dh)};
        Text(Byte());
        return;
      }
      case opFontName: {
        size_t len = Word();
        if (!Need(len) || len < 3) {
          ok_ = false;
          return;
        }
        short id = Short(pos_);
        // Bounded by the record as well as by its own length byte, so a wrong length cannot reach
        // past the opcode.
        size_t nameLen = std::min<size_t>(d_[pos_ + 2], len - 3);
        fontNames_[id] = std::string(reinterpret_cast<const char*>(d_ + pos_ + 3), nameLen);
        pos_ += len;
        return;
      }
      case opGlyphState: {
        size_t len = Word();
        if (!Need(len)) return;
        // Only the third byte, fractional widths, is used. It changes a global setting, which
        // DrawPicture puts back at the end.
        if (len >= 3 && port_) SetFractEnable(d_[pos_ + 2] != 0);
        pos_ += len;
        return;
      }
      case opShortComment:
      case opLongComment: {
        short kind = SWord();
        if (op == opShortComment) {
          if (port_ && ok_) PicComment(kind, 0, nullptr);
          return;
        }
        size_t size = Word();
        if (!Need(size)) return;
        char* data = reinterpret_cast<char*>(const_cast<uint8_t*>(d_ + pos_));
        // A comment that starts with the signature marks the next polygon as a line: the word at 4
        // tells the kind, taken only when its high byte is 0, and for a frame the word at 6 counts
        // the points of the outer contour. It is read before the comment is passed on.
        if (kind == kApplicationComment && size >= 6 && std::memcmp(data, kLineSignature, 4) == 0) {
          const auto* mark = reinterpret_cast<const uint8_t*>(data);
          line_ = mark[4] == 0 ? mark[5] : 0;
          frameOuter_ = line_ == kFrameLine && size >= 8 ? size_t(mark[6] << 8 | mark[7]) : 0;
        }
        pos_ += size;
        // The address of the local pointer serves as the handle, so a comment reader may use the
        // data only during the call.
        if (port_) PicComment(kind, short(size), &data);
        return;
      }
      case opDirectBitsRect:
      case opDirectBitsRgn: Bits(op == opDirectBitsRgn); return;
      default: break;
    }
    // Example: 0x0051 is base 0x0050 (oval) with verb 1. Verbs above 4 and opcodes above 0x7F not
    // handled by the switch have no shape here.
    const int base = op & 0xFFF8, verb = op & 7;
    if (op > 0x7F || verb > 4) {
      ok_ = false;
      return;
    }
    switch (base) {
      case opRect:
      case opRRect:
      case opOval:
        lastRect_ = ReadRect();
        if (ok_) Shape(base, Verb(verb), lastRect_);
        return;
      case opSameRect:
      case opSameRRect:
      // 8 less gives the opcode Shape knows: 0x0038 becomes 0x0030.
      case opSameOval: Shape(base - 8, Verb(verb), lastRect_); return;
      case opArc:
        lastRect_ = ReadRect();
        lastStart_ = SWord();
        lastArc_ = SWord();
        if (ok_) Shape(opArc, Verb(verb), lastRect_);
        return;
      case opSameArc:
        lastStart_ = SWord();
        lastArc_ = SWord();
        if (ok_) Shape(opArc, Verb(verb), lastRect_);
        return;
      case opPoly: Poly(Verb(verb)); return;
      default: ok_ = false; return;
    }
  }

  void Line(Point from, Point to) {
    // Kept in picture coordinates and also when only checking; mapping starts from the recorded
    // value, so rounding does not pile up along a chain of lines.
    pen_ = to;
    if (!port_ || !ok_) return;
    Point a = MapPt(from), b = MapPt(to);
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
  }
};

}  // namespace

void DrawPicture(PicHandle pic, const Rect* dstRect) {
  GrafPtr port = QvCurrentPort();
  const uint8_t* data;
  size_t size;
  if (!port || !dstRect || !PictureData(pic, &data, &size)) {
    SetError(paramErr);
    return;
  }
  // Nothing to draw into; returns without touching the port or the error.
  if (EmptyRect(dstRect)) return;
  // Save the port's state, start from the picture's defaults, restore after.
  widget::PortScope saved(port);
  // A global setting and not a field of the port, so it is saved and put back by hand.
  const bool fract = QvFractEnable();

  // The starting state from here to SetFractEnable is the one the recorder assumes; it has to be
  // set before Run, since a picture does not record states that equal it.
  PenNormal();
  BackPat(&kWhitePat);
  port->rgbFgColor = RGBColor{0, 0, 0};
  port->rgbBkColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  port->txFont = 0;
  port->txSize = 0;
  port->txFace = normal;
  port->txMode = srcOr;
  SetFractEnable(false);

  Player player(data, size, port, *dstRect);
  // The clip as it was on entry: Run replaces the port's own clip region, so it could not be read
  // from there later.
  player.SetBaseClip((*saved.clip())->rects);
  // A picture found malformed half-way gives paramErr, but what came before the fault has been
  // drawn.
  SetError(player.Run() ? noErr : paramErr);
  SetFractEnable(fract);
}

PicHandle QvPictFromBytes(const uint8_t* data, size_t size) {
  if (!data || size < 14 || size > size_t(kQvMaxPictureBytes)) return nullptr;
  // A trial run without a port, with a unit destination that is not drawn into. Data from outside
  // becomes a picture only when the player can read it to its end opcode.
  Player check(data, size, nullptr, Rect{0, 0, 1, 1});
  size_t used = check.Run();
  if (!used) return nullptr;
  PicHandle h = NewPictureHandle();
  // Copies up to the end opcode only; bytes after it in a file are dropped.
  if (h && !SetPictureData(h, data, used)) {
    DisposeHandle(reinterpret_cast<Handle>(h));
    h = nullptr;
  }
  return h;
}

bool QvWritePictFile(PicHandle pic, const char* path) {
  const uint8_t* data;
  size_t size;
  if (!path || !PictureData(pic, &data, &size)) return false;
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  static const uint8_t header[512] = {};
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header && std::fwrite(data, 1, size, f) == size;
  // Closing writes out what is still buffered, so its result counts too. It stands before && ok so
  // that the file is closed even after a failed write. A file that failed is left as it is.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

PicHandle QvReadPictFile(const char* path) {
  if (!path) return nullptr;
  FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
    bytes.insert(bytes.end(), buf, buf + got);
    // Stops reading as soon as the limit is passed, so a huge file is not taken into memory whole.
    if (bytes.size() > 512 + size_t(kQvMaxPictureBytes)) {
      std::fclose(f);
      return nullptr;
    }
  }
  // Asked for before fclose, after which f may not be used.
  bool err = std::ferror(f) != 0;
  std::fclose(f);
  // 512 bytes or fewer are at most the file's header, with no picture after it.
  if (err || bytes.size() <= 512) return nullptr;
  return QvPictFromBytes(bytes.data() + 512, bytes.size() - 512);
}
