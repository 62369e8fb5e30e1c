// The label item store: packed option words, old- and new-form sizes, joined
// texts, bar-width steps, item limits and attachments, name tags.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "common/Messages.h"
#include "label/LabelItems.h"
#include "codes/Code128Kit.h"

namespace {

// Exercises the label item store through the shared globals: a test sets globals, setItemData
// packs them into an item's record, the globals are changed or cleared, and getItemData unpacks
// the record again. Records hang off handles in labelParts, and labelBack.topItem is the index of
// the last one, -1 when there is none. labelBack.labelWidth switches behaviour throughout: 0 means
// single-code mode, anything else a defined label. Later tests follow the blocks items own (texts,
// pictures, name tags), using references that stop resolving once the block is released.
class LabelItems : public testing::Test {
 protected:
  void SetUp() override {
    qvtest::CaptureMessages();
    initLabelItems();
  }
  // Some tests have already called killLabelItems themselves, so the call has to be harmless on a
  // store that is already empty.
  void TearDown() override { killLabelItems(); }

  // Appends an item of the given kind and returns its index.
  int Add(int kind) {
    // EXPECT rather than ASSERT, because ASSERT macros need a function returning void and this one
    // returns the index.
    EXPECT_EQ(addLabelItem(), 0);
    const int n = labelBack.topItem;
    // The kind is set only after the item is appended, so defaults that depend on the kind need a
    // further clearItemData call, as NewItemDefaults shows for a barcode.
    Item(n)->iteTyp = static_cast<int16_t>(kind);
    return n;
  }
  // The index names a slot, not a lasting item: after deleteLabelItem the same index can give a
  // different record, so tests that delete items look them up again.
  static LabelItem* Item(int n) { return QvLabelItem(labelParts[n]); }
  // Every current setting back to its start value; the document stays.
  static void ResetSettings() {
    // Only the handles are saved, not the records behind them, so the items stay where they are
    // while the shared records are reset around them.
    Handle items[kMaxLabelItems];
    std::memcpy(items, labelParts, sizeof items);
    const LabelLayout layout = labelBack;
    QvResetSharedRecords();
    std::memcpy(labelParts, items, sizeof items);
    labelBack = layout;
  }
};

// Writes a length byte, the characters and, where there is room, a NUL. A text of 255 characters
// fills a 256-byte buffer completely, so the NUL is left out then. Longer texts are not allowed,
// as the length would not fit its byte.
void SetP(unsigned char* p, const std::string& s) {
  p[0] = static_cast<unsigned char>(s.size());
  std::memcpy(p + 1, s.data(), s.size());
  if (s.size() < 255) p[s.size() + 1] = 0;
}
std::string P(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
// strnlen keeps the read inside the field even if the ending NUL is missing. The result stops at
// the first NUL, so this cannot show a field whose length byte is 0.
std::string Field(const char* f) { return std::string(f, strnlen(f, kItemTextSize)); }

// ---------------------------------------------------------------------------
// Packed words: each setting stored alone gives the word the bit layout
// says, and loads back.

struct PackedCase {
  const char* name;
  std::function<void()> set;    // sets the globals
  std::function<bool()> check;  // the globals after loading
  // A pointer to member lets one loop check whichever packed word the row is about.
  int16_t LabelItem::*word;
  int expected;  // the word, as a signed 16-bit value
};

// Each row runs on a fresh store, so any bit beyond the expected ones belongs to a setting that
// leaked into the word.
TEST_F(LabelItems, PackedOptionWordsRoundTripForEveryFlag) {
  // The rows add up by place value. orientBits is extraMargin * 2048 + orient * 2 + textAsFont, so
  // -2 with the flag gives -4096 + 1 = -4095. barsBits is cLength * 16 + lMode * 2 + end_bars;
  // 4095 * 16 + 1 = 65521 no longer fits a signed word and shows as its negative twin. paraBits
  // holds cuHei in tenths, doubled, plus para: 123.4 gives 2468. A ratio of -1 travels as 9, so 9
  // * 4 + 1 = 37.
  const PackedCase cases[] = {
      {"textAsFont", [] { textAsFont = 1; }, [] { return textAsFont == 1; }, &LabelItem::orientBits, 1},
      {"orient 90", [] { orient = 90; }, [] { return orient == 90; }, &LabelItem::orientBits, 180},
      {"orient 359", [] { orient = 359; }, [] { return orient == 359; }, &LabelItem::orientBits, 718},
      {"extraMargin 3", [] { extraMargin = 3; }, [] { return extraMargin == 3; }, &LabelItem::orientBits, 6144},
      {"extraMargin 15 with orient 270 and textAsFont",
       [] { extraMargin = 15; orient = 270; textAsFont = 1; },
       [] { return extraMargin == 15 && orient == 270 && textAsFont == 1; }, &LabelItem::orientBits,
       int16_t(15 * 2048 + 541)},
      {"extraMargin -2 with textAsFont", [] { extraMargin = -2; textAsFont = 1; },
       [] { return extraMargin == -2 && textAsFont == 1 && orient == 0; }, &LabelItem::orientBits, -4095},
      {"end_bars", [] { end_bars = 1; }, [] { return end_bars == 1; }, &LabelItem::barsBits, 1},
      {"lMode", [] { lMode = 5; }, [] { return lMode == 5; }, &LabelItem::barsBits, 10},
      {"cLength 120", [] { cLength = 120; }, [] { return cLength == 120; }, &LabelItem::barsBits, 1920},
      {"cLength 4095 with end_bars", [] { cLength = 4095; end_bars = 1; },
       [] { return cLength == 4095 && end_bars == 1; }, &LabelItem::barsBits, int16_t(0xFFF1)},
      {"para", [] { para = 1; }, [] { return para == 1; }, &LabelItem::paraBits, 1},
      {"cuHei 123.4", [] { cuHei = 123.4; }, [] { return std::abs(cuHei - 123.4) < 1e-9; }, &LabelItem::paraBits,
       2468},
      {"cuHei 3276.7 with para", [] { cuHei = 3276.7; para = 1; },
       [] { return std::abs(cuHei - 3276.7) < 1e-9 && para == 1; }, &LabelItem::paraBits, -1},
      {"human", [] { human = 1; }, [] { return human == 1; }, &LabelItem::humanBits, 1},
      {"proMode 3 with human", [] { proMode = 3; human = 1; }, [] { return proMode == 3 && human == 1; },
       &LabelItem::humanBits, 7},
      {"nCheck", [] { nCheck = 1; }, [] { return nCheck == 1; }, &LabelItem::checkBits, 1},
      {"customColour", [] { customColour = 1; }, [] { return customColour == 1; }, &LabelItem::checkBits, 2},
      {"alpha 3", [] { alpha = 3; }, [] { return alpha == 3; }, &LabelItem::checkBits, 12},
      {"sepImp", [] { sepImp = 1; }, [] { return sepImp == 1; }, &LabelItem::checkBits, 16},
      {"alpha 1 alone", [] { alpha = 1; }, [] { return alpha == 1 && customColour == 0; }, &LabelItem::checkBits, 4},
      {"cutMarks 3", [] { cutMarks = 3; }, [] { return cutMarks == 3; }, &LabelItem::cutBits, 3},
      {"ratio 5", [] { ratio = 5; }, [] { return ratio == 5; }, &LabelItem::cutBits, 20},
      {"ratio -1 kept as 9", [] { ratio = -1; cutMarks = 1; }, [] { return ratio == -1 && cutMarks == 1; },
       &LabelItem::cutBits, 37},
      {"attTop", [] { attTop = 1; }, [] { return attTop == 1; }, &LabelItem::layerBits, 1},
      {"impoMode 15", [] { impoMode = 15; }, [] { return impoMode == 15; }, &LabelItem::layerBits, 30},
      {"notDrawn 3", [] { notDrawn = 3; }, [] { return notDrawn == 3; }, &LabelItem::layerBits, 96},
      {"tempNumRepeat 200 with attTop", [] { tempNumRepeat = 200; attTop = 1; },
       [] { return tempNumRepeat == 200 && attTop == 1; }, &LabelItem::layerBits, int16_t(200 * 128 + 1)},
      {"flushBars", [] { flushBars = 1; }, [] { return flushBars == 1; }, &LabelItem::flushBits, 1},
      {"numRepeat 255 with flushBars", [] { numRepeat = 255; flushBars = 1; },
       [] { return numRepeat == 255 && flushBars == 1; }, &LabelItem::flushBits, int16_t(255 * 128 + 1)},
  };
  for (const PackedCase& c : cases) {
    // The reset comes before initLabelItems, because it also clears the shared document records
    // that the init then fills.
    QvResetSharedRecords();
    initLabelItems();
    const int n = Add(kItemText);
    Siz = 100;
    Hei = 20;  // new form, so cuHei is read
    c.set();
    setItemData(n, 0);
    EXPECT_EQ(Item(n)->*c.word, c.expected) << c.name;
    // Clearing the settings between storing and loading means the check can pass only on values
    // that came out of the item.
    ResetSettings();
    getItemData(n);
    EXPECT_TRUE(c.check()) << c.name;
    // The items are released before the next round, whose reset would otherwise drop their handles
    // without freeing them.
    killLabelItems();
  }
}

// Neighbouring fields are filled at the same time with differing values, so an overlap between two
// of them shows. checkBits, for example, becomes 1 + 0 * 2 + 2 * 4 + 16 = 25, with customColour
// left at 0 between set bits.
TEST_F(LabelItems, EverySettingTogetherComesBack) {
  const int n = Add(kItemText);
  textAsFont = 1; orient = 180; extraMargin = 7; insetAmount = 4; code = kCodeCode39;
  // The line value has a fraction on purpose: the item keeps whole units, so 2.9 comes back as 2.
  Siz = 87.25; Hei = 15.5; BWidthRed = 20; customTeSize = 9; line = 2.9;
  end_bars = 1; lMode = 2; cLength = 55; para = 1; cuHei = 30.2; Hgauge = 1; human = 0; proMode = 2;
  AboveHu = 1; nCheck = 1; customColour = 0; alpha = 2; sepImp = 1; variation1 = 13; transpar_ent = 1;
  cutMarks = 2; ratio = 3; HgaugeJ = 1; attTop = 1; impoMode = 4; notDrawn = 1; tempNumRepeat = 9;
  black2 = 11; cyan2 = 12; magenta2 = 13; yellow2 = 14; black22 = 21; cyan22 = 22; magenta22 = 23; yellow22 = 24;
  non_light = 0; strip_extra = 3; flushBars = 1; numRepeat = 4; selected = 1; len1 = 5; len2 = 2; TEface = 1;
  // A negative value checks that the sign survives the stored field.
  TEjust = -1;
  // len1 is 5 and the text has 8 characters, so loading has no reason to shorten the length.
  std::strcpy(chMainCode, "QV-12345");  // a text the stored length fits in
  std::strcpy(chMainCode2, "QV-12345");
  setItemData(n, 4);
  ResetSettings();
  getItemData(n);
  EXPECT_EQ(iteTyp, kItemText);
  EXPECT_EQ(textAsFont, 1); EXPECT_EQ(orient, 180); EXPECT_EQ(extraMargin, 7); EXPECT_EQ(insetAmount, 4);
  EXPECT_EQ(code, kCodeCode39); EXPECT_DOUBLE_EQ(Siz, 87.25); EXPECT_DOUBLE_EQ(Hei, 15.5);
  EXPECT_EQ(BWidthRed, 20); EXPECT_EQ(customTeSize, 9); EXPECT_DOUBLE_EQ(line, 2);
  EXPECT_EQ(end_bars, 1); EXPECT_EQ(lMode, 2); EXPECT_EQ(cLength, 55); EXPECT_EQ(para, 1);
  EXPECT_NEAR(cuHei, 30.2, 1e-9); EXPECT_EQ(Hgauge, 1); EXPECT_EQ(human, 0); EXPECT_EQ(proMode, 2);
  EXPECT_EQ(AboveHu, 1); EXPECT_EQ(nCheck, 1); EXPECT_EQ(customColour, 0); EXPECT_EQ(alpha, 2);
  EXPECT_EQ(sepImp, 1); EXPECT_EQ(variation1, 13); EXPECT_EQ(transpar_ent, 1); EXPECT_EQ(cutMarks, 2);
  EXPECT_EQ(ratio, 3); EXPECT_EQ(HgaugeJ, 1); EXPECT_EQ(attTop, 1); EXPECT_EQ(impoMode, 4);
  EXPECT_EQ(notDrawn, 1); EXPECT_EQ(tempNumRepeat, 9);
  EXPECT_EQ(black2, 11); EXPECT_EQ(cyan2, 12); EXPECT_EQ(magenta2, 13); EXPECT_EQ(yellow2, 14);
  EXPECT_EQ(black22, 21); EXPECT_EQ(cyan22, 22); EXPECT_EQ(magenta22, 23); EXPECT_EQ(yellow22, 24);
  EXPECT_EQ(non_light, 0); EXPECT_EQ(strip_extra, 3); EXPECT_EQ(flushBars, 1); EXPECT_EQ(numRepeat, 4);
  EXPECT_EQ(selected, 1); EXPECT_EQ(len1, 5); EXPECT_EQ(len2, 2); EXPECT_EQ(TEface, 1); EXPECT_EQ(TEjust, -1);
}

// ---------------------------------------------------------------------------
// Sizes and heights.

TEST_F(LabelItems, NewFormHoldsHundredthsOldFormWholeUnits) {
  const int n = Add(kItemText);
  Siz = 250.5;
  Hei = 12.34;
  setItemData(n, 0);
  // New-form sizes are hundredths: 250.5 * 100 = 25050 and 12.34 * 100 = 1234.
  EXPECT_EQ(Item(n)->Siz, 25050);
  EXPECT_EQ(Item(n)->Hei, 1234);
  Siz = Hei = 0;
  getItemData(n);
  EXPECT_DOUBLE_EQ(Siz, 250.5);
  EXPECT_DOUBLE_EQ(Hei, 12.34);

  // The stored Siz alone tells the forms apart: 150 is an old whole percentage, 2000 is a new-form
  // 20.00. That is why a Hei of 120 beside Siz 150 still means 120 whole millimetres. Where cuHei
  // is read, paraBits 500 gives 500 / 2 / 10 = 25.
  struct Old {
    int16_t siz, hei, paraBits;
    double wantSiz, wantHei, wantCuHei;  // cuHei starts at 7
  } olds[] = {
      {150, 20, 500, 150, 20, 7},    // Hei below 100: cuHei keeps its value
      {150, 120, 500, 150, 120, 25},  // Hei 100 or more: cuHei from paraBits
      {2000, 100, 0, 20, 100, 0},     // new form, Hei not above 100: whole millimetres
  };
  for (const Old& o : olds) {
    Item(n)->Siz = o.siz;
    Item(n)->Hei = o.hei;
    Item(n)->paraBits = o.paraBits;
    // Neither paraBits value in the table unpacks to 7, so finding 7 afterwards means that cuHei
    // was left alone.
    cuHei = 7;
    getItemData(n);
    EXPECT_DOUBLE_EQ(Siz, o.wantSiz) << o.siz;
    EXPECT_DOUBLE_EQ(Hei, o.wantHei) << o.hei;
    EXPECT_DOUBLE_EQ(cuHei, o.wantCuHei) << o.hei;
  }
}

TEST_F(LabelItems, SizesBeyondTheFieldAreClampedNotWrapped) {
  const int n = Add(kItemText);
  // Clamping works at both ends, since small numbers would be taken for the other form. 5 % would
  // be stored as 500 and is raised to 1000, which loads as 10; 0.5 mm would be 50 and is raised to
  // 101, which loads as 1.01. Zero and negative sizes become 0. The last row needs rounding:
  // cutting 1.1499... * 100 would store 114.
  struct Case {
    double siz, hei;
    int16_t storedSiz, storedHei;
    double loadSiz, loadHei;
  } cases[] = {
      {400, 500, 32767, 32767, 327.67, 327.67},  // would overflow 16 bits
      {327.67, 327.67, 32767, 32767, 327.67, 327.67},
      {5, 0.5, 1000, 101, 10, 1.01},              // would read back as 500 % and 50 mm
      {0, 0, 0, 0, 0, 0},
      {-3, -2, 0, 0, 0, 0},
      {100.57, 1.15, 10057, 115, 100.57, 1.15},  // binary holds 100.5699..., 1.1499...
  };
  for (const Case& c : cases) {
    Siz = c.siz;
    Hei = c.hei;
    setItemData(n, 0);
    EXPECT_EQ(Item(n)->Siz, c.storedSiz) << c.siz;
    EXPECT_EQ(Item(n)->Hei, c.storedHei) << c.hei;
    getItemData(n);
    EXPECT_DOUBLE_EQ(Siz, c.loadSiz) << c.siz;
    EXPECT_DOUBLE_EQ(Hei, c.loadHei) << c.hei;
  }
}

TEST_F(LabelItems, PictureItemsKeepTheirSourceInHei) {
  const int n = Add(kItemPicture);
  // For a picture these record fields carry other data than the globals of the same name. The
  // record and the globals get different values, so a copy in either direction would be noticed.
  Item(n)->Hei = kPictLinkedFile;
  Item(n)->AboveHu = 640;
  Item(n)->checkBits = 480;
  Hei = 33;
  AboveHu = 1;
  setItemData(n, 0);
  EXPECT_EQ(Item(n)->Hei, kPictLinkedFile);
  EXPECT_EQ(Item(n)->AboveHu, 640);
  EXPECT_EQ(Item(n)->checkBits, 480);
  getItemData(n);
  EXPECT_DOUBLE_EQ(Hei, 33) << "a picture's Hei field is not a height";
  EXPECT_EQ(AboveHu, 1);
}

TEST_F(LabelItems, BarWidthStepFromReduction) {
  const int n = Add(kItemText);
  // The stepped rows agree with reduction / 50 * 100 / Siz, fraction dropped: 160 at 100 % is 3.2
  // and gives 3, 40 is 0.8 and gives 0, and 100 at 50 % is 2 * 2 = 4. The result is then held
  // between 0 and 5, or 3 for EAN-13.
  struct Case {
    int labelWidth, outKind, type, reduction;
    double siz;
    int bw;
  } cases[] = {
      {0, kOutEps, kCodeCode39, 300, 100, 0},  // single code to EPS: always 0
      {0, kOutEpsPcPreview, kCodeCode39, 300, 100, 0},
      {0, kOutPict, kCodeCode39, 40, 100, 0},
      {0, kOutPict, kCodeCode39, 160, 100, 3},
      {0, kOutPict, kCodeEAN13, 300, 100, 3},  // clamped to 3 for EAN-13
      {0, kOutPict, kCodeCode39, 300, 100, 5},  // 6 clamped to 5
      {0, kOutPict, kCodeCode39, 100, 50, 4},
      {3600, kOutEps, kCodeCode39, 160, 100, 3},  // a label is defined
      {0, kOutPict, kCodeCode39, -100, 100, 0},
  };
  for (const Case& c : cases) {
    labelBack.labelWidth = c.labelWidth;
    tool = c.outKind;
    code = c.type;
    BWidthRed = c.reduction;
    Siz = c.siz;
    Hei = 20;
    setItemData(n, 0);
    // No row expects -9, so even the rows expecting 0 prove that loading writes BW.
    BW = -9;
    getItemData(n);
    EXPECT_EQ(BW, c.bw) << c.type << " " << c.reduction << " " << c.siz;
  }
  labelBack.labelWidth = 0;
  // Written straight into the record, past the clamping in setItemData.
  Item(n)->Siz = 0;  // no magnification: no division by zero
  getItemData(n);
  EXPECT_EQ(BW, 0);
}

TEST_F(LabelItems, BarcodeItemsAreNeverStoredTurned) {
  const int bar = Add(kItemBarcode);
  const int text = Add(kItemText);
  orient = 90;
  extraMargin = 2;
  setItemData(bar, 0);
  // Storing a barcode also zeroes the global, which is why the test has to set orient again before
  // it stores the text item.
  EXPECT_EQ(orient, 0);
  EXPECT_EQ((Item(bar)->orientBits >> 1) & 0x3FF, 0);
  orient = 90;
  setItemData(text, 0);
  // The word is 2 * 2048 + 90 * 2 = 4276. Shifted right by one it is 2138, and the ten-bit mask
  // leaves 90; shifted right by eleven it gives the margin, 2.
  EXPECT_EQ((Item(text)->orientBits >> 1) & 0x3FF, 90);
  EXPECT_EQ(Item(text)->orientBits >> 11, 2);
}

// ---------------------------------------------------------------------------
// Joined texts.

TEST_F(LabelItems, FontAboveCarriesTheSpotColourName) {
  const int n = Add(kItemText);
  // The lengths are chosen against the separator: with 11 characters the length byte equals the
  // tab character, so a search for the tab must start behind that byte. The empty font puts the
  // tab directly after a zero length.
  for (const char* font : {"Helvetica", "Courier New" /* 11 characters: its length byte is a tab */, ""}) {
    customColour = 1;
    SetP(fontAbove, font);
    SetP(customCol, "PANTONE 485 C");
    setItemData(n, 2);
    // The layout is the font with its length byte, a tab, then the colour name with its own length
    // byte, 13. The comparison uses memcmp because the empty font begins with a zero byte, which
    // would end a C string.
    std::string expected = std::string(1, char(std::strlen(font))) + font + "\v" + char(13) + "PANTONE 485 C";
    EXPECT_EQ(std::memcmp(Item(n)->fontAbove, expected.data(), expected.size()), 0) << font;
    SetP(fontAbove, "x");
    SetP(customCol, "y");
    getItemData(n);
    EXPECT_EQ(P(fontAbove), font);
    EXPECT_EQ(P(customCol), "PANTONE 485 C");
    // Storing again does not repeat the colour name.
    setItemData(n, 2);
    EXPECT_EQ(std::memcmp(Item(n)->fontAbove, expected.data(), expected.size()), 0) << font;
    // A colour name appended a second time would put another tab here instead of the NUL.
    EXPECT_EQ(Item(n)->fontAbove[expected.size()], 0);
  }
  // Without a spot colour only the font is stored.
  customColour = 0;
  SetP(fontAbove, "Courier New");
  setItemData(n, 2);
  // Byte 0 is the length and bytes 1 to 11 the name, so byte 12 is where a tab would stand if a
  // colour had been joined on.
  EXPECT_EQ(Item(n)->fontAbove[12], 0);
  // With no separator in the field, loading has no colour name to give and must leave the global
  // as it is.
  SetP(customCol, "kept");
  getItemData(n);
  EXPECT_EQ(P(fontAbove), "Courier New");
  EXPECT_EQ(P(customCol), "kept");
}

TEST_F(LabelItems, DefaultFontIsCutAndCarriesTheQuestion) {
  const int n = Add(kItemText);
  // The font is cut to 126 characters so that the question gets the rest of the field: length in
  // byte 0, name in bytes 1 to 126, tab in byte 127, question from byte 128.
  SetP(defFont, std::string(200, 'F'));
  std::strcpy(textQuest, "Price?");
  setItemData(n, 2);
  const LabelItem* item = Item(n);
  EXPECT_EQ(static_cast<unsigned char>(item->defFont[0]), 126);
  EXPECT_EQ(item->defFont[126], 'F');
  EXPECT_EQ(item->defFont[127], '\v');
  EXPECT_EQ(std::string(item->defFont + 128), "Price?");
  textQuest[0] = 0;
  getItemData(n);
  EXPECT_EQ(P(defFont), std::string(126, 'F'));
  EXPECT_STREQ(textQuest, "Price?");

  // No question: the tab ends the font and the question comes back empty.
  textQuest[0] = 0;
  SetP(defFont, "Geneva");
  setItemData(n, 2);
  EXPECT_EQ(Field(item->defFont), std::string("\x06Geneva\v"));
  // Unlike the missing colour name, a tab with nothing behind it does count as a value, so the old
  // question must be overwritten with an empty one.
  std::strcpy(textQuest, "stale");
  getItemData(n);
  EXPECT_EQ(P(defFont), "Geneva");
  EXPECT_STREQ(textQuest, "");
}

TEST_F(LabelItems, DataPrefixAndSuffixAreJoinedWithTabs) {
  const int n = Add(kItemText);
  std::strcpy(chMainCode, "ABC");
  std::strcpy(chMainCode2, "ABC");
  // A serial start takes precedence over the typed data, so 1000 is stored and ABC is not.
  std::strcpy(serPos, "1000");
  std::strcpy(chPrefix, "A");
  std::strcpy(chSuffix, "Z");
  setItemData(n, 2);
  EXPECT_EQ(Field(Item(n)->chMainCode), "1000\vA\vZ");
  // Storing also changes the global: chMainCode now holds the serial start that went into the
  // item.
  EXPECT_STREQ(chMainCode, "1000");
  chMainCode[0] = chPrefix[0] = chSuffix[0] = 0;
  getItemData(n);
  EXPECT_STREQ(chMainCode, "1000");
  EXPECT_STREQ(chMainCode2, "1000");
  EXPECT_STREQ(chPrefix, "A");
  EXPECT_STREQ(chSuffix, "Z");

  // A serial start that holds its own tab is stored as it stands.
  std::strcpy(serPos, "7\vP");
  setItemData(n, 2);
  EXPECT_EQ(Field(Item(n)->chMainCode), "7\vP");

  // Without a serial the typed copy is stored.
  serPos[0] = 0;
  std::strcpy(chMainCode2, "HELLO");
  chPrefix[0] = chSuffix[0] = 0;
  setItemData(n, 2);
  // Both tabs are written even when the prefix and suffix are empty.
  EXPECT_EQ(Field(Item(n)->chMainCode), "HELLO\v\v");
}

TEST_F(LabelItems, EmptyDataGetsTheSampleOnlyOnALabel) {
  const int n = Add(kItemText);
  chMainCode[0] = chMainCode2[0] = 0;
  setItemData(n, 2);
  EXPECT_EQ(Field(Item(n)->chMainCode), "\v\v") << "single-code mode keeps the empty data";
  // Any width other than 0 makes this a defined label, and then empty data is replaced by the
  // twelve-digit sample and both length globals follow it.
  labelBack.labelWidth = 3600;
  setItemData(n, 2);
  EXPECT_EQ(Field(Item(n)->chMainCode), "501234567890\v\v");
  EXPECT_EQ(len1, 12);
  EXPECT_EQ(len11, 12);
}

TEST_F(LabelItems, JoinedTextsNeverPassTheField) {
  // Every text is made longer than its share of the field, to see where each join is cut and that
  // the ending NUL is still written.
  const int n = Add(kItemText);
  // Each item text is followed by bytes the record owns: fill them to see
  // that nothing is written past a field.
  std::memset(Item(n)->fontBelow, 0x55, sizeof Item(n)->fontBelow);
  std::memset(Item(n)->chAddCode, 0x55, sizeof Item(n)->chAddCode);
  std::memset(Item(n)->chMainCode, 0x55, sizeof Item(n)->chMainCode);

  customColour = 1;
  SetP(fontAbove, std::string(250, 'N'));
  SetP(customCol, std::string(200, 'C'));
  SetP(fontBelow, std::string(255, 'B'));
  SetP(defFont, std::string(126, 'D'));
  std::memset(textQuest, 'Q', 127);
  textQuest[127] = 0;
  // The data alone overfills the field, so neither the tab nor the prefix finds room and 254
  // characters of data are all that is stored.
  std::memset(chMainCode2, 'M', 300);
  chMainCode2[300] = 0;
  std::memset(chPrefix, 'P', 200);
  chPrefix[200] = 0;
  std::memset(chAddCode, 'A', 254);
  chAddCode[254] = 0;
  std::memset(serEnd, 'E', 255);
  serEnd[255] = 0;
  setItemData(n, 4);
  const LabelItem* item = Item(n);
  for (const char* field : {item->fontAbove, item->fontBelow, item->defFont, item->chMainCode, item->chAddCode,
                            item->serEnd}) {
    EXPECT_EQ(field[kItemTextSize - 1], 0) << "every item text ends inside its field";
  }
  EXPECT_EQ(item->fontAbove[251], '\v');
  // Bytes 0 to 250 hold the font and its length, byte 251 the tab, byte 252 the colour's length
  // and byte 253 its one letter; the byte after that is needed for the NUL. The length byte must
  // say 1, not 200, or loading would read past the field.
  EXPECT_EQ(static_cast<unsigned char>(item->fontAbove[252]), 1) << "the colour name is cut to what fits";
  EXPECT_EQ(static_cast<unsigned char>(item->fontBelow[0]), 253);
  EXPECT_EQ(item->defFont[127], '\v');
  // 1 length byte + 126 font characters + 1 tab + 126 question characters = 254, so the question
  // loses its last character.
  EXPECT_EQ(strnlen(item->defFont, kItemTextSize), 254u);
  EXPECT_EQ(Field(item->chMainCode), std::string(254, 'M'));

  getItemData(n);
  EXPECT_EQ(P(fontAbove), std::string(250, 'N'));
  EXPECT_EQ(P(customCol), "C");
  EXPECT_EQ(P(fontBelow), std::string(253, 'B'));
  EXPECT_EQ(std::strlen(textQuest), 126u);
  EXPECT_EQ(std::strlen(serEnd), 254u);
}

TEST_F(LabelItems, BarcodeDataIsSplitForItsCodeType) {
  const int n = Add(kItemBarcode);
  code = kCodeEAN13;
  // EAN-13 data is digits only: without the hyphen and the space, twelve digits remain, which
  // matches len1.
  std::strcpy(chMainCode2, "5012-345 67890");
  len1 = 12;
  setItemData(n, 2);
  // Cleared so that the digits checked next must have been written by getItemData.
  std::memset(chMainCode, 0, 32);
  getItemData(n);
  EXPECT_STREQ(chMainCode, "501234567890");
  EXPECT_EQ(len1, 12) << "the stored length wins";
  code = kCodeCode39;
  std::strcpy(chMainCode2, "AB-1 2");
  setItemData(n, 2);
  getItemData(n);
  EXPECT_STREQ(chMainCode, "AB-1 2") << "Code 39 keeps what was typed";
}

// A text given to an item later (an import record, a personal-data field)
// may be shorter than the one whose length the item keeps: the code is made
// of the new text only, never of the bytes after it, whichever text the
// buffer held before.
TEST_F(LabelItems, AStoredLengthLongerThanTheTextEncodesTheTextOnly) {
  const int n = Add(kItemBarcode);
  code = kCodeCode128;
  variation1 = 0;
  qvtest::SetCodeText("QUORVEL-000123");
  setItemData(n, 2);
  // The cases below depend on a stored length of 14 that is longer than each of their texts.
  ASSERT_EQ(Item(n)->len1, 14);
  struct Case {
    const char* text;   // the item's new text
    const char* before;  // what the code buffer held before
  } cases[] = {{"ABC", "QUORVEL-000123"}, {"A1", ""}, {"XYZ-7", "0123456789012345678901234567890123456789"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::snprintf(Item(n)->chMainCode, kItemTextSize, "%s", c.text);  // as a merge writes it: the length stays
    // Set again in every round, so that each case starts from the same overlong length.
    Item(n)->len1 = 14;
    std::memset(chMainCode, 0, sizeof chMainCode);
    // Old contents are put in the buffer on purpose. Over QUORVEL-000123, the text ABC and its NUL
    // leave VEL-000123 standing, and a length of 14 would take those characters into the code.
    std::snprintf(chMainCode, sizeof chMainCode, "%s", c.before);
    getItemData(n);
    EXPECT_EQ(len1, int(std::strlen(c.text)));
    Siz = 100;
    Hei = 8;
    human = 0;
    // Building and decoding the symbol checks the encoded data itself, not just the length global.
    ASSERT_EQ(QUOrvel(), 0);
    const qvtest::Decoded d = c128test::DecodeSymbol();
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.text);
  }
}

// ---------------------------------------------------------------------------
// The store.

TEST_F(LabelItems, HundredFirstItemIsRefusedAndNothingIsLost) {
  for (int i = 0; i < kMaxLabelItems; ++i) {
    const int n = Add(kItemRect);
    // Each rectangle carries its item's index, so a lost, moved or overwritten item is found in
    // the last loop.
    Item(n)->itRect = Rect{int16_t(i), int16_t(i), int16_t(i + 10), int16_t(i + 10)};
  }
  EXPECT_EQ(labelBack.topItem, 99);
  EXPECT_TRUE(qvtest::Messages().empty());
  // The refused call returns 1, reports message 31 and leaves topItem alone, so a caller must
  // check the result before it uses topItem as the new index.
  EXPECT_EQ(addLabelItem(), 1);
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, 31);
  EXPECT_EQ(qvtest::Messages()[0].text, "A label holds at most 100 items; no more can be added.");
  EXPECT_EQ(labelBack.topItem, 99);
  for (int i = 0; i < kMaxLabelItems; ++i) {
    ASSERT_NE(Item(i), nullptr);
    EXPECT_EQ(Item(i)->iteTyp, kItemRect);
    EXPECT_EQ(Item(i)->itRect.top, i);
  }
}

TEST_F(LabelItems, NewItemDefaults) {
  // New items take over the current settings where these are usable: 87.9 is cut to 87 and the
  // length of 3 is kept, while a height of 0 is replaced by 26.
  Siz = 87.9;
  Hei = 0;
  len1 = 3;
  const int text = Add(kItemText);
  const LabelItem* t = Item(text);
  EXPECT_EQ(t->Siz, 87) << "whole percent: the old form";
  EXPECT_EQ(t->Hei, 26);
  EXPECT_EQ(t->customTeSize, 12);
  EXPECT_EQ(t->humanBits, 1);
  EXPECT_EQ(t->black2, 100);
  EXPECT_EQ(t->non_light, 1);
  EXPECT_EQ(t->flushBits, 1);
  EXPECT_EQ(t->len1, 3);
  EXPECT_EQ(Field(t->chMainCode), "501234567890");
  EXPECT_EQ(Field(t->fontBelow), "\x09Helvetica");
  EXPECT_EQ(t->externalH, 0u);
  getItemData(text);
  EXPECT_DOUBLE_EQ(Siz, 87);
  EXPECT_DOUBLE_EQ(Hei, 26) << "old-form height in whole millimetres";

  // A barcode, cleared again after its kind was set, as the canvas does.
  Siz = 0;
  const int bar = Add(kItemBarcode);
  // Clearing keeps iteTyp and gives the defaults for that kind. A barcode's length is taken from
  // the twelve-digit sample, replacing the 3 used above, and the length globals change with it.
  clearItemData(bar);
  const LabelItem* b = Item(bar);
  EXPECT_EQ(b->iteTyp, kItemBarcode);
  EXPECT_EQ(b->Siz, 100);
  EXPECT_EQ(b->customTeSize, 0);
  EXPECT_EQ(b->len1, 12);
  EXPECT_EQ(len1, 12);
  EXPECT_EQ(len11, 12);
  EXPECT_EQ(Field(b->fontAbove), "\x07Quorvel");
  EXPECT_EQ(Field(b->fontBelow), "\x07Quorvel");
  EXPECT_EQ(Field(b->defFont), "\x07Quorvel");
}

TEST_F(LabelItems, SingleCodeModeHoldsOneSelectedBarcode) {
  Add(kItemText);
  Add(kItemText);
  // With no label defined, both text items are thrown away for one new barcode, which is selected
  // at once.
  addNewCode();
  ASSERT_EQ(labelBack.topItem, 0);
  EXPECT_EQ(Item(0)->iteTyp, kItemBarcode);
  EXPECT_EQ(Item(0)->selected, 1);
  EXPECT_EQ(labelParts[1], nullptr);

  labelBack.labelWidth = 3600;
  Add(kItemText);
  addNewCode();
  EXPECT_EQ(labelBack.topItem, 1) << "a defined label is left alone";
}

TEST_F(LabelItems, DeletingMovesTheRestDown) {
  const int a = Add(kItemText);
  Add(kItemRect);
  Add(kItemOval);
  // setTextItemsText works on the selection, so the item has to be selected before it can get a
  // text.
  Item(a)->selected = 1;
  setTextItemsText("hello", 5);
  // The reference is taken before the deletion, because Item(a) is a different item afterwards. It
  // resolves to null once its block is released, so it can be checked without touching freed
  // memory.
  const QvHandleRef text = Item(a)->externalH;
  ASSERT_NE(QvHandleOfRef(text), nullptr);
  deleteLabelItem(0);
  EXPECT_EQ(labelBack.topItem, 1);
  EXPECT_EQ(Item(0)->iteTyp, kItemRect);
  EXPECT_EQ(Item(1)->iteTyp, kItemOval);
  // The slot left over at the end must be emptied, or two slots would hold the same record.
  EXPECT_EQ(labelParts[2], nullptr);
  EXPECT_EQ(QvHandleOfRef(text), nullptr) << "the text went with its item";
  EXPECT_EQ(externalH, nullptr) << "externalH does not keep a released text";
  // An index beyond the last item is ignored.
  deleteLabelItem(5);
  EXPECT_EQ(labelBack.topItem, 1);
}

// A barcode's text from set data is the item's own copy: emptying the
// document (a label opened, a new label) releases it with the item, deleting
// the one item too (LeakSanitizer would tell a block left behind).
TEST_F(LabelItems, ABarcodesOwnTextGoesWithIt) {
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all ? "deleteAllItems" : "deleteLabelItem");
    const int b = Add(kItemBarcode);
    // 12 characters and the NUL make 13 bytes.
    Handle text = NewHandle(13);
    std::memcpy(*text, "UNSAVED EDIT", 13);
    // From here on the item owns the block, so the test does not dispose of it.
    Item(b)->externalH = QvRefOfHandle(text);
    const QvHandleRef ref = Item(b)->externalH;
    if (all) deleteAllItems(labelParts, &labelBack);
    else deleteLabelItem(b);
    EXPECT_EQ(QvHandleOfRef(ref), nullptr);
    EXPECT_EQ(labelBack.topItem, -1);
  }
}

