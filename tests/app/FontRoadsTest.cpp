// Every font name a document can name, on every road: a label with one
// text item per name (the font menu's names, the fixed OCR and vendor names,
// a name no font has, the classic desktop names, Symbol, and fonts set in
// italic and bold italic, in their own faces of those) written as EPS, as
// the converted PDF and printed through the private CUPS scheduler. Each PDF
// embeds every font (or names one of the standard 14 the EPS names too),
// and at 300 dpi each glyph of the PDFs lies within a pixel of the same
// glyph of the EPS rendered by Ghostscript with the fonts its names stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/EventHandlers.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/InkBoxes.h"
#include "common/Messages.h"
#include "common/Pascal.h"
#include "common/PdfTable.h"
#include "common/TestKit.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "state/Shared.h"
#include "toolbox/Fonts.h"
#include "toolbox/Handles.h"
#include "toolbox/HighLevelEvents.h"

namespace fontroads {

constexpr int kDpi = 300;
constexpr int kRow = 24;        // points between two text items
constexpr int kLabelWidth = 400;

struct Name {
  const char* desktop;
  const char* text;
  int style = 0;  // the text item's: bold 1, italic 2
};

// The font menu's names, the names the font-name rules fix (the OCR and bar
// fonts, the vendor table, the fallback), the classic desktop names and
// Symbol, each with a line of its own.
const Name kNames[] = {
    {"Quorvel", "0123-ABX>"},
    {"Helvetica", "Hgx(01)-Q"},
    {"Times", "Hgx(01)-Q"},
    {"Courier", "Hgx(01)-Q"},
    {"Geneva", "Hgx(01)-Q"},
    {"OCR-B", "Hgx01-Q"},
    {"OCR-A", "Hgx01-Q"},
    {"OCR-ANormal", "Hgx01-Q"},
    {"OCR-A Bar Std", "Hgx01-Q"},
    {"OCR-B Bar Std", "Hgx01-Q"},
    {"HelveticaNeueLT Pro 45 Lt", "Hgx(01)-Q"},
    {"HelveticaNeueLT Pro 56 It", "Hgx(01)-Q"},
    {"Frutiger LT Std 55 Roman", "Hgx(01)-Q"},
    {"Frutiger Condensed Bold", "Hgx(01)-Q"},
    {"Frutiger Bold Condensed", "Hgx(01)-Q"},
    {"Frutiger LT 67 Bold Condensed", "Hgx(01)-Q"},
    {"Arial Narrow Bold", "Hgx(01)-Q"},
    {"No Such Font 68", "Hgx(01)-Q"},
    {"Times-Roman", "Hgx(01)-Q"},
    {"Chicago", "Hgx(01)-Q"},
    {"Monaco", "Hgx(01)-Q"},
    {"New York", "Hgx(01)-Q"},
    {"Symbol", "abgdp(01)"},  // alpha beta gamma delta pi in Symbol's own code
    {"Helvetica", "\xDB 10"},  // Mac Roman 0xDB: the euro sign on every road
    // Styles, in the font's own face of each.
    {"Helvetica", "Hgx(01)-Q", 2},
    {"Times", "Hgx(01)-Q", 3},
    {"Courier", "Hgx(01)-Q", 2},
    {"Geneva", "Hgx(01)-Q", 2},
};

const char* const kStandard14[] = {"Courier", "Helvetica", "Times-Roman", "Symbol"};

void PascalField(char* field, const std::string& text) {
  std::memset(field, 0, kItemTextSize);
  field[0] = char(text.size());
  std::memcpy(field + 1, text.data(), text.size());
}

// The label: one sheet of one label, one text item per name, 12 points.
std::vector<uint8_t> FontsLabel() {
  initLabelItems();
  const int height = kRow * int(std::size(kNames)) + kRow;
  labelBack.across = QvPackCount(1, 0);
  labelBack.down = QvPackCount(1, 0);
  labelBack.leftMargin = labelBack.topMargin = 0;
  labelBack.labelWidth = kLabelWidth * 10;
  labelBack.labelHeight = height * 10;
  labelBack.sheetWidth = kLabelWidth * 10;
  labelBack.sheetHeight = height * 10;
  for (size_t i = 0; i < std::size(kNames); ++i) {
    EXPECT_EQ(addLabelItem(), 0);
    LabelItem& it = *QvLabelItem(labelParts[labelBack.topItem]);
    it.iteTyp = kItemText;
    const short top = short(kRow / 2 + kRow * int(i));
    it.itRect = Rect{top, 10, short(top + kRow), short(kLabelWidth - 10)};
    it.black2 = 100;
    it.transpar_ent = 1;
    PascalField(it.fontBelow, kNames[i].desktop);
    it.TEface = int16_t(kNames[i].style);
    it.customTeSize = 12;
    const size_t n = std::strlen(kNames[i].text);
    Handle h = NewHandle(Size(n + 1));
    std::memcpy(*h, kNames[i].text, n + 1);
    it.externalH = QvRefOfHandle(h);
  }
  std::vector<uint8_t> bytes = QvLabelFileBytes();
  killLabelItems();
  return bytes;
}

// Where Ghostscript finds the fonts the EPS names that no font of its own or
// of the system has (the bar font, the fixed OCR and vendor names): the
// files that stand for them, as a reader that has those fonts would; by the
// file's own name where Ghostscript knows that, so that it reads the file
// as it reads any such font.
std::string FontMap(const std::string& dir) {
  std::set<std::string> names;
  for (const Name& n : kNames) {
    Str255 desktop, ps;
    qvtest::SetPascal(desktop, QvStyledFontName(n.desktop, n.style).c_str());
    GetLaserFontName(ps, desktop);
    names.insert(std::string(reinterpret_cast<char*>(ps + 1), ps[0]));
  }
  std::map<std::string, std::string> files, own;
  for (const std::string& ps : names) {
    files[ps] = QvFontFile(QvFontNumber(ps.c_str()), 0);
    std::string name, err;
    qvtest::RunCapture({"fc-query", "-f", "%{postscriptname}", files[ps]}, &name, &err);
    own[ps] = name;
  }
  // The names Ghostscript substitutes another font for, in one run.
  std::string program;
  for (const auto& [ps, name] : own) program += "/" + ps + " findfont pop /" + name + " findfont pop ";
  std::string out, err;
  qvtest::RunCapture({"gs", "-dNODISPLAY", "-dSAFER", "-dBATCH", "-c", program + "quit"}, &out, &err);
  const auto substituted = [&](const std::string& name) {
    return (out + err).find("Substituting font ") != std::string::npos &&
           ((out + err).find(" for " + name + ".") != std::string::npos || name.empty());
  };
  const std::string path = dir + "/Fontmap";
  std::ofstream map(path);
  const std::string bundled = QvFontFile(QvFontNumber("Quorvel"), 0);
  for (const std::string& ps : names) {
    // The program's own bar font is given by its file: a copy the user's
    // font folder holds may be of another version.
    if (files[ps] == bundled) {
      map << "/" << ps << " (" << files[ps] << ") ;\n";
      continue;
    }
    if (!substituted(ps)) continue;
    if (!substituted(own[ps])) map << "/" << ps << " /" << own[ps] << " ;\n";
    else map << "/" << ps << " (" << files[ps] << ") ;\n";
  }
  return path;
}

}  // namespace fontroads

