// The drawing layer: its string value, symbol table and exception, fonts,
// offscreen bitmap and drawing context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drawingcode/DrawingContext.h"
#include "drawingcode/LayerErrors.h"
#include "drawingcode/LayerFonts.h"
#include "drawingcode/OffscreenBitmap.h"
#include "drawingcode/PngKit.h"
#include "toolbox/Fonts.h"

using namespace Tyvra;

namespace {

// Reads the PNG of a bitmap at an angle back with libpng.
pngtest::Png PngOf(const AVOffscreen& b, int degrees, float resolution = 203) {
  long length = 0;
  unsigned char* bytes = b.GetPng("unused", degrees, resolution, &length);
  pngtest::Png p = pngtest::ReadPng(bytes, size_t(length));
  std::free(bytes);
  return p;
}

struct Drawn {
  explicit Drawn(int w, int h) : bitmap(static_cast<unsigned short>(w), static_cast<unsigned short>(h)) {
    dc = bitmap.GetMainDisplayContext();
  }
  ~Drawn() { AVOffscreen::ReleaseDisplayContext(dc); }
  AVOffscreen bitmap;
  AVDC* dc;
};

bool Black(uint32_t argb) { return argb == 0xFF000000u; }

}  // namespace

TEST(LayerString, FormsAndConversions) {
  // Empty texts, 300-byte texts and embedded zeros.
  EXPECT_TRUE(UtString() == UtString(""));
  EXPECT_EQ(UtString("").Length(), 0u);
  EXPECT_EQ(UtString("").ToUnsignedCharPtr()[0], 0);
  const std::string long300(300, 'x');
  const UtString l(long300.c_str());
  EXPECT_EQ(l.Length(), 300u);
  EXPECT_EQ(std::strlen(l.ToCharPtr()), 300u);
  EXPECT_EQ(l.ToUnsignedCharPtr()[0], 255);
  EXPECT_EQ(UtString("ab\0cd", 5).ToStdString(), "ab");
  const char abc0d[] = {'a', 'b', 'c', 0, 'd'};
  EXPECT_EQ(UtString(abc0d, 5).Length(), 3u);
  // Mac Roman bytes survive both ways; a wide character above 255 has no narrow form.
  const char mac[] = {'\xD2', 'a', '\xA5', 0};
  EXPECT_STREQ(UtString(mac).ToCharPtr(), mac);
  UtString wide(std::wstring(L"ab\x0152" L"c"));
  EXPECT_EQ(wide.Length(), 4u);
  EXPECT_EQ(wide.ToStdString(), "ab");
  EXPECT_EQ(wide.ToUTF16Array()[2], 0x0152);
  // The caches follow every change.
  UtString s("abc");
  EXPECT_STREQ(s.ToCharPtr(), "abc");
  s.Append("def");
  s.Append('g');
  s.Append('\0');
  s.Append(long(-12));
  EXPECT_STREQ(s.ToCharPtr(), "abcdefg-12");
  EXPECT_EQ(s.ToUnsignedCharPtr()[0], 10);
  s.SetValue(2.5);
  EXPECT_STREQ(s.ToCharPtr(), "2.500000");
  s.SetValue(true);
  EXPECT_STREQ(s.ToCharPtr(), "true");
  const unsigned char pascal[] = {3, 'x', 'y', 'z'};
  s.SetValue(pascal);
  EXPECT_STREQ(s.ToCharPtr(), "xyz");
  s = "hello";
  const UtString copy(s);
  EXPECT_STREQ(copy.ToCharPtr(), "hello");
}

