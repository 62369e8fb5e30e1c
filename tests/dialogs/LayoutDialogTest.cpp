// The label Layout dialog of the description file, driven by posted events:
// its fields show the sheet record in the current unit, OK stores what they
// hold, Cancel stores nothing, the unit buttons convert the lengths.
#include <cstdlib>
#include <cstring>

#include "dialogs/DialogKit.h"
#include "label/Batch.h"
#include "label/DialogHooks.h"
#include "label/Units.h"
#include "state/Shared.h"
#include "toolbox/Scrap.h"

using namespace qvtest;

namespace {

constexpr int kOK = 360, kCancel = 361;

std::string FieldText(PortDialog& d, int id) {
  PortableViews::PortString s;
  PortableViews::GetEditTextText(Described(d, id).control, s);
  return s.GetStdString();
}

// A sheet of 2 x 8 labels 90 x 30 mm on A4, in 1/720 inch.
void SetSheet() {
  labelBack.labelWidth = 2551;  // 90 mm
  labelBack.labelHeight = 850;
  labelBack.across = 2;
  labelBack.down = 8;
  labelBack.hGap = 72;
  labelBack.vGap = 0;
  labelBack.leftMargin = 162;
  labelBack.topMargin = 389;
  labelBack.sheetWidth = 5953;
  labelBack.sheetHeight = 8419;
}

// The Layout dialog run with the actions, and its controls as they stand
// when it closes.
ControlList ClosedLayout(std::function<void(PortDialog&)> actions) {
  ControlList list;
  PortableViews::PortDialogInfo info;
  EXPECT_TRUE(QvLoadDescribedDialog(QvDialogFilePath().c_str(), "Layout", list, info));
  PortDialog d(list, info);
  WhenShown(std::move(actions));
  d.DoModal();
  return d.GetControlList();
}

const LayoutControl* ControlOf(const ControlList& list, int id) {
  for (const LayoutControl& c : list)
    if (c.id == id) return &c;
  return nullptr;
}

class LayoutDialogTest : public DialogTest {};

TEST_F(LayoutDialogTest, OpensWithTheSheetInTheUnitAndOKStoresTypedValues) {
  SetSheet();
  gMeasType = kMeasInch;
  labelBack.backRed = 1234;  // not shown, kept through OK
  std::string shown;
  WhenShown([&](PortDialog& d) {
    SaveDialog(d, "layout-dialog");
    shown = FieldText(d, 133) + " " + FieldText(d, 123) + " " + FieldText(d, 122);
    EXPECT_EQ(GetPlatformCheckOrRadioValue(Described(d, 147).control), 1);
    EXPECT_EQ(GetPlatformCheckOrRadioValue(Described(d, 149).control), 0);
    ReplaceField(d, 133, "2.5");    // label width, inches
    ReplaceField(d, 123, "3");      // across
    ReplaceField(d, 116, "1");      // extra gutter after column 1
    ReplaceField(d, 118, "0.25");   // extra gutter width
    Click(d, kOK);
  });
  QvRunDescribedDialog("Layout");
  EXPECT_EQ(shown, "3.543056 2 8");
  EXPECT_EQ(labelBack.labelWidth, 1800);
  EXPECT_EQ(labelBack.across, 3 + 1280 * 1);
  EXPECT_EQ(labelBack.down, 8 + 1280 * 180);
  EXPECT_EQ(labelBack.labelHeight, 850);
  EXPECT_EQ(labelBack.sheetWidth, 5953);
  EXPECT_EQ(labelBack.backRed, 1234);
  EXPECT_TRUE(Messages().empty());
}

// A label laid out where there was none begins its records at the first,
// whatever the label closed before kept; the open label's own stays.
TEST_F(LayoutDialogTest, ANewLabelBeginsItsRecordsAtTheFirst) {
  gMeasType = kMeasMm;
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "the open label laid out again" : "a label where there was none");
    SetSheet();
    if (!open) labelBack.labelWidth = 0;
    QvSetLabelFirstRecord(7);
    WhenShown([&](PortDialog& d) {
      ReplaceField(d, 133, "90");  // label width
      Click(d, kOK);
    });
    QvRunDescribedDialog("Layout");
    EXPECT_NE(labelBack.labelWidth, 0);
    EXPECT_EQ(QvLabelFirstRecord(), open ? 7 : 1);
  }
}

TEST_F(LayoutDialogTest, CancelEscapeAndCtrlPeriodLeaveTheSheetAsItWas) {
  // Escape and Ctrl-. press the Cancel button; nobody answering would press OK.
  enum class Way { kCancel, kEscape, kCtrlPeriod };
  for (Way way : {Way::kCancel, Way::kEscape, Way::kCtrlPeriod}) {
    SCOPED_TRACE(int(way));
    SetSheet();
    const LabelLayout before = labelBack;
    WhenShown([&](PortDialog& d) {
      ReplaceField(d, 133, "99");
      ReplaceField(d, 134, "77");
      if (way == Way::kCancel) Click(d, kCancel);
      else if (way == Way::kEscape) QvPostKey(27, 0, 0);
      else QvPostKey('.', 0, cmdKey);
    });
    QvRunDescribedDialog("Layout");
    EXPECT_EQ(std::memcmp(&labelBack, &before, sizeof before), 0);
  }
}

