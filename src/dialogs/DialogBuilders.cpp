// The functions that describe dialogs in code: controls with their leaves,
// boxes, rows of a label and a field, and the dialog record; for automatic
// layout (the coupon form, the samples) and for fixed positions (the loader
// of the description file, one sample).
#include "dialogs/Dialogs.h"

using namespace PortableViews;

namespace {

// Fills the records a dialog is made of: a flat list of controls and a tree of layout nodes that
// refer to them. A control is appended to the list and its leaf keeps the id in kind; boxes and
// spacers have a layout constant there and no list entry. The row helpers count up the caller's
// ids, so the order of calls fixes both ids and list positions. InitControl, InitBox and InitInfo
// leave places at zero for automatic layout, while makeWindowControl, InitBox222 and InitInfo2
// work with fixed measures.
constexpr short kRowLabelWidth = 200;
constexpr short kRowFieldWidth = 150;

void ZeroPlace(LayoutNode& node) {
  node.x = node.y = 0;
  node.width = node.height = 0;
}

}  // namespace

void InitControl(ControlList& list, LayoutNode& node, PortString title, short kind, short id, bool isDefault,
                 short width, short aux, short maxLength, PortString allowed, short minLength, short required) {
  ZeroPlace(node);
  // These leaves have no control behind them, so nothing is listed and the other arguments are
  // ignored.
  if (kind == kLayoutFill || kind == kLayoutEmpty) {
    node.kind = kind;
    return;
  }
  LayoutControl c;
  c.kind = kind;
  c.id = id;
  c.title = title;
  // The title doubles as the starting text, which is how the initial value from the row helpers
  // gets into an edit field.
  c.text = title;
  c.isDefault = isDefault;
  c.value = isDefault ? 1 : 0;
  c.bounds = Rect{0, 0, 0, 0};
  // A width of 0 leaves the width open. Otherwise bounds.right alone holds it, since the left edge
  // is 0.
  c.fixedWidth = width != 0;
  if (width != 0) c.bounds.right = width;
  c.aux = aux;
  c.radioGroup = 1;
  c.closesDialog = kind == kLayoutPushButton;
  c.maxLength = maxLength;
  c.allowedChars = allowed;
  c.minLength = minLength;
  c.required = required;
  list.push_back(c);
  // The field holds either an id or a layout constant, so an id must not equal one of those
  // constants.
  node.kind = id;
}

// The children are left as they are, so a node that is used again keeps its old ones.
void InitBox(LayoutNode& node, bool horizontal, bool framed, PortString title) {
  node.kind = horizontal ? kLayoutHorizontalBox : kLayoutVerticalBox;
  node.framed = framed;
  node.title = title;
  ZeroPlace(node);
}

void InitInfo(PortDialogInfo& info, const PortString& title, const LayoutNode& root, const PortString& completeText,
              const PortString& incompleteText, DialogHook hook) {
  info.title = title;
  info.width = info.height = 0;
  info.root = root;
  info.autoLayout = true;
  info.completeText = completeText;
  info.incompleteText = incompleteText;
  info.hook = hook;
}

void addVerticalSectionBox(LayoutNode& node) { InitBox(node, false, false, ""); }

void addSectionBox(PortString title, LayoutNode& node) { InitBox(node, false, true, title); }

void addTextFieldToBox(ControlList& list, PortString label, PortString initial, short& labelId, short& fieldId,
                       LayoutNode& box, short maxLength, PortString allowed, short minLength, short required,
                       short disabled) {
  LayoutNode row, labelLeaf, fieldLeaf;
  InitBox(row, true, false, "");
  // The label must go in before the field: the coupon form looks for a field's label one entry
  // ahead of it. The label itself is not marked as required.
  InitControl(list, labelLeaf, label, kLayoutStaticText, labelId++, false, kRowLabelWidth, 0, maxLength, allowed,
              minLength, 0);
  // For an edit field aux carries the disabled mark, and only the value 1 sets it.
  InitControl(list, fieldLeaf, initial, kLayoutEditText, fieldId++, false, kRowFieldWidth, disabled == 1 ? 1 : 0,
              maxLength, allowed, minLength, required);
  row.children.push_back(labelLeaf);
  row.children.push_back(fieldLeaf);
  box.children.push_back(row);
}

