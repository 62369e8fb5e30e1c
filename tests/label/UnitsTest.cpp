// Measurement units, packed label counts and label positions; the template
// list and the label-format file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "state/Shared.h"
#include "common/TestKit.h"
#include "label/Templates.h"
#include "label/Units.h"

namespace {

TEST(Units, ConversionsBothWays) {
  struct Case {
    int unit;
    double value;  // in the unit, 720 internal units
  };
  const Case cases[] = {{kMeasInch, 1}, {kMeasCm, 2.54}, {kMeasMm, 25.4}, {kMeasPoint, 72}, {kMeas812, 812}};
  for (const Case& c : cases) {
    gMeasType = c.unit;
    EXPECT_NEAR(convertFromMeas(c.value), 720, 1e-9) << c.unit;
    EXPECT_NEAR(convertToMeas(720), c.value, 1e-9) << c.unit;
    EXPECT_EQ(convertToMeas2(720), convertToMeas(720));
  }
  gMeasType = 9;  // a unit no conversion knows
  EXPECT_EQ(convertFromMeas(5), 0);
  EXPECT_EQ(convertToMeas(5), 0);
  EXPECT_NEAR(convertMeas(1, kMeasInch, kMeasMm), 25.4, 1e-12);
  EXPECT_NEAR(convertMeas(3, kMeasCm, 7), 3 * 720 / 2.54, 1e-9);  // to no unit: the internal value
  // 10.7 mm is 303.3 internal units: 30 whole points.
  gMeasType = kMeasMm;
  EXPECT_EQ(int(convertFromMeas(10.7) / 10), 30);
}

// 2 across with an extra gutter after column 1, 5 down with a gutter of
// half an inch: the counts read back, and only the labels after the gutter
// column move.
TEST(Units, PackedCountsAndLabelPositions) {
  LabelLayout sheet{};
  sheet.across = QvPackCount(2, 1);
  sheet.down = QvPackCount(5, 360);
  EXPECT_EQ(sheet.across, 2 + 1280);
  EXPECT_EQ(sheet.down, 5 + 1280 * 360);
  EXPECT_EQ(QvLabelCount(sheet.across), 2);
  EXPECT_EQ(QvLabelCount(sheet.down), 5);
  EXPECT_EQ(getGutterExtraCol(sheet), 1);
  EXPECT_EQ(getGutterExtraWidth(sheet), 360);
  sheet.leftMargin = 100;
  sheet.topMargin = 200;
  sheet.labelWidth = 1000;
  sheet.labelHeight = 500;
  sheet.hGap = 50;
  sheet.vGap = 20;
  int64_t left, top;
  QvLabelPosition(sheet, 1, 3, &left, &top);
  EXPECT_EQ(left, 100);
  EXPECT_EQ(top, 200 + 2 * 520);
  QvLabelPosition(sheet, 2, 1, &left, &top);
  EXPECT_EQ(left, 100 + 1050 + 360);

  // The labels fit the sheet, or do not.
  sheet.sheetWidth = 100 + 1050 + 360 + 1000;
  sheet.sheetHeight = 200 + 4 * 520 + 500;
  EXPECT_TRUE(QvSheetHoldsLabels(sheet, nullptr, nullptr));
  --sheet.sheetWidth;
  int64_t width = 0, height = 0;
  EXPECT_FALSE(QvSheetHoldsLabels(sheet, &width, &height));
  EXPECT_EQ(width, sheet.sheetWidth + 1);
  EXPECT_EQ(height, sheet.sheetHeight);
}

std::string Write(const std::string& name, const std::string& text) {
  const std::string path = qvtest::ScratchDir("templates") + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(Templates, ListAndSelectedTemplate) {
  const std::string heading = "Name,Across,Down,...\n";
  char list[kTemplateListSize] = {};
  EXPECT_EQ(LoadLabelTemplates(list, sizeof list, Write("empty.tmp", heading)), 1);
  EXPECT_STREQ(list, "");
  EXPECT_EQ(LoadLabelTemplates(list, sizeof list, qvtest::ScratchDir("templates") + "/missing.tmp"), -1);

  const std::string a4 = "A4 3x8,3,8,70mm,36mm,4.5mm,0mm,4.5mm,0mm,0mm,0mm,0,0mm,none,0,0,0,0,210mm,297mm\n";
  const std::string gutter = "Gutter,3,8,70mm,36mm,4.5mm,0mm,4.5mm,0mm,0mm,0mm,2,5mm\n";
  const std::string path = Write("two.tmp", heading + a4 + gutter);
  labelBack2 = LabelLayout{};
  labelBack2.shapeFlags = kShapeOval;
  gMeasType = kMeasInch;
  currentSel = 0;
  EXPECT_EQ(LoadLabelTemplates(list, sizeof list, path), 3);
  EXPECT_STREQ(list, "A4 3x8 70.00 x 36.00mm 3 across x 8 down\rGutter 70.00 x 36.00mm 3 across x 8 down\r");
  EXPECT_EQ(labelBack2.labelWidth, 1984251);
  EXPECT_EQ(labelBack2.labelHeight, 1020472);
  EXPECT_EQ(labelBack2.topMargin, 127559);
  EXPECT_EQ(labelBack2.leftMargin, 127559);
  EXPECT_EQ(labelBack2.sheetWidth, 5952755);
  EXPECT_EQ(labelBack2.sheetHeight, 8418897);
  EXPECT_EQ(labelBack2.across, 3);
  EXPECT_EQ(labelBack2.down, 8);
  EXPECT_EQ(labelBack2.shapeFlags, kShapeOval);  // not a template's
  EXPECT_EQ(gMeasType, kMeasInch);

  // The second line stops after its gutter: the sheet size is the first line's.
  currentSel = 1;
  list[0] = 0;
  LoadLabelTemplates(list, sizeof list, path);
  EXPECT_EQ(labelBack2.across, 3 + 1280 * 2);
  EXPECT_EQ(labelBack2.down, 8 + 1280 * 141);
  EXPECT_EQ(labelBack2.sheetHeight, 8418897);

  // A list buffer too small keeps the lines that fit, and its end.
  char small[50] = {};
  LoadLabelTemplates(small, sizeof small, path);
  EXPECT_STREQ(small, "A4 3x8 70.00 x 36.00mm 3 across x 8 down\r");
}

TEST(Templates, BundleTemplatesFitTheirSheets) {
  char list[kTemplateListSize] = {};
  currentSel = -1;
  const int count = LoadLabelTemplates(list, sizeof list);
  ASSERT_GT(count, 1);
  for (int i = 0; i < count - 1; ++i) {
    currentSel = i;
    LoadLabelTemplates(nullptr, 0);
    // As the setup takes it: lengths in 1/720 inch, the gutter width already so.
    LabelLayout sheet = labelBack2;
    for (int32_t* v : {&sheet.leftMargin, &sheet.topMargin, &sheet.hGap, &sheet.vGap, &sheet.labelWidth,
                       &sheet.labelHeight, &sheet.sheetWidth, &sheet.sheetHeight})
      *v /= 1000;
    EXPECT_TRUE(QvSheetHoldsLabels(sheet, nullptr, nullptr)) << "template " << i;
    EXPECT_GT(sheet.labelWidth, 0);
  }
}

TEST(Templates, LabelFormatFileRoundTrip) {
  const std::string path = qvtest::ScratchDir("label-format") + "/format.late";
  for (size_t i = 0; i < sizeof labelBack2; ++i) reinterpret_cast<uint8_t*>(&labelBack2)[i] = uint8_t(i * 7 + 1);
  const LabelLayout written = labelBack2;
  ASSERT_TRUE(QvWriteLabelFormat(path));
  EXPECT_EQ(qvtest::ReadFile(path).size(), 60u);
  labelBack2 = LabelLayout{};
  ASSERT_TRUE(QvReadLabelFormat(path));
  EXPECT_EQ(std::memcmp(&labelBack2, &written, sizeof written), 0);
  // A shorter file leaves the rest as it was.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(8, '\0');
  ASSERT_TRUE(QvReadLabelFormat(path));
  EXPECT_EQ(labelBack2.leftMargin, 0);
  EXPECT_EQ(labelBack2.topMargin, 0);
  EXPECT_EQ(labelBack2.across, written.across);
}

}  // namespace
