// The single-code preview as OK makes it, its port saved as a picture: it
// shows the whole code (the descenders of its line, a line on top, the text
// above an ISBN's bars, a matrix code with its text): its lines of text and
// its bars as tall as Ghostscript shows them in the EPS of the same code,
// which a press on the preview writes; a matrix code reads.
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsKit.h"
#include "common/Ghostscript.h"
#include "common/InkBoxes.h"
#include "toolbox/Windows.h"
#include "ui/MenuCommands.h"

namespace previewwindow {

struct Case {
  const char* name;
  short menu, item;  // the code-type menu and its item
  const char* size;  // typed into the size field; empty: the code type's
  const char* data;
  void (*options)();
  bool matrix = false;  // its modules are read instead of measured
};

// Pixels at a point to the pixel: a line's height, and the bars' (which a
// text above shortens a little differently in the two drawings).
constexpr int kLineTolerance = 2, kBarTolerance = 3;

TEST_F(SettingsWindowTest, ThePreviewShowsTheWholeCode) {
  const Case cases[] = {
      {"code128-descenders", 239, 2, "100", "Quorvel-gjpqy", [] {}},
      {"code128-on-top", 239, 2, "100", "ABC123", [] { attTop = 1; }},
      {"gs1-128-large", 238, 4, "150", "(01)09501101530003", [] {}},
      {"isbn-text-above", 240, 1, "100", "978316148410", [] {}},
      {"ean13-small", 238, 1, "80", "590123412345", [] {}},
      {"qr-with-text", 250, 3, "", "Quorvel", [] { human = 1; }, true},
  };
  const std::string folder = qvtest::ScratchDir("preview-whole");
  std::vector<qvtest::Bitmap> previews;
  std::vector<qvtest::GsPage> eps;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showDia = 0;
    doMenu(c.item, c.menu);
    Pump();
    if (c.size[0]) {
      ClickField(TESize);
      Key('a', cmdKey);
      Type(c.size);
    }
    ClickField(TEH);
    Key('a', cmdKey);
    Type(c.data);
    c.options();
    PressOK();
    ASSERT_NE(disp2, nullptr) << "no preview";
    // The picture shown between the strip above it and the button's strip.
    const std::string png = qvtest::OutDir() + "/preview-whole-" + c.name + ".png";
    ASSERT_TRUE(QvSaveWindowPNG(disp2, png.c_str()));
    qvtest::Bitmap shown;
    ASSERT_TRUE(qvtest::ReadPngGray(png, &shown));
    previews.push_back(qvtest::Crop(shown, 0, offbar, shown.width, shown.height - offbar - 40));

    // A press on the preview writes the code's EPS into a folder.
    const std::string into = folder + "/" + c.name;
    std::filesystem::create_directories(into);
    PressPreviewForEps(into);
    const std::vector<std::string> written = qvtest::FolderFiles(into);
    ASSERT_EQ(written.size(), 1u);
    // Smoothed, as the preview's text is: a thin space stays a space.
    eps.push_back({into + "/" + written[0], {"-dTextAlphaBits=4", "-dGraphicsAlphaBits=4"}});
    attTop = 0;
  }
  const std::vector<qvtest::GsRender> rendered = qvtest::RenderEachWithGhostscript(eps, 72);
  ASSERT_EQ(rendered.size(), previews.size());
  for (size_t i = 0; i < previews.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(rendered[i].ok) << rendered[i].log;
    if (cases[i].matrix) {
      EXPECT_EQ(qvtest::DecodeBitmap(previews[i]).text, cases[i].data);
      continue;
    }
    const qvtest::CodeLayout want = qvtest::CodeLayoutOf(rendered[i].bitmap), got = qvtest::CodeLayoutOf(previews[i]);
    const std::string both = "the EPS: " + qvtest::DescribedLayout(want) + "; the preview: " + qvtest::DescribedLayout(got);
    EXPECT_NEAR(got.bars.Height(), want.bars.Height(), kBarTolerance) << both;
    EXPECT_EQ(got.hasAbove, want.hasAbove) << both;
    EXPECT_EQ(got.hasBelow, want.hasBelow) << both;
    if (got.hasAbove && want.hasAbove) {
      EXPECT_NEAR(got.above.Height(), want.above.Height(), kLineTolerance) << both;
    }
    if (got.hasBelow && want.hasBelow) {
      EXPECT_NEAR(got.below.Height(), want.below.Height(), kLineTolerance) << both;
    }
  }
}

}  // namespace previewwindow
