// The code-type catalogue: display names, expected digit counts, default
// size and height, fonts and preset texts of every code type and variant.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "toolbox/Menus.h"
#include "toolbox/Numbers.h"

// ---------------------------------------------------------------------------
// The main window's fields.

namespace {

// Filled by keepText() and read by QvMainFieldText() when no getText hook is set, so a host that
// installs its own setText no longer changes these copies.
std::string gFieldText[kFieldCount];

// The built-in store behind setText: an index outside 0 to kFieldCount - 1 is dropped, and null
// becomes an empty text because a std::string must not be assigned a null pointer.
void keepText(int field, const char* text) {
  if (field >= 0 && field < kFieldCount) gFieldText[field] = text ? text : "";
}

// Fills the hook when the host gives none, so that defaults() can call it without a null test.
void noInvalidate() {}

// Initialised by position: setText, invalidateSettings, getText. The first two are never null,
// since every assignment in this file falls back to the built-in functions; a null getText means
// that the texts are read from gFieldText.
QvMainFieldHooks gFieldHooks = {keepText, noInvalidate, nullptr};

// Passes the index on untested. The range check lives in keepText(), so a host's setText receives
// whatever number the caller used.
void setField(int field, const char* text) { gFieldHooks.setText(field, text); }

}  // namespace

// Each hook falls back on its own, so a host may supply just some of them. The members are copied,
// and the caller's struct need not outlive the call.
void QvSetMainFieldHooks(const QvMainFieldHooks& hooks) {
  gFieldHooks.setText = hooks.setText ? hooks.setText : keepText;
  gFieldHooks.invalidateSettings = hooks.invalidateSettings ? hooks.invalidateSettings : noInvalidate;
  gFieldHooks.getText = hooks.getText;
}

// Drops the host's hooks first and then empties the built-in store; a host's own fields are not
// touched.
void QvResetMainFields() {
  gFieldHooks = {keepText, noInvalidate, nullptr};
  for (auto& t : gFieldText) t.clear();
}

// Without a hook the pointer leads into gFieldText and holds only until that field is next written
// or cleared, so copy the text to keep it. An index out of range gives an empty text.
const char* QvMainFieldText(int field) {
  if (gFieldHooks.getText) return gFieldHooks.getText(field);
  return field >= 0 && field < kFieldCount ? gFieldText[field].c_str() : "";
}

void QvSetMainFieldText(int field, const char* text) { setField(field, text); }

// ---------------------------------------------------------------------------
// Display names.

