// quorvel --print FILE: prints a label file unattended to the default queue
// of a real CUPS scheduler, and fails with a message when there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <fstream>

#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Cups.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "state/Shared.h"

namespace {

// A 2 x 3 sheet of 250 x 200 point labels, 36 and 72 points from the
// paper's left and top edges, each with one Code 128 code; written as a
// label file.
std::string writeSheet() {
  initLabelItems();
  labelBack.across = 2;
  labelBack.down = 3;
  labelBack.leftMargin = 360;
  labelBack.topMargin = 720;
  labelBack.labelWidth = 2500;
  labelBack.labelHeight = 2000;
  labelBack.hGap = 200;
  labelBack.vGap = 100;
  code = kCodeCode128;
  variation1 = 0;
  Siz = 80;
  Hei = 15;
  human = 1;
  black2 = 100;
  qvtest::SetCodeText("QV12");
  EXPECT_EQ(addLabelItem(), 0);
  QvLabelItem(labelParts[0])->iteTyp = kItemBarcode;
  QvLabelItem(labelParts[0])->itRect = Rect{20, 20, 0, 0};
  setItemData(0, 4);
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  killLabelItems();
  const std::string path = qvtest::ScratchDir("print-run") + "/sheet.lbl";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  return path;
}

}  // namespace

TEST(PrintRun, PrintsTheLabelFileToTheDefaultQueueAndExitsZero) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string out = cups.outDir + "/qvfile.pdf";
  std::filesystem::remove(out);
  const qvtest::AppRun r = qvtest::RunApp({"--print", writeSheet(), "--quit"});
  EXPECT_EQ(r.status, 0) << r.errors;
  ASSERT_TRUE(std::filesystem::exists(out)) << r.errors;
  const std::string kept = qvtest::OutDir() + "/print_run.pdf";
  std::filesystem::copy_file(out, kept, std::filesystem::copy_options::overwrite_existing);
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(kept, 150);
  ASSERT_TRUE(page.ok) << page.log;
  // One sheet: the code on each of its six labels.
  const double k = 150 / 72.0;
  for (int col = 0; col < 2; ++col)
    for (int row = 0; row < 3; ++row) {
      const qvtest::Bitmap cell = qvtest::Crop(page.bitmap, int((36 + 270 * col) * k), int((72 + 210 * row) * k),
                                               int(250 * k), int(200 * k));
      EXPECT_EQ(qvtest::DecodeBitmap(cell, "Code128").text, "QV12") << col << "," << row;
    }
}

TEST(PrintRun, WithoutAQueueItFailsWithAMessage) {
  ASSERT_TRUE(qvtest::PrivateCups().ok);
  const std::string kept = std::getenv("CUPS_SERVER");
  setenv("CUPS_SERVER", (qvtest::OutDir() + "/no-scheduler.sock").c_str(), 1);
  const qvtest::AppRun r = qvtest::RunApp({"--print", writeSheet(), "--quit"});
  setenv("CUPS_SERVER", kept.c_str(), 1);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.errors.find("Quorvel message 190"), std::string::npos) << r.errors;
}
