// A label's picture, however finely it is drawn, has the label's size in
// points on every road that hands it on: the PICT file as ImageMagick reads
// it, the picture on the X11 clipboard as another program pastes it, and the
// TIFF as tiffinfo reads it (600 dpi, the label's size at that resolution).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Elements.h"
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

// A 16-bit big-endian number of the bytes at.
int Word(const std::string& bytes, size_t at) {
  return int(int16_t(uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]))));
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
// the label's size in points; then written as a TIFF through the output kind
// the settings window chooses: 600 dpi, and the label's size at 600 dpi.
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
  EXPECT_EQ(Output({"identify", "-format", "%w x %h", png}), "240 x 100");
  QvCloseSystemClipboard();

  doMenu(10, 133);  // Output > TIFF
  ASSERT_EQ(tool, kOutTiff);
  const std::string tiff = dir + "/label.tif";
  ASSERT_EQ(qvtest::DoScript("{export:\"" + tiff + "\"}"), noErr);
  const std::string info = Output({"tiffinfo", tiff});
  EXPECT_NE(info.find("Image Width: 2000 Image Length: 833"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 600, 600 pixels/inch"), std::string::npos) << info;
}
