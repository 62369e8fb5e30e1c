// The modal dialog under posted events: radio groups, check boxes, the
// one-shot keepOpen, a refused validation, the values written back on
// closing (Cancel included), pop-up choices, and the key filters of edit
// texts with the default button that follows the required fields.
#include "dialogs/DialogKit.h"

using namespace qvtest;
using namespace PortableViews;

namespace {

class FrameworkTest : public DialogTest {};

enum : short { kOK = 100, kCancel = 101 };

// A column of the given controls over an OK (default) and a Cancel button.
struct Form {
  ControlList list;
  LayoutNode column;
  Form() { addVerticalSectionBox(column); }
  LayoutControl& Add(short kind, short id, const char* title, short width = 0) {
    LayoutNode leaf;
    InitControl(list, leaf, title, kind, id, false, width, 0, 0, "", 0, 0);
    column.children.push_back(leaf);
    return list.back();
  }
  LayoutControl& Field(short id, const char* text, short maxLength, const char* allowed, short minLength,
                       short required) {
    LayoutNode leaf;
    InitControl(list, leaf, text, kLayoutEditText, id, false, 150, 0, maxLength, allowed, minLength, required);
    column.children.push_back(leaf);
    return list.back();
  }
  PortDialogInfo Info() {
    LayoutNode row, ok, cancel;
    InitBox(row, true, false, "");
    InitControl(list, ok, "OK", kLayoutPushButton, kOK, true, 0, 0, 0, "", 0, 0);
    InitControl(list, cancel, "Cancel", kLayoutPushButton, kCancel, false, 0, 0, 0, "", 0, 0);
    list.back().isCancel = true;
    row.children = {ok, cancel};
    LayoutNode root = column;
    root.children.push_back(row);
    PortDialogInfo info;
    InitInfo(info, "Test", root, "", "", nullptr);
    return info;
  }
};

const LayoutControl& ById(const ControlList& list, int id) {
  for (const LayoutControl& c : list)
    if (c.id == id) return c;
  static LayoutControl none;
  return none;
}

TEST_F(FrameworkTest, RadioGroupsCheckBoxesAndTheValuesWrittenBack) {
  Form f;
  for (short id = 1; id <= 3; ++id) f.Add(kLayoutRadioButton, id, "radio").radioGroup = 1;
  f.Add(kLayoutRadioButton, 4, "other group").radioGroup = 2;
  f.list.back().value = 1;
  f.Add(kLayoutCheckBox, 5, "check").value = 1;
  f.Add(kLayoutCheckBox, 6, "check 2");
  f.Field(7, "typed", 0, "", 0, 0);
  PortDialog d(f.list, f.Info());
  WhenShown([](PortDialog& s) {
    EXPECT_EQ(GetPlatformCheckOrRadioValue(Described(s, 5).control), 1) << "a check box described on starts on";
    Click(s, 1);
    Click(s, 3);
    Click(s, 5);
    Click(s, 6);
    Type(" more");  // the first field has the focus
    Click(s, kCancel);
  });
  EXPECT_EQ(d.DoModal(), kCancel);
  const ControlList& out = d.GetControlList();
  EXPECT_EQ(ById(out, 1).value, 0);
  EXPECT_EQ(ById(out, 3).value, 1);
  EXPECT_EQ(ById(out, 4).value, 1) << "another group is left alone";
  EXPECT_EQ(ById(out, 5).value, 0);
  EXPECT_EQ(ById(out, 6).value, 1);
  EXPECT_EQ(ById(out, 7).text, "typed more") << "Cancel still writes the values back";
  EXPECT_EQ(QvFailureCount(), 0);
}

struct Refusing : PortDialog {
  using PortDialog::PortDialog;
  int refusals = 2;
  int lastChances = 0;
  bool ValidData() override { return refusals-- <= 0; }
  void LastChance(int16_t) override { ++lastChances; }
};

TEST_F(FrameworkTest, KeepOpenAndARefusedValidationNeedFurtherClicks) {
  Form f;
  f.Field(7, "x", 0, "", 0, 0);
  PortDialogInfo info = f.Info();
  f.list[1].keepOpen = true;  // OK
  Refusing d(f.list, info);
  int clicks = 0;
  WhenShown([&](PortDialog& s) {
    for (clicks = 0; clicks < 4; ++clicks) Click(s, kOK);
  });
  EXPECT_EQ(d.DoModal(), kOK);
  EXPECT_EQ(d.lastChances, 1);
  EXPECT_EQ(d.refusals, -1) << "one click cleared keepOpen, two were refused, the fourth closed";
  EXPECT_EQ(QvFailureCount(), 0);
}

TEST_F(FrameworkTest, APopupChoiceGivesItsIndexAndText) {
  Form f;
  f.Add(kLayoutPopupMenu, 9, "", 150).aux = 157;
  PortDialog d(f.list, f.Info());
  WhenShown([](PortDialog& s) {
    ChoosePopupItem(s, 9, 3);
    Click(s, kOK);
  });
  d.DoModal();
  const LayoutControl& p = ById(d.GetControlList(), 9);
  EXPECT_EQ(p.value, 2);
  EXPECT_EQ(p.text, "1 - Cash value of the total purchase");
}

TEST_F(FrameworkTest, KeyFiltersRefuseWithABeep) {
  Form f;
  f.Field(1, "abcd", 4, "", 0, 0);
  f.Field(2, "", 0, "0123456789", 0, 0);
  f.Field(3, "", 0, "", 0, 0).keyFunc = [](PortControlRef, int32_t, char c) -> int32_t { return c != 'x'; };
  PortDialog d(f.list, f.Info());
  WhenShown([](PortDialog& s) {
    ClearField(s, 1);  // the caret goes to the end, then 40 backspaces
    Type("wxyz5");       // the fifth character does not fit
    QvPostKey(28, 0, 0);  // arrows and tab pass
    QvPostKey(9, 0, 0);
    Type("1a2");
    QvPostKey(9, 0, 0);
    Type("axb");
    Click(s, kOK);
  });
  d.DoModal();
  const ControlList& out = d.GetControlList();
  EXPECT_EQ(ById(out, 1).text, "wxyz");
  EXPECT_EQ(ById(out, 2).text, "12");
  EXPECT_EQ(ById(out, 3).text, "ab");
  EXPECT_EQ(QvBeepCount(), 3);
}

TEST_F(FrameworkTest, TheDefaultButtonWaitsForTheRequiredFields) {
  Form f;
  f.Field(1, "", 6, "", 6, 1);
  f.Add(kLayoutPopupMenu, 2, "", 150).aux = 157;
  f.list.back().required = 1;
  f.Field(3, "", 0, "", 0, 0);
  const PortDialogInfo info = f.Info();
  PortDialog d(f.list, info);
  std::vector<bool> enabled;
  auto note = [&](PortDialog& s) { enabled.push_back(IsPlatformControlEnabled(Described(s, kOK).control)); };
  WhenShown([&](PortDialog& s) {
    note(s);  // enabled when the dialog opens
    Type("12345");
  });
  // The filter runs on each key; look at the button between the keys by
  // running the loop in steps: here the whole sequence, then the result.
  d.DoModal();
  // Nobody pressed anything after the keys: the default was disabled, so
  // the dialog closed as cancelled.
  EXPECT_EQ(enabled, std::vector<bool>{true});
  EXPECT_EQ(QvFailureCount(), 1);

  // With the pop-up chosen, the sixth character enables the button and a
  // deletion disables it again.
  QvResetFailures();
  PortDialog e(f.list, info);
  WhenShown([&](PortDialog& s) {
    ChoosePopupItem(s, 2, 2);
    Click(s, 1);
    Type("123456");
    QvPostKey(8, 0, 0);
    Click(s, kOK);  // disabled: no effect
    Type("7");
    Click(s, kOK);
  });
  EXPECT_EQ(e.DoModal(), kOK);
  EXPECT_EQ(ById(e.GetControlList(), 1).text, "123457");
  EXPECT_EQ(QvFailureCount(), 0);
}

TEST_F(FrameworkTest, ADialogCentresOnTheScreenAndRunsAgainFromItsDescriptions) {
  ControlList list;
  PortDialogInfo info;
  BuildDialog12(list, info);
  PortDialog d(list, info);
  std::vector<Rect> windows, fields;
  WhenShown([&](PortDialog& s) {
    windows.push_back(QvContentRect(s.GetWindow()));
    fields.push_back(Described(s, 103).bounds);
    Click(s, 101);
  });
  d.DoModal();
  d.DoModal();
  const Rect desk = QvDesktopBounds();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].left, desk.left + (desk.right - desk.left - 1000) / 2);
  EXPECT_EQ(windows[0].top, desk.top + (desk.bottom - desk.top - 600) / 2);
  EXPECT_EQ(fields[0].left, 110);
  EXPECT_EQ(fields[0].top, 72);
  EXPECT_TRUE(EqualRect(&fields[0], &fields[1])) << "the second run lays out the same";
}

}  // namespace
