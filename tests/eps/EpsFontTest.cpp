// The document's font list, the font set-up of EPS documents and the font
// resources of PDF documents, with text items; PDF text read back by poppler.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EpsKit.h"
#include "state/Shared.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/Pascal.h"
#include "common/TestKit.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "label/LabelItems.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Handles.h"

using namespace qvtest;

namespace {

void SetField(char* field, const char* name) {
  std::memset(field, 0, kItemTextSize);
  field[0] = static_cast<char>(std::strlen(name));
  std::memcpy(field + 1, name, std::strlen(name));
}

// A label 300 x 200 points; items are appended with the calls below.
void Label() {
  labelBack.labelWidth = 3000;
  labelBack.labelHeight = 2000;
}

// A text item: its font, style, text and rectangle (points from the top left).
void TextItem(const char* font, int face, const char* text, Rect r, int just = 0) {
  ASSERT_EQ(addLabelItem(), 0);
  const int n = labelBack.topItem;
  LabelItem* it = QvLabelItem(labelParts[n]);
  it->iteTyp = kItemText;
  SetField(it->fontBelow, font);
  it->TEface = static_cast<int16_t>(face);
  it->TEjust = static_cast<int16_t>(just);
  it->customTeSize = 12;
  it->itRect = r;
  it->transpar_ent = 1;
  it->black2 = 100;
  Handle h = NewHandle(static_cast<Size>(std::strlen(text)));
  std::memcpy(*h, text, std::strlen(text));
  it->externalH = QvRefOfHandle(h);
}

std::vector<std::string> FontList() {
  std::vector<std::string> names;
  for (int i = 0; i < 30 && fontName[i][0]; ++i)
    names.emplace_back(reinterpret_cast<const char*>(fontName[i] + 1), fontName[i][0]);
  return names;
}

// The PostScript names of the fonts of the list.
std::vector<std::string> PostScriptNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 30 && fontName[i][0]; ++i) {
    Str255 ps{};
    GetLaserFontName(ps, fontName[i]);
    names.emplace_back(reinterpret_cast<const char*>(ps + 1), ps[0]);
  }
  return names;
}

std::string Tool(const std::vector<std::string>& argv) {
  std::string out, err;
  EXPECT_EQ(RunCapture(argv, &out, &err), 0) << argv[0] << ": " << err;
  return out;
}

TEST(FontList, EachFontOnceInOrderOfUse) {
  Label();
  TextItem("Helvetica", 0, "a", {10, 10, 30, 100});
  TextItem("Helvetica", 1, "b", {40, 10, 60, 100});
  TextItem("Helvetica", 0, "c", {70, 10, 90, 100});
  TextItem("Times", 0, "d", {100, 10, 120, 100});
  // Set in bold in a font whose name says Bold already: the same font.
  TextItem("Helvetica-Bold", 1, "e", {130, 10, 150, 100});
  MakeFontList();
  EXPECT_EQ(FontList(), (std::vector<std::string>{"Helvetica", "Helvetica-Bold", "Times"}));
}

TEST(FontList, BarcodeItemsAddTheFontsTheirTextIsSetIn) {
  qvtest::SetPascal(defFont, "Quorvel");
  qvtest::SetPascal(fontBelow, "Quorvel");
  qvtest::SetPascal(fontAbove, "Quorvel");
  ASSERT_TRUE(SingleCode(kCodeEAN13, kVarEAN13Standard, "590123412345"));
  TextItem("Courier", 0, "x", {10, 10, 30, 100});
  textAsFont = 0;
  MakeFontList();
  EXPECT_EQ(FontList(), (std::vector<std::string>{"Courier"}));  // outlines need no font
  // The text in a font of its own is font text: its font is declared.
  SetField(QvLabelItem(labelParts[0])->fontBelow, "Helvetica");
  MakeFontList();
  EXPECT_EQ(FontList(), (std::vector<std::string>{"Helvetica", "Courier"}));
}

TEST(FontList, AFontPastTheListIsReportedNotWritten) {
  CaptureMessages();
  Label();
  for (int i = 0; i < 31; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Font%02d", i);
    TextItem(name, 0, "t", {10, 10, 30, 100});
  }
  MakeFontList();
  EXPECT_EQ(FontList().size(), 29u);
  EXPECT_EQ(fontName[29][0], 0);
  ASSERT_EQ(Messages().size(), 1u);
}

