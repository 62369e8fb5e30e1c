// The fonts a converted PDF embeds, as a reader of the file finds them: the
// face the text is set in (bold text in the bold face, with that face's
// widths), and in every file of a run the glyphs that file shows, however
// many files the same font went into before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/EmbeddedFonts.h"
#include "common/Pascal.h"
#include "common/TestKit.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "state/Shared.h"
#include "toolbox/Handles.h"

namespace {

std::string PdfText(const std::string& pdf) {
  std::string text, err;
  EXPECT_EQ(qvtest::RunCapture({"pdftotext", pdf, "-"}, &text, &err), 0) << err;
  return text;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Every character of text but blanks has, in the font, a width that is the
// embedded program's own advance and a glyph that draws something.
void ExpectGlyphsFor(const qvtest::EmbeddedFont& font, const std::string& text) {
  SCOPED_TRACE(font.baseFont + " (" + font.programName + ")");
  EXPECT_NE(font.kind, "none") << "not embedded";
  for (const char c : text) {
    if (c == ' ') continue;
    const qvtest::EmbeddedFont::Char* found = font.Find(static_cast<unsigned char>(c));
    ASSERT_NE(found, nullptr) << "no width for '" << c << "'";
    EXPECT_GE(found->advance, 0) << "no glyph for '" << c << "'";
    EXPECT_TRUE(found->ink) << "an empty glyph for '" << c << "'";
    EXPECT_NEAR(found->width, found->advance, 1) << "the width of '" << c << "'";
  }
}

// A label file of one label, 300 x 100 points, holding the same text in
// one font at 12 points, regular and in a style (bold 1, italic 2).
void WriteStyledLabel(const std::string& path, const std::string& text, const std::string& font, int style) {
  initLabelItems();
  labelBack.labelWidth = labelBack.sheetWidth = 3000;
  labelBack.labelHeight = labelBack.sheetHeight = 1000;
  labelBack.across = QvPackCount(1, 0);
  labelBack.down = QvPackCount(1, 0);
  for (const int face : {0, style}) {
    ASSERT_EQ(addLabelItem(), 0);
    LabelItem& it = *QvLabelItem(labelParts[labelBack.topItem]);
    it.iteTyp = kItemText;
    const short top = face ? 60 : 20;
    it.itRect = Rect{top, 10, short(top + 20), 290};
    qvtest::SetPascal(reinterpret_cast<unsigned char*>(it.fontBelow), font.c_str());
    it.customTeSize = 12;
    it.TEface = int16_t(face);
    it.black2 = 100;
    it.transpar_ent = 1;
    Handle h = NewHandle(Size(text.size() + 1));
    std::memcpy(*h, text.c_str(), text.size() + 1);
    it.externalH = QvRefOfHandle(h);
  }
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  killLabelItems();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// The names an EPS selects its text in ("/_Name size size 0 0 z").
std::vector<std::string> SelectedFonts(const std::string& eps) {
  std::vector<std::string> names;
  for (size_t at = eps.find("/_"); at != std::string::npos; at = eps.find("/_", at + 2)) {
    const size_t end = eps.find(' ', at);
    const size_t line = eps.find_first_of("\r\n", at);
    if (end == std::string::npos || line == std::string::npos || line < end) continue;
    if (eps.compare(line - 1, 1, "z") != 0) continue;
    names.push_back(eps.substr(at + 2, end - at - 2));
  }
  return names;
}

// The label of WriteStyledLabel written in work as the converted PDF and as
// EPS: the EPS selects the styled text by the name declared, and declares
// every font it selects. The PDF's path; empty when the run failed.
std::string StyledOutputs(const std::string& work, const std::string& text, const char* font, int style,
                          const char* declared) {
  const std::string label = work + "/styled.lbl", pdf = work + "/styled.pdf", eps = work + "/styled.eps";
  WriteStyledLabel(label, text, font, style);
  const qvtest::AppRun r = qvtest::RunApp(
      {label, "--script", "{saved:\"pdf\", export:\"" + pdf + "\"}", "--script",
       "{saved:\"eps\", export:\"" + eps + "\"}", "--quit"},
      "", work);
  EXPECT_EQ(r.status, 0) << r.errors;
  if (r.status != 0) return "";
  const std::string document = qvtest::ReadFile(eps);
  const std::vector<std::string> selected = SelectedFonts(document);
  EXPECT_NE(std::find(selected.begin(), selected.end(), declared), selected.end()) << document;
  for (const std::string& name : selected)
    EXPECT_NE(document.find("%%IncludeFont: " + name), std::string::npos) << name << " is selected, not declared";
  return pdf;
}

// Bold text is set in the bold face of its font, in the EPS and in the
// converted PDF: the EPS selects the name it declares (Times in bold is
// Times-Bold, not Times-Roman with "-Bold" added), and the PDF embeds the
// bold face with its own widths.
TEST(EmbeddedFontsRun, BoldTextEmbedsTheBoldFaceWithItsWidths) {
  const struct {
    const char* font;     // the item's font, as the font menu names it
    const char* program;  // a part of the bold face's program name
    const char* declared; // the bold face's PostScript name in the EPS
  } cases[] = {
      {"Helvetica", "Bold", "Helvetica-Bold"},
      {"Times", "Roman-Bold", "Times-Bold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    const std::string work = qvtest::ScratchDir(std::string("fonts-bold-") + c.font);
    const std::string text = "Best before 2027";
    const std::string pdf = StyledOutputs(work, text, c.font, 1, c.declared);
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(Count(PdfText(pdf), text), 2) << PdfText(pdf);
    std::string error;
    const std::vector<qvtest::EmbeddedFont> fonts = qvtest::EmbeddedFonts(pdf, &error);
    ASSERT_EQ(fonts.size(), 2u) << error;
    const qvtest::EmbeddedFont* regular = nullptr;
    const qvtest::EmbeddedFont* bold = nullptr;
    for (const qvtest::EmbeddedFont& f : fonts) (f.bold ? bold : regular) = &f;
    ASSERT_NE(bold, nullptr) << "no bold face embedded: " << fonts[0].programName << ", " << fonts[1].programName;
    ASSERT_NE(regular, nullptr) << "no regular face embedded";
    EXPECT_NE(bold->programName.find(c.program), std::string::npos) << bold->programName;
    ExpectGlyphsFor(*regular, text);
    ExpectGlyphsFor(*bold, text);
    // The faces differ in width: the bold r and t are wider.
    for (const char ch : std::string("rt")) {
      const auto* b = bold->Find(static_cast<unsigned char>(ch));
      const auto* n = regular->Find(static_cast<unsigned char>(ch));
      ASSERT_TRUE(b && n);
      EXPECT_GT(b->width, n->width) << ch;
    }
  }
}

// Italic and bold italic text is set in its font's own face of that style:
// the EPS selects and declares the face's name, the PDF embeds that face
// (its program slanted) with its own widths. A font without a face of
// that style (Symbol has no italic) stays in the face it has on every road.
TEST(EmbeddedFontsRun, ItalicTextIsSetInTheFontsItalicFace) {
  const struct {
    const char* font;
    int style;
    const char* declared;  // the styled face's name in the EPS and the PDF
    bool bold;             // what its embedded program says it is
    bool italic;
  } cases[] = {
      {"Helvetica", 2, "Helvetica-Oblique", false, true},
      {"Courier", 2, "Courier-Oblique", false, true},
      {"Times", 3, "Times-BoldItalic", true, true},
      {"Geneva", 2, "DejaVuSans-Oblique", false, true},
      {"Symbol", 2, "Symbol", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    const std::string work = qvtest::ScratchDir(std::string("fonts-italic-") + c.font);
    const std::string text = "Best before 2027";
    const std::string pdf = StyledOutputs(work, text, c.font, c.style, c.declared);
    ASSERT_FALSE(pdf.empty());
    std::string error;
    const std::vector<qvtest::EmbeddedFont> fonts = qvtest::EmbeddedFonts(pdf, &error);
    ASSERT_FALSE(fonts.empty()) << error;
    const bool ownFace = c.bold || c.italic;
    EXPECT_EQ(fonts.size(), ownFace ? 2u : 1u);
    const qvtest::EmbeddedFont* styled = nullptr;
    for (const qvtest::EmbeddedFont& f : fonts)
      if (f.baseFont == c.declared || f.baseFont.find("+" + std::string(c.declared)) != std::string::npos) styled = &f;
    ASSERT_NE(styled, nullptr) << "no " << c.declared << " in the PDF";
    EXPECT_EQ(styled->bold, c.bold) << styled->programName;
    EXPECT_EQ(styled->italic, c.italic) << styled->programName;
    if (styled->kind != "none") ExpectGlyphsFor(*styled, text);
  }
}

// An import run to PDF files, one record a file, the code's line in
// Helvetica: each file shows its own characters, some the files before it
// did not.
TEST(EmbeddedFontsRun, EachPdfOfARunEmbedsEveryGlyphItShows) {
  const std::string work = qvtest::ScratchDir("fonts-run");
  const std::vector<std::string> records = {"QV-111", "QV-999", "ZX-195"};
  {
    std::ofstream csv(work + "/records.csv", std::ios::binary);
    for (size_t i = 0; i < records.size(); ++i) csv << "f" << i + 1 << ".pdf," << records[i] << "\n";
  }
  const std::string script = "{type:\"Code 128\", import:\"commas,records.csv,0,2,1,1,3\", saveto:\"" + work +
                             "/\", saved:\"pdf\"}";
  const qvtest::AppRun r = qvtest::RunApp({"--script", script, "--quit"}, "", work);
  ASSERT_EQ(r.status, 0) << r.errors;
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string pdf = work + "/f" + std::to_string(i + 1) + ".pdf";
    SCOPED_TRACE(pdf);
    EXPECT_EQ(Count(PdfText(pdf), records[i]), 1) << PdfText(pdf);
    std::string error;
    const std::vector<qvtest::EmbeddedFont> fonts = qvtest::EmbeddedFonts(pdf, &error);
    ASSERT_EQ(fonts.size(), 1u) << error;
    ExpectGlyphsFor(fonts[0], records[i]);
  }
}

}  // namespace
