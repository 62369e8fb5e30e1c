// Controls: parts, tracking with posted mouse events, values within their
// range, visibility and place, and what the drawing shows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Screen.h"
#include "WindowFixture.h"
#include "toolbox/Controls.h"

namespace {

// Drives the control calls in a live window and checks their part codes, values and pixels. The
// fixture opens the window and makes its port current. The tracking tests then queue a press, any
// moves and a release, take the press with GetNextEvent, and leave the rest for TrackControl to
// consume, so the gesture has to be queued before tracking starts. Action procedures get no
// context argument, so what they see comes back through gCalls or static variables. Points are
// written {v, h} and rectangles top, left, bottom, right.
const unsigned char kTitle[] = "\x05Title";

class ControlsTest : public WindowTest {
 public:
  WindowPtr w = nullptr;
  void SetUp() override {
    WindowTest::SetUp();
    w = Make(100, 100, 300, 200, noGrowDocProc);
    // GlobalToLocal works on the current port, so this window's port must be set before a test
    // converts an event's point.
    SetPort(GetWindowPort(w));
  }
  // The points pressed in the tests are worked out from this default rectangle; changing it moves
  // the arrows, track and thumb away from them.
  ControlHandle Scroll(short value = 5, short min = 0, short max = 10, Rect r = Rect{20, 200, 180, 216}) {
    return NewControl(w, &r, nullptr, true, value, min, max, scrollBarProc, 0);
  }
  // Takes a local point and needs all three components below a quarter of full intensity, so a mid
  // grey or a saturated colour does not count as dark. It leaves the window's port current.
  bool Dark(Point p) {
    RGBColor c;
    SetPort(GetWindowPort(w));
    GetCPixel(p.h, p.v, &c);
    return c.red < 0x4000 && c.green < 0x4000 && c.blue < 0x4000;
  }
};

// What the action procedure saw.
std::vector<ControlPartCode> gCalls;
// Changes the value as an application's action procedure would, without checking the range itself:
// a page up from 5 asks for -5, and SetControlValue has to turn that into the minimum.
void Record(ControlHandle c, ControlPartCode part) {
  gCalls.push_back(part);
  int step = part == inUpButton ? -1 : part == inDownButton ? 1 : part == inPageUp ? -10 : part == inPageDown ? 10 : 0;
  SetControlValue(c, SInt16(GetControlValue(c) + step));
}

TEST_F(ControlsTest, ScrollBarPartsVerticalAndHorizontal) {
  // Vertical 16 x 160 at (200, 20): arrows 16 high, thumb 16, value 5 of 0..10.
  ControlHandle v = Scroll();
  // Track from 35 to 165, thumb travel 130 - 16 = 114: value 5 puts it at 35 + 57 = 92.
  struct Case {
    Point p;
    ControlPartCode part;
  } vertical[] = {
      {{21, 208}, inUpButton}, {{35, 208}, inUpButton}, {{60, 208}, inPageUp}, {{95, 208}, inThumb},
      {{130, 208}, inPageDown}, {{170, 208}, inDownButton}, {{179, 215}, inDownButton}, {{10, 208}, 0},
      {{100, 217}, 0},
  };
  // The last two rows miss the bar: v 10 lies above its top at 20, and h 217 lies past its right
  // edge at 216.
  for (const Case& c : vertical) EXPECT_EQ(TestControl(v, c.p), c.part) << c.p.v << "," << c.p.h;

  Rect hr{40, 20, 56, 180};
  ControlHandle h = NewControl(w, &hr, nullptr, true, 0, 0, 100, scrollBarProc, 0);
  EXPECT_EQ(TestControl(h, Point{48, 25}), inUpButton);
  // The thumb covers 35 to 51 along the bar at value 0, so 45 hits it and there is no page-up area
  // to the left.
  EXPECT_EQ(TestControl(h, Point{48, 45}), inThumb);  // value 0: the thumb next to the left arrow
  EXPECT_EQ(TestControl(h, Point{48, 100}), inPageDown);
  EXPECT_EQ(TestControl(h, Point{48, 175}), inDownButton);

  // No range, or inactive: no parts at all.
  SetControlMaximum(h, 0);
  EXPECT_EQ(TestControl(h, Point{48, 25}), 0);
  HiliteControl(v, kControlInactivePart);
  EXPECT_EQ(TestControl(v, Point{21, 208}), 0);
  ControlHandle found = nullptr;
  EXPECT_EQ(FindControl(Point{21, 208}, w, &found), 0);
  EXPECT_EQ(found, nullptr);
}

// Arrows and pages repeat while held: once at the press and once per mouse
// step inside the part; the value stays within min..max.
TEST_F(ControlsTest, TrackingArrowsAndPagesCallsTheActionWhileHeld) {
  ControlHandle s = Scroll(5, 0, 10);
  struct Case {
    Point press;
    // Moves queued between press and release. The press itself also calls the action, so 3 moves
    // give 4 calls.
    int steps;
    ControlPartCode part;
    int expected;
  } cases[] = {
      {{25, 208}, 3, inUpButton, 1},     // 5 - 4
      {{25, 208}, 9, inUpButton, 0},     // kept at the minimum
      {{170, 208}, 0, inDownButton, 6},  // a plain click: one step
      {{40, 208}, 0, inPageUp, 0},       // 5 - 10, kept at 0
      {{160, 208}, 0, inPageDown, 10},
  };
  for (const Case& c : cases) {
    // Each case starts from 5 again, because the cases share one scroll bar and the expected
    // values count from there.
    SetControlValue(s, 5);
    gCalls.clear();
    QvPostMouseDown(w, c.press, 0);
    // Successive moves alternate between the pressed row and the one below it, for example 25, 26,
    // 25, which keeps them inside the pressed part.
    for (int i = 0; i < c.steps; ++i) QvPostMouseMove(w, Point{short(c.press.v + (i & 1)), c.press.h});
    QvPostMouseUp(w, c.press, 0);
    EventRecord e;
    // The mask takes the press alone; the moves and the release stay queued for TrackControl.
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    // The event carries a global point, while TrackControl expects one local to the window.
    Point local = e.where;
    GlobalToLocal(&local);
    EXPECT_EQ(TrackControl(s, local, Record), c.part);
    EXPECT_EQ(GetControlValue(s), c.expected) << c.part << " " << c.steps;
    EXPECT_EQ(gCalls.size(), size_t(c.steps + 1));
    EXPECT_FALSE(GetNextEvent(mUpMask, &e));  // the release was taken by the tracking
  }

  // Leaving the part stops the calls and the highlight; a release outside gives 0.
  SetControlValue(s, 5);
  gCalls.clear();
  QvPostMouseDown(w, Point{25, 208}, 0);
  QvPostMouseMove(w, Point{26, 208});
  QvPostMouseMove(w, Point{25, 260});
  QvPostMouseMove(w, Point{25, 261});
  QvPostMouseUp(w, Point{25, 260}, 0);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(TrackControl(s, Point{25, 208}, Record), 0);
  // The press and the move to 26 each call the action, so 5 becomes 3. The moves to h 260 are
  // outside the bar and add nothing.
  EXPECT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(GetControlValue(s), 3);
  EXPECT_EQ((*s)->contrlHilite, 0);
}

TEST_F(ControlsTest, ThumbFollowsTheMouseAndSetsTheValueOnRelease) {
  ControlHandle s = Scroll(0, 0, 10);  // thumb at 35..51
  struct Case {
    short releaseV;
    int expected;
  } cases[] = {{200, 10}, {43 + 57, 5}, {0, 0}, {43 + 114, 10}};
  // The press at 43 is the middle of the thumb, so the release minus 43 is the distance dragged.
  // Of the 114 pixels of travel, 57 is half and gives 5, and 114 gives 10. Releases at 200 and 0
  // run past the ends and stop at 10 and 0.
  for (const Case& c : cases) {
    SetControlValue(s, 0);
    QvPostMouseDown(w, Point{43, 208}, 0);
    QvPostMouseMove(w, Point{short((43 + c.releaseV) / 2), 208});
    QvPostMouseUp(w, Point{c.releaseV, 208}, 0);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    gCalls.clear();
    EXPECT_EQ(TrackControl(s, Point{43, 208}, Record), inThumb);
    EXPECT_EQ(GetControlValue(s), c.expected) << c.releaseV;
    // Dragging the thumb changes the value without calling the action, unlike the arrows and
    // pages.
    EXPECT_TRUE(gCalls.empty());
  }
}

TEST_F(ControlsTest, ButtonsReportAReleaseInsideOnly) {
  Rect br{20, 20, 40, 100}, cr{50, 20, 66, 140};
  ControlHandle b = NewControl(w, &br, kTitle, true, 0, 0, 1, pushButProc, 7);
  ControlHandle c = NewControl(w, &cr, kTitle, true, 0, 0, 1, checkBoxProc, 0);
  ASSERT_TRUE(b && c);
  Point in{30, 60}, out{30, 150};
  ControlHandle found = nullptr;
  EXPECT_EQ(FindControl(in, w, &found), inButton);
  EXPECT_EQ(found, b);
  EXPECT_EQ(FindControl(Point{58, 30}, w, &found), inCheckBox);
  EXPECT_EQ(found, c);

  // Pressed: the face turns dark while the mouse is in it.
  static ControlsTest* self;
  static bool darkWhileHeld;
  self = this;
  darkWhileHeld = false;
  QvPostMouseDown(w, in, 0);
  QvPostMouseMove(w, Point{31, 60});
  QvPostMouseUp(w, in, 0);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(TrackControl(b, in, [](ControlHandle, ControlPartCode) {
              // The result is accumulated, so one call that finds the face dark is enough,
              // whatever later calls see.
              darkWhileHeld = darkWhileHeld || self->Dark(Point{25, 30});
            }),
            inButton);
  EXPECT_TRUE(darkWhileHeld);
  EXPECT_FALSE(Dark(Point{25, 30}));  // released: the light face again

  QvPostMouseDown(w, in, 0);
  QvPostMouseMove(w, out);
  QvPostMouseUp(w, out, 0);
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  // The release is at h 150, beyond the button's right edge at 100, so no part is reported.
  // Tracking also works without an action procedure.
  EXPECT_EQ(TrackControl(b, in, nullptr), 0);

  // The layer never toggles a check box by itself.
  QvPostMouseDown(w, Point{58, 30}, 0);
  QvPostMouseUp(w, Point{58, 30}, 0);
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(TrackControl(c, Point{58, 30}, nullptr), inCheckBox);
  // A full click reports the part but leaves the value alone; the caller has to set the new state,
  // as the next line does.
  EXPECT_EQ(GetControlValue(c), 0);
  SetControlValue(c, 1);
  EXPECT_TRUE(Dark(Point{58, 28}));  // the cross of the mark

  // Inactive controls are not found.
  HiliteControl(b, kControlInactivePart);
  EXPECT_EQ(FindControl(in, w, &found), 0);
  HiliteControl(b, 0);
  EXPECT_EQ(GetControlReference(b), 7);
  SetControlReference(b, -3);
  EXPECT_EQ(GetControlReference(b), -3);
}

// Two clicks queued at once (a double click): the second press holds the
// button again once it is taken, so its own release ends its tracking.
TEST_F(ControlsTest, TwoQueuedClicksAreTrackedOneAfterTheOther) {
  // Both clicks are queued before the first is tracked. Each tracking must stop at the first
  // release it meets, or it would swallow the second click.
  ControlHandle s = Scroll(5, 0, 10);
  Point down{170, 208};
  for (int i = 0; i < 2; ++i) {
    QvPostMouseDown(w, down, 0);
    QvPostMouseUp(w, down, 0);
  }
  EventRecord e;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_TRUE(Button());
    gCalls.clear();
    EXPECT_EQ(TrackControl(s, down, Record), inDownButton);
    EXPECT_EQ(gCalls.size(), 1u);
  }
  // One action call per click takes 5 to 7.
  EXPECT_EQ(GetControlValue(s), 7);
  EXPECT_FALSE(GetNextEvent(mDownMask | mUpMask, &e));
}