TEST(FontSetup, VariantFontsOfTheRetailTexts) {
  qvtest::SetPascal(defFont, "Quorvel");
  qvtest::SetPascal(fontBelow, "Quorvel");
  ASSERT_TRUE(SingleCode(kCodeEAN13, kVarEAN13Standard, "590123412345"));
  variation1 = kVarEAN13Halfords;
  fontName[0][0] = 0;
  struct Row {
    int ill;
    bool include;
  } rows[] = {{kIllAi3, true}, {kIllAi5, true}, {kIllAi1, false}, {kIllAi88, false}, {kIllIndigo, false}};
  for (const Row& r : rows) {
    ill = r.ill;
    const std::string out = Capture(fontDefinitions);
    EXPECT_EQ(out.find("%%IncludeFont: ") != std::string::npos, r.include) << r.ill;
    EXPECT_NE(out.find("BeginEncoding: _"), std::string::npos) << r.ill;
  }
}

// A label of text items in two fonts and an EAN-13 with font text, as PDF:
// poppler lists the fonts of the font list and reads the texts back.
TEST(PdfText, FontsAndTextReadBack) {
  qvtest::SetPascal(defFont, "Quorvel");
  qvtest::SetPascal(fontAbove, "Quorvel");
  qvtest::SetPascal(fontBelow, "Quorvel");
  textAsFont = 0;
  Label();
  TextItem("Helvetica", 0, "Quorvel (label) 1", {20, 10, 40, 280});
  TextItem("Courier", 0, "Second line of text", {50, 10, 70, 280});
  TextItem("Times", 0, "a text too long for its box wraps", {80, 10, 120, 120}, 1);
  // A link to the first item's text is written expanded.
  std::snprintf(QvLabelItem(labelParts[0])->chMainCode, kItemTextSize, "Linked words");
  TextItem("Helvetica", 0, "<<link,item=0,mode=none>>", {130, 10, 150, 280});
  ill = kIllPdf;
  purePost = kPostEps;
  tool = kOutEps;
  int err = -1;
  const std::string path = WriteDocument("text-items.pdf", &err);
  ASSERT_EQ(err, noErr);
  const std::string pdf = ReadFile(path);
  EXPECT_NE(pdf.find("/F1 4 0 R /F2 5 0 R /F3 6 0 R"), std::string::npos);
  EXPECT_NE(pdf.find("7 0 obj\r<< /Length"), std::string::npos);  // the content follows the fonts
  EXPECT_EQ(PdfCrossReferenceFaults(pdf), "");
  // poppler lists each font of the document's list under its PostScript name.
  ASSERT_EQ(FontList(), (std::vector<std::string>{"Helvetica", "Courier", "Times"}));
  const std::string fonts = Tool({"pdffonts", path});
  for (const std::string& f : PostScriptNames()) EXPECT_NE(fonts.find("\n" + f + " "), std::string::npos) << fonts;
  const std::string text = Tool({"pdftotext", "-layout", path, "-"});
  EXPECT_NE(text.find("Quorvel (label) 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Second line of text"), std::string::npos) << text;
  EXPECT_NE(text.find("wraps"), std::string::npos) << text;
  EXPECT_NE(text.find("Linked words"), std::string::npos) << text;
  EXPECT_EQ(text.find("link,item"), std::string::npos) << text;
  std::string out, errText;
  EXPECT_EQ(RunCapture({"qpdf", "--check", path}, &out, &errText), 0) << out << errText;
  GsRender r = RenderWithGhostscript(path, 100);
  EXPECT_TRUE(r.ok) << r.log;
}

TEST(PdfText, HumanReadableDigitsOfFontText) {
  qvtest::SetPascal(defFont, "Quorvel");
  qvtest::SetPascal(fontAbove, "Quorvel");
  qvtest::SetPascal(fontBelow, "Courier");
  ASSERT_TRUE(SingleCode(kCodeEAN13, kVarEAN13Standard, "590123412345", 100, 25));
  human = 1;
  ASSERT_EQ(StoreSingleCode(), 0);
  ill = kIllPdf;
  tool = kOutEps;
  const std::string path = WriteDocument("ean13-courier.pdf");
  ASSERT_EQ(FontList(), (std::vector<std::string>{"Courier"}));
  const std::string fonts = Tool({"pdffonts", path});
  EXPECT_NE(fonts.find("\n" + PostScriptNames()[0] + " "), std::string::npos) << fonts;
  const std::string text = Tool({"pdftotext", path, "-"});
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  EXPECT_EQ(digits, "5901234123457") << text;
}

}  // namespace

