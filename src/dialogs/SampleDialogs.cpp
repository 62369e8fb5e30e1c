// Sample dialogs that show the framework's features: rows, columns and
// framed boxes of the automatic layout, the button row of the appearance,
// radio groups and check boxes, a control's text replaced between two runs,
// and fixed positions with control callbacks. Nothing in the program opens
// them; they change no shared record.
#include "dialogs/Dialogs.h"
#include "toolbox/Sound.h"

using namespace PortableViews;

// The adjacent literals join into one string of 217 characters, so 38 are left before the limit of
// 255 that the text itself names. DemoDialogOne swaps it in for the short text between its two
// runs.
const char* const kDemoLongText =
    "This is the same dialog, with a much greater amount of text in its static text, which the automatic layout "
    "wraps and makes room for. "
    "Static texts are limited to 255 characters, "
    "so a text this long still fits into one.";

namespace {

// A fill, OK (the default button) and Cancel, and under Aqua a second fill,
// so that the buttons sit at the right (classic) or in the middle (Aqua).
void AddButtonRow(ControlList& list, LayoutNode& row, short okId, short cancelId) {
  LayoutNode fill, ok, cancel;
  // InitControl also appends an entry to the list, which AddLeaf relies on, so the order of these
  // calls sets the order of the control list.
  InitControl(list, fill, "", kLayoutFill, 0, false, 0, 0, 0, "", 0, 0);
  InitControl(list, ok, "OK", kLayoutPushButton, okId, true, 0, 0, 0, "", 0, 0);
  InitControl(list, cancel, "Cancel", kLayoutPushButton, cancelId, false, 0, 0, 0, "", 0, 0);
  row.children.push_back(fill);
  row.children.push_back(ok);
  row.children.push_back(cancel);
  // The same fill node is pushed again, so three InitControl calls serve a row of four children
  // under Aqua.
  if (IsAquaAppearance()) row.children.push_back(fill);
}

void AddLeaf(ControlList& list, LayoutNode& box, const PortString& title, short kind, short id, short width,
             bool on = false, short aux = 0) {
  LayoutNode leaf;
  InitControl(list, leaf, title, kind, id, false, width, aux, 0, "", 0, 0);
  // list.back() is the entry InitControl has just appended; this line therefore has to stay behind
  // that call.
  if (on) list.back().value = 1;
  // The leaf is a local and is copied into the box, so it must be complete before this push.
  box.children.push_back(leaf);
}

// Takes the builder as a function pointer, so one body serves several samples. The control list
// and the dialog are locals: what the user enters is dropped on return.
void RunSample(void (*build)(ControlList&, PortDialogInfo&)) {
  ControlList list;
  PortDialogInfo info;
  build(list, info);
  PortDialog dialog(list, info);
  dialog.DoModal();
}

}  // namespace

// The static text must stay the first control added, because DemoDialogOne replaces its text
// through index 0 of the list.
void BuildDialog1(ControlList& list, PortDialogInfo& info) {
  LayoutNode root, buttons;
  addVerticalSectionBox(root);
  AddLeaf(list, root, "A short text.", kLayoutStaticText, 102, 200);
  AddLeaf(list, root, "Hello", kLayoutEditText, 103, 200);
  InitBox(buttons, true, false, "");
  AddButtonRow(list, buttons, 100, 101);
  root.children.push_back(buttons);
  InitInfo(info, "String Dialog", root, "", "", nullptr);
}

// Four boxes side by side: labels, fields, the radio group and the buttons. The labels take ids
// 100 and 107 because 101 to 105 belong to the radio buttons.
void BuildDialog22(ControlList& list, PortDialogInfo& info) {
  LayoutNode root, labels, fields, sizes, buttons;
  InitBox(root, true, false, "");
  addVerticalSectionBox(labels);
  AddLeaf(list, labels, "Choose Shirt Size", kLayoutStaticText, 100, 130);
  AddLeaf(list, labels, "Choose Shirt Size 2", kLayoutStaticText, 107, 130);
  addVerticalSectionBox(fields);
  AddLeaf(list, fields, "Untitled Project", kLayoutEditText, 7, 150);
  AddLeaf(list, fields, "Untitled Project2", kLayoutEditText, 8, 150);
  addSectionBox("Available Sizes:", sizes);
  const char* const names[] = {"S", "M", "L", "XL", "XXL"};
  // The ids run from 101 for S to 105 for XXL, and i == 0 makes S the one that starts switched on.
  for (short i = 0; i < 5; ++i) AddLeaf(list, sizes, names[i], kLayoutRadioButton, short(101 + i), 0, i == 0);
  addVerticalSectionBox(buttons);
  AddButtonRow(list, buttons, 200, 201);
  // The assignment copies the boxes, so each has to be filled before it.
  root.children = {labels, fields, sizes, buttons};
  InitInfo(info, "Shirt Size Selection", root, "", "", nullptr);
}