namespace {

// The name of code and variation1, or nullptr when the catalogue has none
// (the field then keeps its text). Built names are assembled in buf.
const char* displayName(char* buf, size_t size) {
  const int v = variation1;
  switch (code) {
    case kCodeEAN13: {
      static const char* const names[] = {"EAN-UCC 13", "Littlewoods", "Torvus 13",  "Debenhams",      "WPC 13",
                                          "JAN 13",     "Halfords",    "Coty 5",     "Coty 6",         "CADW",
                                          "Coty 6-2",   "EAN Text Above", "Peacocks EAN 13"};
      // The table has 13 entries, so only 0 to 12 may index it. Variants with other numbers are
      // tested one by one below, and the rest have no name.
      if (v >= 0 && v <= 12) return names[v];
      if (v == kVarTextBelowAddon) return "EAN 13 Text Below Addon";
      if (v == kVarEAN13Presscode414) return "EAN Presscode 414";
      if (v == kVarEAN13Presscode419) return "EAN Presscode 419";
      return nullptr;
    }
    case kCodeISBN: {
      // Byte 0 of these font names is the length, so index 1 is the first letter. The two fonts
      // are compared by that letter alone, which is enough to tell OCR B from OCR A here only
      // while their first letters differ from those of the other fonts in use.
      if (v == kVarISBNOCR) return fontAbove[1] == barFont[1] ? "ISBN OCR B" : "ISBN OCR A";
      static const char* const names[] = {nullptr, "ISBN -OCRB Type K", "ISMN", "ISBN-13", "ISBN-13-10"};
      return v >= 1 && v <= 4 ? names[v] : nullptr;
    }
    case kCodeISSN:
      if (v == kVarISSNOCR) return fontAbove[1] == barFont[1] ? "ISSN OCR B" : "ISSN OCR A";
      if (v == kVarISSNNoText) return "ISSN No Text";
      if (v == kVarTextBelowAddon) return "ISSN Text Below Addon";
      return nullptr;
    case kCodeEAN8: {
      static const char* const names[] = {"EAN-UCC 8", "WHS 6", "Wickes 8",       "Woolworth 8", "ASDA 8",
                                          "WPC 8",     "JAN 8", "Peacocks EAN 8", "Primark 7"};
      return v >= 0 && v <= 8 ? names[v] : nullptr;
    }
    case kCodeITF: {
      // A side effect of asking for the name: the ratio is set for every ITF variant, even one
      // that turns out to have no name.
      ratio = 5;
      // This also takes negative variants, which is why the lookup below needs to test just the
      // upper bound, 16. Entries 0 and 1 are placeholders that keep the later names at their
      // variant numbers.
      if (v < 2) return nCheck ? "ITF NC" : "ITF-UCC";
      static const char* const names[] = {nullptr,        nullptr,          "Next",          "ITF Space",
                                          "ITF Check",    "ITF 3551",       "Peacocks ITF",  "Accessorize10",
                                          "Accessorize12", "Peacocks New ITF", "EAN14 ITF-UCC", "SCC 14",
                                          nullptr,        "ITF 12551",      "IKEA",          "ITF 14 - GS1 14",
                                          "Next 9"};
      return v <= 16 ? names[v] : nullptr;
    }
    case kCodeCode128:
      switch (v) {
        case kVarCode128BOCLong: return "M&S BOC Long";
        case kVarCode128BOCShort: return "M&S BOC Short";
        case kVarCode128APEX: return "APEX Mod 23";
        case kVarCode128A: return "Code 128 A";
        case kVarCode128JCPenney: return "JC Penney";
        case kVarCode128B: return "Code 128 B";
        case kVarCode128SICI: return "SICI - SISAC";
        case kVarCode128CIP13: return "CIP13";
        default: return "Code 128";
      }
    case kCodeCode39:
      switch (v) {
        case kVarCode39Dynix: return "Code 39 Dynix";
        case kVarCode39Code32: return "Code 32";
        case kVarCode39PZN7: return "PZN7";
        case kVarCode39HIBC: return "HIBC Code 39";
        case kVarCode39DutchPharma: return "Dutch Pharmaceutical";
        case kVarCode39PortugesePharma: return "Portugese Pharmaceutical";
        case kVarCode39ACT: return "ACT 39";
        case kVarCode39ALICE: return "ALICE";
        case kVarCode39FullAscii: return "Full Ascii C39";
        case kVarCode39RSACARL: return "RSA CARL 39";
        case kVarCode39Ameritech: return "Code 39 Ameritech MOD 10";
        case kVarCode39MSI: return "Code 39 MSI MOD 10";
        case kVarCode39PZN8: return "PZN8";
        case kVarCode39CIP7: return "CIP7";
        default: return "Code 39";
      }
    case kCodeGS1128:
      switch (v) {
        case kVarGS1128Standard: return "GS1 128";
        case kVarGS1128EAN14: return "EAN14 E128-UCC128";
        case kVarGS1128SSCC14: return "SSCC 14";
        case kVarGS1128SSCC18: return "SSCC 18";
        case kVarGS1128Coupon: return "UCC/EAN128 Coupon";
        case kVarGS1128Comet: return "Comet EAN128";
        default: return nullptr;
      }
    case kCodeCodabar:
      // The suffixes are tested independently and joined in this order. Even all of them together
      // make 44 characters, which fits the 64-byte buffer of QvNameCodeType().
      std::snprintf(buf, size, "Codabar%s%s%s%s", v == kVarCodabarFilm ? " Film" : "",
                    v < 2 && nCheck == 0 ? " Dynix" : "", v == kVarCodabarAmeritech ? " Ameritech Mod10" : "",
                    v == kVarCodabarMSI ? " MSI Mod10" : "");
      return buf;
    case kCodeSmallEAN: return "Small EAN";
    case kCodeUPCA:
      switch (v) {
        case kVarUPCAGAP: return "GAP";
        case kVarUPCANDC532: return "NDC UPC 5-3-2";
        case kVarUPCANDC442: return "NDC UPC 4-4-2";
        case kVarUPCANDC55: return "NDC UPC 5-5";
        case kVarUPCANDC55Alt: return "NDC UPC 5-5 Alt";
        default: return "UPCA-UPC12-UCC12";
      }
    case kCodeUPCE: return "UPC E";
    case kCodeSICK: return "SICK";
    case kCodeMSBel: return "M&S BEL";
    case kCodeITF6NoCheck: return "ITF6 NoCheck";
    // Decided by variation, not by the variation1 that the other cases test.
    case kCodeMSShoe: return variation >= 2 ? "M&S T&B" : "M&S Shoe";
    case kCodeMS78:
      switch (v) {
        case kVarMS7A: return "MS 7A";
        case kVarMS7B:
        case kVarMS7BAlt: return "MS 7B";
        case kVarMS7C: return "MS 7C";
        case kVarMS8A: return "MS 8A";
        case kVarMS8B: return "MS 8B";
        case kVarMS8C: return "MS 8C";
        default: return nullptr;
      }
    case kCodeLaetus:
      switch (v) {
        case kVarLaetusStandard: return "Laetus Standard";
        case kVarLaetusMini: return "Laetus Mini";
        case kVarLaetusBarInput: return "Laetus Bar Input";
        default: return nullptr;
      }
    case kCodeITFHallmark: return "ITF NC HALLMARK";
    case kCodeCode11: return "Code 11";
    case kCodePlessey: return "PLESSEY";
    case kCode2Of5:
      switch (v) {
        case kVar2Of5A: return "2 OF 5 A";
        case kVar2Of5B: return "2 OF 5 B";
        case kVar2Of5Matrix: return "2 OF 5 Matrix";
        default: return nullptr;
      }
    case kCodeITFIceland: return "ITF ICELAND";
    case kCodeDUN16: return "DUN 16";
    case kCodeITFEthelAustin: return "ITF Dirov Izevud";
    case kCodeMotherCare: return "MC";
    case kCodePlusCode: return "Plus Code";
    case kCodeCode93: return "Code 93";
    case kCodeIKEA: return "IKEA";
    case kCodeRoyalMail:
      if (v == kVarRoyalMail) return "Royal Mail";
      if (v == kVarKIX) return "KIX NL";
      return nullptr;
    case kCodePostnet: return "Postnet ZIP 4+";
    case kCodeFIM: return "FIM";
    case kCodeMSI:
      switch (v) {
        case kVarMSIStandard: return "MSI";
        case kVarMSIBelgian: return "Belgian MSI";
        case kVarMSI1010: return "MSI 10-10";
        default: return nullptr;
      }
    case kCodeTelepen:
      std::snprintf(buf, size, "Telepen%s",
                    v == kVarTelepenLimerick ? " Limerick" : v == kVarTelepenDynix ? " Dynix" : "");
      return buf;
    case kCodeDataBar: {
      // The first four tails carry no leading space and the later ones do: variant 0 gives
      // "Databar14", variant 4 "Databar Limited".
      static const char* const tails[] = {"14", "14 Truncated", "14 Stacked", "14 Stacked Omnidirectional",
                                          " Limited", " Expanded", "", " Coupon"};
      std::snprintf(buf, size, "Databar%s", v >= 0 && v <= 7 ? tails[v] : "");
      return buf;
    }
    case kCodeDataMatrix:
      if (v == kVarDataMatrixStandard) return "Datamatrix";
      if (v == kVarDataMatrixGS1) return "EAN Datamatrix";
      if (v == kVarDataMatrixCIP13) return "CIP13 Datamatrix";
      return nullptr;
    case kCodeCodablockF: return "Codablock F";
    case kCodeQRCode: return v == kVarQRGS1 ? "GS1 QRCode" : "QRCode";
    case kCodeMicroPDF417: return "Micro PDF417";
    case kCodePDF417:
      if (v == kVarPDF417Standard) return "PDF417";
      if (v == kVarPDF417BC) return "PDF417 BC";
      if (v == kVarPDF417Trunc) return "PDF417 Trunc";
      return nullptr;
    case kCodeAztec:
      if (v == kVarAztecGS1) return "GS1 Aztec";
      if (v == kVarAztecRune) return "Aztec Rune";
      return "Aztec";
    case kCodeCodeOne: return "Code One";
    case kCodeMicroQRCode: return "Micro QRCode";
    default:
      return nullptr;  // 27, 33, 34 and unknown code types have no name
  }
}

}  // namespace

