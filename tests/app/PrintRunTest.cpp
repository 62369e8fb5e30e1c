// quorvel --print FILE: prints a label file unattended to the default queue
// of a real CUPS scheduler, and fails with a message when there is none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Cups.h"
#include "common/Ghostscript.h"
#include "common/Pascal.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "label/Batch.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "state/Shared.h"

namespace {

// A 2 x 3 sheet of 250 x 200 point labels, 36 and 72 points from the
// paper's left and top edges, each with one Code 128 code; written as a
// label file. With a merge template (behind its length byte) and an import
// file, the code takes its text from the file's records.
std::string writeSheet(const char* templ = nullptr, const std::string& importFile = "", int firstRecord = 1) {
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
  if (templ) {
    LabelItem* it = QvLabelItem(labelParts[0]);
    it->humanBits = int16_t((it->humanBits & 1) | (2 << 1));
    std::snprintf(it->serPos, sizeof it->serPos, "%s", templ);
    impoFile[0] = static_cast<unsigned char>(importFile.size());
    std::memcpy(impoFile + 1, importFile.c_str(), importFile.size() + 1);
  }
  QvSetLabelFirstRecord(firstRecord);
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  QvSetLabelFirstRecord(1);
  impoFile[0] = 0;
  killLabelItems();
  const std::string path = qvtest::ScratchDir("print-run") + "/sheet.lbl";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  return path;
}

}  // namespace

// Prints the label file unattended; the codes of the sheet's six labels, row
// by row.
std::vector<std::string> printedCodes(const std::string& label, const std::string& keptName) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  EXPECT_TRUE(cups.ok) << cups.error;
  const std::string out = cups.outDir + "/qvfile.pdf";
  std::filesystem::remove(out);
  const qvtest::AppRun r = qvtest::RunApp({"--print", label, "--quit"});
  EXPECT_EQ(r.status, 0) << r.errors;
  if (!qvtest::WaitForCupsQueue(0, qvtest::kCupsJob) || !std::filesystem::exists(out)) {
    ADD_FAILURE() << "no job: " << r.errors;
    return {};
  }
  const std::string kept = qvtest::OutDir() + "/" + keptName;
  std::filesystem::copy_file(out, kept, std::filesystem::copy_options::overwrite_existing);
  // At 300 dpi: the narrow bars of these small codes are whole pixels.
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(kept, 300);
  EXPECT_TRUE(page.ok) << page.log;
  std::vector<std::string> codes;
  const double k = 300 / 72.0;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 2; ++col) {
      const qvtest::Bitmap cell = qvtest::Crop(page.bitmap, int((36 + 270 * col) * k), int((72 + 210 * row) * k),
                                               int(250 * k), int(200 * k));
      codes.push_back(qvtest::DecodeBitmap(cell, "Code128").text);
    }
  return codes;
}

TEST(PrintRun, PrintsTheLabelFileToTheDefaultQueueAndExitsZero) {
  // One sheet: the code on each of its six labels.
  EXPECT_EQ(printedCodes(writeSheet(), "print_run.pdf"), std::vector<std::string>(6, "QV12"));
}

// A label file saved under a plain name prints as one.
TEST(PrintRun, PrintsALabelFileSavedUnderAPlainName) {
  const std::string shelf = qvtest::ScratchDir("print-run-plain") + "/shelf";
  std::filesystem::copy_file(writeSheet(), shelf);
  EXPECT_EQ(printedCodes(shelf, "print_run_plain.pdf"), std::vector<std::string>(6, "QV12"));
}

// Nobody answers the import questions of an unattended run: each label of
// a merge sheet takes a record of its own, from the first.
TEST(PrintRun, PrintsAMergeSheetWithARecordOnEachLabel) {
  const std::string csv = qvtest::ScratchDir("print-run-merge") + "/records.csv";
  {
    std::ofstream f(csv, std::ios::binary);
    for (int r = 1; r <= 8; ++r) f << r << ",QV-M" << r << "\r\n";
  }
  EXPECT_EQ(printedCodes(writeSheet("\x05<<2>>", csv), "print_run_merge.pdf"),
            (std::vector<std::string>{"QV-M1", "QV-M2", "QV-M3", "QV-M4", "QV-M5", "QV-M6"}));
}

