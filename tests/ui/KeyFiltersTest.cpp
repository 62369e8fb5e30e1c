// What each kind of field of the settings window lets in, typed as key
// events: the code types' filters of the code and add-on fields, the number
// fields, the digits-only fields, the colour percentages, and pasting.
#include <cstring>
#include <functional>
#include <string>

#include "SettingsKit.h"
#include "codes/Codes.h"
#include "toolbox/Scrap.h"

namespace {

struct FieldCase {
  const char* what;
  int type, variant;
  std::function<void()> panel;      // the tab clicks that show the field's panel
  std::function<TEHandle()> field;  // the field clicked, then typed into
  const char* keys;
  const char* text;  // the field's text afterwards
  int beeps;
};

}  // namespace

namespace {

void Expect(const FieldCase& c) {
  SCOPED_TRACE(c.what);
  SettingsWindowTest::LowerTab(0);
  code = c.type;
  variation1 = c.variant;
  GetCodeText();
  c.panel();
  TEHandle te = c.field();
  ASSERT_NE(te, nullptr);
  SettingsWindowTest::ClickField(te);
  // Start from an empty field: select all and delete.
  TESetSelect(0, 32767, te);
  SettingsWindowTest::Key(8);
  const int beeps = QvBeepCount();
  SettingsWindowTest::Type(c.keys);
  EXPECT_EQ(SettingsWindowTest::Text(te), c.text);
  EXPECT_EQ(QvBeepCount() - beeps, c.beeps);
}

}  // namespace

// The code and add-on fields by code type.
TEST_F(SettingsWindowTest, CodeFieldsTakeTheirCodeTypesCharacters) {
  [[maybe_unused]] auto none = [] {};
  const FieldCase kCases[] = {
      // Code fields: a character outside the type's set is dropped silently;
      // a full field beeps. EAN-13 puts a hyphen after the sixth digit.
      {"EAN-13 code", kCodeEAN13, 0, none, [] { return TEH; }, "59a01234567890", "5901234-56789", 1},
      {"EAN-13 add-on", kCodeEAN13, 0, none, [] { return TEX; }, "123456", "12345", 1},
      {"UPC-A code", kCodeUPCA, 0, none, [] { return TEH; }, "0360002914522", "036000-29145", 2},
      {"ITF-14 (DUN) add-on", kCodeITF, 0, none, [] { return TEX; }, "1234", "1-2", 2},
      {"GS1-128 takes parentheses", kCodeGS1128, 0, none, [] { return TEH; }, "(01)09501101530003",
       "(01)09501101530003", 0},
      {"Code 39 capitals", kCodeCode39, 0, none, [] { return TEH; }, "ab-C1%", "-C1%", 0},
      {"Code 39 ratio add-on", kCodeCode39, 0, none, [] { return TEX; }, "2.5x1", "2.51", 0},
      {"Codabar add-on beeps", kCodeCodabar, 0, none, [] { return TEX; }, "A1", "", 2},
      {"FIM takes one letter", kCodeFIM, 0, none, [] { return TEH; }, "AB", "A", 1},
      {"EAN-8 code", kCodeEAN8, 0, none, [] { return TEH; }, "765432109", "7654-321", 2},
  };
  for (const FieldCase& c : kCases) Expect(c);
}

// Number, digits-only and free-text fields.
TEST_F(SettingsWindowTest, NumberFieldsTakeDigitsAndOthersAsTheirKindSays) {
  [[maybe_unused]] auto none = [] {};
  const FieldCase kCases[] = {
      // Number fields: digits, '.', '-' and Backspace; others beep.
      {"size field", kCodeEAN13, 0, none, [] { return TESize; }, "1a5", "15", 1},
      {"height field", kCodeEAN13, 0, none, [] { return TEHeight; }, "12.5", "12.5", 0},
      // Digits-only fields refuse letters with a beep.
      {"serial repeat count", kCodeEAN13, 0, [] { UpperTab(1); }, [] { return TEBack1[8]; }, "2x3", "23", 1},
      {"import first record", kCodeEAN13, 0, [] { UpperTab(2); }, [] { return TEBack2[5]; }, "7b", "7", 1},
      {"manual-entry repeat", kCodeEAN13, 0, [] { UpperTab(3); }, [] { return TEBack5[1]; }, "q4", "4", 1},
      // Every key: the import template and the manual-entry question.
      {"import template", kCodeEAN13, 0, [] { UpperTab(2); }, [] { return TEBack2[4]; }, "<<2>>x", "<<2>>x", 0},
  };
  for (const FieldCase& c : kCases) Expect(c);
}

// Every field of the import panel that a click reaches, by its kind: the
// record delimiter (the undrawn field over the template's upper right) and
// the template take every key; the import numbers and the code length take
// digits only, and the code length becomes the length of the code.
TEST_F(SettingsWindowTest, ImportPanelFieldsKeepTheCharactersOfTheirKind) {
  auto import = [] { UpperTab(2); };
  const FieldCase kCases[] = {
      {"record delimiter", kCodeCode128, 0, import, [] { return TEBack2[3]; }, ";,|x7", ";,|x7", 0},
      {"template", kCodeCode128, 0, import, [] { return TEBack2[4]; }, "<<1>>;a9", "<<1>>;a9", 0},
      {"first import number", kCodeCode128, 0, import, [] { return TEBack2[5]; }, "2;a", "2", 2},
      {"second import number", kCodeCode128, 0, import, [] { return TEBack2[7]; }, "3.4", "34", 1},
      {"third import number", kCodeCode128, 0, import, [] { return TEBack2[8]; }, "-56", "56", 1},
      {"code length", kCodeCode128, 0, import, [] { return TEBack2[6]; }, "1x2", "12", 1},
  };
  for (const FieldCase& c : kCases) Expect(c);
  EXPECT_EQ(len1, 12);  // the code length typed last
  EXPECT_EQ(gglen, 12);
}

