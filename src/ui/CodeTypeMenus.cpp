// The code-type menus: each item sets the code type, its variant and a few
// presentation options; the catalogue then loads the type's defaults, fonts,
// preset texts and name. Nothing is encoded until the next OK.
#include <cstring>
#include <iterator>
#include <string>

#include "codes/Codes.h"
#include "dialogs/Dialogs.h"
#include "label/LabelItems.h"
#include "ui/MenuCommands.h"
#include "ui/Settings.h"

namespace {

// Turns a pick in a code-type menu into the global settings that describe a barcode.
// doCodeTypeMenu first puts some globals to their starting values, then looks up the table row for
// the menu and item and lets it overwrite what it names, and after that has the code text loaded
// and the selected items' data set. Rows that open the coupon form leave this path early. Coupon
// texts enter through QvCouponIntoSettingsWindow, which fills the fields and presses OK, or passes
// them on when there is no settings window. The order matters, because rows may override the
// starting values and may need the old default font.
constexpr int kKeep = -1000;  // the item leaves the setting as it was

// What an item sets besides the code type and variant. e: flushBars 1,
// strip_extra 0 and customTeSize 0 (the retail types' usual look).
struct More {
  // The rows name these members in designated initialisers, which must follow the order of
  // declaration, so moving a member here can stop the table from compiling.
  bool e = false;
  // The mark for an unset member has to lie outside the real values: 0 is used by many rows, and
  // -1 is what doCodeTypeMenu gives ratio.
  int nCheck = kKeep, nonLight = kKeep, flushBars = kKeep, stripExtra = kKeep, customTeSize = kKeep;
  int human = kKeep, ratio = kKeep, insetAmount = kKeep, smallFirstChar = kKeep, drawExtraText = kKeep;
  int HaTex = kKeep, AboveHu = kKeep, variation = kKeep;
  // Here any negative number means unset, not kKeep. A row without it leaves line at the 0.0 set
  // by doCodeTypeMenu and gline as it was.
  double line = -1;                    // line and gline, points
  bool fontAboveOcrA = false;          // the text above in OCR-A (a flag, not a name: the table needs no relocation)
  // If a row set both font flags, OCR-A would win, because apply handles it last.
  bool fontAboveFromDefault = false;   // the text above in defFont as it was
  // Makes doCodeTypeMenu end with the form, without the steps that follow for other rows.
  bool coupon = false;                 // opens the coupon form
};

struct Item {
  // The range includes both ends, and ranges of one menu should not overlap, since the first
  // matching row is taken.
  short menu, first, last;  // items first..last
  // Either may be kKeep. Menu 244, for example, sets the code and keeps the variant.
  int code, variant;
  More more;
};

// In the short names below, a digit after E or L is the value of nonLight and a digit after C is
// that of nCheck. E alone therefore leaves non_light as it was.
constexpr More E{.e = true};
constexpr More E1{.e = true, .nonLight = 1};
constexpr More E0{.e = true, .nonLight = 0};
constexpr More C0{.nCheck = 0};
constexpr More C1{.nCheck = 1};
constexpr More C0L0{.nCheck = 0, .nonLight = 0};
constexpr More C1L0{.nCheck = 1, .nonLight = 0};
constexpr More L0{.nonLight = 0};
// Without a size the row leaves customTeSize alone. Pharma(0, 10) sets nCheck 0, nonLight 0 and
// size 10.
constexpr More Pharma(int check, int size = kKeep) { return More{.nCheck = check, .nonLight = 0, .customTeSize = size}; }
// Has the flushBars and stripExtra values of e but, unlike e, does not touch customTeSize.
constexpr More Bar2D{.nonLight = 0, .flushBars = 1, .stripExtra = 0};
// With no argument human stays at the 1 that doCodeTypeMenu sets for menus 249 and 254; the
// stacked rows pass 0 to override it.
constexpr More DataBar(int human = kKeep, bool coupon = false) {
  return More{.nonLight = 0, .flushBars = 1, .stripExtra = 0, .customTeSize = 9, .human = human, .coupon = coupon};
}
// States human outright because the starting value depends on the menu: 0 in 250 but 1 in 254.
// Matrix(0) so gives the same result in both.
constexpr More Matrix(int human) { return More{.e = true, .nonLight = 0, .human = human}; }
// Sets flushBars and stripExtra the opposite way to e. A size of 0 is the value the settings
// window shows as "auto".
constexpr More Plain(int size) { return More{.nonLight = 0, .flushBars = 0, .stripExtra = 1, .customTeSize = size}; }
// Adds an insetAmount of 0 to the values of e. doCodeTypeMenu does not reset insetAmount, so this
// value stays for later picks whose rows do not name it.
constexpr More Ms78{.e = true, .insetAmount = 0};
constexpr More Ndc{.nonLight = 0, .human = 1};
constexpr More NoText{.nonLight = 0, .human = 0};

// Rows are found by menu and item number, so their order does not matter while the ranges stay
// apart. An item without a row is allowed: it still gets the starting values, but keeps the code
// type.
const Item kItems[] = {
    // 238: EAN, UPC, ITF and GS1-128.
    {238, 1, 1, kCodeEAN13, kVarEAN13Standard, E1},
    {238, 2, 2, kCodeEAN8, kVarEAN8Standard, E1},
    {238, 3, 3, kCodeITF, kVarITF14GS1, C0L0},
    {238, 4, 4, kCodeGS1128, kVarGS1128Standard, {}},
    {238, 5, 5, kCodeUPCA, kVarUPCAStandard, E0},
    {238, 6, 6, kCodeUPCE, kVarUPCEStandard, E0},
    {238, 7, 7, kCodeSmallEAN, kKeep, {}},
    {238, 8, 8, kCodeITF6NoCheck, kKeep, L0},
    {238, 9, 9, kCodeITF, kVarITFStandard, C1L0},
    {238, 10, 10, kCodeITF, kVarITFStandard, C0L0},
    {238, 11, 11, kCodeITF, kVarITF3551, C0L0},
    {238, 12, 12, kCodeITF, kVarITF3551, C0},
    {238, 13, 13, kCodeDUN16, 0, C0L0},
    {238, 14, 14, kCodeUPCA, kVarUPCAOldStyle, E0},
    {238, 15, 15, kCodeITFEthelAustin, 0, {}},
    {238, 16, 16, kCodeEAN8, kVarEAN8WHS6, E0},
    {238, 17, 17, kCodeITF, 12, C0},
    {238, 18, 18, kCodeEAN13, kVarEAN13WPC, E1},
    {238, 19, 19, kCodeEAN8, kVarEAN8WPC, E1},
    {238, 20, 20, kCodeEAN13, kVarEAN13JAN, E1},
    {238, 21, 21, kCodeEAN8, kVarEAN8JAN, E1},
    {238, 22, 22, kCodeUPCE, kVarUPCE8Digit, E0},
    {238, 23, 23, kCodeITF, kVarITFEAN14, C0},
    {238, 24, 24, kCodeGS1128, kVarGS1128EAN14, {}},
    {238, 25, 25, kCodeGS1128, kVarGS1128SSCC14, {}},
    {238, 26, 26, kCodeGS1128, kVarGS1128SSCC18, {}},
    {238, 27, 27, kCodeGS1128, kVarGS1128Coupon, {}},
    {238, 28, 28, kCodeITF, kVarITFSCC14, {.nCheck = 0, .nonLight = 0, .AboveHu = 1, .line = 14}},
    {238, 29, 29, kCodeITF, kVarITF12551, C0L0},
    // 239: industrial codes.
    {239, 1, 1, kCodeCode39, kVarCode39Standard, C1},
    {239, 2, 2, kCodeCode128, kVarCode128Standard, {}},
    {239, 3, 3, kCodeCodabar, kVarCodabarStandard, C1},
    {239, 4, 4, kCodeCode128, kVarCode128NC, {}},
    {239, 5, 5, kCodeITF, kVarITFStandard, C1},
    {239, 6, 6, kCode2Of5, kVar2Of5A, {}},
    {239, 7, 9, kCodeITF, kVarITFStandard, C1},
    {239, 10, 10, kCodeCode39, kVarCode39SS, C1},
    {239, 11, 11, kCodeCode39, kVarCode39SS, C0},
    {239, 12, 12, kCodeCode39, kVarCode39Standard, C0},
    {239, 13, 16, kCodeITF, kVarITFSpace, C0},
    {239, 17, 17, kCodeITF, kVarITFCheck, C0},
    {239, 18, 18, kCode2Of5, kVar2Of5B, {}},
    {239, 19, 19, kCode2Of5, kVar2Of5Matrix, {}},
    {239, 20, 20, kCodeCode128, kVarCode128A, {}},
    {239, 21, 21, kCodeCode39, kVarCode39FullAscii, C1},
    {239, 22, 22, kCodeCode39, kVarCode39FullAscii, C0},
    {239, 23, 23, kCodeCode128, kVarCode128B, {}},
    {239, 24, 24, kCodeITF, kVarITF14GS1, C0},
    // 240: books and press.
    {240, 1, 2, kCodeISBN, kVarISBN13, E1},
    {240, 3, 3, kCodeISSN, kVarISSNOCR, {.e = true, .nonLight = 1, .fontAboveFromDefault = true}},
    {240, 4, 4, kCodeISSN, kVarISSNOCR, {.e = true, .nonLight = 1, .fontAboveOcrA = true}},
    {240, 5, 5, kCodeUPCA, kVarUPCAStandard, E},
    {240, 6, 6, kCodeISBN, kVarISBNOCR, {.e = true, .nonLight = 1, .fontAboveFromDefault = true}},
    {240, 7, 7, kCodeISBN, kVarISBNOCRBTypeK, E1},
    {240, 8, 8, kCodeISBN, kVarISMN, E1},
    {240, 9, 9, kCodeISSN, kVarISSNNoText, E1},
    {240, 10, 10, kCodeCode128, kVarCode128SICI,
     {.nonLight = 0, .flushBars = 1, .stripExtra = 0, .customTeSize = 10, .fontAboveFromDefault = true}},
    {240, 11, 11, kCodeISBN, kVarISBN13, E1},
    {240, 12, 12, kCodeISSN, kVarTextBelowAddon, E1},
    {240, 13, 13, kCodeEAN13, kVarEAN13Presscode414, E0},
    {240, 14, 14, kCodeEAN13, kVarEAN13Presscode419, E0},
    {240, 15, 15, kCodeISBN, kVarISBN1310, E1},
    // 241: pharmaceutical and health.
    {241, 1, 1, kCodeSICK, kKeep, {}},
    {241, 2, 2, kCodeLaetus, kVarLaetusStandard, L0},
    {241, 3, 3, kCodeCode93, kKeep, C0},
    {241, 4, 4, kCodeCode93, kKeep, C1},
    {241, 5, 5, kCodeLaetus, kVarLaetusStandard, NoText},
    {241, 6, 6, kCodeCode39, kVarCode39Code32, {.nCheck = 1, .nonLight = 0, .customTeSize = 8, .ratio = 5}},
    {241, 7, 7, kCodeCode39, kVarCode39PZN7, Pharma(1)},
    {241, 8, 8, kCodeCode39, kVarCode39HIBC, Pharma(0)},
    {241, 9, 9, kCodeMSI, kVarMSIBelgian, {.nCheck = 0, .customTeSize = 12}},
    {241, 10, 10, kCodeCode39, kVarCode39DutchPharma, Pharma(0, 10)},
    {241, 11, 11, kCodeCode39, kVarCode39PortugesePharma, Pharma(1, 10)},
    {241, 12, 12, kCodeCode128, kVarCode128APEX, {}},
    {241, 13, 13, kCodeCode39, kVarCode39ACT, {}},
    {241, 14, 14, kCodeLaetus, kVarLaetusMini, NoText},
    {241, 15, 15, kCodeUPCA, kVarUPCANDC532, Ndc},
    {241, 16, 16, kCodeUPCA, kVarUPCANDC442, Ndc},
    {241, 17, 17, kCodeLaetus, kVarLaetusBarInput, L0},
    {241, 18, 18, kCodeUPCA, kVarUPCANDC55, Ndc},
    {241, 19, 19, kCodeUPCA, kVarUPCANDC55Alt, Ndc},
    {241, 20, 20, kCodeCode39, kVarCode39PZN8, Pharma(1)},
    {241, 21, 21, kCodeCode39, kVarCode39CIP7, Pharma(1)},
    {241, 22, 22, kCodeDataMatrix, kVarDataMatrixCIP13,
     {.nonLight = 0, .flushBars = 1, .stripExtra = 0, .customTeSize = 7, .human = 0}},
    {241, 23, 23, kCodeCode128, kVarCode128CIP13, {}},
    // 242: Marks & Spencer.
    {242, 1, 1, kCodeMSBel, kKeep, {}},
    {242, 2, 2, kCodeMSShoe, kKeep, {.variation = kVarMSShoe}},
    {242, 3, 3, kCodeMSShoe, kKeep, {.variation = kVarMSShoeO}},
    {242, 4, 4, kCodeMS78, kVarMS7A, Ms78},
    {242, 5, 5, kCodeMS78, kVarMS7B, Ms78},
    {242, 6, 6, kCodeMS78, kVarMS7C, Ms78},
    {242, 7, 7, kCodeMSBel, kKeep, {}},
    {242, 8, 8, kCodeMSShoe, kKeep, {.variation = kVarMSTB}},
    {242, 9, 9, kCodeMSShoe, kKeep, {.variation = kVarMSTBO}},
    {242, 10, 10, kCodeMS78, kVarMS7BAlt, Ms78},
    {242, 11, 11, kCodeCode128, kVarCode128BOCLong, {}},
    {242, 12, 12, kCodeCode128, kVarCode128BOCShort, {}},
    {242, 13, 13, kCodeCode128, kVarCode128BOCLong, {}},
    {242, 14, 14, kCodeMS78, kVarMS8A, Ms78},
    {242, 15, 15, kCodeMS78, kVarMS8B, Ms78},
    {242, 16, 16, kCodeMS78, kVarMS8C, Ms78},
    // 243: library codes.
    {243, 1, 1, kCodeCode11, kKeep, {}},
    {243, 2, 2, kCodePlessey, 0, C1},
    {243, 3, 3, kCodePlessey, 0, C0},
    {243, 4, 4, kCodeMSI, kVarMSIStandard, C1},
    {243, 5, 5, kCodeMSI, kVarMSIStandard, C0},
    {243, 6, 6, kCodeCodabar, kVarCodabarStandard, C0},
    {243, 7, 7, kCodeCode39, kVarCode39Dynix, C1},
    {243, 8, 8, kCodeTelepen, kVarTelepenStandard, C0},
    {243, 9, 9, kCodeTelepen, kVarTelepenDynix, C0},
    {243, 10, 10, kCodeTelepen, kVarTelepenLimerick, C0},
    {243, 11, 11, kCodePlessey, 1, C0},
    {243, 12, 12, kCodeCode39, kVarCode39ALICE, C1},
    {243, 13, 13, kCodeCode39, kVarCode39RSACARL, C1},
    {243, 14, 14, kCodeCode39, kVarCode39Ameritech, C1},
    {243, 15, 15, kCodeCodabar, kVarCodabarAmeritech, C0},
    {243, 16, 16, kCodeCode39, kVarCode39MSI, C1},
    {243, 17, 17, kCodeCodabar, kVarCodabarMSI, C0},
    {243, 18, 18, kCodeMSI, kVarMSI1010, C0},
    // 244: Code 39, keeping the variant.
    {244, 1, 1, kCodeCode39, kKeep, {}},
    // 245: retail.
    {245, 1, 1, kCodeMotherCare, kKeep, {}},
    {245, 2, 2, kCodePlusCode, kKeep, E0},
    {245, 3, 3, kCodeEAN13, kKeep, E0},
    {245, 4, 4, kCodeEAN8, kKeep, E0},
    {245, 5, 5, kCodeIKEA, kKeep, {}},
    {245, 6, 6, kCodeEAN13, kVarEAN13Littlewoods, E},
    {245, 7, 7, kCodeEAN8, kVarEAN8Wickes, E0},
    {245, 8, 8, kCodeEAN13, kVarEAN13Torvus, Plain(15)},
    {245, 9, 9, kCodeITF, kVarITFNext, {.nCheck = 1, .nonLight = 0, .customTeSize = 10}},
    {245, 10, 10, kCodeEAN8, kVarEAN8Woolworth, E1},
    {245, 11, 11, kCodeEAN8, kVarEAN8ASDA, E1},
    {245, 12, 12, kCodeEAN13, kVarEAN13Debenhams, Plain(0)},
    {245, 13, 13, kCodeUPCA, kVarUPCAGAP, E0},
    {245, 14, 14, kCodeEAN13, kVarEAN13Halfords, E1},
    {245, 15, 15, kCodeCodabar, kVarCodabarFilm, C1},
    {245, 16, 16, kCodeEAN13, kVarEAN13Coty5, E1},
    {245, 17, 17, kCodeEAN13, kVarEAN13Coty6, E1},
    {245, 18, 18, kCodeEAN13, kVarEAN13Coty62, E1},
    {245, 19, 19, kCodeEAN13, kVarEAN13CADW, Plain(15)},
    {245, 20, 20, kCodeEAN13, kVarEAN13Coty62, {.e = true, .nonLight = 1, .smallFirstChar = 1}},
    {245, 21, 21, kCodeEAN13, kVarEAN13Standard, {.e = true, .nonLight = 1, .smallFirstChar = 1}},
    {245, 22, 22, kCodeEAN13, kVarEAN13TextAbove, {.e = true, .nonLight = 1, .drawExtraText = 1}},
    {245, 23, 23, kCodeCode128, kVarCode128JCPenney, L0},
    {245, 24, 24, kCodeGS1128, 1, {}},
    {245, 25, 25, kCodeITF, kVarITFAccessorize10, C0},
    {245, 26, 26, kCodeITF, kVarITFAccessorize12, C0},
    {245, 27, 27, kCodeEAN8, kVarEAN8Primark7, {.nonLight = 0, .flushBars = 0, .stripExtra = 0, .customTeSize = 0}},
    {245, 28, 28, kCodeGS1128, kVarGS1128Comet, {}},
    {245, 29, 29, kCodeITF, kVarITFNext9, {.nCheck = 1, .nonLight = 0, .customTeSize = 10}},
    // 246: postal codes.
    {246, 1, 1, kCodeRoyalMail, kVarRoyalMail, L0},
    {246, 2, 2, kCodePostnet, kKeep, L0},
    {246, 3, 3, kCodeFIM, kKeep, L0},
    {246, 4, 4, kCodeRoyalMail, kVarKIX, L0},
    // 248: Peacocks.
    {248, 1, 1, kCodeEAN8, kVarEAN8Peacocks, E0},
    {248, 2, 2, kCodeITF, kVarITFPeacocks, C1},
    {248, 3, 3, kCodeEAN13, kVarEAN13Peacocks, E0},
    {248, 4, 4, kCodeITF, kVarITFPeacocksNew, C1},
    // 249: GS1 DataBar.
    {249, 1, 1, kCodeDataBar, kVarDataBar14, DataBar()},
    {249, 2, 2, kCodeDataBar, kVarDataBarTruncated, DataBar()},
    {249, 3, 3, kCodeDataBar, kVarDataBarLimited, DataBar()},
    {249, 4, 4, kCodeDataBar, kVarDataBarExpanded, DataBar()},
    {249, 5, 5, kCodeDataBar, kVarDataBarStacked, DataBar(0)},
    {249, 6, 6, kCodeDataBar, kVarDataBarStackedOmni, DataBar(0)},
    {249, 7, 7, kCodeDataBar, kVarDataBarExpandedStacked, DataBar(0)},
    {249, 8, 9, kCodeDataBar, kVarDataBarCoupon, DataBar(1, true)},
    // 250: two-dimensional codes (item 2 sets nothing of its own).
    {250, 1, 1, kCodeDataMatrix, kVarDataMatrixStandard, Matrix(0)},
    {250, 2, 2, kKeep, kKeep, {}},
    {250, 3, 3, kCodeQRCode, kVarQRStandard, E0},
    {250, 4, 4, kCodeMicroPDF417, 0, Bar2D},
    {250, 5, 5, kCodePDF417, kVarPDF417BC, Bar2D},
    {250, 6, 6, kCodePDF417, kVarPDF417Standard, Bar2D},
    {250, 7, 7, kCodePDF417, kVarPDF417Trunc, Bar2D},
    {250, 8, 8, kCodeAztec, kVarAztecStandard, Matrix(0)},
    {250, 9, 9, kCodeAztec, kVarAztecRune, Matrix(0)},
    {250, 10, 10, kCodeCodeOne, 0, Matrix(0)},
    {250, 11, 11, kCodeMicroQRCode, 0, Matrix(0)},
    // 253: GS1 numbers.
    {253, 1, 2, kCodeEAN13, kVarEAN13Standard, E1},
    {253, 3, 4, kCodeEAN8, kVarEAN8Standard, E1},
    {253, 5, 6, kCodeUPCA, kVarUPCAStandard, E0},
    {253, 7, 8, kCodeITF, kVarITFEAN14, C0},
    {253, 9, 10, kCodeGS1128, kVarGS1128EAN14, {}},
    {253, 11, 11, kCodeDataMatrix, kVarDataMatrixGS1,
     {.nonLight = 0, .flushBars = 1, .stripExtra = 0, .customTeSize = 7, .human = 0}},
    // 254: GS1 (item 13 sets nothing of its own).
    {254, 1, 2, kCodeEAN13, kVarEAN13Standard, E1},
    {254, 3, 4, kCodeEAN8, kVarEAN8Standard, E1},
    {254, 5, 6, kCodeUPCA, kVarUPCAStandard, E0},
    {254, 7, 8, kCodeITF, kVarITFEAN14, C0},
    {254, 9, 10, kCodeGS1128, kVarGS1128EAN14, {}},
    {254, 11, 11, kCodeGS1128, kVarGS1128Standard, {}},
    {254, 12, 12, kCodeDataMatrix, kVarDataMatrixGS1, Matrix(0)},
    {254, 13, 13, kKeep, kKeep, {}},
    {254, 14, 14, kCodeDataBar, kVarDataBar14, DataBar()},
    {254, 15, 15, kCodeDataBar, kVarDataBarTruncated, DataBar()},
    {254, 16, 16, kCodeDataBar, kVarDataBarLimited, DataBar()},
    {254, 17, 17, kCodeDataBar, kVarDataBarExpanded, DataBar()},
    {254, 18, 18, kCodeDataBar, kVarDataBarStacked, DataBar(0)},
    {254, 19, 19, kCodeDataBar, kVarDataBarStackedOmni, DataBar(0)},
    {254, 20, 20, kCodeDataBar, kVarDataBarExpandedStacked, DataBar(0)},
    {254, 21, 21, kCodeDataBar, kVarDataBarCoupon, DataBar(1, true)},
    {254, 22, 22, kCodeDataMatrix, kVarDataMatrixGS1, Matrix(1)},
    {254, 23, 23, kCodeAztec, kVarAztecGS1, Matrix(0)},
    {254, 24, 24, kCodeQRCode, kVarQRGS1, Matrix(0)},
    {254, 25, 25, kCodeEAN13, kVarEAN13Standard, {.e = true, .nonLight = 1, .HaTex = 2}},
};

// Scans the table and returns a pointer into it, which stays valid for the whole run, or null when
// no row fits. Menu 239, item 8 falls in the row 7 to 9; menu 238, item 30 has none.
const Item* find(short item, short menuID) {
  for (const Item& i : kItems)
    if (i.menu == menuID && item >= i.first && item <= i.last) return &i;
  return nullptr;
}

// Writes everything except kKeep, so 0 and negative values such as -1 count as real settings.
void put(int& to, int value) {
  if (value != kKeep) to = value;
}

// Builds a Pascal string: the length in byte 0, then the characters. "OCR-ANormal" gives 11
// followed by its 11 letters. The name may have at most 255 characters, as a longer length does
// not fit the byte.
void setFontName(Str255 dst, const char* name) {
  // Clears all 256 bytes, so nothing of a longer earlier name stays behind the new one when the
  // whole array is copied on.
  std::memset(dst, 0, sizeof(Str255));
  dst[0] = static_cast<unsigned char>(std::strlen(name));
  std::memcpy(dst + 1, name, dst[0]);
}

// Changes globals only; loading texts and updating items is left to doCodeTypeMenu.
void apply(const Item& i) {
  put(code, i.code);
  // variation1 and the variation set further down are separate globals. Menu 242, item 2 keeps
  // variation1 and sets variation to kVarMSShoe.
  put(variation1, i.variant);
  const More& m = i.more;
  // Done before the single settings, so a row that has e and also names flushBars, stripExtra or
  // customTeSize ends with its own value.
  if (m.e) {
    flushBars = 1;
    strip_extra = 0;
    customTeSize = 0;
  }
  put(nCheck, m.nCheck);
  put(non_light, m.nonLight);
  put(flushBars, m.flushBars);
  put(strip_extra, m.stripExtra);
  put(customTeSize, m.customTeSize);
  put(human, m.human);
  put(ratio, m.ratio);
  put(insetAmount, m.insetAmount);
  put(smallFirstChar, m.smallFirstChar);
  put(drawExtraText, m.drawExtraText);
  put(HaTex, m.HaTex);
  put(AboveHu, m.AboveHu);
  put(variation, m.variation);
  // Both globals take the same value; menu 238, item 28 sets them to 14.
  if (m.line >= 0) line = gline = m.line;
  // Must run before doCodeTypeMenu overwrites defFont with barFont, or the text above would get
  // the new font instead of the earlier default.
  if (m.fontAboveFromDefault) std::memcpy(fontAbove, defFont, sizeof(Str255));
  if (m.fontAboveOcrA) setFontName(fontAbove, "OCR-ANormal");
}

}  // namespace

