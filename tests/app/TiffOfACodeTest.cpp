// A single code's TIFF is its EPS at 600 dpi, on both roads that write one:
// the settings window's (OK, then the preview's Output) and a script's
// while the window's output kind is TIFF. Ghostscript renders the code's EPS
// at 600 dpi and libtiff reads the TIFF back: the same size in pixels, the
// same bars, modules and glyphs at the same places, their edges within a
// pixel (the device paints every pixel a shape touches, the TIFF keeps the
// bars' widths).
#include <string>
#include <vector>

#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/InkBoxes.h"
#include "common/Tiff.h"
#include "ui/MenuCommands.h"
#include "ui/SettingsKit.h"

namespace {

constexpr int kTiffDpi = 600;

}  // namespace

class TiffOfACode : public SettingsWindowTest {};

TEST_F(TiffOfACode, IsItsEpsAt600DpiOnBothRoads) {
  const struct Case {
    const char* name;
    short menu, item;  // the code-type menu and its item
    const char* type;  // the script's name of it
    const char* data;
    const char* format;  // zxing-cpp's name of it
    const char* reads;
  } cases[] = {
      {"code128", 239, 2, "Code 128", "Quorvel-128", "Code128", "Quorvel-128"},
      {"ean13", 238, 1, "EAN 13", "590123412345", "EAN-13", "5901234123457"},
      {"qr", 250, 3, "QRCode", "Quorvel", "QRCode", "Quorvel"},
  };
  const std::string folder = qvtest::ScratchDir("tiff-of-a-code");
  doMenu(10, 133);  // Output > TIFF
  ASSERT_EQ(tool, kOutTiff);
  struct Made {
    std::string window, script;
  };
  std::vector<Made> made;
  std::vector<qvtest::GsPage> eps;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings window: the code typed, OK, and the preview's Output
    // writes the TIFF into a folder of its own.
    const std::string into = folder + "/" + c.name;
    std::filesystem::create_directories(into);
    showDia = 0;
    doMenu(c.item, c.menu);
    Pump();
    ClickField(TEH);
    Key('a', cmdKey);
    Type(c.data);
    PressOK();
    ASSERT_NE(disp2, nullptr) << "no preview";
    OutputInto(into);
    PressPreview();
    const std::vector<std::string> written = qvtest::FolderFiles(into);
    ASSERT_EQ(written.size(), 1u);
    // A script of the same code, the output kind in use, and its EPS.
    const std::string code = std::string("{type:\"") + c.type + "\", data:\"" + c.data + "\", ";
    const std::string script = folder + "/" + c.name + ".tif", file = folder + "/" + c.name + ".eps";
    ASSERT_EQ(qvtest::DoScript(code + "export:\"" + script + "\"}"), noErr);
    ASSERT_EQ(qvtest::DoScript(code + "saved:\"eps\", export:\"" + file + "\"}"), noErr);
    ASSERT_EQ(tool, kOutTiff);
    made.push_back({into + "/" + written[0], script});
    eps.push_back({file, {}});
  }
  const std::vector<qvtest::GsRender> rendered = qvtest::RenderEachWithGhostscript(eps, kTiffDpi);
  ASSERT_EQ(rendered.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(rendered[i].ok) << rendered[i].log;
    for (const std::string& path : {made[i].window, made[i].script}) {
      SCOPED_TRACE(path);
      const qvtest::TiffRead t = qvtest::ReadTiff(path);
      ASSERT_TRUE(t.ok) << t.error;
      EXPECT_FLOAT_EQ(t.xResolution, kTiffDpi);
      EXPECT_FLOAT_EQ(t.yResolution, kTiffDpi);
      EXPECT_EQ(qvtest::DiffersFromDevice(t.grey, rendered[i].bitmap), "");
      EXPECT_EQ(qvtest::DecodeBitmap(t.grey, cases[i].format).text, cases[i].reads);
    }
  }
}