// The name may point into the local buffer, so it is copied to TeF before returning. When there is
// no name, TeF keeps its former text and the result is false, so callers must test it before using
// TeF.
bool QvNameCodeType() {
  char built[64];
  const char* name = displayName(built, sizeof built);
  if (!name) return false;
  std::snprintf(TeF, sizeof TeF, "%s", name);
  return true;
}

void GetCodeActualText() {
  if (QvNameCodeType()) setField(kFieldType, TeF);
}

// ---------------------------------------------------------------------------
// Digit counts and editability.

int getCodeLen(int type) {
  // The type comes from the caller but the variant is the global one, so the two must belong
  // together. Besides returning the count this stores it in gglen and may change canEdit3 and
  // anumer. A count of 0 is left for types and variants that set none.
  const int v = variation1;
  int n = 0;
  switch (type) {
    case kCodeEAN13:
    case kCodePlusCode:
      // The count leaves out the check digit: 12 typed digits for a 13-digit EAN. ISBN below
      // follows the same rule, with 12 for ISBN-13 and 9 for the ten-digit form.
      n = 12;
      break;
    case kCodeISBN:
      n = v == kVarISBN13 ? 12 : 9;
      break;
    case kCodeISSN:
      n = 9;
      break;
    case kCodeEAN8:
      n = v == kVarEAN8WHS6 ? 5 : 7;
      break;
    case kCodeITF:
      n = 25;
      if (v == kVarITFNext || v == kVarITFIKEA) n = 9;
      else if (v == kVarITFAccessorize10) n = 10;
      else if (v == kVarITFEAN14 || v == kVarITFSCC14 || v == kVarITF14GS1) n = 13;
      // Applied after the variant has chosen its count, so it raises each of them: 25 becomes 26,
      // the 9 of Next becomes 10 and the 13 of SCC 14 becomes 14.
      if (nCheck == 1) ++n;
      canEdit3 = 0;
      break;
    case kCodeCode39:
      // Variants not named here keep the 0 set at the top.
      if (v == kVarCode39DutchPharma || v == kVarCode39Ameritech) n = 13;
      else if (v == kVarCode39PortugesePharma) n = 7;
      canEdit3 = 0;
      break;
    case kCodeGS1128:
      if (v == kVarGS1128EAN14 || v == kVarGS1128SSCC14) n = 13;
      else if (v == kVarGS1128SSCC18) n = 17;
      break;
    case kCodeCodabar:
      n = 13;
      canEdit3 = 0;
      anumer = 2;
      break;
    case kCodeSmallEAN:
    case kCodeSICK:
    case kCodeMS78:
    case kCodeLaetus:
      n = 7;
      break;
    case kCodeUPCA:
    case kCodeUPCE:
      // The range is tested on the bare number for both types, so UPC E with variation1 from 3 to
      // 6 also gets 10 rather than 11.
      n = v >= 3 && v <= 6 ? 10 : 11;
      break;
    case kCodeMSBel:
      n = 19;
      break;
    case kCodeITF6NoCheck:
      n = 5;
      break;
    case kCodeMSShoe:
      n = 10;
      break;
    case kCodeCode11:
    case kCode2Of5:
      canEdit3 = 0;
      break;
    case kCodePlessey:
      canEdit3 = 0;
      anumer = 2;
      break;
    case kCodeDUN16:
      n = 15;
      break;
    case kCodeITFEthelAustin:
      n = 15;
      canEdit3 = 0;
      break;
    case kCodeMSI:
      n = v == kVarMSIBelgian ? 6 : 0;
      canEdit3 = 0;
      anumer = 2;
      break;
    case kCodeTelepen:
      if (v == kVarTelepenDynix) n = 13;
      else if (v == kVarTelepenLimerick) n = 6;
      canEdit3 = 0;
      break;
    default:
      // Types without a case of their own, Code 128 among them, end here with both flags cleared
      // and a count of 0.
      canEdit3 = 0;
      anumer = 0;
      break;
  }
  gglen = n;
  return n;
}

