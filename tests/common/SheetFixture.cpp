/*
 * Makes label files for tests, turns sheets into PDF, and reads back what each label shows. The
 * writers go through the program's shared label records: they load or build items there, turn them
 * into bytes, drop the items and write the file, so they replace whatever label was in those
 * records. The readers take the sheet's record as an argument and cut the page's picture at the
 * places QvLabelPosition gives. Sheet measures are in tenths of a point, while item rectangles are
 * in whole points.
 */
#include "common/SheetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Pascal.h"
#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "render/Print.h"

namespace qvtest {

void ExpectSheetCodesDecode(const Bitmap& page, int dpi, const LabelLayout& sheet) {
  auto px = [dpi](double points) { return int(points * dpi / 72); };
  for (int column = 1; column <= 2; ++column)
    for (int row = 1; row <= 3; ++row) {
      int64_t left, top;
      QvLabelPosition(sheet, column, row, &left, &top);
      for (const SheetCode& c : kSheetCodes) {
        SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(row) + ", " + c.format);
        const double x = left / 10.0 + c.rect.left, y = top / 10.0 + c.rect.top;
        // Four points more on each side keep some of the blank margin a reader needs around the
        // bars, and take up the rounding of px.
        const Bitmap region = Crop(page, px(x - 4), px(y - 4), px(c.rect.right - c.rect.left + 8),
                                   px(c.rect.bottom - c.rect.top + 8));
        EXPECT_EQ(DecodeBitmap(region, c.format).text, c.decoded);
      }
    }
}

std::string WriteSerialSheet(const std::string& folder, LabelLayout* sheet, bool printedToItsEnd) {
  const std::string fixture = ReadFile(SheetFixturePath());
  EXPECT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(fixture.begin(), fixture.end()), nullptr));
  LabelItem* ean = QvLabelItem(labelParts[0]);
  // Bit 0 is kept and the bits above it become 1, so the result is 2 or 3; WriteMergeSheet puts 2
  // there instead.
  ean->humanBits = int16_t((ean->humanBits & 1) | (1 << 1));
  const char* value = printedToItsEnd ? "590123412003\v\v" : "590123412001\v\v";
  std::snprintf(ean->chMainCode, sizeof ean->chMainCode, "%s", value);
  std::snprintf(ean->serPos, sizeof ean->serPos, "%s", value);
  std::snprintf(ean->serEnd, sizeof ean->serEnd, "590123412003");
  std::snprintf(ean->incAmount, sizeof ean->incAmount, "000000000001");
  ean->len1 = 12;
  if (printedToItsEnd) ean->checkBits = int16_t(ean->checkBits | kCheckSerialRunOver);
  *sheet = labelBack;
  // The bytes are made from the shared records, so this must come before the items are let go.
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  killLabelItems();
  const std::string path = folder + "/serial.lbl";
  EXPECT_TRUE(WriteFile(path, std::string(bytes.begin(), bytes.end())));
  return path;
}

std::string WriteMergeSheet(const std::string& folder, LabelLayout* sheet) {
  initLabelItems();
  labelBack.leftMargin = labelBack.topMargin = labelBack.hGap = labelBack.vGap = 0;
  labelBack.across = QvPackCount(1, 0);
  labelBack.down = QvPackCount(4, 0);
  // Tenths of a point: four labels of 800 fill the height of 3200 exactly, as margins and gaps are
  // 0.
  labelBack.labelWidth = labelBack.sheetWidth = 2500;
  labelBack.labelHeight = 800;
  labelBack.sheetHeight = 3200;
  code = kCodeCode128;
  variation1 = 0;
  Siz = 80;
  Hei = 12;
  human = 1;
  black2 = 100;
  SetCodeText("QV-M1");
  EXPECT_EQ(addLabelItem(), 0);
  LabelItem* merge = QvLabelItem(labelParts[0]);
  merge->iteTyp = kItemBarcode;
  merge->itRect = Rect{10, 20, 0, 0};
  setItemData(0, 4);
  std::snprintf(merge->serPos, sizeof merge->serPos, "%s", "\x05<<2>>");  // the template behind its length
  merge->humanBits = int16_t((merge->humanBits & 1) | (2 << 1));
  EXPECT_EQ(addLabelItem(), 0);
  LabelItem* frame = QvLabelItem(labelParts[1]);
  frame->iteTyp = kItemRect;
  // Top, left, bottom, right: two points inside the 80 by 250 label on each side.
  frame->itRect = Rect{2, 2, 78, 248};
  frame->line = 1;
  frame->transpar_ent = 1;
  SetPascal(impoFile, "records.csv");  // beside the label file, where the run starts
  *sheet = labelBack;
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  // A zero length byte empties the Pascal string, so the import file does not stay behind for the
  // next label in this process.
  impoFile[0] = 0;
  killLabelItems();
  const std::string path = folder + "/merge.lbl";
  EXPECT_TRUE(WriteFile(path, std::string(bytes.begin(), bytes.end())));
  return path;
}

