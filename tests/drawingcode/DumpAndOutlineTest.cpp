// The renderer's settings dump and the glyph-outline demonstration.
#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/TestKit.h"
#include "drawingcode/PngKit.h"
#include "drawingcode/PngRenderer.h"
#include "drawingcode/Renderer.h"
#include "drawingcode/outlines/OutlineDemo.h"
#include "toolbox/Fonts.h"

namespace {

// HOME and XDG_CONFIG_HOME in a scratch folder while the test runs.
class ScratchHome {
 public:
  explicit ScratchHome(const std::string& name) : dir_(qvtest::ScratchDir(name)) {
    Keep("HOME", &home_);
    Keep("XDG_CONFIG_HOME", &config_);
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
  }
  ~ScratchHome() {
    Restore("HOME", home_);
    Restore("XDG_CONFIG_HOME", config_);
  }
  std::string Folder() const { return dir_ + "/config/quorvel/" + kRendererFolderName; }

 private:
  static void Keep(const char* name, std::unique_ptr<std::string>* out) {
    if (const char* v = std::getenv(name)) *out = std::make_unique<std::string>(v);
  }
  static void Restore(const char* name, const std::unique_ptr<std::string>& v) {
    if (v) setenv(name, v->c_str(), 1);
    else unsetenv(name);
  }
  std::string dir_;
  std::unique_ptr<std::string> home_, config_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace

// The record beside the shared settings it was copied into, in the fixed
// order of the dump, each line ended by CR LF; a second dump of the same
// name replaces the first.
TEST(SettingsDump, RecordAndSharedSettingsInOrder) {
  ScratchHome home("settings-dump");
  auto r = std::make_unique<Barcode>();
  initBarcodeStruct(r.get());
  int w = 0, h = 0;
  ASSERT_TRUE(QvRenderBarcode(r.get(), &w, &h));
  std::free(r->png);
  r->png = nullptr;
  printsettings(*r, "1", 77);
  const std::string path = home.Folder() + "/settings1.txt";
  std::vector<std::string> l = Lines(qvtest::ReadFile(path));
  ASSERT_EQ(l.size(), 20u) << path;
  EXPECT_EQ(l[0], "100.000000 100");
  EXPECT_EQ(l[1], "26.000000 26");
  EXPECT_EQ(l[2], "0.000000 0");
  EXPECT_EQ(l[3], "12 " + std::to_string(len1));
  EXPECT_EQ(l[4], "10");
  EXPECT_EQ(l[5], "203");
  EXPECT_EQ(l[6], "0");
  EXPECT_EQ(l[7], "0");
  EXPECT_EQ(l[8], std::string("590123412345 ") + chMainCode);
  EXPECT_EQ(l[9], "Arial");
  EXPECT_EQ(l[10], "Arial");
  EXPECT_EQ(l[11], "10");
  EXPECT_EQ(l[12], "5.638000");
  EXPECT_EQ(l[13], std::string(r->widths));
  EXPECT_EQ(l[14], std::string(reinterpret_cast<const char*>(chNum), std::strlen(reinterpret_cast<const char*>(chNum))));
  EXPECT_EQ(l[15], std::to_string(r->widthsLength) + " " + std::to_string(cu_len));
  EXPECT_EQ(l[16], "1 1");
  EXPECT_EQ(l[17], "1");
  EXPECT_EQ(l[18], "0");
  EXPECT_EQ(l[19], "77");

  r->widths[0] = 0;  // an empty width string: an empty line 14
  printsettings(*r, "1", 5);
  l = Lines(qvtest::ReadFile(path));
  ASSERT_EQ(l.size(), 20u);
  EXPECT_EQ(l[13], "");
  EXPECT_EQ(l[19], "5");

  printsettings2("2", 9);
  l = Lines(qvtest::ReadFile(home.Folder() + "/settings2.txt"));
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[0], "100");
  EXPECT_EQ(l[1], "26");
  EXPECT_EQ(l[2], "0");
  EXPECT_EQ(l[3], std::to_string(len1));
  EXPECT_EQ(l[4], std::to_string(len2));
  EXPECT_EQ(l[5], chMainCode);
  EXPECT_EQ(l[7], std::to_string(cu_len));
  EXPECT_EQ(l[8], "1");
  EXPECT_EQ(l[9], "9");
}

// A name that makes the path too long for its buffer writes nothing.
TEST(SettingsDump, PathThatDoesNotFitIsRefused) {
  ScratchHome home("settings-dump-long");
  const std::string name(2000, 'n');
  printsettings2(name.c_str(), 1);
  char folder[16];
  EXPECT_STREQ(getappsupportfolderf(folder, sizeof folder, kRendererFolderName), "");
}

namespace {

// The PNG of the demonstration's drawing of text in Times at a size, in a
// port of 400 x height pixels (the line a quarter of the height down).
pngtest::Png DrawOutlinesOf(const std::string& text, int points, const std::string& name, short height = 200) {
  SetATSUIStuffFont(QvFontNumber("Times"));
  SetATSUIStuffFontSize(points << 16);
  SetUpATSUIStuff(text.c_str());
  GrafPort port;
  const Rect bounds{0, 0, height, 400};  // top, left, bottom, right
  EXPECT_TRUE(QvOpenPort(&port, bounds));
  DrawATSUIStuff(&port);
  const std::string path = qvtest::OutDir() + "/" + name + ".png";
  EXPECT_TRUE(QvSavePortPNG(&port, path.c_str()));
  QvClosePort(&port);
  return pngtest::ReadPng(qvtest::ReadFile(path));
}

bool Red(const pngtest::Png& png, int x, int y) {
  const uint32_t p = png.Pixel(x, y);
  const int r = int(p >> 24), g = int((p >> 16) & 0xFF), b = int((p >> 8) & 0xFF);
  return r > g + 40 && r > b + 40;
}

// Closed red lines: 8-connected red components.
int RedLines(const pngtest::Png& png) {
  std::vector<char> seen(size_t(png.width) * size_t(png.height), 0);
  int lines = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      if (!Red(png, x, y) || seen[size_t(y) * size_t(png.width) + size_t(x)]) continue;
      ++lines;
      std::vector<std::pair<int, int>> stack{{x, y}};
      seen[size_t(y) * size_t(png.width) + size_t(x)] = 1;
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= png.width || ny >= png.height) continue;
            char& s = seen[size_t(ny) * size_t(png.width) + size_t(nx)];
            if (s || !Red(png, nx, ny)) continue;
            s = 1;
            stack.push_back({nx, ny});
          }
      }
    }
  return lines;
}

}  // namespace

