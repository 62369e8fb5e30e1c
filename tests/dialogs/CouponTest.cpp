// The GS1 DataBar coupon form and its data: the composed 8110 text for the
// required part and the optional sections, the GS1 length checks and the
// 70-character limit, and the form driven by posted events (Create Code
// hands the text on with 8 segments per row, Cancel changes nothing).
#include <cstring>

#include "dialogs/DialogKit.h"
#include "state/Shared.h"
#include "toolbox/Resources.h"

using namespace qvtest;
using namespace PortableViews;

namespace {

class CouponTest : public DialogTest {};

// The form's fields by position, filled as after closing: edit texts as
// typed, pop-ups with the text of their item.
struct Filled {
  ControlList list;
  PortDialogInfo info;
  // Nothing is shown or typed here. The texts go straight into the descriptions, so Compose also
  // reaches ProcessCouponCode with values that the shown form would hold back, such as a prefix of
  // 5 digits.
  Filled() {
    BuildDialog2(list, info);
    Set(kCouponPrefix, "1234567");
    Set(kCouponOffer, "123456");
    Set(kCouponSaving, "25");
    Set(kCouponRequirement, "1");
    // Only the digit before the dash reaches the code, here the single 0 in kRequired.
    Set(kCouponRequirementCode, "0 - Number of units");
    Set(kCouponFamily, "123");
    // This text counts as no choice. With just one of section 9's four pop-ups left like this, the
    // whole section is dropped.
    for (int p : {kCouponRulesCode, kCoupon2ndRequirementCode, kCoupon3rdRequirementCode, kCouponSaveValueCode,
                  kCouponAppliesTo, kCouponStore, kCouponDontMultiply})
      Set(p, "Choose an option");
  }
  // position is an index into list, not a control id, and is not range-checked.
  Filled& Set(int position, const char* text) {
    list[size_t(position)].text = text;
    return *this;
  }
  // out has no start value, so the empty string expected after a refusal has to be written by
  // ProcessCouponCode itself.
  std::string Compose() {
    PortDialog d(list, info);
    char out[1024];
    ProcessCouponCode(d, out);
    return out;
  }
};

// A number of variable length follows a digit for its length. The prefix counts from 6, so 7
// digits give 1, while the saving 25 gives 2 and the requirement 1 gives 1. The requirement code 0
// and the family 123 end the part, 27 characters in all.
const std::string kRequired = "8110" "1" "1234567" "123456" "2" "25" "1" "1" "0" "123";

// The expected texts are split by field. The first section 1 case reads: section 1, rules code 1,
// length 1, requirement 2, code 3, family 456, and 9 for the missing prefix. The serial number's
// length digit counts from 6, so 15 digits give 9 and 6 digits give 0.
TEST_F(CouponTest, ComposesTheRequiredPartAndTheCompleteOptionalSections) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> fields;
    std::string expected;
  } cases[] = {
      {"only the required part", {}, kRequired},
      {"section 1 without its company prefix ends in 9",
       {{kCouponRulesCode, "1 - x"}, {kCoupon2ndRequirement, "2"}, {kCoupon2ndRequirementCode, "3 - x"},
        {kCoupon2ndFamily, "456"}},
       kRequired + "1" "1" "1" "2" "3" "456" "9"},
      {"section 1 with the rules code but no requirement is left out",
       {{kCouponRulesCode, "1 - x"}, {kCoupon2ndRequirementCode, "3 - x"}, {kCoupon2ndFamily, "456"}}, kRequired},
      {"section 2 with a company prefix of 12 digits",
       {{kCoupon3rdRequirement, "99"}, {kCoupon3rdRequirementCode, "4 - x"}, {kCoupon3rdFamily, "789"},
        {kCoupon3rdPrefix, "123456789012"}},
       kRequired + "2" "2" "99" "4" "789" "6" "123456789012"},
      {"dates, serial number and retailer",
       {{kCouponExpiry, "271231"}, {kCouponStart, "270101"}, {kCouponSerial, "123456789012345"},
        {kCouponRetailer, "123456"}},
       kRequired + "3271231" "4270101" "59123456789012345" "60123456"},
      {"a serial number of 6 digits", {{kCouponSerial, "654321"}}, kRequired + "50654321"},
      {"section 9 with all four codes",
       {{kCouponSaveValueCode, "2 - x"}, {kCouponAppliesTo, "0 - x"}, {kCouponStore, "1 - x"},
        {kCouponDontMultiply, "1 - x"}},
       kRequired + "92011"},
      {"section 9 with three of four codes",
       {{kCouponSaveValueCode, "2 - x"}, {kCouponAppliesTo, "0 - x"}, {kCouponStore, "1 - x"}}, kRequired},
      {"a prefix of 12 digits", {{kCouponPrefix, "123456789012"}},
       "8110" "6" "123456789012" "123456" "2" "25" "1" "1" "0" "123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Filled f;
    for (const auto& [position, text] : c.fields) f.Set(position, text);
    EXPECT_EQ(f.Compose(), c.expected);
  }
  // Leaving out an incomplete section is silent: the rest is still composed.
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CouponTest, SeventyCharactersAreTheMost) {
  // Gives 63 characters: 38 in the required part (4 + 1 + 12 + 6 + 1 + 4 + 1 + 5 + 1 + 3) and 25
  // in section 1 (1 + 1 + 1 + 5 + 1 + 3 + 1 + 12).
  auto full = [] {
    Filled f;
    f.Set(kCouponPrefix, "123456789012").Set(kCouponSaving, "1234").Set(kCouponRequirement, "12345");
    f.Set(kCouponRulesCode, "1 - x").Set(kCoupon2ndRequirement, "12345").Set(kCoupon2ndRequirementCode, "1 - x");
    f.Set(kCoupon2ndFamily, "123").Set(kCoupon2ndPrefix, "123456789012");
    return f;
  };
  Filled seventy = full();
  // The date adds its section digit and 6 digits: 63 + 7 = 70.
  seventy.Set(kCouponExpiry, "271231");
  EXPECT_EQ(seventy.Compose().size(), 70u);
  EXPECT_TRUE(Messages().empty());
  Filled seventyOne = full();
  // The serial number adds a section digit, a length digit and 6 digits: 63 + 8 = 71. The result
  // is then emptied, not cut off.
  seventyOne.Set(kCouponSerial, "123456");
  EXPECT_EQ(seventyOne.Compose(), "");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 157);
}

