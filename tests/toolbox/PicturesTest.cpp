// Recorded pictures: scaled playback, the PICT file they make, reading it
// back, and pictures that cannot be recorded or read.
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "PictureKit.h"
#include "toolbox/Fonts.h"
#include "toolbox/Handles.h"

using qdtest::InkOf;
using qdtest::Pixel;
using qdtest::Pixels;
using qdtest::World;

namespace {

// Shapes of every kind, drawn at k times their size with a k times wider pen.
void DrawShapes(short k) {
  // Takes left, top, right, bottom and reorders them for Rect, which starts with top. With k = 2,
  // R(5, 5, 45, 35) becomes Rect{10, 10, 70, 90}.
  auto R = [k](int l, int t, int r, int b) { return Rect{short(t * k), short(l * k), short(b * k), short(r * k)}; };
  Rect clip = R(2, 2, 98, 78);
  // This clip outlives the function; Record puts the old one back, while a direct caller keeps it.
  ClipRect(&clip);
  Rect frame = R(5, 5, 45, 35);
  FrameRect(&frame);
  PenSize(2 * k, k);
  Rect oval = R(50, 5, 95, 30);
  FrameOval(&oval);
  PenNormal();
  RGBColor red{0xDDDD, 0x1111, 0x2222}, blue{0x1111, 0x2222, 0xCCCC};
  RGBForeColor(&red);
  Rect rr = R(10, 40, 40, 70);
  PaintRoundRect(&rr, 12 * k, 8 * k);
  ForeColor(blackColor);
  PenSize(k, k);
  FrameRoundRect(&rr, 12 * k, 8 * k);
  RGBForeColor(&blue);
  Rect arc = R(50, 35, 90, 75);
  PaintArc(&arc, 45, 120);
  ForeColor(blackColor);
  FrameArc(&arc, 200, 100);
  PolyHandle poly = OpenPoly();
  MoveTo(60 * k, 10 * k);
  LineTo(80 * k, 20 * k);
  LineTo(65 * k, 28 * k);
  LineTo(60 * k, 10 * k);
  ClosePoly();
  Pattern grey;
  FillPoly(poly, GetQDGlobalsGray(&grey));
  FramePoly(poly);
  KillPoly(poly);
  PenSize(k, 3 * k);
  MoveTo(5 * k, 75 * k);
  LineTo(95 * k, 60 * k);
  // Xor mixes with what is already there, so this oval has to come after the shapes it overlaps
  // for two runs to match.
  PenMode(patXor);
  Rect x = R(20, 10, 70, 50);
  PaintOval(&x);
  PenNormal();
  Rect erase = R(25, 15, 30, 20);
  EraseRect(&erase);
  InvertRect(&frame);
}

// Records a picture in the current port, leaving the port's clip as it was.
PicHandle Record(const Rect& frame, void (*draw)()) {
  // The drawing functions set clips of their own. Without this copy, the playback that follows in
  // the same port would be cut by whatever clip the recording left behind.
  RgnHandle clip = NewRgn();
  GetClip(clip);
  PicHandle pic = OpenPicture(&frame);
  EXPECT_NE(pic, nullptr);
  draw();
  ClosePicture();
  EXPECT_EQ(QDError(), noErr);
  SetClip(clip);
  DisposeRgn(clip);
  return pic;
}

// A file that cannot be opened gives an empty vector, which WalkPict then reports as "short file".
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- A PICT walker written from the file format ----

struct Walk {
  // Set just at the end opcode; a walk that stops earlier leaves it false, with the reason and
  // offset in error.
  bool ok = false;
  std::string error;
  std::vector<uint16_t> opcodes;  // in order, the end opcode last
  // Keyed by comment kind; a later comment of the same kind replaces the earlier one.
  std::map<int, std::vector<uint8_t>> longComments;
  std::set<int> shortComments;
  size_t end = 0;                 // offset just after the end opcode
};

// Steps through a whole file by working out the data length of each opcode. The layout is 512 zero
// bytes, a size word, an 8-byte frame, the version at 522 and opcodes from 526. An opcode with no
// known length ends the walk, since the next one could not be found.
Walk WalkPict(const std::vector<uint8_t>& f) {
  Walk w;
  size_t p = 512;
  auto fail = [&](const std::string& e) {
    w.error = e + " at " + std::to_string(p);
    return w;
  };
  // Big-endian word. Past the end it gives 0xFFFFFFFF, which no two-byte value can equal, so
  // callers can tell a missing word from a real one.
  auto word = [&](size_t at) { return at + 2 <= f.size() ? unsigned(f[at] << 8 | f[at + 1]) : 0xFFFFFFFFu; };
  if (f.size() < 512 + 10 + 4) return fail("short file");
  for (size_t i = 0; i < 512; ++i)
    if (f[i]) return fail("header not zero");
  // The size field holds just the low 16 bits of the length after the header: 70000 bytes would be
  // stored as 4464.
  if (word(512) != ((f.size() - 512) & 0xFFFF)) return fail("picSize");
  p = 522;
  if (word(p) != 0x0011 || word(p + 2) != 0x02FF) return fail("version");
  p += 4;
  for (;;) {
    // Opcodes sit on even offsets. The padding step at the foot of the loop keeps p even, so this
    // guards the walker's own arithmetic.
    if (p % 2) return fail("odd opcode offset");
    unsigned op = word(p);
    if (op == 0xFFFFFFFFu) return fail("no end opcode");
    w.opcodes.push_back(uint16_t(op));
    p += 2;
    size_t len = 0;
    // A missing length word turns into a length of about 4 GB, which the check for data past the
    // end then rejects.
    auto lenWord = [&](size_t extra) { return word(p) + extra; };
    if (op == 0x00FF) {
      w.end = p;
      w.ok = true;
      return w;
    } else if (op == 0x0C00) {
      len = 24;
    } else if (op == 0x0000 || op == 0x001E || (op >= 0x0038 && op <= 0x003F) || (op >= 0x0048 && op <= 0x004F) ||
               (op >= 0x0058 && op <= 0x005F)) {
      // The ranges here repeat the previous rectangle, rounded rectangle or oval, so nothing
      // follows the opcode.
      len = 0;
    } else if (op == 0x0001 || (op >= 0x0070 && op <= 0x0087)) {
      len = lenWord(0);  // region or polygon: its size word counts itself
      // The smallest valid size is 10: the size word itself and an 8-byte bounding box.
      if (len < 10) return fail("region/polygon size");
    } else if (op == 0x0003 || op == 0x0005 || op == 0x0008 || op == 0x000D || op == 0x0015 || op == 0x0016 ||
               op == 0x0023 || op == 0x00A0) {
      len = 2;
    } else if (op == 0x0004) {
      // One data byte leaves p odd, so the padding at the foot of the loop skips a filler byte.
      len = 1;
    } else if (op == 0x0006 || op == 0x0007 || op == 0x000B || op == 0x000C || op == 0x000E || op == 0x000F ||
               op == 0x0021 || (op >= 0x0068 && op <= 0x006F)) {
      len = 4;
    } else if (op == 0x0002 || op == 0x0009 || op == 0x000A || op == 0x0010 || op == 0x0020 ||
               (op >= 0x0030 && op <= 0x0037) || (op >= 0x0040 && op <= 0x0047) || (op >= 0x0050 && op <= 0x0057)) {
      len = 8;
    } else if (op == 0x001A || op == 0x001B || op == 0x001D || op == 0x001F || op == 0x0022) {
      len = 6;
    } else if (op >= 0x0060 && op <= 0x0067) {
      // An arc carries its 8-byte rectangle and two 2-byte angles.
      len = 12;
    } else if (op == 0x0028) {
      // A 4-byte position, a count byte, then the characters. "Quorvel 0123" has 12 of them, so
      // the length is 17 and one pad byte follows.
      len = 5 + (p + 4 < f.size() ? f[p + 4] : 0);
    } else if (op == 0x0029 || op == 0x002A) {
      // One offset byte and the count byte come before the characters; the next case has two
      // offset bytes.
      len = 2 + (p + 1 < f.size() ? f[p + 1] : 0);
    } else if (op == 0x002B) {
      len = 3 + (p + 2 < f.size() ? f[p + 2] : 0);
    } else if ((op >= 0x0024 && op <= 0x0027) || op == 0x002C || op == 0x002E || op == 0x002F) {
      // Here the length word does not count itself, so its own two bytes are added.
      len = lenWord(2);
    } else if (op == 0x00A1) {
      unsigned kind = word(p), size = word(p + 2);
      // Must come before the copy, whose iterators would otherwise run past the end of the file.
      if (p + 4 + size > f.size()) return fail("comment size");
      w.longComments[int(kind)] = std::vector<uint8_t>(f.begin() + long(p) + 4, f.begin() + long(p + 4 + size));
      len = 4 + size;
    } else if (op == 0x009A || op == 0x009B) {
      // Direct pixel map: base address, pixel map, two rectangles, mode,
      // optional mask region, then packed rows.
      size_t q = p + 4;
      // The top two bits of this word are flags, not part of the row length.
      unsigned rowBytes = word(q) & 0x3FFF;
      // The bounds follow the row length as top, left, bottom, right, so top is at q + 2 and
      // bottom at q + 6. They are read as signed because a map may start above zero.
      int height = int16_t(word(q + 6)) - int16_t(word(q + 2));
      unsigned packType = word(q + 12);
      q += 46;                   // pixel map after the base address
      q += 8 + 8 + 2;            // source and destination rectangles, mode
      // The mask region's size word counts itself, so adding it lands on the first packed row.
      if (op == 0x009B) q += word(q);
      if (packType != 4 || rowBytes < 8 || height <= 0) return fail("pixel map kind");
      for (int row = 0; row < height; ++row) {
        // Each row starts with its packed length, in two bytes when rowBytes is over 250 and in
        // one otherwise: rowBytes of 80 takes one byte, 4800 takes two.
        size_t count = rowBytes > 250 ? word(q) : (q < f.size() ? f[q] : 0);
        q += (rowBytes > 250 ? 2 : 1) + count;
        if (q > f.size()) return fail("packed rows");
      }
      len = q - p;
    } else {
      return fail("unknown opcode " + std::to_string(op));
    }
    // Has to run before p moves on, while p still points at the comment's kind.
    if (op == 0x00A0) w.shortComments.insert(int(word(p)));
    if (p + len > f.size()) return fail("data past the end");
    p += len;
    if (p % 2) ++p;
  }
}

bool Has(const Walk& w, uint16_t op) { return std::find(w.opcodes.begin(), w.opcodes.end(), op) != w.opcodes.end(); }

// The ImageMagick converter when the real one is installed.
std::string Converter() {
  // The first path that can be opened wins; an empty result means neither exists or can be read,
  // and the tests treat that as a failure, not a skip.
  for (const char* c : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"}) {
    if (std::FILE* f = std::fopen(c, "rb")) {
      std::fclose(f);
      return c;
    }
  }
  return "";
}

TEST(QuickDrawPictures, ScaledPlaybackEqualsDrawingAtThatScale) {
  const Rect frame{0, 0, 80, 100}, twice{0, 0, 160, 200};
  World direct1(100, 80), direct2(200, 160);
  // direct2 became current when it was made, so the unscaled drawing has to switch back to direct1
  // first.
  SetGWorld(direct1.get(), nullptr);
  DrawShapes(1);
  SetGWorld(direct2.get(), nullptr);
  DrawShapes(2);
  direct2.Save("pict_direct_x2");

  World played(200, 160);
  // Record takes a plain function pointer, so the scale is fixed inside a lambda that captures
  // nothing.
  PicHandle pic = Record(frame, [] { DrawShapes(1); });
  EXPECT_EQ(InkOf(played.get()).count, 0);  // recording draws nothing
  Rect bounds;
  QDGetPictureBounds(pic, &bounds);
  EXPECT_TRUE(EqualRect(&bounds, &frame));
  // The 100 by 80 frame goes into 200 by 160, so playback must double coordinates, pen and corner
  // sizes alike to match DrawShapes(2) pixel for pixel.
  DrawPicture(pic, &twice);
  EXPECT_EQ(QDError(), noErr);
  played.Save("pict_played_x2");
  EXPECT_EQ(Pixels(played.get()), Pixels(direct2.get()));

  World same(100, 80);
  DrawPicture(pic, &frame);
  EXPECT_EQ(Pixels(same.get()), Pixels(direct1.get()));

  // Into an offset rectangle of a port whose own state stays as it was.
  World offset(130, 100);
  RGBColor green{0, 0xFFFF, 0};
  RGBForeColor(&green);
  // The picture sets its own pen and colours as it plays; this odd pen and the green show whether
  // the port gets its own back.
  PenSize(7, 7);
  Rect shifted{20, 30, 100, 130};
  DrawPicture(pic, &shifted);
  RGBColor fg;
  GetForeColor(&fg);
  EXPECT_EQ(fg.green, 0xFFFF);
  EXPECT_EQ(offset.get()->pnSize.h, 7);
  // The destination starts at h 30, v 20, so picture point (5, 20), on the left edge of the first
  // frame, should land at (35, 40).
  EXPECT_EQ(Pixel(offset.get(), 30 + 5, 20 + 20), Pixel(direct1.get(), 5, 20));
  EXPECT_EQ(InkOf(offset.get(), Rect{0, 0, 20, 130}).count, 0);
  KillPicture(pic);
}

// A length-prefixed copy of a text.
struct PStr {
  // The first byte is the length and the text follows without a NUL, which limits it to 255
  // characters; longer text is cut.
  Str255 s;
  explicit PStr(const char* text) {
    size_t n = std::min<size_t>(std::strlen(text), 255);
    s[0] = uint8_t(n);
    std::memcpy(s + 1, text, n);
  }
};

// Bars drawn under a clip that changes between them, and changes back: each
// is drawn under the clip in force when it was drawn.
void DrawUnderChangingClips() {
  const Rect left{0, 0, 40, 20}, right{0, 40, 40, 60}, whole{0, 0, 40, 60};
  const Rect top{0, 0, 10, 60}, middle{15, 0, 25, 60}, bottom{30, 0, 40, 60};
  ClipRect(&left);
  PaintRect(&top);
  ClipRect(&right);
  PaintRect(&middle);
  ClipRect(&left);
  PaintRect(&bottom);
  // Widening the clip must affect later drawing alone: the thin bar at rows 36 to 38 runs the full
  // width, while the bars before it stay cut.
  ClipRect(&whole);
  const Rect last{36, 0, 38, 60};
  PaintRect(&last);
}

TEST(QuickDrawPictures, EachShapeIsDrawnUnderTheClipOfItsTime) {
  const Rect frame{0, 0, 40, 60};
  World direct(60, 40);
  DrawUnderChangingClips();
  World played(60, 40);
  PicHandle pic = Record(frame, DrawUnderChangingClips);
  DrawPicture(pic, &frame);
  EXPECT_EQ(QDError(), noErr);
  EXPECT_EQ(Pixels(played.get()), Pixels(direct.get()));
  // Point (50, 20) is in the middle bar and inside the right clip, columns 40 to 60. Point (50, 5)
  // is in the top bar, but its clip ended at column 20.
  EXPECT_NE(Pixel(played.get(), 50, 20), 0xFFFFFFu);  // the middle bar, right of the first clip
  EXPECT_EQ(Pixel(played.get(), 50, 5), 0xFFFFFFu);   // the top bar stops at its clip
  KillPicture(pic);
}

// Sizes and positions grow with k, so DrawWords(2) is what a doubled playback of DrawWords(1)
// should resemble. The face is reset at the end, but font and size stay set in the port.
void DrawWords(short k) {
  short helvetica = QvFontNumber("Helvetica");
  TextFont(helvetica);
  TextSize(short(14 * k));
  MoveTo(short(8 * k), short(30 * k));
  DrawString(PStr("Quorvel 0123").s);
  TextFace(bold);
  TextSize(short(10 * k));
  MoveTo(short(8 * k), short(55 * k));
  // The space after \xA5 also ends the escape; a B placed right behind it would be read as another
  // hex digit.
  DrawString(PStr("Labels \xA5 Barcodes").s);  // a Mac Roman bullet
  TextFace(normal);
}

TEST(QuickDrawPictures, TextPlaysBackCloseToDrawingAtThatScale) {
  const Rect frame{0, 0, 70, 140}, twice{0, 0, 140, 280};
  World direct(280, 140);
  DrawWords(2);
  direct.Save("pict_text_direct_x2");
  World played(280, 140);
  PicHandle pic = Record(frame, [] { DrawWords(1); });
  DrawPicture(pic, &twice);
  played.Save("pict_text_played_x2");
  qdtest::Ink a = InkOf(direct.get()), b = InkOf(played.get());
  // Without a minimum, two blank worlds would pass the comparisons below.
  ASSERT_GT(a.count, 200);
  // Text is compared by amount of ink and extent, not by pixels: with 1000 inked pixels drawn
  // directly, 900 to 1100 are accepted.
  EXPECT_NEAR(b.count, a.count, a.count * 0.1);
  EXPECT_NEAR(b.box.left, a.box.left, 2);
  EXPECT_NEAR(b.box.right, a.box.right, 4);
  EXPECT_NEAR(b.box.top, a.box.top, 2);
  EXPECT_NEAR(b.box.bottom, a.box.bottom, 2);
  KillPicture(pic);
}

TEST(QuickDrawPictures, PictFileWalksCleanlyAndReadsBack) {
  const Rect frame{0, 0, 80, 100};
  World w(100, 80);
  PicHandle pic = Record(frame, [] {
    DrawShapes(1);
    DrawWords(1);
    PicComment(PostScriptBegin, 0, nullptr);
    char text[] = "%!PS ok";
    // PicComment takes a handle, a pointer to a pointer, so the address of this local pointer
    // serves as one for the call.
    char* data = text;
    // The text lives on the lambda's stack and is gone before the file is written, so finding it
    // there later shows that it was copied during recording.
    PicComment(PostScriptEnd + 9, short(std::strlen(text)), &data);
  });
  const std::string path = qvtest::OutDir() + "/pict_shapes_text.pict";
  ASSERT_TRUE(QvWritePictFile(pic, path.c_str()));
  std::vector<uint8_t> file = ReadFile(path);
  std::vector<uint8_t> bytes = QvPictBytes(pic);
  // The file is the picture's own bytes behind a 512-byte header, which is why the comparison
  // starts at offset 512.
  ASSERT_EQ(file.size(), bytes.size() + 512);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin() + 512));
  EXPECT_EQ(size_t(GetHandleSize(reinterpret_cast<Handle>(pic))), bytes.size());

  Walk walk = WalkPict(file);
  ASSERT_TRUE(walk.ok) << walk.error;
  EXPECT_EQ(walk.end, file.size());  // the end opcode is the last thing
  EXPECT_EQ(walk.opcodes.front(), 0x0C00);
  EXPECT_EQ(walk.opcodes.back(), 0x00FF);
  // These opcodes must occur at least once, in whatever order. A change to DrawShapes or DrawWords
  // that drops a kind of shape or text setting can fail here.
  for (uint16_t op : {0x0001, 0x0003, 0x0004, 0x0007, 0x0008, 0x000A, 0x000B, 0x000D, 0x001A, 0x0020, 0x0028,
                      0x002C, 0x0030, 0x0033, 0x0032, 0x0040, 0x0041, 0x0050, 0x0051, 0x0060, 0x0061, 0x0070,
                      0x0074, 0x00A0, 0x00A1})
    EXPECT_TRUE(Has(walk, op)) << std::hex << op;
  EXPECT_TRUE(walk.shortComments.count(PostScriptBegin));
  // A fatal check, because operator[] on the next lines would quietly add an empty entry for a
  // missing kind.
  ASSERT_TRUE(walk.longComments.count(PostScriptEnd + 9));
  EXPECT_EQ(std::string(walk.longComments[PostScriptEnd + 9].begin(), walk.longComments[PostScriptEnd + 9].end()),
            "%!PS ok");

  // Reading the file back gives a picture that plays the same.
  PicHandle back = QvReadPictFile(path.c_str());
  ASSERT_NE(back, nullptr);
  // Equal bytes show that nothing was lost in reading; the two playbacks then show that the
  // reloaded picture is usable as well.
  EXPECT_EQ(QvPictBytes(back), bytes);
  World a(100, 80), b(100, 80);
  SetGWorld(a.get(), nullptr);
  DrawPicture(pic, &frame);
  SetGWorld(b.get(), nullptr);
  DrawPicture(back, &frame);
  EXPECT_EQ(Pixels(a.get()), Pixels(b.get()));
  a.Save("pict_shapes_text");
  KillPicture(pic);
  KillPicture(back);

  // ImageMagick's PICT reader walks the file too.
  std::string convert = Converter();
  // Both pictures are already disposed of, so stopping here leaks neither.
  ASSERT_FALSE(convert.empty()) << "ImageMagick's convert is missing (Debian package imagemagick)";
  std::string cmd = convert + " '" + path + "' '" + qvtest::OutDir() + "/pict_shapes_text_im.png' 2>&1";
  // std::system returns a wait status, from which WEXITSTATUS takes the converter's exit code.
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << cmd;
}

