// Menus: item strings, the bar, choosing by mouse (pull-down, submenu,
// click-open, pop-up) and by Ctrl-key, item states.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Screen.h"
#include "WindowFixture.h"
#include "codes/Codes.h"
#include "toolbox/Menus.h"
#include "toolbox/Resources.h"

namespace {

// A length-prefixed copy of s (one at a time).
const unsigned char* P(const std::string& s) {
  // The buffer is shared by all calls: a result holds only until the next P, so two of them cannot
  // serve as arguments of one call.
  static Str255 buf;
  // The length has to fit in one byte, so a text of 300 characters is cut to 255, which also just
  // fills the buffer. No terminating zero is written.
  buf[0] = static_cast<unsigned char>(std::min<size_t>(s.size(), 255));
  std::memcpy(buf + 1, s.data(), buf[0]);
  return buf;
}

// For an item out of range the tests expect "", which depends on GetMenuItemText writing a zero
// length, since t is not set beforehand.
std::string ItemText(MenuHandle m, short item) {
  Str255 t;
  GetMenuItemText(m, item, t);
  return std::string(reinterpret_cast<char*>(t + 1), t[0]);
}

// The menu ID sits in the high 16 bits and the item number in the low ones: menu 129, item 4 is
// 0x00810004. A result of 0 means nothing was chosen.
long Choice(short menu, short item) { return (long(menu) << 16) | item; }

// Each test gets a window whose bar shows File and Edit, plus Recent and Sizes, which are known by
// ID but have no title there. Mouse gestures are queued in full before the menu call that reads
// them, so a test runs without waiting for input.
class MenusTest : public WindowTest {
 public:
  WindowPtr w = nullptr;
  MenuHandle file = nullptr, edit = nullptr, sub = nullptr, pop = nullptr;
  void SetUp() override {
    WindowTest::SetUp();
    // The menu list outlives a single test, so it is emptied here and again in TearDown, there
    // before the base fixture ends.
    QvResetMenus();
    w = Make(60, 80, 400, 200, noGrowDocProc);
    QvSetMenuBarWindow(w, kQvMenuBarHeight);
    file = NewMenu(128, P("File"));
    // In an item string ";" ends an item, "/" gives its Ctrl-key and "(" disables it. After
    // "/\x1B" the mark byte is a submenu ID instead: \x82 is 130, the ID of Recent below. This
    // makes five items, with the separator as item 4.
    AppendMenu(file, P("New/N;Open\xC9/O;Recent/\x1B!\x82;(-;Quit/q"));
    edit = NewMenu(129, P("Edit"));
    // Undo starts disabled; the tests for dragging and Ctrl-keys count on that.
    AppendMenu(edit, P("(Undo/Z;-;Cut/X;Copy/C;Paste/V"));
    sub = NewMenu(130, P("Recent"));
    AppendMenu(sub, P("Alpha;Beta;Gamma"));
    pop = NewMenu(131, P("Sizes"));
    AppendMenu(pop, P("Small;Medium;Large"));
    InsertMenu(file, 0);
    InsertMenu(edit, 0);
    InsertMenu(sub, hierMenu);
    InsertMenu(pop, hierMenu);
    DrawMenuBar();
  }
  void TearDown() override {
    QvResetMenus();
    WindowTest::TearDown();
  }
  // Posts a press at from, moves through the points, releases at the last.
  void Drag(Point from, std::initializer_list<Point> through) {
    // Nothing is tracked yet: the events wait in the queue in this order. With no points given,
    // the release falls where the press was.
    QvPostMouseDown(nullptr, from, 0);
    Point last = from;
    for (Point p : through) {
      QvPostMouseMove(nullptr, p);
      last = p;
    }
    QvPostMouseUp(nullptr, last, 0);
  }
  // Takes only the press from the queue; MenuSelect then reads the moves and the release that
  // follow it.
  long Select() {
    EventRecord e;
    EXPECT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_EQ(FindWindow(e.where, nullptr), inMenuBar);
    return MenuSelect(e.where);
  }
  // Works from the frame the menu will have once pulled down, so points can be found before it is
  // open.
  Point Item(short menuID, MenuHandle m, short item) {
    return Centre(QvMenuItemRect(m, QvPullDownFrame(menuID), item));
  }
};

TEST_F(MenusTest, ItemStringsWithMetacharacters) {
  MenuHandle m = NewMenu(300, P("Test"));
  // Twelve pieces give eleven items, because the empty one between ";;" is dropped and \r ends an
  // item just as ";" does. "-" and "(-" both make a disabled separator, and \xC8 is submenu 200.
  // The icon number shows in none of the fields compared.
  AppendMenu(m, P("Plain;(Dim;Key/k;Mark!\x12;Bold<B;Icon^1;-;(-;Sub/\x1B!\xC8;;Two\rLines"));
  struct Case {
    const char* text;
    bool enabled, checked, separator;
    unsigned char key;
    short submenu;
    Style style;
  } cases[] = {
      {"Plain", true, false, false, 0, 0, 0},  {"Dim", false, false, false, 0, 0, 0},
      {"Key", true, false, false, 'k', 0, 0},  {"Mark", true, true, false, 0, 0, 0},
      {"Bold", true, false, false, 0, 0, bold}, {"Icon", true, false, false, 0, 0, 0},
      {"-", false, false, true, 0, 0, 0},      {"-", false, false, true, 0, 0, 0},
      {"Sub", true, false, false, 0, 200, 0},  {"Two", true, false, false, 0, 0, 0},
      {"Lines", true, false, false, 0, 0, 0},
  };
  // This has to stop the test on a mismatch, as the loop indexes the table by item number.
  ASSERT_EQ(CountMenuItems(m), short(std::size(cases)));
  for (short i = 1; i <= CountMenuItems(m); ++i) {
    // Item numbers start at 1, the items vector at 0.
    const QvMenuEntry& e = (*m)->items[size_t(i - 1)];
    const Case& c = cases[i - 1];
    EXPECT_EQ(e.text, c.text) << i;
    EXPECT_EQ(e.enabled, c.enabled) << i;
    EXPECT_EQ(e.checked, c.checked) << i;
    EXPECT_EQ(e.separator, c.separator) << i;
    EXPECT_EQ(e.cmdChar, c.key) << i;
    EXPECT_EQ(e.submenuID, c.submenu) << i;
    EXPECT_EQ(e.style, c.style) << i;
  }
  InsertMenuItem(m, P("First"), 0);
  // The number names the item to insert after: behind First and Plain the new one becomes item 3.
  // A number past the end, as in the next call, appends.
  InsertMenuItem(m, P("Third"), 2);
  InsertMenuItem(m, P("Last"), 999);
  EXPECT_EQ(ItemText(m, 1), "First");
  EXPECT_EQ(ItemText(m, 3), "Third");
  EXPECT_EQ(ItemText(m, CountMenuItems(m)), "Last");
  DeleteMenuItem(m, 1);
  EXPECT_EQ(ItemText(m, 1), "Plain");
  DeleteMenuItem(m, 0);
  DeleteMenuItem(m, 999);
  // Eleven items, three inserted and one deleted make thirteen; deleting items 0 and 999 changed
  // nothing.
  EXPECT_EQ(CountMenuItems(m), short(std::size(cases) + 2));
  DisposeMenu(m);
  EXPECT_EQ(CountMenuItems(m), 0);  // a disposed menu is ignored
}

TEST_F(MenusTest, TheBarKeepsItsOrder) {
  EXPECT_EQ(GetMenuHandle(128), file);
  EXPECT_EQ(GetMenuHandle(130), sub);
  EXPECT_EQ(GetMenuHandle(999), nullptr);
  Rect f = QvMenuTitleRect(128), e = QvMenuTitleRect(129);
  EXPECT_LT(f.right, e.right);
  EXPECT_EQ(f.right, e.left);
  Rect none = QvMenuTitleRect(130);
  EXPECT_TRUE(EmptyRect(&none));  // not in the bar

  MenuHandle help = NewMenu(140, P("Help"));
  InsertMenu(help, 129);  // before Edit
  EXPECT_LT(QvMenuTitleRect(140).left, QvMenuTitleRect(129).left);
  EXPECT_GT(QvMenuTitleRect(140).left, QvMenuTitleRect(128).left);
  InsertMenu(help, 0);  // known already: stays where it is
  EXPECT_LT(QvMenuTitleRect(140).left, QvMenuTitleRect(129).left);
  DeleteMenu(140);
  EXPECT_EQ(GetMenuHandle(140), nullptr);
  // DeleteMenu only took the menu off the list, so the handle is still good and can be inserted
  // again.
  InsertMenu(help, 555);  // an unknown id: at the end
  EXPECT_GT(QvMenuTitleRect(140).left, QvMenuTitleRect(129).left);
}

TEST_F(MenusTest, ChoosingByDragging) {
  // Through File, over to Edit, down to Copy.
  Drag(Centre(QvMenuTitleRect(128)),
       {Item(128, file, 1), Centre(QvMenuTitleRect(129)), Item(129, edit, 3), Item(129, edit, 4)});
  EXPECT_EQ(Select(), Choice(129, 4));
  EXPECT_EQ(QvOpenMenuCount(), 0);
  HiliteMenu(0);

  struct Case {
    const char* what;
    Point release;
    long expected;
  } cases[] = {
      {"disabled item", Item(129, edit, 1), 0},
      {"separator", Item(129, edit, 2), 0},
      {"outside", Point{500, 700}, 0},
      {"enabled", Item(129, edit, 5), Choice(129, 5)},
  };
  for (const Case& c : cases) {
    // Every drag first crosses Cut, which is enabled, so a 0 shows that only the place of release
    // counts.
    Drag(Centre(QvMenuTitleRect(129)), {Item(129, edit, 3), c.release});
    EXPECT_EQ(Select(), c.expected) << c.what;
    HiliteMenu(0);
  }

  // The whole menu disabled: nothing in it can be chosen.
  DisableMenuItem(edit, 0);
  Drag(Centre(QvMenuTitleRect(129)), {Item(129, edit, 3)});
  EXPECT_EQ(Select(), 0);
  EnableMenuItem(edit, 0);
  // Undo has a flag of its own, cleared by the "(" in its string, and so is enabled separately
  // from the menu.
  EnableMenuItem(edit, 1);
  Drag(Centre(QvMenuTitleRect(129)), {Item(129, edit, 1)});
  EXPECT_EQ(Select(), Choice(129, 1));
}

TEST_F(MenusTest, SubmenusOpenBesideTheirItem) {
  Rect fileFrame = QvPullDownFrame(128);
  Rect subFrame = QvSubmenuFrame(file, fileFrame, 3, sub);
  Point gamma = Centre(QvMenuItemRect(sub, subFrame, 3));
  // The observer lambda captures nothing, so what it needs is kept in statics, which must be set
  // anew on each run.
  static int steps;
  static int mostOpen;
  steps = mostOpen = 0;
  static MenusTest* self;
  self = this;
  QvSetMenuTrackingObserver([] {
    mostOpen = std::max(mostOpen, QvOpenMenuCount());
    if (++steps == 3) qvtest::SaveScreen("menus_submenu", QvStructureRect(self->w));
  });
  // The pointer rests on Recent, item 3, to open the submenu before it goes on to Gamma; File and
  // Recent are then both open, hence the 2 below.
  Drag(Centre(QvMenuTitleRect(128)), {Item(128, file, 1), Item(128, file, 3), gamma});
  EXPECT_EQ(Select(), Choice(130, 3));
  EXPECT_EQ(mostOpen, 2);
  // The observer reaches this fixture through self, so it must not outlast the test.
  QvSetMenuTrackingObserver(nullptr);
  // The submenu may overlap its parent's right edge by up to 3 pixels.
  EXPECT_GE(subFrame.left, fileFrame.right - 3);
  // Releasing on the item that opens the submenu chooses nothing.
  Drag(Centre(QvMenuTitleRect(128)), {Item(128, file, 3)});
  EXPECT_EQ(Select(), 0);
}

// A click (press and release) on a title leaves the menu open; the next
// press chooses, or closes it when it falls outside.
TEST_F(MenusTest, AClickLeavesTheMenuOpen) {
  Point title = Centre(QvMenuTitleRect(128));
  QvPostMouseDown(nullptr, title, 0);
  QvPostMouseUp(nullptr, title, 0);
  // The second press is queued before tracking starts, so MenuSelect finds it waiting once the
  // click has left the menu open.
  QvPostMouseDown(nullptr, Item(128, file, 2), 0);
  QvPostMouseUp(nullptr, Item(128, file, 2), 0);
  EXPECT_EQ(Select(), Choice(128, 2));
  HiliteMenu(0);

  QvPostMouseDown(nullptr, title, 0);
  QvPostMouseUp(nullptr, title, 0);
  QvPostMouseDown(nullptr, Point{900, 900}, 0);
  QvPostMouseUp(nullptr, Point{900, 900}, 0);
  EXPECT_EQ(Select(), 0);
  EventRecord e;
  EXPECT_FALSE(GetNextEvent(mDownMask, &e));  // the closing press was taken

  // Without a further press (and no display) the menu closes at once.
  QvPostMouseDown(nullptr, title, 0);
  QvPostMouseUp(nullptr, title, 0);
  EXPECT_EQ(Select(), 0);
  EXPECT_EQ(QvOpenMenuCount(), 0);

  // Escape closes it too.
  QvPostMouseDown(nullptr, title, 0);
  QvPostMouseUp(nullptr, title, 0);
  QvPostKey(27, 0x35, 0);
  // This press would choose Open if Escape had not closed the menu first.
  QvPostMouseDown(nullptr, Item(128, file, 2), 0);
  EXPECT_EQ(Select(), 0);
}

TEST_F(MenusTest, CtrlKeysFindTheirItems) {
  // Letters match in either case: 'n' finds New/N and 'Q' finds Quit/q. 'z' gives 0 because Undo
  // is disabled, 'w' because no item has it.
  struct Case {
    short ch;
    long expected;
  } cases[] = {{'n', Choice(128, 1)}, {'N', Choice(128, 1)}, {'Q', Choice(128, 5)},
               {'v', Choice(129, 5)}, {'z', 0},              {'w', 0}, {0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(MenuKey(c.ch), c.expected) << char(c.ch);
    HiliteMenu(0);
  }
  DisableMenuItem(file, 1);
  EXPECT_EQ(MenuKey('n'), 0);
  DisableMenuItem(edit, 0);
  EXPECT_EQ(MenuKey('v'), 0);
  // Huge becomes item 4 of Sizes, a menu without a title in the bar.
  AppendMenu(pop, P("Huge/H"));
  EXPECT_EQ(MenuKey('h'), Choice(131, 4));  // hierarchical menus are searched too
}

TEST_F(MenusTest, PopUpChoosesWhereTheMouseIsReleased) {
  Point at{200, 150};
  Rect frame = QvPopUpFrame(pop, at.v, at.h, 2);
  Rect medium = QvMenuItemRect(pop, frame, 2);
  EXPECT_EQ(medium.top, at.v);  // the current item lies over the point
  Point large = Centre(QvMenuItemRect(pop, frame, 3));
  QvPostMouseDown(nullptr, at, 0);
  QvPostMouseMove(nullptr, large);
  QvPostMouseUp(nullptr, large, 0);
  EventRecord e;
  // The press is taken from the queue first, as the application would do before it calls
  // PopUpMenuSelect; the move and the release stay for the tracking.
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(PopUpMenuSelect(pop, at.v, at.h, 2), Choice(131, 3));

  // Pressed and released without moving: it stays open for the next press.
  QvPostMouseDown(nullptr, at, 0);
  QvPostMouseUp(nullptr, at, 0);
  QvPostMouseDown(nullptr, Centre(QvMenuItemRect(pop, frame, 1)), 0);
  QvPostMouseUp(nullptr, Centre(QvMenuItemRect(pop, frame, 1)), 0);
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(PopUpMenuSelect(pop, at.v, at.h, 2), Choice(131, 1));

  // Near the bottom of the desktop the menu moves up to stay on it.
  Rect desk = QvDesktopBounds();
  // With item 1 laid 5 pixels above the bottom edge, the rest of the menu would run off the
  // desktop.
  Rect low = QvPopUpFrame(pop, short(desk.bottom - 5), 10, 1);
  EXPECT_LE(low.bottom, desk.bottom);
}

TEST_F(MenusTest, ItemStates) {
  CheckMenuItem(file, 1, true);
  EXPECT_TRUE((*file)->items[0].checked);
  CheckItem(file, 1, false);
  EXPECT_FALSE((*file)->items[0].checked);
  // Unlike AppendMenu, this stores the text as it stands: the ";" does not split it and the count
  // stays at 5.
  SetMenuItemText(file, 2, P("Open;(not parsed)"));
  EXPECT_EQ(ItemText(file, 2), "Open;(not parsed)");
  EXPECT_EQ(CountMenuItems(file), 5);
  EnableMenuItem(file, 4);  // a separator stays disabled
  EXPECT_FALSE((*file)->items[3].enabled);
  // Out of range: ignored.
  CheckMenuItem(file, 9, true);
  SetMenuItemText(file, 0, P("x"));
  EXPECT_EQ(ItemText(file, 9), "");
  EXPECT_EQ(CountMenuItems(nullptr), 0);
}

TEST_F(MenusTest, ResourceMenusAreLoadedOnce) {
  // The expected count and text come from the resource itself, so edits to the menu's wording do
  // not break the test.
  const QvMenuResource* res = QvGetMenuResource(238);
  ASSERT_NE(res, nullptr);
  MenuHandle m = GetMenu(238);
  ASSERT_NE(m, nullptr);
  // The second call has to return the same handle rather than build another menu.
  EXPECT_EQ(GetMenu(238), m);
  EXPECT_EQ(CountMenuItems(m), short(res->items.size()));
  EXPECT_EQ(ItemText(m, 1), res->items[0].text);
  MenuHandle codes = GetMenu(144);
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ((*codes)->items[0].submenuID, 238);
  EXPECT_EQ(GetMenu(-4321), nullptr);
  // Disposing must also make GetMenu forget the handle; the next call then builds a full menu
  // instead of returning the dead one.
  DisposeMenu(m);
  MenuHandle again = GetMenu(238);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(CountMenuItems(again), short(res->items.size()));
}

TEST_F(MenusTest, PicturesOfTheBarAndAMenu) {
  HiliteMenu(129);
  Rect area = QvStructureRect(w);
  area.bottom = short(area.top + 150);
  ASSERT_TRUE(qvtest::SaveScreen("menus_bar_hilited", area, 2));
  HiliteMenu(0);
  static MenusTest* self;
  self = this;
  QvSetMenuTrackingObserver([] {
    // The observer may run at several steps; each picture goes under the same name, so the last
    // one stays.
    if (QvOpenMenuCount() == 1 && (*self->file)->items.size() == 5) {
      Rect a = QvStructureRect(self->w);
      a.bottom = short(a.top + 150);
      qvtest::SaveScreen("menus_file_open", a, 2);
    }
  });
  CheckMenuItem(file, 2, true);
  Drag(Centre(QvMenuTitleRect(128)), {Item(128, file, 2)});
  EXPECT_EQ(Select(), Choice(128, 2));
  QvSetMenuTrackingObserver(nullptr);
}

// The application's code-type menu with its first submenu open.
TEST_F(MenusTest, PictureOfTheCodeTypeMenu) {
  // Adds the application's own menus, among them 144 and its submenu 238, which the test then
  // finds by ID.
  Create_Menu();
  MenuHandle codes = GetMenuHandle(144), eanUpc = GetMenuHandle(238);
  ASSERT_TRUE(codes && eanUpc);
  Rect frame = QvPullDownFrame(144);
  Rect subFrame = QvSubmenuFrame(codes, frame, 1, eanUpc);
  static bool saved;
  saved = false;
  QvSetMenuTrackingObserver([] {
    // One picture is enough, taken at the first step where both the menu and its submenu are open.
    if (QvOpenMenuCount() == 2 && !saved) {
      Rect d = QvDesktopBounds();
      saved = qvtest::SaveScreen("menus_code_types", Rect{40, 40, short(std::min<int>(d.bottom, 700)), 700});
    }
  });
  Drag(Centre(QvMenuTitleRect(144)),
       {Item(144, codes, 1), Centre(QvMenuItemRect(eanUpc, subFrame, 2)), Centre(QvMenuItemRect(eanUpc, subFrame, 3))});
  EXPECT_EQ(Select(), Choice(238, 3));
  QvSetMenuTrackingObserver(nullptr);
  // Without this the test could pass though the observer never saw two menus open.
  EXPECT_TRUE(saved);
}

}  // namespace

// Titles wider than the bar (which spans the desktop): the menus that do not
// fit are reached through "»", and a choice in them is their own.
TEST_F(MenusTest, TitlesThatDoNotFitAreReachedThroughTheLastTitle) {
  EXPECT_EQ(GetMenuHandle(kQvMenuOverflowID), nullptr);  // all fit
  // 200 characters stay below the 255 that P can hold, yet are too wide for the bar.
  const std::string long_title(200, 'W');
  MenuHandle wide = NewMenu(132, P(long_title));
  AppendMenu(wide, P("One"));
  InsertMenu(wide, 129);  // between File and Edit
  Rect fileTitle = QvMenuTitleRect(128), wideTitle = QvMenuTitleRect(132), editTitle = QvMenuTitleRect(129),
       more = QvMenuTitleRect(kQvMenuOverflowID);
  ASSERT_FALSE(EmptyRect(&fileTitle));
  EXPECT_TRUE(EmptyRect(&wideTitle));
  // Edit is short but comes after the wide title, so it leaves the bar as well.
  EXPECT_TRUE(EmptyRect(&editTitle));
  ASSERT_FALSE(EmptyRect(&more));
  EXPECT_GE(more.left, fileTitle.right);
  EXPECT_LE(more.right, QvMenuBarRect().right);
  MenuHandle overflow = GetMenuHandle(kQvMenuOverflowID);
  ASSERT_NE(overflow, nullptr);
  // The overflow menu lists the missing titles in bar order: the wide one, then Edit as item 2.
  ASSERT_EQ(CountMenuItems(overflow), 2);
  EXPECT_EQ(ItemText(overflow, 2), "Edit");
  // Through "»" to Edit's Copy.
  const Rect frame = QvPullDownFrame(kQvMenuOverflowID);
  const Rect editFrame = QvSubmenuFrame(overflow, frame, 2, edit);
  Drag(Centre(more), {Centre(QvMenuItemRect(overflow, frame, 2)), Centre(QvMenuItemRect(edit, editFrame, 4))});
  // The result names Edit's ID, not that of the overflow menu it was reached through.
  EXPECT_EQ(Select(), Choice(129, 4));
  HiliteMenu(0);
  qvtest::SaveScreen("menus_overflow", Rect{0, 0, 200, 400});
  // Without the wide menu: every title in the bar, no "»".
  DeleteMenu(132);
  // The menu is off the list before it is disposed, so the redraw that follows does not meet a
  // dead handle.
  DisposeMenu(wide);
  DrawMenuBar();
  editTitle = QvMenuTitleRect(129);
  EXPECT_FALSE(EmptyRect(&editTitle));
  EXPECT_EQ(GetMenuHandle(kQvMenuOverflowID), nullptr);
}
