// The DOS EPS with its TIFF preview from a script, end to end: each preview
// word writes a file whose PostScript section, cut out by the header,
// renders in Ghostscript and decodes, and whose TIFF section reads with
// libtiff and decodes.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <filesystem>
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

// A picture's frame holds 16-bit coordinates, hundredths of a millimetre
// for a single code: up to about 929 points. A code within that gets a
// frame of its own size; a wider one gets no picture: the picture kinds
// refuse it with message 76 before anything is written, and a DOS EPS,
// whose preview would be far larger than one may be, is a plain EPS.
TEST(DosEpsRun, WideCodesGetTheirOwnPictureFrameOrNone) {
  const std::string home = qvtest::ScratchDir("wide-picture-home");
  const std::string out = qvtest::ScratchDir("wide-picture");
  const auto script = [](const char* size, const char* word, const std::string& file) {
    return std::string("{type:\"Code 128\", data:\"ABCDEFGHIJKLMNOPQRST\", size:\"") + size + "\", saved:\"" + word +
           "\", export:\"" + file + "\"}";
  };
  // Size 183 is about 926 points wide with its light margins; 184 is wider
  // than a frame holds.
  const char* const fitting[] = {"100", "183"};
  std::vector<std::string> args;
  for (const char* size : fitting)
    for (const char* word : {"eps", "pictfile", "epsPC"})
      args.insert(args.end(), {"--script", script(size, word, std::string(word) + size)});
  args.insert(args.end(), {"--script", script("250", "epsPC", "epsPC250"), "--quit"});
  qvtest::AppRun r = qvtest::RunApp(args, home, out);
  ASSERT_EQ(r.status, 0) << r.errors;

  // What Ghostscript sees painted, and the EPS's own box, bound the frame.
  std::vector<std::string> eps;
  for (const char* size : fitting) eps.push_back(out + "/eps" + size);
  const std::vector<qvtest::GsBox> painted = qvtest::GhostscriptBboxEach(eps);
  for (size_t i = 0; i < eps.size(); ++i) {
    const std::string size = fitting[i];
    SCOPED_TRACE("size " + size);
    ASSERT_TRUE(painted[i].ok) << painted[i].log;
    const qvtest::GsBox box = qvtest::HiResBoundingBox(qvtest::ReadFile(eps[i]));
    ASSERT_TRUE(box.ok);
    const auto within = [&](double width, double height) {
      EXPECT_GE(width, painted[i].urx - painted[i].llx);
      EXPECT_LE(width, box.urx - box.llx + 1);
      EXPECT_GE(height, painted[i].ury - painted[i].lly);
      EXPECT_LE(height, box.ury - box.lly + 1);
    };
    // The PICT file: 512 bytes of header, then the picture, whose frame
    // (top, left, bottom, right, in points) follows its 16-bit size; its
    // drawing's rectangle, in hundredths of a millimetre, is in its
    // extended header.
    const std::string pict = qvtest::ReadFile(out + "/pictfile" + size);
    ASSERT_GE(pict.size(), 548u);
    const auto word = [&](size_t at) {
      return int16_t(uint16_t(uint8_t(pict[at]) << 8 | uint8_t(pict[at + 1])));
    };
    EXPECT_EQ(word(514), 0);
    EXPECT_EQ(word(516), 0);
    within(word(546) * 72 / 2540.0, word(544) * 72 / 2540.0);
    EXPECT_NEAR(word(520), word(546) * 72 / 2540.0, 1);
    EXPECT_NEAR(word(518), word(544) * 72 / 2540.0, 1);

    const std::string dos = qvtest::ReadFile(out + "/epsPC" + size);
    if (size == "100") {
      // The preview at 72 dpi: a pixel a point.
      const qvtest::DosEps split = qvtest::SplitDosEps(dos);
      ASSERT_TRUE(split.ok) << split.error;
      WriteBytes(out + "/preview.tif", split.tiff);
      const qvtest::TiffRead preview = qvtest::ReadTiff(out + "/preview.tif");
      ASSERT_TRUE(preview.ok) << preview.error;
      within(preview.width, preview.height);
      EXPECT_EQ(qvtest::DecodeBitmap(preview.grey, "Code128").text, "ABCDEFGHIJKLMNOPQRST");
    } else {
      // Wider than a preview may be (600 points): a plain EPS.
      EXPECT_EQ(dos.rfind("%!PS-Adobe", 0), 0u);
    }
  }
  EXPECT_EQ(qvtest::ReadFile(out + "/epsPC250").rfind("%!PS-Adobe", 0), 0u);

  // Wider than a frame: refused, and nothing written.
  for (const char* word : {"pictfile", "pictclip"}) {
    for (const char* size : {"184", "250"}) {
      SCOPED_TRACE(std::string(word) + " " + size);
      const std::string file = std::string("wide-") + word + size;
      r = qvtest::RunApp({"--script", script(size, word, file), "--quit"}, home, out);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.errors.find("Quorvel message 76:"), std::string::npos) << r.errors;
      EXPECT_FALSE(std::filesystem::exists(out + "/" + file));
    }
  }
}
