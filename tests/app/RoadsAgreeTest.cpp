// Every road from a label gives the same label: a label file printed
// unattended (quorvel --print FILE --quit) through the private CUPS
// scheduler's file queue, and the same file exported as a sheet PDF
// (saved:"pdf"), are rendered by Ghostscript and compared label by label;
// every code reads on both, to the record that label belongs to. And the
// canvas shows every item where each road puts it, in the program and on
// an X11 desktop.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "state/Shared.h"
#include "common/AppRun.h"
#include "common/Bars.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Pascal.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Tiff.h"
#include "common/UserWalk.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/Handles.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/Windows.h"
#include "ui/MenuCommands.h"
#include "ui/SettingsKit.h"

using namespace qvtest;

namespace {

constexpr int kDpi = 150;
// The share of a label's pixels that may differ between the two roads.
constexpr double kMostDiffering = 0.005;

// A code to read on every label: where (points in the label), as what, and
// what each label holds, in the order the labels are printed (row by row);
// one text for all when there is one.
struct Code {
  const char* format;
  Rect rect;
  std::vector<std::string> texts;
  int turn = 0;  // the code is drawn turned counterclockwise by this angle
};

struct Road {
  const char* name;
  // Makes the document in the current records (and the files it names in dir).
  std::function<void(const std::string& dir)> make;
  std::vector<Code> codes;
  std::string file = {};  // a label file of the project's own, instead of make
};

// A sheet of across x down labels of w x h points, 18 points from the
// paper's left and top edges and 12 apart, on a sheet of width x height
// points (a paper of the queue, portrait, so that the print goes on it as
// it stands).
void Sheet(int across, int down, int w, int h, int width, int height) {
  initLabelItems();
  labelBack.across = QvPackCount(across, 0);
  labelBack.down = QvPackCount(down, 0);
  labelBack.leftMargin = labelBack.topMargin = 180;
  labelBack.hGap = labelBack.vGap = 120;
  labelBack.labelWidth = w * 10;
  labelBack.labelHeight = h * 10;
  labelBack.sheetWidth = width * 10;
  labelBack.sheetHeight = height * 10;
}

// One label filling an A6 sheet, and a column of six on an A5 sheet (the
// print takes a sheet row by row, the exported sheet column by column: in
// one column both give the labels their records in the same order).
void OneLabel() { Sheet(1, 1, 261, 384, 297, 420); }
void SixLabels() { Sheet(1, 6, 384, 80, 420, 595); }

// The current settings for a plain code: black bars on white, the text below.
void Plain(int type, const char* data) {
  code = type;
  variation1 = 0;
  Siz = 100;
  Hei = 12;
  human = 1;
  line = 0;
  orient = 0;
  transpar_ent = 0;
  textAsFont = 0;
  customColour = 0;
  black2 = 100;
  cyan2 = magenta2 = yellow2 = 0;
  black22 = cyan22 = magenta22 = yellow22 = 0;
  SetPascal(fontBelow, "Quorvel");
  SetPascal(fontAbove, "Quorvel");
  SetCodeText(data);
}

// Stores the current settings as a barcode item at (left, top) of the label.
LabelItem& Barcode(short left, short top) {
  EXPECT_EQ(addLabelItem(), 0);
  const int n = labelBack.topItem;
  QvLabelItem(labelParts[n])->iteTyp = kItemBarcode;
  setItemData(n, 4);
  LabelItem& it = *QvLabelItem(labelParts[n]);
  it.itRect = Rect{top, left, short(top + 10), short(left + 10)};  // the canvas sizes it to the symbol
  return it;
}

LabelItem& Item(int kind, Rect r) {
  EXPECT_EQ(addLabelItem(), 0);
  LabelItem& it = *QvLabelItem(labelParts[labelBack.topItem]);
  it.iteTyp = int16_t(kind);
  it.itRect = r;
  it.black2 = 100;
  it.transpar_ent = 1;
  return it;
}

void Field(char* field, const std::string& text) {
  std::memset(field, 0, kItemTextSize);
  std::memcpy(field, text.data(), std::min<size_t>(text.size(), kItemTextSize - 1));
}

void PascalField(char* field, const std::string& text) {
  std::memset(field, 0, kItemTextSize);
  field[0] = char(text.size());
  std::memcpy(field + 1, text.data(), text.size());
}

LabelItem& Text(Rect r, const char* font, int size, const char* text, int face = 0, int just = 0) {
  LabelItem& it = Item(kItemText, r);
  PascalField(it.fontBelow, font);
  it.customTeSize = int16_t(size);
  it.TEface = int16_t(face);
  it.TEjust = int16_t(just);
  Handle h = NewHandle(Size(std::strlen(text) + 1));
  std::memcpy(*h, text, std::strlen(text) + 1);
  it.externalH = QvRefOfHandle(h);
  return it;
}

// A picture of hard-edged blocks, w x h pixels.
void WritePicture(const std::string& path, int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, w / 8.0, h / 8.0, w / 4.0, h * 3 / 4.0);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.2, 0.3, 0.8);
  cairo_rectangle(cr, w / 2.0, h / 4.0, w * 3 / 8.0, h / 2.0);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

void SerialSheet(const std::string&) {
  SixLabels();
  Plain(kCodeCode128, "1001");
  Siz = 80;
  LabelItem& it = Barcode(10, 10);
  const char* stored = "1001\vS-\v";  // the value, its prefix and suffix
  it.len1 = 6;                          // the whole text's length
  Field(it.chMainCode, stored);
  Field(it.serPos, stored);
  Field(it.serEnd, "9999");
  Field(it.incAmount, "0001");
  it.humanBits = int16_t((it.humanBits & 1) | (1 << 1));
  it.flushBits = int16_t((it.flushBits & 0x7F) | (1 << 7));
  it.layerBits = int16_t((it.layerBits & 0x7F) | (1 << 7));
}