void BuildDialog3(ControlList& list, PortDialogInfo& info) {
  LayoutNode root, project, nameRow, shortRow, type, buttons, ok, cancel;
  addVerticalSectionBox(root);
  addSectionBox("Project Information", project);
  InitBox(nameRow, true, false, "");
  AddLeaf(list, nameRow, "Project Name", kLayoutStaticText, 4, 150);
  AddLeaf(list, nameRow, "Untitled Project", kLayoutEditText, 7, 150);
  InitBox(shortRow, true, false, "");
  AddLeaf(list, shortRow, "Short Name", kLayoutStaticText, 5, 150);
  AddLeaf(list, shortRow, "Project", kLayoutEditText, 8, 150);
  // This replaces whatever project holds, so it must come before the pushes of the radio group and
  // check boxes below, which would otherwise be lost.
  project.children = {nameRow, shortRow};
  addSectionBox("Application Type:", type);
  const char* const kinds[] = {"No Windows/No Docs", "Non Document",  "Single Document", "Multi Document",
                               "Multi Document (Old MDI Style)", "Fullscreen"};
  for (short i = 0; i < 6; ++i) AddLeaf(list, type, kinds[i], kLayoutRadioButton, short(20 + i), 0, i == 0);
  // The group is pushed only after its six radio buttons, ids 20 to 25, are in it; a button added
  // to type later would not reach project.
  project.children.push_back(type);
  AddLeaf(list, project, "Use OpenGL", kLayoutCheckBox, 14, 0, true);
  AddLeaf(list, project, "Use QuickTime", kLayoutCheckBox, 15, 0);
  AddLeaf(list, project, "Create Folder", kLayoutCheckBox, 6, 0, true);
  InitBox(buttons, true, false, "");
  InitControl(list, ok, "OK", kLayoutPushButton, 200, true, 0, 0, 0, "", 0, 0);
  InitControl(list, cancel, "Cancel", kLayoutPopupMenu, 201, false, 0, 157, 0, "", 0, 0);
  buttons.children = {ok, cancel};
  root.children = {project, buttons};
  InitInfo(info, "Create New Project", root, "", "", nullptr);
}

// The same choice as in BuildDialog22 without the edit fields, stacked in one column, with the
// frame and its title given straight to InitBox.
void BuildDialogs(ControlList& list, PortDialogInfo& info) {
  LayoutNode root, sizes, buttons;
  addVerticalSectionBox(root);
  AddLeaf(list, root, "Choose Shirt Size", kLayoutStaticText, 100, 200);
  InitBox(sizes, true, true, "Available Sizes:");
  const char* const names[] = {"S", "M", "L", "XL", "XXL"};
  for (short i = 0; i < 5; ++i) AddLeaf(list, sizes, names[i], kLayoutRadioButton, short(101 + i), 0, i == 0);
  root.children.push_back(sizes);
  InitBox(buttons, true, false, "");
  AddButtonRow(list, buttons, 200, 201);
  root.children.push_back(buttons);
  InitInfo(info, "Shirt Size Selection", root, "", "", nullptr);
}

// Each control brings its own left, top, width and height here. Rows start 30 apart and are 25
// high, leaving gaps of 5; Cancel starts at 120, 10 beyond the right edge of OK at 10 + 100.
void BuildDialog12(ControlList& list, PortDialogInfo& info) {
  LayoutNode root, text, field, popup, ok, cancel;
  InitBox222(root, false, true, "", 100, 20, 250, 400, 8);
  makeWindowControl(list, text, "A short text.", kLayoutStaticText, 102, false, 0, 0, "", 0, 0, 10, 10, 200, 25,
                    nullptr, nullptr, "", "");
  // keyfunc goes into the second callback place, while the popup and OK pass buttonfunc in the
  // first.
  makeWindowControl(list, field, "Hello", kLayoutEditText, 103, false, 0, 0, "", 0, 0, 10, 40, 200, 25, nullptr,
                    keyfunc, "", "");
  makeWindowControl(list, popup, "Popup", kLayoutPopupMenu, 104, false, 157, 0, "", 0, 1, 10, 70, 200, 25,
                    buttonfunc, nullptr, "", "");
  makeWindowControl(list, ok, "OK", kLayoutPushButton, 100, true, 0, 0, "", 0, 0, 10, 100, 100, 25, buttonfunc,
                    nullptr, "", "");
  makeWindowControl(list, cancel, "Cancel", kLayoutPushButton, 101, false, 0, 0, "", 0, 0, 120, 100, 100, 25, nullptr,
                    nullptr, "", "");
  root.children = {text, field, popup, ok, cancel};
  InitInfo2(info, "String Dialog", root, "", "", nullptr);
}

// Beeps before and after reading the selected item, so the callback can be heard; the item text is
// a local and is dropped.
int buttonfunc(PortControlRef control, int) {
  SysBeep(6);
  PortString item;
  GetTextOfMenuControlItem(control, GetMenuControlSelection(control), item);
  SysBeep(6);
  return 0;
}

int keyfunc(PortControlRef control, int, char) {
  PortString text;
  GetEditTextLen(control, text);
  GetEditTextText(control, text);
  SysBeep(6);
  return 0;
}

void DemoDialogOne() {
  ControlList list;
  PortDialogInfo info;
  BuildDialog1(list, info);
  PortDialog dialog(list, info);
  dialog.DoModal();
  // The edits below go to a local list and take effect only through SetControlList.
  ControlList changed = dialog.GetControlList();
  // Index 0 is the static text, the first control BuildDialog1 adds. Both its title and its text
  // are replaced.
  changed[0].title = kDemoLongText;
  changed[0].text = kDemoLongText;
  // The layout measures the text again at the second run.
  dialog.SetControlList(changed);
  dialog.DoModal();
}

void DemoDialogTwo() { RunSample(BuildDialog2); }

void DemoDialogThree() { RunSample(BuildDialog3); }

void DemoDialogs() {
  DemoDialogOne();
  DemoDialogTwo();
  DemoDialogThree();
}

void DemoDialogOne2() {
  ControlList list;
  PortDialogInfo info;
  BuildDialog12(list, info);
  PortDialog dialog(list, info);
  dialog.DoModal();
  // The second run uses the same dialog object, with no rebuild and no change to the controls in
  // between.
  dialog.DoModal();
}
