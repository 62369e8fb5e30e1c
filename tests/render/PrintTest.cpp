// Printing label sheets: the settings files, the cell order of the print
// loop, page cut marks, and whole jobs through a private CUPS scheduler whose
// queue writes the PDF it receives into a file, read back with Ghostscript
// and zxing-cpp.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "RenderKit.h"
#include "common/Cups.h"
#include "common/LayoutCheck.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/PdfTable.h"
#include "common/SheetFixture.h"
#include "common/Xvfb.h"
#include "render/Print.h"
#include "label/LabelFile.h"
#include "label/LabelSetup.h"
#include "label/Units.h"
#include "support/FileTable.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/LayoutRecord.h"
#include "toolbox/Menus.h"
#include "toolbox/Resources.h"
#include "toolbox/Windows.h"

using namespace qvtest;
using namespace rtest;

namespace {

// Settings files go to a scratch settings folder of the test's own.
struct ConfigHome {
  std::string dir, old;
  bool had = false;
  explicit ConfigHome(const std::string& name) : dir(ScratchDir(name)) {
    if (const char* o = std::getenv("XDG_CONFIG_HOME")) {
      old = o;
      had = true;
    }
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  ~ConfigHome() {
    if (had) setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  std::string prefs() const { return dir + "/quorvel/"; }
};

std::string bytesOf(const std::string& path) { return ReadFile(path); }

void sheet(int across, int down, int leftMargin, int topMargin, int width, int height, int hGap, int vGap) {
  killLabelItems();  // the items of a case before
  initLabelItems();
  labelBack.across = across;
  labelBack.down = down;
  labelBack.leftMargin = leftMargin;
  labelBack.topMargin = topMargin;
  labelBack.labelWidth = width;
  labelBack.labelHeight = height;
  labelBack.hGap = hGap;
  labelBack.vGap = vGap;
  labelBack.topItem = -1;
}

// A fixed shape item in black, its pen width points wide.
void shapeItem(int kind, const Rect& r, double width) {
  ASSERT_EQ(addLabelItem(), 0);
  const int n = labelBack.topItem;
  getItemData(n);
  QvLabelItem(labelParts[n])->iteTyp = int16_t(kind);
  line = width;
  black2 = 100;
  cyan2 = magenta2 = yellow2 = 0;
  setItemData(n, 4);
  LabelItem* it = QvLabelItem(labelParts[n]);
  it->itRect = r;
  it->humanBits = int16_t(it->humanBits & 1);
}

// A rectangle item framing the label: a printed cell has a dark left edge.
void fillItem(const Rect& r) { shapeItem(kItemRect, r, 2); }

// A Code 128 barcode item whose value is a serial run from start, stepping
// by 1, each value on repeat labels.
void serialBarcode(const char* start, int repeat) {
  ASSERT_EQ(addLabelItem(), 0);
  const int n = labelBack.topItem;
  getItemData(n);
  QvLabelItem(labelParts[n])->iteTyp = kItemBarcode;
  code = kCodeCode128;
  variation1 = 0;
  Siz = 100;
  Hei = 15;
  human = 1;
  line = 0;
  black2 = 100;
  cyan2 = magenta2 = yellow2 = 0;
  SetCodeText(start);
  setItemData(n, 4);
  LabelItem* it = QvLabelItem(labelParts[n]);
  it->itRect = Rect{20, 20, 0, 0};
  it->humanBits = int16_t((it->humanBits & 1) | (1 << 1));
  it->flushBits = int16_t((it->flushBits & 0x7F) | (repeat << 7));
  it->layerBits = int16_t((it->layerBits & 0x7F) | (repeat << 7));
  const std::string stored = std::string(start) + "\v\v";
  std::memcpy(it->chMainCode, stored.c_str(), stored.size() + 1);
  std::memcpy(it->serPos, stored.c_str(), stored.size() + 1);
  std::snprintf(it->serEnd, sizeof it->serEnd, "9999");
  std::snprintf(it->incAmount, sizeof it->incAmount, "0001");
  proMode = 1;
}

// The cells (column, row) of a page at 72 dpi whose frame shows on the left
// edge (drawn inside the cell in a port, astride its edge in a PDF).
std::set<std::pair<int, int>> darkCells(const Bitmap& b, int across, int down) {
  std::set<std::pair<int, int>> out;
  for (int col = 1; col <= across; ++col)
    for (int row = 1; row <= down; ++row) {
      const int x = (labelBack.leftMargin + (labelBack.labelWidth + labelBack.hGap) * (col - 1)) / 10;
      const int y = (labelBack.topMargin + (labelBack.labelHeight + labelBack.vGap) * (row - 1)) / 10 + 5;
      if (b.at(x, y) < 128) out.insert({col, row});
    }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings files.

TEST(PrintSettingsFiles, PrintDefHoldsTheOptionsBigEndianAndKeepsALongerTail) {
  const ConfigHome home("print_def");
  iOrient = 1;
  pCutMarks = 1;
  formP = 0;
  fourSheet = 4;
  direction = 3;
  PrintSetDefault();
  const std::string b = bytesOf(home.prefs() + "Print.def");
  ASSERT_EQ(b, std::string("\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0\4\0\0\0\3", 20));
  iOrient = pCutMarks = fourSheet = direction = 0;
  formP = 1;
  PrintGetDefault();
  EXPECT_EQ(iOrient, 1);
  EXPECT_EQ(pCutMarks, 1);
  EXPECT_EQ(formP, 0);
  EXPECT_EQ(fourSheet, 4);
  EXPECT_EQ(direction, 3);

  // A 24-byte file from elsewhere: 20 bytes read, the tail kept by a rewrite.
  {
    std::ofstream out(home.prefs() + "Print.def", std::ios::binary);
    out << std::string("\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\0\xff\xff\xff\xfe" "TAIL", 24);
  }
  PrintGetDefault();
  EXPECT_EQ(direction, -2);  // the 16-bit value read back
  EXPECT_EQ(formP, 1);
  PrintSetDefault();
  EXPECT_EQ(bytesOf(home.prefs() + "Print.def").substr(16), std::string("\xff\xff\xff\xfe" "TAIL", 8));

  // A short file changes nothing.
  {
    std::ofstream out(home.prefs() + "Print.def", std::ios::binary);
    out << std::string("\0\0\0\7", 4);
  }
  PrintGetDefault();
  EXPECT_EQ(iOrient, 0);
}

TEST(PrintSettingsFiles, ThermDefIsWrittenOnlyWhenAskedAndReadsBack) {
  const ConfigHome home("therm_def");
  ThermalGetDefault();  // none yet: the start values stay, nothing is made
  EXPECT_EQ(thermalIte, 4);
  EXPECT_EQ(heat, 10);
  EXPECT_FALSE(std::filesystem::exists(home.prefs() + "Therm.def"));
  thermalIte = 2;
  gaplen = 7;
  ThermalSetDefault();
  EXPECT_EQ(bytesOf(home.prefs() + "Therm.def").size(), 40u);
  thermalIte = 4;
  gaplen = 2;
  ThermalGetDefault();
  EXPECT_EQ(thermalIte, 2);
  EXPECT_EQ(gaplen, 7);
  unsigned char name[32] = {};
  GetThermalString(name);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name) + 1, name[0]), "TEC B470");
}

TEST(PrintSettingsNames, PortNameComesFromMenu139AndStringsStopAt255) {
  // No menu 139 anywhere: the buffer stays as it was.
  unsigned char port[256] = {3, 'o', 'l', 'd'};
  pport = 1;
  if (!GetMenuHandle(139) && !GetMenu(139)) {
    GetPortString(port);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(port) + 1, port[0]), "old");
  }
  // A menu 139 in the list: the item that pport's low 16 bits name.
  MenuHandle menu = NewMenu(139, reinterpret_cast<const unsigned char*>("\x04Port"));
  AppendMenu(menu, reinterpret_cast<const unsigned char*>("\x0cLPT1;USB 001"));
  InsertMenu(menu, -1);
  pport = 0x10002;
  GetPortString(port);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(port) + 1, port[0]), "USB 001");
  pport = 7;  // no such item
  GetPortString(port);
  EXPECT_EQ(port[0], 0);
  EXPECT_EQ(GetMenuHandle(139), menu);
  DisposeMenu(menu);

  struct Case {
    size_t have, add, want;
  };
  for (const Case c : {Case{3, 4, 7}, Case{0, 0, 0}, Case{250, 10, 255}, Case{255, 1, 255}, Case{0, 255, 255}}) {
    unsigned char dest[256], src[256];
    dest[0] = static_cast<unsigned char>(c.have);
    std::memset(dest + 1, 'a', 255);
    src[0] = static_cast<unsigned char>(c.add);
    std::memset(src + 1, 'b', 255);
    doConcatPStrings(dest, src);
    const std::string got(reinterpret_cast<char*>(dest) + 1, dest[0]);
    EXPECT_EQ(got, std::string(c.have, 'a') + std::string(c.want - c.have, 'b')) << c.have << "+" << c.add;
  }
}

// ---------------------------------------------------------------------------
// Pages and the cell order.

TEST(PrintWindowPages, LabelsBecomePagesAndPagesLabels) {
  struct Case {
    int labels, pages, startX, startY, wantLabels, wantPages;
  };
  const Case cases[] = {
      {24, 1, 1, 1, 24, 1}, {25, 1, 1, 1, 25, 2}, {24, 1, 2, 1, 24, 2}, {0, 3, 1, 1, 72, 3}, {0, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    sheet(3, 8, 144, 144, 1800, 900, 0, 0);
    nLabels = c.labels;
    nPages = c.pages;
    startX = c.startX;
    startY = c.startY;
    iCopies = 0;
    workOutPages();
    EXPECT_EQ(nLabels, c.wantLabels) << c.labels << " " << c.pages;
    EXPECT_EQ(nPages, c.wantPages) << c.labels << " " << c.pages;
    EXPECT_EQ(iCopies, 1);
  }
}

TEST(PrintLoop, CellsFollowTheOrderFromTheStartPosition) {
  struct Case {
    int orient, startX, startY, labels;
    std::set<std::pair<int, int>> cells;
  };
  const Case cases[] = {
      {0, 3, 2, 5, {{3, 2}, {1, 3}, {2, 3}, {3, 3}, {1, 4}}},
      {1, 3, 2, 10, {{3, 8}, {3, 7}, {3, 6}, {3, 5}, {3, 4}, {3, 3}, {3, 2}, {2, 8}, {2, 7}, {2, 6}}},
      {2, 2, 3, 4, {{2, 3}, {2, 4}, {2, 5}, {2, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orient);
    sheet(3, 8, 100, 100, 1500, 800, 100, 100);
    fillItem(Rect{0, 0, 80, 150});
    iOrient = c.orient;
    startX = c.startX;
    startY = c.startY;
    nLabels = c.labels;
    nPages = 1;
    iRepeats = 1;
    World page(0, 0, 600, 800);
    EXPECT_EQ(PrintLabels2(kPrintToPrinter, nullptr, page.w), 0);
    EXPECT_EQ(darkCells(toBitmap(page.w), 3, 8), c.cells);
    EXPECT_EQ(nnLabels, c.labels);
    EXPECT_EQ(currPage, 1);
  }
}

TEST(PrintLoop, GutterColumnMovesTheLaterColumnsRight) {
  sheet(3, 1, 100, 100, 1000, 800, 0, 0);
  labelBack.across = 3 + 1280 * 2;  // extra gutter after column 2
  labelBack.down = 1 + 1280 * 720;  // 72 points wide
  fillItem(Rect{0, 0, 80, 100});
  nLabels = 3;
  nPages = 1;
  World page(0, 0, 600, 300);
  PrintLabels2(kPrintToPrinter, nullptr, page.w);
  const Bitmap b = toBitmap(page.w);
  EXPECT_LT(b.at(10 + 100, 15), 128);       // column 2 where it always is
  EXPECT_GT(b.at(10 + 200 + 30, 15), 128);  // column 3 is not next to it
  EXPECT_LT(b.at(10 + 200 + 72, 15), 128);  // but 72 points further right
}

// The thermal print mode, which no command reaches: its progress window
// titled with the document's path, the sheet without margins in row order
// (a copy kept in labelBack2; neither put back), one row and one page
// without import items, each page handed to the driver when one is there.
TEST(PrintLoop, ThermalModeSetsUpARowWithoutMargins) {
  static int handed;
  static std::string titleWhileHanded;
  handed = 0;
  titleWhileHanded.clear();
  therm_ptr = [](GrafPtr) {
    ++handed;
    Str255 title;
    GetWTitle(Gauge, title);
    titleWhileHanded.assign(reinterpret_cast<char*>(title + 1), title[0]);
  };
  sheet(3, 8, 100, 100, 1500, 800, 100, 100);
  fillItem(Rect{0, 0, 80, 150});
  SetPascal(globFilS, "/labels/roll.labl");
  iOrient = 2;
  nLabels = 24;
  nPages = 3;
  iRepeats = 1;
  World page(0, 0, 600, 800);
  EXPECT_EQ(PrintLabels2(kPrintToThermal, nullptr, page.w), 0);
  therm_ptr = nullptr;
  EXPECT_EQ(darkCells(toBitmap(page.w), 3, 8), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}}));
  EXPECT_EQ(nnLabels, 3);
  EXPECT_EQ(handed, 1);
  EXPECT_EQ(titleWhileHanded, "/labels/roll.labl");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(QvGaugeHistory().title + 1), QvGaugeHistory().title[0]),
            "Thermal Printing");
  EXPECT_EQ(Gauge, nullptr);  // closed with the job
  EXPECT_EQ(labelBack2.leftMargin, 100);
  EXPECT_EQ(labelBack2.topMargin, 100);
  EXPECT_EQ(labelBack.leftMargin, 0);
  EXPECT_EQ(labelBack.topMargin, 0);
  EXPECT_EQ(iOrient, 0);
  EXPECT_EQ(nPages, 3);
}

