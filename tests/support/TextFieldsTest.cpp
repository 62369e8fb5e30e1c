// Text-field helpers: reading a field into a bounded buffer, line heights,
// scrolling by lines and scroll bars, the numbered tables.
#include <cstring>
#include <memory>
#include <string>

#include "support/SupportFixture.h"
#include "toolbox/Fonts.h"
#include "toolbox/PictureKit.h"

namespace {

// Each test here starts with one window and one text field inside it, calls the helpers on that
// field, and reads the results back from the field's record, a control's value or the window's
// pixels. Later tests also use the global tables of numbered windows, fields and controls, where
// an item is known by its slot and curWind and curTE name the current window and field. Those
// tables are shared state: closing a numbered window empties them, so a test must keep the
// fixture's own handles in step with what it closes.
class TextFieldsTest : public SupportTest {
 protected:
  WindowPtr w = nullptr;
  TEHandle te = nullptr;
  void SetUp() override {
    SupportTest::SetUp();
    w = Make(100, 100, 300, 200);
    carbSetPort(w);
    // TENew takes font and size from the current port, so the port and these settings must come
    // first; the line height used in the expected values follows from them.
    TextFont(applFont);
    TextSize(12);
    // The order is top, left, bottom, right, so the field is 100 pixels high and 180 wide.
    Rect r{20, 20, 120, 200};
    te = TENew(&r, &r);
    ASSERT_NE(te, nullptr);
  }
  void TearDown() override {
    // A test that closes the field's window through CloseAgentWindow must set te to null, or the
    // field would be disposed twice.
    if (te) TEDispose(te);
    SupportTest::TearDown();
  }
  void Set(const std::string& text) { TESetText(text.data(), long(text.size()), te); }
};

}  // namespace

TEST_F(TextFieldsTest, GetWindowTextKeepsWithinTheBuffer) {
  const std::string long300(300, 'x');
  struct Case {
    std::string text;
    long size;
    std::string expected;
  } cases[] = {
      {long300, 255, std::string(254, 'x')},
      {long300, 256, std::string(255, 'x')},
      {"short", 256, "short"},
      {"", 256, ""},
      {"abc", 1, ""},
      {"abc", 3, "ab"},
  };
  for (const Case& c : cases) {
    Set(c.text);
    // A buffer of exactly the given size: any byte past it is an overrun.
    auto buffer = std::make_unique<char[]>(size_t(c.size));
    // make_unique zero-fills the array, which would hide a missing terminator; the '#' bytes make
    // it show.
    std::memset(buffer.get(), '#', size_t(c.size));
    GetWindowText(te, buffer.get(), c.size);
    EXPECT_EQ(std::string(buffer.get()), c.expected) << c.text.size() << " in " << c.size;
  }
  char untouched[4] = {'#', '#', '#', 0};
  // Size 0 has no room even for a terminator, so nothing is written. A null field with a real size
  // still yields an empty string.
  GetWindowText(te, untouched, 0);
  EXPECT_STREQ(untouched, "###");
  GetWindowText(nullptr, untouched, 4);
  EXPECT_STREQ(untouched, "");
}

TEST_F(TextFieldsTest, SetWindowTextReplacesAndRedraws) {
  Set("old text");
  SetWindowText(te, "New");
  char buffer[256];
  GetWindowText(te, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "New");
  // Reading the text back says nothing about drawing, so the window's pixels inside the view are
  // checked too.
  EXPECT_GT(qdtest::InkOf(GetWindowPort(w), (*te)->viewRect).count, 0);
}

TEST_F(TextFieldsTest, HeightsCountTheLineAfterAFinalReturn) {
  const long lh = (*te)->lineHeight;
  ASSERT_GT(lh, 0);
  struct Case {
    const char* text;
    long first, last, lines;
  } cases[] = {
      {"one\rtwo\r", 0, 3, 3},  // two lines and the empty one after the return
      {"one\rtwo\r", 0, 1, 2},
      {"one\rtwo\r", 1, 1, 1},
      {"one\rtwo", 0, 3, 2},    // no final return: nothing added
      {"", 0, 3, 0},
  };
  // Lines count from 0 and both ends are included: 0 to 1 is two lines, 1 to 1 is one. A last line
  // beyond the text is cut to the lines that exist.
  for (const Case& c : cases) {
    Set(c.text);
    EXPECT_EQ(GetHeight(te, c.first, c.last), c.lines * lh) << c.text << " " << c.first << ".." << c.last;
  }
}

