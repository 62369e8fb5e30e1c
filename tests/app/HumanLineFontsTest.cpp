// The font a human-readable line is set in, read from the outside: a plain
// PDF made with the options of a script declares the font of its line and
// shows the line (pdffonts, pdftotext); GS1 DataBar's line reads "(01)" and
// shows the parentheses GS1-128's line shows, on every road (Ghostscript's
// rendering of the EPS with the fonts the packages install, the converted
// and the plain PDF, a printed label, the TIFF picture), glyph for glyph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/InkBoxes.h"
#include "common/Messages.h"
#include "common/Pascal.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Tiff.h"
#include "label/LabelItems.h"
#include "render/Print.h"
#include "state/Shared.h"
#include "ui/MenuCommands.h"

namespace linefonts {

constexpr short kOutputMenu = 133;
constexpr short kPdfFileItem = 21;  // "PDF File"
constexpr int kDpi = 600;

std::string Tool(const std::vector<std::string>& argv) {
  std::string out, err;
  EXPECT_EQ(qvtest::RunCapture(argv, &out, &err), 0) << argv[0] << ": " << err;
  return out;
}

// pdftotext's text of a PDF without blanks and line ends.
std::string PdfText(const std::string& pdf) {
  std::string text;
  for (const char c : Tool({"pdftotext", pdf, "-"}))
    if (!std::isspace(static_cast<unsigned char>(c))) text += c;
  return text;
}

// The names pdffonts lists (its first column, after the two header lines).
std::vector<std::string> PdfFonts(const std::string& pdf) {
  std::vector<std::string> names;
  const std::string out = Tool({"pdffonts", pdf});
  size_t at = 0;
  for (int line = 0; at < out.size(); ++line) {
    const size_t end = std::min(out.find('\n', at), out.size());
    if (line >= 2) names.push_back(out.substr(at, out.find(' ', at) - at));
    at = end + 1;
  }
  return names;
}

// The ink of a glyph (box b of m) on a grid of 16 x 48 cells, each dark when
// most of the pixels it covers are: a shape that does not depend on size.
std::vector<bool> Shape(const qvtest::Bitmap& m, const qvtest::InkBox& b) {
  constexpr int kW = 16, kH = 48;
  std::vector<bool> cells(size_t(kW * kH));
  for (int cy = 0; cy < kH; ++cy)
    for (int cx = 0; cx < kW; ++cx) {
      const int x0 = b.left + cx * b.Width() / kW, x1 = std::max(x0 + 1, b.left + (cx + 1) * b.Width() / kW);
      const int y0 = b.top + cy * b.Height() / kH, y1 = std::max(y0 + 1, b.top + (cy + 1) * b.Height() / kH);
      int dark = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) dark += m.at(x, y) < 128;
      cells[size_t(cy * kW + cx)] = 2 * dark >= (x1 - x0) * (y1 - y0);
    }
  return cells;
}

// How far one glyph is from another: the share of cells that differ, and
// the ratio of their heights to widths.
struct Likeness {
  double cells = 1, aspect = 0;
};
Likeness Compare(const qvtest::Bitmap& a, const qvtest::InkBox& ab, const qvtest::Bitmap& b, const qvtest::InkBox& bb) {
  const std::vector<bool> x = Shape(a, ab), y = Shape(b, bb);
  int differ = 0;
  for (size_t i = 0; i < x.size(); ++i) differ += x[i] != y[i];
  return {double(differ) / double(x.size()),
          (double(ab.Height()) / ab.Width()) / (double(bb.Height()) / bb.Width())};
}

// The parentheses of a line "(01)" plus fourteen digits as a picture shows
// it: its text's ink boxes, which must be eighteen.
struct Line {
  qvtest::Bitmap bitmap;
  std::vector<qvtest::InkBox> glyphs;
};
Line LineOf(const qvtest::Bitmap& b) { return {b, qvtest::TextInkBoxes(b)}; }

