// The layout text of a label document, and settings read back from an EPS
// header by where its settings comment stands.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "state/Shared.h"
#include "common/Pascal.h"
#include "common/TestKit.h"
#include "label/LabelItems.h"
#include "label/LayoutText.h"
#include "support/FileTable.h"

namespace {

// Writes the layout text into a file and reads it back.
std::string layoutText() {
  // SaveLayoutModeLabel takes no path: its text goes to the file open in kFileSlotDocument, so the
  // slot must be opened first, and closed before the stream below reads the file.
  const std::string path = qvtest::ScratchDir("layout-text") + "/label.txt";
  EXPECT_EQ(OPEN("O", kFileSlotDocument, path.c_str(), 0, 0, 0), noErr);
  SaveLayoutModeLabel();
  EXPECT_EQ(CLOSE(kFileSlotDocument), noErr);
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The new item is found through labelBack.topItem, which addLabelItem leaves on the item just
// added. Callers fill each item before adding the next.
LabelItem* addItem(int kind) {
  EXPECT_EQ(addLabelItem(), 0);
  LabelItem* item = QvLabelItem(labelParts[labelBack.topItem]);
  item->iteTyp = static_cast<int16_t>(kind);
  return item;
}

class LayoutTextTest : public ::testing::Test {
 protected:
  // The label items are global, so those left over would show up in the next test's layout text.
  void TearDown() override { killLabelItems(); }
};

TEST_F(LayoutTextTest, LabelBarcodeAndTextLines) {
  // The label's measures are tenths of a point and are written in millimetres: 142 * 25.4 / 720 =
  // 5.00944. The items' rectangles are whole points: a left of 20 gives 20 * 25.4 / 72 = 7.05556.
  labelBack.topMargin = 142;
  labelBack.leftMargin = 0;
  labelBack.across = 3 + 1280;
  labelBack.down = 8;
  labelBack.labelWidth = 2835;
  labelBack.labelHeight = 720;
  // A unit other than the text's millimetres, so that the last check can tell whether saving puts
  // it back.
  gMeasType = kMeasInch;

  LabelItem* ean = addItem(kItemBarcode);
  ean->itRect = Rect{10, 20, 50, 120};
  // A barcode's W and H come from Siz and Hei, not from its rectangle, as whole hundredths with
  // the rest dropped: 8050 gives 80 and 2299 gives 22.
  ean->Siz = 8050;
  ean->Hei = 2299;
  ean->code = kCodeEAN13;
  // Data ends at the first vertical tab, so "A" and "Z" do not appear.
  std::strcpy(ean->chMainCode, "5012345678900\vA\vZ");
  // A rectangle adds no line: the text goes straight from the first barcode to the second.
  addItem(kItemRect)->itRect = Rect{0, 0, 5, 5};
  LabelItem* qr = addItem(kItemBarcode);
  qr->itRect = Rect{0, 0, 72, 72};
  qr->Siz = 100;
  qr->Hei = 1000;
  // This code type has no name in the layout text, so its Type field stays empty.
  qr->code = kCodeQRCode;
  std::strcpy(qr->chMainCode, "hello");
  LabelItem* text = addItem(kItemText);
  text->itRect = Rect{36, 72, 108, 216};
  qvtest::SetPascal(reinterpret_cast<unsigned char*>(text->fontBelow), "Helvetica");
  text->customTeSize = 12;
  text->TEface = 1;
  text->TEjust = -1;
  Handle h = NewHandle(6);
  std::memcpy(*h, "Hello", 6);
  text->externalH = QvRefOfHandle(h);

  EXPECT_EQ(layoutText(),
            "<Label|T=5.00944|L=0|A=1283|D=8|W=100.013|H=25.4>\r"
            "<Barcode|X=7.05556|Y=3.52778|W=80|H=22|Data=5012345678900|Type=EAN 13>\r"
            "<Barcode|X=0|Y=0|W=1|H=10|Data=hello|Type=>\r"
            "<Text|X=25.4|Y=12.7|W=50.8|H=25.4|Data=Hello|Font=Helvetica|Size=12|Style=Bold|Align=Right>\r");
  EXPECT_EQ(gMeasType, kMeasInch);  // restored
}

TEST_F(LayoutTextTest, OverlongLineIsCutAndStillEnds) {
  LabelItem* item = addItem(kItemBarcode);
  std::memset(item->chMainCode, '7', sizeof item->chMainCode - 1);
  item->chMainCode[sizeof item->chMainCode - 1] = 0;
  const std::string text = layoutText();
  // Skips the label's own line, which comes before the items.
  const size_t second = text.find('\r') + 1;
  const std::string line = text.substr(second);
  // The 254 includes the closing ">" and carriage return, so 252 characters stand before them.
  EXPECT_EQ(line.size(), 254u);
  EXPECT_EQ(line.substr(line.size() - 2), ">\r");
}

TEST(LayoutText, FieldHelpers) {
  // numfields: separators + 1; nthfield: just after the last separator,
  // whatever the count.
  const struct {
    const char* text;
    char separator;
    int fields;
    const char* after;
  } cases[] = {
      {"a|b|c", '|', 3, "c"}, {"", '|', 1, ""},    {"abc", '|', 1, "abc"},
      {"a|b|", '|', 3, ""},   {"|", '|', 2, ""},   {"a;b|c", ';', 2, "b|c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numfields(c.text, c.separator), c.fields) << c.text;
    for (int count : {0, 1, 2, 9}) {
      const char* at = nthfield(c.text, c.separator, count);
      EXPECT_STREQ(at, c.after) << c.text << " " << count;
      // The result points into the text itself; for "a|b|" it is the terminating zero, at offset
      // 4.
      EXPECT_TRUE(at >= c.text && at <= c.text + std::strlen(c.text)) << "a position in the text";
    }
  }
}

TEST(SettingsFromEps, OnlyTheThirdCommentCounts) {
  const std::string dir = qvtest::ScratchDir("eps-settings");
  struct Case {
    const char* header;
    int result;
  };
  const Case cases[] = {
      {"%!PS-Adobe-3.0 EPSF-3.0\r%%Creator: Q\r%%Title: t\r%%Options: {data:\"42\",size:\"55\"}\r", kEpsSettingsRead},
      // The comment must be the third "%%" from byte 11.
      {"%!PS-Adobe-3.0 EPSF-3.0\r%%Creator: Q\r%%Title: t\r%%BoundingBox: 0 0 1 1\r%%Options: {data:\"42\"}\r",
       kEpsNoSettings},
      {"%!PS-Adobe-3.0 EPSF-3.0\r%%Options: {data:\"42\"}\r", kEpsNoSettings},
      // A "%%" in the first 11 bytes is not counted.
      {"%%Options: {data:\"1\"}\r%%A\r%%B\r%%Options: {data:\"42\",size:\"55\"}\r", kEpsSettingsRead},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // Clears what an earlier case read, so the empty data and zero size expected below show that
    // nothing was taken from this header.
    qvtest::ResetAll();
    const std::string path = dir + "/f" + std::to_string(n++) + ".eps";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(path, std::ios::binary) << c.header;
    qvtest::SetPascal(globFilS, path);
    // A value to watch: a successful read sets lMode to 0, a failed one leaves the 3.
    lMode = 3;
    EXPECT_EQ(GetSettingsFromEps(), c.result);
    EXPECT_EQ(std::string(chMainCode2), c.result == kEpsSettingsRead ? "42" : "");
    EXPECT_EQ(Siz, c.result == kEpsSettingsRead ? 55 : 0);
    EXPECT_EQ(lMode, c.result == kEpsSettingsRead ? 0 : 3);
  }
  qvtest::SetPascal(globFilS, dir + "/absent.eps");
  EXPECT_EQ(GetSettingsFromEps(), kEpsNotOpened);
  // A zero length byte makes the Pascal string empty; no file name gives the same result as an
  // absent file.
  globFilS[0] = 0;
  EXPECT_EQ(GetSettingsFromEps(), kEpsNotOpened);
}

}  // namespace