TEST_F(LayoutDialogTest, UnitButtonsConvertTheLengthsAndKeepTheCounts) {
  SetSheet();
  labelBack.labelWidth = 720;  // one inch
  gMeasType = kMeasInch;
  std::vector<std::string> widths;
  WhenShown([&](PortDialog& d) {
    widths.push_back(FieldText(d, 133));
    Click(d, 149);  // millimetres
    Click(d, 149);  // the unit in force: rewritten the same
    Click(d, 147);  // back to inches
    Click(d, kCancel);
  });
  QvRunDescribedDialog("Layout");
  EXPECT_EQ(gMeasType, kMeasInch) << "the unit chosen last stays, even after Cancel";
  EXPECT_EQ(labelBack.labelWidth, 720);

  // The values the fields hold when the dialog closes.
  gMeasType = kMeasInch;
  const ControlList out = ClosedLayout([](PortDialog& s) {
    Click(s, 149);
    Click(s, kCancel);
  });
  EXPECT_EQ(gMeasType, kMeasMm);
  auto text = [&out](int id) {
    const LayoutControl* c = ControlOf(out, id);
    return c ? c->text.GetStdString() : std::string();
  };
  auto value = [&out](int id) {
    const LayoutControl* c = ControlOf(out, id);
    return c ? c->value : -1;
  };
  EXPECT_EQ(widths, std::vector<std::string>{"1.000000"});
  EXPECT_EQ(text(133), "25.400000");
  EXPECT_EQ(text(123) + " " + text(116), "2 0") << "counts are not converted";
  EXPECT_EQ(value(147), 0);
  EXPECT_EQ(value(149), 1);
}

// A length of 64 digits in inches is 66 in millimetres: the unit change
// writes all of it, and back in inches it is the length typed.
TEST_F(LayoutDialogTest, AUnitChangeWritesALongLengthWhole) {
  const std::string typed(64, '9');
  const double length = std::strtod(typed.c_str(), nullptr);
  // The label width's text when the dialog closes, after typing the length
  // in inches and clicking the unit buttons.
  auto widthAfter = [&](std::vector<int> units) {
    SetSheet();
    gMeasType = kMeasInch;
    const ControlList out = ClosedLayout([&](PortDialog& s) {
      ReplaceField(s, 133, typed);
      for (int unit : units) Click(s, unit);
      Click(s, kCancel);
    });
    const LayoutControl* width = ControlOf(out, 133);
    return width ? std::strtod(width->text.GetStdString().c_str(), nullptr) : 0.0;
  };
  EXPECT_NEAR(widthAfter({149}) / (25.4 * length), 1, 1e-12);       // millimetres
  EXPECT_NEAR(widthAfter({149, 147}) / length, 1, 1e-12);           // and back to inches
}

