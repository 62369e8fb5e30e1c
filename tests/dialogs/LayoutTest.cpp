// The automatic and fixed layouts: positions from the appearance's metrics
// and spacings, frames, fills; and, for every dialog laid out automatically,
// the rectangles of its controls as the user sees them: no two overlap,
// all stay inside the window and keep the spacings of the appearance.
#include <algorithm>

#include "dialogs/DialogKit.h"
#include "toolbox/Fonts.h"

using namespace qvtest;
using namespace PortableViews;

namespace {

// Each test starts from the fixture the dialog tests share. Those that depend on the appearance
// set it themselves before building anything, since both spacings and tree contents change with
// it.
class LayoutTest : public DialogTest {};

// A layout of the list and tree, as a dialog's own.
struct TestLayout : Layout {
  // The entries are taken over here, so every leaf has to be added to the list before the
  // TestLayout is built; the positions are read back through GetControlList(), not from the list
  // passed in.
  explicit TestLayout(const ControlList& list) { controls_ = list; }
};

// InitControl adds the description to the list and fills in the tree node that goes with it, so
// the order of the calls decides the index a control has in the list.
LayoutNode Leaf(ControlList& list, short kind, short id, const char* title, short width = 0) {
  LayoutNode n;
  InitControl(list, n, title, kind, id, false, width, 0, 0, "", 0, 0);
  return n;
}

TEST_F(LayoutTest, TwoPushButtonsInARowAndAFramedField) {
  for (bool aqua : {true, false}) {
    SCOPED_TRACE(aqua ? "Aqua" : "classic");
    SetAquaAppearance(aqua);
    ControlList list;
    LayoutNode row;
    InitBox(row, true, false, "");
    // Braced initialisers are evaluated left to right, so OK is entry 0 and Cancel entry 1, which
    // the bounds read below rely on.
    row.children = {Leaf(list, kLayoutPushButton, 1, "OK"), Leaf(list, kLayoutPushButton, 2, "Cancel")};
    TestLayout l(list);
    l.LayoutControls(row);
    const Rect a = l.GetControlList()[0].bounds, b = l.GetControlList()[1].bounds;
    EXPECT_EQ(b.left, a.right + 12);
    EXPECT_EQ(row.height, 20);
    EXPECT_EQ(a.right - a.left, aqua ? 69 : 58) << "a short title gets the minimum width";

    ControlList list2;
    LayoutNode box;
    addSectionBox("Frame", box);
    box.children = {Leaf(list2, kLayoutEditText, 5, "text", 120)};
    TestLayout l2(list2);
    // Read before LayoutControls, because the frame that the layout adds takes this number as its
    // id; read afterwards it could already have moved on.
    const int16_t next = Layout::genCommandID;
    l2.LayoutControls(box);
    const ControlList& c = l2.GetControlList();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].bounds.left, aqua ? 16 : 10);
    EXPECT_EQ(c[0].bounds.top, 20);
    // The insets count on both sides: 16 + 120 + 16 = 152 under Aqua, 10 + 120 + 10 = 140 in the
    // classic appearance.
    EXPECT_EQ(box.width, 120 + (aqua ? 32 : 20));
    EXPECT_EQ(box.height, 16 + 30);
    // The frame's entry comes after the controls it holds, so the field stays entry 0 and the
    // frame is entry 1.
    EXPECT_EQ(c[1].kind, kLayoutGroupBox);
    EXPECT_EQ(c[1].id, next);
    EXPECT_EQ(c[1].title, "Frame");
    EXPECT_EQ(c[1].bounds.right, box.width);
  }
}