void ImportSheet(const std::string& dir) {
  {
    std::ofstream f(dir + "/records.csv", std::ios::binary);
    for (int r = 1; r <= 6; ++r) f << "record " << r << ",QV-R" << r << "\n";
  }
  SixLabels();
  Plain(kCodeCode128, "QV-R1");
  Siz = 80;
  LabelItem& code128 = Barcode(10, 10);
  Field(code128.serPos, "\x05<<2>>");  // a length-prefixed template
  code128.humanBits = int16_t((code128.humanBits & 1) | (2 << 1));
  LabelItem& text = Text(Rect{20, 200, 40, 370}, "Helvetica", 12, "record");
  Field(text.serPos, "\x05<<1>>");
  text.humanBits = int16_t(2 << 1);
  text.len1 = 0;  // no fixed length: the whole field
  // Named beside the label file: a label file keeps an import name of at
  // most 58 characters.
  SetPascal(impoFile, "records.csv");
}

void Texts(const std::string&) {
  OneLabel();
  Plain(kCodeEAN13, "590123412345");  // digits as outline glyphs
  Siz = 150;
  Barcode(10, 10);
  Plain(kCodeCode128, "Font-128");
  textAsFont = 1;  // the line as font text, in a font of its own
  SetPascal(fontBelow, "Helvetica");
  Siz = 60;
  Barcode(10, 90);
  Plain(kCodeISBN, "978030640615");  // the ISBN line above the code
  variation1 = kVarISBN13;
  Siz = 150;
  Barcode(10, 170);
  Text(Rect{270, 10, 285, 250}, "Helvetica", 12, "One line of text");
  Text(Rect{290, 10, 330, 130}, "Times", 10, "A block of words wrapped into its box", 0, 1);
  Text(Rect{340, 10, 360, 250}, "Helvetica", 12, "Reversed", 0x81, -1).black22 = 0;
}

void Shapes(const std::string&) {
  OneLabel();
  Item(kItemRect, Rect{10, 10, 60, 120}).line = 2;
  LabelItem& filled = Item(kItemRectFilled, Rect{10, 140, 60, 250});
  filled.line = 1;
  filled.cyan2 = 60;
  filled.black2 = 20;
  Item(kItemOval, Rect{70, 10, 130, 120}).line = 3;
  LabelItem& oval = Item(kItemOvalFilled, Rect{70, 140, 130, 250});
  oval.line = 1;
  oval.magenta2 = 70;
  oval.black2 = 0;
  Item(kItemLine, Rect{140, 10, 200, 120}).line = 2;
  // A code in a spot colour.
  Plain(kCodeCode128, "SPOT-1");
  Siz = 80;
  customColour = 1;
  SetPascal(customCol, "QV Spot Blue");
  cyan2 = 100;
  magenta2 = 70;
  black2 = 10;
  Barcode(10, 220);
}

void Turned(const std::string&) {
  OneLabel();
  const struct {
    const char* data;
    short left, top;
    int angle;
  } turns[] = {{"T-90", 20, 60, 90}, {"T-270", 130, 60, 270}, {"T-180", 10, 200, 180}};
  for (const auto& t : turns) {
    Plain(kCodeCode128, t.data);
    Siz = 70;
    LabelItem& it = Barcode(t.left, t.top);
    it.orientBits = int16_t((it.orientBits & ~(0x3FF << 1)) | (t.angle << 1));
  }
  Text(Rect{310, 20, 330, 200}, "Helvetica", 12, "Turned text").orientBits = int16_t(90 << 1);
}

void Pictures(const std::string& dir) {
  OneLabel();
  const std::string png = dir + "/blocks.png";
  WritePicture(png, 160, 100);
  LabelItem& linked = Item(kItemPicture, Rect{10, 10, 110, 170});
  linked.Hei = kPictLinkedFile;
  Field(linked.chMainCode, png);
  std::ofstream(dir + "/placed.eps", std::ios::binary)
      << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 120 80\n%%EndComments\n"
         "0 setgray 10 10 30 60 rectfill 0.5 setgray 50 10 60 20 rectfill\n"
         "0 setgray 80 55 18 0 360 arc fill\n%%EOF\n";
  LabelItem& placed = Item(kItemPicture, Rect{120, 10, 200, 130});
  placed.Hei = kPictRawBytes;
  PascalField(placed.chAddCode, dir);
  PascalField(placed.chMainCode, "placed.eps");
  placed.AboveHu = 120;
  placed.checkBits = 80;
  Plain(kCodeCode128, "PIC-1");
  Siz = 80;
  Barcode(10, 220);
}

const std::vector<Road>& Roads() {
  static const std::vector<Road> roads = {
      {"sheet",
       nullptr,
       {{"EAN-13", kSheetCodes[0].rect, {"5901234123457"}}, {"Code128", kSheetCodes[1].rect, {"QV-128"}}},
       SheetFixturePath()},
      {"texts",
       Texts,
       {{"EAN-13", Rect{0, 0, 85, 261}, {"5901234123457"}},
        {"Code128", Rect{85, 0, 160, 261}, {"Font-128"}},
        {"EAN-13", Rect{160, 0, 265, 261}, {"9780306406157"}}}},
      {"shapes", Shapes, {{"Code128", Rect{210, 0, 300, 261}, {"SPOT-1"}}}},
      {"turned",
       Turned,
       {{"Code128", Rect{0, 40, 150, 125}, {"T-90"}, 90},
        {"Code128", Rect{0, 150, 150, 261}, {"T-270"}, 270},
        {"Code128", Rect{160, 0, 250, 261}, {"T-180"}, 180}}},
      {"pictures", Pictures, {{"Code128", Rect{210, 0, 300, 261}, {"PIC-1"}}}},
      {"import", ImportSheet,
       {{"Code128", Rect{0, 0, 80, 190}, {"QV-R1", "QV-R2", "QV-R3", "QV-R4", "QV-R5", "QV-R6"}}}},
      {"serial", SerialSheet,
       {{"Code128", Rect{0, 0, 80, 190}, {"S-1001", "S-1002", "S-1003", "S-1004", "S-1005", "S-1006"}}}},
  };
  return roads;
}