TEST(LayerString, Transformations) {
  struct Slice {
    const char* text;
    unsigned long start, count;
    const char* expected;
  };
  for (const Slice& c : {Slice{"abcdef", 2, 100, "cdef"}, Slice{"abcdef", 6, 1, ""}, Slice{"abcdef", 10, 1, ""}})
    EXPECT_STREQ(UtString(c.text).Mid(c.start, c.count).ToCharPtr(), c.expected) << c.text << " " << c.start;
  EXPECT_STREQ(UtString("abc").Left(10).ToCharPtr(), "abc");
  EXPECT_STREQ(UtString("abc").Right(2).ToCharPtr(), "bc");

  UtString words("  one two\t\tthree  ");
  std::vector<UtString> out{UtString("zero")};
  words.Tokenize(out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_STREQ(out[1].ToCharPtr(), "one");
  EXPECT_STREQ(out[2].ToCharPtr(), "two");
  EXPECT_STREQ(out[3].ToCharPtr(), "three");
  EXPECT_STREQ(words.ToCharPtr(), "one two\t\tthree");
  UtString blanks("   ");
  EXPECT_EQ(blanks.Trim().Length(), 0u);
  UtString spaced(" a b\tc ");
  EXPECT_STREQ(spaced.RemoveWhiteSpace().ToCharPtr(), "abc");

  const UtString lower("abc");
  EXPECT_STREQ(lower.MakeUpper().ToCharPtr(), "ABC");
  EXPECT_STREQ(lower.ToCharPtr(), "abc");
  EXPECT_TRUE(UtString("HeLLo").CaseBlindEqual(UtString("hello")));
  EXPECT_FALSE(UtString("hell").CaseBlindEqual(UtString("hello")));
  unsigned short at = 0;
  EXPECT_TRUE(UtString("hello").FindSubString(UtString("lo"), &at));
  EXPECT_EQ(at, 3);
  UtString hello("hello");
  EXPECT_TRUE(hello.ReplaceSubString(UtString("l"), UtString("L")));
  EXPECT_STREQ(hello.ToCharPtr(), "heLlo");
  EXPECT_FALSE(hello.ReplaceSubString(UtString("q"), UtString("Q")));
  EXPECT_EQ(UtString("a,b,,c").CountCharsMatching(','), 3);
  UtString quotes("\xD2" "a\xD3\xA5");
  quotes.MakeCrossPlatformASCII();
  EXPECT_STREQ(quotes.ToCharPtr(), "\"a\" ");
}

TEST(LayerString, NumbersBooleansAndSymbols) {
  EXPECT_EQ(UtString("42abc").ToSInt32(), 42);
  EXPECT_EQ(UtString("x").ToSInt32(), 0);
  EXPECT_FALSE(UtSymbolic::SymbolicExists("9lives"));
  EXPECT_THROW(UtSymbolic::GetSymbolic("9lives"), UtException);
  EXPECT_EQ(UtSymbolic::DefineSymbolic("9lives", 7), 7);
  EXPECT_EQ(UtString("9lives").ToSInt32(), 7);  // the table before the digits
  EXPECT_EQ(UtSymbolic::DefineSymbolic("9lives", 7), 7);
  try {
    UtSymbolic::DefineSymbolic("9lives", 8);
    ADD_FAILURE() << "no exception";
  } catch (const UtException& e) {
    EXPECT_EQ(e.Code(), int32_t(0xFD000006));
    EXPECT_STREQ(e.Message(), "Symbolic already exists.");
  }
  EXPECT_EQ(UtSymbolic::GetSymbolic("9lives"), 7);
  EXPECT_FALSE(UtSymbolic::SymbolicExists("9LIVES"));

  for (const char* t : {"True", "t"}) EXPECT_TRUE(UtString(t).ToBool()) << t;
  EXPECT_FALSE(UtString("false").ToBool());
  for (const char* t : {"yes", ""}) {
    try {
      UtString(t).ToBool();
      ADD_FAILURE() << t;
    } catch (const UtException& e) {
      EXPECT_EQ(e.Code(), int32_t(0xFD000004)) << t;
      EXPECT_STREQ(e.Message(), "Attempt to convert non-boolean to bool.");
    }
  }
}

TEST(LayerString, LengthPrefixedHelpers) {
  auto P = [](const char* text) {
    std::vector<unsigned char> p(1, static_cast<unsigned char>(std::strlen(text)));
    p.insert(p.end(), text, text + std::strlen(text));
    return p;
  };
  struct Float {
    const char* text;
    bool isFloat;
  };
  for (const Float& c : {Float{"+1.5", true}, Float{"12", true}, Float{"3.", true}, Float{".5", false},
                         Float{"+.5", false}, Float{"1.2.3", false}, Float{"1e5", false}})
    EXPECT_EQ(isPStringFloat(P(c.text).data()), c.isFloat) << c.text;
  EXPECT_TRUE(isPStringInteger(P("-12").data()));
  EXPECT_TRUE(isPStringInteger(P("").data()));
  EXPECT_FALSE(isPStringInteger(P("1-2").data()));
  EXPECT_EQ(FindPStrInPStr(P("abc").data(), P("b").data()), 2);
  EXPECT_EQ(FindPStrInPStr(P("abc").data(), P("bd").data()), -1);
  EXPECT_EQ(FindPStrInPStr(P("").data(), P("a").data()), -1);
  const std::string text300(300, 'y');
  unsigned char out[256];
  CStrToPStr(text300.c_str(), out);
  EXPECT_EQ(out[0], 255);
  NumToPString(-305, out);
  EXPECT_EQ(PStringToNum(out), -305);
  EXPECT_DOUBLE_EQ(PStringToFloat(P("2.25").data()), 2.25);
  unsigned char a[256];
  PStrCpy(a, P("ab").data());
  PStrAppend(a, P("cd").data());
  char c[256];
  PStrToCStr(a, c);
  EXPECT_STREQ(c, "abcd");
}

TEST(LayerErrors, ExceptionTexts) {
  const std::string message(100, 'm');
  const UtException cut(5, message.c_str(), "f", 12, 0);
  EXPECT_EQ(std::strlen(cut.Message()), 79u);
  const std::string plain = UtException(5, "m", "f", 12, 0).Display().ToStdString();
  EXPECT_NE(plain.find("Exception Caught: err: 5 m File: f Line: 12"), std::string::npos);
  EXPECT_EQ(plain.find("Platform"), std::string::npos);
  const std::string platform = UtException(5, "m", "f", 12, -43).Display().ToStdString();
  EXPECT_EQ(platform.substr(platform.size() - std::strlen(" Platform Error Code: -43")), " Platform Error Code: -43");
  EXPECT_STREQ(UtAssertFailed("a.cpp", 7, "x > 0").ToCharPtr(), "Assertion failed (file/line/expression) : a.cpp/7/x > 0");
}

TEST(LayerFonts, ManagerAndFonts) {
  AOFontManager* m = AOFontManager::GetFontManager();
  EXPECT_EQ(m, AOFontManager::GetFontManager());
  AOFont system = m->GetSystemFont();
  EXPECT_STREQ(system.GetName().ToCharPtr(), "Helvetica");
  EXPECT_EQ(system.GetSize(), 12.0f);
  AOFont arial = m->GetNamedFont(UtString("Arial"), 9);
  arial.SetBold(true);
  EXPECT_STREQ(arial.GetName().ToCharPtr(), "Arial");
  EXPECT_EQ(arial.GetSize(), 9.0f);
  arial.SetSize(14);
  EXPECT_EQ(arial.GetSize(), 14.0f);
  system = arial;
  EXPECT_EQ(system.GetSize(), 14.0f);
}

// The bitmap's own coordinates start at the bottom left; the first
// rectangle call turns them to the top left.
TEST(Offscreen, CoordinatesTurnOnTheFirstRectangle) {
  {
    Drawn d(100, 50);
    AVRect r;
    SetRectLTRB(&r, 0, 0, 2, 10);
    d.dc->SetFillColor(0, 0, 0, 255);
    d.dc->PaintRectangle(&r);  // before any turn: bottom left
    EXPECT_TRUE(Black(d.bitmap.PixelAt(0, 49)));
    EXPECT_TRUE(Black(d.bitmap.PixelAt(1, 40)));
    EXPECT_FALSE(Black(d.bitmap.PixelAt(0, 39)));
    d.dc->FillRectangle(10, 0, 2, 10);  // turns: top left
    EXPECT_TRUE(Black(d.bitmap.PixelAt(10, 0)));
    EXPECT_TRUE(Black(d.bitmap.PixelAt(11, 9)));
    EXPECT_FALSE(Black(d.bitmap.PixelAt(10, 10)));
    d.dc->PaintRectangle(&r);  // now top left too
    EXPECT_TRUE(Black(d.bitmap.PixelAt(0, 0)));
  }
  {
    Drawn d(100, 50);
    d.dc->SetPenSize(2.7f);
    EXPECT_EQ(d.dc->GetPenSize(), 2);
    d.dc->SetFillColor(255, 0, 0, 255);
    d.dc->FillRectangle(0, 0, 2, 10);
    EXPECT_EQ(d.bitmap.PixelAt(0, 0), 0xFFFF0000u);
    platformRGBColor clear;
    SetColorRGB(&clear, 0, 0, 255, 255);
    SetColorAlpha(&clear, 0);
    d.dc->SetFillColor(&clear);
    d.dc->FillRectangle(20, 0, 2, 10);
    EXPECT_EQ(d.bitmap.PixelAt(20, 0), 0u);
    // A round rectangle without an oval fills the plain rectangle.
    AVRect r;
    SetRectLTRB(&r, 30, 20, 40, 30);
    d.dc->SetFillColor(0, 0, 0, 255);
    d.dc->PaintRoundRectangle(&r, 0, 5);
    EXPECT_TRUE(Black(d.bitmap.PixelAt(30, 20)));
    EXPECT_TRUE(Black(d.bitmap.PixelAt(39, 29)));
    // Tracing draws nothing and hands the path over.
    d.dc->StartPolyTrace();
    d.dc->PenMoveTo(50, 10);
    d.dc->PenLineTo(90, 10);
    d.dc->PenLineTo(90, 40);
    std::unique_ptr<AVPath> path(d.dc->EndPolyTrace());
    ASSERT_TRUE(path);
    EXPECT_EQ(path->Count(), 3u);
    EXPECT_EQ(d.bitmap.PixelAt(70, 10), 0u);
    d.dc->PaintPoly(nullptr, path.get());
    EXPECT_TRUE(Black(d.bitmap.PixelAt(85, 15)));  // inside the closed triangle
    EXPECT_EQ(d.bitmap.PixelAt(55, 35), 0u);
  }
}

// A restored state brings back the colours and the pen size it saved, as
// it brings back the clip; a restore without a save changes nothing.
TEST(Offscreen, RestoredStateBringsBackColoursPenAndClip) {
  Drawn d(100, 50);
  d.dc->SetFillColor(255, 0, 0, 255);
  d.dc->SetFrameColor(0, 0, 255, 255);
  d.dc->SetPenSize(2);
  d.dc->FillRectangle(0, 0, 1, 1);  // turns the coordinates first
  d.dc->SaveState();
  d.dc->SetFillColor(0, 255, 0, 255);
  d.dc->SetFrameColor(0, 255, 0, 255);
  d.dc->SetPenSize(6);
  AVRect clip;
  SetRectLTRB(&clip, 0, 0, 10, 10);
  d.dc->SetClipRect(&clip);
  d.dc->FillRectangle(0, 20, 4, 4);
  EXPECT_EQ(d.bitmap.PixelAt(1, 21), 0u) << "outside the clip";
  d.dc->RestoreState();
  EXPECT_EQ(d.dc->GetPenSize(), 2);
  d.dc->FillRectangle(0, 20, 4, 4);
  EXPECT_EQ(d.bitmap.PixelAt(1, 21), 0xFFFF0000u) << "the saved fill, and no clip";
  d.dc->DrawRectangle(40, 20, 20, 20);
  EXPECT_EQ(d.bitmap.PixelAt(40, 30), 0xFF0000FFu) << "the saved frame colour";
  EXPECT_EQ(d.bitmap.PixelAt(37, 30), 0u) << "the saved pen, 2 pixels wide";
  d.dc->RestoreState();  // nothing saved: nothing changes, drawing goes on
  d.dc->FillRectangle(70, 20, 4, 4);
  EXPECT_EQ(d.bitmap.PixelAt(71, 21), 0xFFFF0000u);
}

// Text: the baseline at y pixels from the top, glyphs upright; widths are
// the sum of the font's advances.
TEST(Offscreen, TextStandsOnItsBaseline) {
  Drawn d(200, 60);
  AOFont font = AOFontManager::GetFontManager()->GetNamedFont(UtString("Helvetica"), 12);
  EXPECT_EQ(d.dc->GetUtStringWidth(UtString(""), font), 0.0f);
  const char* text = "HHEL";
  double sum = 0;
  for (const char* p = text; *p; ++p)
    sum += QvCharAdvance(QvFontNumber("Helvetica"), 0, 12, static_cast<unsigned char>(*p), true);
  EXPECT_NEAR(d.dc->GetUtStringWidth(UtString(text), font), sum, 0.01);
  AOFont big = AOFontManager::GetFontManager()->GetNamedFont(UtString("Helvetica"), 30);
  d.dc->SetFillColor(0, 0, 0, 255);
  d.dc->DrawUtString(UtString("T"), big, 10, 40);
  const pngtest::Png p = PngOf(d.bitmap, 0);
  const pngtest::Box box = pngtest::DarkBox(p, 0, 0, p.width, p.height);
  ASSERT_FALSE(box.empty());
  EXPECT_EQ(box.bottom, 39);  // the T's stem ends on the baseline
  EXPECT_NEAR(box.top, 40 - 0.72 * 30, 2);  // cap height above it: upright
  // The bar of the T is at the top: its top row is wider than its bottom row.
  EXPECT_GT(pngtest::DarkBox(p, 0, box.top, p.width, box.top + 1).right -
                pngtest::DarkBox(p, 0, box.top, p.width, box.top + 1).left,
            pngtest::DarkBox(p, 0, box.bottom, p.width, box.bottom + 1).right -
                pngtest::DarkBox(p, 0, box.bottom, p.width, box.bottom + 1).left);
}

// A bitmap drawn into another: scaled to fill the destination, upright as
// the picture shows it before and after the turn of the coordinates, a part
// counted from the image's top left, what lies outside the image undrawn.
TEST(Offscreen, BitmapsDrawnIntoADestination) {
  // The source: 4 x 2 pixels, red at the top left, blue at the bottom right.
  Drawn source(4, 2);
  source.dc->SetFillColor(255, 0, 0, 255);
  source.dc->FillRectangle(0, 0, 1, 1);
  source.dc->SetFillColor(0, 0, 255, 255);
  source.dc->FillRectangle(3, 1, 1, 1);
  constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
  struct Case {
    const char* name;
    bool turnFirst;           // a rectangle call has turned the coordinates
    AVRect part;              // width 0: the complete image
    AVRect destination;       // in the coordinates of the moment
    int redX, redY;           // a pixel that must be red
    int blueX, blueY;         // one that must be blue (-1: none drawn)
    int clearX, clearY;       // one left untouched
  };
  const Case cases[] = {
      // 40 x 20 at (10, 10) from the top: each source pixel a 10 x 10 block.
      {"complete, turned", true, {0, 0, 0, 0}, {10, 10, 40, 20}, 10, 10, 49, 29, 9, 9},
      // The same place given in the bitmap's own coordinates (y up from the bottom).
      {"complete, own", false, {0, 0, 0, 0}, {10, 50, 40, 20}, 10, 10, 49, 29, 50, 30},
      // The right half (columns 2 and 3) stretched over 20 x 20.
      {"partial", true, {2, 0, 2, 2}, {0, 0, 20, 20}, -1, -1, 19, 19, 0, 0},
      // A part reaching past the image: its outside stays undrawn.
      {"past the edge", true, {3, 1, 2, 2}, {60, 40, 20, 20}, -1, -1, 60, 40, 75, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn d(80, 80);
    if (c.turnFirst) d.dc->FillRectangle(0, 0, 0, 0);
    if (c.part.width == 0) {
      d.dc->DrawOffscreenComplete(source.bitmap, &c.destination);
    } else {
      d.dc->DrawOffscreenPartial(source.bitmap, &c.part, &c.destination);
    }
    if (c.redX >= 0) {
      EXPECT_EQ(d.bitmap.PixelAt(c.redX, c.redY), kRed);
    }
    if (c.redX >= 0) {
      EXPECT_EQ(d.bitmap.PixelAt(c.redX + 9, c.redY + 9), kRed);
    }
    if (c.blueX >= 0) {
      EXPECT_EQ(d.bitmap.PixelAt(c.blueX, c.blueY), kBlue);
    }
    EXPECT_EQ(d.bitmap.PixelAt(c.clearX, c.clearY), 0u);
  }
  // A drawable image without a bitmap, or an empty destination, draws nothing.
  Drawn d(10, 10);
  AVDrawable none = nullptr;
  AVRect all{0, 0, 10, 10}, empty{0, 0, 0, 10};
  d.dc->DrawDrawableComplete(none, &all);
  AVDrawable image = source.bitmap.GetDrawableImage(0);
  d.dc->DrawDrawableComplete(image, &empty);
  AVOffscreen::ReleaseDrawableImage(image);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(d.bitmap.PixelAt(x, y), 0u);
}

// Turned copies: 90 a quarter turn clockwise, 270 anticlockwise, 180
// upside down; the PNG records twice the resolution.
TEST(Offscreen, TurnedPngsAndTheirDensity) {
  Drawn d(300, 100);
  d.dc->SetFillColor(255, 255, 255, 255);
  d.dc->FillRectangle(0, 0, 300, 100);
  d.dc->SetFillColor(0, 0, 0, 255);
  d.dc->FillRectangle(0, 90, 1, 10);   // the left column's bottom ten pixels
  d.dc->FillRectangle(299, 0, 1, 5);   // the right column's top five
  const pngtest::Png none = PngOf(d.bitmap, 0);
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.width, 300);
  EXPECT_EQ(none.physX, 15984u);  // 406 dpi in pixels a metre
  EXPECT_EQ(none.Dpi(), 406);
  const pngtest::Png q = PngOf(d.bitmap, 90);
  ASSERT_EQ(q.width, 100);
  ASSERT_EQ(q.height, 300);
  // Top row = the left column read from bottom to top.
  EXPECT_LT(q.Grey(0, 0), 128);
  EXPECT_LT(q.Grey(9, 0), 128);
  EXPECT_GT(q.Grey(10, 0), 128);
  const pngtest::Png a = PngOf(d.bitmap, 270);
  ASSERT_EQ(a.width, 100);
  // Top row = the right column read from top to bottom.
  EXPECT_LT(a.Grey(0, 0), 128);
  EXPECT_LT(a.Grey(4, 0), 128);
  EXPECT_GT(a.Grey(5, 0), 128);
  const pngtest::Png h = PngOf(d.bitmap, 180);
  ASSERT_EQ(h.width, 300);
  EXPECT_LT(h.Grey(299, 0), 128);   // the bottom-left run now top right
  EXPECT_LT(h.Grey(0, 99), 128);    // the top-right run now bottom left
  EXPECT_EQ(PngOf(d.bitmap, 0, 300).Dpi(), 600);
}

TEST(Offscreen, SizesAndTextures) {
  AVOffscreen tiny(0, 0);
  EXPECT_EQ(tiny.GetWidth(), 1);
  EXPECT_EQ(tiny.GetHeight(), 1);
  // Beyond what the bitmap can hold: the layer's exception, no bitmap.
  try {
    AVOffscreen huge(40000, 10);
    ADD_FAILURE() << "no exception";
  } catch (const UtException& e) {
    EXPECT_EQ(e.Code(), int32_t(0xFF000004));
    EXPECT_STREQ(e.Message(), "Could Not Create Offscreen Bitmap, unknown reason");
  }
  Drawn d(5, 5);
  d.dc->SetFillColor(0, 0, 255, 255);
  d.dc->FillRectangle(0, 0, 5, 5);
  std::vector<unsigned char> texture;
  Rect rect{0, 0, 10, 10};  // top, left, bottom, right
  d.bitmap.GetOpenGLTextureFromRectangle(texture, rect);
  ASSERT_EQ(texture.size(), 400u);
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 10; ++col) {
      const unsigned char* px = &texture[size_t(row * 10 + col) * 4];
      const bool inside = row < 5 && col < 5;
      EXPECT_EQ(px[2], inside ? 255 : 0) << row << "," << col;
      EXPECT_EQ(px[3], inside ? 255 : 0) << row << "," << col;
    }
  AVOffscreen::ReleaseDisplayContext(d.dc);
  d.dc = nullptr;
  d.bitmap.KIllAVOffscreen();
  EXPECT_THROW(d.bitmap.GetOpenGLTextureFromRectangle(texture, rect), UtException);
  long length = 7;
  EXPECT_EQ(d.bitmap.GetPng("x", 0, 203, &length), nullptr);
}