namespace {

// The same label of text items in every flavour renders without an error,
// with its text painted.
TEST(EpsText, TextItemsRenderInEveryFlavour) {
  qvtest::SetPascal(defFont, "Quorvel");
  qvtest::SetPascal(fontBelow, "Quorvel");
  Label();
  TextItem("Helvetica", 1, "Bold (Helvetica) \\ text", {20, 10, 40, 280});
  TextItem("Times", 0, "a text too long for its box wraps", {60, 10, 120, 120}, -1);
  for (const Flavour& f : AllFlavours()) {
    UseFlavour(f);
    const std::string name = std::string("text-items-") + f.name + (f.ill == kIllPdf ? ".pdf" : ".eps");
    int err = -1;
    const std::string path = WriteDocument(name, &err);
    ASSERT_EQ(err, noErr);
    GsRender r = RenderWithGhostscript(path, 72, {"-dDEVICEWIDTHPOINTS=300", "-dDEVICEHEIGHTPOINTS=200", "-dFIXEDMEDIA"});
    ASSERT_TRUE(r.ok) << name << "\n" << r.log;
    int dark = 0;
    for (uint8_t v : r.bitmap.px) dark += v < 128;
    EXPECT_GT(dark, 200) << name;  // the text is there
  }
}

// A text item stored at an angle that is not a right one stands upright in
// every flavour, as the picture of the label draws it (a two-number matrix
// stopped Ghostscript: rangecheck in concat, stackunderflow in Tp).
TEST(EpsText, TextItemAtAnOddAngleStandsUpright) {
  Label();
  TextItem("Helvetica", 0, "Odd angle 45", {20, 10, 40, 280});
  LabelItem* item = QvLabelItem(labelParts[labelBack.topItem]);
  const auto angle = [item](int degrees) {
    item->orientBits = int16_t((item->orientBits & ~(0x3FF << 1)) | (degrees << 1));
  };
  // Each flavour upright and at 45 degrees, rendered in one run.
  const std::vector<std::string> page = {"-dDEVICEWIDTHPOINTS=300", "-dDEVICEHEIGHTPOINTS=200", "-dFIXEDMEDIA"};
  std::vector<GsPage> files;
  for (const Flavour& f : AllFlavours()) {
    UseFlavour(f);
    for (const int degrees : {0, 45}) {
      angle(degrees);
      const std::string name = std::string("odd-angle-") + std::to_string(degrees) + "-" + f.name +
                               (f.ill == kIllPdf ? ".pdf" : ".eps");
      int err = -1;
      files.push_back({WriteDocument(name, &err), page});
      ASSERT_EQ(err, noErr) << name;
    }
  }
  const std::vector<GsRender> renders = RenderEachWithGhostscript(files, 72);
  ASSERT_EQ(renders.size(), files.size());
  for (size_t i = 0; i + 1 < renders.size(); i += 2) {
    ASSERT_TRUE(renders[i].ok && renders[i + 1].ok) << files[i + 1].path << "\n" << renders[i + 1].log;
    EXPECT_EQ(renders[i].bitmap.px, renders[i + 1].bitmap.px) << files[i + 1].path;
  }
}

}  // namespace