TEST_F(ControlsTest, ValueKeptWithinMinimumAndMaximum) {
  ControlHandle s = Scroll(50, 0, 10);
  EXPECT_EQ(GetControlValue(s), 10);
  // One change and the state expected after it. The steps run in order on one scroll bar, so each
  // starts from the result of the one before. Raising the minimum to 6 above a maximum of 5 lifts
  // the maximum and the value to 6; asking next for a maximum of 2 stops at the minimum, 6.
  struct Step {
    void (*change)(ControlHandle, SInt16);
    SInt16 arg;
    SInt16 value, min, max;
  } steps[] = {
      {SetControlValue, -4, 0, 0, 10},   {SetControlValue, 7, 7, 0, 10},  {SetControlMaximum, 5, 5, 0, 5},
      {SetControlMinimum, 6, 6, 6, 6},   {SetControlMaximum, 2, 6, 6, 6}, {SetControlMinimum, -20, 6, -20, 6},
      {SetControlValue, -32768, -20, -20, 6},
  };
  for (const Step& st : steps) {
    st.change(s, st.arg);
    EXPECT_EQ(GetControlValue(s), st.value);
    EXPECT_EQ(GetControlMinimum(s), st.min);
    EXPECT_EQ(GetControlMaximum(s), st.max);
  }
}