// ---------------------------------------------------------------------------
// Page cut marks.

TEST(PageCutMarks, StrokesStandOutsideTheLabelBlock) {
  struct Case {
    double scale;
    int gutterCol, gutterWidth;
  };
  for (const Case& c : {Case{1.0, 0, 0}, Case{600.0 / 72, 0, 0}, Case{1.0, 1, 360}}) {
    SCOPED_TRACE(c.scale);
    sheet(3, 2, 144, 144, 1800, 900, 0, 0);
    labelBack.across = 3 + 1280 * c.gutterCol;
    labelBack.down = 2 + 1280 * c.gutterWidth;
    const int L = 14, T = 14, R = L + c.gutterWidth / 10 + 3 * 180, B = T + 2 * 90;
    World page(0, 0, short(700 * c.scale), short(300 * c.scale));
    thermScale = c.scale;
    DrawPageCutMarks(Point{short(T), short(L)}, 0, 0, 0);   // the first row
    DrawPageCutMarks(Point{short(T), short(L)}, 1, 0, 0);   // the first column
    thermScale = 1;
    const Bitmap b = toBitmap(page.w);
    auto dark = [&](double x, double y) { return b.at(int(x * c.scale), int(y * c.scale)) < 128; };
    EXPECT_TRUE(dark(L - 4, T));       // left of the block, at the row's top edge
    EXPECT_TRUE(dark(R + 1, T));       // right of the block
    EXPECT_TRUE(dark(L - 3, T + 89));  // at the row's bottom edge
    EXPECT_TRUE(dark(L, T - 3));       // above the column's left edge
    EXPECT_TRUE(dark(L, B + 2));       // below it
    EXPECT_TRUE(dark(L + 179, T - 3)); // above its right edge
    // Nothing inside the block but in the gutter.
    int inside = 0;
    for (int y = int(T * c.scale); y < int(B * c.scale); ++y)
      for (int x = int(L * c.scale); x < int(R * c.scale); ++x) inside += b.at(x, y) < 128;
    if (c.gutterCol == 0) EXPECT_EQ(inside, 0);
    else {
      EXPECT_TRUE(dark(L + 180, T));      // right edge of column 1
      EXPECT_TRUE(dark(L + 180 + 36 - 3, T));  // left of column 2, after the gutter
    }
    // A stroke is about 2 points long whatever the scale.
    int run = 0;
    for (int x = 0; x < int(L * c.scale); ++x) run += b.at(x, int(T * c.scale)) < 128;
    EXPECT_NEAR(run, 2 * c.scale, 1.5);
  }
}

// The HP Indigo marks by each column above a row: a block from 5.5 mm left
// to 0.5 mm right of the column's edge, 4 to 1 mm above the row, a 20 mm
// stroke 32.5 mm right of it, two 1.5 mm strokes below it and a thick
// upright 15 mm stroke; one column further right with pCutMarks 2; a second
// block a row lower only far down a tall sheet.
TEST(PageCutMarks, IndigoMarksStandByEachColumnInMillimetres) {
  auto pt = [](double mm) { return mm * 72 / 25.4; };
  struct Case {
    int cutMarks, v;
  };
  for (const Case& c : {Case{1, 100}, Case{2, 100}, Case{1, 1100}}) {
    SCOPED_TRACE(std::to_string(c.cutMarks) + " " + std::to_string(c.v));
    sheet(2, 3, 720, 0, 1800, 900, 0, 0);
    pCutMarks = c.cutMarks;
    gMeasType = kMeasInch;
    thermScale = 600.0 / 72;  // the marks are not scaled
    World page(0, 0, 640, 1300);
    DrawPageCutMarksIndigo(Point{short(c.v), 0}, 1, 0, 0);  // the column flag draws nothing
    EXPECT_EQ(toBitmap(page.w).at(66, c.v - 7), 255);
    DrawPageCutMarksIndigo(Point{short(c.v), 0}, 0, 0, 0);
    thermScale = 1;
    EXPECT_EQ(gMeasType, kMeasInch);  // the unit is put back
    const Bitmap b = toBitmap(page.w);
    auto darkNear = [&](double x, double y) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (b.at(int(x) + dx, int(y) + dy) < 128) return true;
      return false;
    };
    for (int col = 0; col < 2; ++col) {
      SCOPED_TRACE(col);
      const double x = 72 + 180 * (col + (c.cutMarks == 2 ? 1 : 0));
      const double left = x - pt(5.5), right = x + pt(0.5), top = c.v - pt(4), bottom = c.v - pt(1);
      EXPECT_TRUE(darkNear((left + right) / 2, (top + bottom) / 2));        // the block
      EXPECT_FALSE(darkNear(right + 3, (top + bottom) / 2));                // and nothing right of it
      EXPECT_FALSE(darkNear((left + right) / 2, top - 3));                  // nor above it
      EXPECT_TRUE(darkNear(right + pt(32.5) + pt(10), top + pt(1.5)));      // the long stroke's middle
      EXPECT_FALSE(darkNear(right + pt(32.5) + pt(22), top + pt(1.5)));     // ends after 20 mm
      EXPECT_TRUE(darkNear(right - pt(4) + pt(0.75), bottom + pt(6)));      // the short strokes
      EXPECT_TRUE(darkNear(right - pt(4) + pt(0.75), bottom + pt(12)));
      const double upright = c.cutMarks == 2 ? left + pt(1) - 3 : right - pt(1) - 3;
      EXPECT_TRUE(darkNear(upright + 1, top + pt(20.5) + pt(7.5)));         // the thick stroke
      EXPECT_LT(b.at(int(upright + 1), int(top + pt(20.5) + pt(7.5))) + b.at(int(upright + 2), int(top + pt(28))), 128);
      const double lowerTop = top + 90 + 1;
      EXPECT_EQ(darkNear((left + right) / 2, lowerTop + 4), lowerTop > 1100);
    }
  }
  pCutMarks = 0;
}

// ---------------------------------------------------------------------------
// Whole jobs through a CUPS scheduler.

namespace {

// Renders every page of a PDF at dpi; empty when Ghostscript fails.
std::vector<Bitmap> pagesOf(const std::string& pdf, int dpi) {
  const std::string dir = ScratchDir("print_pages");
  std::string log;
  const int rc = RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray",
                             "-r" + std::to_string(dpi), "-sOutputFile=" + dir + "/p%d.png", pdf},
                            &log);
  std::vector<Bitmap> pages;
  if (rc != 0) return pages;
  for (int n = 1;; ++n) {
    Bitmap b;
    if (!ReadPngGray(dir + "/p" + std::to_string(n) + ".png", &b)) break;
    pages.push_back(b);
  }
  return pages;
}

// The 2 x 3 sheet of the job tests: labels of 250 x 200 points, 36 points
// from the left and 72 from the top edge of the paper, gaps of 20 and 10.
void jobSheet() {
  sheet(2, 3, 360, 720, 2500, 2000, 200, 100);
}

struct PrintJobTest : ::testing::Test {
  ConfigHome home{"print_job"};
  void SetUp() override {
    const CupsServer& s = PrivateCups();
    ASSERT_TRUE(s.ok) << s.error;
    std::filesystem::remove(s.outDir + "/qvfile.pdf");
    BuildDocStruct();
    QvNextPrintTarget() = QvPrintTarget{};
  }
  void TearDown() override {
    QvDisposePrintRecord();
    QvSetPrintDialogRunner(nullptr);
  }
  // The queue's output file once the queue has printed every job it was
  // given: it is whole only then.
  static std::string JobFile() {
    EXPECT_TRUE(WaitForCupsQueue(0, kCupsJob)) << "a job is still printing";
    return PrivateCups().outDir + "/qvfile.pdf";
  }
};

}  // namespace

TEST_F(PrintJobTest, SerialRunOnASheetPrintsEveryLabelAtItsPlace) {
  jobSheet();
  serialBarcode("1001", 1);
  pCutMarks = 1;
  iOrient = 0;
  startX = 2;
  startY = 1;
  nLabels = 7;
  iRepeats = 2;
  iCopies = 2;
  workOutPages();
  ASSERT_EQ(nPages, 2);
  QvNextPrintTarget().copies = iCopies;
  CaptureMessages();
  PrintLabels(kPrintToPrinter);
  EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
  const std::string pdf = JobFile();
  ASSERT_TRUE(std::filesystem::exists(pdf));

  // Two copies of two pages, each page's copies together; every label's code at its cell, values
  // repeating twice, the first label at column 2 of row 1.
  const int dpi = 150;
  const std::vector<Bitmap> pages = pagesOf(pdf, dpi);
  ASSERT_EQ(pages.size(), 4u);
  WritePng(pages[0], OutDir() + "/print_job_page1.png");
  WritePng(pages[2], OutDir() + "/print_job_page2.png");
  const std::vector<std::vector<std::pair<int, int>>> cells = {
      {{2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}}, {{1, 1}, {2, 1}}};
  const std::vector<std::string> values = {"1001", "1001", "1002", "1002", "1003", "1003", "1004"};
  const double k = dpi / 72.0;
  for (size_t copy = 0; copy < 2; ++copy) {
    size_t label = 0;
    for (size_t p = 0; p < 2; ++p) {
      const Bitmap& page = pages[p * 2 + copy];
      std::set<std::pair<int, int>> printed;
      for (int col = 1; col <= 2; ++col)
        for (int row = 1; row <= 3; ++row) {
          const Bitmap cell = Crop(page, int((36 + 270 * (col - 1)) * k), int((72 + 210 * (row - 1)) * k),
                                   int(250 * k), int(200 * k));
          const Decoded d = DecodeBitmap(cell, "Code128");
          if (d.ok) {
            printed.insert({col, row});
            const auto at = std::find(cells[p].begin(), cells[p].end(), std::make_pair(col, row));
            ASSERT_NE(at, cells[p].end()) << "a label at " << col << "," << row << " of page " << p + 1;
            EXPECT_EQ(d.text, values[label + size_t(at - cells[p].begin())]) << col << "," << row;
          }
        }
  EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? "" : Messages()[0].text);
      label += cells[p].size();
    }
  }
  // The code stands where the label drawn on its own at the cell's origin
  // has it, the cell measured from the paper's edge.
  {
    World alone(0, 0, 250, 200);
    iRepeat2 = 2;  // no serial step
    PICout2(0, 0, kDrawPrinter);
    const Bitmap ref = toBitmap(alone.w);
    const int yPt = 20 + 15;
    int refFirst = -1;
    for (int x = 0; x < ref.width && refFirst < 0; ++x)
      if (ref.at(x, yPt) < 128) refFirst = x;
    ASSERT_GT(refFirst, 20);
    int first = -1;
    for (int x = int((36 + 270) * k); x < int((36 + 270 + 250) * k) && first < 0; ++x)
      if (pages[0].at(x, int((72 + yPt) * k)) < 128) first = x;
    EXPECT_NEAR(first / k, 36 + 270 + refFirst, 1.0);
  }
  // Cut marks lie outside the block of labels: between the block's edges
  // every dark pixel is inside a label's cell.
  const Bitmap& first = pages[0];
  int outsideLabels = 0, marks = 0;
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x) {
      if (first.at(x, y) >= 128) continue;
      const double px = (x + 0.5) / k, py = (y + 0.5) / k;  // the pixel's centre
      const bool inBlock = px >= 36 && px < 36 + 520 && py >= 72 && py < 72 + 620;
      const bool inLabel = inBlock && std::fmod(px - 36, 270) < 250 && std::fmod(py - 72, 210) < 200;
      if (inBlock && !inLabel) ++outsideLabels;
      if (!inBlock) ++marks;
    }
  EXPECT_EQ(outsideLabels, 0);
  EXPECT_GT(marks, 0);
  // The serial item keeps where the job stopped: the last label had shown
  // 1004 once of its two times, so it did not advance.
  EXPECT_EQ(std::string(QvLabelItem(labelParts[0])->serPos).substr(0, 4), "1004");
}

