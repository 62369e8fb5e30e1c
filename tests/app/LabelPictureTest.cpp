// A label's picture, however finely it is drawn, has the label's size in
// points on every road that hands it on: the PICT file as ImageMagick reads
// it, the picture on the X11 clipboard as another program pastes it, and the
// TIFF as tiffinfo reads it (600 dpi, the label's size at that resolution).
// So has a single code's picture, drawn in hundredths of a millimetre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Ghostscript.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/Scrap.h"
#include "ui/MenuCommands.h"
#include "ui/SettingsKit.h"

namespace {

// The sheet fixture's labels: 240 x 100 points.
constexpr int kLabelW = 240, kLabelH = 100;

// What a program prints for argv (its standard output), or why it failed.
std::string Output(const std::vector<std::string>& argv) {
  std::string out, err;
  const int status = qvtest::RunCapture(argv, &out, &err);
  return status == 0 ? out : argv[0] + " failed (" + std::to_string(status) + "): " + err;
}

// A PNG's size in points, by its pixels and the resolution it records.
std::string PngPoints(const std::string& png) {
  return Output({"identify", "-units", "PixelsPerInch", "-format",
                 "%[fx:round(w*72/resolution.x)] x %[fx:round(h*72/resolution.y)]", png});
}

// A 16-bit big-endian number of the bytes at.
int Word(const std::string& bytes, size_t at) {
  return int(int16_t(uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]))));
}

// A 32-bit big-endian number of the bytes at.
long Word32(const std::string& bytes, size_t at) {
  return long(uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
              uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3])));
}

}  // namespace

// The command line of a user: the sheet's label written as a PICT file. Its
// frame (after the 512-byte header and the picture's size) is the label in
// points, and ImageMagick takes it as 240 x 100 pixels at 72 dpi.
TEST(LabelPicture, APictFileOfALabelHasTheLabelsSizeInPoints) {
  const std::string out = qvtest::ScratchDir("label-picture-pict");
  const std::string pict = out + "/label.pict";
  const qvtest::AppRun r = qvtest::RunApp(
      {"--reset-defaults", qvtest::SheetFixturePath(), "--script", "{saved:\"pictfile\", export:\"" + pict + "\"}",
       "--quit"},
      "", out);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string bytes = qvtest::ReadFile(pict);
  ASSERT_GT(bytes.size(), 522u);
  EXPECT_EQ(Word(bytes, 514), 0);
  EXPECT_EQ(Word(bytes, 516), 0);
  EXPECT_EQ(Word(bytes, 518), kLabelH);
  EXPECT_EQ(Word(bytes, 520), kLabelW);
  EXPECT_EQ(Output({"identify", "-format", "%w x %h at %x x %y", pict}), "240 x 100 at 72 x 72");
}

class LabelPictureRoads : public SettingsWindowTest {};