TEST_F(TextFieldsTest, AdjustTextAndScrollBars) {
  Set("1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12");
  const short lh = (*te)->lineHeight;
  // A copy, because scrolling moves the record's own rectangle and the later checks need the
  // unscrolled top.
  const Rect dest = (*te)->destRect;
  AdjustText(te, 0);  // unscrolled already: nothing happens
  EXPECT_EQ(qdtest::Str((*te)->destRect), qdtest::Str(dest));
  AdjustText(te, 3);
  EXPECT_EQ((*te)->destRect.top, dest.top - 3 * lh);
  Rect sr{20, 200, 120, 216};
  ControlHandle bar = NewControl(w, &sr, nullptr, true, 0, 0, 200, scrollBarProc, 0);
  ASSERT_NE(bar, nullptr);
  // The bar receives the scrolled distance in pixels, not lines, so its maximum of 200 must leave
  // room for three line heights.
  SetScrollPos(te, bar);
  EXPECT_EQ(GetControlValue(bar), 3 * lh);
  // The line number is absolute: going from 3 to 1 leaves one line above the view, not four.
  AdjustText(te, 1);
  EXPECT_EQ((*te)->destRect.top, dest.top - lh);
  Rect view;
  GetTERect(te, &view);
  EXPECT_EQ(qdtest::Str(view), qdtest::Str((*te)->viewRect));
}

TEST_F(TextFieldsTest, ScrollProcSteps) {
  Rect sr{20, 200, 120, 216};
  ControlHandle bar = NewControl(w, &sr, nullptr, true, 5, 0, 20, scrollBarProc, 0);
  ASSERT_NE(bar, nullptr);
  struct Case {
    short value;
    ControlPartCode part;
    short result;
  } cases[] = {
      {5, inPageUp, 0}, {5, inUpButton, 4},    {5, inDownButton, 6}, {5, inPageDown, 15},
      {18, inPageDown, 20}, {0, inUpButton, 0}, {5, 0, 5},           {5, inThumb, 5},
  };
  // Arrows move by 1 and pages by 10, held within the bar's range: 5 - 10 stops at 0 and 18 + 10
  // stops at 20. The thumb and part 0 change nothing.
  for (const Case& c : cases) {
    SetControlValue(bar, c.value);
    scrollProc(bar, c.part);
    EXPECT_EQ(GetControlValue(bar), c.result) << c.value << " part " << c.part;
  }
}

TEST_F(TextFieldsTest, NumberedTables) {
  Rect r2{130, 20, 150, 200};
  TEHandle second = TENew(&r2, &r2);
  Rect b{160, 20, 180, 80};
  ControlHandle ok = NewControl(w, &b, nullptr, true, 0, 0, 1, pushButProc, 0);
  curWind = kWinSlotAnswer;
  win[kWinSlotAnswer] = w;
  TEWin[1] = te;
  TEWin[2] = second;
  TESt[1] = kFieldEditable | kFieldFramed;
  CWin[3] = ok;
  // Points are vertical first, in the window's coordinates. Slot 0 doubles as the answer for
  // "none", as it does for a null control below.
  EXPECT_EQ(GetSelectedTERec(Point{25, 30}), 1);
  EXPECT_EQ(GetSelectedTERec(Point{135, 30}), 2);
  EXPECT_EQ(GetSelectedTERec(Point{5, 5}), 0);
  EXPECT_EQ(GetControlItem(ok), 3);
  EXPECT_EQ(GetControlItem(nullptr), 0);
  // Entries from 10 on are never found.
  TEWin[2] = nullptr;
  TEWin[12] = second;
  EXPECT_EQ(GetSelectedTERec(Point{135, 30}), 0);
  // The field returns to slot 2 alone, so that it is not held in two slots when its window closes.
  TEWin[12] = nullptr;
  TEWin[2] = second;

  // A window that is not open is left alone, curWind included.
  CloseAgentWindow(kWinSlotPrefs);
  EXPECT_EQ(curWind, kWinSlotAnswer);
  EXPECT_EQ(TEWin[1], te);
  // Set to a field beforehand so that the reset to 0 is visible after closing.
  curTE = 1;
  CloseAgentWindow(kWinSlotAnswer);
  te = nullptr;  // disposed with its window
  EXPECT_EQ(curWind, 0);
  EXPECT_EQ(curTE, 0);
  EXPECT_EQ(win[kWinSlotAnswer], nullptr);
  for (int i = 0; i < kNumberedItems; ++i) {
    EXPECT_EQ(TEWin[i], nullptr);
    EXPECT_EQ(TESt[i], 0);
    EXPECT_EQ(CWin[i], nullptr);
  }
  EXPECT_EQ(QvWindowCount(), 0);
}