TEST_F(LabelItems, KillReleasesItemsAndAttachments) {
  const int t = Add(kItemText);
  const int p = Add(kItemPicture);
  Item(t)->selected = 1;
  setTextItemsText("abc", 3);
  Handle pic = NewHandle(16);
  Item(p)->externalH = QvRefOfHandle(pic);
  const QvHandleRef textRef = Item(t)->externalH;
  const QvHandleRef picRef = Item(p)->externalH;
  // The record's handle is kept aside because killLabelItems empties the slots; its size of 0
  // afterwards shows that the record was released too.
  Handle record = labelParts[t];
  killLabelItems();
  EXPECT_EQ(QvHandleOfRef(textRef), nullptr);
  EXPECT_EQ(QvHandleOfRef(picRef), nullptr);
  EXPECT_EQ(GetHandleSize(record), 0);
  EXPECT_EQ(labelParts[0], nullptr);
  EXPECT_EQ(labelParts[1], nullptr);
  EXPECT_EQ(labelBack.topItem, -1);
}

TEST_F(LabelItems, SelectedTextItemsEachOwnTheirText) {
  const int a = Add(kItemText), b = Add(kItemText), c = Add(kItemText);
  Item(a)->selected = Item(b)->selected = 1;
  setTextItemsText("Price", 5);
  Handle ha = QvHandleOfRef(Item(a)->externalH);
  Handle hb = QvHandleOfRef(Item(b)->externalH);
  ASSERT_NE(ha, nullptr);
  ASSERT_NE(hb, nullptr);
  EXPECT_NE(ha, hb);
  // A text block has a fixed size whatever the text: 4096 characters and two NULs, 4098 bytes.
  EXPECT_EQ(GetHandleSize(ha), 4098);
  EXPECT_STREQ(*hb, "Price");
  EXPECT_EQ(Item(c)->externalH, 0u) << "not selected";
  EXPECT_TRUE(externalH == ha || externalH == hb);

  // Storing the selection with its texts must not make the items share one.
  labelBack.labelWidth = 3600;
  // The global now points at the first item's text. Copying it into each selected item while
  // storing would make both own one block, and deleting either would take the other's text away.
  externalH = ha;
  setItemDataSelItems(2);
  EXPECT_EQ(QvHandleOfRef(Item(b)->externalH), hb);
  deleteLabelItem(a);
  // Deleting the first item moves the second one down to index 0.
  EXPECT_STREQ(*QvHandleOfRef(Item(0)->externalH), "Price") << "the other copy survives";

  // A long text keeps 4096 characters and two NULs.
  Item(0)->selected = 1;
  const std::string big(5000, 'x');
  setTextItemsText(big.data(), long(big.size()));
  Handle h = QvHandleOfRef(Item(0)->externalH);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::strlen(*h), 4096u);
  // A length of 0 releases the text and leaves no reference behind.
  setTextItemsText("", 0);
  EXPECT_EQ(Item(0)->externalH, 0u);

  // From the field the text is typed into: its text, cut to 4096; an empty
  // field leaves the item without text.
  Rect view{0, 0, 20, 200};
  // A TextEdit field belongs to the current graphics port when it is created, so an offscreen one
  // is made current first. The earlier port is restored before the offscreen one is disposed of.
  GWorldPtr port = nullptr;
  ASSERT_EQ(NewGWorld(&port, 32, &view, nullptr, nullptr, 0), noErr);
  CGrafPtr saved = nullptr;
  GetGWorld(&saved, nullptr);
  SetGWorld(port, nullptr);
  TEHandle field = TENew(&view, &view);
  ASSERT_NE(field, nullptr);
  // The sizes lie on both sides of the limit: 5000 characters come back as 4096, and the empty
  // field after them must remove the text the item has just been given.
  for (const std::string& typed : {std::string("Sale\rnow"), std::string(5000, 'y'), std::string()}) {
    TESetText(typed.data(), long(typed.size()), field);
    setTextItems(field);
    h = QvHandleOfRef(Item(0)->externalH);
    if (typed.empty()) {
      EXPECT_EQ(h, nullptr);
      continue;
    }
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(*h), typed.substr(0, 4096));
  }
  TEDispose(field);
  SetGWorld(saved, nullptr);
  DisposeGWorld(port);
  EXPECT_TRUE(qvtest::Messages().empty());
}

