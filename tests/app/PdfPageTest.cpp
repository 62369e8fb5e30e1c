// The page of a single code's PDF is the box of its EPS, on both PDF roads:
// the converted PDF (saved:"pdf") and the PDF file written directly (Output
// > PDF File). Codes with a bearer box, bearer bars, light-margin marks and
// extra margins paint outside their symbol box; each page must hold exactly
// what the Illustrator 5 EPS of the same code holds (its high-resolution
// box, within a tenth of a point), and show what Ghostscript's own
// conversion of that EPS shows. The Illustrator 88 EPS, which strokes its
// frames, has the same box where its furniture has the same shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "state/Shared.h"
#include "ui/MenuCommands.h"

namespace pdfpage {

constexpr short kOutputMenu = 133, kPdfFileItem = 21;
constexpr double kWithin = 0.1;  // points
constexpr int kDpi = 144;

struct Case {
  const char* name;
  const char* pairs;  // the code's pairs of a script string
  // The Illustrator 88 EPS (`eps`) has the same box: frames and marks are
  // alike in every flavour; bearer bars stroked in it end at their ends
  // (filled, they reach half their width further), so with an extra margin
  // or an odd width its box is narrower.
  bool sameInIllustrator88 = true;
};

const Case kCases[] = {
    {"itf14-box", "type:\"ITF 14\", data:\"1540014128876\", options:\"box\""},
    {"itf14-bearers", "type:\"ITF 14\", data:\"1540014128876\", options:\"parallels\""},
    {"ean13-box", "type:\"EAN 13\", data:\"590123412345\", options:\"box\""},
    {"ean13-marks", "type:\"EAN 13\", data:\"590123412345\", options:\"LightInd\""},
    {"upca-bearers-margin", "type:\"UPC A\", data:\"03600029145\", options:\"parallels,ExMarg 5\"", false},
    {"code128-box-marks", "type:\"Code 128\", data:\"ABC123\", options:\"box,LightInd\""},
    {"code39-thin-bearers", "type:\"Code 39\", data:\"CODE39\", options:\"thinParallels,Line 3.5\"", false},
    {"code93-box-margin", "type:\"Code 93\", data:\"CODE93\", options:\"box,Line 3.5,ExMarg 5\""},
    {"gs1-128-marks", "type:\"GS1 128\", data:\"(01)09501101530003\", options:\"LightInd\""},
    {"msi-box", "type:\"MSI\", data:\"1234\", options:\"box\""},
    {"databar-box", "type:\"Databar 14\", data:\"0950110153000\", options:\"box\""},
    {"qr-box", "type:\"QRCode\", data:\"Quorvel\", options:\"box\""},
    {"datamatrix-bearers", "type:\"DataMatrix\", data:\"Quorvel 2026\", options:\"parallels\""},
};

struct Size {
  bool ok = false;
  double w = 0, h = 0;
};

Size PageSize(const std::string& pdf) {
  Size s;
  s.ok = qvtest::PdfPageSize(pdf, &s.w, &s.h);
  return s;
}

std::string Text(const Size& s) {
  char t[64];
  std::snprintf(t, sizeof t, "%.3f x %.3f", s.w, s.h);
  return t;
}

// How many pixels of two renderings of one page differ clearly, over the
// area both cover (a page size rounded to other decimals may round to a
// pixel more).
size_t Differing(const qvtest::Bitmap& a, const qvtest::Bitmap& b) {
  size_t n = 0;
  for (int y = 0; y < std::min(a.height, b.height); ++y)
    for (int x = 0; x < std::min(a.width, b.width); ++x) n += std::abs(int(a.at(x, y)) - int(b.at(x, y))) > 64;
  return n;
}

TEST(PdfPage, IsTheEpsBoxOnBothRoads) {
  const std::string folder = qvtest::ScratchDir("pdf-page");
  std::vector<std::string> bases;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    qvtest::ResetForScripts();
    human = 1;  // as start-up leaves it
    const std::string base = folder + "/" + c.name;
    const std::string code = std::string("{") + c.pairs + ", ";
    for (const char* kind : {"eps5", "eps", "pdf"})
      ASSERT_EQ(qvtest::DoScript(code + "saved:\"" + kind + "\", export:\"" + base + "." + kind + "\"}"), noErr)
          << kind << (qvtest::Messages().empty() ? "" : ": " + qvtest::Messages()[0].text);
    doMenu(kPdfFileItem, kOutputMenu);
    ASSERT_EQ(ill, kIllPdf);
    ASSERT_EQ(qvtest::DoScript(code + "export:\"" + base + "-plain.pdf\"}"), noErr)
        << (qvtest::Messages().empty() ? "" : qvtest::Messages()[0].text);
    bases.push_back(base);
  }

