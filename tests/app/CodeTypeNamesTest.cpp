// Code-type names of scripts: every name gives its code type, variant, digit
// count and display name; the type's own settings and the common defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/ScriptStrings.h"
#include "state/Shared.h"
#include "common/Messages.h"
#include "common/Pascal.h"

namespace {

// A marker for the table, not a value parseCodeType is expected to store: the test swaps it for
// the number it planted beforehand. It must stay unequal to every real variant constant, or a row
// that expects that variant would be checked as "unchanged".
constexpr int kKeep = -99;  // the name leaves the value as it was

// Only the two variant columns may hold kKeep. code and gglen are compared as they stand, so a row
// must give the real number there, 0 included.
struct Expected {
  const char* name;
  int code;
  int variation1;  // kKeep: unchanged
  int variation;   // kKeep: unchanged (the shoe codes set this one)
  int gglen;
  const char* display;  // nullptr: the name
};

// Several names may share a code type and differ only in variant or digit count: "ITF" expects 0
// digits, "ITF 14" 13 and "IKEA" 14, all with kCodeITF. A display name is given just where TeF
// differs from the script name, as "PZN7" shows "PZN".
const Expected kNames[] = {
    {"EAN 13", kCodeEAN13, 0, kKeep, 12, nullptr},
    {"GS1 13", kCodeEAN13, 0, kKeep, 12, nullptr},
    {"EAN-UCC 13", kCodeEAN13, 0, kKeep, 12, nullptr},
    {"EAN Presscode", kCodeEAN13, kVarEAN13Presscode414, kKeep, 12, nullptr},
    {"Halfords", kCodeEAN13, kVarEAN13Halfords, kKeep, 12, nullptr},
    {"EAN 8", kCodeEAN8, 0, kKeep, 7, nullptr},
    {"GS1 8", kCodeEAN8, 0, kKeep, 7, nullptr},
    {"EAN-UCC 8", kCodeEAN8, 0, kKeep, 7, nullptr},
    {"ITF", kCodeITF, 0, kKeep, 0, nullptr},
    {"ITF-UCC", kCodeITF, 0, kKeep, 0, nullptr},
    {"ITF 14", kCodeITF, 0, kKeep, 13, nullptr},
    {"GS1 14", kCodeITF, 0, kKeep, 13, nullptr},
    {"IKEA", kCodeITF, kVarITFIKEA, kKeep, 14, nullptr},
    {"EAN 128", kCodeGS1128, 0, kKeep, 0, nullptr},
    {"GS1 128", kCodeGS1128, 0, kKeep, 0, nullptr},
    {"UPC A", kCodeUPCA, 0, kKeep, 11, nullptr},
    {"UPC 12", kCodeUPCA, 0, kKeep, 11, nullptr},
    {"GS1 12", kCodeUPCA, 0, kKeep, 11, nullptr},
    {"UPCA-UPC12-UCC12", kCodeUPCA, 0, kKeep, 11, nullptr},
    {"UPC E", kCodeUPCE, 0, kKeep, 11, nullptr},
    {"UPC E 8 Digit", kCodeUPCE, kVarUPCE8Digit, kKeep, 7, nullptr},
    {"Small EAN", kCodeSmallEAN, kKeep, kKeep, 7, nullptr},
    {"ITF6 NoCheck", kCodeITF6NoCheck, kKeep, kKeep, 6, nullptr},
    {"ITF NC HALLMARK", kCodeITF, 0, kKeep, 0, nullptr},
    {"ITF ICELAND", kCodeITF, 0, kKeep, 13, nullptr},
    {"ITF ICELAND 3551", kCodeITF, 0, kKeep, 13, nullptr},
    {"ITF Industrial", kCodeITF, 0, kKeep, 0, nullptr},
    {"DUN 16", kCodeDUN16, 0, kKeep, 15, nullptr},
    {"UPC A Old Style", kCodeUPCA, kVarUPCAOldStyle, kKeep, 11, nullptr},
    {"GAP", kCodeUPCA, kVarUPCAGAP, kKeep, 11, nullptr},
    {"ITF Dirov Izevud", kCodeITFEthelAustin, 0, kKeep, 10, nullptr},
    {"WH Smith 6 digit", kCodeEAN8, kVarEAN8WHS6, kKeep, 5, nullptr},
    {"Code 39", kCodeCode39, 0, kKeep, 0, nullptr},
    {"Code 39 NC", kCodeCode39, 0, kKeep, 0, nullptr},
    {"Code 128", kCodeCode128, 0, kKeep, 0, nullptr},
    {"Codabar", kCodeCodabar, kKeep, kKeep, 0, nullptr},
    {"Code 128 NC", kCodeCode128, kVarCode128NC, kKeep, 0, nullptr},
    {"ITF NC", kCodeITF, 0, kKeep, 0, nullptr},
    {"2 OF 5 A", kCode2Of5, kVar2Of5A, kKeep, 0, nullptr},
    {"2 OF 5 B", kCode2Of5, kVar2Of5B, kKeep, 0, nullptr},
    {"2 OF 5 Matrix", kCode2Of5, kVar2Of5Matrix, kKeep, 0, nullptr},
    {"ITF NC 2.0", kCodeITF, 0, kKeep, 0, nullptr},
    {"ITF NC 2.2", kCodeITF, 0, kKeep, 0, nullptr},
    {"ITF NC 3.0", kCodeITF, 0, kKeep, 0, nullptr},
    {"Code 39 SS", kCodeCode39, kVarCode39SS, kKeep, 0, nullptr},
    {"Code 39 SS NC", kCodeCode39, kVarCode39SS, kKeep, 0, nullptr},
    {"ISBN -OCRB", kCodeISBN, 0, kKeep, 9, nullptr},
    {"ISBN-13", kCodeISBN, kVarISBN13, kKeep, 13, nullptr},
    {"ISBN-13-10", kCodeISBN, kVarISBN1310, kKeep, 9, nullptr},
    {"ISBN -OCRA", kCodeISBN, 0, kKeep, 9, nullptr},
    {"ISSN -OCRB", kCodeISSN, 0, kKeep, 9, nullptr},
    {"ISSN -NoText", kCodeISSN, kVarISSNNoText, kKeep, 9, nullptr},
    {"ISSN -OCRA", kCodeISSN, 0, kKeep, 9, nullptr},
    {"UPC A American", kCodeUPCA, 0, kKeep, 11, nullptr},
    {"SICK", kCodeSICK, 0, kKeep, 7, nullptr},
    {"Laetus", kCodeLaetus, 0, kKeep, 7, nullptr},
    {"Laetus Standard", kCodeLaetus, 0, kKeep, 7, nullptr},
    {"Code 93 NC", kCodeCode93, kKeep, kKeep, 0, nullptr},
    {"Code 93", kCodeCode93, kKeep, kKeep, 0, nullptr},
    {"M&S BEL", kCodeMSBel, kKeep, kKeep, 19, nullptr},
    {"M&S Shoe", kCodeMSShoe, kKeep, kVarMSShoe, 10, nullptr},
    {"M&S Shoe O", kCodeMSShoe, kKeep, kVarMSShoeO, 10, nullptr},
    {"MS 7A", kCodeMS78, kVarMS7A, kKeep, 7, nullptr},
    {"MS 7B", kCodeMS78, kVarMS7B, kKeep, 7, nullptr},
    {"MS 7C", kCodeMS78, kVarMS7C, kKeep, 7, nullptr},
    {"M&S HGBSL", kCodeMSBel, kKeep, kKeep, 19, nullptr},
    {"Code 11", kCodeCode11, kKeep, kKeep, 0, nullptr},
    {"PLESSEY NC", kCodePlessey, kKeep, kKeep, 0, nullptr},
    {"PLESSEY", kCodePlessey, kKeep, kKeep, 0, nullptr},
    {"MSI NC", kCodeMSI, kKeep, kKeep, 0, nullptr},
    {"MSI", kCodeMSI, kKeep, kKeep, 0, nullptr},
    {"LOGMARS", kCodeCode39, kKeep, kKeep, 0, nullptr},
    {"MotherCare 13", kCodeMotherCare, 0, kKeep, 12, "MC"},
    {"MotherCare", kCodeMotherCare, 0, kKeep, 12, "MC"},
    {"Plus Code", kCodePlusCode, 0, kKeep, 12, nullptr},
    {"EAN 13 No Arrow", kCodeEAN13, 0, kKeep, 12, nullptr},
    {"EAN 8 No Arrows", kCodeEAN8, 0, kKeep, 7, nullptr},
    {"Royal Mail", kCodeRoyalMail, kVarRoyalMail, kKeep, 0, nullptr},
    {"ZIP 4+", kCodePostnet, 0, kKeep, 0, nullptr},
    {"FIM", kCodeFIM, 0, kKeep, 1, nullptr},
    {"M&S T&B", kCodeMSShoe, kKeep, kVarMSTB, 10, nullptr},
    {"M&S T&B O", kCodeMSShoe, kKeep, kVarMSTBO, 10, nullptr},
    {"MC", kCodeMotherCare, 0, kKeep, 12, nullptr},
    {"MCare", kCodeMotherCare, 0, kKeep, 12, nullptr},
    {"Lwood", kCodeEAN13, kVarEAN13Littlewoods, kKeep, 12, nullptr},
    {"Torvus", kCodeEAN13, kVarEAN13Torvus, kKeep, 12, nullptr},
    {"Wickes 8", kCodeEAN8, kVarEAN8Wickes, kKeep, 7, nullptr},
    {"Code 32", kCodeCode39, kVarCode39Code32, kKeep, 0, nullptr},
    {"Next", kCodeITF, kVarITFNext, kKeep, 0, nullptr},
    {"PZN7", kCodeCode39, kVarCode39PZN7, kKeep, 0, "PZN"},
    {"PZN8", kCodeCode39, kVarCode39PZN8, kKeep, 0, nullptr},
    {"CIP7", kCodeCode39, kVarCode39CIP7, kKeep, 0, nullptr},
    {"CIP13", kCodeCode128, kVarCode128CIP13, kKeep, 0, nullptr},
    {"CIPDatamaxtrix", kCodeDataMatrix, kVarDataMatrixCIP13, kKeep, 0, "CIPDatamatrix"},
    {"HIBC39", kCodeCode39, kVarCode39HIBC, kKeep, 0, nullptr},
    {"Debenhams", kCodeEAN13, kVarEAN13Debenhams, kKeep, 12, nullptr},
    {"Belg MSI", kCodeMSI, kVarMSIBelgian, kKeep, 6, "Belgium MSI"},
    {"DutchPharma", kCodeCode39, kVarCode39DutchPharma, kKeep, 0, "Dutch Pharma"},
    {"PortuPharma", kCodeCode39, kVarCode39PortugesePharma, kKeep, 0, "Portugese Pharma"},
    {"KIX", kCodeRoyalMail, kVarKIX, kKeep, 0, nullptr},
    {"Accessorize", kCodeITF, kVarITFAccessorize10, kKeep, 10, nullptr},
    {"Accessorize12", kCodeITF, kVarITFAccessorize12, kKeep, 10, nullptr},
    {"Code 39 Full Ascii", kCodeCode39, kVarCode39FullAscii, kKeep, 0, nullptr},
    {"Telepen", kCodeTelepen, 0, kKeep, 0, nullptr},
    {"ISMN", kCodeISBN, kVarISMN, kKeep, 0, nullptr},
    {"ISSN Text Below Addon", kCodeISSN, kVarTextBelowAddon, kKeep, 9, nullptr},
    {"DataMatrix", kCodeDataMatrix, 0, kKeep, 0, nullptr},
    {"GS1 DataMatrix", kCodeDataMatrix, kVarDataMatrixGS1, kKeep, 0, nullptr},
    {"Databar 14", kCodeDataBar, kVarDataBar14, kKeep, 0, nullptr},
    {"DataBar 14 Truncated", kCodeDataBar, kVarDataBarTruncated, kKeep, 0, nullptr},
    {"DataBar Limited", kCodeDataBar, kVarDataBarLimited, kKeep, 0, nullptr},
    {"DataBar Expanded", kCodeDataBar, kVarDataBarExpanded, kKeep, 0, nullptr},
    {"DataBar 14 Stacked", kCodeDataBar, kVarDataBarStacked, kKeep, 0, nullptr},
    {"Databar 14 Stacked Omnidirectional", kCodeDataBar, kVarDataBarStackedOmni, kKeep, 0, nullptr},
    {"QRCode", kCodeQRCode, 0, kKeep, 0, nullptr},
    {"Aztec", kCodeAztec, 0, kKeep, 0, nullptr},
    {"Code One", kCodeCodeOne, 0, kKeep, 0, nullptr},
    {"GS1 14 As GS1 128", kCodeGS1128, kVarGS1128EAN14, kKeep, 0, nullptr},
    {"SSCC 14", kCodeGS1128, kVarGS1128SSCC14, kKeep, 0, nullptr},
    {"SSCC 18 As GS1 128", kCodeGS1128, kVarGS1128SSCC18, kKeep, 0, nullptr},
};

// Each row starts from freshly reset records, so a setting left by the row before cannot make a
// wrong row pass. The planted values come after the reset, which might otherwise overwrite them.
TEST(CodeTypeNames, EveryNameGivesItsType) {
  // Ties the table to a fixed number of rows, so a row lost or added by accident stops the build.
  // Change the number together with the table.
  static_assert(sizeof kNames / sizeof kNames[0] == 120);
  for (const Expected& e : kNames) {
    SCOPED_TRACE(e.name);
    QvResetSharedRecords();
    code = 33;  // a code type no name gives
    // The two variants get different planted values, so a name that writes the wrong one of them
    // shows up. "M&S Shoe" must leave 77 here and put kVarMSShoe into variation; "EAN 8" must put
    // 0 here and leave 66 there.
    variation1 = 77;
    variation = 66;
    parseCodeType(e.name);
    EXPECT_EQ(code, e.code);
    // For a kKeep row the planted 77 must still be there; an expected 0 is a real write and fails
    // if the name leaves the variant alone.
    EXPECT_EQ(variation1, e.variation1 == kKeep ? 77 : e.variation1);
    EXPECT_EQ(variation, e.variation == kKeep ? 66 : e.variation);
    EXPECT_EQ(gglen, e.gglen);
    // TeF is compared as a zero-terminated string, upper and lower case included.
    EXPECT_STREQ(TeF, e.display ? e.display : e.name);
  }
}

// The settings that some rows give besides the type, and the defaults every
// name applies first.
TEST(CodeTypeNames, TypeSettingsAndDefaults) {
  // Each setting starts at a value other than its default, so that the checks below can tell a
  // default written from one left out. From here on the calls build on each other without a reset:
  // moving or removing one changes what later checks start from.
  qvtest::SetPascal(defFont, "OCR-B");
  qvtest::SetPascal(fontBelow, "Courier");
  qvtest::SetPascal(fontAbove, "Courier");
  non_light = 1;
  strip_extra = 1;
  flushBars = 0;
  ratio = 3;
  smallFirstChar = 1;
  gglen = 9;
  nCheck = 5;
  human = 1;
  insetAmount = 1;

  // Capturing starts before the first unknown name, so that the count of 1 below covers that name
  // alone.
  qvtest::CaptureMessages();
  parseCodeType("ean 13");  // names are case-sensitive: only the defaults apply
  EXPECT_EQ(qvtest::Messages().size(), 1u);  // a script names an unknown type
  EXPECT_EQ(code, 0);
  EXPECT_STREQ(TeF, "");
  EXPECT_EQ(non_light, 0);
  // The default lower font is the one in defFont, which replaces the Courier set above.
  EXPECT_EQ(qvtest::Pascal(fontBelow), "OCR-B");
  EXPECT_EQ(strip_extra, 0);
  EXPECT_EQ(flushBars, 1);
  EXPECT_EQ(ratio, -1);
  EXPECT_EQ(smallFirstChar, 0);
  EXPECT_EQ(gglen, 0);
  // The check setting and the upper font are not among the defaults: 5 and Courier come through
  // unchanged. A type that needs its own value there has to set it.
  EXPECT_EQ(nCheck, 5);
  EXPECT_EQ(qvtest::Pascal(fontAbove), "Courier");

  // A settings comment names a display name that is no script name, and an
  // empty value names nothing: the type stays, without a message.
  local = 1;
  // With local at 1 the unknown name passes in silence, whereas "ean 13" with the flag not set
  // here raised a message.
  parseCodeType("PZN");
  local = 0;
  // The value is a lone double quote, not a string of no characters. local is back at 0 first, so
  // the silence comes from the value and not from the flag.
  parseCodeType("\"");
  EXPECT_EQ(code, 0);
  // Still the one message from "ean 13": neither of the two calls above added any.
  EXPECT_EQ(qvtest::Messages().size(), 1u);

  // The defaults have just been shown to clear non_light, so the 1 comes from the type's own
  // settings, applied after them.
  parseCodeType("EAN 13");
  EXPECT_EQ(non_light, 1);

  parseCodeType("IKEA");
  EXPECT_EQ(ratio, 5);
  EXPECT_EQ(nCheck, 1);
  EXPECT_EQ(chSpace, 0);
  EXPECT_EQ(human, 0);

  parseCodeType("ITF Industrial");
  EXPECT_EQ(chSpace, 1);
  // IKEA left 1 here and the defaults do not touch nCheck, so this type must write the 0 itself.
  EXPECT_EQ(nCheck, 0);

  parseCodeType("ITF NC 2.2");
  // The ratio is 2, not the 2.2 of the name, and neither the default -1 nor the 5 of IKEA.
  EXPECT_EQ(ratio, 2);

  parseCodeType("Torvus");
  // This and strip_extra are the reverse of the defaults, 1 and 0.
  EXPECT_EQ(flushBars, 0);
  EXPECT_EQ(strip_extra, 1);
  EXPECT_EQ(customTeSize, 15);
  EXPECT_EQ(qvtest::Pascal(fontBelow), "Helvetica-Bold");
  // "Helvetica-Bold" has 14 characters, which follow the length byte at places 1 to 14. The byte
  // at 15 must be zero, so that the name also ends properly when read from fontBelow + 1 as a C
  // string.
  EXPECT_EQ(fontBelow[15], 0);

  parseCodeType("Code 32");
  EXPECT_EQ(qvtest::Pascal(fontBelow), "OCR-ANormal");
  EXPECT_EQ(customTeSize, 8);

  parseCodeType("GS1 128");
  EXPECT_EQ(qvtest::Pascal(fontBelow), "Helvetica");

  // OCRA goes first on purpose: as the defaults leave fontAbove alone, the OCR-B expected next has
  // to be written by the second name, or OCR-ANormal would remain.
  parseCodeType("ISBN -OCRA");
  EXPECT_EQ(qvtest::Pascal(fontAbove), "OCR-ANormal");
  parseCodeType("ISBN -OCRB");
  EXPECT_EQ(qvtest::Pascal(fontAbove), "OCR-B");

  // Switched on again because IKEA turned it off; otherwise the 0 below would prove nothing about
  // this type.
  human = 1;
  parseCodeType("DataBar 14 Stacked");
  EXPECT_EQ(human, 0);
  EXPECT_EQ(customTeSize, 9);

  // The expected numbers fit a step of 2 at each call: from 1 to 3 and 5 with the two calls of "MS
  // 7A", then 7 with "Lwood". The starting value therefore counts, and so does the number of
  // calls.
  insetAmount = 1;
  parseCodeType("MS 7A");
  parseCodeType("MS 7A");
  EXPECT_EQ(insetAmount, 5);
  parseCodeType("Lwood");
  EXPECT_EQ(insetAmount, 7);
  EXPECT_EQ(non_light, 1);

  // Only the misspelt name is accepted; the display name is not a name.
  parseCodeType("CIPDatamatrix");
  // This is the type "Lwood" gives. Had the spelling been matched, the code would be
  // kCodeDataMatrix, as in the row of "CIPDatamaxtrix".
  EXPECT_EQ(code, kCodeEAN13);
}

}  // namespace