void SetCodeLen() {
  // Both flags must be set before the call: getCodeLen() never sets canEdit3 back to 1, and many
  // of its cases leave anumer alone, so values of the previous code type would otherwise remain.
  canEdit3 = 1;
  anumer = 1;
  const int n = getCodeLen(code);
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  // The mode in background picks the one field that shows the count. In other modes no field is
  // written, yet gglen and the flags have been updated all the same.
  if (background == 1 || background == 5) setField(kFieldSerialDigits, text);
  else if (background == 2) setField(kFieldImportDigits, text);
}

// Sets the flags as getCodeLen() does but computes no count and leaves gglen alone. Only canEdit3
// is reset at the start; anumer keeps its earlier value unless a case assigns it.
void getCodeEdit(int type) {
  canEdit3 = 1;
  switch (type) {
    case kCodeITF:
    case kCodeCode39:
    case kCodeCode11:
    case kCodePlessey:
    case kCode2Of5:
    case kCodeITFEthelAustin:
    case kCodeMSI:
    case kCodeTelepen:
      canEdit3 = 0;
      break;
    case kCodeCodabar:
      canEdit3 = 0;
      anumer = 2;
      break;
    default:
      // These ranges depend on the numeric order of the code constants. A new constant placed
      // between the ends of a range would silently count as a fixed type.
      if ((type >= kCodeEAN13 && type <= kCodeEAN8) || (type >= kCodeSmallEAN && type <= kCodeLaetus) ||
          type == kCodeDUN16 || type == kCodePlusCode)
        break;  // fixed
      canEdit3 = 0;
      anumer = 0;
      break;
  }
}

