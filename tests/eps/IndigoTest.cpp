// HP Indigo press output of a label sheet: the job and page files read back
// record by record against the sheet geometry, and the variable items'
// PostScript files rendered by Ghostscript sheet by sheet and decoded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "EpsKit.h"
#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/IndigoFiles.h"
#include "common/Messages.h"
#include "common/Pascal.h"
#include "common/TestKit.h"
#include "eps/Indigo.h"
#include "label/LabelItems.h"
#include "toolbox/Files.h"
#include "toolbox/Handles.h"

using namespace qvtest;

namespace {

// The sheet: 2 x 2 labels of 200 x 100 points, half an inch from the left,
// an inch from the top, gaps of 0.2 and 0.1 inch (lengths in 1/720 inch).
constexpr int kLeft = 360, kTop = 720, kWidth = 2000, kHeight = 1000, kHGap = 144, kVGap = 72;
const Rect kBarcodeRect{20, 10, 80, 190};  // points from the label's top left

double Mm(double length720) { return length720 * 25.4 / 720; }

// A real field read back: "+.dddddddd" "E" sign and two digits.
double RealField(const std::string& f) {
  EXPECT_EQ(f.size(), 14u);
  EXPECT_EQ(f.substr(0, 2), "+.");
  EXPECT_EQ(f[10], 'E');
  const int e = std::atoi(f.substr(12, 2).c_str());
  EXPECT_EQ(f[11], e == 0 ? '-' : '+') << f;
  return std::atoll(f.substr(2, 8).c_str()) / 1e8 * std::pow(10.0, e);
}

// A name field: the name, then zero bytes only.
std::string NameField(const std::string& file, size_t at, size_t width) {
  const std::string f = file.substr(at, width);
  const size_t end = f.find('\0');
  const std::string name = f.substr(0, end);
  if (end != std::string::npos) {
    EXPECT_EQ(f.find_first_not_of('\0', end), std::string::npos) << name;
  }
  return name;
}

bool Zeros(const std::string& file, size_t at, size_t n) {
  return file.substr(at, n).find_first_not_of('\0') == std::string::npos;
}

void ExpectReal(const std::string& file, size_t at, double value, const char* what) {
  EXPECT_NEAR(RealField(file.substr(at, 14)), value, std::max(1e-6, value * 1e-7)) << what << " at " << at;
}

// A label sheet with a fixed rectangle (item 0), a fixed text item (1) and a
// serial Code 128 item (2) counting from 1001; written to folder.
void IndigoSheet(const std::string& folder, const char* documentName) {
  labelBack.leftMargin = kLeft;
  labelBack.topMargin = kTop;
  labelBack.across = 2;
  labelBack.down = 2;
  labelBack.hGap = kHGap;
  labelBack.vGap = kVGap;
  labelBack.labelWidth = kWidth;
  labelBack.labelHeight = kHeight;
  CodeSettings(kCodeCode128, 0, "1001");
  AddItem(kItemRect, {2, 2, 98, 198});
  const int text = AddItem(kItemText, {84, 10, 96, 190});
  const char fixed[] = "FIXED TEXT";
  Handle h = NewHandle(sizeof fixed);
  std::memcpy(*h, fixed, sizeof fixed);
  QvLabelItem(labelParts[text])->externalH = QvRefOfHandle(h);
  CodeSettings(kCodeCode128, 0, "1001", 100, 15);
  const int bar = AddItem(kItemBarcode, kBarcodeRect);
  LabelItem* it = QvLabelItem(labelParts[bar]);
  it->humanBits = int16_t((it->humanBits & 1) | (1 << 1));  // serial
  it->len1 = 4;
  const char stored[] = "1001\v\v";
  std::memcpy(it->chMainCode, stored, sizeof stored);
  std::memcpy(it->serPos, stored, sizeof stored);
  std::snprintf(it->serEnd, sizeof it->serEnd, "9999");
  std::snprintf(it->incAmount, sizeof it->incAmount, "0001");

  tool = kOutEps;
  ill = kIllIndigo;
  purePost = kPostEps;
  cVolRef = iRefNum = kQvVolumeRef;
  cDirID = iDirID = QvFolderID(folder);
  SetPascal(globFilS, std::string("/somewhere/labels/") + documentName);
}

// What one sheet of a variable file prints at its position (a label of 200
// x 100 points), rendered by Ghostscript: the Code 128 decoded, and whether
// anything is drawn.
IndigoSheetPrint PrintOfSheet(const std::string& path, const std::string& doc, int sheet) {
  return IndigoPrintOfSheet(path, doc, sheet, kWidth / 10, kHeight / 10, "Code128");
}

// A variable file of that many sheets is a document of as many whole pages:
// a page line and a page end for each sheet, one trailer, and Ghostscript
// prints each sheet as a page (its bbox device reports a box a page).
void ExpectWholePages(const std::string& path, const std::string& doc, int sheets) {
  SCOPED_TRACE(path);
  for (int sheet = 1; sheet <= sheets; ++sheet) {
    const std::string n = std::to_string(sheet);
    EXPECT_EQ(CountLines(doc, "%%Page: " + n + " " + n), 1) << "sheet " << n;
  }
  EXPECT_EQ(CountLines(doc, "%%Page: " + std::to_string(sheets + 1) + " " + std::to_string(sheets + 1)), 0);
  EXPECT_EQ(CountLines(doc, "%%PageTrailer"), sheets);
  EXPECT_EQ(CountLines(doc, "%%Trailer"), 1);
  EXPECT_EQ(doc.substr(doc.size() - 6), "%%EOF\r");
  std::string out, err;
  EXPECT_EQ(RunCapture({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path}, &out, &err), 0) << err;
  const std::string boxes = out + err;
  int pages = 0;
  for (size_t at = boxes.find("%%BoundingBox: "); at != std::string::npos; at = boxes.find("%%BoundingBox: ", at + 1))
    ++pages;
  EXPECT_EQ(pages, sheets) << boxes;
}

TEST(Indigo, RealFieldForms) {
  const struct {
    double value;
    const char* field;
  } cases[] = {
      {431.8, "+.43180000E+03"}, {25.4, "+.25400000E+02"}, {0.5, "+.50000000E-00"}, {0, "+.00000000E-00"},
      {1, "+.10000000E+01"},     {99.999999999, "+.10000000E+03"},  // rounding carries into the exponent
      {-3, "+.00000000E-00"},
  };
  for (const auto& c : cases) EXPECT_EQ(QvIndigoReal(c.value), c.field) << c.value;
  EXPECT_EQ(QvIndigoShort(1), "+00001");
  EXPECT_EQ(QvIndigoLong(2255), "+00000002255");
}

TEST(Indigo, JobNamesCleanedOrRefused) {
  const struct {
    const char* path;
    int positions;
    const char* name;  // "" refused
  } cases[] = {
      {"/home/ann/my job", 4, "my_job"},
      {"Root:home:ann:sheet", 4, "sheet"},
      {"/home/ann/..hidden", 4, "hidden"},
      {"/home/ann/plain.lbl", 6, "plain"},  // the label's name without its extension
      {"/home/ann/eightchr.lbl", 9, "eightchr"},
      {"/home/ann/a.b.lbl", 4, "a.b"},
      {"/home/ann.d/plain", 4, "plain"},  // a folder's dot is no extension
      {"/home/ann/eightchr", 9, "eightchr"},
      {"/home/ann/ninechars", 4, ""},   // the page file name would pass 16 bytes
      {"/home/ann/eightchr", 10, ""},   // two-digit positions leave 7
      {"/home/ann/sevench", 99, "sevench"},
      {"/home/ann/sixchr", 100, "sixchr"},
      {"/home/ann/...", 4, ""},
      {"", 4, ""},
      {"/home/ann/a", 100000, ""},  // the count field holds five digits
  };
  for (const auto& c : cases) {
    Str255 path;
    SetPascal(path, c.path);
    std::string name;
    EXPECT_EQ(QvIndigoJobName(path, c.positions, &name), c.name[0] != 0) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

TEST(Indigo, SheetWritesJobPageAndVariableFiles) {
  const std::string dir = ScratchDir("indigo");
  IndigoSheet(dir, "run 1.lbl");  // job name "run_1": the label's name without its extension
  nPages = 2;
  CaptureMessages();
  ASSERT_EQ(QvWriteIndigoJob(), 0);
  EXPECT_TRUE(Messages().empty());

  // The item's files open again, in position order, without being created:
  // the barcode item (2) has four, the text item (1) none.
  short refs[kIndigoOpenFiles + 1] = {};
  refs[4] = -7;  // past the positions: untouched
  StartPostIlyt("run_1", 2, refs);
  for (int k = 0; k < 4; ++k) {
    ASSERT_GT(refs[k], 0) << "position " << k + 1;
    char head[4] = {};
    long n = sizeof head;
    EXPECT_EQ(FSRead(refs[k], &n, head), noErr);
    EXPECT_EQ(std::string(head, 4), "%!PS");
    FSClose(refs[k]);
  }
  EXPECT_EQ(refs[4], -7);
  short none[2] = {-1, -1};
  StartPostIlyt("run_1", 1, none, 2);
  EXPECT_EQ(none[0], 0);
  EXPECT_EQ(none[1], 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/run_1_va_1_1.ps"));

  // The job file: header and one card per position, columns across outer.
  const std::string job = ReadFile(dir + "/run_1.jb");
  ASSERT_EQ(job.size(), size_t(kIndigoJobHeader + 4 * kIndigoRecord));
  EXPECT_EQ(NameField(job, 0, 16), "run_1");
  EXPECT_TRUE(Zeros(job, 16, 64));
  EXPECT_EQ(NameField(job, 80, 16), "JB+00000016384");
  EXPECT_TRUE(Zeros(job, 96, 160));
  EXPECT_EQ(job.substr(256, 4), std::string("\0\4\0\17", 4));
  ExpectReal(job, 260, 431.8, "long side");
  ExpectReal(job, 274, 279.4, "short side");
  EXPECT_EQ(job.substr(288, 12), "+00001+00001");
  EXPECT_TRUE(Zeros(job, 300, 12));
  EXPECT_EQ(job.substr(312, 6), "+00004");
  EXPECT_TRUE(Zeros(job, 318, 274));
  EXPECT_EQ(NameField(job, 592, 32), "Created with Indigo's V-Card ");
  EXPECT_TRUE(Zeros(job, 624, 144));
  for (int r = 0, k = 1; r < 4; ++r, k *= 2) {
    const size_t at = 768 + size_t(r) * 256;
    EXPECT_EQ(job.substr(at, 2), std::string("\0", 1) + char(k));
    EXPECT_EQ(job.substr(at + 2, 40), std::string(40, ' '));
    EXPECT_TRUE(Zeros(job, at + 42, 214));
  }
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("card " + std::to_string(n));
    const int column = (n - 1) / 2, row = (n - 1) % 2;
    const size_t at = kIndigoJobHeader + size_t(n - 1) * kIndigoRecord;
    EXPECT_TRUE(Zeros(job, at, 2));
    EXPECT_EQ(NameField(job, at + 2, 32), "run_1_F1_" + std::to_string(n) + ".pg");
    EXPECT_TRUE(Zeros(job, at + 34, 48));
    ExpectReal(job, at + 82, Mm(kLeft + column * (kWidth + kHGap)), "horizontal");
    ExpectReal(job, at + 96, Mm(kTop + row * (kHeight + kVGap)), "vertical");
    EXPECT_EQ(job.substr(at + 110, 6), "+00001");
    EXPECT_TRUE(Zeros(job, at + 116, 140));
  }

  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("position " + std::to_string(n));
    const std::string name = "run_1_F1_" + std::to_string(n) + ".pg";
    const std::string page = ReadFile(dir + "/" + name);
    ASSERT_EQ(page.size(), size_t(kIndigoPageHeader + kIndigoRecord));  // one variable text or barcode item
    EXPECT_EQ(NameField(page, 0, 16), name);
    EXPECT_TRUE(Zeros(page, 16, 64));
    EXPECT_EQ(NameField(page, 80, 16), "PG+00000016384");
    EXPECT_TRUE(Zeros(page, 96, 160));
    EXPECT_EQ(page.substr(256, 4), std::string("\0\4\0\17", 4));
    ExpectReal(page, 260, Mm(kHeight), "label height");
    ExpectReal(page, 274, Mm(kWidth), "label width");
    EXPECT_EQ(page.substr(288, 12), QvIndigoLong(kHeight * 812 / 720));
    EXPECT_EQ(page.substr(300, 12), QvIndigoLong(kWidth * 812 / 720));
    EXPECT_EQ(page.substr(312, 6), "+00002");  // 1 + the variable items
    EXPECT_EQ(page.substr(318, 16), std::string(16, '\xFF'));
    EXPECT_TRUE(Zeros(page, 334, 178));
    EXPECT_EQ(page.substr(512, 2), std::string("3\0", 2));
    EXPECT_EQ(NameField(page, 514, 30), "run_1.ps");
    EXPECT_TRUE(Zeros(page, 544, 48));
    EXPECT_EQ(page.substr(592, 4), std::string("\0\0\0\17", 4));
    ExpectReal(page, 596, 0, "zero");
    ExpectReal(page, 610, 0, "zero");
    ExpectReal(page, 624, Mm(kHeight), "label height");
    ExpectReal(page, 638, Mm(kWidth), "label width");
    EXPECT_TRUE(Zeros(page, 652, 116));
    // The component record names the item's PostScript file, which exists.
    const size_t c = kIndigoPageHeader;
    EXPECT_EQ(page.substr(c, 2), std::string("4\0", 2));
    const std::string variable = NameField(page, c + 2, 30);
    EXPECT_EQ(variable, "run_1_va_" + std::to_string(n) + "_2.ps");
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + variable));
    EXPECT_TRUE(Zeros(page, c + 32, 48));
    EXPECT_EQ(page.substr(c + 80, 4), std::string("\0\0\0\17", 4));
    ExpectReal(page, c + 84, Mm(10 * kBarcodeRect.top), "item top");
    ExpectReal(page, c + 98, Mm(10 * kBarcodeRect.left), "item left");
    ExpectReal(page, c + 112, Mm(10 * (kBarcodeRect.bottom - kBarcodeRect.top)), "item height");
    ExpectReal(page, c + 126, Mm(10 * (kBarcodeRect.right - kBarcodeRect.left)), "item width");
    EXPECT_TRUE(Zeros(page, c + 140, 116));
  }

