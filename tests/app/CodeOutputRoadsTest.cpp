// A single code's picture outputs on both roads that write them: the
// settings window's (OK, then the preview's Output) and a script's. The
// TIFF is the code's EPS at 600 dpi: Ghostscript renders the EPS at 600 dpi
// and libtiff reads the TIFF back: the same size in pixels, the same bars,
// modules and glyphs at the same places, their edges within a pixel (the
// device paints every pixel a shape touches, the TIFF keeps the bars'
// widths). The PICT is the same on both roads: its frame and its drawing.
#include <string>
#include <vector>

#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/InkBoxes.h"
#include "common/Pictures.h"
#include "common/Tiff.h"
#include "ui/MenuCommands.h"
#include "ui/SettingsKit.h"

namespace codeoutputroads {

constexpr int kTiffDpi = 600;

// A code of each kind: linear, EAN with its digits, 2D.
struct Case {
  const char* name;
  short menu, item;  // the code-type menu and its item
  const char* type;  // the script's name of it
  const char* data;
  const char* format;  // zxing-cpp's name of it
  const char* reads;
  int human;  // the human-readable text: 1 on, as a matrix code shows it
};
// The QR Code's text makes its box 771.5 pixels high, which the device
// rounds up and stands on its lower edge.
const Case kCases[] = {
    {"code128", 239, 2, "Code 128", "Quorvel-128", "Code128", "Quorvel-128", 1},
    {"ean13", 238, 1, "EAN 13", "590123412345", "EAN-13", "5901234123457", 1},
    {"qr", 250, 3, "QRCode", "Quorvel", "QRCode", "Quorvel", 1},
};

}  // namespace codeoutputroads

using codeoutputroads::Case;
using codeoutputroads::kCases;
using codeoutputroads::kTiffDpi;

class CodeOutputRoads : public SettingsWindowTest {
 protected:
  // The settings window's road: the code typed, OK, and the preview's
  // Output writes the file of the output kind in use into a folder of its
  // own; its path.
  static std::string WindowFile(const Case& c, const std::string& into) {
    std::filesystem::create_directories(into);
    showDia = 0;
    doMenu(c.item, c.menu);
    Pump();
    ClickField(TEH);
    Key('a', cmdKey);
    Type(c.data);
    human = c.human;
    PressOK();
    EXPECT_NE(disp2, nullptr) << "no preview";
    OutputInto(into);
    PressPreview();
    const std::vector<std::string> written = qvtest::FolderFiles(into);
    EXPECT_EQ(written.size(), 1u);
    return written.empty() ? "" : into + "/" + written[0];
  }
  // A script of the same code, with the pairs of rest.
  static std::string Script(const Case& c, const std::string& rest) {
    human = c.human;
    return std::string("{type:\"") + c.type + "\", data:\"" + c.data + "\", " + rest + "}";
  }
};

// Each road's TIFF against the EPS the same road writes (a script sets the
// text's font and size anew, the window keeps the code type's).
TEST_F(CodeOutputRoads, TheTiffIsItsEpsAt600Dpi) {
  const std::string folder = qvtest::ScratchDir("tiff-of-a-code");
  struct Made {
    std::string name, tiff;
  };
  std::vector<Made> made;
  std::vector<qvtest::GsPage> eps;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The settings window: the TIFF, then the EPS, of the code in the
    // preview.
    doMenu(10, 133);  // Output > TIFF
    ASSERT_EQ(tool, kOutTiff);
    const std::string into = folder + "/" + c.name;
    const std::string window = WindowFile(c, into + "/tiff");
    std::filesystem::create_directories(into + "/eps");
    OutputInto(into + "/eps");
    tool = kOutEps, ill = kIllAi88, purePost = kPostEps, outToFile = kToFile;
    PressOK();
    PressPreview();
    const std::vector<std::string> windowEps = qvtest::FolderFiles(into + "/eps");
    ASSERT_EQ(windowEps.size(), 1u);
    // The script takes the output kind in use; its EPS.
    doMenu(10, 133);
    const std::string script = folder + "/" + c.name + ".tif", file = folder + "/" + c.name + ".eps";
    ASSERT_EQ(qvtest::DoScript(Script(c, "export:\"" + script + "\"")), noErr);
    ASSERT_EQ(qvtest::DoScript(Script(c, "saved:\"eps\", export:\"" + file + "\"")), noErr);
    ASSERT_EQ(tool, kOutTiff);
    made.push_back({std::string(c.name) + " from the window", window});
    eps.push_back({into + "/eps/" + windowEps[0], {}});
    made.push_back({std::string(c.name) + " from a script", script});
    eps.push_back({file, {}});
  }
  const std::vector<qvtest::GsRender> rendered = qvtest::RenderEachWithGhostscript(eps, kTiffDpi);
  ASSERT_EQ(rendered.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(made[i].name);
    ASSERT_TRUE(rendered[i].ok) << rendered[i].log;
    const qvtest::TiffRead t = qvtest::ReadTiff(made[i].tiff);
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_FLOAT_EQ(t.xResolution, kTiffDpi);
    EXPECT_FLOAT_EQ(t.yResolution, kTiffDpi);
    EXPECT_EQ(qvtest::DiffersFromDevice(t.grey, rendered[i].bitmap), "");
    EXPECT_EQ(qvtest::DecodeBitmap(t.grey, kCases[i / 2].format).text, kCases[i / 2].reads);
  }
}

// The window's PICT is the script's: the frame a run gives it (the symbol
// box in points, its drawing in hundredths of a millimetre), however much
// of the code the preview before it shows, and the same drawing.
TEST_F(CodeOutputRoads, ThePictIsTheSameOnBothRoads) {
  const std::string folder = qvtest::ScratchDir("pict-of-a-code");
  for (Case c : kCases) {
    SCOPED_TRACE(c.name);
    // A matrix code's text is in the window's font and size, which a script
    // sets anew: without it the two roads draw the same code.
    if (std::string(c.format) == "QRCode") c.human = 0;
    doMenu(8, 133);  // Output > PICT to a file
    ASSERT_EQ(tool, kOutPict);
    const std::string window = WindowFile(c, folder + "/" + c.name);
    const std::string script = folder + "/" + c.name + ".pict";
    ASSERT_EQ(qvtest::DoScript(Script(c, "saved:\"pictfile\", export:\"" + script + "\"")), noErr);
    PicHandle ours = QvReadPictFile(window.c_str()), theirs = QvReadPictFile(script.c_str());
    ASSERT_TRUE(ours && theirs);
    Rect a, b;
    QDGetPictureBounds(ours, &a);
    QDGetPictureBounds(theirs, &b);
    EXPECT_TRUE(EqualRect(&a, &b)) << "the window's is " << a.right - a.left << " x " << a.bottom - a.top
                                   << " points, the script's " << b.right - b.left << " x " << b.bottom - b.top;
    const Rect drawnA = qvtest::PictureDrawing(ours), drawnB = qvtest::PictureDrawing(theirs);
    EXPECT_TRUE(EqualRect(&drawnA, &drawnB));
    KillPicture(ours);
    KillPicture(theirs);
    EXPECT_EQ(qvtest::DiffersFromDevice(qvtest::PictFileBitmap(window, kTiffDpi),
                                        qvtest::PictFileBitmap(script, kTiffDpi)),
              "");
  }
}