// Every cell order with more labels than a row or a column holds, over two
// pages: on the first page the start cell comes first and the later rows or
// columns start at their own first cell; the second page starts at the
// sheet's first cell, whatever the start position was.
TEST_F(PrintJobTest, EveryCellOrderStartsLaterRowsColumnsAndPagesAtTheirFirstCell) {
  using Cells = std::set<std::pair<int, int>>;
  struct Case {
    int orient, startX, startY, labels;
    std::vector<Cells> pages;  // (column, row) of each page's labels
  };
  auto column = [](int col, int from, int to) {
    Cells c;
    for (int row = std::min(from, to); row <= std::max(from, to); ++row) c.insert({col, row});
    return c;
  };
  auto join = [](std::initializer_list<Cells> parts) {
    Cells all;
    for (const Cells& p : parts) all.insert(p.begin(), p.end());
    return all;
  };
  auto row = [](int r, int from, int to) {
    Cells c;
    for (int col = from; col <= to; ++col) c.insert({col, r});
    return c;
  };
  const Case cases[] = {
      // Rows: (3, 2), then rows 3 to 8 from column 1; page 2 from (1, 1).
      {0, 3, 2, 26,
       {join({row(2, 3, 3), row(3, 1, 3), row(4, 1, 3), row(5, 1, 3), row(6, 1, 3), row(7, 1, 3), row(8, 1, 3)}),
        join({row(1, 1, 3), row(2, 1, 3), row(3, 1, 1)})}},
      // Columns from the right, each from the bottom: the rightmost up to
      // the start row (the start column counts for nothing), the others up
      // to row 1; page 2 again from the bottom of the rightmost column.
      {1, 1, 2, 25, {join({column(3, 8, 2), column(2, 8, 1), column(1, 8, 1)}), column(3, 8, 7)}},
      // Columns from the start column, each later one from row 1.
      {2, 2, 3, 17, {join({column(2, 3, 8), column(3, 1, 8)}), column(1, 1, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orient);
    sheet(3, 8, 100, 100, 1500, 800, 100, 100);
    fillItem(Rect{0, 0, 80, 150});
    iOrient = c.orient;
    startX = c.startX;
    startY = c.startY;
    nLabels = c.labels;
    nPages = 2;
    iRepeats = 1;
    pCutMarks = 0;
    const std::string pdf = OutDir() + "/print_order_" + std::to_string(c.orient) + ".pdf";
    std::filesystem::remove(pdf);
    QvNextPrintTarget().pdfPath = pdf;
    CaptureMessages();
    ASSERT_EQ(PrintLabels(kPrintToPrinter), 0);
    EXPECT_TRUE(Messages().empty());
    const std::vector<Bitmap> pages = pagesOf(pdf, 72);
    ASSERT_EQ(pages.size(), c.pages.size());
    for (size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(darkCells(pages[p], 3, 8), c.pages[p]) << "page " << p + 1;
  }
}

// A page format whose four margins differ: the printable rectangle is the
// paper less each margin on its own side at every resolution, and a page
// painted over the whole printable rectangle prints exactly there.
TEST_F(PrintJobTest, EachMarginOfThePageFormatStaysOnItsOwnSide) {
  QvPageFormat f;
  f.width = 612;
  f.height = 792;
  f.left = 18;
  f.top = 27;
  f.right = 45;
  f.bottom = 63;
  for (const double dpi : {72.0, 300.0}) {
    SCOPED_TRACE(dpi);
    f.hRes = f.vRes = dpi;
    const double k = dpi / 72;
    const QvDoubleRect page = QvAdjustedPageRect(f), paper = QvAdjustedPaperRect(f);
    EXPECT_DOUBLE_EQ(page.top, 0);
    EXPECT_DOUBLE_EQ(page.left, 0);
    EXPECT_DOUBLE_EQ(page.bottom, (792 - 27 - 63) * k);
    EXPECT_DOUBLE_EQ(page.right, (612 - 18 - 45) * k);
    EXPECT_DOUBLE_EQ(paper.top, -27 * k);
    EXPECT_DOUBLE_EQ(paper.left, -18 * k);
    EXPECT_DOUBLE_EQ(paper.bottom, (792 - 27) * k);
    EXPECT_DOUBLE_EQ(paper.right, (612 - 18) * k);
  }
  f.hRes = f.vRes = 72;

  const std::string pdf = OutDir() + "/print_margins.pdf";
  std::filesystem::remove(pdf);
  QvPrintTarget target;
  target.pdfPath = pdf;
  const int err = QvRunPrintJob("margins", f, target, [&f](GrafPtr) {
    // The format has the job's resolution now: the port's units.
    const QvDoubleRect r = QvAdjustedPageRect(f);
    const Rect whole{0, 0, short(r.bottom), short(r.right)};
    PaintRect(&whole);
  });
  ASSERT_EQ(err, 0) << QvPrintErrorReason();
  const std::vector<Bitmap> pages = pagesOf(pdf, 72);
  ASSERT_EQ(pages.size(), 1u);
  const Bitmap& b = pages[0];
  EXPECT_EQ(b.width, 612);
  EXPECT_EQ(b.height, 792);
  int x0 = b.width, x1 = -1, y0 = b.height, y1 = -1;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (b.at(x, y) < 128) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  EXPECT_EQ(x0, 18);
  EXPECT_EQ(y0, 27);
  EXPECT_EQ(x1 + 1, 612 - 45);
  EXPECT_EQ(y1 + 1, 792 - 63);
}

// A sheet of many rows, longer than its paper: the miniature is cut at its
// box, and the window below the box keeps its grey.
TEST_F(PrintJobTest, PrintWindowMiniatureStaysInsideItsBox) {
  sheet(2, 40, 360, 720, 2500, 2000, 200, 100);
  ShowPrintWin();
  ASSERT_TRUE(PrintWin);
  PrintUpdate();
  const Bitmap b = toBitmap(GetWindowPort(PrintWin));
  const int column = 25 + int(labelBack.leftMargin * 0.02) + 5;  // inside the first column of cells
  EXPECT_GT(b.at(column, 100), 200) << "the paper is drawn in the box";
  for (int y = 283; y < 300; ++y) EXPECT_EQ(b.at(column, y), b.at(4, y)) << "row " << y;
  QvClosePrintWin();
}

// The number fields show their digits in the middle of their boxes, across
// and down, as the window's other boxes show theirs.
TEST_F(PrintJobTest, PrintWindowNumberFieldsShowTheirDigitsCentred) {
  jobSheet();
  ShowPrintWin();
  ASSERT_TRUE(PrintWin);
  PrintUpdate();
  const Bitmap b = toBitmap(GetWindowPort(PrintWin));
  const Rect boxes[] = {{42, 335, 58, 380}, {68, 355, 82, 380}, {93, 335, 107, 380}, {140, 335, 154, 380}};
  for (const Rect& box : boxes) {
    SCOPED_TRACE(box.top);
    int left = box.right, right = -1, top = box.bottom, bottom = -1;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (b.at(x, y) < 128) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, left) << "no digit in the box";
    EXPECT_LE(std::abs((left - box.left) - (box.right - 1 - right)), 2) << "not centred across";
    EXPECT_GT(top, box.top) << "the digit touches the box's top";
    EXPECT_LT(bottom, box.bottom - 1) << "the digit touches the box's foot";
    EXPECT_LE(std::abs((top - box.top) - (box.bottom - 1 - bottom)), 4) << "not in the middle down";
  }
  QvClosePrintWin();
}

// A sheet of too many or too small labels is not offered for printing: its
// miniature alone would draw every label.
TEST_F(PrintJobTest, PrintWindowIsNotOfferedForASheetBeyondTheBound) {
  sheet(1000, 1000, 0, 0, 1, 1, 0, 0);
  CaptureMessages();
  ShowPrintWin();
  EXPECT_FALSE(PrintWin);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 133);
}

TEST_F(PrintJobTest, AMissingOrStoppedQueueIsReportedWithItsReason) {
  jobSheet();
  serialBarcode("1001", 1);
  nLabels = 1;
  nPages = 1;
  CaptureMessages();
  QvNextPrintTarget().queue = "no-such-queue";
  PrintLabels(kPrintToPrinter);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 190);
  EXPECT_NE(Messages()[0].text.find("no-such-queue"), std::string::npos) << Messages()[0].text;

  ASSERT_TRUE(AddCupsQueue("qvstopped"));
  ASSERT_TRUE(StopCupsQueue("qvstopped", "Paper jam in tray 2"));
  CaptureMessages();
  QvNextPrintTarget().queue = "qvstopped";
  PrintLabels(kPrintToPrinter);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 192);
  EXPECT_NE(Messages()[0].text.find("Paper jam in tray 2"), std::string::npos) << Messages()[0].text;
  EXPECT_FALSE(std::filesystem::exists(PrivateCups().outDir + "/qvstopped.pdf"));
  DeleteCupsQueue("qvstopped");
}

TEST_F(PrintJobTest, SavedAsPdfAndThePageFormatFileRewrittenAfterEachJob) {
  jobSheet();
  serialBarcode("2001", 1);
  nLabels = 1;
  nPages = 1;
  const std::string pdf = OutDir() + "/print_saved.pdf";
  std::filesystem::remove(pdf);
  std::filesystem::remove(QvPageFormatPath());
  QvNextPrintTarget().pdfPath = pdf;
  CaptureMessages();
  PrintLabels(kPrintToPrinter);
  EXPECT_TRUE(Messages().empty());
  const std::vector<Bitmap> pages = pagesOf(pdf, 150);
  ASSERT_EQ(pages.size(), 1u);
  const double k = 150 / 72.0;
  const Decoded d = DecodeBitmap(Crop(pages[0], int(36 * k), int(72 * k), int(250 * k), int(200 * k)), "Code128");
  EXPECT_EQ(d.text, "2001");
  // The page format was saved and reads back as the queue's default paper.
  QvPageFormat f;
  ASSERT_TRUE(QvUnflattenPageFormat(ReadFile(QvPageFormatPath()), &f));
  const QvPageFormat def = QvDefaultPageFormat("");
  EXPECT_EQ(f.width, def.width);
  EXPECT_EQ(f.hRes, 72);  // the resolution goes back after the job
}

// Pages 2 to 2 chosen of two pages of a serial code from 1001 ending at
// 1010: page 1 is drawn (its values go on) but not printed, so the job
// printed 1007 to 1010, and the message that its values ran out names those
// (not 1001, the first value drawn).
TEST_F(PrintJobTest, ASerialRangeEndedWithinThePagesChosenNamesTheValuesPrinted) {
  jobSheet();
  serialBarcode("1001", 1);
  std::snprintf(QvLabelItem(labelParts[0])->serEnd, sizeof QvLabelItem(labelParts[0])->serEnd, "1010");
  iOrient = 0;
  startX = startY = 1;
  nLabels = 12;
  iRepeats = 1;
  workOutPages();
  ASSERT_EQ(nPages, 2);
  const std::string pdf = OutDir() + "/print_range_values.pdf";
  std::filesystem::remove(pdf);
  QvNextPrintTarget().pdfPath = pdf;
  QvNextPrintTarget().firstPage = QvNextPrintTarget().lastPage = 2;
  CaptureMessages();
  PrintLabels(kPrintToPrinter);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 202);
  EXPECT_NE(Messages()[0].text.find("(1007 to 1010)"), std::string::npos) << Messages()[0].text;
  // The page printed holds those values, row by row, and no more.
  const std::vector<Bitmap> pages = pagesOf(pdf, 150);
  ASSERT_EQ(pages.size(), 1u);
  const double k = 150 / 72.0;
  for (int n = 0; n < 6; ++n) {
    const int col = n % 2, row = n / 2;
    const Decoded d = DecodeBitmap(
        Crop(pages[0], int((36 + 270 * col) * k), int((72 + 210 * row) * k), int(250 * k), int(200 * k)), "Code128");
    EXPECT_EQ(d.text, n < 4 ? std::to_string(1007 + n) : "") << "label " << n + 1;
  }
}

