// The human-readable line of the codes that show their data under the bars
// (Code 128, Code 39 and its Full ASCII form, Code 93 with its full ASCII
// pairs, Telepen) holds every printable character of the data as itself, on
// every road: read back as text (Ghostscript's txtwrite device for EPS and
// PostScript, pdftotext for PDF) and glyph by glyph against Ghostscript's
// rendering of an alphabet (GlyphReader.h), with the line in Helvetica, in the
// bar font's outline glyphs and as bar-font text. zxing-cpp reads the same
// data from the bars.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/GlyphReader.h"
#include "common/InkBoxes.h"
#include "common/Messages.h"
#include "common/Pascal.h"
#include "common/Pictures.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Tiff.h"
#include "label/LabelItems.h"
#include "render/Print.h"
#include "render/Render.h"
#include "state/Shared.h"
#include "toolbox/Fonts.h"

namespace linedata {

constexpr int kDpi = 600;

struct Row {
  const char* name;
  const char* type;  // as a script names it
  int code, variation, nCheck;
  const char* data;    // as typed (Mac Roman)
  const char* font;    // the text font
  bool barText;        // the bar font's line written as font text, not outline glyphs
  double size;         // magnification
  const char* shown;   // what the line shows: what a reader reads from the bars
  const char* format;  // zxing-cpp's name of the symbology; empty: zxing reads none
};

// Code 93's shift characters are typed as Mac Roman: (%) 176, (/) 214, (+) 173.
const Row kRows[] = {
    {"code128", "Code 128", kCodeCode128, kVarCode128Standard, 0, "PRICE=10!<5>@X?{~", "Helvetica", false, 100,
     "PRICE=10!<5>@X?{~", "Code128"},
    {"code128-bar-font", "Code 128", kCodeCode128, kVarCode128Standard, 0, "Q<R>S=T?1{", "Quorvel", true, 100,
     "Q<R>S=T?1{", "Code128"},
    {"code39-full-ascii", "Code 39 Full Ascii", kCodeCode39, kVarCode39FullAscii, 1, "PRICE=10!<5>@X?{~",
     "Helvetica", false, 40, "PRICE=10!<5>@X?{~", "Code39"},
    // The bar font's zero drawn small is too like a capital O for the
    // glyph reader: another digit stands in for it.
    {"code39-full-ascii-outlines", "Code 39 Full Ascii", kCodeCode39, kVarCode39FullAscii, 1, "PRICE=19!<5>@X?{~",
     "Quorvel", false, 40, "PRICE=19!<5>@X?{~", "Code39"},
    {"code39-outlines", "Code 39 NC", kCodeCode39, kVarCode39Standard, 1, "X%Y+Z", "Quorvel", false, 100, "X%Y+Z",
     "Code39"},
    {"code93-outlines", "Code 93", kCodeCode93, 0, 0, "A%\xad" "B\xb0" "F\xb0" "G\xd6" "A", "Quorvel", false, 100,
     "A%b;<!", "Code93"},
    {"code93-bar-font", "Code 93", kCodeCode93, 0, 0, "A%\xad" "B\xb0" "F\xb0" "G\xd6" "A", "Quorvel", true, 100,
     "A%b;<!", "Code93"},
    // zxing-cpp reads no Telepen (TelepenTest holds its bars against zint's).
    {"telepen-outlines", "Telepen", kCodeTelepen, 0, 0, "Ta=b?c!{~<>", "Quorvel", false, 100, "Ta=b?c!{~<>", ""},
};

// Whether the line is text in every document: in the bar font's outline
// glyphs the characters they draw are no text.
bool WholeText(const Row& r) { return std::string(r.font) != "Quorvel" || r.barText; }

std::string Pairs(const Row& r) {
  std::string pairs = std::string("type:\"") + r.type + "\", data:\"" + r.data + "\", size:\"" +
                      std::to_string(int(r.size)) + "\"";
  // The option sets the font and writes the line as font text; without it
  // the line is the bar font's, drawn from its outline glyphs.
  if (WholeText(r)) pairs += std::string(", options:\"Font ") + r.font + "\"";
  return pairs;
}

// The text a program reads from a file, without blanks and line ends.
std::string TextOf(const std::vector<std::string>& argv) {
  std::string out, err, text;
  EXPECT_EQ(qvtest::RunCapture(argv, &out, &err), 0) << argv[0] << ": " << err;
  for (const char c : out)
    if (!std::isspace(static_cast<unsigned char>(c))) text += c;
  return text;
}
std::string PdfText(const std::string& pdf) { return TextOf({"pdftotext", pdf, "-"}); }
std::string PostScriptText(const std::string& path) {
  return TextOf({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=txtwrite", "-sOutputFile=-",
                 path});
}

// Ghostscript's font map of the bar font, for the documents that name it.
std::string BarFontMap(const std::string& dir) {
  const std::string path = dir + "/Fontmap";
  EXPECT_TRUE(qvtest::WriteFile(path, "/Quorvel (" + QvFontFile(QvFontNumber("Quorvel"), 0) + ") ;\n"));
  return path;
}

void ExpectLine(const qvtest::Bitmap& picture, const Row& r, const std::string& road) {
  const qvtest::LineRead read = qvtest::ReadLine(picture);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.text, r.shown) << road << " shows, glyph by glyph:\n" << read.detail;
}