// The fields answer the editing keys every text field answers: Ctrl-A
// selects the text, Home and End move the caret and select with Shift,
// Ctrl-X and Ctrl-V cut and paste. A paste goes in as if typed: a field of
// numbers takes what comes before a letter.
TEST_F(LayoutDialogTest, FieldsAnswerTheEditingKeys) {
  constexpr unsigned char kHome = 1, kEnd = 4, kLeft = 28;
  struct Key {
    unsigned char c;
    EventModifiers modifiers;
  };
  const Key all{'a', cmdKey}, cut{'x', cmdKey}, paste{'v', cmdKey};
  struct Case {
    const char* what;
    std::vector<Key> keys;
    const char* clipboard;  // null: as the keys leave it
    std::string text;       // the sheet width field's text at the end
  } cases[] = {
      {"Ctrl-A, typing", {all, {'7', 0}}, nullptr, "7"},
      {"Home and End", {all, {'1', 0}, {'0', 0}, {kHome, 0}, {'2', 0}, {kEnd, 0}, {'.', 0}, {'5', 0}}, nullptr,
       "210.5"},
      {"Shift-Home", {all, {'2', 0}, {'5', 0}, {kLeft, 0}, {kHome, shiftKey}, {'3', 0}}, nullptr, "35"},
      {"Shift-End", {all, {'2', 0}, {'5', 0}, {kHome, 0}, {kEnd, shiftKey}, {'4', 0}}, nullptr, "4"},
      {"Ctrl-X, Ctrl-V", {all, {'1', 0}, {'2', 0}, all, cut, {'4', 0}, paste}, nullptr, "412"},
      {"a letter pasted", {all, paste}, "8x9", "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSheet();
    gMeasType = kMeasMm;
    if (c.clipboard) {
      ZeroScrap();
      PutScrap(long(std::strlen(c.clipboard)), FOUR_CHAR_CODE("TEXT"), c.clipboard);
    }
    ControlList list;
    PortableViews::PortDialogInfo info;
    ASSERT_TRUE(QvLoadDescribedDialog(QvDialogFilePath().c_str(), "Layout", list, info));
    PortDialog d(list, info);
    WhenShown([&](PortDialog& shown) {
      for (const Key& k : c.keys) QvPostKey(k.c, 0, k.modifiers);
      Click(shown, kCancel);  // the fields' texts are kept all the same
    });
    d.DoModal();
    std::string text;
    for (const LayoutControl& described : d.GetControlList())
      if (described.id == 103) text = described.text.GetStdString();
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(LayoutDialogTest, NoUnitButtonIsOnFor812ths) {
  SetSheet();
  gMeasType = kMeas812;
  labelBack.labelWidth = 720;
  std::string width;
  int on = 0;
  WhenShown([&](PortDialog& d) {
    width = FieldText(d, 133);
    for (int id = 147; id <= 150; ++id) on += GetPlatformCheckOrRadioValue(Described(d, id).control);
    Click(d, kOK);
  });
  QvRunDescribedDialog("Layout");
  EXPECT_EQ(width, "812.000000");
  EXPECT_EQ(on, 0);
  EXPECT_EQ(labelBack.labelWidth, 720) << "OK converts back with the same unit";
}

TEST_F(LayoutDialogTest, AnEmptySheetOpensWithOneLabelAcrossAndDown) {
  gMeasType = kMeasMm;
  labelBack.across = 0;
  labelBack.down = 0;
  std::string counts;
  WhenShown([&](PortDialog& d) {
    counts = FieldText(d, 123) + " " + FieldText(d, 122);
    Click(d, kCancel);
  });
  QvRunDescribedDialog("Layout");
  EXPECT_EQ(counts, "1 1");
  EXPECT_EQ(labelBack.across, 0);
}

TEST_F(LayoutDialogTest, AFailedCheckKeepsTheDialogOpenWithItsMessage) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> fields;
    int message;
    int32_t across;  // stored when the second OK passes
  } cases[] = {
      {"both sizes 0: the width comes first", {{133, "0"}, {134, "0"}}, 35, 2},
      {"height 0", {{134, "0"}}, 36, 2},
      {"across 0", {{123, "0"}}, 37, 0},
      {"down 0", {{122, "0"}}, 38, 2},
      {"more than 1279 across", {{123, "1280"}}, 159, 1280},
      {"a length past the record", {{103, "99999999"}}, 159, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaptureMessages();
    SetSheet();
    labelBack.labelWidth = 0;  // no label layout: messages open a box
    gMeasType = kMeasMm;
    printsheet = 1;
    int shown = 0;
    WhenShown([&](PortDialog& d) {
      ++shown;
      ReplaceField(d, 133, "90");
      for (const auto& [id, text] : c.fields) ReplaceField(d, id, text);
      Click(d, kOK);  // refused: the dialog stays open
      Click(d, kCancel);
    });
    QvRunDescribedDialog("Layout");
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].number, c.message);
    EXPECT_EQ(labelBack.labelWidth, 0) << "nothing stored";
    EXPECT_EQ(printsheet, 0);
  }
  // Labels across 0 with an extra gutter after column 1 passes.
  SetSheet();
  WhenShown([&](PortDialog& d) {
    ReplaceField(d, 123, "0");
    ReplaceField(d, 116, "1.9");
    Click(d, kOK);
  });
  QvRunDescribedDialog("Layout");
  EXPECT_EQ(labelBack.across, 1280);
}

// OK without an edit stores the sheet it showed, in every unit and however
// often: the six decimals a length is shown with can fall short of it,
// which must not take 1/720 inch off at each OK.
TEST_F(LayoutDialogTest, OKWithoutAnEditKeepsEveryLengthInEveryUnit) {
  for (int unit : {kMeasInch, kMeasCm, kMeasMm, kMeasPoint, kMeas812}) {
    SCOPED_TRACE(unit);
    SetSheet();
    labelBack.down = QvPackCount(8, 355);  // an extra gutter 355/720 inch wide
    labelBack.across = QvPackCount(2, 1);
    labelBack.topMargin = 383;
    labelBack.hGap = 71;
    const LabelLayout before = labelBack;
    gMeasType = unit;
    WhenShown([&](PortDialog& d) { Click(d, kOK); });
    for (int round = 0; round < 3; ++round) QvRunDescribedDialog("Layout");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(std::memcmp(&labelBack, &before, sizeof before), 0)
        << "sheet " << labelBack.sheetWidth << " x " << labelBack.sheetHeight << ", label " << labelBack.labelWidth
        << " x " << labelBack.labelHeight << ", margins " << labelBack.leftMargin << ", " << labelBack.topMargin
        << ", gaps " << labelBack.hGap << ", " << labelBack.vGap << ", down " << labelBack.down;
  }
}

TEST_F(LayoutDialogTest, TheFieldsTakeOnlyANumberWithOneFullStop) {
  SetSheet();
  WhenShown([&](PortDialog& d) {
    ReplaceField(d, 133, "1a2.5.7-");
    Click(d, kOK);
  });
  QvRunDescribedDialog("Layout");
  EXPECT_EQ(QvBeepCount(), 3);
  EXPECT_EQ(labelBack.labelWidth, int32_t(12.57 * 720 / 25.4));
}

}  // namespace