void ExpectParentheses(const Line& line, const Line& reference) {
  ASSERT_EQ(line.glyphs.size(), 18u);
  for (const size_t k : {size_t(0), size_t(3)}) {
    const Likeness l = Compare(line.bitmap, line.glyphs[k], reference.bitmap, reference.glyphs[k]);
    EXPECT_LT(l.cells, 0.12) << "glyph " << k << " differs from the reference in " << l.cells * 100 << "% of its cells";
    EXPECT_NEAR(l.aspect, 1, 0.15) << "glyph " << k;
  }
}

// The code of a script's pairs as "PDF File" (chosen from the Output menu)
// with its line: written without a message, a sound PDF whose text reads
// as `text` and whose fonts include `font`.
void ExpectPlainPdf(const std::string& pairs, const std::string& pdf, const std::string& text,
                    const std::string& font) {
  qvtest::ResetForScripts();
  human = 1;
  doMenu(kPdfFileItem, kOutputMenu);
  ASSERT_EQ(tool, kOutEps);
  ASSERT_EQ(ill, kIllPdf);
  ASSERT_EQ(qvtest::DoScript("{" + pairs + ", export:\"" + pdf + "\"}"), noErr);
  EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::Messages()[0].text;
  EXPECT_EQ(PdfText(pdf), text);
  const std::vector<std::string> fonts = PdfFonts(pdf);
  EXPECT_NE(std::find(fonts.begin(), fonts.end(), font), fonts.end()) << Tool({"pdffonts", pdf});
  std::string out, err;
  EXPECT_EQ(qvtest::RunCapture({"qpdf", "--check", pdf}, &out, &err), 0) << out << err;
}

// "PDF File" chosen, then scripts with options: the line is in the PDF as
// text in the font the options (or the code type) set, and that font is
// declared, whether the options name a font or not.
TEST(PlainPdf, ScriptOptionsKeepTheLineAndDeclareItsFont) {
  struct Case {
    const char* name;
    const char* pairs;
    const char* text;  // as pdftotext reads it, without blanks
    const char* font;  // as pdffonts lists it
  };
  const Case cases[] = {
      {"font-named", R"(type:"Code 128", data:"QV-5", options:"Font Helvetica,FSize 12")", "QV-5", "Helvetica"},
      {"no-font", R"(type:"Code 128", data:"QV-5", options:"box")", "QV-5", "Helvetica"},
      {"ean-times", R"(type:"EAN 13", data:"590123412345", options:"Font Times")", "5901234123457", "Times-Roman"},
  };
  const std::string folder = qvtest::ScratchDir("plain-pdf-options");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPlainPdf(c.pairs, folder + "/" + c.name + ".pdf", c.text, c.font);
  }
}

// "PDF File" of codes whose line is in the bar font: its digits and marks
// are outline glyphs, every other character is Helvetica text, declared
// among the PDF's fonts, so that pdftotext reads those characters.
TEST(PlainPdf, BarFontLineKeepsTheCharactersWithoutOutline) {
  struct Case {
    const char* name;
    const char* pairs;
    const char* text;  // the Helvetica characters, as pdftotext reads them without blanks
  };
  const Case cases[] = {
      {"telepen", R"(type:"Telepen", data:"Quorvel-42")", "Quorvel"},
      {"code39", R"(type:"Code 39 NC", data:"CODE-39")", "CODE"},
  };
  const std::string folder = qvtest::ScratchDir("plain-pdf-bar-font");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPlainPdf(c.pairs, folder + "/" + c.name + ".pdf", c.text, "Helvetica");
  }
}