TEST_F(TextFieldsTest, SunkenFrameAroundAField) {
  BackColor(whiteColor);
  ThreeDTE(te);
  GrafPtr p = GetWindowPort(w);
  const Rect v = (*te)->viewRect;
  // The high byte of the grey component is repeated for red, green and blue; 0x8000, for instance,
  // would give 0x808080.
  const uint32_t dark = uint32_t(kGreyDark >> 8) * 0x010101u;
  EXPECT_EQ(qdtest::Pixel(p, v.left - 1, v.top + 10), dark);
  EXPECT_EQ(qdtest::Pixel(p, v.left + 10, v.top - 1), dark);
  // A rectangle's right and bottom lie just outside it, so these pixels belong to the frame, like
  // left - 1 and top - 1.
  EXPECT_EQ(qdtest::Pixel(p, v.right, v.top + 10), 0xFFFFFFu);
  EXPECT_EQ(qdtest::Pixel(p, v.left + 10, v.bottom), 0xFFFFFFu);
}

// The numbered-window operations: windows chosen by number, fields and
// scroll bars made in the current one, and the line counts and scrolling
// of a field with a scroll bar.
TEST_F(TextFieldsTest, NumberedWindowOperations) {
  WindowPtr other = Make(450, 100, 200, 200);
  win[kWinSlotAnswer] = w;
  win[kWinSlotAgent] = other;
  struct Selection {
    int n, result, curWind;
  } selections[] = {{kWinSlotAnswer, 0, kWinSlotAnswer}, {1000, kWinSlotAnswer, kWinSlotAnswer},
                    {0, 0, kWinSlotAnswer},             {30, 0, kWinSlotAnswer},
                    {7, 0, kWinSlotAnswer}};  // no window 7
  // The rows depend on their order: the first selects a window, 1000 then asks for the current
  // number, and the rest are refused without changing curWind.
  for (const Selection& s : selections) {
    EXPECT_EQ(WINDOW_SEL(s.n), s.result) << s.n;
    EXPECT_EQ(curWind, s.curWind) << s.n;
  }
  EXPECT_EQ(QvCurrentPort(), GetWindowPort(w));
  WINDOW_OUTPUT(kWinSlotAgent);
  EXPECT_EQ(curWind, kWinSlotAgent);
  EXPECT_EQ(FrontWindowF(), other);
  EXPECT_EQ(QvCurrentPort(), GetWindowPort(w)) << "WINDOW_OUTPUT leaves the port";

  // Fields and scroll bars go into the current numbered window; the port stays.
  TEHandle hello = EDIT_FIELD(-3, "hello", 20, 130, 200, 150, kFieldEditable, teCenter);
  ASSERT_NE(hello, nullptr);
  // The number -3 leads to slot 3, for this field as for the scroll bar below.
  EXPECT_EQ(TEWin[3], hello);
  EXPECT_EQ(TESt[3], kFieldEditable);
  EXPECT_EQ(TEGetJust(hello), teCenter);
  EXPECT_EQ(curTE, 3);
  EXPECT_TRUE((*hello)->active);
  // The field belongs to the window named by curWind, although the current port is still the other
  // window's.
  EXPECT_EQ((*hello)->inPort, GetWindowPort(other));
  EXPECT_EQ(QvCurrentPort(), GetWindowPort(w));
  char text[16];
  GetWindowText(hello, text, sizeof text);
  EXPECT_STREQ(text, "hello");
  TEHandle empty = EDIT_FIELD(2, "", 20, 160, 200, 175, 0, teFlushDefault);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(TEGetLen(empty), 0);
  EXPECT_EQ(curTE, 2);
  // A new field becomes the current one even with no status flags, and the previous one is
  // deactivated.
  EXPECT_FALSE((*hello)->active);
  EDIT_FIELD_SEL(3);
  EXPECT_EQ(curTE, 3);
  EXPECT_EQ(EDIT_FIELD(12, "x", 0, 0, 10, 10, 0, 0), nullptr) << "fields 1 to 9 only";
  EXPECT_EQ(TEHANDLE(3), hello);
  EXPECT_EQ(TEHANDLE(0), nullptr);
  EXPECT_EQ(TEHANDLE(40), nullptr);

  Rect sr{20, 200, 120, 216};
  ControlHandle bar = SCROLL_BUTTON(-3, 2, 0, 10, 0, 200, 20, 216, 120, 0);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(CWin[3], bar);
  EXPECT_EQ(GetControlValue(bar), 2);
  EXPECT_EQ(GetControlMaximum(bar), 10);
  EXPECT_EQ(TESt[3], kFieldEditable | kFieldScrollBar);
  // Bar and field are paired by sharing slot 3. A null control counts as item 0, hence TEWin[0]
  // below.
  EXPECT_EQ(GetControlTE(bar), hello);
  EXPECT_EQ(GetControlTE(nullptr), TEWin[0]);
  // The bar in slot 3 holds 2 and is reported as 3; slot 4, still without a control, is reported
  // as 1.
  EXPECT_EQ(BUTTON_POS(3), 3);
  EXPECT_EQ(BUTTON_POS(4), 1);
  ControlHandle plain = SCROLL_BUTTON(4, 0, 0, 5, 0, 220, 20, 236, 120, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(TESt[4] & kFieldScrollBar, 0);

  struct Lines {
    const char* text;
    long lines;
  } counts[] = {{"", 0}, {"a", 1}, {"a\rb", 2}, {"a\rb\r", 3}};
  for (const Lines& c : counts) {
    Set(c.text);
    EXPECT_EQ(GetNumLines(te), c.lines) << c.text;
    // The maximum here is the full line count, whereas SetVScroll below subtracts the lines that
    // fit in the view.
    AdjustScrollMax(te, bar);
    EXPECT_EQ(GetControlMaximum(bar), c.lines) << c.text;
  }
  Set("abcdef");
  TESetSelect(1, 4, te);
  long start = -1, end = -1;
  GetSelection(te, &start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 4);

  // Twelve lines in a view of 100 pixels.
  Set("1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12");
  const short lh = (*te)->lineHeight;
  // Whole lines only: a line height of 16 would give 6 shown lines and a maximum of 12 - 6 = 6.
  const long shown = 100 / lh;
  const short top = (*te)->destRect.top;
  Rect bounds{20, 200, 120, 216};
  ControlHandle vbar = NewControl(w, &bounds, nullptr, true, 0, 0, 0, scrollBarProc, 0);
  SetVScroll(te, vbar);
  EXPECT_EQ(GetControlMaximum(vbar), 12 - shown);
  TESetSelect(1, 1, te);  // line 0: in view, nothing moves
  ShowSelect(te, vbar);
  EXPECT_EQ(GetControlValue(vbar), 0);
  EXPECT_EQ((*te)->destRect.top, top);
  TESetSelect(24, 24, te);  // in line 10
  ShowSelect(te, vbar);
  // Half a view is kept above the line unless that passes the maximum: with 6 shown lines, the
  // lesser of 10 - 3 = 7 and 6 is 6.
  const long expected = std::min<long>(10 - shown / 2, 12 - shown);
  EXPECT_EQ(GetControlValue(vbar), expected);
  // This bar counts lines, so its value is multiplied by the line height, unlike the pixel value
  // from SetScrollPos.
  EXPECT_EQ((*te)->destRect.top, top - expected * lh);
  Set("1\r2");
  SetVScroll(te, vbar);
  EXPECT_EQ(GetControlMaximum(vbar), 0) << "everything fits";
  (void)sr;

  // Taken out of the table, w is no longer a numbered window, and te stays valid for TearDown to
  // dispose.
  win[kWinSlotAnswer] = nullptr;  // the fixture's window stays
  CloseAgentWindow(kWinSlotAgent);
  EXPECT_EQ(win[kWinSlotAgent], nullptr);
  EXPECT_EQ(TEWin[3], nullptr);
  EXPECT_EQ(CWin[3], nullptr);
  EXPECT_EQ(curTE, 0);
}
