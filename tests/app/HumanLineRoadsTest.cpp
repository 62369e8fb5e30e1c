// The human-readable line of every family of code types on every road, plain
// and with a frame, a line width, an extra margin and an inset: the converted
// PDF shows the text Ghostscript's own conversion of the code's EPS shows,
// on a page that is the EPS's box (of the Illustrator 5 EPS the conversion
// starts from and of the default Illustrator 88 one), the TIFF of the same
// code is that EPS at 600 dpi as Ghostscript renders it (the same size, its
// bars and lines where the EPS has them), and its PICT shows the line too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/EventHandlers.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/InkBoxes.h"
#include "common/Messages.h"
#include "common/Pictures.h"
#include "common/TestKit.h"
#include "common/Tiff.h"
#include "state/Shared.h"
#include "toolbox/Drawing.h"
#include "toolbox/HighLevelEvents.h"

namespace humanlines {

struct Family {
  const char* name;
  const char* script;  // the code's pairs
};

// One code of each family of human-readable line, as a script makes it.
const Family kFamilies[] = {
    {"ean13", "type:\"EAN 13\", data:\"590123412345\""},
    {"gs1-128", "type:\"GS1 128\", data:\"(01)09501101530003(17)260101\""},
    {"code128", "type:\"Code 128\", data:\"(AB)12-x\""},
    {"databar", "type:\"Databar 14\", data:\"0950110153000\""},
    {"code39-stars", "type:\"Code 39 SS\", data:\"CODE39\""},
    {"kix", "type:\"KIX\", data:\"1231FZ13XHS\""},
    {"datamatrix", "type:\"DataMatrix\", data:\"Quorvel 2026\""},
    {"isbn-above", "type:\"ISBN-13\", data:\"978316148410\""},
};

const char* const kOptions[] = {"", "box", "Line 10,ExMarg 20,Inset 10"};

constexpr int kDpi = 600;

// pdftotext's text of each page of a PDF, without blanks and line ends
// (where it guesses a blank between two glyphs is its own matter).
std::vector<std::string> PageTexts(const std::string& pdf) {
  std::string text, err;
  if (qvtest::RunCapture({"pdftotext", pdf, "-"}, &text, &err) != 0) return {"(pdftotext failed: " + err + ")"};
  std::vector<std::string> pages(1);
  for (const char c : text) {
    if (c == '\f') pages.emplace_back();
    else if (!std::isspace(static_cast<unsigned char>(c))) pages.back() += c;
  }
  return pages;
}

struct Box {
  bool ok = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The converted PDF's page in the document's own coordinates: its size, and
// the step of its first stream that moves the box's lower left corner to
// the page's origin.
Box PdfPage(const std::string& pdf) {
  Box b;
  const std::string text = qvtest::ReadFile(pdf);
  const size_t media = text.find("/MediaBox [0 0 ");
  const size_t move = text.find("3 0 obj");
  const size_t cm = text.find(" cm", move);
  if (media == std::string::npos || move == std::string::npos || cm == std::string::npos) return b;
  double w = 0, h = 0, dx = 0, dy = 0;
  const size_t stream = text.find("stream\r\n", move);
  if (std::sscanf(text.c_str() + media, "/MediaBox [0 0 %lf %lf]", &w, &h) != 2 ||
      std::sscanf(text.c_str() + stream + 8, "1 0 0 1 %lf %lf cm", &dx, &dy) != 2)
    return b;
  b = {true, -dx, -dy, w - dx, h - dy};
  return b;
}

Box EpsBox(const std::string& eps) {
  const qvtest::GsBox g = qvtest::HiResBoundingBox(qvtest::ReadFile(eps));
  return {g.ok, g.llx, g.lly, g.urx, g.ury};
}

std::string BoxText(const Box& b) {
  char s[120];
  std::snprintf(s, sizeof s, "%.2f %.2f %.2f %.2f", b.x0, b.y0, b.x1, b.y1);
  return s;
}

}  // namespace humanlines

TEST(HumanLineRoads, EveryFamilyShowsOneLineOnEveryRoad) {
  namespace h = humanlines;
  const std::string folder = qvtest::ScratchDir("human-line-roads");
  struct Made {
    std::string name, base;
  };
  std::vector<Made> made;
  for (const h::Family& f : h::kFamilies)
    for (const char* options : h::kOptions) {
      SCOPED_TRACE(std::string(f.name) + " " + options);
      qvtest::ResetForScripts();
      human = 1;  // as start-up leaves it
      const std::string name = std::string(f.name) + (options[0] ? std::string(" ") + options : "");
      const std::string base = folder + "/" + f.name + "-" + std::to_string(made.size());
      const std::string code =
          std::string(f.script) + (options[0] ? std::string(", options:\"") + options + "\"" : "") + ", ";
      for (const char* kind : {"pdf", "eps5", "eps", "pictfile"})
        ASSERT_EQ(qvtest::DoScript("{" + code + "saved:\"" + kind + "\", export:\"" + base + "." + kind + "\"}"),
                  noErr)
            << kind << (qvtest::Messages().empty() ? "" : ": " + qvtest::Messages()[0].text);
      tool = kOutTiff;  // only the settings window chooses it; the script keeps it
      ASSERT_EQ(qvtest::DoScript("{" + code + "export:\"" + base + ".tif\"}"), noErr);
      made.push_back({name, base});
    }

  // Ghostscript's conversion of the EPS files the converted PDFs stand for,
  // and the converted PDFs, each as the pages of one file.
  std::vector<std::string> gs = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pdfwrite",
                                 "-sOutputFile=" + folder + "/all-gs.pdf"};
  std::vector<std::string> qpdf = {"qpdf", "--empty", "--pages"};
  for (const Made& m : made) {
    gs.push_back(m.base + ".eps5");
    qpdf.push_back(m.base + ".pdf");
  }
  qpdf.insert(qpdf.end(), {"--", folder + "/all.pdf"});
  std::string out, err;
  ASSERT_EQ(qvtest::RunCapture(gs, &out, &err), 0) << err;
  ASSERT_EQ(qvtest::RunCapture(qpdf, &out, &err), 0) << err;
  const std::vector<std::string> theirs = h::PageTexts(folder + "/all-gs.pdf"), ours = h::PageTexts(folder + "/all.pdf");
  ASSERT_GE(theirs.size(), made.size());
  ASSERT_GE(ours.size(), made.size());
  // The EPS files the converted PDFs stand for, at the TIFF's resolution.
  std::vector<qvtest::GsPage> eps;
  for (const Made& m : made) eps.push_back({m.base + ".eps5", {}});
  const std::vector<qvtest::GsRender> rendered = qvtest::RenderEachWithGhostscript(eps, h::kDpi);
  ASSERT_EQ(rendered.size(), made.size());

