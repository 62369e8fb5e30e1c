// Every script name of the ITF family, the 2 of 5 codes, Code 11, Plessey,
// MSI, FIM, the pharmacode, SICK and Telepen, run end to end: one run of the program makes each code as EPS, as PDF
// and as the text file of its element string. Ghostscript renders the EPS
// and the PDF, and the bars measured back from the pictures are the bars of
// the element string; zxing-cpp reads the ITF types from the pictures. A
// few picture (PICT) files are played back the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Bars.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"
#include "render/RenderKit.h"
#include "toolbox/Drawing.h"

namespace {

struct NameCase {
  const char* type;
  const char* data;
  const char* more;     // further pairs of the script
  const char* decoded;  // what zxing reads as ITF; empty for the other symbologies
};

class WideNarrowCodesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    home_ = qvtest::ScratchDir("wide-narrow-home-" + name);
    out_ = qvtest::ScratchDir("wide-narrow-" + name);
  }
  void ExpectBarsOfTheElementString(const std::vector<NameCase>& cases);
  std::string home_, out_;
};

void WideNarrowCodesRun::ExpectBarsOfTheElementString(const std::vector<NameCase>& cases) {
  std::vector<std::string> args;
  for (size_t i = 0; i < cases.size(); ++i)
    for (const char* saved : {"eps", "pdf", "textfile"}) {
      const std::string ext = std::string(saved) == "textfile" ? "txt" : saved;
      args.push_back("--script");
      args.push_back(std::string("{type:\"") + cases[i].type + "\", data:\"" + cases[i].data + "\"" + cases[i].more +
                     ", saved:\"" + saved + "\", export:\"c" + std::to_string(i) + "." + ext + "\"}");
    }
  args.push_back("--quit");
  const qvtest::AppRun r = qvtest::RunApp(args, home_, out_);
  ASSERT_EQ(r.status, 0) << r.errors;

  // Every picture with one Ghostscript run.
  std::vector<qvtest::GsPage> files;
  for (size_t i = 0; i < cases.size(); ++i)
    for (const char* ext : {".eps", ".pdf"}) files.push_back({out_ + "/c" + std::to_string(i) + ext, {}});
  const std::vector<qvtest::GsRender> pages = qvtest::RenderEachWithGhostscript(files, 400);
  for (size_t i = 0; i < cases.size(); ++i) {
    const NameCase& c = cases[i];
    SCOPED_TRACE(std::string(c.type) + " " + c.data);
    const std::string base = out_ + "/c" + std::to_string(i);
    const std::string elements = qvtest::ElementStringOfTextFile(base + ".txt");
    const qvtest::LinearSymbol symbol =
        qvtest::ReadLinear(reinterpret_cast<const unsigned char*>(elements.data()), int(elements.size()));
    ASSERT_FALSE(symbol.rows.empty());
    const qvtest::ElementRow row = qvtest::RowElements(symbol.rows[0]);
    EXPECT_EQ(row.unknownBytes, 0);
    for (const char* ext : {".eps", ".pdf"}) {
      SCOPED_TRACE(ext);
      const qvtest::GsRender& g = pages[2 * i + (std::string(ext) == ".pdf")];
      ASSERT_TRUE(g.ok) << g.log;
      // Ghostscript paints every pixel a bar touches, so an edge may move by
      // up to a pixel; at 400 dpi a narrow element is 8 pixels or more.
      EXPECT_EQ(qvtest::BarsInBitmap(g.bitmap, row.elements, 2.0), "");
      if (*c.decoded && std::string(ext) == ".eps") {
        const qvtest::Decoded d = qvtest::DecodeBitmap(g.bitmap, "ITF");
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(d.text, c.decoded);
      }
    }
  }
}

}  // namespace

// Each test runs a few names, so that ctest spreads them over its workers.
TEST_F(WideNarrowCodesRun, ItfNamesWithCheckDigit) {
  ExpectBarsOfTheElementString({
      {"ITF", "1234567", "", "12345670"},
      {"ITF-UCC", "1234567", "", "12345670"},
      {"ITF 14", "1234567890123", "", "12345678901231"},
      {"GS1 14", "0950110153000", "", "09501101530003"},
      {"ITF ICELAND", "1234567890123", "", "12345678901231"},
      {"ITF ICELAND 3551", "1234567890123", "", "12345678901231"},
      {"ITF Industrial", "1234567", "", "12345670"},
      {"DUN 16", "123456789012345", "", "1234567890123452"},
      // ITF-14 framed by bearer bars above and below.
      {"ITF 14", "1540014128876", ", options:\"parallels\"", "15400141288763"},
  });
}

