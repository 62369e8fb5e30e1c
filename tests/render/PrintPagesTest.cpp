// Printing a label sheet as its user does: the application started, File >
// Print (Ctrl-P), the print window, the print dialog and the questions asked
// at print time, all through posted events that the application's own loop
// takes. The private CUPS scheduler's file queue keeps each job's PDF, read
// back with pdfinfo, pdfimages, pdftotext, Ghostscript and zxing-cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RenderKit.h"
#include "app/StandardMenus.h"
#include "toolbox/HighLevelEvents.h"
#include "common/Cups.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/Pascal.h"
#include "common/Pictures.h"
#include "common/SheetFixture.h"
#include "label/Editing.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "render/Print.h"
#include "render/Render.h"
#include "support/FileDialogs.h"
#include "ui/Canvas.h"
#include "ui/SettingsKit.h"

using namespace qvtest;

namespace {

std::string sChosenMedia;
int sDialogs = 0;

// The print dialog as offered: the default queue with the paper it chose.
void takeOffered(QvPrintDialog* d) {
  ++sDialogs;
  sChosenMedia = d->mediaIndex() >= 0 ? d->media()[size_t(d->mediaIndex())] : "";
  d->Confirm();
}

class PrintPagesTest : public SettingsWindowTest {
 protected:
  void SetUp() override {
    const CupsServer& s = PrivateCups();
    ASSERT_TRUE(s.ok) << s.error;
    SettingsWindowTest::SetUp();
    std::filesystem::remove(Output());
    QvNextPrintTarget() = QvPrintTarget{};
    QvSetPrintDialogRunner(takeOffered);
    sChosenMedia.clear();
    sDialogs = 0;
  }
  void TearDown() override {
    QvSetPrintDialogRunner(nullptr);
    SettingsWindowTest::TearDown();
  }

 public:
  // The queue's output file, once the queue has printed every job it was
  // given (it is whole only then).
  static std::string Output() {
    EXPECT_TRUE(WaitForCupsQueue(0, kCupsJob)) << "a job is still printing";
    return PrivateCups().outDir + "/qvfile.pdf";
  }

  // A sheet of 2 x 3 labels of 250 x 200 points, 36 and 72 points from the
  // paper's left and top edges, 20 and 10 points apart, on paper of the
  // size given (points).
  static void Sheet(double width, double height) {
    killLabelItems();
    initLabelItems();
    labelBack.across = 2;
    labelBack.down = 3;
    labelBack.leftMargin = 360;
    labelBack.topMargin = 720;
    labelBack.labelWidth = 2500;
    labelBack.labelHeight = 2000;
    labelBack.hGap = 200;
    labelBack.vGap = 100;
    labelBack.sheetWidth = int32_t(std::lround(width * 10));
    labelBack.sheetHeight = int32_t(std::lround(height * 10));
    labelBack.topItem = -1;
  }

  // A barcode item of the production mode given, at (20, 20) of the label.
  static LabelItem& Barcode(int type, int variant, const char* data, int mode) {
    EXPECT_EQ(addLabelItem(), 0);
    const int n = labelBack.topItem;
    getItemData(n);
    QvLabelItem(labelParts[n])->iteTyp = kItemBarcode;
    code = type;
    variation1 = variant;
    Siz = 100;
    Hei = 15;
    human = 1;
    line = 0;
    black2 = 100;
    cyan2 = magenta2 = yellow2 = 0;
    SetCodeText(data);
    setItemData(n, 4);
    LabelItem& it = *QvLabelItem(labelParts[n]);
    it.itRect = Rect{20, 20, 0, 0};
    it.humanBits = int16_t((it.humanBits & 1) | (mode << 1));
    proMode = mode;
    return it;
  }

  // A serial Code 128 run from start on the sheet's labels.
  static void SerialCodes(const char* start) {
    LabelItem& it = Barcode(kCodeCode128, 0, start, 1);
    const std::string stored = std::string(start) + "\v\v";
    std::snprintf(it.chMainCode, sizeof it.chMainCode, "%s", stored.c_str());
    std::snprintf(it.serPos, sizeof it.serPos, "%s", stored.c_str());
    std::snprintf(it.serEnd, sizeof it.serEnd, "9999");
    std::snprintf(it.incAmount, sizeof it.incAmount, "0001");
    it.flushBits = int16_t((it.flushBits & 0x7F) | (1 << 7));
    it.layerBits = int16_t((it.layerBits & 0x7F) | (1 << 7));
  }

  // The label on the canvas, as its user sees it before printing: each
  // code's rectangle takes the symbol's size.
  static void Show() { PICout2(0, 0, kDrawWindow); }

  // The stored text of item n, without a serial prefix and suffix.
  static std::string ItemText(int n) {
    const std::string t = QvLabelItem(labelParts[n])->chMainCode;
    return t.substr(0, t.find('\v'));
  }

  // Ctrl-P opens the print window; Return in it prints one sheet, the
  // whole of which the window offers. What follows answers the questions.
  static void PrintSheet(const std::vector<std::string>& answers = {}) {
    QvPostKey('p', 0, cmdKey);
    QvPostKey(13, 0, 0);
    for (const std::string& a : answers) {
      if (a == "cancel") {
        QvPostKey('.', 0, cmdKey);
        continue;
      }
      for (unsigned char c : a) QvPostKey(c, 0, 0);
      QvPostKey(13, 0, 0);
    }
    Pump();
  }

  // What a program prints about the file.
  static std::string Run(const std::vector<std::string>& args) {
    std::string out;
    EXPECT_EQ(RunProgram(args, &out), 0) << args[0] << ": " << out;
    return out;
  }