// A label of one code as the row sets it, 480 x 140 points.
void OneCodeLabel(const Row& r) {
  killLabelItems();
  initLabelItems();
  code = r.code;
  variation1 = r.variation;
  nCheck = r.nCheck;
  qvtest::SetCodeText(r.data);
  qvtest::SetPascal(fontBelow, r.font);
  textAsFont = r.barText ? 1 : 0;
  Siz = r.size;
  Hei = 26;
  human = 1;
  black2 = 100;
  ASSERT_TRUE(qvtest::OneBarcodeLabel(480, 140, Rect{10, 10, 130, 470}));
}

}  // namespace linedata

// EPS in each Illustrator flavour and the Type 3 font form, plain and
// PJL-wrapped PostScript, PDF written directly and converted: the text read
// back is the data, and so are the glyphs Ghostscript renders.
TEST(HumanLineData, EveryCharacterShowsInTheDocuments) {
  namespace d = linedata;
  const std::string folder = qvtest::ScratchDir("line-data-documents");
  const std::vector<std::string> fonts = {"-sFONTMAP=Fontmap.GS:" + d::BarFontMap(folder)};
  struct Road {
    const char* name;
    const char* saved;  // the script's file type; none: the output kind set here
    int ill;
    const char* extension;
  };
  const Road roads[] = {
      {"Illustrator 1.1", "eps1.1", 0, "eps"}, {"Illustrator 88", "eps", 0, "eps"},
      {"Illustrator 3", "eps3", 0, "eps"},     {"Illustrator 5", "eps5", 0, "eps"},
      {"Type 3 font", nullptr, kIllType3, "eps"}, {"PostScript", "ps", 0, "ps"},
      {"PJL", "pjl", 0, "pjl"},                {"PDF", nullptr, kIllPdf, "pdf"},
      {"converted PDF", "pdf", 0, "pdf"},
  };
  struct Written {
    const d::Row* row;
    const Road* road;
    std::string path;
  };
  std::vector<Written> written;
  std::vector<qvtest::GsPage> pages;
  for (const d::Row& r : d::kRows)
    for (const Road& road : roads) {
      SCOPED_TRACE(std::string(r.name) + ", " + road.name);
      qvtest::ResetForScripts();
      human = 1;
      if (!road.saved) {
        tool = kOutEps;
        ill = road.ill;
        purePost = kPostEps;
        outToFile = kToFile;
      }
      const std::string path = folder + "/" + r.name + "-" + std::to_string(written.size()) + "." + road.extension;
      const std::string saved = road.saved ? std::string(", saved:\"") + road.saved + "\"" : "";
      ASSERT_EQ(qvtest::DoScript("{" + d::Pairs(r) + saved + ", export:\"" + path + "\"}"), noErr)
          << (qvtest::Messages().empty() ? "" : qvtest::Messages()[0].text);
      written.push_back({&r, &road, path});
      // A PostScript page (the Type 3 form's too) has the code at its
      // corner: moved in from the page's edges, all that it paints shows.
      std::vector<std::string> extra = fonts;
      const std::string kind = road.extension;
      if (road.ill == kIllType3 || kind == "ps" || kind == "pjl")
        extra.insert(extra.end(), {"-c", "<</PageOffset [18 -18]>> setpagedevice", "-f"});
      pages.push_back({path, extra});
    }
  const std::vector<qvtest::GsRender> renders = qvtest::RenderEachWithGhostscript(pages, 300);
  ASSERT_EQ(renders.size(), written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    const Written& w = written[i];
    SCOPED_TRACE(std::string(w.row->name) + ", " + w.road->name);
    if (d::WholeText(*w.row)) {
      const bool pdf = std::string(w.road->extension) == "pdf";
      // The Type 3 form shows its one glyph, "six", which draws the page.
      const std::string suffix = w.road->ill == kIllType3 ? "6" : "";
      EXPECT_EQ(pdf ? d::PdfText(w.path) : d::PostScriptText(w.path), w.row->shown + suffix);
    }
    ASSERT_TRUE(renders[i].ok) << renders[i].log;
    d::ExpectLine(qvtest::Inked(renders[i].bitmap), *w.row, w.road->name);
    if (w.road->ill == kIllPdf) {
      std::string out, err;
      EXPECT_EQ(qvtest::RunCapture({"qpdf", "--check", w.path}, &out, &err), 0) << out << err;
    }
    if (w.road->saved && std::string(w.road->saved) == "eps5" && w.row->format[0]) {
      qvtest::DecodeOptions options;
      options.code39FullAscii = w.row->variation == kVarCode39FullAscii && w.row->code == kCodeCode39;
      const qvtest::Decoded decoded = qvtest::DecodeBitmap(renders[i].bitmap, w.row->format, options);
      ASSERT_TRUE(decoded.ok);
      EXPECT_EQ(decoded.text, w.row->shown);
    }
  }
  EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::Messages()[0].text;
}

