// The human-readable text of linear codes in EPS, PostScript and PDF: as
// outline glyphs and as font text, under the bars and above them, read back
// through Ghostscript, zxing-cpp and poppler.
#include <gtest/gtest.h>

#include <cctype>

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "EpsKit.h"
#include "state/Shared.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Pascal.h"
#include "common/TestKit.h"
#include "toolbox/Handles.h"
#include "label/LabelItems.h"

extern char** environ;

using namespace qvtest;

namespace {

struct TextCode {
  const char* name;
  int code;
  int variation;
  const char* data;
  double siz;
  const char* format;
  const char* expected;
  const char* digits;  // what the human-readable text shows
};

const TextCode kCodes[] = {
    {"Ean13", kCodeEAN13, kVarEAN13Standard, "590123412345", 100, "EAN-13", "5901234123457", "5901234123457"},
    {"UpcA", kCodeUPCA, kVarUPCAStandard, "03600029145", 100, "UPC-A", "036000291452", "036000291452"},
    {"UpcE", kCodeUPCE, kVarUPCEStandard, "04210000526", 100, "UPC-E", "04252614", "04252614"},
    {"Isbn", kCodeISBN, kVarISBN13, "978 3 16 148410", 100, "EAN-13", "9783161484100", "9783161484100"},
    {"Code128", kCodeCode128, kVarCode128Standard, "QV-2026", 50, "Code128", "QV-2026", "QV-2026"},
    {"Gs1128", kCodeGS1128, kVarGS1128Standard, "(01)09501101530003", 50, "Code128", "0109501101530003",
     "09501101530003"},
};

enum class Text { Outlines, Font };

// The code with its human-readable text, as outlines (the bar font) or as
// font text (Helvetica).
bool MakeCode(const TextCode& c, Text text) {
  qvtest::SetPascal(defFont, "Quorvel");
  qvtest::SetPascal(fontAbove, "Quorvel");
  qvtest::SetPascal(fontBelow, text == Text::Outlines ? "Quorvel" : "Helvetica");
  textAsFont = 0;
  if (!SingleCode(c.code, c.variation, c.data, c.siz, 25)) return false;
  human = 1;
  return StoreSingleCode() == 0;
}

std::vector<std::string> PageFor(const Flavour& f) {
  if (f.purePost == kPostEps && f.ill != kIllType3) return {};
  return {"-dDEVICEWIDTHPOINTS=300", "-dDEVICEHEIGHTPOINTS=150", "-dFIXEDMEDIA"};
}

struct Case {
  TextCode code;
  Flavour flavour;
  Text text;
};

std::vector<Case> AllCases() {
  std::vector<Case> all;
  for (const TextCode& c : kCodes)
    for (const Flavour& f : AllFlavours())
      for (Text t : {Text::Outlines, Text::Font}) all.push_back({c, f, t});
  return all;
}

std::string CaseName(const Case& c) {
  return std::string(c.code.name) + "-" + c.flavour.name + (c.text == Text::Font ? "-font" : "-outline");
}

// Every case is written first; Ghostscript then renders them all in one run
// for each page setup.
TEST(HumanText, RendersAndDecodes) {
  const std::vector<Case> cases = AllCases();
  std::vector<GsPage> files;
  for (const Case& c : cases) {
    SCOPED_TRACE(CaseName(c));
    ResetAll();  // each case from the start values
    ASSERT_TRUE(MakeCode(c.code, c.text));
    UseFlavour(c.flavour);
    int err = -1;
    const std::string path = WriteDocument("text-" + CaseName(c) + (c.flavour.ill == kIllPdf ? ".pdf" : ".eps"), &err);
    ASSERT_EQ(err, noErr);
    files.push_back({path, PageFor(c.flavour)});
  }
  const std::vector<GsRender> pages = RenderEachWithGhostscript(files, 600);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(CaseName(cases[i]));
    ASSERT_TRUE(pages[i].ok) << pages[i].log;
    const Decoded d = DecodeBitmap(pages[i].bitmap, cases[i].code.format);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, cases[i].code.expected);
  }
}

}  // namespace