  // The page sizes pdfinfo reads, "W x H" in whole points.
  static std::vector<std::string> PageSizes(const std::string& pdf) {
    std::istringstream in(Run({"pdfinfo", "-f", "1", "-l", "100", pdf}));
    std::vector<std::string> sizes;
    for (std::string line; std::getline(in, line);) {
      double w = 0, h = 0;
      int page = 0;
      if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &page, &w, &h) == 3)
        sizes.push_back(std::to_string(std::lround(w)) + " x " + std::to_string(std::lround(h)));
    }
    return sizes;
  }

  // The label on the canvas and its selected item on the import panel; the
  // file field clicked, the file at path chosen in the open panel, and its
  // name shown in the field.
  static void ImportPanelWithFile(const std::string& path) {
    Show();
    SetPallette(0);
    UpperTab(2);
    static std::string sChosen;
    sChosen = path;
    QvSetFilePanelHooks(
        [](QvFilePanel* panel) {
          const std::filesystem::path chosen(sChosen);
          panel->GoTo(chosen.parent_path().string());
          panel->SelectName(chosen.filename().string());
          panel->Confirm();
        },
        [] { return false; });
    Click(100, 32);
    QvResetFilePanelHooks();
    EXPECT_EQ(Text(TEBack2[1]), std::filesystem::path(path).filename().string());
  }

  // A text item of the production mode given, in Helvetica 12, top
  // points from the label's top edge.
  static LabelItem& TextItem(const char* text, int mode, short top = 20) {
    EXPECT_EQ(addLabelItem(), 0);
    const int n = labelBack.topItem;
    SetPascal(fontBelow, "Helvetica");
    customTeSize = 12;
    SetCodeText(text);
    setItemData(n, 4);
    LabelItem& it = *QvLabelItem(labelParts[n]);
    it.iteTyp = kItemText;
    it.itRect = Rect{top, 20, short(top + 30), 230};
    it.humanBits = int16_t((it.humanBits & 1) | (mode << 1));
    return it;
  }

  // A text item of the import mode: its template's fields filled from
  // each record.
  static void MergeText(const char* templ) {
    LabelItem& it = TextItem(templ, 2);
    it.serPos[0] = char(std::strlen(templ));
    std::snprintf(it.serPos + 1, sizeof it.serPos - 1, "%s", templ);
  }

  // A text item whose value is asked at print time ("Lot number?"), once
  // every `every` times it is printed anew.
  static void AskedText(const char* stored, int every, short top) {
    std::snprintf(textQuest, sizeof textQuest, "Lot number?");  // the item keeps its question
    LabelItem& it = TextItem(stored, 3, top);
    textQuest[0] = 0;
    it.flushBits = int16_t((it.flushBits & 0x7F) | (every << 7));
    it.layerBits = int16_t((it.layerBits & 0x7F) | (every << 7));
  }

  // Ctrl-P opens the print window on its pages field; Tab goes on to the
  // copies, "Repeat each" and labels fields, each taking its whole text,
  // typed over. Return prints; the answers follow.
  static void PrintRepeating(int labels, int repeat, const std::vector<std::string>& answers) {
    QvPostKey('p', 0, cmdKey);
    for (const std::string& key : {std::string("\t\t"), std::to_string(repeat), std::string("\t"),
                                   std::to_string(labels)})
      for (unsigned char c : key) QvPostKey(c, 0, 0);
    QvPostKey(13, 0, 0);
    for (const std::string& a : answers) {
      for (unsigned char c : a) QvPostKey(c, 0, 0);
      QvPostKey(13, 0, 0);
    }
    Pump();
  }

  // The words pdftotext reads in each cell of the sheet, page after page,
  // row by row ("" for a cell with none).
  static std::vector<std::string> CellTexts(const std::string& pdf) {
    std::istringstream in(Run({"pdftotext", "-bbox", pdf, "-"}));
    std::vector<std::string> cells;
    size_t page = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.find("<page ") != std::string::npos) {
        page = cells.size();
        cells.resize(cells.size() + 6);
        continue;
      }
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      const size_t at = line.find("<word ");
      if (at == std::string::npos || cells.empty() ||
          std::sscanf(line.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0, &y0, &x1,
                      &y1) != 4)
        continue;
      const size_t open = line.find('>', at), close = line.find("</word>", at);
      if (open == std::string::npos || close == std::string::npos) continue;
      const double x = (x0 + x1) / 2 - 36, y = (y0 + y1) / 2 - 72;
      const int col = int(std::floor(x / 270)), row = int(std::floor(y / 210));
      if (col < 0 || col > 1 || row < 0 || row > 2 || x - 270 * col > 250 || y - 210 * row > 200) {
        ADD_FAILURE() << "a word outside the labels: " << line;
        continue;
      }
      std::string& cell = cells[page + size_t(row * 2 + col)];
      cell += (cell.empty() ? "" : " ") + line.substr(open + 1, close - open - 1);
    }
    return cells;
  }

  // The codes of the six cells of the first page, row by row; each cell
  // from its top, height points high.
  static std::vector<std::string> CellCodes(const std::string& pdf, const char* format, int height = 200) {
    const std::string kept = OutDir() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
    std::filesystem::copy_file(pdf, kept, std::filesystem::copy_options::overwrite_existing);
    const int dpi = 150;
    const GsRender page = RenderWithGhostscript(kept, dpi);
    EXPECT_TRUE(page.ok) << page.log;
    std::vector<std::string> codes;
    const double k = dpi / 72.0;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 2; ++col)
        codes.push_back(DecodeBitmap(Crop(page.bitmap, int((36 + 270 * col) * k), int((72 + 210 * row) * k),
                                          int(250 * k), int(height * k)),
                                     format)
                            .text);
    return codes;
  }
};

}  // namespace