namespace {
// A stream over bytes in memory.
class BytesStream : public AOStream {
 public:
  explicit BytesStream(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  void Open(int) override { at_ = 0; }
  void SetPosition(int64_t p) override { at_ = size_t(p); }
  void Close() override {}
  int64_t GetLength() override { return int64_t(bytes_.size()); }
  void Read(long* count, void* buffer) override {
    const size_t n = std::min(size_t(*count), bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    *count = long(n);
  }

 private:
  std::vector<unsigned char> bytes_;
  size_t at_ = 0;
};
}  // namespace

// A PNG picture from a stream replaces the bitmap, upright; anything else
// is refused with the layer's exception and the old bitmap stays.
TEST(Offscreen, LoadsAPngPictureFromAStream) {
  Drawn source(7, 4);
  source.dc->SetFillColor(255, 255, 255, 255);
  source.dc->FillRectangle(0, 0, 7, 4);
  source.dc->SetFillColor(0, 0, 0, 255);
  source.dc->FillRectangle(0, 0, 1, 1);  // top left
  long length = 0;
  unsigned char* png = source.bitmap.GetPng("", 0, 203, &length);
  ASSERT_NE(png, nullptr);
  std::vector<unsigned char> bytes(png, png + length);
  std::free(png);

  AVOffscreen target(2, 2);
  BytesStream good(bytes);
  target.LoadFromImageStream(good, UtString("picture.PNG"));
  EXPECT_EQ(target.GetWidth(), 7);
  EXPECT_EQ(target.GetHeight(), 4);
  EXPECT_TRUE(Black(target.PixelAt(0, 0)));
  EXPECT_EQ(target.PixelAt(6, 3), 0xFFFFFFFFu);

  BytesStream garbage(std::vector<unsigned char>(100, 7));
  EXPECT_THROW(target.LoadFromImageStream(garbage, UtString("a.png")), UtException);
  BytesStream jpeg(bytes);
  EXPECT_THROW(target.LoadFromJPEGStream(jpeg), UtException);  // only PNG is decoded
  EXPECT_EQ(target.GetWidth(), 7);
}