TEST_F(WideNarrowCodesRun, ItfNamesWithoutCheckDigit) {
  ExpectBarsOfTheElementString({
      {"ITF6 NoCheck", "123456", "", "123456"},
      {"ITF NC HALLMARK", "123456", "", "123456"},
      {"ITF NC", "123456", "", "123456"},
      {"ITF NC 2.0", "12345678", "", "12345678"},
      {"ITF NC 2.2", "12345678", "", "12345678"},
      {"ITF NC 3.0", "12345678", "", "12345678"},
      {"ITF Dirov Izevud", "1234567890", "", "1234567890"},
  });
}

TEST_F(WideNarrowCodesRun, RetailItfNames) {
  ExpectBarsOfTheElementString({
      {"Next", "M12345", "", "02312345"},
      {"Accessorize", "1234567890", "", "123456789005"},
      {"Accessorize12", "1234567890", "", "123456789005"},
      {"IKEA", "12345678901234", "", "12345678901234"},
  });
}

TEST_F(WideNarrowCodesRun, TwoOfFiveAndCode11Names) {
  ExpectBarsOfTheElementString({
      {"2 OF 5 A", "1234567890", "", ""},
      {"2 OF 5 B", "1234567890", "", ""},
      {"2 OF 5 Matrix", "1234567890", "", ""},
      {"Code 11", "*123-45*", "", ""},
  });
}

TEST_F(WideNarrowCodesRun, PlesseyAndMsiNames) {
  ExpectBarsOfTheElementString({
      {"PLESSEY NC", "12345", "", ""},
      {"PLESSEY", "12345", "", ""},
      {"MSI NC", "1234", "", ""},
      {"MSI", "1234", "", ""},
      {"Belg MSI", "123456", "", ""},
  });
}

// The linear codes of the postal, pharmaceutical and library families.
TEST_F(WideNarrowCodesRun, FimPharmacodeSickAndTelepenNames) {
  ExpectBarsOfTheElementString({
      {"FIM", "C", "", ""},
      {"Laetus", "1234", "", ""},
      {"Laetus Standard", "131070", ", addon:\"12\"", ""},
      {"SICK", "12345", "", ""},
      {"Telepen", "Quorvel-42", "", ""},
      {"Telepen", "1234567", ", addon:\"6\"", ""},
  });
}

// The picture file of a code plays back to the bars of its element string:
// the picture renderer draws these rows as the EPS writer does.
TEST_F(WideNarrowCodesRun, PictureFilesPlayBackToTheElementString) {
  const NameCase cases[] = {
      {"ITF 14", "1234567890123", "", "12345678901231"},
      {"2 OF 5 A", "1234567890", "", ""},
      {"Code 11", "*123-45*", "", ""},
      {"MSI", "1234", "", ""},
  };
  std::vector<std::string> args;
  for (size_t i = 0; i < std::size(cases); ++i)
    for (const char* saved : {"pictfile", "textfile"}) {
      args.push_back("--script");
      args.push_back(std::string("{type:\"") + cases[i].type + "\", data:\"" + cases[i].data + "\", saved:\"" +
                     saved + "\", export:\"p" + std::to_string(i) + (*saved == 'p' ? ".pict" : ".txt") + "\"}");
    }
  args.push_back("--quit");
  const qvtest::AppRun r = qvtest::RunApp(args, home_, out_);
  ASSERT_EQ(r.status, 0) << r.errors;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const NameCase& c = cases[i];
    SCOPED_TRACE(c.type);
    const std::string base = out_ + "/p" + std::to_string(i);
    const std::string elements = qvtest::ElementStringOfTextFile(base + ".txt");
    const qvtest::LinearSymbol symbol =
        qvtest::ReadLinear(reinterpret_cast<const unsigned char*>(elements.data()), int(elements.size()));
    ASSERT_FALSE(symbol.rows.empty());
    const qvtest::Bitmap b = rtest::drawPictFile(base + ".pict");
    ASSERT_GT(b.width, 0);
    EXPECT_EQ(qvtest::BarsInBitmap(b, qvtest::RowElements(symbol.rows[0]).elements, 2.0), "");
    if (*c.decoded) {
      const qvtest::Decoded d = qvtest::DecodeBitmap(b, "ITF");
      EXPECT_TRUE(d.ok);
      EXPECT_EQ(d.text, c.decoded);
    }
  }
}

// A script whose data a symbology cannot carry makes no file and says why.
TEST_F(WideNarrowCodesRun, RefusedDataWritesNoFile) {
  const qvtest::AppRun r =
      qvtest::RunApp({"--script", R"({type:"ITF", data:"12A4567", saved:"eps", export:"refused.eps"})", "--quit"},
                     home_, out_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("ITF cannot encode the character 'A'"), std::string::npos) << r.errors;
  EXPECT_EQ(qvtest::ReadFile(out_ + "/refused.eps"), "");
}