// An A4 sheet and a Letter sheet print on their own paper, chosen for them
// in the dialog, as vector pages: no image on them, every code at its
// label's place.
TEST_F(PrintPagesTest, PrintPagesOnTheSheetsPaperAsVectorGraphics) {
  struct Case {
    const char* name;
    double width, height;
    const char* media;
    const char* size;
  };
  for (const Case& c : {Case{"A4", 595.3, 841.9, "iso_a4_210x297mm", "595 x 842"},
                        Case{"Letter", 612, 792, "na_letter_8.5x11in", "612 x 792"}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Output());
    Sheet(c.width, c.height);
    SerialCodes("1001");
    Show();
    CaptureMessages();
    PrintSheet();
    EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
    EXPECT_FALSE(PrintWin);
    EXPECT_EQ(sChosenMedia, c.media);
    ASSERT_TRUE(std::filesystem::exists(Output()));
    EXPECT_EQ(PageSizes(Output()), std::vector<std::string>{c.size});
    // pdfimages lists its two heading lines and nothing else.
    std::istringstream images(Run({"pdfimages", "-list", Output()}));
    std::string line;
    int lines = 0;
    while (std::getline(images, line)) lines += !line.empty();
    EXPECT_EQ(lines, 2) << images.str();
    EXPECT_EQ(CellCodes(Output(), "Code128"),
              (std::vector<std::string>{"1001", "1002", "1003", "1004", "1005", "1006"}));
  }
}

// A sheet larger than every paper of the queue is refused with a message,
// and so is a sheet without a size whose labels run off the paper's foot;
// nothing is sent.
TEST_F(PrintPagesTest, PrintPagesRefusesASheetLargerThanThePaper) {
  struct Case {
    double width, height;
    int down;
    const char* size;
  };
  for (const Case& c : {Case{2000, 2000, 3, "706 x 706 mm"}, Case{0, 0, 6, "196 x 466 mm"}}) {
    SCOPED_TRACE(c.size);
    Sheet(c.width, c.height);
    labelBack.down = c.down;
    SerialCodes("1001");
    Show();
    CaptureMessages();
    PrintSheet();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].number, 196);
    EXPECT_NE(Messages()[0].text.find(c.size), std::string::npos) << Messages()[0].text;
    EXPECT_TRUE(std::filesystem::is_empty(PrivateCups().outDir));
  }
}

// The import questions: where to start in the file and how many records
// to read (0: one for every label). The job ends after the last record
// asked for: no label repeats it.
TEST_F(PrintPagesTest, PrintPagesAsksTheImportRangeAtPrintTime) {
  const std::string csv = ScratchDir("print-pages-import") + "/records.csv";
  {
    std::ofstream f(csv, std::ios::binary);
    for (int r = 1; r <= 6; ++r) f << "QV-R" << r << ",record " << r << "\n";
  }
  struct Case {
    std::vector<std::string> answers;
    std::vector<std::string> cells;
  };
  for (const Case& c : {Case{{"1", "0"}, {"QV-R1", "QV-R2", "QV-R3", "QV-R4", "QV-R5", "QV-R6"}},
                        Case{{"3", "2"}, {"QV-R3", "QV-R4", "", "", "", ""}},
                        Case{{"1", "1"}, {"QV-R1", "", "", "", "", ""}}}) {
    SCOPED_TRACE(c.answers[0]);
    std::filesystem::remove(Output());
    Sheet(595.3, 841.9);
    LabelItem& it = Barcode(kCodeCode128, 0, "QV-R0", 2);
    std::snprintf(it.serPos, sizeof it.serPos, "x<<1>>");
    SetPascal(impoFile, csv.c_str());
    iRefNum = 0;
    iDirID = 0;
    impoMode = 0;
    Show();
    CaptureMessages();
    PrintSheet(c.answers);
    EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
    ASSERT_TRUE(std::filesystem::exists(Output()));
    EXPECT_EQ(CellCodes(Output(), "Code128"), c.cells);
    // The item keeps its template.
    EXPECT_STREQ(QvLabelItem(labelParts[0])->serPos, "x<<1>>");
  }
}

// "Repeat each" n prints each record on n labels in a row, as it does a
// serial value: no record is left out and none is printed more often. The
// labels asked for are printed while records last; the job ends after the
// last record asked for, or the file's last, with no blank label.
TEST_F(PrintPagesTest, PrintPagesRepeatEachRecordOnConsecutiveLabels) {
  // The same records, the last one with and without a line end.
  const std::string folder = ScratchDir("print-pages-repeat-each");
  ASSERT_TRUE(WriteFile(folder + "/ended.csv", "Tea\nCoffee\nSugar\nSalt\n"));
  ASSERT_TRUE(WriteFile(folder + "/open.csv", "Tea\nCoffee\nSugar\nSalt"));
  struct Case {
    const char* file;
    int repeat, labels;
    std::string start, count;
    std::vector<std::string> printed;
  };
  const std::string T = "Tea", C = "Coffee", S = "Sugar", L = "Salt";
  for (const Case& c : {Case{"ended", 1, 4, "1", "0", {T, C, S, L}},
                        Case{"ended", 2, 8, "1", "0", {T, T, C, C, S, S, L, L}},
                        Case{"ended", 3, 12, "1", "0", {T, T, T, C, C, C, S, S, S, L, L, L}},
                        Case{"ended", 2, 4, "2", "0", {C, C, S, S}},
                        Case{"ended", 3, 4, "1", "0", {T, T, T, C}},
                        Case{"ended", 2, 12, "1", "0", {T, T, C, C, S, S, L, L}},
                        Case{"open", 2, 12, "1", "0", {T, T, C, C, S, S, L, L}},
                        Case{"ended", 2, 12, "1", "3", {T, T, C, C, S, S}}}) {
    SCOPED_TRACE(std::string(c.file) + ".csv, repeat each " + std::to_string(c.repeat) + ", " +
                 std::to_string(c.labels) + " labels from record " + c.start + ", " + c.count + " records");
    std::filesystem::remove(Output());
    Sheet(595.3, 841.9);
    MergeText("<<1>>");
    SetPascal(impoFile, folder + "/" + c.file + ".csv");
    iRefNum = 0;
    iDirID = 0;
    impoMode = 0;
    Show();
    CaptureMessages();
    PrintRepeating(c.labels, c.repeat, {c.start, c.count});
    EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
    ASSERT_TRUE(std::filesystem::exists(Output()));
    std::vector<std::string> expected = c.printed;
    expected.resize((expected.size() + 5) / 6 * 6);  // the rest of the last page blank
    EXPECT_EQ(CellTexts(Output()), expected);
    EXPECT_STREQ(QvLabelItem(labelParts[0])->serPos, "\x05<<1>>");
  }
}