TEST_F(LayoutTest, AWrappedStaticTextIsOneLineHeightHigherPerLine) {
  TestLayout l({});
  const PortString title("one two three four five six seven eight");
  // width goes in as the limit for wrapping and comes out as the width taken, here still 100;
  // height is only a result.
  int16_t height = 0, width = 100;
  l.GetControlTypeSize(kLayoutStaticText, title, height, width);
  // The lines and the line height in the dialog font, measured as the user sees them.
  GWorldPtr world = nullptr;
  // One pixel is enough, as nothing is drawn: the world only provides a port in which the dialog
  // font can be set and text measured.
  const Rect one{0, 0, 1, 1};
  ASSERT_EQ(NewGWorld(&world, 32, &one, nullptr, nullptr, 0), 0);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(world);
  UseDialogFont();
  std::vector<int> starts;
  Layout::GetTextLineBreaks(title, 100, starts);
  FontInfo info{};
  GetFontInfo(&info);
  for (size_t i = 0; i < starts.size(); ++i) {
    const int end = i + 1 < starts.size() ? starts[i + 1] : title.Length();
    int to = end;
    while (to > starts[i] && title[to] == ' ') --to;
    EXPECT_LE(TextWidth(title.CStr(), short(starts[i]), short(to - starts[i])), 100) << "line " << i;
  }
  // Kept now, because starts is used again for the two texts below.
  const size_t lines = starts.size();
  // An empty title is one line; a word wider than the limit is broken.
  Layout::GetTextLineBreaks("", 50, starts);
  EXPECT_EQ(starts, std::vector<int>{0});
  // Without a blank there is nowhere to wrap, so the break has to fall between letters; otherwise
  // the line would run past 40 pixels.
  Layout::GetTextLineBreaks("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 40, starts);
  EXPECT_GT(starts.size(), 4u);
  // The former port comes back before the world is disposed of, so that the current port is never
  // one that is gone. The checks that can end the test wait until after this.
  SetPort(saved);
  DisposeGWorld(world);
  ASSERT_GE(lines, 3u);
  EXPECT_EQ(width, 100);
  // The first line counts 16 and each further one the font's line height, but at least 14: three
  // lines at 14 make 16 + 2 * 14 = 44.
  EXPECT_EQ(height, 16 + int(lines - 1) * std::max(info.ascent + info.descent + 2, 14));
}

TEST_F(LayoutTest, FillsShareTheSpareSpace) {
  ControlList list;
  LayoutNode column, wide, row, fill;
  addVerticalSectionBox(column);
  // This text is the widest child and so sets the column to 221 pixels, which leaves the row below
  // it with space to spare. Being added first, it is entry 0.
  wide = Leaf(list, kLayoutStaticText, 1, "", 221);
  InitBox(row, true, false, "");
  InitControl(list, fill, "", kLayoutFill, 0, false, 0, 0, 0, "", 0, 0);
  // The same fill node is used twice. It has no entry in the list, so the three texts are entries
  // 1 to 3. The 12 pixels of spacing come only between the two texts that stand next to each
  // other, not beside a fill.
  row.children = {fill, Leaf(list, kLayoutStaticText, 2, "", 50), fill, Leaf(list, kLayoutStaticText, 3, "", 50),
                  Leaf(list, kLayoutStaticText, 4, "", 50)};
  column.children = {wide, row};
  TestLayout l(list);
  l.LayoutControls(column);
  const ControlList& c = l.GetControlList();
  // The row is 50 + 50 + 12 + 50 wide: 59 spare pixels, 29 for each fill,
  // one left over.
  EXPECT_EQ(c[1].bounds.left, 29);
  // 29 for the first fill, 50 for the first text and 29 for the second fill: 108. The last text
  // then starts at 108 + 50 + 12 = 170 and ends at 220, one pixel short of the column's 221.
  EXPECT_EQ(c[2].bounds.left, 50 + 58);
  EXPECT_EQ(c[3].bounds.left, 50 + 50 + 12 + 58);
}

TEST_F(LayoutTest, FixedLayoutOffsetsChildrenOfAFramedBox) {
  ControlList list;
  LayoutNode root, box, leaf;
  InitBox222(root, false, false, "", 0, 0, 400, 300, 0);
  InitBox222(box, false, true, "Frame", 50, 40, 200, 100, 77);
  // The position 10, 5 is relative to the box that holds the leaf, not to the window.
  makeWindowControl(list, leaf, "x", kLayoutStaticText, 1, false, 0, 0, "", 0, 0, 10, 5, 40, 16, nullptr, nullptr,
                    "", "");
  box.children = {leaf};
  root.children = {box};
  TestLayout l(list);
  l.LayoutBoxSet(root);
  const ControlList& c = l.GetControlList();
  // Across, the box's 50 and the leaf's 10 make 60. Down, 40 and 5 make 45, and the framed box
  // moves its children 12 further, to 57.
  EXPECT_EQ(c[0].bounds.left, 60);
  EXPECT_EQ(c[0].bounds.top, 57);
  // Two entries, the leaf and the frame of the box; the root has no frame and adds none. The frame
  // takes the id 77 given to its box and keeps the box's own rectangle, 50 + 200 = 250 at the
  // right.
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[1].id, 77);
  EXPECT_EQ(c[1].bounds.top, 40);
  EXPECT_EQ(c[1].bounds.right, 250);
}

