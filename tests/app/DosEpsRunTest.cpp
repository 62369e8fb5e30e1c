// The DOS EPS with its TIFF preview from a script, end to end: each preview
// word writes a file whose PostScript section, cut out by the header,
// renders in Ghostscript and decodes, and whose TIFF section reads with
// libtiff and decodes.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"
#include "common/Tiff.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

TEST(DosEpsRun, EachPreviewWordWritesTwoSectionsThatDecode) {
  const std::string home = qvtest::ScratchDir("dos-eps-run-home");
  const std::string out = qvtest::ScratchDir("dos-eps-run");
  struct Case {
    const char* word;
    const char* header;  // how the flavour's PostScript begins
  } cases[] = {{"eps1.1PC", "%!PS-Adobe-2.0 EPSF"}, {"epsPC", "%!PS-Adobe-2.0 EPSF"},
               {"eps3PC", "%!PS-Adobe-3.0 EPSF"}, {"eps5PC", "%!PS-Adobe-3.0 EPSF"}};
  // One run writes every file, as a list of script events does.
  std::vector<std::string> args;
  for (const Case& c : cases)
    args.insert(args.end(), {"--script", std::string("{type:\"EAN 13\", data:\"590123412345\", size:\"250\", "
                                                     "height:\"30\", saved:\"") +
                                             c.word + "\", export:\"" + c.word + ".eps\"}"});
  args.push_back("--quit");
  const qvtest::AppRun r = qvtest::RunApp(args, home, out);
  ASSERT_EQ(r.status, 0) << r.errors;
  std::vector<qvtest::GsPage> sections;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const std::string name = std::string(c.word) + ".eps";
    const std::string bytes = qvtest::ReadFile(out + "/" + name);
    const qvtest::DosEps eps = qvtest::SplitDosEps(bytes);
    ASSERT_TRUE(eps.ok) << eps.error;
    EXPECT_EQ(eps.psOffset, 30u);
    EXPECT_EQ(eps.psOffset + eps.psLength, eps.tiffOffset);
    EXPECT_EQ(size_t(eps.tiffOffset) + eps.tiffLength, bytes.size());
    EXPECT_EQ(eps.postScript.rfind(c.header, 0), 0u) << eps.postScript.substr(0, 40);
    WriteBytes(out + "/" + name + ".ps", eps.postScript);
    sections.push_back({out + "/" + name + ".ps", {}});

    WriteBytes(out + "/" + name + ".tif", eps.tiff);
    const qvtest::TiffRead preview = qvtest::ReadTiff(out + "/" + name + ".tif");
    ASSERT_TRUE(preview.ok) << preview.error;
    EXPECT_EQ(preview.bitsPerSample, 1);
    EXPECT_FLOAT_EQ(preview.xResolution, 72);
    EXPECT_EQ(qvtest::DecodeBitmap(preview.grey, "EAN-13").text, "5901234123457");
  }
  // The PostScript sections with one Ghostscript run.
  const std::vector<qvtest::GsRender> pages = qvtest::RenderEachWithGhostscript(sections, 400);
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(sections[i].path);
    ASSERT_TRUE(pages[i].ok) << pages[i].log;
    EXPECT_EQ(qvtest::DecodeBitmap(pages[i].bitmap, "EAN-13").text, "5901234123457");
  }
}