// A job leaves each item as its own mode wants it, whichever item was drawn
// last: the merge item gets its template back (the next job merges again),
// the serial item keeps where the job stopped.
TEST_F(PrintPagesTest, PrintPagesLeaveAMergeItemAndASerialItemEachAsItsModeWants) {
  const std::string csv = ScratchDir("print-pages-two-modes") + "/records.csv";
  {
    std::ofstream f(csv, std::ios::binary);
    for (int r = 1; r <= 12; ++r) f << "QV-R" << r << "\n";
  }
  Sheet(595.3, 841.9);
  LabelItem& merge = Barcode(kCodeCode128, 0, "QV-R0", 2);
  std::snprintf(merge.serPos, sizeof merge.serPos, "x<<1>>");
  SetPascal(impoFile, csv.c_str());
  impoMode = 0;
  SerialCodes("1001");
  QvLabelItem(labelParts[1])->itRect = Rect{150, 20, 0, 0};
  Show();
  CaptureMessages();
  for (const char* start : {"1", "7"}) {
    SCOPED_TRACE(start);
    std::filesystem::remove(Output());
    PrintSheet({start, "0"});
    EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
    EXPECT_STREQ(QvLabelItem(labelParts[0])->serPos, "x<<1>>");
  }
  // The second job read records 7 to 12 through the template (the merge
  // codes fill the upper 120 points of each label).
  ASSERT_TRUE(std::filesystem::exists(Output()));
  EXPECT_EQ(CellCodes(Output(), "Code128", 120),
            (std::vector<std::string>{"QV-R7", "QV-R8", "QV-R9", "QV-R10", "QV-R11", "QV-R12"}));
  EXPECT_EQ(ItemText(1), "1013");
}

// An import sheet set up as its user does, in the settings window: the
// selected code on the import tab, the file chosen, the template typed and
// OK given by the button or by Return. The item keeps the template (shown
// again when it is selected, saved in the label file with the import file)
// and the printed sheet takes a record for each label.
TEST_F(PrintPagesTest, PrintPagesFillAMergeSheetMadeInTheImportPanel) {
  const std::string csv = ScratchDir("print-pages-merge") + "/six.csv";
  {
    std::ofstream f(csv, std::ios::binary);
    for (int r = 1; r <= 6; ++r) f << "row " << r << ",QV-M" << r << "\n";
  }
  for (const bool byReturn : {false, true}) {
    SCOPED_TRACE(byReturn ? "OK by Return" : "OK by the button");
    std::filesystem::remove(Output());
    Sheet(595.3, 841.9);
    impoFile[0] = 0;
    Barcode(kCodeCode128, 0, "QV-LITERAL", 0).selected = 1;
    ImportPanelWithFile(csv);
    ClickField(TEBack2[kImpTemplate]);
    Type("<<2>>");
    CaptureMessages();
    if (byReturn)
      Key(13);
    else
      PressOK();
    EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
    EXPECT_STREQ(QvLabelItem(labelParts[0])->serPos, "\x05<<2>>");
    EXPECT_EQ(Text(TEBack2[kImpTemplate]), "<<2>>") << "Return went into the field";

    // Selected again, the item shows its template.
    QvSetFieldText(TEBack2[kImpTemplate], "");
    SetPallette(0);
    EXPECT_EQ(Text(TEBack2[kImpTemplate]), "<<2>>");

    PrintSheet({"1", "6"});
    EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
    ASSERT_TRUE(std::filesystem::exists(Output()));
    EXPECT_EQ(CellCodes(Output(), "Code128"),
              (std::vector<std::string>{"QV-M1", "QV-M2", "QV-M3", "QV-M4", "QV-M5", "QV-M6"}));

    // The label file keeps the template and the import file.
    const std::vector<uint8_t> bytes = QvLabelFileBytes();
    impoFile[0] = 0;
    std::string why;
    ASSERT_TRUE(QvLoadLabelFileBytes(bytes, &why)) << why;
    EXPECT_STREQ(QvLabelItem(labelParts[0])->serPos, "\x05<<2>>");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(impoFile) + 1, impoFile[0]), csv);
  }
  // OK with the template emptied says what is missing.
  QvLabelItem(labelParts[0])->selected = 1;
  SetPallette(0);
  ClickField(TEBack2[kImpTemplate]);
  Key(8);
  CaptureMessages();
  PressOK();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, kMsgImportFieldEmpty + 1);
}