// Every selected picture or background item takes its own copy of a
// picture, and lets its old one go; the other items keep what they hold.
TEST_F(LabelItems, SelectedPictureItemsEachOwnTheirPicture) {
  const int back = Add(kItemBackground), pic = Add(kItemPicture), other = Add(kItemPicture), text = Add(kItemText);
  Handle old = NewHandle(8);
  Item(pic)->externalH = QvRefOfHandle(old);
  const QvHandleRef oldRef = Item(pic)->externalH;
  // The text item is selected as well, to show that the kind counts as much as the selection.
  Item(back)->selected = Item(pic)->selected = Item(text)->selected = 1;
  Handle picture = NewHandle(12);
  std::memcpy(*picture, "picturebytes", 12);
  // The steps build on each other: the first replaces or adds a picture, the second passes null
  // and must release the copies made by the first.
  struct Step {
    PicHandle given;
    bool held;  // the selected pictures hold a copy afterwards
  } steps[] = {{reinterpret_cast<PicHandle>(picture), true}, {nullptr, false}};
  for (const Step& s : steps) {
    setPictureItems(s.given);
    for (int n : {back, pic}) {
      Handle h = QvHandleOfRef(Item(n)->externalH);
      if (!s.held) {
        EXPECT_EQ(h, nullptr) << n;
        continue;
      }
      ASSERT_NE(h, nullptr) << n;
      EXPECT_NE(h, picture) << n << ": a copy of its own";
      EXPECT_EQ(GetHandleSize(h), 12);
      EXPECT_EQ(std::memcmp(*h, "picturebytes", 12), 0);
    }
    if (s.held) {
      EXPECT_NE(Item(back)->externalH, Item(pic)->externalH);
      EXPECT_EQ(QvHandleOfRef(oldRef), nullptr) << "the old picture went";
    }
    EXPECT_EQ(Item(other)->externalH, 0u) << "not selected";
    EXPECT_EQ(Item(text)->externalH, 0u) << "not a picture item";
  }
  // setPictureItems only copies, so the picture passed in still belongs to the caller.
  DisposeHandle(picture);
  EXPECT_TRUE(qvtest::Messages().empty());
}

