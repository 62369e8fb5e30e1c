// The script names of the postal codes, run end to end: one run of the
// program makes each code as EPS, PDF, picture file and the text file of its
// element string. In the pictures Ghostscript (EPS, PDF) or the picture
// renderer (PICT) paints, the bars hang from the top of the symbol, all the
// bands are one text height each, and a pixel row through each band crosses
// exactly the bars of that band's row of the element string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Bars.h"
#include "common/Elements.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"
#include "render/RenderKit.h"
#include "toolbox/Drawing.h"

namespace {

struct PostalCase {
  const char* type;
  const char* data;
  size_t bands;
};

}  // namespace

TEST(PostalCodesRun, BandsOfEveryOutputAreTheRowsOfTheElementString) {
  const PostalCase cases[] = {
      {"Royal Mail", "SN34RD1A", 3},
      {"KIX", "2500GG30250", 3},
      {"ZIP 4+", "555551237", 2},
  };
  const char* const outputs[] = {"eps", "pdf", "pictfile", "textfile"};
  const std::string home = qvtest::ScratchDir("postal-run-home");
  const std::string out = qvtest::ScratchDir("postal-run");
  std::vector<std::string> args;
  for (size_t i = 0; i < std::size(cases); ++i)
    for (const char* saved : outputs) {
      args.push_back("--script");
      args.push_back(std::string("{type:\"") + cases[i].type + "\", data:\"" + cases[i].data +
                     "\", size:\"100\", height:\"20\", saved:\"" + saved + "\", export:\"c" + std::to_string(i) +
                     "." + saved + "\"}");
    }
  args.push_back("--quit");
  const qvtest::AppRun r = qvtest::RunApp(args, home, out);
  ASSERT_EQ(r.status, 0) << r.errors;

  // The EPS and PDF files with one Ghostscript run.
  std::vector<qvtest::GsPage> files;
  for (size_t i = 0; i < std::size(cases); ++i)
    for (const char* kind : {"eps", "pdf"}) files.push_back({out + "/c" + std::to_string(i) + "." + kind, {}});
  const std::vector<qvtest::GsRender> pages = qvtest::RenderEachWithGhostscript(files, 400);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const PostalCase& c = cases[i];
    SCOPED_TRACE(c.type);
    const std::string base = out + "/c" + std::to_string(i) + ".";
    const std::string elements = qvtest::ElementStringOfTextFile(base + "textfile");
    const qvtest::LinearSymbol symbol =
        qvtest::ReadLinear(reinterpret_cast<const unsigned char*>(elements.data()), int(elements.size()));
    ASSERT_EQ(symbol.rows.size(), c.bands);
    for (const char* kind : {"eps", "pdf", "pictfile"}) {
      SCOPED_TRACE(kind);
      const bool pict = std::string(kind) == "pictfile";
      qvtest::Bitmap b;
      double pixelsPerPoint = 400.0 / 72;
      if (pict) {
        b = rtest::drawPictFile(base + kind);
        pixelsPerPoint = 25400.0 / 72 / 50;
      } else {
        const qvtest::GsRender& g = pages[2 * i + (std::string(kind) == "pdf")];
        ASSERT_TRUE(g.ok) << g.log;
        b = g.bitmap;
      }
      ASSERT_GT(b.width, 0);
      // At size 100 a band is the 10-point text height.
      EXPECT_EQ(qvtest::BandsInBitmap(b, symbol.rows, 10 * pixelsPerPoint), "");
    }
  }
}