namespace {

// The grouped line of the M&S BOC variants: four groups at fixed offsets, the
// second white in a box; poppler reads the groups back in order, and the bars
// still decode.
TEST(PdfText, GroupedRetailLine) {
  for (int variant : {kVarCode128BOCLong, kVarCode128BOCShort}) {
    SCOPED_TRACE(variant);
    qvtest::SetPascal(defFont, "Quorvel");
    qvtest::SetPascal(fontAbove, "Quorvel");
    qvtest::SetPascal(fontBelow, "Helvetica");
    ASSERT_TRUE(SingleCode(kCodeCode128, variant, "123456789012345678", 100, 25));
    human = 1;
    ASSERT_EQ(StoreSingleCode(), 0);
    ill = kIllPdf;
    tool = kOutEps;
    const std::string path = WriteDocument("boc-" + std::to_string(variant) + ".pdf");
    const std::string text = Tool({"pdftotext", "-raw", path, "-"});
    // The groups in reading order; the first stands apart from the second.
    std::string digits;
    for (char c : text)
      if (c >= '0' && c <= '9') digits += c;
    EXPECT_EQ(digits, "123456789012345678") << text;
    EXPECT_EQ(text.rfind("12\n3456", 0), 0u) << text;
    GsRender r = RenderWithGhostscript(path, 600);
    ASSERT_TRUE(r.ok) << r.log;
    const Decoded d = DecodeBitmap(r.bitmap, "Code128");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, "123456789012345678");
  }
}

}  // namespace

namespace {

// An EAN-13 of "590123412345" with its text in the font below at 15 points,
// written as PDF with those modifier keys held; its path, or "" when the
// code could not be made.
std::string EanPdf(int variant, const char* below, int flush, int strip, const std::string& name, int modifiers = 0) {
  qvtest::SetPascal(defFont, "Quorvel");
  qvtest::SetPascal(fontAbove, "Quorvel");
  qvtest::SetPascal(fontBelow, below);
  if (!SingleCode(kCodeEAN13, variant, "590123412345", 100, 25)) return "";
  human = 1;
  flushBars = flush;
  strip_extra = strip;
  customTeSize = 15;
  if (StoreSingleCode() != 0) return "";
  ill = kIllPdf;
  tool = kOutEps;
  QvHoldModifiers(modifiers);
  const std::string path = WriteDocument(name);
  QvHoldModifiers(0);
  return path;
}

// EAN-13 text rows in the running layout (Torvus, Debenhams: bold font text,
// bars not lowered): the module spacers between the digit groups are spaces,
// never printed as ':' or ';'.
TEST(PdfText, RetailEanRowsPrintNoSpacers) {
  for (int variant : {kVarEAN13Torvus, kVarEAN13Debenhams}) {
    SCOPED_TRACE(variant);
    const std::string path = EanPdf(variant, "Helvetica-Bold", 0, 1, "retail-ean-" + std::to_string(variant) + ".pdf");
    ASSERT_FALSE(path.empty());
    const std::string text = Tool({"pdftotext", path, "-"});
    EXPECT_EQ(text.find_first_of(":;"), std::string::npos) << text;
    EXPECT_GE(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }), 8) << text;
  }
}

// The words of a PDF's text with where each begins (pdftotext's boxes).
std::vector<std::pair<std::string, double>> WordsAt(const std::string& pdf) {
  const std::string html = Tool({"pdftotext", "-bbox", pdf, "-"});
  std::vector<std::pair<std::string, double>> words;
  for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    const size_t x = html.find("xMin=\"", at), open = html.find('>', at), close = html.find("</word>", at);
    if (x == std::string::npos || open == std::string::npos || close == std::string::npos) break;
    words.emplace_back(html.substr(open + 1, close - open - 1), std::atof(html.c_str() + x + 6));
  }
  return words;
}

// An EAN-13 written while the Option key is held: the spaces between its
// digit groups take the text size's scale (here 15 points) instead of the
// symbol's, so the later groups stand further right; the first digit stays.
TEST(PdfText, OptionKeyWidensTheEanDigitSpacing) {
  std::vector<std::pair<std::string, double>> plain, option;
  for (bool held : {false, true}) {
    const std::string path =
        EanPdf(0, "Helvetica", 1, 0, std::string("ean-option-") + (held ? "held" : "up") + ".pdf", held ? optionKey : 0);
    ASSERT_FALSE(path.empty());
    (held ? option : plain) = WordsAt(path);
  }
  ASSERT_EQ(plain.size(), option.size());
  ASSERT_GE(plain.size(), 3u);
  EXPECT_EQ(plain.front().first, "5");
  EXPECT_NEAR(option.front().second, plain.front().second, 0.1) << "the first digit moved";
  for (size_t i = 1; i < plain.size(); ++i) {
    EXPECT_EQ(option[i].first, plain[i].first);
    EXPECT_GT(option[i].second, plain[i].second + 1) << plain[i].first;
  }
}

}  // namespace