// The sheet's label opened as a user opens it, its picture put on the
// clipboard by a script and pasted by another program (xclip) as a PNG of
// the label's size in points (drawn at the picture's 576 dpi, as its pHYs
// says); then written as a TIFF through the output kind the settings window
// chooses: 600 dpi, and the label's size at 600 dpi.
TEST_F(LabelPictureRoads, TheClipboardAndTheTiffHaveTheLabelsSize) {
  qvtest::Xvfb server;
  ASSERT_TRUE(server.ok());
  qvtest::EnvironmentGuard guard({"DISPLAY"});
  setenv("DISPLAY", server.display().c_str(), 1);
  const std::string dir = qvtest::ScratchDir("label-picture-roads");
  AppleEvent reply;
  ASSERT_EQ(QvDispatchAppleEvent(qvtest::TextEvent(kCoreEventClass, kAEOpenDocuments, qvtest::SheetFixturePath()), &reply),
            noErr);
  Pump();

  ASSERT_EQ(qvtest::DoScript("{saved:\"pictclip\"}"), noErr);
  const std::string png = dir + "/pasted.png";
  ASSERT_EQ(qvtest::RunWhilePumping({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, png), 0);
  EXPECT_EQ(PngPoints(png), "240 x 100");
  EXPECT_EQ(Output({"identify", "-units", "PixelsPerInch", "-format", "%w x %h at %x x %y", png}),
            "1920 x 800 at 576 x 576");
  QvCloseSystemClipboard();

  doMenu(10, 133);  // Output > TIFF
  ASSERT_EQ(tool, kOutTiff);
  const std::string tiff = dir + "/label.tif";
  ASSERT_EQ(qvtest::DoScript("{export:\"" + tiff + "\"}"), noErr);
  const std::string info = Output({"tiffinfo", tiff});
  EXPECT_NE(info.find("Image Width: 2000 Image Length: 833"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 600, 600 pixels/inch"), std::string::npos) << info;
}

// A single code's picture has the code's size in points on every road that
// hands it on, as its EPS has: the PICT file (framed in points, its drawing
// in hundredths of a millimetre at 2540 dpi as its extended header says),
// the picture another program pastes from the clipboard (a PNG drawn at
// the picture's resolution, which it records), and the TIFF (600 dpi, the
// code's size at that resolution).
TEST_F(LabelPictureRoads, ASingleCodesPictureHasItsSizeInPoints) {
  qvtest::Xvfb server;
  ASSERT_TRUE(server.ok());
  qvtest::EnvironmentGuard guard({"DISPLAY"});
  setenv("DISPLAY", server.display().c_str(), 1);
  const std::string dir = qvtest::ScratchDir("single-code-picture-roads");
  const std::string code = "type:\"EAN 13\", data:\"590123412345\"";
  ASSERT_EQ(qvtest::DoScript("{" + code + ", saved:\"eps\", export:\"" + dir + "/e.eps\"}"), noErr);
  const qvtest::GsBox box = qvtest::HiResBoundingBox(qvtest::ReadFile(dir + "/e.eps"));
  ASSERT_TRUE(box.ok);
  const double w = box.urx - box.llx, h = box.ury - box.lly;  // 108.64 x 74.44
  auto near = [](const std::string& size, double width, double height, double unit) {
    int a = 0, b = 0;
    return std::sscanf(size.c_str(), "%d x %d", &a, &b) == 2 && std::fabs(a - width * unit) <= unit &&
           std::fabs(b - height * unit) <= unit;
  };

  const std::string pict = dir + "/e.pict";
  ASSERT_EQ(qvtest::DoScript("{" + code + ", saved:\"pictfile\", export:\"" + pict + "\"}"), noErr);
  const std::string size = Output({"identify", "-format", "%w x %h at %x x %y", pict});
  EXPECT_TRUE(near(size, w, h, 1)) << size << " for " << w << " x " << h;
  EXPECT_NE(size.find(" at 72 x 72"), std::string::npos) << size;
  const std::string bytes = qvtest::ReadFile(pict);
  ASSERT_GT(bytes.size(), 560u);
  EXPECT_EQ(Word(bytes, 512 + 16), -2);                   // the extended header
  EXPECT_EQ(Word32(bytes, 512 + 20), 2540L << 16);          // its resolution
  EXPECT_EQ(Word32(bytes, 512 + 24), 2540L << 16);
  const int srcW = Word(bytes, 512 + 34) - Word(bytes, 512 + 30), frameW = Word(bytes, 512 + 8) - Word(bytes, 512 + 4);
  EXPECT_NEAR(srcW * 72.0 / 2540, frameW, 0.5);           // the frame its source at 72 dpi

  ASSERT_EQ(qvtest::DoScript("{" + code + ", saved:\"pictclip\"}"), noErr);
  const std::string png = dir + "/pasted.png";
  ASSERT_EQ(qvtest::RunWhilePumping({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, png), 0);
  const std::string pasted = PngPoints(png);
  EXPECT_TRUE(near(pasted, w, h, 1)) << pasted;
  // Drawn a pixel to the hundredth of a millimetre, the code reads.
  qvtest::Bitmap b;
  ASSERT_TRUE(qvtest::ReadPngGray(png, &b));
  const qvtest::Decoded d = qvtest::DecodeBitmap(b, "EAN-13");
  EXPECT_TRUE(d.ok) << b.width << " x " << b.height;
  EXPECT_EQ(d.text, "5901234123457");
  QvCloseSystemClipboard();

  doMenu(10, 133);  // Output > TIFF
  ASSERT_EQ(tool, kOutTiff);
  const std::string tiff = dir + "/e.tif";
  ASSERT_EQ(qvtest::DoScript("{" + code + ", export:\"" + tiff + "\"}"), noErr);
  const std::string info = Output({"tiffinfo", tiff});
  int tw = 0, th = 0;
  const size_t at = info.find("Image Width: ");
  ASSERT_NE(at, std::string::npos) << info;
  std::sscanf(info.c_str() + at, "Image Width: %d Image Length: %d", &tw, &th);
  EXPECT_TRUE(near(std::to_string(tw) + " x " + std::to_string(th), w, h, 600.0 / 72)) << info;
  EXPECT_NE(info.find("Resolution: 600, 600 pixels/inch"), std::string::npos) << info;
}