  // Nothing else: the fixed items have no files of their own.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.path().extension() != ".png";
  EXPECT_EQ(files, 1 + 4 + 4);

  // Each variable file holds the item once per sheet, each sheet a page of
  // its own, with the value that position gets on that sheet: sheet 1 takes
  // 1001 to 1004, sheet 2 1005 on.
  for (int n = 1; n <= 4; ++n) {
    const std::string path = dir + "/run_1_va_" + std::to_string(n) + "_2.ps";
    const std::string doc = ReadFile(path);
    ExpectWholePages(path, doc, 2);
    for (int sheet = 1; sheet <= 2; ++sheet) {
      SCOPED_TRACE(path + " sheet " + std::to_string(sheet));
      EXPECT_EQ(PrintOfSheet(path, doc, sheet).code, std::to_string(1000 + (sheet - 1) * 4 + n));
    }
  }
}

// Two sheets asked of a serial item with three values left (1001 to 1003):
// the job ends after its third label, as a printed job would. Every
// variable file holds one sheet, positions 1 to 3 with 1001 to 1003 and
// position 4 blank, and the job says which values it holds.
TEST(Indigo, SerialValuesEndTheJobOnItsFirstSheet) {
  const std::string dir = ScratchDir("indigo-ends");
  IndigoSheet(dir, "ends");
  std::snprintf(QvLabelItem(labelParts[2])->serEnd, kItemTextSize, "1003");
  nPages = 2;
  CaptureMessages();
  ASSERT_EQ(QvWriteIndigoJob(), 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 202);
  EXPECT_NE(Messages()[0].text.find("(1001 to 1003)"), std::string::npos) << Messages()[0].text;
  for (int n = 1; n <= 4; ++n) {
    const std::string path = dir + "/ends_va_" + std::to_string(n) + "_2.ps";
    SCOPED_TRACE(path);
    const std::string doc = ReadFile(path);
    ExpectWholePages(path, doc, 1);  // no second sheet
    const IndigoSheetPrint first = PrintOfSheet(path, doc, 1);
    if (n <= 3) {
      EXPECT_EQ(first.code, std::to_string(1000 + n));
    } else {
      EXPECT_FALSE(first.inked) << "a label past the last value: " << first.code;
    }
  }
}

