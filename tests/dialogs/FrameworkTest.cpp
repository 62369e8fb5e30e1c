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

namespace {

std::string ItemText(MenuHandle menu, short item) {
  Str255 text;
  GetMenuItemText(menu, item, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

std::vector<std::string> Items(MenuHandle menu) {
  std::vector<std::string> out;
  for (short i = 1; i <= CountMenuItems(menu); ++i) out.push_back(ItemText(menu, i));
  return out;
}

}  // namespace

// The platform side of menus and lists: a new menu (the apple's title), an
// item inserted at a position counted from 1, a pop-up's item at an index
// counted from 0, and the list of a list box: three items appended at the
// end come in order.
TEST_F(FrameworkTest, MenusAndListsOfThePlatform) {
  MenuHandle apple = CreateNewMenu(300, "APPLE");
  MenuHandle plain = CreateNewMenu(301, "Apple");
  ASSERT_NE(apple, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ((*apple)->menuTitle, std::string("\x14"));
  EXPECT_EQ((*plain)->menuTitle, "Apple");

  struct Insert {
    const char* text;
    int position;
    std::vector<std::string> after;
  } inserts[] = {
      {"b", 1, {"b"}},
      {"d", 2, {"b", "d"}},
      {"a", 1, {"a", "b", "d"}},
      {"c", 3, {"a", "b", "c", "d"}},
      {"e", 99, {"a", "b", "c", "d", "e"}},
      {"z", 0, {"z", "a", "b", "c", "d", "e"}},
  };
  for (const Insert& i : inserts) {
    InsertItemIntoMenu(plain, i.text, i.position);
    EXPECT_EQ(Items(plain), i.after) << i.text;
  }
  InsertItemIntoMenu(nullptr, "x", 1);
  DisposeMenu(apple);
  DisposeMenu(plain);

  const Rect bounds{50, 50, 350, 450};
  WindowPtr w = NewCWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x04Test"), true,
                           noGrowDocProc, kQvInFront, false, 0);
  ASSERT_NE(w, nullptr);
  PortControlRef popup = CreatePlatformControl(kLayoutPopupMenu, w, "Shape", Rect{10, 10, 30, 200}, 1, 0, false,
                                               136, "");
  ASSERT_NE(popup, nullptr);
  const int before = CountMenuControlItems(popup);
  ASSERT_GT(before, 1);
  AddMenuControlItem(popup, 1, "Added");
  PortString text;
  GetTextOfMenuControlItem(popup, 1, text);
  EXPECT_EQ(text, "Added") << "the new item is item 1 counted from 0";
  EXPECT_EQ(CountMenuControlItems(popup), before + 1);
  DeleteMenuControlItem(popup, 1);
  EXPECT_EQ(CountMenuControlItems(popup), before);

  const Rect listBounds{40, 10, 140, 210};
  ListHandle list = CreateListBoxControl(w, listBounds);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ((*list)->dataBounds.bottom, 0) << "no rows";
  EXPECT_EQ((*list)->dataBounds.right, 1) << "one column";
  EXPECT_NE((*list)->vScroll, nullptr);
  EXPECT_EQ((*list)->rView.right, listBounds.right - 16 - 1);
  EXPECT_EQ((*list)->rView.top, listBounds.top + 1);
  // Rows taken away: the scroll bar reaches only as far as the rows left;
  // a count of 0 takes every row.
  LAddRow(30, 0, list);
  const short most = GetControlMaximum((*list)->vScroll);
  ASSERT_GT(most, 10);
  LDelRow(10, 5, list);
  EXPECT_EQ((*list)->dataBounds.bottom, 20);
  EXPECT_EQ(GetControlMaximum((*list)->vScroll), most - 10);
  LDelRow(0, 99, list);
  EXPECT_EQ((*list)->dataBounds.bottom, 0);
  EXPECT_EQ(GetControlMaximum((*list)->vScroll), 0);
  LDispose(list);

  PortControlRef box = CreatePlatformControl(kLayoutListBox, w, "", Rect{150, 10, 250, 210}, 2, 0, false, 0, "");
  for (const char* t : {"one", "two", "three"}) AddListBoxItem(box, 9999, t);
  ASSERT_EQ(CountListBoxItems(box), 3);
  for (int row = 0; row < 3; ++row) {
    GetTextOfListBoxItem(box, row, text);
    static const char* const kRows[] = {"one", "two", "three"};
    EXPECT_EQ(text, kRows[row]) << row;
  }
  // A deleted row's place goes to the row after it, which is selected.
  AddListBoxItem(box, 9999, "four");
  struct Delete {
    int row;
    std::vector<std::string> after;
    int selected;
  } deletes[] = {
      {1, {"one", "three", "four"}, 1}, {7, {"one", "three", "four"}, 1}, {2, {"one", "three"}, 1},
      {0, {"three"}, 0},
  };
  for (const Delete& d : deletes) {
    DeleteListBoxItem(box, d.row);
    std::vector<std::string> rows;
    for (int row = 0; row < CountListBoxItems(box); ++row) {
      GetTextOfListBoxItem(box, row, text);
      rows.emplace_back(text.CStr());
    }
    EXPECT_EQ(rows, d.after) << d.row;
    EXPECT_EQ(GetListBoxSelection(box), d.selected) << d.row;
  }
  DisposePlatformControls(w);
  DisposeWindow(w);
}
