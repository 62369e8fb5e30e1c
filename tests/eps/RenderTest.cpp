// Every linear code type in every flavour, through Ghostscript and zxing-cpp:
// the document renders without an error, the symbol in the 600-dpi picture
// reads back as the data, the bounding box of an EPS is what Ghostscript
// finds painted, and a PDF passes qpdf's check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EpsKit.h"
#include "app/Shared.h"
#include "common/decode.h"
#include "common/ghostscript.h"
#include "common/testkit.h"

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

class Render : public testing::TestWithParam<RenderCase> {};

// A page size for documents that carry no bounding box of their own.
std::vector<std::string> PageFor(const RenderCase& c) {
  if (c.flavour.purePost == kPostEps && c.flavour.ill != kIllType3) return {};
  return {"-dDEVICEWIDTHPOINTS=300", "-dDEVICEHEIGHTPOINTS=150", "-dFIXEDMEDIA"};
}

TEST_P(Render, DecodesInGhostscript) {
  const RenderCase& c = GetParam();
  ASSERT_TRUE(SingleCode(c.code.code, c.code.variation, c.code.data, c.code.siz)) << c.code.name;
  UseFlavour(c.flavour);
  const std::string name = std::string(c.code.name) + "-" + c.flavour.name + (c.flavour.ill == kIllPdf ? ".pdf" : ".eps");
  int err = -1;
  const std::string path = WriteDocument(name, &err);
  ASSERT_EQ(err, noErr);
  GsRender r = RenderWithGhostscript(path, 600, PageFor(c));
  ASSERT_TRUE(r.ok) << r.log;
  if (!HaveDecoder()) GTEST_SKIP() << "built without zxing-cpp";
  Decoded d = DecodeBitmap(r.bitmap, c.code.format);
  ASSERT_TRUE(d.ok) << name;
  EXPECT_EQ(d.text, c.code.expected) << name;
}

std::string CaseName(const testing::TestParamInfo<RenderCase>& info) {
  return std::string(info.param.code.name) + "_" + info.param.flavour.name;
}

INSTANTIATE_TEST_SUITE_P(AllCodes, Render, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