namespace {

// The text of each page of a PDF (pdftotext), without its blanks and line
// ends.
std::vector<std::string> pageTexts(const std::string& pdf) {
  std::vector<std::string> texts;
  for (int p = 1; p <= PageCount(pdf); ++p) {
    std::string out, err;
    EXPECT_EQ(RunCapture({"pdftotext", "-f", std::to_string(p), "-l", std::to_string(p), pdf, "-"}, &out, &err), 0)
        << err;
    std::string text;
    for (const char c : out)
      if (!std::isspace(static_cast<unsigned char>(c))) text += c;
    texts.push_back(text);
  }
  return texts;
}

// A job of labels labels of a Code 128 serial code from 1001 on the sheet of
// the job tests (six a page), as the print window works it out, to the
// target given; the print dialog answers it.
void serialJob(int labels, const QvPrintTarget& target) {
  jobSheet();
  serialBarcode("1001", 1);
  iOrient = 0;
  startX = startY = 1;
  iRepeats = 1;
  nLabels = labels;
  workOutPages();
  QvNextPrintTarget() = target;
}

// The names in a folder.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A job saved as a PDF is the job the queue prints: every copy of every page
// chosen, each page's copies in a row (the job asks the queue for its copies
// and nothing more, which the queue makes of each page in turn), read page
// by page from what the queue printed and from the file.
TEST_F(PrintJobTest, ASavedJobHoldsEveryCopyOfEveryPageChosenInTheOrderTheQueuePrintsThem) {
  const auto values = [](int first, int count) {
    std::string text;
    for (int v = first; v < first + count; ++v) text += std::to_string(v);
    return text;
  };
  const std::string first = values(1001, 6), second = values(1007, 6);
  const struct {
    int labels, copies, firstPage, lastPage;  // the last page 0: to the end
    std::vector<std::string> pages;
  } cases[] = {
      {2, 2, 1, 0, {values(1001, 2), values(1001, 2)}},
      {20, 2, 2, 2, {second, second}},
      {12, 3, 1, 0, {first, first, first, second, second, second}},
      {12, 1, 1, 0, {first, second}},
  };
  const std::string saved = OutDir() + "/print_copies.pdf";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.labels) + " labels, " + std::to_string(c.copies) + " copies, pages " +
                 std::to_string(c.firstPage) + " to " + std::to_string(c.lastPage));
    QvPrintTarget target;
    target.copies = c.copies;
    target.firstPage = c.firstPage;
    target.lastPage = c.lastPage;
    std::filesystem::remove(PrivateCups().outDir + "/qvfile.pdf");
    serialJob(c.labels, target);
    CaptureMessages();
    ASSERT_EQ(PrintLabels(kPrintToPrinter), 0);
    const std::vector<std::string> printed = pageTexts(JobFile());
    EXPECT_EQ(printed, c.pages);

    std::filesystem::remove(saved);
    target.pdfPath = saved;
    serialJob(c.labels, target);
    ASSERT_EQ(PrintLabels(kPrintToPrinter), 0);
    EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
    EXPECT_EQ(pageTexts(saved), printed);
  }
}

// A job stopped by Command-period, between pages or once drawn, or one that
// cannot go where it is sent (the queue refusing jobs from the middle of the
// job on; the disk full under the file, or under the job's temporary file)
// ends there: nothing reaches the queue, no file is saved, nothing of the
// job stays in the temporary folder or beside the file, and its serial
// values are not used up. Command-period says nothing; the others say why.
namespace {
int sAsked = 0, sActAt = 0;
void (*sAct)() = nullptr;
bool askedOnEveryLabel(const char*, char* text, const char*, const char*) {
  if (++sAsked == sActAt && sAct) sAct();
  std::snprintf(text, 256, "L%d", sAsked);
  return true;
}
}  // namespace

TEST_F(PrintJobTest, AJobStoppedOrNotWrittenLeavesNothingBehind) {
  const std::string tmp = ScratchDir("print_job_tmp"), folder = ScratchDir("print_job_stopped");
  const EnvironmentGuard environment({"TMPDIR"});
  setenv("TMPDIR", tmp.c_str(), 1);
  const std::string queueOut = PrivateCups().outDir + "/qvfile.pdf";
  void (*commandPeriod)() = [] { QvPostKey('.', 0, cmdKey); };
  void (*refuse)() = [] { ASSERT_TRUE(RejectCupsJobs("qvfile", "Out of paper")); };
  const struct {
    const char* name;
    bool toFile;
    int labels;
    int actAt;  // the label asked for when it happens
    void (*act)();
    long fileLimit;  // bytes a file may grow to; 0: no limit
    int message;     // 0: none
    std::string reason;
  } cases[] = {
      {"Command-period on page 1 to the queue", false, 24, 3, commandPeriod, 0, 0, ""},
      {"Command-period on page 1 to a file", true, 24, 3, commandPeriod, 0, 0, ""},
      {"Command-period on the last label to the queue", false, 24, 24, commandPeriod, 0, 0, ""},
      {"Command-period on the last label to a file", true, 24, 24, commandPeriod, 0, 0, ""},
      {"the queue refusing jobs from page 2 on", false, 24, 7, refuse, 0, 193, "qvfile"},
      {"a full disk under the file", true, 120, 0, nullptr, 16000, 194, folder + "/stopped.pdf: the disk is full"},
      {"a full disk under the temporary file", false, 120, 0, nullptr, 16000, 211,
       "a temporary file in " + tmp + ": the disk is full"},
  };
  QvSetLaunchedWithArguments(false);
  QvSetPrintPrompt(askedOnEveryLabel);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(queueOut);
    const int jobs = CupsQueueJobs();
    const std::string pageLog = CupsPageLog();
    QvPrintTarget target;
    if (c.toFile) target.pdfPath = folder + "/stopped.pdf";
    serialJob(c.labels, target);
    ASSERT_EQ(nPages, c.labels / 6);
    // Every label asks for its lot number.
    ASSERT_EQ(addLabelItem(), 0);
    const int asked = labelBack.topItem;
    getItemData(asked);
    std::snprintf(textQuest, sizeof textQuest, "Lot number?");
    SetCodeText("L0");
    setItemData(asked, 4);
    textQuest[0] = 0;
    LabelItem& lot = *QvLabelItem(labelParts[asked]);
    lot.iteTyp = kItemText;
    lot.itRect = Rect{100, 20, 116, 230};
    lot.humanBits = int16_t((lot.humanBits & 1) | (3 << 1));
    lot.flushBits = int16_t((lot.flushBits & 0x7F) | (1 << 7));
    lot.layerBits = int16_t((lot.layerBits & 0x7F) | (1 << 7));
    sAsked = 0;
    sActAt = c.actAt;
    sAct = c.act;
    CaptureMessages();
    int err = noErr;
    if (c.fileLimit > 0) WithFileSizeLimit(c.fileLimit, [&] { err = PrintLabels(kPrintToPrinter); });
    else err = PrintLabels(kPrintToPrinter);
    StopCupsQueue("qvfile", "");  // taking jobs again
    EXPECT_NE(err, noErr);
    if (c.message == 0) {
      EXPECT_EQ(err, kPrintCancelled);
      EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
    } else {
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0].number, c.message);
      EXPECT_NE(Messages()[0].text.find(c.reason), std::string::npos) << Messages()[0].text;
    }
    // Stopped at once: at the end of the page that was stopped, or once
    // drawn, and after the page the disk filled on, well before the job's
    // end.
    if (c.fileLimit > 0) {
      EXPECT_LT(sAsked, c.labels / 2);
    } else {
      EXPECT_EQ(sAsked, c.act == commandPeriod && c.actAt < c.labels ? 6 : c.labels);
    }
    EXPECT_TRUE(WaitForCupsQueue(0, kCupsJob));
    EXPECT_EQ(CupsQueueJobs(), jobs);
    EXPECT_EQ(CupsPageLog(), pageLog);
    EXPECT_FALSE(std::filesystem::exists(queueOut));
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{});
    EXPECT_EQ(namesIn(tmp), std::vector<std::string>{});
    EXPECT_EQ(std::string(QvLabelItem(labelParts[0])->serPos), "1001\v\v");
    EXPECT_EQ(std::string(QvLabelItem(labelParts[0])->chMainCode), "1001\v\v");
  }
  QvSetPrintPrompt(nullptr);
}

// A page larger than a PDF page can be (on a paper that holds it, as a
// banner printer's roll a queue offers would) is refused before the job: no
// PDF is written.
TEST_F(PrintJobTest, APageLargerThanAPdfPageIsRefusedBeforeTheJob) {
  sheet(1, 1, 0, 0, 150000, 1440, 0, 0);  // a label 15,000 points wide
  labelBack.sheetWidth = 150000;
  labelBack.sheetHeight = 1440;
  shapeItem(kItemRectFilled, Rect{10, 10, 100, 100}, 1);
  nLabels = 1;
  nPages = 1;
  const std::string pdf = OutDir() + "/print_too_large.pdf";
  std::filesystem::remove(pdf);
  // The paper chosen in the print dialog.
  QvPageFormat paper;
  paper.width = 20000;
  paper.height = 1000;
  PrintRecord->pageFormat = new QvPageFormat(paper);
  PrintRecord->printSettings = new QvPrintTarget{};
  PrintRecord->printSettings->pdfPath = pdf;
  CaptureMessages();
  EXPECT_EQ(doPrinting(nullptr, kPrintToPrinter), kPrintPageTooLarge);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 96);
  EXPECT_NE(Messages()[0].text.find("(a page of 15000 x 144 points)"), std::string::npos) << Messages()[0].text;
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintJobTest, ADamagedPageFormatFileIsReplacedByTheDefault) {
  std::filesystem::create_directories(home.prefs());
  for (const std::string& bytes : {std::string("QVPF"), std::string(134, '\xff')}) {
    {
      std::ofstream out(QvPageFormatPath(), std::ios::binary);
      out << bytes;
    }
    CaptureMessages();
    BuildDocStruct();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].number, 191);
    QvPageFormat f;
    EXPECT_TRUE(QvUnflattenPageFormat(ReadFile(QvPageFormatPath()), &f));
    ASSERT_TRUE(PrintRecord->flatPageFormat);
  }
}

// ---------------------------------------------------------------------------
// The print window.

// The print window's count fields take any count a print takes, up to
// 2,147,483,647 (a digit that would go past it is not taken), and the
// print dialog then offers every page of the job, past what a short holds.
TEST_F(PrintJobTest, ThePrintWindowTakesEveryCountAPrintTakes) {
  jobSheet();
  serialBarcode("3001", 1);
  ShowPrintWin();
  ASSERT_TRUE(PrintWin);
  struct Row {
    int field;  // 1 labels, 2 pages, 3 copies, 4 repeats
    const char* typed;
    int value;
  };
  const Row rows[] = {
      {1, "1000", 1000},       {1, "2147483647", 2147483647}, {1, "21474836479", 2147483647},
      {1, "2147483648", 214748364}, {2, "40000", 40000},     {3, "1234", 1234},
      {4, "99999", 99999},
  };
  const int* const values[] = {nullptr, &nLabels, &nPages, &iCopies, &iRepeats};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.field) + ": " + row.typed);
    for (int tabs = 0; curLocalTE != row.field && tabs < 4; ++tabs) ProcessCharsPrint(9);
    ASSERT_EQ(curLocalTE, row.field);
    ProcessCharsPrint(9);  // away and back: the field's whole text selected
    while (curLocalTE != row.field) ProcessCharsPrint(9);
    for (const char* c = row.typed; *c; ++c) ProcessCharsPrint(*c);
    EXPECT_EQ(*values[row.field], row.value);
  }
  // 40,000 pages of 6 labels: the dialog offers them all.
  nLabels = 0;
  iCopies = 1;
  iRepeats = 1;
  static int offered = 0;
  offered = 0;
  QvSetPrintDialogRunner([](QvPrintDialog* d) {
    offered = d->pages();
    d->Cancel();
  });
  ProcessCharsPrint(kReturnChar);
  QvSetPrintDialogRunner(nullptr);
  EXPECT_EQ(offered, 40000);
  if (PrintWin) ProcessCharsPrint(kEscapeChar);
}