// The pictures: the PICT file (the picture the preview shows), the TIFF, the
// picture of a label that the canvas shows, and the label printed (a PDF of
// the print job, its text read by pdftotext).
TEST(HumanLineData, EveryCharacterShowsInThePictures) {
  namespace d = linedata;
  const std::string folder = qvtest::ScratchDir("line-data-pictures");
  for (const d::Row& r : d::kRows) {
    SCOPED_TRACE(r.name);
    const std::string base = folder + "/" + r.name;
    qvtest::ResetForScripts();
    human = 1;
    ASSERT_EQ(qvtest::DoScript("{" + d::Pairs(r) + ", saved:\"pictfile\", export:\"" + base + ".pict\"}"), noErr);
    const qvtest::Bitmap pict = qvtest::PictFileBitmap(base + ".pict", d::kDpi);
    ASSERT_GT(pict.width, 0);
    d::ExpectLine(pict, r, "PICT");

    qvtest::ResetForScripts();
    human = 1;
    tool = kOutTiff;  // only the settings window chooses it; the script keeps it
    ASSERT_EQ(qvtest::DoScript("{" + d::Pairs(r) + ", export:\"" + base + ".tif\"}"), noErr);
    const qvtest::TiffRead tiff = qvtest::ReadTiff(base + ".tif");
    ASSERT_TRUE(tiff.ok) << tiff.error;
    d::ExpectLine(tiff.grey, r, "TIFF");

    // The label's picture as the canvas draws it, at 600 dpi.
    qvtest::ResetAll();
    ASSERT_NO_FATAL_FAILURE(d::OneCodeLabel(r));
    ASSERT_EQ(PICout2(0, 0, kDrawWindow), 0);
    ASSERT_TRUE(Pict);
    const int w = labelBack.labelWidth / 10 * d::kDpi / 72, h = labelBack.labelHeight / 10 * d::kDpi / 72;
    d::ExpectLine(qvtest::Inked(qvtest::PictureBitmap(Pict, w, h)), r, "canvas");

    // The label printed into a PDF.
    const std::string printed = base + "-printed.pdf";
    ASSERT_EQ(qvtest::PrintOneLabelAsPdf(printed), "");
    if (d::WholeText(r)) {
      EXPECT_EQ(d::PdfText(printed), r.shown);
    }
    const qvtest::GsRender page = qvtest::RenderWithGhostscript(printed, d::kDpi);
    ASSERT_TRUE(page.ok) << page.log;
    d::ExpectLine(qvtest::Inked(page.bitmap), r, "print");
    EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::Messages()[0].text;
  }
}