// The colour percentages.
TEST_F(SettingsWindowTest, ColourFieldsTakePercentagesOnly) {
  [[maybe_unused]] auto none = [] {};
  const FieldCase kCases[] = {
      // Colour percentages stay within 0 to 100.
      {"cyan percentage", kCodeEAN13, 0, [] { LowerTab(3); }, [] { return TECyan; }, "150", "15", 1},
      {"negative black", kCodeEAN13, 0, [] { LowerTab(3); }, [] { return TEBlac; }, "-5", "5", 1},
      {"point in a colour", kCodeEAN13, 0, [] { LowerTab(3); }, [] { return TEMage; }, "4.5", "45", 1},
  };
  for (const FieldCase& c : kCases) Expect(c);
}

TEST_F(SettingsWindowTest, NumberFieldsStoreTheirValuesAsTheyAreTyped) {
  ClickField(TESize);
  Type("300");
  EXPECT_EQ(Siz, 250);  // at most 250 %
  ClickField(TESize);
  Type("5");
  EXPECT_EQ(Siz, 10);  // below 12 % it is 10 %
  ClickField(TESize);
  Type("200");
  EXPECT_DOUBLE_EQ(Hei, 26.26 * 2);  // the default height follows the size
  ClickField(TEHeight);
  Type("250");
  EXPECT_EQ(Hei, 200);
  ClickField(TEBWR);
  Type("160");
  EXPECT_EQ(BWidthRed, 160);
  // The colour set being edited takes the typed percentages.
  LowerTab(3);
  ClickField(TECyan);
  Type("40");
  EXPECT_EQ(cyan2, 40);
  LowerTab(2);
  ClickField(TEYell);
  Type("30");
  EXPECT_EQ(yellow22, 30);
  EXPECT_EQ(yellow2, 0);
}

TEST_F(SettingsWindowTest, PastedTextIsCutAtTheFieldsLimit) {
  code = kCodeCode128;
  variation1 = 0;
  GetCodeText();
  const std::string longText(3000, 'A');
  ZeroScrap();
  PutScrap(long(longText.size()), FOUR_CHAR_CODE("TEXT"), longText.data());
  ClickField(TEH);
  Key('v', cmdKey);
  EXPECT_EQ(Text(TEH).size(), size_t(kMainCodeSize - 1));
  ClickField(TEX);
  Key('v', cmdKey);
  EXPECT_EQ(Text(TEX).size(), size_t(kAddCodeSize - 1));
  // Typing into the full code field beeps and adds nothing.
  ClickField(TEH);
  TESetSelect(32767, 32767, TEH);
  const int beeps = QvBeepCount();
  Key('B');
  EXPECT_EQ(Text(TEH).size(), size_t(kMainCodeSize - 1));
  EXPECT_EQ(QvBeepCount() - beeps, 1);
  // OK reads the full field into the code text's buffers without passing them.
  PressOK();
  EXPECT_LE(len1, kMainCodeSize - 1);
  EXPECT_LE(std::strlen(chMainCode), size_t(kMainCodeSize - 1));
}

// The code types whose filters share a rule: their sets, their hyphens and
// their limits.
TEST_F(SettingsWindowTest, SharedRuleFiltersKeepTheirOwnSetsAndLimits) {
  [[maybe_unused]] auto none = [] {};
  auto code = [] { return TEH; };
  auto addOn = [] { return TEX; };
  const FieldCase kCases[] = {
      {"Code 93 takes / like Code 39", kCodeCode93, 0, none, code, "a/B1", "/B1", 0},
      {"Code 93 add-on beeps", kCodeCode93, 0, none, addOn, "1", "", 1},
      {"Codabar set", kCodeCodabar, 0, none, code, "A1$FxT:", "A1$T:", 0},
      {"Code 11 set", kCodeCode11, 0, none, code, "1-*a2", "1-*2", 0},
      {"Plessey hex digits", kCodePlessey, 0, none, code, "9AFG", "9AF", 0},
      {"2 of 5 digits only", kCode2Of5, 0, none, code, "12a3", "123", 0},
      {"2 of 5 add-on beeps", kCode2Of5, 0, none, addOn, "1", "", 1},
      {"M&S BEL hyphens and limit", kCodeMSBel, 0, none, code, "12345678901234567890", "12-34567-89012345-6789", 1},
      {"M&S shoe hyphen and limit", kCodeMSShoe, 0, none, code, "123456789012", "12345678-90", 2},
      {"MotherCare hyphen and limit", kCodeMotherCare, 0, none, code, "1234567890123", "123456-789012", 1},
      {"ITF-6 limit", kCodeITF6NoCheck, 0, none, code, "123456789", "12345678", 1},
      {"ITF Peacocks limit", kCodeITF, kVarITFPeacocks, none, code, "123456789", "12345678", 1},
      {"UPC-A NDC separators", kCodeUPCA, 3, none, code, "1234-5-6-7", "1234-5-67", 1},
  };
  for (const FieldCase& c : kCases) Expect(c);
}
