// The TIFF output kind and the DOS EPS with its TIFF preview, written by the
// Output step: libtiff reads the images back and they decode; the DOS EPS's
// sections, cut out by its header, render in Ghostscript and decode; an
// import run writes one decoding TIFF per record.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <string>
#include <vector>

#include "BatchKit.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Tiff.h"
#include "toolbox/Drawing.h"
#include "toolbox/Resources.h"

using namespace batchtest;

namespace {

// The symbol box of item 0 in points, as the render leaves it.
Rect SymbolBox() { return QvLabelItem(labelParts[0])->itRect; }

// The single code of the type in item 0 at siz percent, with bars 30 mm high.
void SingleCode(double siz, int type = kCodeEAN13, const char* data = "501234567890") {
  code = type;
  qvtest::SetCodeText(data);
  Siz = siz;
  Hei = 30;
  setItemData(0, 4);
}

// The code of item 0 made as a file of the kind named name (its flavour
// Illustrator 88 for the EPS kinds).
void MakeFile(int kind, const char* name) {
  tool = kind;
  ill = kIllAi88;
  std::strcpy(title, name);
  ProcessBarcodes();
}

struct Sections {
  qvtest::DosEps eps;
  qvtest::GsRender postScript;
  qvtest::TiffRead preview;
};

// Cuts a DOS EPS into its sections and reads each with its outside reference.
Sections ReadDosEps(const std::string& path) {
  Sections s;
  const std::string bytes = ReadFile(path);
  s.eps = qvtest::SplitDosEps(bytes);
  EXPECT_TRUE(s.eps.ok) << s.eps.error;
  if (!s.eps.ok) return s;
  // The header places the sections back to back, to the end of the file.
  EXPECT_EQ(s.eps.psOffset, 30u);
  EXPECT_EQ(s.eps.psOffset + s.eps.psLength, s.eps.tiffOffset);
  EXPECT_EQ(size_t(s.eps.tiffOffset) + s.eps.tiffLength, bytes.size());
  EXPECT_EQ(bytes.substr(28, 2), "\xFF\xFF");
  WriteFile(path + ".ps", s.eps.postScript);
  WriteFile(path + ".tif", s.eps.tiff);
  s.postScript = qvtest::RenderWithGhostscript(path + ".ps", 400);
  s.preview = qvtest::ReadTiff(path + ".tif");
  return s;
}

}  // namespace

TEST_F(BatchTest, TiffOutputKindWritesTheCodeAt600Dpi) {
  // The TIFF kind always goes to a file, even with the clipboard chosen.
  SingleCode(100);
  outToFile = kToClipboard;
  MakeFile(kOutTiff, "one");
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
  ASSERT_EQ(FilesIn(folder), std::vector<std::string>{"one.TIF"});
  const qvtest::TiffRead t = qvtest::ReadTiff(folder + "/one.TIF");
  ASSERT_TRUE(t.ok) << t.error;
  EXPECT_EQ(t.bitsPerSample, 8);
  EXPECT_EQ(t.photometric, PHOTOMETRIC_MINISBLACK);
  EXPECT_EQ(t.compression, COMPRESSION_PACKBITS);
  EXPECT_FLOAT_EQ(t.xResolution, 600);
  EXPECT_FLOAT_EQ(t.yResolution, 600);
  // The image has the symbol's own size at its resolution.
  const Rect box = SymbolBox();
  EXPECT_NEAR(t.width, (box.right - box.left) * 600.0 / 72, 9);
  EXPECT_NEAR(t.height, (box.bottom - box.top) * 600.0 / 72, 9);
  EXPECT_EQ(qvtest::DecodeBitmap(t.grey, "EAN-13").text, "5012345678900");
  EXPECT_EQ(tool, kOutTiff);
}

TEST_F(BatchTest, ImportRunOfAHundredRecordsToTiff) {
  const std::string input = qvtest::ScratchDir("TiffImportInput") + "/codes.csv";
  std::string bytes;
  std::vector<std::string> codes;
  for (int i = 0; i < 100; ++i) {
    char code12[13];
    std::snprintf(code12, sizeof code12, "5012345%05d", i * 37);
    codes.push_back(code12);
    bytes += "r" + std::to_string(i) + "," + code12 + "\r\n";
  }
  WriteFile(input, bytes);
  Siz = 50;  // 0.165 mm modules: still four pixels at 600 dpi
  setItemData(0, 4);
  tool = kOutTiff;
  SetImportFile(input);
  background = 2;
  SetImportPanel("1", "1", "100");
  ProcessBarcodes();
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
  ASSERT_EQ(FilesIn(folder).size(), 100u);
  for (int i = 0; i < 100; ++i) {
    const std::string name = "r" + std::to_string(i) + ".TIF";
    const qvtest::TiffRead t = qvtest::ReadTiff(folder + "/" + name);
    ASSERT_TRUE(t.ok) << name << ": " << t.error;
    EXPECT_FLOAT_EQ(t.xResolution, 600) << name;
    EXPECT_EQ(qvtest::DecodeBitmap(t.grey, "EAN-13").text.substr(0, 12), codes[size_t(i)]) << name;
  }
}