// A variable text item is written from its box's bottom left whatever its
// justification: the ink starts at the box's left edge, on its lower edge.
TEST(Indigo, TextItemStartsAtTheBottomLeftOfItsBox) {
  const std::string dir = ScratchDir("indigo-text");
  labelBack.across = labelBack.down = 1;
  labelBack.labelWidth = kWidth;
  labelBack.labelHeight = kHeight;
  customTeSize = 12;
  black2 = 100;
  SetPascal(fontBelow, "Helvetica");
  const int text = AddItem(kItemText, {10, 20, 40, 190});
  LabelItem* it = QvLabelItem(labelParts[text]);
  it->TEjust = 1;  // centred in the editor
  it->humanBits = int16_t((it->humanBits & 1) | (1 << 1));
  it->len1 = 5;
  const char stored[] = "1001\vA\v";
  std::memcpy(it->chMainCode, stored, sizeof stored);
  std::memcpy(it->serPos, stored, sizeof stored);
  std::snprintf(it->serEnd, sizeof it->serEnd, "9999");
  std::snprintf(it->incAmount, sizeof it->incAmount, "0001");
  ill = kIllIndigo;
  cVolRef = iRefNum = kQvVolumeRef;
  cDirID = iDirID = QvFolderID(dir);
  nPages = 1;
  ASSERT_EQ(EpsILYT("text", text), noErr);
  const std::string doc = ReadFile(dir + "/text_va_1_0.ps");
  ASSERT_FALSE(doc.empty());
  GsBox box = GhostscriptBbox(dir + "/text_va_1_0.ps");
  ASSERT_TRUE(box.ok) << box.log;
  EXPECT_NEAR(box.llx, 20, 2);   // the box's left edge, not centred
  EXPECT_NEAR(box.lly, -39, 1);  // its lower edge (1 - 40), the baseline of "A1001"
}

TEST(Indigo, RefusedNameWritesNothing) {
  const std::string dir = ScratchDir("indigo-name");
  IndigoSheet(dir, "much too long");
  CaptureMessages();
  EXPECT_EQ(QvWriteIndigoJob(), 160);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 160);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(Indigo, FailedWriteRemovesTheJob) {
  // A limit that stops the job file itself, and one that lets the record
  // files through but stops the first PostScript file.
  for (long limit : {1000L, 4000L}) {
    SCOPED_TRACE(limit);
    ResetAll();
    const std::string dir = ScratchDir("indigo-full");
    IndigoSheet(dir, "full");
    nPages = 1;
    CaptureMessages();
    int result = 0;
    WithFileSizeLimit(limit, [&] { result = QvWriteIndigoJob(); });
    EXPECT_EQ(result, 161);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].number, 161);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

}  // namespace