TEST(QuickDrawPictures, CopyBitsIsRecordedAsPixels) {
  // A small image with colours and a diagonal.
  World src(20, 12);
  RGBColor c1{0xFFFF, 0x8000, 0}, c2{0x2000, 0x4000, 0xFFFF};
  RGBForeColor(&c1);
  Rect a{0, 0, 12, 10};
  PaintRect(&a);
  RGBForeColor(&c2);
  MoveTo(0, 0);
  LineTo(19, 11);
  // With the source 20 wide and 12 high, scaled is 40 by 24, exactly double, and d is 20 by 12,
  // the same size.
  const Rect s{0, 0, 12, 20}, frame{0, 0, 30, 50}, scaled{5, 5, 29, 45}, d{5, 5, 17, 25};

  // Recorded, not drawn, and played back the same as copied directly.
  for (const Rect& to : {scaled, d}) {
    World direct(50, 30);
    CopyBits(src.get(), direct.get(), &s, &to, srcCopy, nullptr);
    World rec(50, 30);
    // The picture belongs to the current port, which is rec because it was constructed last, so
    // the copy into rec below is captured and not drawn.
    PicHandle pic = OpenPicture(&frame);
    CopyBits(src.get(), rec.get(), &s, &to, srcCopy, nullptr);
    ClosePicture();
    EXPECT_EQ(InkOf(rec.get()).count, 0);
    DrawPicture(pic, &frame);
    EXPECT_EQ(Pixels(rec.get()), Pixels(direct.get()));
    KillPicture(pic);
  }

  World direct(50, 30);
  CopyBits(src.get(), direct.get(), &s, &d, srcCopy, nullptr);
  PicHandle pic = OpenPicture(&frame);
  // The same copy again, now captured by the picture. The pixels from the first copy stay in
  // direct as the reference for the converted image.
  CopyBits(src.get(), direct.get(), &s, &d, srcCopy, nullptr);
  ClosePicture();
  const std::string path = qvtest::OutDir() + "/pict_bits.pict";
  ASSERT_TRUE(QvWritePictFile(pic, path.c_str()));
  Walk walk = WalkPict(ReadFile(path));
  ASSERT_TRUE(walk.ok) << walk.error;
  EXPECT_TRUE(Has(walk, 0x009A));
  KillPicture(pic);

  // ImageMagick decodes the packed pixels to the same image (it places them
  // unscaled at the destination's corner, so this copy is unscaled).
  std::string convert = Converter();
  ASSERT_FALSE(convert.empty()) << "ImageMagick's convert is missing (Debian package imagemagick)";
  const std::string ppm = qvtest::OutDir() + "/pict_bits_im.ppm";
  // Without compression the converter writes the text form of PPM, magic P3, whose decimal numbers
  // the stream reads below can parse. Depth 8 keeps channels within 0 to 255, ready to be packed
  // into one pixel value.
  std::string cmd = convert + " '" + path + "' -compress none -depth 8 'ppm:" + ppm + "' 2>&1";
  ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << cmd;
  std::ifstream in(ppm);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  ASSERT_EQ(magic, "P3");
  // The converted image has the size of the picture's frame, not that of the copied rectangle.
  ASSERT_EQ(w, 50);
  ASSERT_EQ(h, 30);
  int mismatches = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int r, g, b;
      in >> r >> g >> b;
      uint32_t want = Pixel(direct.get(), x, y);
      // Just the 240 pixels inside d are compared, columns 5 to 24 and rows 5 to 16; the
      // background around them is left out.
      bool inImage = x >= d.left && x < d.right && y >= d.top && y < d.bottom;
      if (inImage && uint32_t(r << 16 | g << 8 | b) != want) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0);
}