TEST_F(BatchTest, DosEpsCarriesThePostScriptAndATiffPreview) {
  SingleCode(250);  // a 72-dpi preview needs more than two pixels a module
  MakeFile(kOutEpsPcPreview, "dos");
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
  ASSERT_EQ(FilesIn(folder), std::vector<std::string>{"dos.EPS"});
  const Sections s = ReadDosEps(folder + "/dos.EPS");
  ASSERT_TRUE(s.eps.ok);
  EXPECT_EQ(s.eps.postScript.rfind("%!PS-Adobe", 0), 0u);
  ASSERT_TRUE(s.postScript.ok) << s.postScript.log;
  ASSERT_TRUE(s.preview.ok) << s.preview.error;
  EXPECT_EQ(s.preview.bitsPerSample, 1);
  EXPECT_EQ(s.preview.photometric, PHOTOMETRIC_MINISBLACK);
  EXPECT_FLOAT_EQ(s.preview.xResolution, 72);
  const Rect box = SymbolBox();
  EXPECT_NEAR(s.preview.width, box.right - box.left, 2);
  EXPECT_NEAR(s.preview.height, box.bottom - box.top, 2);
  EXPECT_EQ(qvtest::DecodeBitmap(s.postScript.bitmap, "EAN-13").text, "5012345678900");
  EXPECT_EQ(qvtest::DecodeBitmap(s.preview.grey, "EAN-13").text, "5012345678900");
  EXPECT_EQ(tool, kOutEpsPcPreview);
}

TEST_F(BatchTest, DosEpsWithAPreviewTooLargeBecomesAPlainEps) {
  // Over 600 points wide: no preview, and the kind stays a plain EPS.
  SingleCode(130, kCodeCode128, "QUORVEL-DOS-EPS-WIDTH");
  MakeFile(kOutEpsPcPreview, "big");
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
  EXPECT_GT(SymbolBox().right - SymbolBox().left, 600);
  EXPECT_EQ(ReadFile(folder + "/big.EPS").rfind("%!PS-Adobe", 0), 0u);
  EXPECT_EQ(tool, kOutEps);
}

TEST_F(BatchTest, TiffOfACodeLargerThanAPictureHoldsIsRefused) {
  // About 1,290 points wide: past what a picture's 16-bit frame holds.
  SingleCode(250, kCodeCode128, "ABCDEFGHIJKLMNOPQRST");
  MakeFile(kOutTiff, "wide");
  EXPECT_EQ(MessageNumbers(), std::vector<int>{kMsgPictureTooLarge}) << MessageTexts();
  EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(BatchTest, DosEpsOrTiffNotWrittenWholeLeavesNoFile) {
  SingleCode(250);
  MakeFile(kOutEpsPcPreview, "cut");
  const qvtest::DosEps whole = qvtest::SplitDosEps(ReadFile(folder + "/cut.EPS"));
  ASSERT_TRUE(whole.ok) << whole.error;
  struct Case {
    const char* what;
    int kind;
    long limit;
    int message;
  } cases[] = {
      {"the preview passes the disk's end", kOutEpsPcPreview, long(whole.tiffOffset) + 64, kMsgTiffNotWritten},
      {"a TIFF passes the disk's end", kOutTiff, 4096, kMsgTiffNotWritten},
  };
  for (const Case& c : cases) {
    qvtest::CaptureMessages();
    WriteFile(folder + "/cut.EPS", "earlier");
    WriteFile(folder + "/cut.TIF", "earlier");
    tool = c.kind;
    qvtest::WithFileSizeLimit(c.limit, [] { ProcessBarcodes(); });
    EXPECT_EQ(MessageNumbers(), std::vector<int>{c.message}) << c.what << "\n" << MessageTexts();
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"cut.EPS", "cut.TIF"})) << c.what;
    EXPECT_EQ(ReadFile(folder + "/cut.EPS"), "earlier") << c.what;
    EXPECT_EQ(ReadFile(folder + "/cut.TIF"), "earlier") << c.what;
  }
}

TEST_F(BatchTest, TiffPastWhatARasterHoldsIsRefusedBeforeDrawing) {
  // A label 60 inches wide: 36000 pixels at 600 dpi.
  GrafPort port;
  ASSERT_TRUE(QvOpenPort(&port, Rect{0, 0, 8, 8}));
  SetPort(&port);
  labelBack.labelWidth = 43200;
  labelBack.labelHeight = 7200;
  const Rect frame{0, 0, 720, 4320};
  Pict = OpenPicture(&frame);
  PaintRect(&frame);
  ClosePicture();
  tool = kOutTiff;
  std::strcpy(title, "wide");
  EXPECT_EQ(SetUpFiles(0), 0);
  // On a label the message goes to the preview.
  char text[256];
  StringResourceGetString(text, 136, kMsgTiffTooLarge);
  EXPECT_STREQ(gerrorstr, text);
  EXPECT_TRUE(FilesIn(folder).empty());
  SetPort(nullptr);
  QvClosePort(&port);
}