TEST_F(PrintJobTest, PrintWindowChoosesTheStartOnTheMiniatureAndPrintsFromThere) {
  jobSheet();
  serialBarcode("3001", 1);
  ShowPrintWin();
  ASSERT_TRUE(PrintWin);
  EXPECT_EQ(curLocalTE, 2);  // the pages field has the focus
  // Typed: 2 labels instead of pages; the click picks column 2, row 2.
  ProcessCharsPrint(9);  // Tab: to the copies field
  EXPECT_EQ(curLocalTE, 3);
  ProcessCharsPrint(9);
  ProcessCharsPrint(9);  // round to the labels field
  EXPECT_EQ(curLocalTE, 1);
  ProcessCharsPrint('2');
  EXPECT_EQ(nLabels, 2);
  const int pitchX = labelBack.labelWidth / 50 + labelBack.hGap / 50;
  const int pitchY = labelBack.labelHeight / 50 + labelBack.vGap / 50;
  PrintClick(Point{short(45 + pitchY + 3), short(25 + pitchX + 3)});
  EXPECT_EQ(startX, 2);
  EXPECT_EQ(startY, 2);
  PrintClick(Point{2, 2});  // left of and above the first cell
  EXPECT_EQ(startX, 1);
  EXPECT_EQ(startY, 1);
  PrintClick(Point{279, 299});  // beyond the last cell
  EXPECT_EQ(startX, 2);
  EXPECT_EQ(startY, 3);
  PrintClick(Point{short(45 + pitchY + 3), short(25 + pitchX + 3)});
  PrintUpdate();
  const std::string docs = OutDir() + "/print-window.png";  // the window as drawn
  ASSERT_TRUE(QvSaveWindowPNG(PrintWin, docs.c_str()));
  // The start cell is shown inverted, the others white.
  {
    GrafPtr port = GetWindowPort(PrintWin);
    const Bitmap b = toBitmap(port);
    const int dx = int((labelBack.leftMargin * 0.1 + (labelBack.labelWidth * 0.1 + labelBack.hGap * 0.1)) * 0.2);
    const int dy = int((labelBack.topMargin * 0.1 + (labelBack.labelHeight * 0.1 + labelBack.vGap / 10)) / 5);
    EXPECT_LT(b.at(25 + dx + 5, 45 + dy + 5), 128);  // column 2, row 2
    EXPECT_GT(b.at(25 + dx + 5, 45 + 5 + int(labelBack.topMargin * 0.02)), 200);  // column 2, row 1
  }
  // Return prints: two labels from column 2 of row 2.
  const std::string pdf = OutDir() + "/print_window.pdf";
  std::filesystem::remove(pdf);
  QvNextPrintTarget().pdfPath = pdf;
  CaptureMessages();
  ProcessCharsPrint(13);
  EXPECT_FALSE(PrintWin);
  EXPECT_TRUE(Messages().empty());
  const std::vector<Bitmap> pages = pagesOf(pdf, 150);
  ASSERT_EQ(pages.size(), 1u);
  const double k = 150 / 72.0;
  const std::pair<int, int> want[] = {{2, 2}, {1, 3}};
  const char* values[] = {"3001", "3002"};
  for (int n = 0; n < 2; ++n) {
    const auto [col, row] = want[n];
    const Decoded d = DecodeBitmap(
        Crop(pages[0], int((36 + 270 * (col - 1)) * k), int((72 + 210 * (row - 1)) * k), int(250 * k), int(200 * k)),
        "Code128");
    EXPECT_EQ(d.text, values[n]) << col << "," << row;
  }
  // The options were stored.
  EXPECT_TRUE(std::filesystem::exists(home.prefs() + "Print.def"));
}

// ---------------------------------------------------------------------------
// The print dialog.

namespace {

std::string sMediaWanted;
bool sCancel = false;

void chooseMedia(QvPrintDialog* d) {
  if (sCancel) {
    d->Cancel();
    return;
  }
  const auto& m = d->media();
  const auto at = std::find(m.begin(), m.end(), sMediaWanted);
  if (at != m.end()) d->SelectMedia(int(at - m.begin()));
  d->SetCopies(1);
  d->Confirm();
}

}  // namespace

TEST(PrintDialogNames, MediaShowByTheNamesPeopleKnow) {
  const struct {
    const char* media;
    const char* localized;  // what CUPS gave, if anything
    const char* shown;
  } cases[] = {
      {"iso_a4_210x297mm", "A4", "A4"},
      {"iso_a4_210x297mm", "iso_a4_210x297mm", "A4"},  // no catalogue for the locale
      {"na_letter_8.5x11in", nullptr, "US Letter"},
      {"iso_c5_162x229mm", nullptr, "C5"},
      {"jis_b5_182x257mm", nullptr, "B5"},
      {"na_executive_7.25x10.5in", nullptr, "Executive"},
      {"na_index-4x6_4x6in", nullptr, "Index 4x6"},
      {"iso_a5_148x210mm", "A5 Ausweis", "A5 Ausweis"},  // CUPS's word stands
      {"custom", nullptr, "custom"},
  };
  for (const auto& c : cases) EXPECT_EQ(QvMediaNameForPeople(c.media, c.localized), c.shown) << c.media;
}

// A queue may name a paper twice (a driverless printer lists A4 under its
// ISO name and under one of its own, with its own word "A4" for both): the
// dialog offers it once. A paper of another size that goes by the same name
// is told apart by its size.
TEST(PrintDialogNames, APaperTheQueueNamesTwiceIsOfferedOnce) {
  QvDestination d;
  d.name = "printer";
  const struct {
    const char* media;
    const char* name;
    QvPaperSize size;
  } listed[] = {
      {"iso_a4_210x297mm", "A4", {595.3, 841.9}},
      {"iso_a5_148x210mm", "A5", {419.5, 595.3}},
      {"om_a4-plain_210x297mm", "A4", {595.3, 841.9}},
      {"om_a4-wide_215x297mm", "A4", {609.4, 841.9}},
  };
  for (const auto& m : listed) {
    d.media.push_back(m.media);
    d.mediaNames.push_back(m.name);
    d.sizes.push_back(m.size);
  }
  QvNameMediaOnce(&d);
  EXPECT_EQ(d.media, (std::vector<std::string>{"iso_a4_210x297mm", "iso_a5_148x210mm", "om_a4-wide_215x297mm"}));
  EXPECT_EQ(d.mediaNames, (std::vector<std::string>{"A4", "A5", "A4 (215 x 297 mm)"}));
  EXPECT_EQ(d.sizes.size(), d.media.size());
}

TEST_F(PrintJobTest, PrintDialogListsTheQueuesWithTheirMediaAndThePaperChosenIsPrinted) {
  QvPrintDialog dialog{QvPrintTarget{}};
  const auto& dests = dialog.destinations();
  const auto queue = std::find_if(dests.begin(), dests.end(), [](const QvDestination& d) { return d.name == "qvfile"; });
  ASSERT_NE(queue, dests.end());
  EXPECT_TRUE(queue->isDefault);
  EXPECT_EQ(dialog.destination(), int(queue - dests.begin()));  // the default queue comes chosen
  ASSERT_GT(dialog.media().size(), 1u);
  EXPECT_EQ(dialog.media()[size_t(dialog.mediaIndex())], queue->defaultMedia);
  // The list shows the media by the names CUPS gives people, not by their
  // media names.
  ASSERT_EQ(dialog.mediaNames().size(), dialog.media().size());
  for (size_t i = 0; i < dialog.media().size(); ++i) {
    if (dialog.media()[i] == "iso_a4_210x297mm") {
      EXPECT_EQ(dialog.mediaNames()[i], "A4");
    }
    if (dialog.media()[i] == "na_letter_8.5x11in") {
      EXPECT_EQ(dialog.mediaNames()[i], "US Letter");
    }
  }
  // The last row saves a PDF, on one of the usual papers; without a sheet
  // size none is chosen (the page format stays).
  dialog.SelectDestination(int(dests.size()));
  EXPECT_EQ(dialog.media().size(), QvPdfPapers().size());
  EXPECT_EQ(dialog.mediaNames()[1], "A4");
  EXPECT_EQ(dialog.mediaIndex(), -1);
  ASSERT_TRUE(dialog.Confirm(OutDir() + "/x.pdf"));
  EXPECT_EQ(dialog.result().pdfPath, OutDir() + "/x.pdf");
  EXPECT_EQ(dialog.chosenMedia(), "");
  // A sheet's own paper comes chosen, either way up, in both rows; a sheet
  // of no usual size gets the smallest paper that holds it.
  struct Case {
    QvPaperSize sheet;
    const char* media;
    bool exact;  // the queue has a paper of the size
  };
  for (const Case& c : {Case{{595.3, 841.9}, "iso_a4_210x297mm", true}, Case{{792, 612}, "na_letter_8.5x11in", true},
                        Case{{600, 900}, "na_legal_8.5x14in", false}}) {
    QvPrintDialog sized{QvPrintTarget{}, c.sheet};
    if (c.exact) {
      EXPECT_EQ(sized.media()[size_t(sized.mediaIndex())], c.media) << c.sheet.width;
    }
    sized.SelectDestination(int(sized.destinations().size()));
    EXPECT_EQ(sized.media()[size_t(sized.mediaIndex())], c.media) << c.sheet.width;
  }

  // A paper other than the default, chosen in the dialog, is the page of the job.
  const std::vector<std::string>& media = queue->media;
  const auto a5 = std::find_if(media.begin(), media.end(), [](const std::string& m) { return m.find("a5") != std::string::npos; });
  ASSERT_NE(a5, media.end());
  sMediaWanted = *a5;
  sCancel = false;
  QvSetPrintDialogRunner(chooseMedia);
  jobSheet();
  labelBack.across = 1;  // a label the A5 paper holds
  labelBack.down = 1;
  serialBarcode("4001", 1);
  nLabels = 1;
  nPages = 1;
  CaptureMessages();
  EXPECT_EQ(PrintLabels(kPrintToPrinter), 0);
  EXPECT_TRUE(Messages().empty());
  const std::vector<Bitmap> pages = pagesOf(JobFile(), 72);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0].width, 420, 2);  // A5: 148 x 210 mm
  EXPECT_NEAR(pages[0].height, 595, 2);

  // Cancel prints nothing and says nothing.
  std::filesystem::remove(PrivateCups().outDir + "/qvfile.pdf");
  sCancel = true;
  CaptureMessages();
  EXPECT_EQ(PrintLabels(kPrintToPrinter), kPrintCancelled);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(std::filesystem::exists(PrivateCups().outDir + "/qvfile.pdf"));
}

// A number typed into the print dialog's fields with more digits than the
// field's largest value has is not read past what an int holds (atoi
// wrapped 4294967298 to 2 copies): the digits beyond that length are
// refused as typed, and what stands is clamped to the field's range.
TEST_F(PrintJobTest, AnOverlongNumberTypedIntoThePrintDialogIsNeitherWrappedNorTakenWhole) {
  const struct {
    int tabs;  // from Copies, which has the focus with its text selected
    const char* typed;
    int copies, first, last;
  } cases[] = {
      {0, "4294967298", 4294, 1, 12},  // 2^32 + 2: "4294", of at most 9999
      {1, "2147483648", 1, 12, 12},    // 2^31: From "21", past the job's 12 pages
      {2, "4294967297", 1, 1, 12},     // 2^32 + 1: To "42"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    QvPrintDialog dialog{QvPrintTarget{}, QvPaperSize{595.3, 841.9}, 12};
    for (int k = 0; k < c.tabs; ++k) QvPostKey('\t', 0x30, 0);
    for (const char* p = c.typed; *p; ++p) QvPostKey(static_cast<unsigned char>(*p), 0, 0);
    QvPostKey(kReturnChar, 0x24, 0);
    QvRunPrintDialogWindow(&dialog);
    ASSERT_TRUE(dialog.done());
    ASSERT_FALSE(dialog.cancelled());
    EXPECT_EQ(dialog.result().queue, "qvfile");
    EXPECT_EQ(dialog.result().copies, c.copies);
    EXPECT_EQ(dialog.result().firstPage, c.first);
    EXPECT_EQ(dialog.result().lastPage, c.last);
  }
}

// Every paper the queue lists becomes a page format of the size listed, the
// custom sizes of the PDF printer included (libcups, asked by name, gives the
// first custom size for each of them).
TEST_F(PrintJobTest, EveryPaperOfTheQueueBecomesAPageFormatOfItsOwnSize) {
  const std::vector<QvDestination> dests = QvListDestinations();
  const auto queue = std::find_if(dests.begin(), dests.end(), [](const QvDestination& d) { return d.name == "qvfile"; });
  ASSERT_NE(queue, dests.end());
  ASSERT_EQ(queue->media.size(), queue->sizes.size());
  int customs = 0;
  for (size_t i = 0; i < queue->media.size(); ++i) {
    SCOPED_TRACE(queue->media[i]);
    customs += queue->media[i].rfind("custom_", 0) == 0;
    QvPageFormat f;
    ASSERT_TRUE(QvPageFormatForMedia("qvfile", queue->media[i], &f));
    EXPECT_EQ(std::string(f.media), queue->media[i]);
    EXPECT_NEAR(f.width, queue->sizes[i].width, 0.01);
    EXPECT_NEAR(f.height, queue->sizes[i].height, 0.01);
  }
  EXPECT_GT(customs, 1);
}

// ---------------------------------------------------------------------------
// The second print loop.

namespace {

void confirmAsIs(QvPrintDialog* d) { d->Confirm(); }

}  // namespace