// ---------------------------------------------------------------------------
// Defaults.

namespace {

// Takes the size in percent and the height in millimetres. A later call simply overrides an
// earlier one, which is how the variants replace the default of their type.
void sizeHeight(double s, double h) {
  Siz = s;
  Hei = h;
}

// Variant rules of the code types whose default is 100 % and 33 mm.
void variantDefaults() {
  // A local copy, so the tests below still see the variant asked for even though the last rule
  // changes variation1.
  const int v = variation1;
  if (code == kCodeCode39 && v == kVarCode39Code32) sizeHeight(26, 12);
  if (code == kCodeCode39 && (v == kVarCode39DutchPharma || v == kVarCode39PortugesePharma)) sizeHeight(22, 15);
  if (code == kCodeCode39 && v == kVarCode39PZN8) {
    sizeHeight(80, 35);
    customTeSize = 18;
  }
  if (code == kCodeITF && (v == kVarITFNext || v == kVarITFIKEA)) sizeHeight(30, 15);
  if (code == kCodeITF && v == kVarITFAccessorize10) {
    sizeHeight(28.8, 7);
    // The two Accessorize variants share their dimensions and differ in human, the flag that, for
    // example, Codabar() tests for 1 before it adds its text line.
    human = 0;
  }
  if (code == kCodeITF && v == kVarITFAccessorize12) {
    sizeHeight(28.8, 7);
    human = 1;
  }
  if (code == kCodeCode128 && v == kVarCode128JCPenney) sizeHeight(38, 12);
  if (code == kCodeGS1128 && v == kVarGS1128Coupon) sizeHeight(50, 26);
  if (code == kCodeLaetus && v == kVarLaetusStandard) {
    sizeHeight(100, 22);
    human = 0;
  }
  // Only the height changes; the size stays at the 100 that defaults() set just before.
  if (code == kCodeLaetus && v == kVarLaetusMini) Hei = 13;
  if (code == kCodeCode128 && v == kVarCode128SICI) sizeHeight(40, 30);
  if (code == kCodeGS1128 && v == kVarGS1128Comet) {
    sizeHeight(120, 60);
    customTeSize = 22;
    para = 1;
    end_bars = 1;
    line = 4.0;
    non_light = 1;
    extraMargin = 20;
  }
  if (code == kCodeITF && v == kVarITFSCC14) Hei = 50;
  // Variant 12 is an alias for variant 0 with attTop set. It has no entry in the name table, so
  // this rewrite must happen before the name is looked up, as GetCodeText() does.
  if (code == kCodeITF && v == 12) {
    attTop = 1;
    non_light = 0;
    variation1 = 0;
  }
}

}  // namespace