TEST_F(LayoutTest, LookupTakesTheLastControlWithTheIdAndThrowsOnAnEmptyList) {
  ControlList list;
  LayoutNode n;
  InitControl(list, n, "a", kLayoutStaticText, 7, false, 0, 0, 0, "", 0, 0);
  InitControl(list, n, "b", kLayoutStaticText, 7, false, 0, 0, 0, "", 0, 0);
  TestLayout l(list);
  // Ids need not be unique: with two entries of id 7 the later one, index 1, is found. An unknown
  // id gives -1, but only while the list has entries; an empty list throws instead.
  EXPECT_EQ(l.GetControlListIndexFromCommand(7), 1);
  EXPECT_EQ(l.GetControlListIndexFromCommand(8), -1);
  TestLayout empty({});
  try {
    empty.GetControlListIndexFromCommand(1);
    // Reached only when the lookup returns, so a missing exception fails the test instead of
    // passing unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const UtException& e) {
    EXPECT_EQ(uint32_t(e.code), 0xFD000001u);
    EXPECT_STREQ(e.message, "Command Lookup on non-CommandList dialog.");
  }
}

// The spacing the appearance asks for between two controls of these kinds,
// across (horizontal) or down.
int16_t Spacing(int16_t a, int16_t b, bool down) {
  // Two controls of different kinds ask for type 3, as do two of the same kind that has no type of
  // its own here, such as static texts.
  int type = 3;
  if (a == b) type = a == kLayoutPushButton ? 5 : a == kLayoutCheckBox ? 7 : a == kLayoutRadioButton ? 6
                   : a == kLayoutEditText ? 8 : 3;
  int16_t h = 0, v = 0;
  Layout::GetDialogSpacing(type, h, v);
  return down ? v : h;
}

