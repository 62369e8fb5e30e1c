// The converted PDF against Ghostscript's conversion of the same EPS (the
// Illustrator 5 flavour the converted kind is drawn in): every family of code
// types, with outline text and font text, a spot colour and a turned item,
// rendered at 300 dpi by Ghostscript, must show the same picture on a page of
// the same size, decode, pass qpdf and embed the same fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/EventHandlers.h"
#include "app/ScriptStrings.h"
#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Messages.h"
#include "common/Ghostscript.h"
#include "common/PdfTable.h"
#include "common/TestKit.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "state/Shared.h"
#include "toolbox/Ghostscript.h"
#include "toolbox/HighLevelEvents.h"

namespace {

constexpr int kComparedDpi = 300;

struct Case {
  const char* name;
  const char* script;    // the code's pairs, without the output
  bool decodes = true;   // zxing-cpp reads the symbology
  bool turned = false;   // a label with the code as an item turned by 90 degrees
};

const Case kCases[] = {
    {"ean13-outlines", "type:\"EAN 13\", data:\"590123412345\""},
    {"ean13-font", "type:\"EAN 13\", data:\"590123412345\", options:\"Font:Times\""},
    {"upca", "type:\"UPC A\", data:\"03600029145\""},
    {"ean8-spot", "type:\"EAN 8\", data:\"9638507\", colour:\"100 40 0 10\", spotname:\"PANTONE 300 C\""},
    {"code128-font", "type:\"Code 128\", data:\"Quorvel-000123\""},
    {"gs1-128", "type:\"GS1 128\", data:\"(01)09501101530003(17)260101\""},
    {"code39", "type:\"Code 39\", data:\"CODE39\""},
    {"itf14", "type:\"ITF 14\", data:\"1540014128876\""},
    {"code93", "type:\"Code 93\", data:\"CODE93\""},
    {"royal-mail", "type:\"Royal Mail\", data:\"SN34RD1A\"", false},
    {"qr", "type:\"QRCode\", data:\"https://quorvel.example/12345\""},
    {"datamatrix", "type:\"DataMatrix\", data:\"Quorvel 2026\""},
    {"aztec", "type:\"Aztec\", data:\"Quorvel Aztec\""},
    {"databar", "type:\"Databar 14\", data:\"0950110153000\""},
    {"code128-turned", "", true, true},
};

// A Code 128 as a label item turned by 90 degrees on a label of its own,
// as a label file.
void WriteTurnedLabel(const std::string& path) {
  initLabelItems();
  labelBack.labelWidth = 2600;
  labelBack.labelHeight = 3600;
  labelBack.across = QvPackCount(1, 0);
  labelBack.down = QvPackCount(1, 0);
  labelBack.sheetWidth = 2600;
  labelBack.sheetHeight = 3600;
  code = kCodeCode128;
  variation1 = 0;
  Siz = 80;
  Hei = 15;
  human = 1;
  black2 = 100;
  qvtest::SetCodeText("TURNED-42");
  ASSERT_EQ(addLabelItem(), 0);
  const int n = labelBack.topItem;
  LabelItem* item = QvLabelItem(labelParts[n]);
  item->iteTyp = kItemBarcode;
  item->itRect = Rect{150, 5, 210, 255};  // turned about its centre it fits the label
  setItemData(n, 4);
  item->orientBits = int16_t((item->orientBits & ~(0x3FF << 1)) | (90 << 1));  // the stored angle
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  killLabelItems();
}

// The bitmap turned a quarter clockwise (a code turned by the label upright).
qvtest::Bitmap Upright(const qvtest::Bitmap& b) {
  qvtest::Bitmap out;
  out.width = b.height;
  out.height = b.width;
  out.px.resize(b.px.size());
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.px[size_t(y) * size_t(out.width) + size_t(x)] = b.at(y, b.height - 1 - x);
  return out;
}

struct Font {
  std::string name, type, embedded;
  bool operator<(const Font& o) const { return std::tie(name, type, embedded) < std::tie(o.name, o.type, o.embedded); }
  bool operator==(const Font& o) const { return std::tie(name, type, embedded) == std::tie(o.name, o.type, o.embedded); }
};

// pdffonts' list, the subset tags taken off the names.
std::set<Font> FontsOf(const std::string& pdf) {
  std::set<Font> fonts;
  for (qvtest::PdfFontRow row : qvtest::PdfFontRows(pdf)) {
    // The EPS sets its text in a copy of the font named with a leading "_"
    // (its Mac Roman form), which the conversion may keep as the name.
    if (row.name.rfind("_", 0) == 0) row.name.erase(0, 1);
    fonts.insert(Font{row.name, row.type, row.embedded});
  }
  return fonts;
}

std::string Describe(const std::set<Font>& fonts) {
  std::string s;
  for (const Font& f : fonts) s += f.name + " (" + f.type + ", emb " + f.embedded + ") ";
  return s.empty() ? "none" : s;
}

TEST(ConvertedPdf, MatchesGhostscriptsConversionOfTheSameEps) {
  const std::string folder = qvtest::ScratchDir("converted-pdf");
  std::vector<qvtest::GsPage> pages;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    qvtest::ResetForScripts();
    const std::string base = folder + "/" + c.name;
    if (c.turned) {
      // The label opened by the program, as a user opens a label file.
      WriteTurnedLabel(base + ".lbl");
      for (const char* kind : {"pdf", "eps5"}) {
        const std::string out = base + (std::string(kind) == "pdf" ? ".pdf" : ".eps");
        const qvtest::AppRun r = qvtest::RunApp(
            {base + ".lbl", "--script", "{saved:\"" + std::string(kind) + "\", export:\"" + out + "\"}", "--quit"});
        ASSERT_EQ(r.status, 0) << r.errors;
      }
    } else {
      // One script with the code: the same settings for both documents.
      const std::string code = std::string(c.script) + ", ";
      ASSERT_EQ(qvtest::DoScript("{" + code + "saved:\"pdf\", export:\"" + base + ".pdf\"}"), noErr)
          << (qvtest::Messages().empty() ? "" : qvtest::Messages()[0].text);
      ASSERT_EQ(qvtest::DoScript("{" + code + "saved:\"eps5\", export:\"" + base + ".eps\"}"), noErr);
    }
    // Ghostscript's conversion of the EPS, as the converter made it before
    // (its pages not turned by the direction of their text).
    ASSERT_TRUE(qvtest::GhostscriptConversion(base + ".eps", base + "-gs.pdf"));
    pages.push_back({base + ".pdf", {}});
    pages.push_back({base + "-gs.pdf", {}});
  }
  QvEndGhostscript();
  const std::vector<qvtest::GsRender> renders = qvtest::RenderEachWithGhostscript(pages, kComparedDpi);
  ASSERT_EQ(renders.size(), pages.size());
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.name);
    const std::string ours = pages[2 * i].path, theirs = pages[2 * i + 1].path;
    const qvtest::GsRender& a = renders[2 * i];
    const qvtest::GsRender& b = renders[2 * i + 1];
    ASSERT_TRUE(a.ok && b.ok) << a.log << b.log;
    // The page is the EPS's box, so both pages have the same pixels.
    ASSERT_EQ(a.bitmap.width, b.bitmap.width);
    ASSERT_EQ(a.bitmap.height, b.bitmap.height);
    size_t differ = 0;
    for (size_t p = 0; p < a.bitmap.px.size(); ++p) differ += std::abs(int(a.bitmap.px[p]) - int(b.bitmap.px[p])) > 64;
    EXPECT_LE(double(differ), 0.005 * double(a.bitmap.px.size())) << differ << " of " << a.bitmap.px.size();
    if (c.decodes) {
      EXPECT_TRUE(qvtest::DecodeBitmap(c.turned ? Upright(a.bitmap) : a.bitmap).ok);
    }
    std::string out, err;
    EXPECT_EQ(qvtest::RunCapture({"qpdf", "--check", ours}, &out, &err), 0) << out << err;
    const std::string pdf = qvtest::ReadFile(ours);
    EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
    EXPECT_EQ(FontsOf(ours).size(), FontsOf(theirs).size()) << Describe(FontsOf(ours)) << "/ " << Describe(FontsOf(theirs));
    EXPECT_TRUE(FontsOf(ours) == FontsOf(theirs)) << Describe(FontsOf(ours)) << "/ " << Describe(FontsOf(theirs));
  }
  // No file but the PDFs (and the references) is left.
  for (const auto& e : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().rfind(".quorvel", 0), std::string::npos) << e.path();
}

}  // namespace