void defaults() {
  // These resets come before the switch because some cases set the same values again: gBaseAdjust
  // becomes -6 for the NDC variants, and variantDefaults() may set attTop.
  BWidthRed = 0;
  attTop = 0;
  gBaseAdjust = 0;
  chStyle[0] = 0;
  BW = 0;
  switch (code) {
    case kCodeEAN13:
    case kCodeISBN:
    case kCodeISSN:
    case kCodeUPCA:
    case kCodeUPCE:
    case kCodePlusCode:
      sizeHeight(100, 26.26);
      if (code == kCodeEAN13 && variation1 == kVarEAN13Torvus) sizeHeight(80, 15);
      if (code == kCodeEAN13 && variation1 == kVarEAN13Debenhams) sizeHeight(100, 15);
      // Relies on the NDC constants being numbered in sequence from kVarUPCANDC532 to
      // kVarUPCANDC55.
      if (code == kCodeUPCA && variation1 >= kVarUPCANDC532 && variation1 <= kVarUPCANDC55) gBaseAdjust = -6;
      break;
    case kCodeEAN8:
    case kCodeMS78:
    case kCodeCode93:
      sizeHeight(100, 22);
      break;
    case kCodeSmallEAN:
      sizeHeight(100, 5);
      break;
    case kCodeITF:
    case kCodeCode128:
    case kCodeCode39:
    case kCodeGS1128:
    case kCodeCodabar:
    case kCodeSICK:
    case kCodeLaetus:
    case kCodeDUN16:
    case kCodeFIM:
      sizeHeight(100, 33);
      // Has to follow the general size, since some variants change the height alone and others
      // change nothing.
      variantDefaults();
      break;
    case kCodeMSBel:
    case kCodeMSShoe:
    case kCodeCode11:
    case kCodePlessey:
    case kCodeMSI:
      // All five types share this test, so variation1 equal to 1 gives 48 for each of them,
      // whatever that variant means to the type.
      sizeHeight(variation1 == 1 ? 48 : 100, 15);
      break;
    case kCodeITF6NoCheck:
      sizeHeight(100, 10);
      break;
    case kCodeITFHallmark:
      sizeHeight(60, 56);
      break;
    case kCodeITFIceland:
      sizeHeight(100, 96);
      break;
    case kCodeITFEthelAustin:
      sizeHeight(50, 15);
      non_light = 0;
      break;
    case kCodeMotherCare:
      sizeHeight(100, 12);
      break;
    case kCodeIKEA:
      sizeHeight(50, 14);
      break;
    case kCodeRoyalMail:
      sizeHeight(50, 10);
      break;
    case kCodePostnet:
      sizeHeight(50, 3);
      break;
    case kCodeDataMatrix:
    case kCodeCodablockF:
      sizeHeight(100, 10);
      break;
    case kCodePDF417:
      sizeHeight(100, 40);
      break;
    default:
      sizeHeight(100, 15);
      break;
  }
  // The conversion cuts the fraction off: a size of 28.8 gives a cLength of 28, while the size
  // field below is written from the full value.
  cLength = int(Siz);
  cuHei = Hei;
  char text[64];
  // Hei and cuHei stay in millimetres; only the displayed text is converted when hMode is 2. A
  // height of 33 is then shown as 33 / 25.4, about 1.30 inches.
  QvFormatFixed(text, sizeof text, hMode == 2 ? Hei / 25.4 : Hei, 2);
  setField(kFieldHeight, text);
  QvFormatFixed(text, sizeof text, Siz, 2);
  setField(kFieldSize, text);
  std::snprintf(text, sizeof text, "%i", BW);
  setField(kFieldBWR, text);
  // Called last, when the globals and all three fields already hold the new values.
  gFieldHooks.invalidateSettings();
}

// ---------------------------------------------------------------------------
// The whole load of a code type.

namespace {

// Copies the full Str255 whatever the length of the name, so src must point to a whole Str255 and
// not to a shorter literal; setFont() is there for literals.
void copyFont(Str255 dst, const unsigned char* src) { std::memcpy(dst, src, sizeof(Str255)); }

// Builds a Pascal string: "OCRB" becomes the length byte 4 followed by the four letters, with
// zeros behind. The length is not tested, so the name must have at most 255 characters.
void setFont(Str255 dst, const char* name) {
  size_t n = std::strlen(name);
  std::memset(dst, 0, sizeof(Str255));
  dst[0] = static_cast<unsigned char>(n);
  std::memcpy(dst + 1, name, n);
}

void preset(const char* text) { setField(kFieldCode, text); }

}  // namespace