TEST_F(PrintJobTest, SecondPrintLoopPrintsOnePageOfTextAsItsOwnJob) {
  QvSetPrintDialogRunner(confirmAsIs);
  CaptureMessages();
  PrintLabelsee(0);
  EXPECT_TRUE(Messages().empty());
  // The scheduler knows the job by its name.
  const std::string pdf = JobFile();
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "qvfile", 0, CUPS_WHICHJOBS_COMPLETED);
  bool named = false;
  for (int i = 0; i < n; ++i) named = named || std::string(jobs[i].title) == "Tralvinex Quorvel";
  cupsFreeJobs(n, jobs);
  EXPECT_TRUE(named);
  const std::vector<Bitmap> pages = pagesOf(pdf, 72);
  ASSERT_EQ(pages.size(), 1u);
  WritePng(pages[0], OutDir() + "/print_second_loop.png");
  // The text stands on the line 72 points from the top, from 72 points in.
  const QvPageFormat f = QvDefaultPageFormat("");
  const Bitmap text = Crop(pages[0], int(72 + f.left), int(58 + f.top), 130, 18);
  size_t dark = 0;
  for (uint8_t p : text.px) dark += p < 192;
  EXPECT_GT(dark, 100u) << f.left << " " << f.top;
  const Bitmap above = Crop(pages[0], 0, 0, pages[0].width, int(50 + f.top));
  EXPECT_EQ(std::count_if(above.px.begin(), above.px.end(), [](uint8_t p) { return p < 192; }), 0);

  // The text is set in Helvetica 12 (font number 21): its ink is as wide as
  // Ghostscript sets the same text in Helvetica, not in Times.
  auto setWidth = [](const char* font) {
    std::string out;
    EXPECT_EQ(RunProgram({"gs", "-q", "-dSAFER", "-dNODISPLAY", "-dBATCH", "-c",
                          std::string("/") + font + " findfont 12 scalefont setfont (some QuickDraw text) stringwidth pop = quit"},
                         &out),
              0)
        << out;
    return std::atof(out.c_str());
  };
  const double helvetica = setWidth("Helvetica"), times = setWidth("Times-Roman");
  ASSERT_GT(std::abs(helvetica - times), 5.0);
  const int fine = 288;
  const std::vector<Bitmap> finePages = pagesOf(PrivateCups().outDir + "/qvfile.pdf", fine);
  ASSERT_EQ(finePages.size(), 1u);
  const Bitmap line = Crop(finePages[0], 0, int((58 + f.top) * 4), finePages[0].width, 18 * 4);
  WritePng(line, OutDir() + "/print_second_loop_line.png");
  int first = -1, last = -1;
  for (int x = 0; x < line.width; ++x)
    for (int y = 0; y < line.height; ++y)
      if (line.at(x, y) < 128) {
        if (first < 0) first = x;
        last = x;
      }
  ASSERT_GE(first, 0);
  const double inked = (last - first + 1) * 72.0 / fine;
  EXPECT_NEAR(inked, helvetica, 2.5) << "Times would be " << times;

  // The page format's account, drawn into a port.
  World info(0, 0, 400, 250);
  doDrawPrintInfo();
  size_t ink = 0;
  for (uint8_t p : toBitmap(info.w).px) ink += p < 128;
  EXPECT_GT(ink, 1000u);
}

TEST_F(PrintJobTest, ForTheIndigoPressTheJobFilesComeFirstAndOneLabelPrints) {
  jobSheet();
  serialBarcode("5001", 1);
  LabelItem* it = QvLabelItem(labelParts[0]);
  it->humanBits = int16_t(it->humanBits & 1);  // a fixed code: the press prints only the variable ones
  proMode = 0;
  tool = kOutEps;
  purePost = kPostEps;
  ill = kIllIndigo;
  const std::string dir = ScratchDir("print_indigo");
  const std::string path = dir + "/press";
  globFilS[0] = static_cast<unsigned char>(path.size());
  std::memcpy(globFilS + 1, path.data(), path.size() + 1);
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  HGetVol(nullptr, &cVolRef, &cDirID);
  nLabels = 6;
  nPages = 1;
  CaptureMessages();
  const int err = PrintLabels(kPrintToPrinter);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(std::filesystem::exists(dir + "/press.jb"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/press_F1_6.pg"));
  // One label is printed, at the first cell.
  const std::vector<Bitmap> pages = pagesOf(JobFile(), 150);
  ASSERT_EQ(pages.size(), 1u);
  const double k = 150 / 72.0;
  int codes = 0;
  for (int col = 0; col < 2; ++col)
    for (int row = 0; row < 3; ++row)
      codes += DecodeBitmap(Crop(pages[0], int((36 + 270 * col) * k), int((72 + 210 * row) * k), int(250 * k),
                                 int(200 * k)),
                            "Code128")
                   .ok;
  EXPECT_EQ(codes, 1);
}

// For the press a label with variable items (a serial code, a serial text
// and a merge text) prints: the press files of each are written beside the
// job and page files, and the job's own PDF with the label's fixed code; a
// text item is a text, not a code its stored code type would refuse.
TEST_F(PrintJobTest, ForTheIndigoPressVariableItemsWriteTheirFilesAndTheLabelPrints) {
  jobSheet();
  serialBarcode("5001", 1);
  serialBarcode("7001", 1);
  LabelItem* fixed = QvLabelItem(labelParts[1]);
  fixed->humanBits = int16_t(fixed->humanBits & 1);
  fixed->itRect = Rect{100, 20, 0, 0};
  ASSERT_EQ(addLabelItem(), 0);
  const int text = labelBack.topItem;
  code = kCodeEAN13;  // the code settings a text item is stored with, not its own
  variation1 = 0;
  SetPascal(fontBelow, "Helvetica");
  customTeSize = 12;
  SetCodeText("0001");
  setItemData(text, 4);
  LabelItem* it = QvLabelItem(labelParts[text]);
  it->iteTyp = kItemText;
  it->itRect = Rect{170, 20, 190, 200};
  it->humanBits = int16_t((it->humanBits & 1) | (1 << 1));  // serial
  it->len1 = 4;
  std::memcpy(it->chMainCode, "0001\v\v", 7);
  std::memcpy(it->serPos, "0001\v\v", 7);
  std::snprintf(it->serEnd, sizeof it->serEnd, "9999");
  std::snprintf(it->incAmount, sizeof it->incAmount, "0001");
  ASSERT_EQ(addLabelItem(), 0);
  const int merged = labelBack.topItem;
  setItemData(merged, 4);
  it = QvLabelItem(labelParts[merged]);
  it->iteTyp = kItemText;
  it->itRect = Rect{5, 20, 18, 200};
  it->humanBits = int16_t((it->humanBits & 1) | (2 << 1));  // from the import file
  std::snprintf(it->serPos, sizeof it->serPos, "\x05<<1>>");
  const std::string dir = ScratchDir("print_indigo_variable");
  ASSERT_TRUE(WriteFile(dir + "/records.csv", "Alpha\rBeta\rGamma\r"));
  SetPascal(impoFile, dir + "/records.csv");
  tool = kOutEps;
  purePost = kPostEps;
  ill = kIllIndigo;
  SetPascal(globFilS, dir + "/press");
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  HGetVol(nullptr, &cVolRef, &cDirID);
  iRefNum = cVolRef;  // the press's variable files go beside the import file
  iDirID = cDirID;
  nLabels = 6;
  nPages = 1;
  QvSetPrintPrompt(nullptr);  // nobody is asked where the records start: from the first
  CaptureMessages();
  const int err = PrintLabels(kPrintToPrinter);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(err, 0) << QvPrintErrorReason();
  for (const auto& m : Messages()) ADD_FAILURE() << "message " << m.number << ": " << m.text;
  EXPECT_TRUE(std::filesystem::exists(dir + "/press.jb"));
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE("position " + std::to_string(n));
    EXPECT_TRUE(std::filesystem::exists(dir + "/press_F1_" + std::to_string(n) + ".pg"));
    for (const int item : {0, text, merged}) {
      const std::string file = ReadFile(dir + "/press_va_" + std::to_string(n) + "_" + std::to_string(item) + ".ps");
      ASSERT_GT(file.size(), 6u) << item;
      EXPECT_EQ(file.substr(file.size() - 6), "%%EOF\r") << item;
    }
    const std::string words = ReadFile(dir + "/press_va_" + std::to_string(n) + "_" + std::to_string(text) + ".ps");
    // Each position's text is the serial value that label gets.
    char value[8];
    std::snprintf(value, sizeof value, "(%04d)", n);
    EXPECT_NE(words.find(value), std::string::npos) << value;
  }
  // The job itself: one label with its fixed code (the press prints the others).
  const std::vector<Bitmap> pages = pagesOf(JobFile(), 150);
  ASSERT_EQ(pages.size(), 1u);
  const double k = 150 / 72.0;
  EXPECT_EQ(DecodeBitmap(Crop(pages[0], int(36 * k), int(72 * k), int(250 * k), int(200 * k)), "Code128").text, "7001");
}

// The sheet fixture, printed: every code of every label decodes at its
// place (its frame is drawn, not laid over the codes).
TEST_F(PrintJobTest, SheetFilePrintsEveryCodeOfEveryLabel) {
  std::string why;
  const std::string bytes = ReadFile(SheetFixturePath());
  ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
  nLabels = 6;
  nPages = 1;
  startX = startY = 1;
  iRepeats = 1;
  iOrient = 0;
  pCutMarks = 0;
  const std::string pdf = OutDir() + "/print_sheet_fixture.pdf";
  std::filesystem::remove(pdf);
  QvNextPrintTarget().pdfPath = pdf;
  CaptureMessages();
  EXPECT_EQ(PrintLabels(kPrintToPrinter), 0);
  EXPECT_TRUE(Messages().empty());
  const int dpi = 300;
  const std::vector<Bitmap> pages = pagesOf(pdf, dpi);
  ASSERT_EQ(pages.size(), 1u);
  WritePng(pages[0], OutDir() + "/print_sheet_fixture.png");
  ExpectSheetCodesDecode(pages[0], dpi, labelBack);
}

// ---------------------------------------------------------------------------
// Forms printing.

// The comments are recorded as a PostScript device would read them: copypage
// as one line of PostScript between PostScriptBegin and PostScriptEnd.
TEST(FormsPrinting, CommentsAreRecordedForAPostScriptDevice) {
  World port(0, 0, 50, 50);
  const Rect frame{0, 0, 50, 50};
  PicHandle pic = OpenPicture(&frame);
  TurnOnFormsPrinting();
  FormsCopyPage();
  FlushPostScriptState();
  TurnOffFormsPrinting();
  ClosePicture();
  const std::vector<uint8_t> bytes = QvPictBytes(pic);
  KillPicture(pic);
  const std::vector<uint8_t> want = {0x00, 0xA0, 0x00, 210,                                  // FormsPrinting
                                     0x00, 0xA0, 0x00, 190,                                  // PostScriptBegin
                                     0x00, 0xA1, 0x00, 192, 0x00, 9, 'c', 'o', 'p', 'y', 'p', 'a', 'g', 'e', '\r', 0,
                                     0x00, 0xA0, 0x00, 191,                                  // PostScriptEnd
                                     0x00, 0xA0, 0x00, 190, 0x00, 0xA0, 0x00, 191,           // flushed state
                                     0x00, 0xA0, 0x00, 211};                                 // EndFormsPrinting
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), want.begin(), want.end()), bytes.end());
}

namespace {

// A forms job of labels labels from the first cell, no cut marks, on a
// paper just large enough for a row of labels (which keeps the job quick).
void formsJob(int labels) {
  pCutMarks = 0;
  iOrient = 0;
  startX = startY = 1;
  iRepeats = 1;
  formsPrint = 1;
  fourSheet = 0;
  nLabels = labels;
  nPages = 0;
  workOutPages();
  QvPageFormat paper;
  paper.width = 600;
  paper.height = 300;
  FlattenAndSavePageFormat(&paper, PrintRecord);
}

// The dark share of row y (points) between x0 and x1 (pixels).
double darkShare(const Bitmap& b, int x0, int x1, int y) {
  int dark = 0;
  for (int x = x0; x <= x1; ++x) dark += b.at(x, y) < 128;
  return x1 >= x0 ? dark / double(x1 - x0 + 1) : 0;
}

}  // namespace