TEST_F(CouponTest, FieldsOutsideTheirGS1LengthsAreReportedAndNothingIsComposed) {
  struct Case {
    const char* what;
    int position;
    const char* text;
    int message;
  } cases[] = {
      {"a company prefix of 5 digits", kCouponPrefix, "12345", 155},
      {"an offer code of 5 digits", kCouponOffer, "12345", 156},
      {"an empty saving value", kCouponSaving, "", 158},
      {"a family code of 2 digits", kCouponFamily, "12", 158},
      {"no requirement code chosen", kCouponRequirementCode, "Choose an option", 158},
      {"a 2nd family code of 2 digits", kCoupon2ndFamily, "12", 158},
      {"a 3rd company prefix of 5 digits", kCoupon3rdPrefix, "12345", 158},
      {"an expiry date of 4 digits", kCouponExpiry, "2712", 158},
      {"a serial number of 5 digits", kCouponSerial, "12345", 158},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the record of messages afresh, so that the count of 1 below belongs to this case
    // alone.
    CaptureMessages();
    Filled f;
    f.Set(c.position, c.text);
    EXPECT_EQ(f.Compose(), "");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].text.find(QvGetIndCString(136, short(c.message))), std::string::npos)
        << Messages()[0].text;
  }
  // With a 12-digit prefix, the offer code still comes first.
  CaptureMessages();
  Filled f;
  f.Set(kCouponPrefix, "123456789012").Set(kCouponOffer, "12345");
  EXPECT_EQ(f.Compose(), "");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 156);
}