TEST(QuickDrawPictures, NestedPlaybackIsRecordedWithItsComments) {
  const Rect frame{0, 0, 80, 100};
  World w(100, 80);
  PicHandle inner = Record(frame, [] {
    DrawShapes(1);
    PicComment(PostScriptBegin, 0, nullptr);
    Handle data = NewHandle(3);
    std::memcpy(*data, "abc", 3);
    PicComment(200, 100, data);  // a size past the block reads only the block
    // The block is freed while the picture is still recording, so the "abc" found at the end must
    // come from a copy.
    DisposeHandle(data);
  });
  PicHandle outer = OpenPicture(&frame);
  // With a picture open, playing inner draws nothing but feeds its shapes and comments into outer.
  DrawPicture(inner, &frame);
  ClosePicture();
  // The walker expects a file, so 512 zero bytes are put in front of the picture's bytes in
  // memory.
  Walk walk = WalkPict([&] {
    std::vector<uint8_t> f(512, 0);
    std::vector<uint8_t> b = QvPictBytes(outer);
    f.insert(f.end(), b.begin(), b.end());
    return f;
  }());
  ASSERT_TRUE(walk.ok) << walk.error;
  EXPECT_TRUE(walk.shortComments.count(PostScriptBegin));
  ASSERT_TRUE(walk.longComments.count(200));
  EXPECT_EQ(std::string(walk.longComments[200].begin(), walk.longComments[200].end()), "abc");
  World a(100, 80), b(100, 80);
  SetGWorld(a.get(), nullptr);
  DrawPicture(inner, &frame);
  SetGWorld(b.get(), nullptr);
  DrawPicture(outer, &frame);
  EXPECT_EQ(Pixels(a.get()), Pixels(b.get()));
  KillPicture(inner);
  KillPicture(outer);
}