// A file whose first line names its fields: the import panel's First
// record 2 passes over it. OK takes the template, the canvas shows the
// first record after the line, printing offers to start there, and the
// sheet written from the window starts there too.
TEST_F(PrintPagesTest, PrintPagesStartAtTheImportPanelsFirstRecord) {
  const std::string csv = ScratchDir("print-pages-first-record") + "/named.csv";
  const std::vector<std::string> codes = {"590123412345", "400638133393", "978030640615", "501234567890"};
  ASSERT_TRUE(WriteFile(csv, "name,code\nTea," + codes[0] + "\nCoffee," + codes[1] + "\nSugar," + codes[2] + "\nSalt," +
                                 codes[3] + "\n"));
  Sheet(595.3, 841.9);
  impoFile[0] = 0;
  Barcode(kCodeEAN13, 0, "590123412345", 0).selected = 1;
  ImportPanelWithFile(csv);
  ClickField(TEBack2[kImpTemplate]);
  Key('a', cmdKey);
  Type("<<2>>");
  ClickField(TEBack2[kImpFirst]);
  Key('a', cmdKey);
  Type("2");
  ASSERT_EQ(Text(TEBack2[kImpFirst]), "2");
  CaptureMessages();
  PressOK();
  EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
  EXPECT_STREQ(QvLabelItem(labelParts[0])->serPos, "\x05<<2>>");
  // The canvas's picture holds the code of the first record after the line.
  ASSERT_TRUE(Pict);
  EXPECT_EQ(DecodeBitmap(PictureBitmap(Pict, 750, 600), "EAN-13").text, Ean13(codes[0]));

  // The codes of a page's labels, row by row, read from a copy kept as
  // name (the reading leaves a picture beside the file it reads).
  const LabelLayout sheet = labelBack;
  auto labelCodes = [&sheet](const std::string& pdf, const std::string& name) {
    const std::string kept = OutDir() + "/first-record-" + name + ".pdf";
    std::filesystem::copy_file(pdf, kept, std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> found;
    for (const PrintedLabel& p : ReadLabels(kept, 1, sheet, "EAN-13")) found.push_back(p.code);
    return found;
  };
  const std::string tea = Ean13(codes[0]), coffee = Ean13(codes[1]), sugar = Ean13(codes[2]), salt = Ean13(codes[3]);

  // Printed with the start offered (Return) and a record for each label.
  std::filesystem::remove(Output());
  PrintSheet({"", "0"});
  EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
  ASSERT_TRUE(std::filesystem::exists(Output()));
  EXPECT_EQ(labelCodes(Output(), "printed"), (std::vector<std::string>{tea, coffee, sugar, salt, "", ""}));

  // The whole sheet written as a PDF from the window (File > Output from
  // Preview).
  const std::string out = ScratchDir("print-pages-first-record-out");
  SheetOutputInto(out, kIllPdf);
  CaptureMessages();
  DoFile(5);
  Pump();
  EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
  std::vector<std::string> written;
  for (const auto& f : std::filesystem::directory_iterator(out)) written.push_back(f.path());
  ASSERT_EQ(written.size(), 1u);
  // The sheet is written column by column.
  EXPECT_EQ(labelCodes(written[0], "written"), (std::vector<std::string>{tea, salt, coffee, "", sugar, ""}));

  // A record whose code cannot be made is named by its place in the file.
  ASSERT_TRUE(WriteFile(csv, "name,code\nTea," + codes[0] + "\nCoffee," + codes[1] + "\nSugar,97803064061X\nSalt," +
                                 codes[3] + "\n"));
  std::filesystem::remove(written[0]);
  CaptureMessages();
  DoFile(5);
  Pump();
  ASSERT_EQ(Messages().size(), 1u) << MessagesAsWritten();
  EXPECT_NE(Messages()[0].text.find("(label 3, record 4: the data \"97803064061X\""), std::string::npos)
      << Messages()[0].text;
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

// No bound stands on the number of labels but what a count holds: 400
// pages of a 32-up sheet are 12,800 labels, printed from the print window's
// pages field and asked for by a print script's "number"; a count past
// 2147483647 labels is refused with the message that names that limit.
TEST_F(PrintPagesTest, ManyLabelsPrintAsManyAsACountHolds) {
  Sheet(595.3, 841.9);
  labelBack.across = 4;
  labelBack.down = 8;
  labelBack.labelWidth = 1000;  // 100 x 50 points
  labelBack.labelHeight = 500;
  labelBack.hGap = labelBack.vGap = 0;
  EXPECT_EQ(addLabelItem(), 0);
  LabelItem& frame = *QvLabelItem(labelParts[labelBack.topItem]);
  frame.iteTyp = kItemRect;
  frame.itRect = Rect{2, 2, 48, 98};
  frame.line = 1;
  std::filesystem::remove(Output());
  CaptureMessages();
  QvPostKey('p', 0, cmdKey);
  for (unsigned char c : std::string("400")) QvPostKey(c, 0, 0);  // the pages field, selected
  QvPostKey(13, 0, 0);
  Pump();
  EXPECT_TRUE(Messages().empty()) << MessagesAsWritten();
  ASSERT_TRUE(std::filesystem::exists(Output()));
  EXPECT_EQ(PageCount(Output()), 400);

  AppleEvent reply;
  ASSERT_EQ(QvDispatchAppleEvent(TextEvent(kCoreEventClass, kAEPrintDocuments, "{number:\"12800\"}"), &reply), noErr)
      << MessagesAsWritten();
  Pump();
  ASSERT_TRUE(PrintWin);
  EXPECT_EQ(nLabels, 12800);
  QvPostKey(27, 0, 0);
  Pump();
  EXPECT_FALSE(PrintWin);

  // The most a count holds is asked for; none is refused with the message
  // that names the bound.
  ASSERT_EQ(QvDispatchAppleEvent(TextEvent(kCoreEventClass, kAEPrintDocuments, "{number:\"2147483647\"}"), &reply),
            noErr)
      << MessagesAsWritten();
  Pump();
  ASSERT_TRUE(PrintWin);
  EXPECT_EQ(nLabels, 2147483647);
  QvPostKey(27, 0, 0);
  Pump();
  CaptureMessages();
  EXPECT_EQ(QvDispatchAppleEvent(TextEvent(kCoreEventClass, kAEPrintDocuments, "{number:\"0\"}"), &reply),
            errAEEventFailed);
  ASSERT_EQ(Messages().size(), 1u) << MessagesAsWritten();
  EXPECT_EQ(Messages()[0].number, 172);
  EXPECT_NE(Messages()[0].text.find("2147483647"), std::string::npos) << Messages()[0].text;
  EXPECT_FALSE(PrintWin);
}

// The First record is the label's own. Set for label A (whose file names
// its field on the first line) and saved with it, it comes back with A; label
// B, opened after it, starts at its own, the first record (B has none:
// files written before hold none), on the canvas, the print prompt's offer,
// a sheet written and after an OK that left the field alone; so does a new
// label.
TEST_F(PrintPagesTest, TheFirstRecordIsTheLabelsOwn) {
  const std::string dir = ScratchDir("print-pages-own-first-record");
  ASSERT_TRUE(WriteFile(dir + "/a.csv", "name\nAPPLE-1\nAPPLE-2\n"));
  ASSERT_TRUE(WriteFile(dir + "/b.csv", "BREAD-1\nBREAD-2\nBREAD-3\n"));
  const std::string a = dir + "/a.lbl", b = dir + "/b.lbl";
  // Label B, a Code 128 of each record, as a file written before.
  Sheet(595.3, 841.9);
  LabelItem& bItem = Barcode(kCodeCode128, 0, "BREAD-0", 2);
  std::snprintf(bItem.serPos, sizeof bItem.serPos, "%s", "\x05<<1>>");
  SetPascal(impoFile, dir + "/b.csv");
  QvSetLabelFirstRecord(1);
  const std::vector<uint8_t> bBytes = QvLabelFileBytes();
  ASSERT_TRUE(WriteFile(b, std::string(bBytes.begin(), bBytes.end())));

  // Label A made in the window: the template typed, First record 2, OK.
  Sheet(595.3, 841.9);
  impoFile[0] = 0;
  Barcode(kCodeCode128, 0, "APPLE-0", 0).selected = 1;
  ImportPanelWithFile(dir + "/a.csv");
  ClickField(TEBack2[kImpTemplate]);
  Key('a', cmdKey);
  Type("<<1>>");
  ClickField(TEBack2[kImpFirst]);
  Key('a', cmdKey);
  Type("2");
  CaptureMessages();
  PressOK();
  EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
  EXPECT_EQ(QvLabelFirstRecord(), 2);
  EXPECT_TRUE(QvLabelEdited()) << "a First record set is a change to keep";
  SetPascal(globFilS, a);
  ASSERT_EQ(saveObjects(0), 1);
  const LabelLayout sheet = labelBack;

  // The codes of a page's labels, row by row, and of the canvas.
  auto labelCodes = [&sheet](const std::string& pdf, const std::string& name) {
    const std::string kept = OutDir() + "/own-first-record-" + name + ".pdf";
    std::filesystem::copy_file(pdf, kept, std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> found;
    for (const PrintedLabel& p : ReadLabels(kept, 1, sheet, "Code128")) found.push_back(p.code);
    return found;
  };
  auto canvasCode = [] {
    Show();
    return Pict ? DecodeBitmap(PictureBitmap(Pict, 750, 600), "Code128").text : std::string();
  };
  auto open = [](const std::string& path) {
    AppleEvent reply;
    EXPECT_EQ(QvDispatchAppleEvent(TextEvent(kCoreEventClass, kAEOpenDocuments, path), &reply), noErr)
        << MessagesAsWritten();
    Pump();
  };
  const std::string out = ScratchDir("print-pages-own-first-record-out");
  auto written = [&](const std::string& name) {
    for (const auto& f : std::filesystem::directory_iterator(out)) std::filesystem::remove(f.path());
    SheetOutputInto(out, kIllPdf);
    CaptureMessages();
    DoFile(5);
    Pump();
    EXPECT_TRUE(Messages().empty()) << MessagesAsWritten();
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(out)) files.push_back(f.path());
    return files.size() == 1 ? labelCodes(files[0], name) : std::vector<std::string>{};
  };
  auto printed = [&](const std::string& name) {
    std::filesystem::remove(Output());
    CaptureMessages();
    PrintSheet({"", "0"});  // the start offered, a record for each label
    EXPECT_TRUE(Messages().empty()) << MessagesAsWritten();
    return std::filesystem::exists(Output()) ? labelCodes(Output(), name) : std::vector<std::string>{};
  };
  const std::vector<std::string> breads = {"BREAD-1", "BREAD-2", "BREAD-3", "", "", ""};
  // The sheet is written column by column.
  const std::vector<std::string> breadsWritten = {"BREAD-1", "", "BREAD-2", "", "BREAD-3", ""};

  // B opened in the same run (the window showing the code's panel): its
  // records from the first.
  SetPallette(0);
  UpperTab(0);
  open(b);
  EXPECT_EQ(QvLabelFirstRecord(), 1);
  EXPECT_EQ(canvasCode(), "BREAD-1");
  EXPECT_EQ(printed("b-printed"), breads);
  EXPECT_EQ(written("b-written"), breadsWritten);
  // An OK on B's code in the code's own panel (the import panel not shown
  // since B came) keeps B's First record, and so does one in the import
  // panel, its fields as they stand.
  QvLabelItem(labelParts[0])->selected = 1;
  Show();
  SetPallette(0);
  UpperTab(0);
  ASSERT_TRUE((*ONK)->contrlVis);
  PressOK();
  EXPECT_EQ(QvLabelFirstRecord(), 1);
  QvLabelKeptAsIs();
  open(b);
  QvLabelItem(labelParts[0])->selected = 1;
  ImportPanelWithFile(dir + "/b.csv");
  EXPECT_EQ(Text(TEBack2[kImpFirst]), "1");
  PressOK();
  EXPECT_EQ(QvLabelFirstRecord(), 1);
  // Its file still holds no First record (the view record's spare words), as
  // files written before.
  const std::vector<uint8_t> bNow = QvLabelFileBytes();
  EXPECT_EQ(std::vector<uint8_t>(bNow.begin() + 74, bNow.begin() + 78), std::vector<uint8_t>(4, 0));
  EXPECT_EQ(canvasCode(), "BREAD-1");

  // A opened again: its own First record, the line naming the field passed over.
  QvLabelKeptAsIs();
  open(a);
  EXPECT_EQ(QvLabelFirstRecord(), 2);
  EXPECT_FALSE(QvLabelEdited());
  EXPECT_EQ(canvasCode(), "APPLE-1");
  EXPECT_EQ(printed("a-printed"), (std::vector<std::string>{"APPLE-1", "APPLE-2", "", "", "", ""}));
  EXPECT_EQ(written("a-written"), (std::vector<std::string>{"APPLE-1", "", "APPLE-2", "", "", ""}));
  QvLabelItem(labelParts[0])->selected = 1;
  ImportPanelWithFile(dir + "/a.csv");
  EXPECT_EQ(Text(TEBack2[kImpFirst]), "2");
  // The First record alone changed is a change of the label; put back, none.
  for (const char* typed : {"3", "2"}) {
    ClickField(TEBack2[kImpFirst]);
    Key('a', cmdKey);
    Type(typed);
    PressOK();
    EXPECT_EQ(QvLabelEdited(), typed[0] == '3') << typed;
  }
  // An OK refused (the First record typed lies past the file's records, so
  // the code has no data) leaves the label's First record as it was.
  ClickField(TEBack2[kImpFirst]);
  Key('a', cmdKey);
  Type("9");
  CaptureMessages();
  PressOK();
  EXPECT_FALSE(Messages().empty());
  EXPECT_EQ(QvLabelFirstRecord(), 2);
  EXPECT_FALSE(QvLabelEdited());

  // A new label starts at the first record: its code's OK, the import
  // panel's fields as they stand, keeps it there.
  QvLabelKeptAsIs();
  DoFile(1);
  Pump();
  EXPECT_EQ(QvLabelFirstRecord(), 1);
  Barcode(kCodeCode128, 0, "NEW-1", 0).selected = 1;
  ImportPanelWithFile(dir + "/a.csv");
  EXPECT_EQ(Text(TEBack2[kImpFirst]), "1");
  PressOK();
  EXPECT_EQ(QvLabelFirstRecord(), 1);
}

// A value asked at print time and the text above the EAN-13 variant, asked
// when OK stores it, print as typed; Cancel at a question sends nothing.
TEST_F(PrintPagesTest, PrintPagesPrintsTheValuesTypedAtThePrompts) {
  Sheet(595.3, 841.9);
  std::snprintf(textQuest, sizeof textQuest, "Lot number?");  // the item keeps its question
  LabelItem& asked = Barcode(kCodeCode128, 0, "STORED", 3);
  asked.flushBits = int16_t((asked.flushBits & 0x7F) | (6 << 7));  // one question a sheet
  asked.layerBits = int16_t((asked.layerBits & 0x7F) | (6 << 7));
  textQuest[0] = 0;

  // The EAN-13 code with text above, made through the settings window's OK
  // on the selected second item.
  LabelItem& ean = Barcode(kCodeEAN13, kVarEAN13TextAbove, "590123412345", 0);
  ean.itRect = Rect{110, 20, 0, 0};
  selectAllItems(0);
  ean.selected = 1;
  getItemData(1);
  ClickField(TEH);
  Type("590123412345");
  QvPostMouseDown(wp, Point{220, 60}, 0);
  QvPostMouseUp(wp, Point{220, 60}, 0);
  for (unsigned char ch : std::string("ABOVE 42")) QvPostKey(ch, 0, 0);
  QvPostKey(13, 0, 0);
  Pump();
  EXPECT_STREQ(chHeadCode, "ABOVE 42");
  Show();

  // Cancel at the question: no job.
  CaptureMessages();
  PrintSheet({"cancel"});
  EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
  EXPECT_EQ(sDialogs, 1);
  EXPECT_TRUE(std::filesystem::is_empty(PrivateCups().outDir));
  EXPECT_EQ(ItemText(0), "STORED");

  PrintSheet({"LOT-77"});
  EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
  ASSERT_TRUE(std::filesystem::exists(Output()));
  const std::string text = Run({"pdftotext", Output(), "-"});
  EXPECT_NE(text.find("ABOVE 42"), std::string::npos) << text;
  const std::vector<std::string> codes = CellCodes(Output(), "Code128");
  EXPECT_EQ(codes, std::vector<std::string>(6, "LOT-77"));
  EXPECT_EQ(ItemText(0), "LOT-77");
}

// A value asked "once every N labels": the question comes back at label
// N + 1, so each answer is printed on N labels in a row (the last one on
// what is left of the sheet).
TEST_F(PrintPagesTest, PrintPagesAskAgainAfterEveryNLabels) {
  struct Case {
    int every;
    std::vector<std::string> answers, cells;
  };
  // Answers of the item's own length (that of "STORED"), which they are fitted to.
  for (const Case& c : {Case{1, {"LOT-A1", "LOT-A2", "LOT-A3", "LOT-A4", "LOT-A5", "LOT-A6"},
                             {"LOT-A1", "LOT-A2", "LOT-A3", "LOT-A4", "LOT-A5", "LOT-A6"}},
                        Case{2, {"LOT-B1", "LOT-B2", "LOT-B3"}, {"LOT-B1", "LOT-B1", "LOT-B2", "LOT-B2", "LOT-B3", "LOT-B3"}},
                        Case{4, {"LOT-C1", "LOT-C2"}, {"LOT-C1", "LOT-C1", "LOT-C1", "LOT-C1", "LOT-C2", "LOT-C2"}}}) {
    SCOPED_TRACE(c.every);
    std::filesystem::remove(Output());
    Sheet(595.3, 841.9);
    std::snprintf(textQuest, sizeof textQuest, "Lot number?");
    LabelItem& asked = Barcode(kCodeCode128, 0, "STORED", 3);
    asked.flushBits = int16_t((asked.flushBits & 0x7F) | (c.every << 7));
    asked.layerBits = int16_t((asked.layerBits & 0x7F) | (c.every << 7));
    textQuest[0] = 0;
    Show();
    CaptureMessages();
    PrintSheet(c.answers);
    EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
    ASSERT_TRUE(std::filesystem::exists(Output()));
    EXPECT_EQ(CellCodes(Output(), "Code128"), c.cells);
  }
}

// "Repeat each" n prints each value asked at print time on n labels in a
// row, as it does a serial value and a record: the first label of the n
// asks, and no label prints the item's stored text instead of an answer.
// An item asked once every m times takes its answer for m such groups. A
// merged record and an answer change on the same labels.
TEST_F(PrintPagesTest, PrintPagesRepeatEachAnswerOnConsecutiveLabels) {
  const std::string csv = ScratchDir("print-pages-repeat-answers") + "/records.csv";
  ASSERT_TRUE(WriteFile(csv, "Tea\nCoffee\nSugar\nSalt\n"));
  struct Case {
    int repeat, labels, every;
    bool merged;
    std::vector<int> printed;  // which answer each label prints, from 1
  };
  for (const Case& c : {Case{1, 6, 1, false, {1, 2, 3, 4, 5, 6}},
                        Case{2, 6, 1, false, {1, 1, 2, 2, 3, 3}},
                        Case{3, 6, 1, false, {1, 1, 1, 2, 2, 2}},
                        Case{3, 4, 1, false, {1, 1, 1, 2}},
                        Case{2, 8, 2, false, {1, 1, 1, 1, 2, 2, 2, 2}},
                        Case{2, 6, 1, true, {1, 1, 2, 2, 3, 3}}}) {
    SCOPED_TRACE("repeat each " + std::to_string(c.repeat) + ", " + std::to_string(c.labels) +
                 " labels, asked every " + std::to_string(c.every) + (c.merged ? ", merged" : ""));
    std::filesystem::remove(Output());
    Sheet(595.3, 841.9);
    if (c.merged) {
      MergeText("<<1>>");
      SetPascal(impoFile, csv);
      iRefNum = 0;
      iDirID = 0;
      impoMode = 0;
    }
    AskedText("Lot-00", c.every, 60);
    const int asked = labelBack.topItem;
    Show();
    // Answers of the item's own length, which they are fitted to.
    std::vector<std::string> answers = c.merged ? std::vector<std::string>{"1", "0"} : std::vector<std::string>{};
    std::vector<std::string> expected;
    const char* const records[] = {"Tea", "Coffee", "Sugar", "Salt"};
    for (size_t k = 0; k < c.printed.size(); ++k) {
      const std::string answer = "Lot-" + std::string(1, char('A' + c.printed[k] - 1)) + std::to_string(c.printed[k]);
      if (k == 0 || c.printed[k] != c.printed[k - 1]) answers.push_back(answer);
      expected.push_back(c.merged ? records[k / size_t(c.repeat)] + (" " + answer) : answer);
    }
    expected.resize((expected.size() + 5) / 6 * 6);  // the rest of the last page blank
    CaptureMessages();
    PrintRepeating(c.labels, c.repeat, answers);
    EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
    ASSERT_TRUE(std::filesystem::exists(Output()));
    EXPECT_EQ(CellTexts(Output()), expected);
    EXPECT_EQ(ItemText(asked), answers.back());  // the next job goes on from it
  }
}

// A picture an item holds prints as an image of its own size on every label.
TEST_F(PrintPagesTest, PrintPagesHaveThePicturesAsImagesOfTheirOwnSize) {
  Sheet(595.3, 841.9);
  SerialCodes("1001");
  PicHandle pic = rtest::FilledPicture(Rect{0, 0, 30, 40}, Rect{5, 5, 25, 35});
  ASSERT_EQ(addLabelItem(), 0);
  LabelItem& it = *QvLabelItem(labelParts[labelBack.topItem]);
  it.iteTyp = kItemPicture;
  it.Hei = 0;
  it.itRect = Rect{120, 150, 180, 230};
  it.externalH = QvRefOfHandle(reinterpret_cast<Handle>(pic));
  Show();
  PrintSheet();
  ASSERT_TRUE(std::filesystem::exists(Output()));
  std::istringstream images(Run({"pdfimages", "-list", Output()}));
  std::string line;
  int found = 0;
  while (std::getline(images, line)) {
    int page = 0, number = 0, width = 0, height = 0;
    char type[32];
    if (std::sscanf(line.c_str(), "%d %d %31s %d %d", &page, &number, type, &width, &height) == 5) {
      ++found;
      EXPECT_EQ(width, 40);
      EXPECT_EQ(height, 30);
    }
  }
  EXPECT_EQ(found, 6) << images.str();
  EXPECT_EQ(CellCodes(Output(), "Code128")[5], "1006");
}