TEST_F(CouponTest, TheFormHasItsFieldsInOrder) {
  ControlList list;
  PortDialogInfo info;
  BuildDialog2(list, info);
  ASSERT_EQ(list.size(), size_t(kCouponControls));
  EXPECT_EQ(info.title, "Databar Coupon Code");
  EXPECT_TRUE(info.autoLayout);
  // Positions and ids are separate numberings: position 0 has id 101, position 14 has id 108.
  // Compose works by position, while Click looks a control up by id.
  EXPECT_EQ(list[0].id, 101);
  EXPECT_EQ(list[0].title, "Application Identifier");
  EXPECT_EQ(list[kCouponAI].text, "8110");
  EXPECT_EQ(list[kCouponAI].aux, 1);
  EXPECT_EQ(list[14].id, 108);
  EXPECT_EQ(list[kCouponDontMultiply].id, 24);
  EXPECT_EQ(list[kCouponDontMultiply].aux, 162);
  EXPECT_EQ(list[49].id, 126);
  EXPECT_EQ(list[50].id, kCouponCreate);
  EXPECT_TRUE(list[50].isDefault);
  EXPECT_EQ(list[51].id, kCouponCancel);
  EXPECT_FALSE(list[51].isCancel);
  for (int p : {kCouponAI, kCouponPrefix, kCouponSaving, kCouponRequirement, kCouponRequirementCode, kCouponFamily})
    EXPECT_EQ(list[size_t(p)].required, 1) << p;
  // The offer code is not flagged as required. Its length is checked on composing, where 5 digits
  // raise message 156.
  EXPECT_EQ(list[kCouponOffer].required, 0);
}

// Fills the required part of the shown form by typing and choosing.
void FillRequired(PortDialog& d, const char* prefix) {
  // These numbers are control ids, not kCoupon positions. The click moves the focus, and the keys
  // typed next go to that field.
  Click(d, 2);
  Type(prefix);
  Click(d, 3);
  Type("123456");
  Click(d, 4);
  Type("25");
  Click(d, 5);
  Type("1");
  ChoosePopupItem(d, 6, 2);  // "0 - Number of units"
  Click(d, 7);
  Type("123");
}

// The hook's lambda captures nothing, so it hands its results out through globals.
std::string gApplied, gAddOn;
int gApplications = 0;

TEST_F(CouponTest, CreateCodeHandsTheComposedTextOnAndCancelChangesNothing) {
  QvSetCouponHooks({[](const char* code, const char* addOn) {
    gApplied = code;
    gAddOn = addOn;
    ++gApplications;
  }});
  gApplications = 0;
  WhenShown([](PortDialog& d) {
    FillRequired(d, "1234567x8");  // the letter is refused
    Click(d, 1);                   // the identifier cannot be changed
    Type("99");
    SaveDialog(d, "coupon-form");
    Click(d, kCouponCreate);
  });
  DataBarCouponDialog();
  EXPECT_EQ(gApplications, 1);
  // Without the refused x the prefix has 8 digits, so its length digit is 2.
  EXPECT_EQ(gApplied, "8110" "2" "12345678" "123456" "2" "25" "1" "1" "0" "123");
  EXPECT_EQ(gAddOn, "8");

  WhenShown([](PortDialog& d) {
    FillRequired(d, "1234567");
    Click(d, kCouponCancel);
  });
  DataBarCouponDialog();
  EXPECT_EQ(gApplications, 1);

  // The default hook: the code texts.
  QvSetCouponHooks({nullptr});
  WhenShown([](PortDialog& d) {
    FillRequired(d, "7654321");
    Click(d, kCouponCreate);
  });
  DataBarCouponDialog();
  EXPECT_STREQ(chMainCode, "8110" "1" "7654321" "123456" "2" "25" "1" "1" "0" "123");
  EXPECT_STREQ(chMainCode2, chMainCode);
  EXPECT_EQ(len1, 27);
  EXPECT_STREQ(chAddCode, "8");
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(QvBeepCount(), 3) << "the letter and the two keys into the identifier";
}

TEST_F(CouponTest, CreateCodeStaysDisabledUntilTheRequiredFieldsAreComplete) {
  int applied = 0;
  static int* counter = nullptr;
  counter = &applied;
  QvSetCouponHooks({[](const char*, const char*) { ++*counter; }});
  WhenShown([](PortDialog& d) {
    Click(d, 2);
    Type("12345");  // a prefix one digit short
    Click(d, kCouponCreate);
  });
  DataBarCouponDialog();
  EXPECT_EQ(applied, 0);
  // Puts the default hook back while applied still exists. A later call through counter would
  // write to a dead local.
  QvSetCouponHooks({nullptr});
}

}  // namespace