  // Ghostscript's conversion of every EPS, one file a page, in one run.
  std::string pattern;
  for (char ch : folder) pattern += ch == '%' ? std::string("%%") : std::string(1, ch);
  std::vector<std::string> gs = {"gs",     "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pdfwrite",
                                 "-sOutputFile=" + pattern + "/gs-%02d.pdf"};
  for (const std::string& base : bases) gs.push_back(base + ".eps5");
  std::string out, err;
  ASSERT_EQ(qvtest::RunCapture(gs, &out, &err), 0) << err;

  std::vector<qvtest::GsPage> pages;
  for (size_t i = 0; i < bases.size(); ++i) {
    char theirs[16];
    std::snprintf(theirs, sizeof theirs, "/gs-%02zu.pdf", i + 1);
    for (const std::string& path : {folder + theirs, bases[i] + ".pdf", bases[i] + "-plain.pdf"}) pages.push_back({path, {}});
  }
  const std::vector<qvtest::GsRender> renders = qvtest::RenderEachWithGhostscript(pages, kDpi);
  ASSERT_EQ(renders.size(), pages.size());

  for (size_t i = 0; i < bases.size(); ++i) {
    SCOPED_TRACE(kCases[i].name);
    const qvtest::GsBox eps = qvtest::HiResBoundingBox(qvtest::ReadFile(bases[i] + ".eps5"));
    ASSERT_TRUE(eps.ok);
    if (kCases[i].sameInIllustrator88) {
      const qvtest::GsBox ai88 = qvtest::HiResBoundingBox(qvtest::ReadFile(bases[i] + ".eps"));
      ASSERT_TRUE(ai88.ok);
      for (const auto& [theirs, ours] : {std::pair{ai88.llx, eps.llx}, std::pair{ai88.lly, eps.lly},
                                         std::pair{ai88.urx, eps.urx}, std::pair{ai88.ury, eps.ury}})
        EXPECT_NEAR(theirs, ours, kWithin) << "the Illustrator 88 EPS's box";
    }
    const qvtest::GsRender& reference = renders[3 * i];
    ASSERT_TRUE(reference.ok) << reference.log;
    for (size_t road = 1; road <= 2; ++road) {
      const qvtest::GsPage& page = pages[3 * i + road];
      SCOPED_TRACE(page.path);
      const Size size = PageSize(page.path);
      ASSERT_TRUE(size.ok);
      EXPECT_NEAR(size.w, eps.urx - eps.llx, kWithin) << Text(size);
      EXPECT_NEAR(size.h, eps.ury - eps.lly, kWithin) << Text(size);
      EXPECT_EQ(qvtest::RunCapture({"qpdf", "--check", page.path}, &out, &err), 0) << out << err;
      // Drawn where the conversion of the EPS draws it, nothing cut off.
      const qvtest::GsRender& ours = renders[3 * i + road];
      ASSERT_TRUE(ours.ok) << ours.log;
      ASSERT_NEAR(ours.bitmap.width, reference.bitmap.width, 1);
      ASSERT_NEAR(ours.bitmap.height, reference.bitmap.height, 1);
      const size_t differ = Differing(ours.bitmap, reference.bitmap);
      EXPECT_LE(double(differ), 0.005 * double(ours.bitmap.px.size())) << differ << " of " << ours.bitmap.px.size();
    }
  }
}

}  // namespace pdfpage