TEST(QuickDrawPictures, TooLargePictureFailsCleanly) {
  // Noise does not pack: each copy of this world adds about 4.3 MB.
  World noise(1200, 1200);
  std::mt19937 rng(7);
  // Writing to the surface's memory directly needs a flush before and mark_dirty after, or Cairo
  // could work from stale contents.
  cairo_surface_flush(noise.get()->surface);
  uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(noise.get()->surface));
  // Cairo gives the stride in bytes; px counts 4-byte pixels.
  int stride = cairo_image_surface_get_stride(noise.get()->surface) / 4;
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1200; ++x) px[y * stride + x] = rng() & 0xFFFFFF;
  cairo_surface_mark_dirty(noise.get()->surface);

  World w(100, 100);
  const Rect frame{0, 0, 100, 100}, all{0, 0, 1200, 1200};
  PicHandle pic = OpenPicture(&frame);
  ASSERT_NE(pic, nullptr);
  // Five copies come to about 21 MB, enough to go past what a picture may hold.
  for (int i = 0; i < 5; ++i) CopyBits(noise.get(), w.get(), &all, &frame, srcCopy, nullptr);
  Rect r{10, 10, 20, 20};
  PaintRect(&r);  // after the failure, recording stays off without harm
  ClosePicture();
  // The error from the failed copy must still stand here, after a further PaintRect and the close.
  EXPECT_EQ(QDError(), memFullErr);
  // A failed recording still leaves a handle, emptied to size 0, and it has to be killed like any
  // other picture.
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(pic)), 0);
  EXPECT_TRUE(QvPictBytes(pic).empty());
  EXPECT_FALSE(QvWritePictFile(pic, (qvtest::OutDir() + "/pict_never.pict").c_str()));
  DrawPicture(pic, &frame);
  EXPECT_EQ(QDError(), paramErr);
  // Covers the whole sequence: neither the copies, the rectangle nor the refused playback left a
  // mark on the world.
  EXPECT_EQ(InkOf(w.get()).count, 0);
  KillPicture(pic);

  // The port records again afterwards.
  PicHandle next = OpenPicture(&frame);
  PaintRect(&r);
  ClosePicture();
  EXPECT_EQ(QDError(), noErr);
  DrawPicture(next, &frame);
  // The rectangle is 10 by 10, so exactly 100 pixels; a clip or pen state left over from the
  // failure could change the count.
  EXPECT_EQ(InkOf(w.get()).count, 100);
  KillPicture(next);
}