// GS1 DataBar-14 as a script makes it (its text in the bar font, which has
// no parentheses) and as DataBar Expanded, on every road: the line reads
// "(01)09501101530003", and its parentheses are GS1-128's.
TEST(DataBarLine, ShowsTheParenthesesOfGs1128OnEveryRoad) {
  const std::string folder = qvtest::ScratchDir("databar-line");
  qvtest::ResetForScripts();
  human = 1;
  const std::string reference = folder + "/gs1-128.eps";
  ASSERT_EQ(qvtest::DoScript(R"({type:"GS1 128", data:"(01)09501101530003", saved:"eps5", export:")" + reference +
                             "\"}"),
            noErr);
  const qvtest::GsRender gs1 = qvtest::RenderWithGhostscript(reference, kDpi);
  ASSERT_TRUE(gs1.ok) << gs1.log;
  const Line parentheses = LineOf(gs1.bitmap);
  ASSERT_EQ(parentheses.glyphs.size(), 18u);

  struct Case {
    const char* name;
    const char* type;  // as a script gives it
    int variation;
    const char* data;
  };
  const Case cases[] = {
      {"databar14", "Databar 14", kVarDataBar14, "0950110153000"},
      {"expanded", "DataBar Expanded", kVarDataBarExpanded, "(01)09501101530003(3103)000123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ResetForScripts();
    human = 1;
    const std::string base = folder + "/" + c.name;
    const std::string type = std::string("type:\"") + c.type + "\", data:\"" + c.data + "\"";
    // The EPS and the converted PDF.
    for (const char* kind : {"eps5", "pdf"}) {
      SCOPED_TRACE(kind);
      const std::string path = base + "." + kind;
      ASSERT_EQ(qvtest::DoScript(std::string("{") + type + ", saved:\"" + kind + "\", export:\"" + path + "\"}"),
                noErr);
      if (std::string(kind) == "pdf") {
        EXPECT_EQ(PdfText(path), "(01)09501101530003");
      }
      const qvtest::GsRender r = qvtest::RenderWithGhostscript(path, kDpi);
      ASSERT_TRUE(r.ok) << r.log;
      ExpectParentheses(LineOf(r.bitmap), parentheses);
    }
    // The plain PDF.
    {
      SCOPED_TRACE("PDF File");
      doMenu(kPdfFileItem, kOutputMenu);
      const std::string path = base + "-plain.pdf";
      ASSERT_EQ(qvtest::DoScript(std::string("{") + type + ", export:\"" + path + "\"}"), noErr);
      EXPECT_EQ(PdfText(path), "(01)09501101530003");
      const qvtest::GsRender r = qvtest::RenderWithGhostscript(path, kDpi);
      ASSERT_TRUE(r.ok) << r.log;
      ExpectParentheses(LineOf(r.bitmap), parentheses);
    }
    // The TIFF picture.
    {
      SCOPED_TRACE("TIFF");
      tool = kOutTiff;  // only the settings window chooses it; the script keeps it
      const std::string path = base + ".tif";
      ASSERT_EQ(qvtest::DoScript(std::string("{") + type + ", export:\"" + path + "\"}"), noErr);
      const qvtest::TiffRead tiff = qvtest::ReadTiff(path);
      ASSERT_TRUE(tiff.ok) << tiff.error;
      ExpectParentheses(LineOf(tiff.grey), parentheses);
    }
    // A label holding the code as the script sets it (the text in the bar
    // font, 9 points), printed into a PDF.
    {
      SCOPED_TRACE("print");
      killLabelItems();
      initLabelItems();
      code = kCodeDataBar;
      variation1 = c.variation;
      qvtest::SetCodeText(c.data);
      qvtest::SetPascal(fontBelow, "Quorvel");  // the bar font
      customTeSize = 9;
      human = 1;
      black2 = 100;
      ASSERT_TRUE(qvtest::OneBarcodeLabel(250, 120, Rect{10, 10, 110, 240}));
      const std::string path = base + "-printed.pdf";
      ASSERT_EQ(qvtest::PrintOneLabelAsPdf(path), "");
      EXPECT_EQ(PdfText(path), "(01)09501101530003");
      const qvtest::GsRender r = qvtest::RenderWithGhostscript(path, kDpi);
      ASSERT_TRUE(r.ok) << r.log;
      ExpectParentheses(LineOf(qvtest::Inked(r.bitmap)), parentheses);
    }
    EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::Messages()[0].text;
  }
}

}  // namespace linefonts