TEST_F(LabelItems, SelectionQueries) {
  // Starts at -1 so that a mask of 0 or 1 must have been written by the call.
  int mask = -1;
  EXPECT_EQ(allFlag(), 1) << "an empty document counts as all selected";
  searchItemTypes(&mask);
  EXPECT_EQ(mask, 1) << "nothing selected, no label: a barcode";
  const int t = Add(kItemText), p = Add(kItemPicture), b = Add(kItemBarcode), l = Add(kItemLine);
  labelBack.labelWidth = 3600;
  searchItemTypes(&mask);
  EXPECT_EQ(mask, 0);
  // The mask has one bit for each kind of item in the selection: a barcode is 1 and a text 4,
  // giving 5. With the picture and the line added it is 15.
  Item(t)->selected = Item(b)->selected = 1;
  searchItemTypes(&mask);
  EXPECT_EQ(mask, 5);
  Item(p)->selected = Item(l)->selected = 1;
  searchItemTypes(&mask);
  EXPECT_EQ(mask, 15);
  EXPECT_EQ(allFlag(), 1);
  Item(l)->selected = 0;
  EXPECT_EQ(allFlag(), 0);

  // humanBits holds proMode above the human flag, so 3 * 2 + 1 unpacks to 3.
  Item(t)->humanBits = 2 * 3 + 1;
  EXPECT_EQ(getProMode(t), 3);
  // An index without an item gives 0.
  EXPECT_EQ(getProMode(77), 0);
  // All seven bits below the repeat count are set, to show that storing the count keeps them: 5 *
  // 128 + 127 = 767.
  Item(t)->layerBits = 0x7F;
  tempNumRepeat = 5;
  setTempNumRepeat(t);
  EXPECT_EQ(Item(t)->layerBits, 5 * 128 + 0x7F);

  // A Rect is given as top, left, bottom, right, so right is 4 and bottom is 3.
  itRect = Rect{1, 2, 3, 4};
  Item(b)->selected = 0;
  setItemRectSelItems();
  EXPECT_EQ(Item(t)->itRect.right, 4);
  EXPECT_EQ(Item(b)->itRect.right, 0);
  itRect = Rect{};
  getItemRect(t);
  EXPECT_EQ(itRect.bottom, 3);
}