namespace {

// A PDF cut anywhere (as a full disk leaves it) is not taken as made.
TEST(ConvertedPdf, ACutPdfIsNotWhole) {
  const std::string folder = qvtest::ScratchDir("converted-pdf-cut");
  QvResetAppleEvents();
  InstallHandlers();
  qvtest::CaptureMessages();
  ASSERT_EQ(qvtest::DoScript("{type:\"QRCode\", data:\"" + std::string(250, 'Q') + "\", saved:\"pdf\", export:\"" +
                             folder + "/q.pdf\"}"),
            noErr);
  const std::string pdf = qvtest::ReadFile(folder + "/q.pdf");
  ASSERT_GT(pdf.size(), 8192u);
  EXPECT_TRUE(QvPdfBytesWhole(pdf));
  for (const size_t cut : {size_t(8192), pdf.size() / 2, pdf.size() - 8, pdf.size() - 3})
    EXPECT_FALSE(QvPdfBytesWhole(pdf.substr(0, cut))) << cut;
  // A cross-reference offset that points elsewhere.
  std::string moved = pdf;
  const size_t at = moved.rfind("startxref\r") + 10;
  moved[at] = moved[at] == '1' ? '2' : '1';
  EXPECT_FALSE(QvPdfBytesWhole(moved));
}

}  // namespace