// In forms mode each later page is the printer's copy of the one before with
// only the variable items drawn again: the fixed line stays where the copy
// has it, but is not drawn again over the new codes; with four sheets the
// third page is copied twice.
TEST_F(PrintJobTest, FormsPrintingCopiesThePageAndDrawsOnlyTheVariableItems) {
  jobSheet();
  labelBack.down = 1;
  serialBarcode("1001", 1);
  QvLabelItem(labelParts[0])->transpar_ent = 0;  // each new code paints its box
  shapeItem(kItemLine, Rect{40, 10, 40, 240}, 1);  // a fixed line through the code
  formsJob(4);
  ASSERT_EQ(nPages, 2);
  const std::string pdf = OutDir() + "/print_forms.pdf";
  std::filesystem::remove(pdf);
  QvNextPrintTarget().pdfPath = pdf;
  CaptureMessages();
  EXPECT_EQ(PrintLabels(kPrintToPrinter), 0);
  EXPECT_TRUE(Messages().empty());
  const int dpi = 150;
  const double k = dpi / 72.0;
  std::vector<Bitmap> pages = pagesOf(pdf, dpi);
  ASSERT_EQ(pages.size(), 2u);
  WritePng(pages[1], OutDir() + "/print_forms_page2.png");
  auto cell = [&](const Bitmap& page, int col, int row) {
    return Crop(page, int((36 + 270 * (col - 1)) * k), int((72 + 210 * (row - 1)) * k), int(250 * k), int(200 * k));
  };
  for (int p = 0; p < 2; ++p)
    for (int n = 0; n < 2; ++n) {
      const int col = n + 1, row = 1;
      EXPECT_EQ(DecodeBitmap(cell(pages[size_t(p)], col, row), "Code128").text, std::to_string(1001 + 2 * p + n))
          << "page " << p + 1 << " " << col << "," << row;
    }
  // The code's extent on a row above the line, and the line's row.
  const Bitmap first = cell(pages[0], 1, 1), second = cell(pages[1], 1, 1);
  int x0 = -1, x1 = -1;
  for (int x = 0; x < second.width; ++x)
    if (second.at(x, int(30 * k)) < 128) {
      if (x0 < 0) x0 = x;
      x1 = x;
    }
  ASSERT_GT(x1 - x0, int(30 * k));
  int lineRow = -1;
  for (int y = int(38 * k); y < int(44 * k) && lineRow < 0; ++y)
    if (darkShare(first, x0, x1, y) > 0.95) lineRow = y;
  ASSERT_GE(lineRow, 0) << "the line over the first page's code";
  EXPECT_LT(darkShare(second, x0, x1, lineRow), 0.8);           // not drawn over the new code
  EXPECT_GT(darkShare(second, int(11 * k), int(18 * k), lineRow), 0.9);   // still there left of it (copied)

  // Four sheets: the third page twice.
  fourSheet = 4;
  nLabels = 8;
  nPages = 4;
  std::filesystem::remove(pdf);
  QvNextPrintTarget().pdfPath = pdf;
  EXPECT_EQ(PrintLabels(kPrintToPrinter), 0);
  const std::string bytes = ReadFile(pdf);
  size_t count = 0;
  for (size_t at = 0; (at = bytes.find("/Type /Page", at)) != std::string::npos; at += 11)
    count += bytes.compare(at, 12, "/Type /Pages") != 0;
  EXPECT_EQ(count, 5u);
  formsPrint = 0;
}

namespace {

// A text item of one line in font at r.
void textItem(const Rect& r, const char* font, const char* text) {
  ASSERT_EQ(addLabelItem(), 0);
  LabelItem* it = QvLabelItem(labelParts[labelBack.topItem]);
  it->iteTyp = kItemText;
  it->itRect = r;
  it->fontBelow[0] = char(std::strlen(font));
  std::memcpy(it->fontBelow + 1, font, std::strlen(font));
  it->customTeSize = 12;
  it->black2 = 100;
  it->transpar_ent = 1;
  Handle h = NewHandle(Size(std::strlen(text) + 1));
  std::memcpy(*h, text, std::strlen(text) + 1);
  it->externalH = QvRefOfHandle(h);
}

// The object numbers and offsets qpdf reads from a PDF's cross-reference table.
std::vector<std::pair<int, long>> xrefOffsets(const std::string& pdf) {
  std::string out, err;
  std::vector<std::pair<int, long>> entries;
  if (RunCapture({"qpdf", "--show-xref", pdf}, &out, &err) != 0) return entries;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    int n = 0, generation = 0;
    long offset = 0;
    if (std::sscanf(line.c_str(), "%d/%d: uncompressed; offset = %ld", &n, &generation, &offset) == 3)
      entries.emplace_back(n, offset);
  }
  return entries;
}

// The content objects of each page, as qpdf lists them.
std::vector<std::vector<std::string>> pageContents(const std::string& pdf) {
  std::string out, err;
  std::vector<std::vector<std::string>> pages;
  if (RunCapture({"qpdf", "--show-pages", pdf}, &out, &err) != 0) return pages;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("page ", 0) == 0) pages.emplace_back();
    else if (!pages.empty() && line.find(" 0 R") != std::string::npos && line.find("content") == std::string::npos)
      pages.back().push_back(line.substr(line.find_first_not_of(' ')));
  }
  return pages;
}

}  // namespace

// The PDF of a print job as the program hands it to CUPS (the scheduler
// keeps it; the queue's output is the filters' rewrite, which repairs what
// it can): text in fonts of its own, a picture, and the pages of forms
// printing, which repeat the first page's streams by reference. qpdf checks
// it without a warning; every object stands exactly at the offset its
// cross-reference entry gives, under its own number, and every stream holds
// exactly the bytes between its "stream" line and "endstream", as qpdf
// reads them with the length the stream declares.
TEST_F(PrintJobTest, TheJobsOwnPdfReadsExactlyAsWritten) {
  jobSheet();
  labelBack.down = 1;
  serialBarcode("2001", 1);
  textItem(Rect{100, 20, 116, 230}, "Times", "Times on every label");
  textItem(Rect{120, 20, 136, 230}, "Courier", "Courier on every label");
  PicHandle pic = FilledPicture(Rect{0, 0, 20, 30}, Rect{4, 4, 16, 26});
  ASSERT_EQ(addLabelItem(), 0);
  LabelItem& held = *QvLabelItem(labelParts[labelBack.topItem]);
  held.iteTyp = kItemPicture;
  held.Hei = 0;
  held.itRect = Rect{150, 20, 170, 50};
  held.externalH = QvRefOfHandle(reinterpret_cast<Handle>(pic));
  formsJob(6);
  ASSERT_EQ(nPages, 3);
  CaptureMessages();
  EXPECT_EQ(PrintLabels(kPrintToPrinter), 0);
  formsPrint = 0;
  EXPECT_TRUE(Messages().empty());
  const std::string job = LastJobDocument();
  ASSERT_EQ(job.compare(0, 8, "%PDF-1.4"), 0) << job.substr(0, 16);
  const std::string pdf = OutDir() + "/print_job_own.pdf";
  std::ofstream(pdf, std::ios::binary) << job;

  // A program's standard output and error together; its exit status in *status.
  const auto run = [](const std::vector<std::string>& args, int* status) {
    std::string out, err;
    *status = RunCapture(args, &out, &err);
    return out + err;
  };
  int status = -1;
  const std::string checked = run({"qpdf", "--check", pdf}, &status);
  EXPECT_EQ(status, 0) << checked;
  EXPECT_EQ(checked.find("WARNING"), std::string::npos) << checked;

  // The table as a reader that seeks by position reads it.
  EXPECT_EQ(PdfCrossReferenceFaults(job), "");
  const std::vector<std::pair<int, long>> xref = xrefOffsets(pdf);
  ASSERT_GT(xref.size(), 8u);
  int streams = 0;
  for (const auto& [n, offset] : xref) {
    SCOPED_TRACE("object " + std::to_string(n));
    const std::string head = std::to_string(n) + " 0 obj\r";
    ASSERT_TRUE(offset >= 0 && size_t(offset) < job.size());
    EXPECT_EQ(job.compare(size_t(offset), head.size(), head), 0) << job.substr(size_t(offset), 16);
    const size_t end = job.find("endobj", size_t(offset));
    const size_t stream = job.find("\rstream\r\n", size_t(offset));
    if (stream == std::string::npos || stream > end) continue;
    ++streams;
    std::string data, err;
    ASSERT_EQ(RunCapture({"qpdf", "--show-object=" + std::to_string(n), "--raw-stream-data", pdf}, &data, &err), 0)
        << err;
    const size_t start = stream + 9;
    EXPECT_EQ(job.compare(start, data.size(), data), 0);
    EXPECT_EQ(job.compare(start + data.size(), 10, "\rendstream"), 0) << data.size() << " bytes";
  }
  EXPECT_GE(streams, 3);  // a stream of each page
  // Every object referred to is one the table lists.
  std::set<int> listed;
  for (const auto& entry : xref) listed.insert(entry.first);
  for (size_t at = job.find(" 0 R"); at != std::string::npos; at = job.find(" 0 R", at + 1)) {
    size_t from = at;
    while (from > 0 && std::isdigit(static_cast<unsigned char>(job[from - 1]))) --from;
    if (from < at) {
      EXPECT_EQ(listed.count(std::stoi(job.substr(from, at - from))), 1u) << job.substr(from, at + 4 - from);
    }
  }

  // Fonts: those the texts and the code's line are set in, each declared
  // once, embedded cut down to their glyphs ("ABCDEF+" and the name).
  const std::string fonts = run({"pdffonts", pdf}, &status);
  ASSERT_EQ(status, 0) << fonts;
  std::istringstream lines(fonts);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '-' || line.rfind("name", 0) == 0) continue;
    std::string name = line.substr(0, line.find(' '));
    EXPECT_EQ(name.find('+'), 6u) << line;
    names.push_back(name.substr(name.find('+') + 1));
    EXPECT_NE(line.find(" yes yes "), std::string::npos) << line;  // embedded, a subset
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Courier", "Helvetica", "Times-Roman"})) << fonts;
  // The picture, as an image.
  const std::string images = run({"pdfimages", "-list", pdf}, &status);
  ASSERT_EQ(status, 0) << images;
  EXPECT_NE(images.find(" image "), std::string::npos) << images;
  // Forms printing: each later page begins with the streams of the one before.
  const std::vector<std::vector<std::string>> contents = pageContents(pdf);
  ASSERT_EQ(contents.size(), 3u);
  for (size_t p = 1; p < contents.size(); ++p) {
    ASSERT_GT(contents[p].size(), contents[p - 1].size());
    EXPECT_TRUE(std::equal(contents[p - 1].begin(), contents[p - 1].end(), contents[p].begin())) << "page " << p + 1;
  }
}

// ---------------------------------------------------------------------------
// The print window's preview layer.

namespace {

// A click at the window point (h, v) of the print window.
void clickPrintWin(short h, short v) {
  carbSetPort(PrintWin);
  Point p{v, h};
  LocalToGlobal(&p);
  EventRecord e{};
  e.what = mouseDown;
  e.where = p;
  doMousePrint(PrintWin, &e);
}

// The first dark pixel of window row y from x0 on; -1 when none before x1.
bool visible(ControlHandle c) { return c && (*c)->contrlVis; }

int firstDark(const Bitmap& b, int y, int x0, int x1) {
  for (int x = x0; x < x1; ++x)
    if (b.at(x, y) < 100) return x;
  return -1;
}

}  // namespace

// The preview layer shows the page picture that the picture print mode
// records, at prScale percent and scrolled by its scroll bars; its zoom
// buttons step by 50 and its first tab goes back to the settings layer.
TEST_F(PrintJobTest, PreviewLayerShowsThePagePictureZoomedAndScrolled) {
  jobSheet();
  fillItem(Rect{0, 0, 200, 250});  // a frame around each label
  nLabels = 6;
  nPages = 1;
  iRepeats = 1;
  ShowPrintWin();
  ASSERT_TRUE(PrintWin);
  {
    World recorder(0, 0, 10, 10);
    EXPECT_EQ(PrintLabels2(kPrintToPicture, PrintRecord, recorder.w), 0);
  }
  ASSERT_TRUE(Pict2);
  EXPECT_EQ(nPages, 1);
  EXPECT_FALSE(visible(LocalButton[4]));
  winLayer = 1;
  prScale = 50;
  PrintUpdate();
  EXPECT_TRUE(visible(LocalButton[4]));
  EXPECT_TRUE(visible(LocalButton[5]));
  EXPECT_FALSE(visible(LocalButton[2]));
  GrafPtr port = GetWindowPort(PrintWin);
  // The first label's left edge, 36 points from the paper's: at half size,
  // then full size, then 10 pixels further left after the horizontal bar's
  // right arrow.
  EXPECT_NEAR(firstDark(toBitmap(port), 100, 0, 200), 18, 1);
  clickPrintWin(20, 280);  // zoom in
  EXPECT_EQ(prScale, 100);
  EXPECT_NEAR(firstDark(toBitmap(port), 100, 0, 200), 36, 1);
  clickPrintWin(428, 281);
  EXPECT_EQ(prOffl, 10);
  const Bitmap scrolled = toBitmap(port);
  EXPECT_NEAR(firstDark(scrolled, 100, 0, 200), 26, 1);
  ASSERT_TRUE(QvSaveWindowPNG(PrintWin, (OutDir() + "/print-window-preview.png").c_str()));
  clickPrintWin(8, 280);  // zoom out
  EXPECT_EQ(prScale, 50);
  // Nothing is drawn below the preview's clip but the panels.
  clickPrintWin(20, 300);  // the first tab: the settings layer again
  EXPECT_EQ(winLayer, 0);
  EXPECT_FALSE(visible(LocalButton[4]));
  EXPECT_TRUE(visible(LocalButton[2]));
  QvClosePrintWin();
  EXPECT_FALSE(Pict2);
}