// The characters of the text pdftotext reads from a PDF, sorted, blanks and
// line ends left out: the two pages place the same characters, but not
// necessarily in the same order, nor with the same gaps between them.
std::string TextCharacters(const std::string& pdf) {
  std::string text, err;
  if (RunCapture({"pdftotext", pdf, "-"}, &text, &err) != 0) return "(pdftotext failed: " + err + ")";
  std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
  std::sort(text.begin(), text.end());
  return text;
}

// How Ghostscript renders both pages. A bar paints the pixels whose centres
// it covers (by default every pixel it touches, which widens each bar by a
// pixel: at 150 dpi a module of a 100 % EAN-13 is under two pixels wide).
// The page is moved by (dx, dy) points: the CUPS filters centre the sheet on
// its paper, and the printed page is moved back so that the sheet's top-left
// corner lies at the page's, as on the exported page.
std::vector<std::string> Rendering(double dx, double dy) {
  char code[128];
  std::snprintf(code, sizeof code, "<</PageOffset [%.3f %.3f]>> setpagedevice 0 0 .setfilladjust2", dx, dy);
  return {"-c", code, "-f"};
}

std::string WriteLabelFile(const Road& road, const std::string& dir) {
  if (!road.file.empty()) return road.file;
  road.make(dir);
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  killLabelItems();
  const std::string path = dir + "/" + road.name + ".lbl";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  return path;
}

// The pixels of the w x h box at (x0, y0) (pixels from the pages' top-left
// corners), and how many of them differ between a and b by more than a
// third of the grey scale.
struct Differing {
  long count = 0, of = 0;
};
Differing Compare(const Bitmap& a, const Bitmap& b, int x0, int y0, int w, int h) {
  Differing d;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const int pa = x < a.width && y < a.height ? a.at(x, y) : 255;
      const int pb = x < b.width && y < b.height ? b.at(x, y) : 255;
      ++d.of;
      d.count += std::abs(pa - pb) > 85;
    }
  return d;
}

}  // namespace