// True for the menus that have rows in kItems; 247, 251 and 252 lie between them and give false. A
// new menu in the table needs its number here too.
bool QvIsCodeTypeMenu(short menuID) {
  return (menuID >= 238 && menuID <= 246) || menuID == 248 || menuID == 249 || menuID == 250 || menuID == 253 ||
         menuID == 254;
}

// Without a settings window the texts go on unchanged. With one, codeText must not be null, as a
// std::string is built from it.
void QvCouponIntoSettingsWindow(const char* codeText, const char* addOnText) {
  if (!wp) {
    QvCouponIntoCodeTexts(codeText, addOnText);
    return;
  }
  // The form composes the identifier and its data as one run of digits;
  // the code field takes GS1 data with the identifier in parentheses.
  // Appended piece by piece: g++ 12 at -O2 takes "(" + a temporary string
  // for a copy of unbounded length (-Wstringop-overflow).
  const std::string text(codeText);
  // The first four characters become the identifier: "8110123" turns into "(8110)123". A shorter
  // text is bracketed as it is, so "81" gives "(81)".
  std::string typed = "(";
  typed.append(text, 0, 4);
  typed += ')';
  // The test is needed for texts under four characters, where append would throw because position
  // 4 lies past the end.
  if (text.size() > 4) typed.append(text, 4);
  QvSetFieldText(TEH, typed.c_str());
  QvSetFieldText(TEX, addOnText);
  // Comes last because OK reads the fields, so both must hold the new texts by then.
  doOKButton();
}