namespace {

// The ISBN line above the code in its forms: OCR-A glyphs, and the two
// lines of ISBN-13-10 whose second ends with the EAN-13 check digit.
TEST(TextAbove, IsbnLinesRenderAndTheCodeStillDecodes) {
  struct Form {
    const char* name;
    int variation;
    const char* fontAbove;
    const char* data;
  } forms[] = {
      {"isbn13-ocra", kVarISBN13, "OCRA", "978 3 16 148410"},
      {"isbn1310", kVarISBN1310, "Quorvel", "3 16 148410"},
      {"isbn1310-ocra", kVarISBN1310, "OCRA", "3 16 148410"},
  };
  std::vector<GsPage> files;
  for (const Form& f : forms) {
    for (const Flavour& fl : AllFlavours()) {
      qvtest::SetPascal(defFont, "Quorvel");
      // The ISBN encoder gives the text above the font of the text below.
      qvtest::SetPascal(fontBelow, f.fontAbove);
      qvtest::SetPascal(fontAbove, f.fontAbove);
      textAsFont = 0;
      ASSERT_TRUE(SingleCode(kCodeISBN, f.variation, f.data, 100, 25)) << f.name;
      human = 1;
      ASSERT_EQ(StoreSingleCode(), 0);
      UseFlavour(fl);
      const std::string name = std::string(f.name) + "-" + fl.name + (fl.ill == kIllPdf ? ".pdf" : ".eps");
      files.push_back({WriteDocument(name), PageFor(fl)});
    }
  }
  // One Ghostscript run for each page setup.
  const std::vector<GsRender> pages = RenderEachWithGhostscript(files, 600);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].path);
    ASSERT_TRUE(pages[i].ok) << pages[i].log;
    const Decoded d = DecodeBitmap(pages[i].bitmap, "EAN-13");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, "9783161484100");
  }
}

}  // namespace

namespace {

// Runs of columns holding dark pixels in rows [y0, y1): one per glyph that
// stands apart from its neighbours.
int DarkColumnRuns(const Bitmap& b, int y0, int y1) {
  int runs = 0;
  bool inRun = false;
  for (int x = 0; x < b.width; ++x) {
    bool dark = false;
    for (int y = std::max(0, y0); y < std::min(b.height, y1) && !dark; ++y) dark = b.at(x, y) < 128;
    if (dark && !inRun) ++runs;
    inRun = dark;
  }
  return runs;
}

// The NDC forms of UPC-A keep their twelfth character in the row: no digit
// is drawn over its neighbour. Below the bars, the text band shows the "N",
// the eleven digits and the small check character as separate glyphs.
TEST(HumanTextLayout, NdcDigitsStandApart) {
  for (int variant : {3, 4, 5}) {
    SCOPED_TRACE(variant);
    const TextCode code{"ndc", kCodeUPCA, variant, "03600029145", 100, "UPC-A", "036000291452", ""};
    ASSERT_TRUE(MakeCode(code, Text::Outlines));
    UseFlavour(AllFlavours()[0]);
    const std::string path = WriteDocument("ndc-" + std::to_string(variant) + ".eps");
    GsRender r = RenderWithGhostscript(path, 600);
    ASSERT_TRUE(r.ok) << r.log;
    // The lowest 4 points of the page hold only the text line.
    const int band = int(4 * 600 / 72.0);
    // 5-3-2 and 4-4-2: "N" over the first digit, five or four digits, a
    // hyphen, three or four, a hyphen, two, the check character; 5-5: one
    // hyphen less.
    EXPECT_EQ(DarkColumnRuns(r.bitmap, r.bitmap.height - band, r.bitmap.height), variant == 5 ? 13 : 14);
  }
}

}  // namespace