// Each label file of the table, printed and exported: inside every label at
// most 0.5% of the pixels differ with the pages laid on each other at the
// sheet's top-left corner, and every code reads on both pages to its label's
// record. The printed sheet fixture holds its "QV-128" as text.
TEST(RoadsAgree, PrintedAndExportedLabelsAreTheSame) {
  const CupsServer& cups = PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string dir = ScratchDir("roads-agree");
  const std::string queueOutput = cups.outDir + "/qvfile.pdf";
  std::vector<GsPage> pages;
  std::vector<LabelLayout> sheets;
  for (const Road& road : Roads()) {
    SCOPED_TRACE(road.name);
    const std::string folder = dir + "/" + road.name;
    std::filesystem::create_directories(folder);
    const std::string label = WriteLabelFile(road, folder);
    std::string why;
    const std::string bytes = ReadFile(label);
    ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
    sheets.push_back(labelBack);
    killLabelItems();

    std::filesystem::remove(queueOutput);
    const AppRun printed = RunApp({"--print", label, "--quit"}, "", folder);
    ASSERT_EQ(printed.status, 0) << printed.errors;
    const std::string print = dir + "/" + road.name + "-print.pdf";
    ASSERT_TRUE(WaitForCupsQueue(0, qvtest::kCupsJob) && std::filesystem::exists(queueOutput)) << printed.errors;
    std::filesystem::copy_file(queueOutput, print, std::filesystem::copy_options::overwrite_existing);
    const std::string exported = dir + "/" + road.name + "-export.pdf";
    const AppRun written =
        RunApp({label, "--script", "{saved:\"pdf\", export:\"" + exported + "\"}", "--quit"}, "", folder);
    ASSERT_EQ(written.status, 0) << written.errors;
    // Where the filters put the sheet on the paper they printed it on.
    double printW = 0, printH = 0;
    ASSERT_TRUE(qvtest::PdfPageSize(print, &printW, &printH));
    const double sheetW = sheets.back().sheetWidth / 10.0, sheetH = sheets.back().sheetHeight / 10.0;
    pages.push_back({print, Rendering((sheetW - printW) / 2, (printH - sheetH) / 2)});
    pages.push_back({exported, Rendering(0, 0)});
  }
  const std::vector<GsRender> renders = RenderEachWithGhostscript(pages, kDpi);
  ASSERT_EQ(renders.size(), 2 * Roads().size());

  const auto px = [](double points) { return int(std::lround(points * kDpi / 72)); };
  for (size_t k = 0; k < Roads().size(); ++k) {
    const Road& road = Roads()[k];
    SCOPED_TRACE(road.name);
    const GsRender& print = renders[2 * k];
    const GsRender& exported = renders[2 * k + 1];
    ASSERT_TRUE(print.ok) << print.log;
    ASSERT_TRUE(exported.ok) << exported.log;
    // No text is lost on either road (a lost digit is too few pixels to
    // tell).
    EXPECT_EQ(TextCharacters(pages[2 * k].path), TextCharacters(pages[2 * k + 1].path));
    WritePng(print.bitmap, dir + "/" + road.name + "-print.png");
    WritePng(exported.bitmap, dir + "/" + road.name + "-export.png");
    const LabelLayout& sheet = sheets[k];
    const int across = int(unsigned(sheet.across) % 1280), down = int(unsigned(sheet.down) % 1280);
    int n = 0;
    for (int row = 1; row <= down; ++row)
      for (int column = 1; column <= across; ++column, ++n) {
        SCOPED_TRACE("label " + std::to_string(n + 1));
        int64_t left, top;
        QvLabelPosition(sheet, column, row, &left, &top);
        const double x = left / 10.0, y = top / 10.0;
        const Differing d =
            Compare(print.bitmap, exported.bitmap, px(x), px(y), px(sheet.labelWidth / 10.0), px(sheet.labelHeight / 10.0));
        EXPECT_LE(d.count, long(kMostDiffering * double(d.of))) << d.count << " of " << d.of << " pixels differ";
        for (const Code& c : road.codes) {
          const std::string want = c.texts.size() == 1 ? c.texts[0] : c.texts[size_t(n)];
          for (const GsRender* page : {&print, &exported}) {
            const Bitmap region = TurnClockwise(
                Crop(page->bitmap, px(x + c.rect.left), px(y + c.rect.top), px(c.rect.right - c.rect.left),
                     px(c.rect.bottom - c.rect.top)),
                c.turn);
            EXPECT_EQ(DecodeBitmap(region, c.format).text, want)
                << c.format << (page == &print ? " printed" : " exported");
          }
        }
      }
  }
  // The Code 128's line of the sheet fixture, as text of the printed page
  // (its characters stand one by one at the code's spacing, which the
  // reader may take for blanks between them).
  std::string text, err;
  ASSERT_EQ(RunCapture({"pdftotext", pages[0].path, "-"}, &text, &err), 0) << err;
  std::erase_if(text, [](char c) { return c == ' '; });
  EXPECT_NE(text.find("QV-128"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// The canvas against every road: a label holding a text, an EAN-13, a Code
// 128, a filled rectangle and an oval in colour, and texts turned by 90,
// 180 and 270 degrees, opened as a user opens it, drawn on the canvas at
// zoom 100 and 200, and written as PDF, EPS, PostScript, PICT and TIFF and
// printed to the CUPS queue: every item's ink stands where the PDF puts it,
// within a pixel of the compared resolution (the PICT and the TIFF at 300
// dpi and finer); the text reads where pdftotext places it, and the TIFF
// shows the shape in its colour.

namespace {

// An item of the label: where its ink may be (points in the label: its
// rectangle, turned, grown by 4 points) and, for a text, its words.
struct Placed {
  const char* name;
  Rect region;
  std::vector<std::string> words;
};

constexpr int kLabelW = 300, kLabelH = 180;
constexpr int kSheetW = 420, kSheetH = 595;  // A5, a paper of the queue
constexpr int kLeft = 18, kTop = 36;         // the label on the sheet

// A region of the label: (left, top)-(right, bottom) grown by 4 points.
Rect Region(int left, int top, int right, int bottom) {
  return Rect{short(top - 4), short(left - 4), short(bottom + 4), short(right + 4)};
}

const std::vector<Placed>& ParityItems() {
  static const std::vector<Placed> items = {
      {"text", Region(10, 4, 110, 26), {"Tea", "250g"}},
      {"EAN-13", Region(12, 36, 122, 82), {}},
      {"Code 128", Region(150, 6, 290, 44), {}},
      {"filled rectangle", Region(149, 49, 201, 81), {}},
      {"oval", Region(219, 49, 281, 81), {}},
      {"text at 90", Region(42, 96, 58, 158), {"Turn", "90"}},
      {"text at 180", Region(90, 150, 170, 166), {"Turn", "180"}},
      {"text at 270", Region(222, 86, 238, 148), {"Turn", "270"}},
  };
  return items;
}

// The label of ParityItems on an A5 sheet.
void ParityLabel(const std::string&) {
  Sheet(1, 1, kLabelW, kLabelH, kSheetW, kSheetH);
  labelBack.leftMargin = kLeft * 10;
  labelBack.topMargin = kTop * 10;
  Text(Rect{4, 10, 24, 110}, "Helvetica", 12, "Tea 250g");
  Plain(kCodeEAN13, "590123412345");
  Hei = 15;
  Barcode(12, 36);
  Plain(kCodeCode128, "QV-128");
  Siz = 50;
  Barcode(150, 6);
  LabelItem& filled = Item(kItemRectFilled, Rect{50, 150, 80, 200});
  filled.line = 2;
  filled.cyan2 = 100;
  filled.black2 = 50;
  Item(kItemOval, Rect{50, 220, 80, 280}).line = 2;
  Text(Rect{120, 20, 134, 80}, "Helvetica", 12, "Turn 90").orientBits = int16_t(90 << 1);
  Text(Rect{150, 90, 166, 170}, "Helvetica", 12, "Turn 180").orientBits = int16_t(180 << 1);
  Text(Rect{110, 200, 124, 260}, "Helvetica", 12, "Turn 270").orientBits = int16_t(270 << 1);
}

// The box of the dark pixels (grey below 128) of a page in region (points
// of the label, whose top-left corner lies at (x, y) points of the page),
// in pixels from the label's corner; empty (right below left) when there
// are none.
struct Ink {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  bool any() const { return right >= left; }
};
Ink InkIn(const Bitmap& b, double dpi, double x, double y, const Rect& region) {
  const double k = dpi / 72;
  Ink ink;
  const int x0 = std::max(0, int(std::floor((x + region.left) * k))), x1 = std::min(b.width, int(std::ceil((x + region.right) * k)));
  const int y0 = std::max(0, int(std::floor((y + region.top) * k))), y1 = std::min(b.height, int(std::ceil((y + region.bottom) * k)));
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px)
      if (b.at(px, py) < 128) {
        ink.left = std::min(ink.left, px - x * k), ink.right = std::max(ink.right, px + 1 - x * k);
        ink.top = std::min(ink.top, py - y * k), ink.bottom = std::max(ink.bottom, py + 1 - y * k);
      }
  return ink;
}

// Empty when got is within tolerance pixels of want on every side.
std::string InkDiffers(const Ink& want, const Ink& got, double tolerance) {
  if (!want.any()) return "nothing on the PDF";
  if (!got.any()) return "nothing drawn";
  const double d[4] = {got.left - want.left, got.top - want.top, got.right - want.right, got.bottom - want.bottom};
  for (double v : d)
    if (std::fabs(v) > tolerance + 1e-9) {
      char s[160];
      std::snprintf(s, sizeof s, "off by %.1f %.1f %.1f %.1f pixels (left, top, right, bottom)", d[0], d[1], d[2], d[3]);
      return s;
    }
  return "";
}

// A picture file played into a world at dpi: its frame is the label.
Bitmap PictAt(const std::string& path, double dpi) {
  Bitmap b;
  PicHandle pic = QvReadPictFile(path.c_str());
  if (!pic) return b;
  const Rect to{0, 0, short(std::lround(kLabelH * dpi / 72)), short(std::lround(kLabelW * dpi / 72))};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &to, nullptr, nullptr, 0) == noErr) {
    CGrafPtr kept = nullptr;
    GetGWorld(&kept, nullptr);
    SetGWorld(world, nullptr);
    EraseRect(&to);
    DrawPicture(pic, &to);
    const std::string png = path + ".png";
    QvSavePortPNG(reinterpret_cast<GrafPtr>(world), png.c_str());
    ReadPngGray(png, &b);
    SetGWorld(kept, nullptr);
    DisposeGWorld(world);
  }
  KillPicture(pic);
  return b;
}

// pdftotext's words of a PDF's first page with their boxes (points, from
// the page's top-left corner).
struct Word {
  std::string text;
  double x0, y0, x1, y1;
};
std::vector<Word> PdfWords(const std::string& pdf) {
  std::string out, err;
  std::vector<Word> words;
  if (RunCapture({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"}, &out, &err) != 0) return words;
  for (size_t at = out.find("<word "); at != std::string::npos; at = out.find("<word ", at + 1)) {
    Word w{};
    const size_t close = out.find('>', at), end = out.find("</word>", at);
    if (close == std::string::npos || end == std::string::npos ||
        std::sscanf(out.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.x0, &w.y0, &w.x1,
                    &w.y1) != 4)
      continue;
    w.text = out.substr(close + 1, end - close - 1);
    words.push_back(w);
  }
  return words;
}

class RoadsAgreeWithCanvas : public SettingsWindowTest {};

// The road's label written as a file in a scratch folder of its own (dir)
// and printed from the command line to the queue (--print FILE --quit): the
// label file and the job's own PDF, written as dir/print.pdf.
void PrintToQueue(const Road& road, std::string* dir, std::string* label, std::string* pdf) {
  const CupsServer& cups = PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  *dir = ScratchDir(std::string("roads-") + road.name);
  *label = WriteLabelFile(road, *dir);
  const int jobs = CupsJobsReceived();
  const AppRun printed = RunApp({"--print", *label, "--quit"}, "", *dir);
  ASSERT_EQ(printed.status, 0) << printed.errors;
  ASSERT_EQ(CupsJobsReceived(), jobs + 1);
  *pdf = *dir + "/print.pdf";
  ASSERT_TRUE(WriteFile(*pdf, LastJobDocument()));
}

// The open canvas brought up to zoom by the zoom button of its foot, saved
// as dir/canvas-ZOOM.png and read back in grey.
void CanvasAtZoom(int zoom, const std::string& dir, Bitmap* bitmap) {
  while (labelDesc.zoom < zoom) {
    Rect all;
    GetWindowPortBounds(disp2, &all);
    const Point zoomIn{short(all.bottom - 8), 24};
    QvPostMouseDown(disp2, zoomIn, 0);
    QvPostMouseUp(disp2, zoomIn, 0);
    SettingsWindowTest::Pump();
  }
  ASSERT_EQ(labelDesc.zoom, zoom);
  const std::string png = dir + "/canvas-" + std::to_string(zoom) + ".png";
  ASSERT_TRUE(QvSaveWindowPNG(disp2, png.c_str()));
  ASSERT_TRUE(ReadPngGray(png, bitmap));
}

}  // namespace

TEST_F(RoadsAgreeWithCanvas, EveryRoadPutsEachItemWhereTheCanvasShowsIt) {
  // Printed from the command line to the queue: the job's own PDF.
  std::string dir, label, print;
  ASSERT_NO_FATAL_FAILURE(PrintToQueue(Road{"canvas", ParityLabel, {}, ""}, &dir, &label, &print));

  // Opened as a user opens it: the canvas at zoom 100, then 200 by the zoom
  // button of the canvas's foot.
  AppleEvent reply;
  ASSERT_EQ(QvDispatchAppleEvent(TextEvent(kCoreEventClass, kAEOpenDocuments, label), &reply), noErr);
  Pump();
  ASSERT_TRUE(disp2);
  ASSERT_EQ(labelDesc.zoom, 100);
  struct Canvas {
    int zoom;
    Bitmap bitmap;
  };
  std::vector<Canvas> canvases;
  for (int zoom : {100, 200}) {
    Canvas c{zoom, {}};
    ASSERT_NO_FATAL_FAILURE(CanvasAtZoom(zoom, dir, &c.bitmap));
    canvases.push_back(c);
  }

  // The files, as a script asks for them; the TIFF through the output kind
  // the settings window chooses.
  for (const char* kind : {"pdf", "eps5", "eps", "ps", "pictfile"})
    ASSERT_EQ(DoScript("{saved:\"" + std::string(kind) + "\", export:\"" + dir + "/label." + kind + "\"}"), noErr)
        << kind;
  doMenu(10, 133);  // Output > TIFF
  ASSERT_EQ(tool, kOutTiff);
  ASSERT_EQ(DoScript("{export:\"" + dir + "/label.tif\"}"), noErr);

  const std::string pdf = dir + "/label.pdf";
  const std::vector<std::string> page = {"-dDEVICEWIDTHPOINTS=" + std::to_string(kSheetW),
                                         "-dDEVICEHEIGHTPOINTS=" + std::to_string(kSheetH), "-dFIXEDMEDIA"};
  struct Rendered {
    std::string name;
    double dpi;
    Bitmap bitmap;
  };
  std::vector<Rendered> roads;
  // Ghostscript renders each road at the canvas's resolutions and at 300
  // and 600 dpi, the page at the sheet's size.
  const std::vector<std::string> names = {"label.pdf", "label.eps5", "label.eps", "label.ps", "print.pdf"};
  for (int dpi : {72, 144, 300, 576, 600}) {
    std::vector<GsPage> pages;
    for (const std::string& n : names) pages.push_back({dir + "/" + n, n == "label.ps" ? page : std::vector<std::string>{}});
    const std::vector<GsRender> r = RenderEachWithGhostscript(pages, dpi);
    ASSERT_EQ(r.size(), names.size());
    for (size_t k = 0; k < names.size(); ++k) {
      ASSERT_TRUE(r[k].ok) << names[k] << ": " << r[k].log;
      roads.push_back({names[k], double(dpi), r[k].bitmap});
    }
  }
  const auto rendered = [&](const std::string& name, double dpi) -> const Bitmap& {
    for (const Rendered& r : roads)
      if (r.name == name && r.dpi == dpi) return r.bitmap;
    static const Bitmap none;
    return none;
  };
  const TiffRead tiff = ReadTiff(dir + "/label.tif");
  ASSERT_TRUE(tiff.ok) << tiff.error;
  ASSERT_EQ(tiff.width, unsigned(kLabelW * 600 / 72));
  // The TIFF holds the shape in its colour: green and blue over red, as
  // cyan with black shows, inside the rectangle.
  if (!tiff.red.empty()) {
    const uint8_t index = tiff.rows[size_t(65 * 600 / 72)][size_t(175 * 600 / 72)];
    const int r = tiff.red[index] >> 8, g = tiff.green[index] >> 8, b = tiff.blue[index] >> 8;
    EXPECT_TRUE(g > r + 60 && b > r + 60 && g < 220) << r << " " << g << " " << b;
  } else {
    ADD_FAILURE() << "a grey TIFF of a coloured label";
  }
  // The PICT at the resolution it holds (eighths of a point).
  const Bitmap pict = PictAt(dir + "/label.pictfile", 576);
  ASSERT_GT(pict.width, 0);

  for (const Placed& item : ParityItems()) {
    SCOPED_TRACE(item.name);
    // The PDF at each resolution is the reference.
    for (const Canvas& c : canvases) {
      const Ink want = InkIn(rendered("label.pdf", 72.0 * c.zoom / 100), 72.0 * c.zoom / 100, kLeft, kTop, item.region);
      const Ink got = InkIn(c.bitmap, 72.0 * c.zoom / 100, (labelDesc.originX) * 100.0 / c.zoom,
                            (labelDesc.originY + offbar) * 100.0 / c.zoom, item.region);
      EXPECT_EQ(InkDiffers(want, got, 1), "") << "canvas at zoom " << c.zoom;
    }
    const Ink want300 = InkIn(rendered("label.pdf", 300), 300, kLeft, kTop, item.region);
    for (const char* n : {"label.eps5", "label.eps", "label.ps", "print.pdf"})
      EXPECT_EQ(InkDiffers(want300, InkIn(rendered(n, 300), 300, kLeft, kTop, item.region), 1), "") << n;
    // The picture within a 300-dpi pixel, two of its own.
    const Ink want576 = InkIn(rendered("label.pdf", 576), 576, kLeft, kTop, item.region);
    EXPECT_EQ(InkDiffers(want576, InkIn(pict, 576, 0, 0, item.region), 2), "") << "PICT";
    const Ink want600 = InkIn(rendered("label.pdf", 600), 600, kLeft, kTop, item.region);
    EXPECT_EQ(InkDiffers(want600, InkIn(tiff.grey, 600, 0, 0, item.region), 2), "") << "TIFF";
  }

  // The texts' words where pdftotext reads them, in the exported and the
  // printed PDF alike: inside the ink the canvas shows of their item.
  for (const std::string& file : {pdf, print}) {
    SCOPED_TRACE(file);
    const std::vector<Word> words = PdfWords(file);
    for (const Placed& item : ParityItems()) {
      if (item.words.empty()) continue;
      SCOPED_TRACE(item.name);
      const Ink ink = InkIn(canvases[1].bitmap, 144, labelDesc.originX / 2.0, (labelDesc.originY + offbar) / 2.0,
                            item.region);
      if (!ink.any()) continue;  // said above
      // The ink in points of the label, a canvas pixel either way.
      const double x0 = ink.left / 2.0 - 0.5, y0 = ink.top / 2.0 - 0.5, x1 = ink.right / 2.0 + 0.5,
                   y1 = ink.bottom / 2.0 + 0.5;
      double wx0 = 1e9, wy0 = 1e9, wx1 = -1e9, wy1 = -1e9;
      for (const std::string& text : item.words) {
        const auto w = std::find_if(words.begin(), words.end(), [&](const Word& w) {
          const double cx = (w.x0 + w.x1) / 2 - kLeft, cy = (w.y0 + w.y1) / 2 - kTop;
          return w.text == text && cx > item.region.left && cx < item.region.right && cy > item.region.top &&
                 cy < item.region.bottom;
        });
        if (w == words.end()) {
          ADD_FAILURE() << "no word " << text;
          continue;
        }
        wx0 = std::min(wx0, w->x0 - kLeft), wy0 = std::min(wy0, w->y0 - kTop);
        wx1 = std::max(wx1, w->x1 - kLeft), wy1 = std::max(wy1, w->y1 - kTop);
      }
      // pdftotext's boxes hold the glyphs' whole advance and font height:
      // the ink the canvas shows lies inside them.
      EXPECT_TRUE(x0 >= wx0 - 1 && y0 >= wy0 - 1 && x1 <= wx1 + 1 && y1 <= wy1 + 1)
          << "ink " << x0 << " " << y0 << " " << x1 << " " << y1 << ", words " << wx0 << " " << wy0 << " " << wx1
          << " " << wy1;
    }
  }
}

// ---------------------------------------------------------------------------
// Variable items on the canvas as they print: a text and a Code 128 given
// serial numbers with a prefix and a suffix, and a text and a Code 128
// filled from the first record of an import file. The canvas (the label
// opened as a user opens it, at zoom 100) shows each where and as the
// exported PDF and the printed job do: the same ink box, the codes reading
// the same, and the texts' words as pdftotext reads them from both PDFs.

namespace {

constexpr int kVarW = 390, kVarH = 160;

struct VariableItem {
  const char* name;
  Rect region;            // where its ink may be, points of the label
  const char* format;     // the code's format, or null for a text
  std::string printed;    // the code's reading, or the text's words joined by blanks
};

const std::vector<VariableItem>& VariableItems() {
  static const std::vector<VariableItem> items = {
      {"serial text", Region(10, 4, 190, 32), nullptr, "LOT-0001-A"},
      {"merged text", Region(200, 4, 380, 32), nullptr, "Name: Alpha"},
      {"serial Code 128", Region(10, 50, 380, 90), "Code128", "S-1001-Z"},
      {"merged Code 128", Region(10, 100, 380, 140), "Code128", "QV-R1"},
  };
  return items;
}

void Serial(LabelItem& it, const std::string& value, const std::string& prefix, const std::string& suffix,
            const char* end, const char* step) {
  const std::string stored = value + '\v' + prefix + '\v' + suffix;
  Field(it.chMainCode, stored);
  Field(it.serPos, value);
  Field(it.serEnd, end);
  Field(it.incAmount, step);
  it.len1 = int32_t(prefix.size() + value.size() + suffix.size());  // the whole text, as the panel stores it
  it.humanBits = int16_t((it.humanBits & 1) | (1 << 1));
  it.flushBits = int16_t((it.flushBits & 0x7F) | (1 << 7));
  it.layerBits = int16_t((it.layerBits & 0x7F) | (1 << 7));
}

void Merged(LabelItem& it, const std::string& templ) {
  PascalField(it.serPos, templ);  // the template behind its length
  it.humanBits = int16_t((it.humanBits & 1) | (2 << 1));
  it.len1 = 0;  // no fixed length: the whole field
}

void VariableLabel(const std::string& dir) {
  {
    std::ofstream f(dir + "/records.csv", std::ios::binary);
    f << "QV-R1,Alpha\nQV-R2,Beta\n";
  }
  Sheet(1, 1, kVarW, kVarH, kSheetW, kSheetH);
  labelBack.leftMargin = kLeft * 10;
  labelBack.topMargin = kTop * 10;
  // The texts are items of an EAN-13 (the code type a new item takes),
  // whose data drops blanks and hyphens: a text keeps them.
  LabelItem& serialText = Text(Rect{8, 10, 28, 190}, "Helvetica", 12, "0001");
  serialText.code = kCodeEAN13;
  Serial(serialText, "0001", "LOT-", "-A", "0099", "0001");
  LabelItem& mergedText = Text(Rect{8, 200, 28, 380}, "Helvetica", 12, "Name");
  mergedText.code = kCodeEAN13;
  Merged(mergedText, "Name: <<2>>");
  Plain(kCodeCode128, "1001");
  Serial(Barcode(10, 50), "1001", "S-", "-Z", "9999", "0001");
  Plain(kCodeCode128, "QV-R1");
  Merged(Barcode(10, 100), "<<1>>");
  SetPascal(impoFile, "records.csv");
}

}  // namespace

TEST_F(RoadsAgreeWithCanvas, VariableItemsShowOnTheCanvasWhatPrints) {
  std::string dir, label, print;
  ASSERT_NO_FATAL_FAILURE(PrintToQueue(Road{"variable", VariableLabel, {}, ""}, &dir, &label, &print));
  const std::string pdf = dir + "/label.pdf";
  const AppRun exported = RunApp({label, "--script", "{saved:\"pdf\", export:\"" + pdf + "\"}", "--quit"}, "", dir);
  ASSERT_EQ(exported.status, 0) << exported.errors;

  // Opened as a user opens it, from its folder (the import file is named
  // beside it); the folder is left again at the end.
  char kept[4096];
  ASSERT_NE(getcwd(kept, sizeof kept), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  struct Back {
    const char* to;
    ~Back() { EXPECT_EQ(chdir(to), 0); }
  } back{kept};
  AppleEvent reply;
  ASSERT_EQ(QvDispatchAppleEvent(TextEvent(kCoreEventClass, kAEOpenDocuments, label), &reply), noErr);
  Pump();
  ASSERT_TRUE(disp2);
  ASSERT_EQ(labelDesc.zoom, 100);
  // The canvas at zoom 100, then 200.
  Bitmap canvases[2];
  for (int z = 0; z < 2; ++z) ASSERT_NO_FATAL_FAILURE(CanvasAtZoom(100 * (z + 1), dir, &canvases[z]));
  // The label's corner on the canvas, in points at zoom 100 and 200.
  const double cx[2] = {double(labelDesc.originX), labelDesc.originX / 2.0};
  const double cy[2] = {double(labelDesc.originY + offbar), (labelDesc.originY + offbar) / 2.0};

  // Both PDFs at the canvas's two resolutions.
  std::vector<GsRender> r[2];
  for (int z = 0; z < 2; ++z) {
    r[z] = RenderEachWithGhostscript({{pdf, {}}, {print, {}}}, 72 * (z + 1));
    ASSERT_EQ(r[z].size(), 2u);
    for (const GsRender& g : r[z]) ASSERT_TRUE(g.ok) << g.log;
  }
  const std::vector<Word> words[2] = {PdfWords(pdf), PdfWords(print)};
  const char* const roads[2] = {"exported", "printed"};
  for (const VariableItem& item : VariableItems()) {
    SCOPED_TRACE(item.name);
    for (int z = 0; z < 2; ++z) {
      const double dpi = 72.0 * (z + 1);
      const Ink got = InkIn(canvases[z], dpi, cx[z], cy[z], item.region);
      for (int k = 0; k < 2; ++k)
        EXPECT_EQ(InkDiffers(InkIn(r[z][k].bitmap, dpi, kLeft, kTop, item.region), got, 1), "")
            << roads[k] << " at zoom " << 100 * (z + 1);
    }
    if (!item.format) {
      // The words of the item's box, in the order they stand.
      for (int k = 0; k < 2; ++k) {
        std::string text;
        for (const Word& w : words[k]) {
          const double mx = (w.x0 + w.x1) / 2 - kLeft, my = (w.y0 + w.y1) / 2 - kTop;
          if (mx > item.region.left && mx < item.region.right && my > item.region.top && my < item.region.bottom)
            text += (text.empty() ? "" : " ") + w.text;
        }
        EXPECT_EQ(text, item.printed) << roads[k];
      }
      continue;
    }
    // The code reads the same on the canvas at zoom 200 and on both PDFs.
    const auto region = [&](const Bitmap& b, double x, double y) {
      return Crop(b, int((x + item.region.left) * 2), int((y + item.region.top) * 2),
                  int((item.region.right - item.region.left) * 2), int((item.region.bottom - item.region.top) * 2));
    };
    EXPECT_EQ(DecodeBitmap(region(canvases[1], cx[1], cy[1]), item.format).text, item.printed) << "canvas";
    for (int k = 0; k < 2; ++k)
      EXPECT_EQ(DecodeBitmap(region(r[1][k].bitmap, kLeft, kTop), item.format).text, item.printed) << roads[k];
  }
}

namespace {

// The canvas shows the label from this point of its content at zoom 100.
constexpr int kCanvasLeft = 32, kCanvasTop = 52;

// The label opened from the command line on an X11 desktop, its canvas's
// picture taken from the screen as the user sees it: every item's ink where
// the printed job puts it, within a pixel of the canvas's 72 dpi.
void CanvasOnTheDesktop(const std::string& display, bool bare) {
  const std::string mode = bare ? "bare" : "managed";
  std::string dir, label, print;
  ASSERT_NO_FATAL_FAILURE(PrintToQueue(Road{bare ? "desktop-bare" : "desktop-managed", ParityLabel, {}, ""}, &dir, &label, &print));
  const std::vector<GsRender> printed = RenderEachWithGhostscript({{print, {}}}, 72);
  ASSERT_EQ(printed.size(), 1u);
  ASSERT_TRUE(printed[0].ok) << printed[0].log;

  AppOnDisplay app({label}, display, ScratchDir("desktop-canvas-home-" + mode), dir);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), bare);
  ASSERT_NE(user.Window(label, kAppStart), 0u) << app.Errors();
  user.Settle();
  const std::string shot = OutDir() + "/desktop-canvas-" + mode + ".png";
  ASSERT_TRUE(user.ShotOfContent(label, kCanvasLeft, kCanvasTop, kCanvasLeft + kLabelW, kCanvasTop + kLabelH, shot));
  Bitmap canvas;
  ASSERT_TRUE(ReadPngGray(shot, &canvas));
  for (const Placed& item : ParityItems()) {
    SCOPED_TRACE(item.name);
    const Ink want = InkIn(printed[0].bitmap, 72, kLeft, kTop, item.region);
    ASSERT_TRUE(want.any()) << "nothing printed";
    EXPECT_EQ(InkDiffers(want, InkIn(canvas, 72, 0, 0, item.region), 1), "") << "the canvas on the screen: " << shot;
  }

  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(kAppStep), 0) << app.Errors();
}

}  // namespace

TEST(RoadsAgreeOnTheDesktop, TheCanvasOnTheScreenShowsWhatPrintsWithAWindowManager) {
  OnDesktop(true, [](const std::string& display) { CanvasOnTheDesktop(display, false); });
}

TEST(RoadsAgreeOnTheDesktop, TheCanvasOnTheScreenShowsWhatPrintsWithoutAWindowManager) {
  OnDesktop(false, [](const std::string& display) { CanvasOnTheDesktop(display, true); });
}