TEST_F(ControlsTest, HideShowMoveSizeAndDispose) {
  Rect br{20, 20, 40, 100};
  // The range is 0 to 0, which leaves a scroll bar without parts, yet this button is still found
  // further down.
  ControlHandle b = NewControl(w, &br, kTitle, true, 0, 0, 0, kControlBevelButtonNormalBevelProc, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(Dark(Point{20, 20}));  // the frame
  ControlHandle found;
  HideControl(b);
  EXPECT_FALSE(Dark(Point{20, 20}));
  EXPECT_EQ(FindControl(Point{30, 60}, w, &found), 0);
  // The arguments are horizontal first, so the rectangle becomes top 100, left 150, bottom 120,
  // right 230.
  MoveControl(b, 150, 100);
  ShowControl(b);
  EXPECT_EQ(FindControl(Point{110, 160}, w, &found), inButton);
  EXPECT_TRUE(Dark(Point{100, 150}));
  // Width comes before height: the button now ends at row 110 and column 170, so row 109 still
  // hits it and row 115 does not.
  SizeControl(b, 20, 10);
  EXPECT_EQ(FindControl(Point{109, 160}, w, &found), inButton);
  EXPECT_EQ(FindControl(Point{115, 160}, w, &found), 0);
  EXPECT_FALSE(Dark(Point{119, 229}));  // the old corner was erased

  Str255 title;
  GetControlTitle(b, title);
  // Titles are Pascal strings: the first byte is the length and the text starts at index 1.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Title");
  SetControlTitle(b, reinterpret_cast<const unsigned char*>("\x02Go"));
  GetControlTitle(b, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Go");

  ControlHandle s = Scroll();
  EXPECT_EQ(QvCountControls(w), 2);
  DisposeControl(b);
  EXPECT_EQ(QvCountControls(w), 1);
  EXPECT_EQ(GetControlValue(b), 0);  // a disposed handle is ignored
  KillControls(w);
  EXPECT_EQ(QvCountControls(w), 0);
  // KillControls disposes of the controls as well, so a handle kept from before answers with no
  // part.
  EXPECT_EQ(TestControl(s, Point{30, 208}), 0);

  // Controls go with their window.
  Scroll();
  DisposeWindow(w);
  EXPECT_EQ(QvCountControls(w), 0);
  WindowPtr other = Make(0, 0, 50, 50);
  EXPECT_EQ(QvCountControls(other), 0);
  Rect r{0, 0, 10, 10};
  EXPECT_EQ(NewControl(nullptr, &r, kTitle, true, 0, 0, 1, pushButProc, 0), nullptr);
  // An unknown kind of control gives a null handle, as a null window does above.
  EXPECT_EQ(NewControl(other, &r, kTitle, true, 0, 0, 1, 999, 0), nullptr);
  // The first window is gone, so the fixture's member is moved to one that still exists.
  w = other;
}

TEST_F(ControlsTest, DefaultRingLooks) {
  Rect br{30, 30, 50, 110}, rr{70, 30, 86, 150}, cr{100, 30, 116, 150};
  ControlHandle b = NewControl(w, &br, reinterpret_cast<const unsigned char*>("\x02OK"), true, 0, 0, 1,
                               kControlPushButtonProc, 0);
  // The value read back starts as false, so finding it true proves that GetControlData wrote it.
  Boolean on = true, got = false;
  EXPECT_EQ(SetControlData(b, kControlEntireControl, kControlPushButtonDefaultTag, sizeof on, &on), noErr);
  EXPECT_EQ(GetControlData(b, kControlEntireControl, kControlPushButtonDefaultTag, sizeof got, &got, nullptr),
            noErr);
  EXPECT_TRUE(got);
  // The button's left edge is at 30, so column 27 can only be dark if the ring is drawn around it.
  EXPECT_TRUE(Dark(Point{40, 27}));  // the ring, outside the button's rectangle
  EXPECT_EQ(SetControlData(b, 0, FOUR_CHAR_CODE("text"), 1, "x"), errDataNotSupported);
  ControlHandle r1 = NewControl(w, &rr, reinterpret_cast<const unsigned char*>("\x05Metre"), true, 1, 0, 1,
                                radioButProc, 0);
  // Value 2 is the mixed state of a check box, which needs a maximum of 2 instead of 1.
  NewControl(w, &cr, reinterpret_cast<const unsigned char*>("\x06Inches"), true, 2, 0, 2, checkBoxProc, 0);
  Rect hs{140, 170, 156, 290};
  NewControl(w, &hs, nullptr, true, 30, 0, 100, scrollBarProc, 0);
  // The radio button is shown pressed while the picture is saved, and released afterwards.
  HiliteControl(r1, inCheckBox);
  Rect area = QvContentRect(w);
  ASSERT_TRUE(qvtest::SaveScreen("controls_kinds", area, 2));
  HiliteControl(r1, 0);
}

}  // namespace