namespace {

// The letters of the text Ghostscript finds in a document, each with the
// name of the font it is set in.
std::vector<std::pair<char, std::string>> LettersAndFonts(const std::string& path) {
  std::string out, err;
  EXPECT_EQ(RunCapture({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=txtwrite",
                        "-dTextFormat=0", "-sOutputFile=-", path},
                       &out, &err),
            0)
      << err;
  std::vector<std::pair<char, std::string>> letters;
  std::string font;
  for (size_t at = 0; (at = out.find('<', at)) != std::string::npos; ++at) {
    const auto attribute = [&](const char* name) {
      const size_t from = out.find(std::string(name) + "=\"", at), end = out.find('>', at);
      if (from == std::string::npos || from > end) return std::string();
      const size_t value = from + std::strlen(name) + 2;
      return out.substr(value, out.find('"', value) - value);
    };
    if (out.compare(at, 5, "<span") == 0) font = attribute("font");
    const std::string c = out.compare(at, 5, "<char") == 0 ? attribute("c") : "";
    if (c.size() == 1 && std::isalpha(static_cast<unsigned char>(c[0]))) letters.push_back({c[0], font});
  }
  return letters;
}

// With the bar font as the text font, characters that have no outline glyph
// (most letters) are written in Helvetica instead of being left out: the
// text Ghostscript finds holds them, in Helvetica, in an EPS and in the plain
// PDF, whose font resources then hold Helvetica whatever fonts the label's
// other items name (a text item in Times listed first, or none at all).
TEST(HumanTextLayout, CharactersWithoutOutlineAreWrittenAsText) {
  const TextCode code{"letters", kCodeCode128, 0, "ABC-123 xyz", 50, "Code128", "ABC-123 xyz", ""};
  for (const Flavour& flavour : {AllFlavours()[0], AllFlavours().back()})
    for (const bool timesItem : {false, true}) {
      const std::string name = std::string("letters-") + flavour.name + (timesItem ? "-times" : "");
      SCOPED_TRACE(name);
      ResetAll();
      ASSERT_TRUE(MakeCode(code, Text::Outlines));
      if (timesItem) {
        // The code on a label, with a text item in Times.
        labelBack.labelWidth = 3000;
        labelBack.labelHeight = 1500;
        const int n = AddItem(kItemText, Rect{60, 10, 90, 280});
        ASSERT_GT(n, 0);
        LabelItem* text = QvLabelItem(labelParts[n]);
        std::memset(text->fontBelow, 0, sizeof text->fontBelow);
        std::memcpy(text->fontBelow, "\x05Times", 6);
        text->customTeSize = 12;
        Handle h = NewHandle(4);
        std::memcpy(*h, "Note", 4);
        text->externalH = QvRefOfHandle(h);
      }
      UseFlavour(flavour);
      const std::string path = WriteDocument(name + (flavour.ill == kIllPdf ? ".pdf" : ".eps"));
      std::string letters;
      for (const auto& [letter, font] : LettersAndFonts(path)) {
        if (timesItem && font.find("Times") != std::string::npos) continue;  // the text item
        letters += letter;
        EXPECT_NE(font.find("Helvetica"), std::string::npos) << letter << " in " << font;
      }
      // 'B' is an outline glyph; the other letters are text.
      EXPECT_EQ(letters, "ACxyz");
      GsRender r = RenderWithGhostscript(path, 600);
      ASSERT_TRUE(r.ok) << r.log;
      const Decoded d = DecodeBitmap(r.bitmap, "Code128");
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.text, "ABC-123 xyz");
      if (flavour.ill != kIllPdf) continue;
      std::string out, err;
      EXPECT_EQ(RunCapture({"pdftotext", path, "-"}, &out, &err), 0) << err;
      std::string read;
      for (char c : out)
        if (std::isalpha(static_cast<unsigned char>(c))) read += c;
      if (const size_t note = read.find("Note"); timesItem && note != std::string::npos) read.erase(note, 4);
      EXPECT_EQ(read, "ACxyz") << out;
      EXPECT_EQ(RunCapture({"pdffonts", path}, &out, &err), 0) << err;
      EXPECT_NE(out.find("\nHelvetica "), std::string::npos) << out;
    }
}

}  // namespace
