// The catalogue: display names of every code type and variant, digit
// counts and editability, defaults, and the whole load of a code type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Pascal.h"

namespace {

// A Pascal string keeps its length in byte 0 and its text from byte 1, so the length is passed
// explicitly and no terminating NUL is needed.
std::string pascal(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The name for code and variant, or "(kept)" when the previous text stays.
std::string nameOf(int c, int v, int check = 0) {
  // GetCodeActualText() takes no arguments, so type, variant and check flag go in through globals,
  // and they stay set after the helper returns.
  code = c;
  variation1 = v;
  variation = v;
  nCheck = check;
  // The marker tells a lookup that leaves TeF alone from one that writes a name. Without it, an
  // unknown variant would return the name of the case before it.
  std::strcpy(TeF, "(kept)");
  // The type field has to start empty, or the text shown for the previous case could satisfy the
  // comparison below.
  QvResetMainFields();
  GetCodeActualText();
  const std::string shown = QvMainFieldText(kFieldType);
  // The field and TeF must agree: a name that was found is also shown, while a kept TeF goes with
  // an empty field. For 0/13 the helper returns "(kept)" and the field must read "".
  EXPECT_EQ(shown, std::string(TeF) == "(kept)" ? "" : TeF) << c << "/" << v;
  return TeF;
}

}  // namespace

// Variants without a name of their own act in two ways, and the table pins both. Some types fall
// back to a general name, as 9/7 still gives "Small EAN", while others leave the old text, as 0/13
// does. Ids outside the named types, such as 46 and -1, also leave it.
TEST(Catalogue, DisplayNames) {
  qvtest::SetPascal(fontAbove, "Quorvel");  // the text-above font is the bar font
  struct Case {
    int code, variant;
    const char* name;
  } cases[] = {
      {0, 0, "EAN-UCC 13"}, {0, 1, "Littlewoods"}, {0, 2, "Torvus 13"}, {0, 3, "Debenhams"}, {0, 4, "WPC 13"},
      {0, 5, "JAN 13"}, {0, 6, "Halfords"}, {0, 7, "Coty 5"}, {0, 8, "Coty 6"}, {0, 9, "CADW"},
      {0, 10, "Coty 6-2"}, {0, 11, "EAN Text Above"}, {0, 12, "Peacocks EAN 13"},
      {0, 255, "EAN 13 Text Below Addon"}, {0, 256, "EAN Presscode 414"}, {0, 257, "EAN Presscode 419"},
      {0, 13, "(kept)"},
      {1, 0, "ISBN OCR B"}, {1, 1, "ISBN -OCRB Type K"}, {1, 2, "ISMN"}, {1, 3, "ISBN-13"}, {1, 4, "ISBN-13-10"},
      {1, 5, "(kept)"},
      {2, 0, "ISSN OCR B"}, {2, 1, "ISSN No Text"}, {2, 255, "ISSN Text Below Addon"}, {2, 2, "(kept)"},
      {3, 0, "EAN-UCC 8"}, {3, 1, "WHS 6"}, {3, 2, "Wickes 8"}, {3, 3, "Woolworth 8"}, {3, 4, "ASDA 8"},
      {3, 5, "WPC 8"}, {3, 6, "JAN 8"}, {3, 7, "Peacocks EAN 8"}, {3, 8, "Primark 7"}, {3, 9, "(kept)"},
      {4, 0, "ITF-UCC"}, {4, 1, "ITF-UCC"}, {4, 2, "Next"}, {4, 3, "ITF Space"}, {4, 4, "ITF Check"},
      {4, 5, "ITF 3551"}, {4, 6, "Peacocks ITF"}, {4, 7, "Accessorize10"}, {4, 8, "Accessorize12"},
      {4, 9, "Peacocks New ITF"}, {4, 10, "EAN14 ITF-UCC"}, {4, 11, "SCC 14"}, {4, 12, "(kept)"},
      {4, 13, "ITF 12551"}, {4, 14, "IKEA"}, {4, 15, "ITF 14 - GS1 14"}, {4, 16, "Next 9"}, {4, 17, "(kept)"},
      {5, 0, "Code 128"}, {5, 1, "Code 128"}, {5, 2, "M&S BOC Long"}, {5, 3, "M&S BOC Short"},
      {5, 4, "APEX Mod 23"}, {5, 5, "Code 128 A"}, {5, 6, "Code 128"}, {5, 7, "JC Penney"}, {5, 8, "Code 128 B"},
      {5, 9, "Code 128"}, {5, 12, "Code 128"}, {5, 13, "SICI - SISAC"}, {5, 14, "CIP13"},
      {6, 0, "Code 39"}, {6, 1, "Code 39"}, {6, 2, "Code 39 Dynix"}, {6, 3, "Code 32"}, {6, 4, "PZN7"},
      {6, 5, "HIBC Code 39"}, {6, 6, "Dutch Pharmaceutical"}, {6, 7, "Portugese Pharmaceutical"},
      {6, 8, "ACT 39"}, {6, 9, "ALICE"}, {6, 10, "Full Ascii C39"}, {6, 11, "RSA CARL 39"},
      {6, 12, "Code 39 Ameritech MOD 10"}, {6, 13, "Code 39 MSI MOD 10"}, {6, 14, "PZN8"}, {6, 15, "CIP7"},
      {7, 0, "GS1 128"}, {7, 10, "EAN14 E128-UCC128"}, {7, 11, "SSCC 14"}, {7, 12, "SSCC 18"},
      {7, 14, "UCC/EAN128 Coupon"}, {7, 15, "Comet EAN128"}, {7, 1, "(kept)"},
      {8, 0, "Codabar Dynix"}, {8, 1, "Codabar Film Dynix"}, {8, 2, "Codabar Ameritech Mod10"},
      {8, 3, "Codabar MSI Mod10"}, {8, 4, "Codabar"},
      {9, 0, "Small EAN"}, {9, 7, "Small EAN"},
      {10, 0, "UPCA-UPC12-UCC12"}, {10, 1, "UPCA-UPC12-UCC12"}, {10, 2, "GAP"}, {10, 3, "NDC UPC 5-3-2"},
      {10, 4, "NDC UPC 4-4-2"}, {10, 5, "NDC UPC 5-5"}, {10, 6, "NDC UPC 5-5 Alt"}, {10, 7, "UPCA-UPC12-UCC12"},
      {11, 0, "UPC E"}, {11, 1, "UPC E"}, {12, 0, "SICK"}, {13, 0, "M&S BEL"}, {14, 0, "ITF6 NoCheck"},
      {15, 0, "M&S Shoe"}, {15, 1, "M&S Shoe"}, {15, 2, "M&S T&B"}, {15, 3, "M&S T&B"},
      {16, 0, "MS 7A"}, {16, 1, "MS 7B"}, {16, 2, "(kept)"}, {16, 3, "MS 7C"}, {16, 4, "MS 7B"},
      {16, 5, "MS 8A"}, {16, 6, "MS 8B"}, {16, 7, "MS 8C"},
      {17, 0, "Laetus Standard"}, {17, 1, "Laetus Mini"}, {17, 2, "Laetus Bar Input"}, {17, 3, "(kept)"},
      {18, 0, "ITF NC HALLMARK"}, {19, 0, "Code 11"}, {20, 0, "PLESSEY"},
      {21, 0, "2 OF 5 A"}, {21, 1, "2 OF 5 B"}, {21, 2, "2 OF 5 Matrix"}, {21, 3, "(kept)"},
      {22, 0, "ITF ICELAND"}, {23, 0, "DUN 16"}, {24, 0, "ITF Dirov Izevud"}, {25, 0, "MC"},
      {26, 0, "Plus Code"}, {27, 0, "(kept)"}, {28, 0, "Code 93"}, {29, 0, "IKEA"},
      {30, 0, "Royal Mail"}, {30, 1, "KIX NL"}, {30, 2, "(kept)"}, {31, 0, "Postnet ZIP 4+"}, {32, 0, "FIM"},
      {33, 0, "(kept)"}, {34, 0, "(kept)"},
      {35, 0, "MSI"}, {35, 1, "Belgian MSI"}, {35, 2, "MSI 10-10"}, {35, 3, "(kept)"},
      {36, 0, "Telepen"}, {36, 1, "Telepen"}, {36, 2, "Telepen Dynix"}, {36, 3, "Telepen Limerick"},
      {37, 0, "Databar14"}, {37, 1, "Databar14 Truncated"}, {37, 2, "Databar14 Stacked"},
      {37, 3, "Databar14 Stacked Omnidirectional"}, {37, 4, "Databar Limited"}, {37, 5, "Databar Expanded"},
      {37, 6, "Databar"}, {37, 7, "Databar Coupon"}, {37, 8, "Databar"},
      {38, 0, "Datamatrix"}, {38, 1, "(kept)"}, {38, 2, "EAN Datamatrix"}, {38, 3, "CIP13 Datamatrix"},
      {39, 0, "Codablock F"}, {40, 0, "QRCode"}, {40, 1, "GS1 QRCode"}, {40, 2, "QRCode"},
      {41, 0, "Micro PDF417"}, {42, 0, "PDF417"}, {42, 1, "PDF417 BC"}, {42, 2, "PDF417 Trunc"},
      {42, 3, "(kept)"}, {43, 0, "Aztec"}, {43, 1, "GS1 Aztec"}, {43, 2, "Aztec Rune"}, {43, 3, "Aztec"},
      {44, 0, "Code One"}, {45, 0, "Micro QRCode"}, {46, 0, "(kept)"}, {-1, 0, "(kept)"},
  };
  // The check flag keeps its default of 0 here, which is why 4/0 reads "ITF-UCC" and 8/1 "Codabar
  // Film Dynix". The next test covers the names that change when it is 1.
  for (const auto& c : cases) EXPECT_EQ(nameOf(c.code, c.variant), c.name) << c.code << "/" << c.variant;
  // The longest name fits whole.
  EXPECT_EQ(std::strlen("Databar14 Stacked Omnidirectional"), 33u);
}

// Names here depend on more than type and variant: nCheck changes the ITF and Codabar names, and
// the text-above font decides between OCR A and OCR B for ISBN and ISSN.
TEST(Catalogue, NamesThatDependOnSettings) {
  EXPECT_EQ(nameOf(kCodeITF, 0, 1), "ITF NC");
  EXPECT_EQ(nameOf(kCodeCodabar, 1, 1), "Codabar Film");
  EXPECT_EQ(nameOf(kCodeCodabar, 0, 1), "Codabar");
  // A font name that is not OCR-A yields the OCR B wording, so "Quorvel" stands for the ordinary
  // case.
  qvtest::SetPascal(fontAbove, "Quorvel");
  EXPECT_EQ(nameOf(kCodeISBN, 0), "ISBN OCR B");
  qvtest::SetPascal(fontAbove, "OCR-A");
  EXPECT_EQ(nameOf(kCodeISBN, 0), "ISBN OCR A");
  EXPECT_EQ(nameOf(kCodeISSN, 0), "ISSN OCR A");
  // Naming an ITF type sets the 2.5 ratio, named variant or not.
  ratio = 3;
  // Variant 12 has no name, so TeF is kept, yet ratio must still move from 3 to 5. The ratio is
  // therefore a side effect of the ITF type and not of finding a name.
  EXPECT_EQ(nameOf(kCodeITF, 12), "(kept)");
  EXPECT_EQ(ratio, 5);
}

// Where a symbology has a fixed length, the count leaves out the check digit: 12 for EAN-13, 7 for
// EAN-8, 17 for SSCC-18. Plain ITF gives 25, or 26 with nCheck set. Types of free length, such as
// Code 39 and Code 11, give 0.
TEST(Catalogue, DigitCounts) {
  struct Case {
    int code, variant, nCheck;
    int digits, canEdit3, anumer;  // -1: left as it was (7)
  } cases[] = {
      {kCodeEAN13, 0, 0, 12, -1, -1}, {kCodePlusCode, 0, 0, 12, -1, -1},
      {kCodeISBN, kVarISBN13, 0, 12, -1, -1}, {kCodeISBN, 0, 0, 9, -1, -1}, {kCodeISSN, 0, 0, 9, -1, -1},
      {kCodeEAN8, kVarEAN8WHS6, 0, 5, -1, -1}, {kCodeEAN8, 0, 0, 7, -1, -1},
      {kCodeITF, 0, 0, 25, 0, -1}, {kCodeITF, 0, 1, 26, 0, -1}, {kCodeITF, kVarITFNext, 0, 9, 0, -1},
      {kCodeITF, kVarITFIKEA, 1, 10, 0, -1}, {kCodeITF, kVarITFAccessorize10, 0, 10, 0, -1},
      {kCodeITF, kVarITFEAN14, 1, 14, 0, -1}, {kCodeITF, kVarITFSCC14, 0, 13, 0, -1},
      {kCodeITF, kVarITF14GS1, 0, 13, 0, -1},
      {kCodeCode39, kVarCode39DutchPharma, 0, 13, 0, -1}, {kCodeCode39, kVarCode39Ameritech, 0, 13, 0, -1},
      {kCodeCode39, kVarCode39PortugesePharma, 0, 7, 0, -1}, {kCodeCode39, 0, 0, 0, 0, -1},
      {kCodeGS1128, kVarGS1128EAN14, 0, 13, -1, -1}, {kCodeGS1128, kVarGS1128SSCC18, 0, 17, -1, -1},
      {kCodeGS1128, 0, 0, 0, -1, -1}, {kCodeCodabar, 0, 0, 13, 0, 2},
      {kCodeSmallEAN, 0, 0, 7, -1, -1}, {kCodeSICK, 0, 0, 7, -1, -1}, {kCodeMS78, 0, 0, 7, -1, -1},
      {kCodeLaetus, 0, 0, 7, -1, -1}, {kCodeUPCA, 0, 0, 11, -1, -1}, {kCodeUPCA, kVarUPCANDC442, 0, 10, -1, -1},
      {kCodeUPCE, 6, 0, 10, -1, -1}, {kCodeMSBel, 0, 0, 19, -1, -1}, {kCodeITF6NoCheck, 0, 0, 5, -1, -1},
      {kCodeMSShoe, 0, 0, 10, -1, -1}, {kCodeCode11, 0, 0, 0, 0, -1}, {kCode2Of5, 0, 0, 0, 0, -1},
      {kCodePlessey, 0, 0, 0, 0, 2}, {kCodeDUN16, 0, 0, 15, -1, -1}, {kCodeITFEthelAustin, 0, 0, 15, 0, -1},
      {kCodeMSI, kVarMSIBelgian, 0, 6, 0, 2}, {kCodeMSI, 0, 0, 0, 0, 2},
      {kCodeTelepen, kVarTelepenDynix, 0, 13, 0, -1}, {kCodeTelepen, kVarTelepenLimerick, 0, 6, 0, -1},
      {kCodeTelepen, 0, 0, 0, 0, -1}, {kCodeQRCode, 0, 0, 0, 0, 0}, {kCodeMotherCare, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // getCodeLen() gets the type as an argument but takes variant and check flag from these
    // globals, so both must be set before the call.
    variation1 = c.variant;
    nCheck = c.nCheck;
    // 7 is not a value the table expects either flag to be given, so finding it afterwards shows
    // that the call did not write the flag.
    canEdit3 = anumer = 7;
    // A negative count is never expected, so a match below proves that gglen was written and not
    // left over from the previous case.
    gglen = -5;
    EXPECT_EQ(getCodeLen(c.code), c.digits) << c.code << "/" << c.variant;
    EXPECT_EQ(gglen, c.digits);
    EXPECT_EQ(canEdit3, c.canEdit3 < 0 ? 7 : c.canEdit3) << c.code;
    EXPECT_EQ(anumer, c.anumer < 0 ? 7 : c.anumer) << c.code;
  }
}

// Two parts: first SetCodeLen() must put the count into the field of the open panel only, then
// getCodeEdit() is checked on its own over the range of type ids.
TEST(Catalogue, DigitCountFieldAndEditability) {
  code = kCodeEAN8;
  variation1 = 0;
  for (int panel : {0, 1, 2, 5}) {
    // Clears both digit fields on each pass, since the panels that show nothing are checked for an
    // empty text.
    QvResetMainFields();
    background = panel;
    SetCodeLen();
    // Panels 1 and 5 show the count in the serial field, panel 2 in the import field, and panel 0
    // in neither. The 7 is the EAN-8 count without its check digit.
    EXPECT_EQ(std::string(QvMainFieldText(kFieldSerialDigits)), panel == 1 || panel == 5 ? "7" : "");
    EXPECT_EQ(std::string(QvMainFieldText(kFieldImportDigits)), panel == 2 ? "7" : "");
    EXPECT_EQ(canEdit3, 1);
    EXPECT_EQ(anumer, 1);
  }
  for (int c = -1; c <= kCodeCount; ++c) {
    // Only anumer needs the marker, because some types leave it alone. canEdit3 has a definite
    // expected value, 0 or 1, for each id in the loop.
    anumer = 7;
    getCodeEdit(c);
    // These types must get canEdit3 0 and, except for Codabar, keep anumer as it was.
    const bool editable = c == kCodeITF || c == kCodeCode39 || c == kCodeCode11 || c == kCodePlessey ||
                          c == kCode2Of5 || c == kCodeITFEthelAustin || c == kCodeMSI || c == kCodeTelepen ||
                          c == kCodeCodabar;
    // Types with a set number of digits. None of them is in the editable list, so the order of the
    // two tests below does not matter.
    const bool fixed = (c >= 0 && c <= 3) || (c >= 9 && c <= 17) || c == kCodeDUN16 || c == kCodePlusCode;
    // Only the fixed types give 1. An id in neither list, such as -1 or Code 128, gives 0 like the
    // editable ones.
    EXPECT_EQ(canEdit3, editable || !fixed ? 0 : 1) << c;
    // Codabar gives 2, the other listed types keep the 7, and ids in neither list get 0. Plessey
    // and MSI keep it here although getCodeLen() sets 2 for them, so the two functions are not
    // interchangeable.
    EXPECT_EQ(anumer, c == kCodeCodabar ? 2 : editable || fixed ? 7 : 0) << c;
  }
}

// Size and height depend on type and variant together: plain ITF takes 100 and 33, its Next
// variant 30 and 15. An id with no entry of its own, such as 99, takes 100 and 15.
TEST(Catalogue, Defaults) {
  struct Case {
    int code, variant;
    double siz, hei;
  } cases[] = {
      {kCodeEAN13, 0, 100, 26.26}, {kCodeEAN13, kVarEAN13Torvus, 80, 15}, {kCodeEAN13, kVarEAN13Debenhams, 100, 15},
      {kCodeISBN, 0, 100, 26.26}, {kCodeUPCE, 0, 100, 26.26}, {kCodePlusCode, 0, 100, 26.26},
      {kCodeEAN8, 0, 100, 22}, {kCodeMS78, 0, 100, 22}, {kCodeCode93, 0, 100, 22}, {kCodeSmallEAN, 0, 100, 5},
      {kCodeITF, 0, 100, 33}, {kCodeCode128, 0, 100, 33}, {kCodeFIM, 0, 100, 33}, {kCodeDUN16, 0, 100, 33},
      {kCodeMSBel, 0, 100, 15}, {kCodeMSI, 1, 48, 15}, {kCodeCode11, 1, 48, 15}, {kCodeITF6NoCheck, 0, 100, 10},
      {kCodeITFHallmark, 0, 60, 56}, {kCodeITFIceland, 0, 100, 96}, {kCodeITFEthelAustin, 0, 50, 15},
      {kCodeMotherCare, 0, 100, 12}, {kCodeIKEA, 0, 50, 14}, {kCodeRoyalMail, 0, 50, 10},
      {kCodePostnet, 0, 50, 3}, {kCodeDataMatrix, 0, 100, 10}, {kCodeCodablockF, 0, 100, 10},
      {kCodePDF417, 0, 100, 40}, {kCode2Of5, 0, 100, 15}, {kCodePIP, 0, 100, 15}, {33, 0, 100, 15},
      {kCodeTelepen, 0, 100, 15}, {kCodeMicroQRCode, 0, 100, 15}, {99, 0, 100, 15},
      {kCodeCode39, kVarCode39Code32, 26, 12}, {kCodeCode39, kVarCode39DutchPharma, 22, 15},
      {kCodeCode39, kVarCode39PortugesePharma, 22, 15}, {kCodeCode39, kVarCode39PZN8, 80, 35},
      {kCodeITF, kVarITFNext, 30, 15}, {kCodeITF, kVarITFIKEA, 30, 15}, {kCodeITF, kVarITFAccessorize10, 28.8, 7},
      {kCodeITF, kVarITFAccessorize12, 28.8, 7}, {kCodeCode128, kVarCode128JCPenney, 38, 12},
      {kCodeGS1128, kVarGS1128Coupon, 50, 26}, {kCodeLaetus, kVarLaetusStandard, 100, 22},
      {kCodeLaetus, kVarLaetusMini, 100, 13}, {kCodeCode128, kVarCode128SICI, 40, 30},
      {kCodeGS1128, kVarGS1128Comet, 120, 60}, {kCodeITF, kVarITFSCC14, 100, 50},
  };
  for (const auto& c : cases) {
    code = c.code;
    variation1 = c.variant;
    // Starting away from zero lets the checks below show that defaults() clears the bar width
    // values and the base adjustment, and does not just find them at 0.
    BW = 3;
    BWidthRed = 40;
    attTop = 1;
    gBaseAdjust = 2;
    defaults();
    EXPECT_EQ(Siz, c.siz) << c.code << "/" << c.variant;
    EXPECT_EQ(Hei, c.hei) << c.code << "/" << c.variant;
    EXPECT_EQ(BW, 0);
    EXPECT_EQ(BWidthRed, 0);
    // cLength holds the size cut to a whole number, so 28.8 for the Accessorize variants becomes
    // 28, while cuHei keeps the fraction of the height.
    EXPECT_EQ(cLength, int(c.siz));
    EXPECT_EQ(cuHei, c.hei);
    EXPECT_EQ(gBaseAdjust, 0);
  }
  // Options that some variants set besides size and height.
  code = kCodeGS1128;
  variation1 = kVarGS1128Comet;
  defaults();
  EXPECT_EQ(customTeSize, 22);
  EXPECT_EQ(para, 1);
  EXPECT_EQ(end_bars, 1);
  EXPECT_EQ(line, 4.0);
  EXPECT_EQ(non_light, 1);
  EXPECT_EQ(extraMargin, 20);
  code = kCodeUPCA;
  variation1 = kVarUPCANDC442;
  defaults();
  // This variant ends with -6, where the table above demands 0. A row for it would fail there, so
  // it is checked apart.
  EXPECT_EQ(gBaseAdjust, -6);
  code = kCodeITF;
  // ITF variant 12 has no name, and defaults() turns it into variant 0. Callers must read
  // variation1 again after the call.
  variation1 = 12;
  non_light = 1;
  defaults();
  EXPECT_EQ(variation1, 0);
  EXPECT_EQ(attTop, 1);
  EXPECT_EQ(non_light, 0);
  code = kCodeITF;
  variation1 = kVarITFAccessorize10;
  // human starts at 1 so that the 0 afterwards can only come from defaults(). The Laetus case
  // below does the same.
  human = 1;
  defaults();
  EXPECT_EQ(human, 0);
  code = kCodeLaetus;
  variation1 = kVarLaetusStandard;
  human = 1;
  defaults();
  EXPECT_EQ(human, 0);
}

TEST(Catalogue, DefaultsShowInTheFields) {
  code = kCodeEAN13;
  variation1 = 0;
  defaults();
  // Height and size are shown with two decimals, the bar width reduction as a whole number.
  EXPECT_STREQ(QvMainFieldText(kFieldHeight), "26.26");
  EXPECT_STREQ(QvMainFieldText(kFieldSize), "100.00");
  EXPECT_STREQ(QvMainFieldText(kFieldBWR), "0");
  hMode = 2;  // inches
  defaults();
  // The default height is 26.26 mm, and 26.26 / 25.4 = 1.034, shown as 1.03.
  EXPECT_STREQ(QvMainFieldText(kFieldHeight), "1.03");
  // The lambda captures nothing, so it can only reach a counter with static storage. Being static,
  // the counter outlives the test body and is zeroed by hand for repeated runs.
  static int invalidations;
  invalidations = 0;
  QvSetMainFieldHooks({nullptr, [] { ++invalidations; }, nullptr});
  defaults();
  // One call to defaults() changes several fields but must ask for a single redraw.
  EXPECT_EQ(invalidations, 1);
}

// GetCodeText() does the whole load: defaults, name, digit count, preset data and fonts. It may
// also rewrite code and variation1, so each case sets the globals it relies on again.
TEST(Catalogue, LoadingCodeTypes) {
  // Gives the default font a known name before the first load. Many of the font checks below
  // expect this same name.
  qvtest::SetPascal(defFont, "OCRB");
  // The ITF family leaves the load as plain ITF, with the defaults taken first.
  code = kCodeIKEA;
  variation1 = 0;
  GetCodeText();
  EXPECT_EQ(code, kCodeITF);
  EXPECT_EQ(variation1, kVarITFIKEA);
  // 50 and 14 are the defaults of kCodeIKEA. Had the type been changed to ITF first, its IKEA
  // variant would have given 30 and 15.
  EXPECT_EQ(Siz, 50);
  EXPECT_EQ(Hei, 14);
  EXPECT_EQ(nCheck, 1);
  EXPECT_EQ(human, 0);
  EXPECT_EQ(ratio, 5);
  EXPECT_STREQ(TeF, "IKEA");

  code = kCodeITFHallmark;
  // A leftover variant and check flag must not survive: the load ends as ITF variant 0 with nCheck
  // 0, but with Hallmark's own 60 and 56 instead of ITF's 100 and 33.
  variation1 = 9;
  nCheck = 1;
  GetCodeText();
  EXPECT_EQ(code, kCodeITF);
  EXPECT_EQ(variation1, 0);
  EXPECT_EQ(nCheck, 0);
  EXPECT_EQ(Siz, 60);
  EXPECT_EQ(Hei, 56);

  code = kCodeDUN16;
  variation1 = 0;
  GetCodeText();
  EXPECT_EQ(code, kCodeITF);
  // The count is the 15 of DUN 16, not the 25 or 26 of plain ITF, although the type has already
  // become ITF.
  EXPECT_EQ(gglen, 15);

  code = kCodeITF;
  variation1 = kVarITF3551;
  GetCodeText();
  EXPECT_EQ(chSpace, 1);

  // Presets and fonts.
  struct Case {
    // The preset is the text the load puts into the code field, and "" means the field must end up
    // empty. Hallmark with variant 6 gets the same "0" as Peacocks ITF.
    int code, variant;
    const char* preset;
    const char* below;  // nullptr: not checked
  } cases[] = {
      {kCodeEAN13, kVarEAN13Debenhams, "2200", "Helvetica"},
      {kCodeEAN13, kVarEAN13Presscode414, "414", "OCRB"},
      {kCodeEAN13, kVarEAN13Presscode419, "419", "OCRB"},
      {kCodeEAN13, kVarEAN13Torvus, "", "OCRB"},
      {kCodeEAN8, kVarEAN8Wickes, "2", nullptr},
      {kCodeEAN8, kVarEAN8ASDA, "", "Helvetica"},
      {kCodeITF, kVarITFPeacocks, "0", nullptr},
      {kCodeITF, kVarITFNext, "", "Helvetica"},
      {kCodeITF, kVarITFSCC14, "", "OCRB"},
      {kCodeITFHallmark, 6, "0", nullptr},
      {kCodeGS1128, kVarGS1128Comet, "", "OCRB"},
      {kCodeCode128, 0, "", "Helvetica"},
      {kCodeCode39, kVarCode39Code32, "A", "OCR-ANormal"},
      {kCodeCode39, kVarCode39PZN7, "PZN-", "Courier-New-Bold"},
      {kCodeCode39, kVarCode39PZN8, "PZN-", "Courier-New-Bold"},
      {kCodeCode39, kVarCode39HIBC, "+", "Helvetica"},
      {kCodeCode39, 0, "", "Helvetica"},
      {kCodeUPCA, kVarUPCAGAP, "", "Helvetica"},
      {kCodeUPCA, 0, "", "OCRB"},
      {kCodeRoyalMail, kVarKIX, "", "Helvetica"},
      {kCodeRoyalMail, 0, "", "OCRB"},
      {kCodeMSI, kVarMSIBelgian, "", "Helvetica"},
      {kCodeDataBar, 0, "", "Helvetica"},
  };
  for (const auto& c : cases) {
    // A font name no row expects, so a load that fails to set the text-below font cannot pass on
    // the font of the row before.
    qvtest::SetPascal(fontBelow, "unchanged");
    QvSetMainFieldHooks({nullptr, nullptr, nullptr});
    code = c.code;
    variation1 = c.variant;
    GetCodeText();
    // The rows run in sequence without a field reset, so an empty preset after a filled one, as
    // Torvus after "419", also shows that old data is removed.
    EXPECT_STREQ(QvMainFieldText(kFieldCode), c.preset) << c.code << "/" << c.variant;
    EXPECT_STREQ(QvMainFieldText(kFieldAddOn), "");
    if (c.below) {
      EXPECT_EQ(pascal(fontBelow), c.below) << c.code << "/" << c.variant;
    }
  }
  // Code 39 CIP7 keeps its fonts.
  qvtest::SetPascal(fontBelow, "unchanged");
  code = kCodeCode39;
  variation1 = kVarCode39CIP7;
  GetCodeText();
  EXPECT_EQ(pascal(fontBelow), "unchanged");

  // Text-above font for the book numbers and ITF-6.
  qvtest::SetPascal(fontAbove, "Quorvel");
  code = kCodeISBN;
  variation1 = kVarISBN13;
  GetCodeText();
  EXPECT_EQ(pascal(fontAbove), "OCRB");
  // Puts the other font back, or the ITF-6 check would pass on the OCRB left by the ISBN load.
  qvtest::SetPascal(fontAbove, "Quorvel");
  code = kCodeITF6NoCheck;
  GetCodeText();
  EXPECT_EQ(pascal(fontAbove), "OCRB");
  EXPECT_EQ(ratio, 5);

  // The inset of the Littlewoods and Debenhams variants grows on each load.
  insetAmount = 0;
  code = kCodeEAN13;
  variation1 = kVarEAN13Littlewoods;
  GetCodeText();
  EXPECT_EQ(insetAmount, 2);
}