TEST(QuickDrawPictures, BadPicturesAreRefused) {
  World w(50, 50);
  const Rect frame{0, 0, 50, 50}, empty{0, 0, 0, 50};
  EXPECT_EQ(OpenPicture(&empty), nullptr);
  EXPECT_EQ(QDError(), paramErr);
  PicHandle pic = OpenPicture(&frame);
  ASSERT_NE(pic, nullptr);
  // The refused second call must not disturb the first recording, which goes on to take the oval
  // and the frame below.
  EXPECT_EQ(OpenPicture(&frame), nullptr);  // one at a time per port
  Rect r{5, 5, 25, 45};
  PaintOval(&r);
  FrameRect(&r);
  ClosePicture();
  std::vector<uint8_t> good = QvPictBytes(pic);
  // Size word, frame, version and header opcode take 2 + 8 + 4 + 26 = 40 bytes, so anything above
  // that is recorded drawing.
  ASSERT_GT(good.size(), 40u);

  // Three bytes less cuts off the two-byte end opcode and one byte before it.
  EXPECT_EQ(QvPictFromBytes(good.data(), good.size() - 3), nullptr);  // no end opcode
  std::vector<uint8_t> v1 = good;
  // Offset 10 follows the size word and frame. A version 1 picture has one-byte opcodes, so its
  // version is 0x11 0x01 where version 2 has 0x0011 0x02FF.
  v1[10] = 0x11;  // a version 1 picture
  v1[11] = 0x01;
  EXPECT_EQ(QvPictFromBytes(v1.data(), v1.size()), nullptr);
  // The end opcode is taken off and put back after opcode 0x0090, so the unsupported opcode is
  // what is wrong with this copy.
  std::vector<uint8_t> unknown(good.begin(), good.end() - 2);
  for (uint8_t b : {0x00, 0x90, 0x00, 0xFF}) unknown.push_back(b);  // a bitmap opcode we do not write
  EXPECT_EQ(QvPictFromBytes(unknown.data(), unknown.size()), nullptr);
  EXPECT_EQ(QvPictFromBytes(nullptr, 0), nullptr);
  // The untouched bytes must still load, which ties the refusals above to the changes made to the
  // copies.
  PicHandle again = QvPictFromBytes(good.data(), good.size());
  ASSERT_NE(again, nullptr);
  KillPicture(again);

  const std::string headerOnly = qvtest::OutDir() + "/pict_header_only.pict";
  {
    // The inner block closes the stream, so all 512 bytes are on disk before the file is read
    // back.
    std::ofstream out(headerOnly, std::ios::binary);
    std::vector<char> zeros(512, 0);
    out.write(zeros.data(), long(zeros.size()));
  }
  EXPECT_EQ(QvReadPictFile(headerOnly.c_str()), nullptr);
  EXPECT_EQ(QvReadPictFile((qvtest::OutDir() + "/no such file.pict").c_str()), nullptr);
  EXPECT_FALSE(QvWritePictFile(pic, "/nonexistent-folder/x.pict"));

  // A handle that is not a picture draws nothing.
  Handle junk = NewHandle(8);
  DrawPicture(reinterpret_cast<PicHandle>(junk), &frame);
  EXPECT_EQ(QDError(), paramErr);
  DisposeHandle(junk);

  // Damaged copies of a real picture never crash: each one is refused or plays.
  PicHandle full = Record(frame, [] { DrawShapes(1); DrawWords(1); });
  std::vector<uint8_t> bytes = QvPictBytes(full);
  // A fixed seed gives the same 300 damaged copies on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  int played = 0;
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> bad = bytes;
    // Damage starts at offset 14, behind the size, frame and version, so it falls on opcodes and
    // their data and is not turned away at the version check.
    for (int k = 0; k < 3; ++k) bad[14 + rng() % (bad.size() - 14)] = uint8_t(rng());
    if (PicHandle p = QvPictFromBytes(bad.data(), bad.size())) {
      DrawPicture(p, &frame);
      KillPicture(p);
      ++played;
    }
  }
  // If all copies were refused, the loop would never have tried playback of damaged data.
  EXPECT_GT(played, 0);
  KillPicture(full);

  // Killing a picture while it records ends that recording unkept.
  PicHandle killed = OpenPicture(&frame);
  PaintRect(&r);
  // The port must let go of the picture here, since ClosePicture comes after the handle is gone
  // and still has to report noErr.
  KillPicture(killed);
  ClosePicture();
  EXPECT_EQ(QDError(), noErr);
  KillPicture(pic);
}

}  // namespace