// Takes an item number and its menu, sets the globals and then has texts and items brought up to
// date. The starting values come before apply so that a row can replace them.
void doCodeTypeMenu(short item, short menuID) {
  QvCloseSingleCodePreview();
  // Starting values for this pick: menu 238, item 28 later raises line to 14, and menu 241, item 6
  // sets ratio to 5.
  line = 0.0;
  ratio = -1;
  copeWithCutMarks();
  // Cleared on each pick, so an option set by one item, such as smallFirstChar by menu 245, item
  // 20, does not carry over to the next. AboveHu and insetAmount are not among them and keep their
  // values unless a row sets them.
  smallFirstChar = drawExtraText = HaTex = 0;
  human = 1;
  if (menuID == 249) human = 1;
  // In this menu a row has to ask for human if it wants it; the rows built on Bar2D and E0 do not
  // name it and so keep 0.
  if (menuID == 250) human = 0;
  const Item* chosen = find(item, menuID);
  // Without a row the code type and variant stay as they were, and the steps below still run with
  // the starting values set above.
  if (chosen) apply(*chosen);
  // The code text is loaded before the form opens, since the row has just changed the type. The
  // return skips the copy to defFont and the update of the selected items.
  if (chosen && chosen->more.coupon) {
    GetCodeText();
    DataBarCouponDialog();
    return;
  }
  // Has to follow apply, where some rows still copy the old defFont to fontAbove. An item number
  // of 0 or less leaves defFont alone.
  if (item > 0) std::memcpy(defFont, barFont, sizeof(Str255));
  // Runs after the code type and variant are set, because what it loads depends on them.
  GetCodeText();
  setItemDataSelItems(4);
}
