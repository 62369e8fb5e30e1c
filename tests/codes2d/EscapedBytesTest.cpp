// A byte an escape gives ("\d255") reaches every matrix code as that byte,
// beside typed letters that go as a reader reads them: read back by
// zxing-cpp (bytes and ECIs), and for Code One, which it cannot read,
// module for module against `zint --dump` of the same bytes and ECIs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "codes2d/MatrixKit.h"
#include "common/Messages.h"
#include "state/Shared.h"

using namespace qvtest;
using namespace mxtest;

namespace {

struct Case {
  std::string typed;  // Mac Roman, with escapes
  std::string read;   // what a reader gets after the symbology identifier: ECIs and bytes
  std::string zintData;  // the same for zint's command line (--binary --esc)
  std::vector<std::string> zintSegments;
};

const Case kCases[] = {
    // Bytes 0, 127, 128 and 255 between typed letters: no ECI.
    {"A\\d000B\\d127C\\d128D\\d255", std::string("A\0B\x7F" "C\x80" "D\xFF", 8), "A\\x00B\\x7FC\\x80D\\xFF", {}},
    // A typed Ä (Mac Roman 0x80) in ISO 8859-1 beside the bytes 128 and 255.
    {"\x80\\d128\\d255", "\xC4\x80\xFF", "\\xC4\\x80\\xFF", {}},
    // The euro sign needs UTF-8 (ECI 26); the bytes beyond ASCII go behind
    // ECI 899, and the letters after them behind ECI 26 again.
    {"\xDB\\d255x\\d128\xDB",
     "\\000026\xE2\x82\xAC\\000899\xFFx\x80\\000026\xE2\x82\xAC",
     "\\xE2\\x82\\xAC",
     {"--eci=26", "--seg1=899,\\xFFx\\x80", "--seg2=26,\\xE2\\x82\\xAC"}},
};

bool NeedsEci(const Case& c) { return !c.zintSegments.empty(); }

}  // namespace

TEST(EscapedBytes, EveryMatrixCodeCarriesTheByte) {
  CaptureMessages();
  struct Type {
    int code, variation;
    const char* zxing;
  } types[] = {
      {kCodeQRCode, kVarQRStandard, "QRCode"},
      {kCodeDataMatrix, kVarDataMatrixStandard, "DataMatrix"},
      {kCodeAztec, kVarAztecStandard, "Aztec"},
      {kCodeMicroQRCode, 0, "MicroQRCode"},
  };
  for (const Type& t : types) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(t.zxing) + " " + c.typed);
      const int made = Encode(t.code, t.variation, c.typed);
      if (t.code == kCodeMicroQRCode && NeedsEci(c)) {
        // Micro QR has no ECI: refused, with the reason.
        EXPECT_EQ(made, 1);
        EXPECT_EQ(cu_len, 0);
        ASSERT_FALSE(Messages().empty());
        EXPECT_NE(Messages().back().text.find("no ECI to carry escaped bytes"), std::string::npos) << Messages().back().text;
        continue;
      }
      ASSERT_EQ(made, 0) << QvRefusalText();
      const Decoded d = DecodeMatrix(t.zxing);
      ASSERT_TRUE(d.ok);
      ASSERT_GE(d.bytesEci.size(), 3u);
      EXPECT_EQ(d.bytesEci.substr(3), c.read);
    }
  }
}

// Code One: the same modules as zint makes of the bytes and ECIs a reader
// is to get.
TEST(EscapedBytes, CodeOneAsZintMakesTheBytes) {
  CaptureMessages();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(Encode(kCodeCodeOne, 0, c.typed), 0) << QvRefusalText();
    std::vector<std::string> options = {"--binary", "--esc"};
    options.insert(options.end(), c.zintSegments.begin(), c.zintSegments.end());
    const ZintRun z = ZintDump("CODEONE", c.zintData, options);
    ASSERT_TRUE(z.ok) << z.error;
    EXPECT_EQ(DumpLikeZint(FirstRows(Matrix().grid, z.rows.size())), DumpText(z));
  }
  EXPECT_TRUE(Messages().empty());
}

// PDF417 takes no escapes (a backslash separates the file id's parts of a
// Macro PDF417 header): the backslash and the digits are data.
TEST(EscapedBytes, PDF417KeepsTheBackslash) {
  ASSERT_EQ(Encode(kCodePDF417, kVarPDF417Standard, "A\\d255B"), 0) << QvRefusalText();
  const Decoded d = DecodePdf417();
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.bytes, "A\\d255B");
}

// The marks of escaped bytes belong to the text the escapes were read from:
// another text encoded after it has typed letters only.
TEST(EscapedBytes, AnotherTextHasNoEscapedBytes) {
  ASSERT_EQ(Encode(kCodeQRCode, kVarQRStandard, "A\\d255B"), 0);
  const std::string typed = "X\x8EY";  // é, Mac Roman, where the byte 255 stood
  ASSERT_EQ(QRencodeData(reinterpret_cast<const unsigned char*>(typed.data()), int(typed.size()), 0, 0, 1, -1), 0);
  const Decoded d = DecodeMatrix("QRCode");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.bytesEci.substr(3), "X\xE9Y");
}