// Checks each control against the window's margins, then each pair once, as j stays below i. Pairs
// with a frame follow their own rule, because a frame is meant to overlap what it holds.
void CheckRectangles(PortDialog& d) {
  const ControlList& list = d.GetControlList();
  int16_t width = 0, height = 0;
  d.GetWindowContextSize(width, height);
  int16_t margin = 0, marginV = 0, insetL = 0, insetT = 0, insetR = 0, insetB = 0;
  Layout::GetDialogSpacing(1, margin, marginV);
  Layout::GetDialogSpacing(2, insetL, insetT);
  Layout::GetDialogSpacing(12, insetR, insetB);
  for (size_t i = 0; i < list.size(); ++i) {
    const Rect& a = list[i].bounds;
    SCOPED_TRACE("control " + std::to_string(list[i].id));
    EXPECT_GE(a.left, margin);
    EXPECT_GE(a.top, marginV);
    EXPECT_LE(a.right, width - margin);
    EXPECT_LE(a.bottom, height - marginV);
    for (size_t j = 0; j < i; ++j) {
      const Rect& b = list[j].bounds;
      const bool frameA = list[i].kind == kLayoutGroupBox, frameB = list[j].kind == kLayoutGroupBox;
      // The gap between the facing edges, negative where the two share that range. With a from 10
      // to 60 and b from 72 to 120 it is max(72 - 60, 10 - 120) = 12.
      const int across = std::max(b.left - a.right, a.left - b.right);
      const int down = std::max(b.top - a.bottom, a.top - b.bottom);
      if (frameA || frameB) {
        // A frame holds a control with its insets, or stays clear of it.
        const Rect& f = frameA ? a : b;
        const Rect& c = frameA ? b : a;
        Rect meet;
        // No common area means that the control is outside the frame, and nothing more is asked of
        // the pair.
        if (!SectRect(&f, &c, &meet)) continue;
        if (frameA && frameB) {
          // If the rectangle around both equals one of them, that one contains the other; frames
          // that merely cross give a larger one and fail.
          Rect both;
          UnionRect(&f, &c, &both);
          EXPECT_TRUE(EqualRect(&both, &f) || EqualRect(&both, &c)) << "frames nest or stay apart";
          continue;
        }
        EXPECT_GE(c.left, f.left + insetL);
        EXPECT_GE(c.top, f.top + insetT);
        EXPECT_LE(c.right, f.right - insetR);
        EXPECT_LE(c.bottom, f.bottom - insetB);
        continue;
      }
      // One direction is enough: controls side by side have a negative gap down and pass by the
      // gap across. Two that overlap are negative both ways and fail.
      const bool ok = across >= Spacing(list[i].kind, list[j].kind, false) ||
                      down >= Spacing(list[i].kind, list[j].kind, true);
      EXPECT_TRUE(ok) << "too close to control " << list[j].id << " (" << across << " across, " << down << " down)";
    }
  }
}

TEST_F(LayoutTest, AutomaticDialogsKeepTheirControlsApartAndInside) {
  struct Sample {
    const char* name;
    void (*build)(ControlList&, PortDialogInfo&);
  } samples[] = {{"string", BuildDialog1}, {"shirt-sizes", BuildDialog22}, {"new-project", BuildDialog3},
                 {"shirt-sizes-row", BuildDialogs}, {"coupon", BuildDialog2}};
  for (bool aqua : {true, false}) {
    // Set before the builder runs, because the tree itself depends on it: the button row gets its
    // last fill only under Aqua.
    SetAquaAppearance(aqua);
    for (const Sample& s : samples) {
      SCOPED_TRACE(std::string(s.name) + (aqua ? " Aqua" : " classic"));
      ControlList list;
      PortDialogInfo info;
      s.build(list, info);
      PortDialog d(list, info);
      // Counts the calls of the handler, which holds all the checks; if the dialog were never
      // shown, they would be skipped without a failure.
      int shown = 0;
      WhenShown([&](PortDialog& dialog) {
        ++shown;
        CheckRectangles(dialog);
        if (aqua) SaveDialog(dialog, std::string("sample-") + s.name);
        // Every control description has its platform control.
        for (const LayoutControl& c : dialog.GetControlList()) EXPECT_TRUE(IsPlatformControl(c.control)) << c.id;
      });
      d.DoModal();
      EXPECT_EQ(shown, 1);
    }
  }
}

TEST_F(LayoutTest, TheButtonRowEndsWithAFillOnlyUnderAqua) {
  for (bool aqua : {true, false}) {
    SetAquaAppearance(aqua);
    ControlList list;
    PortDialogInfo info;
    BuildDialog1(list, info);
    // The button row is the last child of the root, and the fill, where there is one, the last
    // child of that row.
    const LayoutNode& row = info.root.children.back();
    EXPECT_EQ(row.children.back().kind == kLayoutFill, aqua);
    EXPECT_EQ(list.size(), 4u) << "fills add no controls";
  }
  ControlList list;
  PortDialogInfo info;
  BuildDialog3(list, info);
  std::vector<int> ids;
  for (const LayoutControl& c : list) ids.push_back(c.id);
  // The entries stand in the order in which the builder adds them, so moving a control in the
  // builder changes this list.
  EXPECT_EQ(ids, (std::vector<int>{4, 7, 5, 8, 20, 21, 22, 23, 24, 25, 14, 15, 6, 200, 201}));
}

}  // namespace
