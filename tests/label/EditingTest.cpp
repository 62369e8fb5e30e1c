// Editing commands: ordering, centring, deleting, duplicating, the item
// clipboard, and the undo that gives back the document before each command
// (a second undo redoes it).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "common/Messages.h"
#include "label/Editing.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "toolbox/Scrap.h"

namespace {

using Bytes = std::vector<uint8_t>;

LabelItem* Item(int n) { return QvLabelItem(labelParts[n]); }

// Appends an item named by a letter (kept in its data) at r.
int Add(int kind, char name, Rect r = {10, 10, 30, 40}) {
  EXPECT_EQ(addLabelItem(), 0);
  const int n = labelBack.topItem;
  Item(n)->iteTyp = int16_t(kind);
  Item(n)->itRect = r;
  Item(n)->chMainCode[0] = name;
  Item(n)->chMainCode[1] = 0;
  if (kind == kItemText) {
    Handle text = NewHandleClear(6);
    std::memcpy(*text, "text", 4);
    *(*text + 4) = name;
    Item(n)->externalH = QvRefOfHandle(text);
  }
  return n;
}

// The clipboard's entry of a type; "<none>" when it has none.
std::string ScrapEntry(ResType type) {
  Handle h = NewHandle(0);
  long offset = 0;
  const long n = GetScrap(h, type, &offset);
  std::string bytes = n < 0 ? "<none>" : std::string(*h ? *h : "", size_t(n));
  DisposeHandle(h);
  return bytes;
}

std::string Order() {
  std::string order;
  for (int n = 0; n <= labelBack.topItem; ++n) order += Item(n)->chMainCode[0];
  return order;
}

void Select(const std::string& names) {
  for (int n = 0; n <= labelBack.topItem; ++n)
    Item(n)->selected = names.find(Item(n)->chMainCode[0]) != std::string::npos;
}

class Editing : public testing::Test {
 protected:
  void SetUp() override {
    qvtest::CaptureMessages();
    initLabelItems();
    labelBack.labelWidth = 3600;  // 360 x 200 points
    labelBack.labelHeight = 2000;
  }
};

TEST_F(Editing, FrontAndBackKeepTheOrderOfTheSelection) {
  Add(kItemRect, 'P');
  Add(kItemText, 'Q');
  Add(kItemOval, 'R');
  Select("PR");
  doCmdKeyDisp('f');
  EXPECT_EQ(Order(), "QPR");
  doCmdKeyDisp('F');
  EXPECT_EQ(Order(), "QPR");
  doCmdKeyDisp('b');
  EXPECT_EQ(Order(), "PRQ");

  killLabelItems();
  Add(kItemBackground, 'G');
  Add(kItemRect, 'P');
  Add(kItemText, 'Q');
  Add(kItemOval, 'R');
  Select("GPR");
  doCmdKeyDisp('B');
  EXPECT_EQ(Order(), "GPRQ");
  Select("Q");
  doCmdKeyDisp('B');
  EXPECT_EQ(Order(), "GQPR");
}

TEST_F(Editing, SelectAllOrNone) {
  Add(kItemRect, 'P', {10, 20, 30, 40});
  Add(kItemRect, 'Q', {50, 5, 60, 25});
  Select("P");
  doCmdKeyDisp('a');
  EXPECT_TRUE(Item(0)->selected && Item(1)->selected);
  EXPECT_EQ(gSelRect.top, 10);
  EXPECT_EQ(gSelRect.left, 5);
  EXPECT_EQ(gSelRect.bottom, 60);
  EXPECT_EQ(gSelRect.right, 40);
  EXPECT_EQ(selected, 1);
  doCmdKeyDisp('A');
  EXPECT_FALSE(Item(0)->selected || Item(1)->selected);
}

TEST_F(Editing, CentringOnTheLabel) {
  struct Case {
    int mode;
    Rect r, expected;
  };
  const Case cases[] = {
      {1, {10, 0, 30, 100}, {10, 130, 30, 230}},
      {1, {10, 0, 30, 361}, {10, -1, 30, 360}},  // wider than the label: rounds down
      {2, {0, 10, 50, 20}, {75, 10, 125, 20}},
      {3, {0, 0, 50, 100}, {75, 130, 125, 230}},
      {4, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    killLabelItems();
    Add(kItemRect, 'P', c.r);
    Add(kItemRect, 'Q', c.r);
    Select("P");
    alignSelectedItems(c.mode);
    const Rect& got = Item(0)->itRect;
    EXPECT_EQ(std::vector<int>({got.top, got.left, got.bottom, got.right}),
              std::vector<int>({c.expected.top, c.expected.left, c.expected.bottom, c.expected.right}))
        << "mode " << c.mode;
    EXPECT_EQ(Item(1)->itRect.left, c.r.left);  // not selected: not moved
  }
}

TEST_F(Editing, DeleteDuplicateAndClipboard) {
  Add(kItemRect, 'P');
  Add(kItemText, 'Q');
  Add(kItemOval, 'R');
  deleteLabelItem(0);
  EXPECT_EQ(Order(), "QR");
  EXPECT_EQ(labelBack.topItem, 1);

  Select("QR");
  doCmdKeyDisp('d');
  EXPECT_EQ(Order(), "QRQR");
  EXPECT_EQ(Item(2)->itRect.left, Item(0)->itRect.left);
  EXPECT_FALSE(Item(0)->selected || Item(1)->selected);
  EXPECT_TRUE(Item(2)->selected && Item(3)->selected);
  // Each copy has its own text: deleting the original leaves the copy's.
  Handle copyText = QvHandleOfRef(Item(2)->externalH);
  ASSERT_NE(copyText, nullptr);
  EXPECT_NE(copyText, QvHandleOfRef(Item(0)->externalH));
  deleteLabelItem(0);
  EXPECT_STREQ(*QvHandleOfRef(Item(1)->externalH), "textQ");

  // X with nothing selected empties the clipboard and deletes nothing.
  Select("Q");
  doCmdKeyDisp('c');
  EXPECT_EQ(labelBackClip.topItem, 0);
  Select("");
  doCmdKeyDisp('x');
  EXPECT_EQ(labelBackClip.topItem, -1);
  EXPECT_EQ(Order(), "RQR");
  Select("R");
  doCmdKeyDisp('X');
  EXPECT_EQ(Order(), "Q");
  EXPECT_EQ(labelBackClip.topItem, 1);
  doCmdKeyDisp('v');  // the cut items come back
  EXPECT_EQ(Order(), "QRR");
}

// Paste puts copies of the item clipboard's items in front, selected, where
// they were copied from; over the items they were copied from (or an
// earlier paste) a step further right and down, so that each shows. Each
// copy owns its text and name tag: the clipboard's next copy, the label
// that goes and the item deleted leave the others whole. The clipboard
// outlives the label, so that a cut item goes into the next one.
TEST_F(Editing, PasteBringsCopiedAndCutItemsBackIntoThisLabelOrTheNext) {
  Add(kItemRect, 'P', {10, 10, 30, 40});
  Add(kItemText, 'Q', {20, 20, 40, 80});
  Item(1)->tagH = QvRefOfHandle(NewHandleClear(4));
  Select("Q");
  doCmdKeyDisp('c');
  auto rectOf = [](int n) {
    const Rect& r = Item(n)->itRect;
    return std::vector<int>({r.top, r.left, r.bottom, r.right});
  };
  // Over the original: one step on; again: two steps on.
  for (const int step : {10, 20}) {
    doCmdKeyDisp('v');
    const int pasted = labelBack.topItem;
    EXPECT_EQ(Item(pasted)->chMainCode[0], 'Q');
    EXPECT_EQ(rectOf(pasted), std::vector<int>({20 + step, 20 + step, 40 + step, 80 + step}));
    for (int n = 0; n < pasted; ++n) EXPECT_FALSE(Item(n)->selected) << n;
    EXPECT_TRUE(Item(pasted)->selected);
  }
  EXPECT_EQ(Order(), "PQQQ");
  Handle copyText = QvHandleOfRef(Item(3)->externalH);
  ASSERT_NE(copyText, nullptr);
  EXPECT_NE(copyText, QvHandleOfRef(Item(2)->externalH));
  EXPECT_NE(Item(3)->tagH, Item(2)->tagH);
  EXPECT_NE(Item(3)->tagH, 0u);

  // Cut, and the label goes: the next label takes the item at its place.
  Select("P");
  doCmdKeyDisp('x');
  EXPECT_EQ(Order(), "QQQ");
  killLabelItems();
  labelBack.labelWidth = 3600;
  doCmdKeyDisp('v');
  ASSERT_EQ(Order(), "P");
  EXPECT_EQ(rectOf(0), std::vector<int>({10, 10, 30, 40}));

  // A text copied, the clipboard then given another item: the pasted text
  // is its own.
  Add(kItemText, 'T', {50, 50, 70, 90});
  Select("T");
  doCmdKeyDisp('c');
  deleteLabelItem(1);
  doCmdKeyDisp('v');
  Select("P");
  doCmdKeyDisp('c');
  ASSERT_EQ(Order(), "PT");
  EXPECT_STREQ(*QvHandleOfRef(Item(1)->externalH), "textT");

  // Without a label nothing is pasted, and an empty clipboard pastes nothing.
  labelBack.labelWidth = 0;
  doCmdKeyDisp('v');
  EXPECT_EQ(Order(), "PT");
  labelBack.labelWidth = 3600;
  Select("");
  doCmdKeyDisp('c');
  doCmdKeyDisp('v');
  EXPECT_EQ(Order(), "PT");
}

// A pasted background takes index 0, in place of the label's own; a paste
// beyond the 100 items stops at the last with message 31; a paste that
// would leave the canvas stays over the item it copies.
TEST_F(Editing, PasteKeepsOneBackgroundAndTheLabelsBounds) {
  Add(kItemBackground, 'G', {0, 0, 200, 360});
  Add(kItemRect, 'P');
  Select("G");
  doCmdKeyDisp('c');
  Item(0)->chMainCode[0] = 'H';
  doCmdKeyDisp('v');
  EXPECT_EQ(Order(), "GP");
  EXPECT_EQ(Item(0)->itRect.right, 360) << "a background is not moved";
  killLabelItems();
  labelBack.labelWidth = 3600;
  Add(kItemRect, 'P');
  doCmdKeyDisp('v');
  EXPECT_EQ(Order(), "GP");

  killLabelItems();
  labelBack.labelWidth = 3600;
  Add(kItemRect, 'E', {kItemCoordLimit - 5, 0, kItemCoordLimit, 10});
  Select("E");
  doCmdKeyDisp('c');
  doCmdKeyDisp('v');
  EXPECT_EQ(Item(1)->itRect.bottom, kItemCoordLimit);

  while (labelBack.topItem < kMaxLabelItems - 2) Add(kItemRect, 'R');
  Select("ER");
  doCmdKeyDisp('c');
  EXPECT_EQ(labelBackClip.topItem, kMaxLabelItems - 2);
  doCmdKeyDisp('v');
  EXPECT_EQ(labelBack.topItem, kMaxLabelItems - 1);
  EXPECT_STREQ(gerrorstr, "A label holds at most 100 items; no more can be added.");
}

// The clipboard form of one item: its record with the block references
// zeroed, and its attachment beside it; cutting removes the item, pasting
// appends a default one.
TEST_F(Editing, CopyCutAndPasteOfOneItemThroughTheClipboard) {
  Add(kItemRect, 'P');
  Add(kItemText, 'Q', {20, 20, 40, 80});
  Item(1)->tagH = QvRefOfHandle(NewHandleClear(4));
  CopyLabelItem(1);
  const std::string record = ScrapEntry(FOUR_CHAR_CODE("LABL"));
  ASSERT_EQ(record.size(), 2144u);
  LabelItem expected = *Item(1);
  expected.externalH = expected.tagH = expected.spareH1 = expected.spareH2 = expected.spareH3 = 0;
  EXPECT_EQ(record, std::string(reinterpret_cast<const char*>(&expected), sizeof expected));
  EXPECT_EQ(ScrapEntry(FOUR_CHAR_CODE("EXTR")), std::string("textQ\0", 6));

  // An item without an attachment replaces both: no text stays behind.
  CopyLabelItem(0);
  EXPECT_EQ(ScrapEntry(FOUR_CHAR_CODE("LABL")).substr(0, 2), std::string(reinterpret_cast<const char*>(&Item(0)->iteTyp), 2));
  EXPECT_EQ(ScrapEntry(FOUR_CHAR_CODE("EXTR")), "<none>");

  CutLabelItem(1);
  EXPECT_EQ(Order(), "P");
  EXPECT_EQ(ScrapEntry(FOUR_CHAR_CODE("EXTR")), std::string("textQ\0", 6));
  CutLabelItem(5);  // an empty slot: nothing
  EXPECT_EQ(Order(), "P");
  EXPECT_EQ(ScrapEntry(FOUR_CHAR_CODE("EXTR")), std::string("textQ\0", 6));

  // Pasting appends a default item, not the one on the clipboard.
  ASSERT_EQ(PasteLabelItem(), 0);
  EXPECT_EQ(labelBack.topItem, 1);
  ASSERT_EQ(addLabelItem(), 0);
  EXPECT_EQ(std::memcmp(Item(1), Item(2), sizeof(LabelItem)), 0);
  EXPECT_EQ(Item(1)->externalH, 0u);
  while (labelBack.topItem < kMaxLabelItems - 1) ASSERT_EQ(addLabelItem(), 0);
  EXPECT_EQ(PasteLabelItem(), 1);
  EXPECT_STREQ(gerrorstr, "A label holds at most 100 items; no more can be added.");
}

// Undo after each command gives back the document before it, the sheet
// untouched; a second undo gives the document after it.
TEST_F(Editing, UndoGivesBackTheDocumentBeforeEachCommand) {
  Add(kItemRect, 'P');
  Add(kItemText, 'Q', {20, 20, 40, 80});
  Add(kItemOval, 'R');
  Add(kItemBackground, 'G');
  objToBottom(3);
  for (const char key : std::string("ABCDFVX")) {
    SCOPED_TRACE(std::string(1, key));
    Select("QR");
    const Bytes before = QvLabelFileBytes();
    doCmdKeyDisp(key);
    const Bytes after = QvLabelFileBytes();
    // The sheet changes under undo: it must come back as it stands.
    labelBack.leftMargin = 500;
    doCmdKeyDisp('z');
    EXPECT_EQ(labelBack.leftMargin, 500);
    labelBack.leftMargin = 162;
    EXPECT_EQ(QvLabelFileBytes(), before);
    doCmdKeyDisp('Z');
    EXPECT_EQ(QvLabelFileBytes(), after);
    doCmdKeyDisp('z');
    EXPECT_EQ(QvLabelFileBytes(), before);
  }

  // Centring and deleting take the snapshot through their callers.
  putUndoBuffer();
  const Bytes before = QvLabelFileBytes();
  Select("Q");
  alignSelectedItems(3);
  deleteSelectedItems();
  EXPECT_EQ(Order(), "GPR");
  doUndo();
  EXPECT_EQ(QvLabelFileBytes(), before);
}

TEST_F(Editing, UndoNeedsALabelAndASnapshot) {
  Add(kItemRect, 'P');
  const Bytes before = QvLabelFileBytes();
  doCmdKeyDisp('z');  // no snapshot yet
  EXPECT_EQ(QvLabelFileBytes(), before);
  putUndoBuffer();
  Add(kItemRect, 'Q');
  labelBack.labelWidth = 0;
  doCmdKeyDisp('z');  // no label
  EXPECT_EQ(Order(), "PQ");
  labelBack.labelWidth = 3600;
  doCmdKeyDisp('z');
  EXPECT_EQ(Order(), "P");
  doCmdKeyDisp('z');
  EXPECT_EQ(Order(), "PQ");
}

// A snapshot of a label without items is a snapshot: undo takes the first
// item away and a second undo brings it back. A snapshot goes with its
// document: after another label is opened undo changes nothing.
TEST_F(Editing, UndoTakesBackTheFirstItemAndForgetsTheDocumentThatWent) {
  putUndoBuffer();
  Add(kItemRect, 'P');
  doCmdKeyDisp('z');
  EXPECT_EQ(Order(), "");
  doCmdKeyDisp('z');
  EXPECT_EQ(Order(), "P");

  const Bytes opened = QvLabelFileBytes();
  putUndoBuffer();
  Add(kItemOval, 'Q');
  std::string why;
  ASSERT_TRUE(QvLoadLabelFileBytes(opened, &why)) << why;
  const Bytes loaded = QvLabelFileBytes();
  doCmdKeyDisp('z');
  EXPECT_EQ(QvLabelFileBytes(), loaded);
  EXPECT_EQ(Order(), "P");
}

}  // namespace