// "Hello World" in Times 48 stroked in red, its line 50 pixels from the left
// and a quarter of the port's height down. Glyph by glyph every contour shows
// as one closed red line, as many as FreeType's outline has: counted at 144
// points, where the hairlines are wider than the strokes (at 48 points the
// strokes of a counter and its bowl touch).
TEST(GlyphOutlines, HelloWorldShowsEveryContour) {
  const pngtest::Png line = DrawOutlinesOf("Hello World", 48, "glyph-outlines");
  ASSERT_TRUE(line.ok);
  int left = line.width, top = line.height, bottom = -1;
  for (int y = 0; y < line.height; ++y)
    for (int x = 0; x < line.width; ++x)
      if (Red(line, x, y)) left = std::min(left, x), top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_NEAR(left, 50, 3);
  EXPECT_NEAR(bottom, 50, 2);
  EXPECT_NEAR(top, 50 - 0.66 * 48, 3);

  int total = 0;
  for (const char c : std::string("HeloWrd")) {
    SCOPED_TRACE(std::string(1, c));
    const pngtest::Png glyph = DrawOutlinesOf(std::string(1, c), 144, "glyph-outline", 600);
    FT_Face face = QvOutlineLayout()->face;
    ASSERT_EQ(FT_Load_Glyph(face, QvGlyphIndex(QvFontNumber("Times"), 0, static_cast<unsigned char>(c)),
                            FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING),
              0);
    EXPECT_EQ(RedLines(glyph), face->glyph->outline.n_contours);
    const std::string text = "Hello World";
    total += face->glyph->outline.n_contours * int(std::count(text.begin(), text.end(), c));
  }
  DisposeATSUIStuff();
  EXPECT_EQ(total, 14);  // H e l l o W o r l d: 1 2 1 1 2 1 2 1 1 2
}

// The counting switches print the walkers' counts at each closed outline;
// a zero-length line is still counted when degenerate segments are skipped.
TEST(GlyphOutlines, WalkersCountTheirSegments) {
  QuadraticWalker q;
  gOutputNumSegments = gOutputNumOps = gFilterDegenerates = true;
  testing::internal::CaptureStdout();
  MyQuadraticNewPathProc(&q);
  MyQuadraticLineProc(&q, 1, 1, 1, 1);
  MyQuadraticCurveProc(&q, 1, 1, 2, 2, 3, 1);
  MyQuadraticClosePathProc(&q);
  CubicWalker c;
  MyCubicMoveToProc(&c, 0, 0);
  MyCubicLineToProc(&c, 0, 0);
  MyCubicCurveToProc(&c, 1, 1, 2, 1, 3, 0);
  MyCubicClosePathProc(&c);
  const std::string out = testing::internal::GetCapturedStdout();
  gOutputNumSegments = gOutputNumOps = gFilterDegenerates = false;
  EXPECT_EQ(out,
            "Numer of quadratic curve segments was 2\n"
            "Numer of quadratic LineTos was 1\n"
            "Numer of quadratic CurveTos was 1\n"
            "Numer of cubic curve segments was 2\n"
            "Numer of cubic MoveTos was 1\n"
            "Numer of cubic LineTos was 1\n"
            "Numer of cubic CurveTos was 1\n");
  EXPECT_EQ(q.segments, 0);
}