void addPopupFieldToBox(ControlList& list, PortString label, PortString initial, short& labelId, short& fieldId,
                        LayoutNode& box, int menuId, short required) {
  LayoutNode row, labelLeaf, fieldLeaf;
  InitBox(row, true, false, "");
  InitControl(list, labelLeaf, label, kLayoutStaticText, labelId++, false, kRowLabelWidth, 0, 0, "", 0, 0);
  // For a pop-up aux carries the menu id, which has to fit in a short.
  InitControl(list, fieldLeaf, initial, kLayoutPopupMenu, fieldId++, false, kRowFieldWidth, short(menuId), 0, "", 0,
              required);
  row.children.push_back(labelLeaf);
  row.children.push_back(fieldLeaf);
  box.children.push_back(row);
}

// The text takes a list entry and a label id like any other control, so it shifts the positions of
// those added later.
void addComment(ControlList& list, PortString text, short& labelId, LayoutNode& box, short width) {
  LayoutNode leaf;
  InitControl(list, leaf, text, kLayoutStaticText, labelId++, false, width, 0, 0, "", 0, 0);
  box.children.push_back(leaf);
}

void makeWindowControl(ControlList& list, LayoutNode& node, PortString title, short kind, short id, bool isDefault,
                       short aux, short maxLength, PortString allowed, short minLength, short required, short x,
                       short y, short width, short height, ButtonFunc buttonFunc, KeyFunc keyFunc,
                       PortString buttonFuncName, PortString keyFuncName) {
  if (kind != kLayoutFill && kind != kLayoutEmpty) {
    LayoutControl c;
    c.kind = kind;
    c.id = id;
    c.title = title;
    c.text = title;
    // Rect takes top, left, bottom, right: x 10, y 20, width 100 and height 15 give {20, 10, 35,
    // 110}.
    c.bounds = Rect{y, x, short(y + height), short(x + width)};
    c.fixedWidth = c.fixedHeight = true;
    c.radioGroup = 1;
    c.isDefault = isDefault;
    c.value = isDefault ? 1 : 0;
    c.closesDialog = kind == kLayoutPushButton;
    c.aux = aux;
    c.maxLength = maxLength;
    c.allowedChars = allowed;
    c.minLength = minLength;
    c.required = required;
    c.buttonFunc = buttonFunc;
    c.keyFunc = keyFunc;
    c.buttonFuncName = buttonFuncName;
    c.keyFuncName = keyFuncName;
    // The control has to be the last entry on return, because the file loader then sets isCancel
    // on list.back().
    list.push_back(c);
    node.kind = id;
  } else {
    node.kind = kind;
  }
  // Fill and empty leaves get their place here too, unlike in InitControl.
  node.x = x;
  node.y = y;
  node.width = uint16_t(width);
  node.height = uint16_t(height);
}

// The unnamed direction argument is ignored: the kind is the horizontal box either way, and the
// place comes from the caller.
void InitBox222(LayoutNode& node, bool, bool framed, PortString title, short x, short y, short width, short height,
                short panelId) {
  node.kind = kLayoutHorizontalBox;
  node.framed = framed;
  node.title = title;
  node.x = x;
  node.y = y;
  node.width = uint16_t(width);
  node.height = uint16_t(height);
  node.panelId = panelId;
}

void InitInfo2(PortDialogInfo& info, const PortString& title, const LayoutNode& root, const PortString& completeText,
               const PortString& incompleteText, DialogHook hook) {
  info.title = title;
  // Without automatic layout the size has to be given, and here it is the same for each dialog.
  info.width = 1000;
  info.height = 600;
  info.root = root;
  info.autoLayout = false;
  info.completeText = completeText;
  info.incompleteText = incompleteText;
  info.hook = hook;
}

// With duplicate ids the first control in the list wins; an id that is not in the list gives null.
PortControlRef GetControlFromID(ControlList& list, int id) {
  for (const LayoutControl& c : list)
    if (c.id == id) return c.control;
  return nullptr;
}