// Covers both an empty slot inside the table (3) and indices outside it (-1, -5, 250). The test
// passes if every call returns without touching a record.
TEST_F(LabelItems, EmptySlotsAreIgnored) {
  getItemData(3);
  setItemData(3, 4);
  setItemData(-1, 4);
  clearItemData(250);
  setItemRect(3);
  getItemRect(-5);
  SUCCEED();
}

// ---------------------------------------------------------------------------
// Name tags.

TEST_F(LabelItems, NameTagsCarryTheNameAndText) {
  const int n = Add(kItemText);
  SetP(gItName, "Default");
  setItemData(n, 2);
  Handle tag = QvHandleOfRef(Item(n)->tagH);
  ASSERT_NE(tag, nullptr);
  EXPECT_STREQ(*tag, "<<GTML>>\r<<Item>>\rDefault<<\\Item>>\r");

  Item(n)->selected = 1;
  setTextItemsText("Sale", 4);
  SetP(gItName, "Price label");
  setItemData(n, 2);
  // Holding on to the handle is valid because storing again resizes the same block; the cases
  // below rely on this when they write into it directly.
  EXPECT_EQ(QvHandleOfRef(Item(n)->tagH), tag) << "the tag block is reused";
  EXPECT_STREQ(*tag, "<<GTML>>\r<<Item>>\rPrice label<<\\Item>>\r<<Text>>\rSale<<\\Text>>\r");
  // Overwritten first, so that the name checked next must have come out of the tag.
  SetP(gItName, "x");
  ProcessItemHandle(n);
  EXPECT_EQ(P(gItName), "Price label");

  // A tag without a usable name gives Default, while a well-formed tag of another type leaves the
  // current name alone.
  struct Case {
    const char* tag;
    const char* name;
  } cases[] = {
      {"<<GTML>>\r<<Item>>\r<<\\Item>>\r", "Default"},  // an empty name
      {"something else", "Default"},
      {"<<GTML>>\r<<Item>>\rNo end", "Default"},  // no closing tag: no name
      {"<<GTML>>\r<<Zoo>>\rz<<\\Zoo>>\r", "unchanged"},
  };
  for (const Case& c : cases) {
    // The block is resized to include the NUL, which marks where the tag text ends.
    SetHandleSize(tag, Size(std::strlen(c.tag) + 1));
    std::memcpy(*tag, c.tag, std::strlen(c.tag) + 1);
    SetP(gItName, "unchanged");
    ProcessItemHandle(n);
    EXPECT_EQ(P(gItName), c.name) << c.tag;
  }
  char letter[2] = {'?', 0};
  char contents[4];
  EXPECT_EQ(GetTaggedItem("no tag here", letter, contents, sizeof contents), -1);
  GetTaggedItem("<<Item>>\rABCDEFG<<\\Item>>", letter, contents, sizeof contents);
  EXPECT_STREQ(letter, "I");
  // A buffer of four bytes holds three letters and the NUL.
  EXPECT_STREQ(contents, "ABC") << "contents are cut to their buffer";
}

TEST_F(LabelItems, InitGivesTheEmptyDocument) {
  // Values are planted first to tell the fields that initLabelItems sets from those it leaves
  // alone. The width must return to 0, which puts the store back in single-code mode.
  labelBack.labelWidth = 5;
  labelBack.hGap = 77;
  labelBackClip.topItem = 4;
  initLabelItems();
  EXPECT_EQ(labelBack.leftMargin, 162);
  EXPECT_EQ(labelBack.topMargin, 389);
  EXPECT_EQ(labelBack.across, 2);
  EXPECT_EQ(labelBack.down, 8);
  EXPECT_EQ(labelBack.labelWidth, 0);
  EXPECT_EQ(labelBack.labelHeight, 960);
  EXPECT_EQ(labelBack.backRed, 0xFFFF);
  EXPECT_EQ(labelBack.topItem, -1);
  EXPECT_EQ(labelBack.hGap, 77) << "not touched";
  // The second layout record, labelBackClip, is emptied as well.
  EXPECT_EQ(labelBackClip.topItem, -1);
}

}  // namespace
