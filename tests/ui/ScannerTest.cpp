// Keyboard-wedge scans typed into the settings window: the AIM identifier
// chooses the code type, the data becomes the code, and the preview picture
// reads back as the scanned data.
#include <cstdio>
#include <string>

#include "SettingsKit.h"
#include "app/Scanner.h"
#include "common/Messages.h"

TEST_F(SettingsWindowTest, AnEanScanMakesAnEan13) {
  code = kCodeCode39;  // a scan chooses its own type
  Type("]E05901234123457\r");
  EXPECT_EQ(code, kCodeEAN13);
  EXPECT_EQ(codeid, 0);
  // The field shows the data without its check digit.
  EXPECT_EQ(Text(TEH), "590123412345");
  ASSERT_NE(Pict, nullptr);
  const qvtest::Decoded d = qvtest::DecodeBitmap(PreviewBitmap(), "EAN-13");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.text, "5901234123457");
}

TEST_F(SettingsWindowTest, AGs1ScanMakesAGs1128) {
  Type("]C1(01)09501101530003\r");
  EXPECT_EQ(code, kCodeGS1128);
  ASSERT_NE(Pict, nullptr);
  const qvtest::Decoded d = qvtest::DecodeBitmap(PreviewBitmap(), "Code128");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.symbology, "]C1");
  EXPECT_NE(d.text.find("09501101530003"), std::string::npos) << d.text;
}

TEST_F(SettingsWindowTest, ScannerIdentifiersChooseTheirCodeTypes) {
  const struct {
    const char* id;
    const char* data;
    const char* name;  // null: not known; "": the current type stays
  } kCases[] = {
      {"E0", "9780306406157", "ISBN -OCRB"}, {"E0", "9790230671187", "ISMN"},  {"E0", "9791234567896", "ISBN -OCRB"},
      {"E0", "9771234567003", "ISSN -OCRB"}, {"E0", "0123456789012", "UPC A"}, {"E0", "1200000789012", "EAN 8"},
      {"E0", "4006381333931", "EAN 13"},     {"X0", "012345678905", "UPC A"},  {"X0", "0123456789050", ""},
      {"D0", "ABC", ""},                     {"A4", "a+b", "Code 39 Full Ascii"}, {"Q9", "123", nullptr},
  };
  for (const auto& c : kCases) {
    const std::string data = c.data;
    const char* name = QvScanCodeTypeName(c.id, c.data, int(data.size()) + 2);
    if (!c.name) {
      EXPECT_EQ(name, nullptr) << c.id;
    } else {
      ASSERT_NE(name, nullptr) << c.id;
      EXPECT_STREQ(name, c.name) << c.id << " " << c.data;
    }
  }
}

TEST_F(SettingsWindowTest, ScansEndAtTheirBufferAndRestartAtABracket) {
  qvtest::CaptureMessages();
  // One key more than the capture holds: the capture ends with a message
  // and makes nothing.
  Type("]C0" + std::string(kScanCapacity - 1, '7'));
  EXPECT_EQ(codeid, 0);
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, kMsgScanTooLong);
  EXPECT_EQ(Pict, nullptr);
  // A second ']' starts the capture again; an unknown identifier makes nothing.
  Type("]Q9]E05901234123457\r");
  EXPECT_EQ(code, kCodeEAN13);
  EXPECT_NE(Pict, nullptr);
  Type("]Q9123\r");
  EXPECT_EQ(codeid, 0);
  EXPECT_EQ(qvtest::Messages().size(), 1u);
}

// A scan after an import run makes the scanned code: the template the run
// leaves behind (length-prefixed, "<<2>>") is not taken for its data.
TEST_F(SettingsWindowTest, AScanAfterAnImportRunMakesTheScannedCode) {
  std::snprintf(serPos, sizeof serPos, "%c<<2>>", 5);
  proMode = 2;
  qvtest::CaptureMessages();
  Type("]C0HELLO\r");
  EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::Messages()[0].text;
  ASSERT_NE(Pict, nullptr);
  const qvtest::Decoded d = qvtest::DecodeBitmap(PreviewBitmap(), "Code128");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.text, "HELLO");
}