  for (size_t i = 0; i < made.size(); ++i) {
    const Made& m = made[i];
    SCOPED_TRACE(m.name);
    // The text of the PDF is the text of the EPS.
    EXPECT_EQ(ours[i], theirs[i]);
    // The page is the EPS's box.
    const h::Box page = h::PdfPage(m.base + ".pdf");
    ASSERT_TRUE(page.ok);
    for (const char* kind : {"eps5", "eps"}) {
      const h::Box eps = h::EpsBox(m.base + "." + kind);
      ASSERT_TRUE(eps.ok) << kind;
      EXPECT_TRUE(std::fabs(page.x0 - eps.x0) <= 0.5 && std::fabs(page.y0 - eps.y0) <= 0.5 &&
                  std::fabs(page.x1 - eps.x1) <= 0.5 && std::fabs(page.y1 - eps.y1) <= 0.5)
          << "page " << h::BoxText(page) << ", " << kind << " " << h::BoxText(eps);
    }
    // The TIFF is the EPS at its resolution, line and all; the PICT shows
    // the same line.
    const qvtest::TiffRead tiff = qvtest::ReadTiff(m.base + ".tif");
    ASSERT_TRUE(tiff.ok) << tiff.error;
    ASSERT_TRUE(rendered[i].ok) << rendered[i].log;
    EXPECT_EQ(tiff.width, uint32_t(rendered[i].bitmap.width));
    EXPECT_EQ(tiff.height, uint32_t(rendered[i].bitmap.height));
    EXPECT_EQ(qvtest::CodeLayoutsDiffer(rendered[i].bitmap, tiff.grey, 3), "");
    const qvtest::Bitmap pict = qvtest::PictFileBitmap(m.base + ".pictfile", h::kDpi);
    const bool lineExpected = m.name.find(' ') == std::string::npos;
    EXPECT_FALSE(qvtest::TextInkBoxes(tiff.grey).empty() && lineExpected) << "no line";
    EXPECT_FALSE(qvtest::TextInkBoxes(pict).empty() && lineExpected) << "no line in the PICT";
  }
}
