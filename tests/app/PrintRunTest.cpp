// quorvel --print FILE: prints a label file unattended to the default queue
// of a real CUPS scheduler, and fails with a message when there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"

namespace {

const std::string kSheetFixture = std::string(QV_FIXTURES) + "/label/sheet.lbl";

}  // namespace

TEST(PrintRun, PrintsTheLabelFileToTheDefaultQueueAndExitsZero) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string out = cups.outDir + "/qvfile.pdf";
  std::filesystem::remove(out);
  const qvtest::AppRun r = qvtest::RunApp({"--print", kSheetFixture, "--quit"});
  EXPECT_EQ(r.status, 0) << r.errors;
  ASSERT_TRUE(std::filesystem::exists(out)) << r.errors;
  const std::string kept = qvtest::OutDir() + "/print_run.pdf";
  std::filesystem::copy_file(out, kept, std::filesystem::copy_options::overwrite_existing);
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(kept, 150);
  ASSERT_TRUE(page.ok) << page.log;
  // The sheet's six label frames are on the page (its barcode items are
  // checked by the print tests of the renderer).
  size_t dark = 0;
  for (uint8_t p : page.bitmap.px) dark += p < 128;
  EXPECT_GT(dark, 6u * 600u);
}

TEST(PrintRun, WithoutAQueueItFailsWithAMessage) {
  ASSERT_TRUE(qvtest::PrivateCups().ok);
  const std::string kept = std::getenv("CUPS_SERVER");
  setenv("CUPS_SERVER", (qvtest::OutDir() + "/no-scheduler.sock").c_str(), 1);
  const qvtest::AppRun r = qvtest::RunApp({"--print", kSheetFixture, "--quit"});
  setenv("CUPS_SERVER", kept.c_str(), 1);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.errors.find("Quorvel message 170"), std::string::npos) << r.errors;
}