// ---------------------------------------------------------------------------
// The print demonstration shell.

namespace {

constexpr AEEventClass kStepClass = FOUR_CHAR_CODE("qvts");
constexpr AEEventID kStepID = FOUR_CHAR_CODE("step");
int sStep = 0;
std::string sDemoPdf;

void queueStep() {
  AppleEvent e;
  e.eventClass = kStepClass;
  e.eventID = kStepID;
  QvQueueAppleEvent(e);
}

Point centreOf(const Rect& r) { return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)}; }

// The print dialog as the shell's user answers it: in its window (whose
// content stands at (200, 120) of the desktop) the font pop-up's "Courier",
// the 14 point button and the fractional widths box, then Print (the
// dialog answers by itself once nothing more comes).
constexpr short kDialogLeft = 200, kDialogTop = 120;
bool sFractionalChosen = false;
Point inDialog(short h, short v) { return Point{short(kDialogTop + v), short(kDialogLeft + h)}; }

void chooseFontInDialog(QvPrintDialog* dialog) {
  const std::vector<std::string> fonts = QvFontMenuNames();
  const auto courier = std::find(fonts.begin(), fonts.end(), "Courier");
  const auto current = std::find(fonts.begin(), fonts.end(), QvFontNameOf(gFontNumber));
  ASSERT_NE(courier, fonts.end());
  MenuHandle menu = QvNewPrintFontMenu();
  const Rect frame = QvPopUpFrame(menu, short(kDialogTop + 271), short(kDialogLeft + 70),
                                  current == fonts.end() ? 1 : short(current - fonts.begin() + 1));
  const Point item = centreOf(QvMenuItemRect(menu, frame, short(courier - fonts.begin() + 1)));
  DisposeMenu(menu);
  QvPostMouseDown(nullptr, inDialog(135, 280), 0);  // the font pop-up
  QvPostMouseMove(nullptr, item);
  QvPostMouseUp(nullptr, item, 0);
  for (const Point p : {inDialog(367, 280), inDialog(18, 306)}) {  // 14 pt, fractional widths
    QvPostMouseDown(nullptr, p, 0);
    QvPostMouseUp(nullptr, p, 0);
  }
  QvRunPrintDialogWindow(dialog);
  sFractionalChosen = QvFractEnable();  // the job's own drawing may turn it off again
}

// The height of the ink of a page's first text line, right of the picture.
int firstLineHeight(const Bitmap& page) {
  int top = -1, bottom = -1;
  for (int y = 0; y < 150; ++y) {
    bool ink = false;
    for (int x = 190; x < 480 && !ink; ++x) ink = page.at(x, y) < 128;
    if (ink && top < 0) top = y;
    if (ink) bottom = y;
    if (!ink && top >= 0) break;
  }
  return top < 0 ? 0 : bottom - top + 1;
}

size_t inkIn(const Bitmap& b, int left, int top, int right, int bottom, int below) {
  size_t n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += b.at(x, y) < below;
  return n;
}

// The user's steps, taken once the shell's loop runs: high-level events come
// after every queued mouse, key and update event, so each step sees the
// effects of the one before.
OSErr demoStep(const AppleEvent*, AppleEvent*, long) {
  switch (sStep++) {
    case 0: {
      // The document window shows its text and, over its corner, the picture.
      const Bitmap doc = toBitmap(GetWindowPort(gDocumentWindowRef));
      WritePng(doc, OutDir() + "/demo_document.png");
      EXPECT_GT(inkIn(doc, 190, 10, 470, 200, 128), 500u);  // text right of the picture
      EXPECT_GT(inkIn(doc, 2, 2, 180, 134, 250), 15000u);   // the picture
      // File > Page Setup through the menu bar, then Print by its key.
      const Rect title = QvMenuTitleRect(129);
      const Rect item = QvMenuItemRect(GetMenuHandle(129), QvPullDownFrame(129), 1);
      QvPostMouseDown(nullptr, centreOf(title), 0);
      QvPostMouseMove(nullptr, centreOf(item));
      QvPostMouseUp(nullptr, centreOf(item), 0);
      QvPostKey('p', 0x23, cmdKey);
      queueStep();
      break;
    }
    case 1: {
      // Printed; the account shows the page format and the print settings.
      EXPECT_TRUE(std::filesystem::exists(QvPageFormatPath()));
      EXPECT_TRUE(std::filesystem::exists(sDemoPdf));
      EXPECT_TRUE(gDrawPrintSettingsStuff);
      const Bitmap info = toBitmap(GetWindowPort(gPrintInfoWindowRef));
      WritePng(info, OutDir() + "/demo_print_info.png");
      EXPECT_GT(inkIn(info, 20, 15, 400, 150, 256) - inkIn(info, 20, 15, 400, 150, 200), 300u);  // white text
      EXPECT_GT(inkIn(info, 20, 160, 400, 220, 256) - inkIn(info, 20, 160, 400, 220, 200), 100u);
      // The print dialog's appended items chose the font, size and
      // fractional widths the shell's pages are drawn with.
      EXPECT_EQ(gFontNumber, QvFontNumber("Courier"));
      EXPECT_EQ(gFontSize, 14);
      EXPECT_TRUE(sFractionalChosen);
      {
        World sheetPage(0, 0, 500, 400);
        const Rect pageRect{0, 0, 400, 500};
        doDrawPage(gDocumentWindowRef, &pageRect, 1, 2);
        const int chosen = firstLineHeight(toBitmap(sheetPage.w));
        EraseRect(&pageRect);
        const short keptNumber = gFontNumber, keptSize = gFontSize;
        gFontNumber = QvFontNumber("Geneva");
        gFontSize = 10;
        doDrawPage(gDocumentWindowRef, &pageRect, 1, 2);
        const int plain = firstLineHeight(toBitmap(sheetPage.w));
        gFontNumber = keptNumber;
        gFontSize = keptSize;
        EXPECT_GT(chosen, plain) << "14 point lines are no taller than 10 point ones";
      }
      // A printed page of the document: page 1 has the picture at its
      // corner and the lines (the text fits one page), page 2 only its
      // number; each number 25 points above the page's foot.
      {
        World sheetPage(0, 0, 500, 400);
        const Rect pageRect{0, 0, 400, 500};
        doDrawPage(gDocumentWindowRef, &pageRect, 1, 2);
        const Bitmap one = toBitmap(sheetPage.w);
        EXPECT_GT(inkIn(one, 2, 2, 170, 120, 250), 15000u);
        EXPECT_GT(inkIn(one, 190, 0, 500, 150, 128), 500u);
        EXPECT_GT(inkIn(one, 0, 360, 20, 380, 128), 5u);
        EraseRect(&pageRect);
        doDrawPage(gDocumentWindowRef, &pageRect, 2, 2);
        const Bitmap two = toBitmap(sheetPage.w);
        EXPECT_EQ(inkIn(two, 0, 0, 500, 350, 250), 0u);
        EXPECT_GT(inkIn(two, 0, 360, 20, 380, 128), 5u);
      }
      // A quit event that requires a parameter the shell does not read is
      // refused; a plain one quits.
      AppleEvent refused;
      refused.eventClass = kCoreEventClass;
      refused.eventID = kAEQuitApplication;
      refused.required = {keyAEData};
      AppleEvent reply;
      EXPECT_EQ(QvDispatchAppleEvent(refused, &reply), errAEParamMissed);
      EXPECT_EQ(gDone, 0);
      AppleEvent quit;
      quit.eventClass = kCoreEventClass;
      quit.eventID = kAEQuitApplication;
      QvQueueAppleEvent(quit);
      break;
    }
    default: break;
  }
  return noErr;
}

}  // namespace

TEST_F(PrintJobTest, DemonstrationShellRunsPageSetupAndPrintFromItsOwnMenus) {
  sStep = 0;
  sDemoPdf = OutDir() + "/print_demo.pdf";
  std::filesystem::remove(sDemoPdf);
  std::filesystem::remove(QvPageFormatPath());
  QvNextPrintTarget().pdfPath = sDemoPdf;
  nPages = 1;
  ASSERT_EQ(AEInstallEventHandler(kStepClass, kStepID, demoStep, 0, false), noErr);
  QvSetPrintDialogRunner(chooseFontInDialog);
  queueStep();
  CaptureMessages();
  EXPECT_EQ(mainddd(), 0);
  SetFractEnable(false);  // as every other test expects it
  EXPECT_EQ(sStep, 2);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(gDone, 1);
  EXPECT_FALSE(gDocumentWindowRef);
  EXPECT_FALSE(gPrintInfoWindowRef);
  // The application's own resources are back.
  ASSERT_TRUE(QvGetMenuResource(129));
  EXPECT_NE(QvGetMenuResource(129)->items.size(), 3u);
  AERemoveEventHandler(kStepClass, kStepID, demoStep, false);
}

namespace {

// What the print dialog's window showed of its paper list: the list's view,
// the names drawn in it, and whether a row drawn in the highlight colour
// (the paper chosen) is in view.
struct PaperListSeen {
  bool shown = false;
  Rect view{};
  std::vector<QvLayoutRecord> names;
  bool chosenInView = false;
};
PaperListSeen sPaperList;

void lookAtPaperList(WindowPtr window) {
  PaperListSeen& seen = sPaperList;
  seen.shown = true;
  QvSaveWindowPNG(window, (OutDir() + "/print-dialog-papers.png").c_str());
  GrafPtr port = GetWindowPort(window);
  // The lists' views, left to right: the queues, then the papers.
  for (const QvLayoutRecord& r : QvLayoutRecords())
    if (r.port == port && r.kind == kQvLayoutView && r.box.left > seen.view.left) seen.view = r.box;
  for (const QvLayoutRecord& r : QvLayoutRecords())
    if (r.port == port && r.kind == kQvLayoutText && r.box.left >= seen.view.left && r.box.top >= seen.view.top &&
        r.box.bottom <= seen.view.bottom)
      seen.names.push_back(r);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  for (short v = seen.view.top; v < seen.view.bottom && !seen.chosenInView; ++v) {
    RGBColor c;
    GetCPixel(short(seen.view.left + 2), v, &c);
    seen.chosenInView = c.red == 0xB3B3 && c.green == 0xD7D7 && c.blue == 0xFFFF;
  }
  SetPort(saved);
}

}  // namespace

// The papers of the private queue as the print dialog lists them: each
// once and by a name of its own (a borderless twin said to be borderless,
// not named by its size twice), the sheet's paper chosen and in view, and
// every name whole, not cut at the list's right edge.
TEST_F(PrintJobTest, PaperListNamesEachPaperOnceWholeWithTheChosenOneInView) {
  const QvPaperSize a4{595.3, 841.9};
  QvPrintDialog dialog{QvPrintTarget{}, a4};
  ASSERT_LT(dialog.destination(), int(dialog.destinations().size()));
  const std::vector<std::string>& names = dialog.mediaNames();
  ASSERT_EQ(names.size(), dialog.media().size());
  std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), names.size()) << "a name stands for two papers";
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& media = dialog.media()[i];
    SCOPED_TRACE(media);
    if (media == "iso_a4_210x297mm") {
      EXPECT_EQ(names[i], "A4");
    }
    if (media == "iso_a4_210x297mm_borderless") {
      EXPECT_EQ(names[i], "A4 (borderless)");
    }
    // No name says its size twice ("68.79x95.25mm 68.79x95.25mm").
    const size_t space = names[i].find(' ');
    if (space != std::string::npos) {
      EXPECT_EQ(names[i].find(names[i].substr(0, space), space), std::string::npos) << names[i];
    }
  }
  ASSERT_GE(dialog.mediaIndex(), 0);
  EXPECT_EQ(dialog.media()[size_t(dialog.mediaIndex())], "iso_a4_210x297mm");

  // The window: the chosen paper in view, every name inside the list.
  sPaperList = PaperListSeen{};
  QvSetPrintDialogShownObserver(lookAtPaperList);
  {
    LayoutRecording recording;
    QvRunPrintDialogWindow(&dialog);
  }
  QvSetPrintDialogShownObserver(nullptr);
  ASSERT_TRUE(sPaperList.shown);
  EXPECT_GT(sPaperList.view.left, 200);
  EXPECT_TRUE(sPaperList.chosenInView) << "the paper chosen is not in view";
  ASSERT_FALSE(sPaperList.names.empty());
  for (const QvLayoutRecord& r : sPaperList.names)
    EXPECT_LT(r.box.right, sPaperList.view.right) << r.text << " is cut at the list's edge";
}