// Works by loading the whole file, letting change edit the item in place, and writing all of it
// back over the same path. A failed load or a bad n ends the function before the write, so the
// file stays as it was.
void ChangeLabelItem(const std::string& label, int n, const std::function<void(LabelItem*)>& change) {
  const std::string bytes = ReadFile(label);
  std::string why;
  ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
  LabelItem* item = n >= 0 && n <= labelBack.topItem ? QvLabelItem(labelParts[n]) : nullptr;
  ASSERT_NE(item, nullptr) << label << " has no item " << n;
  change(item);
  const std::vector<uint8_t> changed = QvLabelFileBytes();
  killLabelItems();
  impoFile[0] = 0;
  EXPECT_TRUE(WriteFile(label, std::string(changed.begin(), changed.end())));
}

std::string SheetAsPdf(const std::string& path, const LabelLayout& sheet) {
  // The suffix test is case-sensitive; another path gets .pdf added, so sheet.eps becomes
  // sheet.eps.pdf.
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".pdf") == 0) return path;
  const std::string pdf = path + ".pdf";
  std::string out, err;
  // The page is given in points, from the sheet's tenths, and fixed so that a page size set in the
  // file cannot replace it.
  const int status = RunCapture({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                 "-dDEVICEWIDTHPOINTS=" + std::to_string(sheet.sheetWidth / 10.0),
                                 "-dDEVICEHEIGHTPOINTS=" + std::to_string(sheet.sheetHeight / 10.0), "-dFIXEDMEDIA",
                                 "-sOutputFile=" + pdf, path},
                                &out, &err);
  EXPECT_EQ(status, 0) << out << err;
  return pdf;
}

// The result holds one entry per place on the sheet, blank ones too, so the label at a row and
// column is entry (row - 1) * across + column - 1.
std::vector<PrintedLabel> ReadLabels(const std::string& pdf, int page, const LabelLayout& sheet,
                                     const std::string& format) {
  constexpr int kDpi = 300;
  const std::string first = "-dFirstPage=" + std::to_string(page), last = "-dLastPage=" + std::to_string(page);
  // A bar paints the pixels whose centres it covers, not every pixel it
  // touches (which would widen each bar by a pixel).
  const GsRender picture = RenderWithGhostscript(pdf, kDpi, {first, last, "-c", "0 0 .setfilladjust2", "-f"});
  EXPECT_TRUE(picture.ok) << picture.log;
  auto px = [](double points) { return int(points * kDpi / 72); };
  std::vector<PrintedLabel> labels;
  for (int row = 1; row <= QvLabelCount(sheet.down); ++row)
    for (int column = 1; column <= QvLabelCount(sheet.across); ++column) {
      int64_t left, top;
      QvLabelPosition(sheet, column, row, &left, &top);
      const double x = left / 10.0, y = top / 10.0, w = sheet.labelWidth / 10.0, h = sheet.labelHeight / 10.0;
      const Bitmap cell = Crop(picture.bitmap, px(x), px(y), px(w), px(h));
      PrintedLabel p;
      p.code = DecodeBitmap(cell, format).text;
      p.inked = std::any_of(cell.px.begin(), cell.px.end(), [](uint8_t v) { return v < 128; });
      std::string err;
      // At 72 dpi a pdftotext pixel is a point, so the cell's place and size need no scaling.
      RunCapture({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), "-r", "72", "-x",
                  std::to_string(int(x)), "-y", std::to_string(int(y)), "-W", std::to_string(int(w)), "-H",
                  std::to_string(int(h)), pdf, "-"},
                 &p.text, &err);
      // Digits set in groups compare as one string: 5 901234 123457 becomes 5901234123457.
      p.text.erase(std::remove_if(p.text.begin(), p.text.end(),
                                  [](char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\f'; }),
                   p.text.end());
      labels.push_back(p);
    }
  return labels;
}

int PageCount(const std::string& pdf) {
  std::string out, err;
  RunCapture({"pdfinfo", pdf}, &out, &err);
  const size_t at = out.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}

// Adds to the items already there and makes the new last one, at topItem, the barcode. The
// document is built only after the rectangle is set.
bool OneBarcodeLabel(int width, int height, Rect rect) {
  labelBack.across = labelBack.down = 1;
  labelBack.labelWidth = width * 10;
  labelBack.labelHeight = height * 10;
  if (addLabelItem() != 0) return false;
  setItemData(labelBack.topItem, 4);
  LabelItem* item = QvLabelItem(labelParts[labelBack.topItem]);
  item->iteTyp = kItemBarcode;
  item->itRect = rect;
  BuildDocStruct();
  return true;
}

std::string PrintOneLabelAsPdf(const std::string& path) {
  // A settings folder of its own, without a page format: the one the
  // user's folder holds, which other runs write, would choose the paper.
  const EnvironmentGuard env({"XDG_CONFIG_HOME"});
  setenv("XDG_CONFIG_HOME", ScratchDir("print-one-label").c_str(), 1);
  BuildDocStruct();
  // The target and the counts have to be in place before PrintLabels, which is given only the
  // destination.
  QvNextPrintTarget().pdfPath = path;
  nLabels = nPages = 1;
  const int printed = PrintLabels(kPrintToPrinter);
  QvDisposePrintRecord();
  return printed == 0 ? "" : "not printed: " + QvPrintErrorReason();
}

}  // namespace qvtest