// The fonts of the EPS, the converted PDF and the print job of the label:
// each font embedded, each glyph where the EPS shows it, in its shape.
TEST(FontRoads, EveryFontNameIsEmbeddedAndShownAsTheEpsShowsIt) {
  namespace f = fontroads;
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string dir = qvtest::ScratchDir("font-roads");
  const std::string label = dir + "/fonts.lbl";
  {
    qvtest::ResetAll();
    const std::vector<uint8_t> bytes = f::FontsLabel();
    std::ofstream(label, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  const std::string eps = dir + "/fonts.eps", pdf = dir + "/fonts.pdf", job = dir + "/fonts-job.pdf";
  const qvtest::AppRun written =
      qvtest::RunApp({label, "--script", "{saved:\"eps\", export:\"" + eps + "\"}", "--script",
                      "{saved:\"pdf\", export:\"" + pdf + "\"}", "--quit"},
                     "", dir);
  ASSERT_EQ(written.status, 0) << written.errors;
  const qvtest::AppRun printed = qvtest::RunApp({"--print", label, "--quit"}, "", dir);
  ASSERT_EQ(printed.status, 0) << printed.errors;
  {
    const std::string document = qvtest::LastJobDocument();
    ASSERT_EQ(document.rfind("%PDF", 0), 0u);
    std::ofstream(job, std::ios::binary) << document;
  }

  // Every font of both PDFs embedded, or one of the standard 14 that the EPS
  // also names.
  const std::string epsText = qvtest::ReadFile(eps);
  for (const std::string& p : {pdf, job}) {
    SCOPED_TRACE(p);
    const std::vector<qvtest::PdfFontRow> fonts = qvtest::PdfFontRows(p);
    EXPECT_GE(fonts.size(), 15u);
    for (const qvtest::PdfFontRow& font : fonts) {
      const bool standard =
          std::find(std::begin(f::kStandard14), std::end(f::kStandard14), font.name) != std::end(f::kStandard14);
      EXPECT_TRUE(font.embedded == "yes" || (standard && epsText.find("/_" + font.name + " ") != std::string::npos))
          << font.name;
    }
  }

  // Glyph by glyph, line by line: the EPS against both PDFs.
  // Ghostscript's own font map first, then the fonts it has not.
  const std::vector<std::string> extra = {"-sFONTMAP=Fontmap.GS:" + f::FontMap(dir)};
  const std::vector<qvtest::GsRender> renders =
      qvtest::RenderEachWithGhostscript({{eps, extra}, {pdf, {}}, {job, {}}}, f::kDpi);
  ASSERT_EQ(renders.size(), 3u);
  for (const qvtest::GsRender& r : renders) ASSERT_TRUE(r.ok) << r.log;
  ASSERT_EQ(renders[0].bitmap.width, renders[1].bitmap.width);
  ASSERT_EQ(renders[0].bitmap.height, renders[1].bitmap.height);
  ASSERT_EQ(renders[0].bitmap.width, renders[2].bitmap.width);
  ASSERT_EQ(renders[0].bitmap.height, renders[2].bitmap.height);
  const auto px = [](double points) { return int(points * f::kDpi / 72 + 0.5); };
  for (size_t i = 0; i < std::size(f::kNames); ++i) {
    SCOPED_TRACE(std::string(f::kNames[i].desktop) + ": " + f::kNames[i].text);
    const int top = px(f::kRow / 2 + f::kRow * int(i)), h = px(f::kRow);
    const auto line = [&](const qvtest::GsRender& r) {
      return qvtest::InkBoxes(qvtest::Crop(r.bitmap, 0, top, r.bitmap.width, h));
    };
    const std::vector<qvtest::InkBox> want = line(renders[0]);
    EXPECT_GE(want.size(), std::strlen(f::kNames[i].text) - 2) << "the EPS shows the line";
    EXPECT_EQ(qvtest::InkBoxesDiffer(want, line(renders[1]), 1, true), "") << "converted PDF";
    EXPECT_EQ(qvtest::InkBoxesDiffer(want, line(renders[2]), 1, true), "") << "print job";
  }
}