// A label keeps its First record in its file: a new run prints it, and
// writes its sheet, from that record (the line naming the fields passed
// over), and names a record it refuses by its place in the file.
TEST(PrintRun, ALabelsFirstRecordHoldsInANewRun) {
  const std::string dir = qvtest::ScratchDir("print-run-first-record");
  const std::string csv = dir + "/named.csv";
  std::ofstream(csv, std::ios::binary) << "name,code\r\n1,QV-M1\r\n2,QV-M2\r\n";
  const std::string label = dir + "/named.lbl";
  std::filesystem::copy_file(writeSheet("\x05<<2>>", csv, 2), label, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(printedCodes(label, "print_run_first_record.pdf"),
            (std::vector<std::string>{"QV-M1", "QV-M2", "", "", "", ""}));
  const std::string pdf = dir + "/named.pdf";
  qvtest::AppRun r = qvtest::RunApp({label, "--script", "{saved:\"pdf\", export:\"" + pdf + "\"}", "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;
  std::string text;
  ASSERT_EQ(qvtest::RunProgram({"pdftotext", pdf, "-"}, &text), 0);
  EXPECT_NE(text.find("QV-M1"), std::string::npos) << text;
  EXPECT_EQ(text.find("code"), std::string::npos) << "the line naming the fields was printed: " << text;

  // The first record read cannot be made: it is record 2 of the file, on
  // every road.
  std::ofstream(csv, std::ios::binary) << "name,code\r\n1,\r\n2,QV-M2\r\n";
  r = qvtest::RunApp({"--print", label, "--quit"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.errors.find("record 2"), std::string::npos) << r.errors;
  EXPECT_EQ(r.errors.find("record 1"), std::string::npos) << r.errors;
  for (const char* kind : {"pdf", "eps", "pictfile"}) {
    SCOPED_TRACE(kind);
    r = qvtest::RunApp({label, "--script", std::string("{saved:\"") + kind + "\", export:\"" + dir + "/refused." + kind + "\"}",
                        "--quit"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.errors.find("record 2"), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("record 1"), std::string::npos) << r.errors;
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

// The numbers that place what a PDF draws: the operands of its path, text
// and matrix operators, in the order of its content (qpdf writes the
// streams out uncompressed).
std::vector<double> drawnPositions(const std::string& pdf) {
  const std::string plain = pdf + ".qdf";
  std::string out, err;
  EXPECT_EQ(qvtest::RunCapture({"qpdf", "--qdf", "--object-streams=disable", pdf, plain}, &out, &err), 0) << err;
  std::vector<double> numbers;
  std::istringstream lines(qvtest::ReadFile(plain));
  static const std::regex drawn(R"(^((-?[0-9.]+ )+)(m|l|c|re|Tm|Td|cm)$)");
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_match(line, m, drawn)) continue;
    std::istringstream operands(m[1].str());
    for (double v; operands >> v;) numbers.push_back(v);
  }
  return numbers;
}

// A print saves the settings of the last item it drew (a frame of 1 pt)
// for the next start; an export of the same sheet from that home places
// every code and text where an export from a fresh home does.
TEST(PrintRun, LeavesNoSettingThatMovesTheNextExport) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string sheet = qvtest::SheetFixturePath();
  const std::string work = qvtest::ScratchDir("print-then-export");
  const std::string printed = qvtest::ScratchDir("print-then-export-home"), fresh = qvtest::ScratchDir("fresh-home");
  qvtest::AppRun r = qvtest::RunApp({"--print", sheet, "--quit"}, printed, work);
  ASSERT_EQ(r.status, 0) << r.errors;
  for (const auto& [home, name] : {std::pair{printed, "after-print.pdf"}, std::pair{fresh, "fresh.pdf"}}) {
    r = qvtest::RunApp({sheet, "--script", std::string("{saved:\"pdf\", export:\"") + name + "\"}", "--quit"}, home, work);
    ASSERT_EQ(r.status, 0) << r.errors;
  }
  const std::vector<double> after = drawnPositions(work + "/after-print.pdf"), before = drawnPositions(work + "/fresh.pdf");
  ASSERT_GT(before.size(), 100u);  // the bars and digits of twelve codes
  ASSERT_EQ(after.size(), before.size());
  int moved = 0;
  for (size_t i = 0; i < before.size(); ++i)
    if (std::abs(after[i] - before[i]) > 0.05 && ++moved <= 5)
      ADD_FAILURE() << "number " << i << ": " << after[i] << " after the print, " << before[i] << " from a fresh home";
  EXPECT_EQ(moved, 0);
}

// The sheet fixture (an EAN-13, a Code 128 and a frame on each of its six
// labels) with its EAN-13 reading the first field of each record of
// codes.csv, written with the file into a folder of its own.
std::string writeMergeFixture(const std::string& records, LabelLayout* sheet) {
  const std::string folder = qvtest::ScratchDir("print-run-merge-fixture");
  std::ofstream(folder + "/codes.csv", std::ios::binary) << records;
  const std::string fixture = qvtest::ReadFile(qvtest::SheetFixturePath());
  EXPECT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(fixture.begin(), fixture.end()), nullptr));
  LabelItem* ean = QvLabelItem(labelParts[0]);
  ean->humanBits = int16_t((ean->humanBits & 1) | (2 << 1));
  std::snprintf(ean->serPos, sizeof ean->serPos, "\x05<<1>>");
  qvtest::SetPascal(impoFile, folder + "/codes.csv");
  *sheet = labelBack;
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  impoFile[0] = 0;
  killLabelItems();
  const std::string path = folder + "/merge.lbl";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  return path;
}

// The six labels of a page rendered at 300 dpi, row by row.
std::vector<qvtest::Bitmap> sheetCells(const qvtest::Bitmap& page, const LabelLayout& sheet) {
  const auto px = [](double points) { return int(points * 300 / 72); };
  std::vector<qvtest::Bitmap> cells;
  for (int row = 1; row <= 3; ++row)
    for (int column = 1; column <= 2; ++column) {
      int64_t left, top;
      QvLabelPosition(sheet, column, row, &left, &top);
      cells.push_back(qvtest::Crop(page, px(left / 10.0), px(top / 10.0), px(sheet.labelWidth / 10.0),
                                   px(sheet.labelHeight / 10.0)));
    }
  return cells;
}

// Nobody answers the import questions of an unattended print: every label
// takes a record of its own. When the file runs out the job ends there:
// the labels after its last record are not printed blank (no frame, no
// fixed code), and a sheet whose second record holds a code its type
// refuses is not printed at all, with message 199 naming that label.
TEST(PrintRun, AMergeSheetStopsWhereTheRecordsEndAndIsRefusedForACodeItCannotMake) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string out = cups.outDir + "/qvfile.pdf";
  std::filesystem::remove(out);
  LabelLayout sheet;
  qvtest::AppRun r = qvtest::RunApp({"--print", writeMergeFixture("590123412345\n400638133393\n978030640615\n", &sheet), "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_TRUE(qvtest::WaitForCupsQueue(0, qvtest::kCupsJob) && std::filesystem::exists(out)) << "no job: " << r.errors;
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(out, 300);
  ASSERT_TRUE(page.ok) << page.log;
  const char* expected[] = {"5901234123457", "4006381333931", "9780306406157"};
  const auto px = [](double points) { return int(points * 300 / 72); };
  const Rect& ean = qvtest::kSheetCodes[0].rect;
  int label = 0;
  for (int row = 1; row <= 3; ++row)
    for (int column = 1; column <= 2; ++column, ++label) {
      SCOPED_TRACE("label " + std::to_string(label + 1));
      int64_t left, top;
      QvLabelPosition(sheet, column, row, &left, &top);
      const double x = left / 10.0, y = top / 10.0;
      if (label < 3) {
        const qvtest::Bitmap code = qvtest::Crop(page.bitmap, px(x + ean.left - 4), px(y + ean.top - 4),
                                                 px(ean.right - ean.left + 8), px(ean.bottom - ean.top + 8));
        EXPECT_EQ(qvtest::DecodeBitmap(code, "EAN-13").text, expected[label]);
      } else {
        const qvtest::Bitmap cell =
            qvtest::Crop(page.bitmap, px(x), px(y), px(sheet.labelWidth / 10.0), px(sheet.labelHeight / 10.0));
        long ink = 0;
        for (const uint8_t v : cell.px) ink += v < 128;
        EXPECT_EQ(ink, 0) << "a label past the last record was printed";
      }
    }

  std::filesystem::remove(out);
  r = qvtest::RunApp({"--print", writeMergeFixture("590123412345\n12345\n978030640615\n", &sheet), "--quit"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.errors.find("Quorvel message 199"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("label 2, record 2"), std::string::npos) << r.errors;
  EXPECT_FALSE(std::filesystem::exists(out)) << "a job was sent";
}

// An unattended print of a serial sheet whose item has three values left
// (590123412001 to 590123412003) of the six labels a sheet holds: three
// labels and nothing after them, and a message naming the values printed;
// the run still succeeds.
TEST(PrintRun, ASerialSheetEndsWithItsLastValueAndSaysWhichWerePrinted) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string out = cups.outDir + "/qvfile.pdf";
  std::filesystem::remove(out);
  LabelLayout sheet;
  const std::string path = qvtest::WriteSerialSheet(qvtest::ScratchDir("print-run-serial"), &sheet);

  const qvtest::AppRun r = qvtest::RunApp({"--print", path, "--quit"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.errors.find("Quorvel message 202"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("(590123412001 to 590123412003)"), std::string::npos) << r.errors;
  ASSERT_TRUE(std::filesystem::exists(out)) << "no job: " << r.errors;
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(out, 300);
  ASSERT_TRUE(page.ok) << page.log;
  const std::vector<qvtest::Bitmap> cells = sheetCells(page.bitmap, sheet);
  for (size_t label = 0; label < cells.size(); ++label) {
    SCOPED_TRACE("label " + std::to_string(label + 1));
    const qvtest::Bitmap& cell = cells[label];
    if (label < 3) {
      EXPECT_EQ(qvtest::DecodeBitmap(cell, "EAN-13").text, qvtest::Ean13Serial("59012341200", int(label) + 1, 1));
    } else {
      EXPECT_EQ(std::count_if(cell.px.begin(), cell.px.end(), [](uint8_t v) { return v < 128; }), 0)
          << "a label past the last value was printed";
    }
  }
}

// Printing continuously (the preference) with nobody to stop it: an
// unattended print prints its sheet once, says so, and ends.
TEST(PrintRun, PrintingContinuouslyUnattendedPrintsOnceAndEnds) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string home = qvtest::ScratchDir("print-run-continuous-home");
  std::filesystem::create_directories(home + "/.config/quorvel");
  {
    // Pref.def: nine big-endian numbers, the third printForever.
    std::ofstream prefs(home + "/.config/quorvel/Pref.def", std::ios::binary);
    for (int n = 0; n < 9; ++n) prefs << std::string(3, '\0') << char(n == 2 ? 1 : 0);
  }
  const int before = qvtest::CupsJobsReceived();
  // A run that never ended its job would grow it until the disk is full.
  qvtest::AppRun r;
  const std::string sheet = writeSheet();
  qvtest::WithFileSizeLimit(1L << 30, [&] { r = qvtest::RunApp({"--print", sheet, "--quit"}, home); });
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.errors.find("Quorvel message 204"), std::string::npos) << r.errors;
  EXPECT_EQ(qvtest::CupsJobsReceived(), before + 1);
}