// Loads the type and variant held in code and variation1. The order matters: the fields are
// emptied first so that presets survive, and size, digit count and name are taken before the
// switch, which may replace code and variation1 by those of the ITF type that does the drawing.
void GetCodeText() {
  setField(kFieldAddOn, "");
  setField(kFieldCode, "");
  defaults();
  // The returned count is not needed here; the call is made for gglen and the edit flags.
  getCodeLen(code);
  GetCodeActualText();
  // Read after defaults(), which may have turned ITF variant 12 into 0.
  const int v = variation1;
  switch (code) {
    case kCodeEAN13:
      if (v == kVarEAN13Littlewoods || v == kVarEAN13Debenhams) insetAmount += 2;
      if (v == kVarEAN13Debenhams) copyFont(fontBelow, gHelvetica);
      else copyFont(fontBelow, defFont);
      if (v == kVarEAN13Debenhams) preset("2200");
      if (v == kVarEAN13Presscode414) preset("414");
      if (v == kVarEAN13Presscode419) preset("419");
      break;
    case kCodeISBN:
    case kCodeISSN:
      if (v > 0) copyFont(fontAbove, defFont);
      break;
    case kCodeEAN8:
      // Wickes gets a first digit as preset and keeps its current font; the other variants have
      // their font set.
      if (v == kVarEAN8ASDA) copyFont(fontBelow, gHelvetica);
      else if (v == kVarEAN8Wickes) preset("2");
      else copyFont(fontBelow, defFont);
      break;
    case kCodeITF:
    case kCodeITFIceland:
    case kCodeDUN16:
      chSpace = 0;
      // Tested while code still tells the three types apart, so the variant numbers are read as
      // ITF variants for real ITF only.
      if (code == kCodeITF) {
        if (v == kVarITFNext || v == kVarITFAccessorize10 || v == kVarITFIKEA) copyFont(fontBelow, gHelvetica);
        if (v == kVarITF3551) chSpace = 1;
        if (v == kVarITFPeacocks) preset("0");
        if (v == kVarITFSCC14) copyFont(fontBelow, defFont);
      }
      ratio = 5;
      // From here on the symbol is ordinary ITF, but what was set before stays: DUN 16 keeps its
      // name and its count of 15. Loading again would treat it as ITF.
      code = kCodeITF;
      break;
    case kCodeCode128:
    case kCodeGS1128:
      if (v == 15) setFont(fontBelow, "OCRB");
      else copyFont(fontBelow, gHelvetica);
      break;
    case kCodeCode39:
      if (v == kVarCode39Code32) {
        preset("A");
        setFont(fontBelow, "OCR-ANormal");
      } else if (v == kVarCode39PZN7 || v == kVarCode39PZN8) {
        preset("PZN-");
        setFont(fontBelow, "Courier-New-Bold");
      } else if (v == kVarCode39CIP7) {
        // keeps its fonts
      } else {
        // HIBC data begins with the flag character "+". There is no else, so this variant goes on
        // to the common font below.
        if (v == kVarCode39HIBC) preset("+");
        copyFont(fontBelow, gHelvetica);
      }
      break;
    case kCodeUPCA:
      if (v >= 2 && v <= 5) copyFont(fontBelow, gHelvetica);
      else copyFont(fontBelow, defFont);
      break;
    case kCodeITF6NoCheck:
      ratio = 5;
      copyFont(fontAbove, defFont);
      chSpace = 0;
      break;
    case kCodeITFHallmark:
      if (v == 6) preset("0");
      // Variants 6 and 9 go without a check digit and all others get one. This is decided here
      // because variation1 is cleared a few lines further down, after which the variants can no
      // longer be told apart.
      nCheck = v == 6 || v == 9 ? 0 : 1;
      ratio = 5;
      chSpace = 0;
      human = 0;
      code = kCodeITF;
      variation1 = 0;
      break;
    case kCodeITFEthelAustin:
      // Unlike Hallmark and IKEA, this type keeps its own code and only takes over the ITF
      // settings.
      ratio = 5;
      nCheck = 1;
      chSpace = 0;
      break;
    case kCodeIKEA:
      ratio = 5;
      chSpace = 0;
      nCheck = 1;
      human = 0;
      non_light = 0;
      code = kCodeITF;
      // Becomes the IKEA variant of ITF while keeping the size of 50 and height of 14 set for the
      // separate type. A later SetCodeLen() therefore counts 9 digits plus 1 for nCheck, which
      // makes 10.
      variation1 = kVarITFIKEA;
      break;
    case kCodeRoyalMail:
      copyFont(fontBelow, v == kVarKIX ? gHelvetica : defFont);
      break;
    case kCodeMSI:
      if (v == kVarMSIBelgian) copyFont(fontBelow, gHelvetica);
      break;
    case kCodeDataBar:
      copyFont(fontBelow, gHelvetica);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// The code-type menus.

namespace {

// A menu of the resources; a missing one is reported and stays null.
MenuHandle loadMenu(short id) {
  MenuHandle m = GetMenu(id);
  if (!m) std::fprintf(stderr, "quorvel: menu %d is missing from the resources\n", id);
  return m;
}

MenuHandle loadSubmenu(short id) {
  MenuHandle m = loadMenu(id);
  // With hierMenu the menu joins the menu list as a submenu and gets no title in the bar.
  if (m) InsertMenu(m, hierMenu);
  return m;
}

// Appends items that the menu dispatch decodes by number: only after the
// number of items it counts on, so that no item can select the wrong type.
void appendAfter(MenuHandle m, short expected, std::initializer_list<const char*> texts) {
  // loadMenu() has already reported a missing menu, so nothing more is said here.
  if (!m) return;
  // Item numbers start at 1 and new items go to the end: with 7 items in menu 250, "Aztec" becomes
  // item 8 and "Micro QR Code" item 11. One item more or fewer would shift them all.
  if (CountMenuItems(m) != expected) {
    std::fprintf(stderr, "quorvel: menu %d has %d items where %d are expected; its added items are left out\n",
                 (*m)->menuID, CountMenuItems(m), expected);
    return;
  }
  for (const char* text : texts) {
    Str255 item;
    // The length must fit the single leading byte of a Pascal string, so longer texts are cut at
    // 255.
    size_t n = std::min<size_t>(std::strlen(text), 255);
    item[0] = static_cast<unsigned char>(n);
    std::memcpy(item + 1, text, n);
    AppendMenu(m, item);
  }
}

}  // namespace

void Create_Menu() {
  // Tests that the menu is still the one in the menu list, not merely that it was loaded once.
  // Building again would run appendAfter() on menus that may already carry the added items.
  if (menu && GetMenuHandle(144) == menu) {
    // Built already: the added items are in place.
    DrawMenuBar();
    return;
  }
  menuID = 144;
  menu = loadMenu(144);
  if (menu) InsertMenu(menu, 0);
  menu3 = loadSubmenu(236);
  menu11 = loadSubmenu(237);
  menu22[1] = loadSubmenu(254);
  menu22[0] = loadSubmenu(253);
  // The expected counts here and below belong to the resources and to the dispatch by item number.
  // Change one of them only together with the others.
  appendAfter(menu22[0], 10, {"EAN DataMatrix"});
  appendAfter(menu22[1], 20,
              {"GS1 Databar Coupon Code", "GS1 DataMatrix With Text", "GS1 Aztec", "GS1 QRCode",
               "GS1 13 With Text Above"});
  menu4 = loadSubmenu(238);
  menu5 = loadSubmenu(239);
  menu6 = loadSubmenu(240);
  menu7 = loadSubmenu(241);
  menu8 = loadSubmenu(242);
  menu9 = loadSubmenu(243);
  appendAfter(menu9, 17, {"MSI Mod 10-10"});
  menu10 = loadSubmenu(244);
  menu12 = loadSubmenu(245);
  menu13 = loadSubmenu(246);
  menu15 = loadSubmenu(235);
  menu16 = loadSubmenu(133);
  menu17 = loadSubmenu(151);
  menu19 = loadSubmenu(248);
  menu20 = loadSubmenu(249);
  menu21 = loadSubmenu(250);
  appendAfter(menu21, 7, {"Aztec", "Aztec Runes", "Code One", "Micro QR Code"});
  // Loaded without hierMenu, because this one is a menu of the bar itself; inserting before 0
  // places it after those already there.
  menu18 = loadMenu(155);
  if (menu18) InsertMenu(menu18, 0);
  // Inserting menus changes only the menu list, so the bar is drawn once after the last of them.
  DrawMenuBar();
}
