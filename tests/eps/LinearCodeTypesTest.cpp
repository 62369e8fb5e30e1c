// Each encoded linear code type in every flavour, through Ghostscript and zxing-cpp:
// the document renders without an error, the symbol in the 600-dpi picture
// reads back as the data, the bounding box of an EPS is what Ghostscript
// finds painted, and a PDF passes qpdf's check.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "EpsKit.h"
#include "state/Shared.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"

using namespace qvtest;

namespace {

struct CodeCase {
  const char* name;
  int code;
  int variation;
  const char* data;
  double siz;
  const char* format;
  const char* expected;
};

const CodeCase kCodes[] = {
    {"Ean13", kCodeEAN13, kVarEAN13Standard, "590123412345", 100, "EAN-13", "5901234123457"},
    {"Ean8", kCodeEAN8, kVarEAN8Standard, "1234567", 100, "EAN-8", "12345670"},
    {"UpcA", kCodeUPCA, kVarUPCAStandard, "03600029145", 100, "UPC-A", "036000291452"},
    {"UpcE", kCodeUPCE, kVarUPCEStandard, "04210000526", 100, "UPC-E", "04252614"},
    {"Isbn", kCodeISBN, kVarISBN13, "979 10 0123456", 100, "EAN-13", "9791001234563"},
    {"Issn", kCodeISSN, kVarISSNOCR, "0317-8471", 100, "EAN-13", "9770317847001"},
    {"MotherCare", kCodeMotherCare, 0, "501234567890", 100, "EAN-13", "5012345678900"},
    {"Ms8B", kCodeMS78, kVarMS8B, "0012345", 100, "EAN-8", "00123457"},
    {"Code128", kCodeCode128, kVarCode128Standard, "Quorvel-42", 50, "Code128", "Quorvel-42"},
    {"Gs1128", kCodeGS1128, kVarGS1128Standard, "(01)09501101530003", 50, "Code128", "0109501101530003"},
};

struct RenderCase {
  CodeCase code;
  Flavour flavour;
};

std::vector<RenderCase> AllCases() {
  std::vector<RenderCase> all;
  for (const CodeCase& c : kCodes)
    for (const Flavour& f : AllFlavours()) all.push_back({c, f});
  return all;
}

// The flavours with a bounding box: the EPS ones.
std::vector<RenderCase> EpsCases() {
  std::vector<RenderCase> eps;
  for (const RenderCase& c : AllCases())
    if (c.flavour.purePost == kPostEps && c.flavour.ill != kIllType3 && c.flavour.ill != kIllPdf) eps.push_back(c);
  return eps;
}

// A page size for documents that carry no bounding box of their own.
std::vector<std::string> PageFor(const RenderCase& c) {
  if (c.flavour.purePost == kPostEps && c.flavour.ill != kIllType3) return {};
  return {"-dDEVICEWIDTHPOINTS=300", "-dDEVICEHEIGHTPOINTS=150", "-dFIXEDMEDIA"};
}

std::string CaseName(const RenderCase& c) { return std::string(c.code.name) + "-" + c.flavour.name; }

// Every case is written first; Ghostscript then renders them all in one run
// for each page setup.
TEST(LinearCodeTypes, DecodesInGhostscript) {
  const std::vector<RenderCase> cases = AllCases();
  std::vector<GsPage> files;
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(CaseName(c));
    ResetAll();  // each case from the start values
    ASSERT_TRUE(SingleCode(c.code.code, c.code.variation, c.code.data, c.code.siz));
    UseFlavour(c.flavour);
    int err = -1;
    const std::string path = WriteDocument(CaseName(c) + (c.flavour.ill == kIllPdf ? ".pdf" : ".eps"), &err);
    ASSERT_EQ(err, noErr);
    if (c.flavour.ill == kIllPdf) {
      std::string out, errors;
      EXPECT_EQ(RunCapture({"qpdf", "--check", path}, &out, &errors), 0) << out << errors;
      EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out << errors;
    }
    files.push_back({path, PageFor(c)});
  }
  const std::vector<GsRender> pages = RenderEachWithGhostscript(files, 600);
  for (size_t i = 0; i < cases.size(); ++i) {
    const RenderCase& c = cases[i];
    SCOPED_TRACE(CaseName(c));
    ASSERT_TRUE(pages[i].ok) << pages[i].log;
    const Decoded d = DecodeBitmap(pages[i].bitmap, c.code.format);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.code.expected);
  }
}

// The background box fills the whole bounding box; tinted, so that Ghostscript
// counts it as painted, it must agree with the box the header announces.
TEST(BoundingBox, IsWhatIsPainted) {
  const std::vector<RenderCase> cases = EpsCases();
  std::vector<std::string> paths;
  std::vector<std::array<double, 4>> written;
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(CaseName(c));
    ResetAll();  // each case from the start values
    ASSERT_TRUE(SingleCode(c.code.code, c.code.variation, c.code.data, c.code.siz));
    cyan22 = 20;
    ASSERT_EQ(StoreSingleCode(), 0);
    UseFlavour(c.flavour);
    const std::string path = WriteDocument(CaseName(c) + "-box.eps");
    const std::string text = ReadFile(path);
    std::array<double, 4> box{};
    const size_t at = text.find("%%BoundingBox:");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(text.c_str() + at, "%%%%BoundingBox: %lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]),
              4);
    paths.push_back(path);
    written.push_back(box);
  }
  const std::vector<GsBox> painted = GhostscriptBboxEach(paths);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(CaseName(cases[i]));
    ASSERT_TRUE(painted[i].ok) << painted[i].log;
    EXPECT_NEAR(painted[i].llx, written[i][0], 1.0);
    EXPECT_NEAR(painted[i].lly, written[i][1], 1.0);
    EXPECT_NEAR(painted[i].urx, written[i][2], 1.0);
    EXPECT_NEAR(painted[i].ury, written[i][3], 1.0);
  }
}

}  // namespace
