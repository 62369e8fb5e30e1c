// A small application driven by posted events, as a user would drive it: a
// main window with a menu bar (File, Edit), a pop-up menu, a default button,
// a check box, a scroll bar and two text fields. Each state is saved as a
// picture of the screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Screen.h"
#include "WindowFixture.h"
#include "toolbox/Controls.h"
#include "toolbox/Fonts.h"
#include "toolbox/Menus.h"
#include "toolbox/Scrap.h"
#include "toolbox/TextEdit.h"

namespace {

// Runs a small application from posted events and checks its state and screen after each batch.
// Clicks and keys wait in the queue until RunEvents drains it; that loop sends them to Command,
// Focus, the controls or the text fields, and the tracking calls take the moves and releases that
// follow a press. App holds the state shared by the loop, the drawing and the tests. SetUp builds
// the menus, fields and controls and runs the first update before a test posts anything.
enum : short { kFileMenu = 200, kEditMenu = 201, kSizeMenu = 202 };
// Item numbers count from 1 in the order of the Edit string given to AppendMenu, so the two must
// change together.
enum : short { kEditCut = 1, kEditCopy, kEditPaste };

// The size member is an item number in the sizes menu, so 2 starts it at Medium. While active is
// null, before a field is clicked, plain keys are dropped.
struct App {
  WindowPtr window = nullptr;
  MenuHandle file = nullptr, edit = nullptr, sizes = nullptr;
  ControlHandle ok = nullptr, check = nullptr, scroll = nullptr;
  TEHandle name = nullptr, notes = nullptr, active = nullptr;
  Rect popUpBox{150, 20, 170, 140};
  short size = 2;
  int okPressed = 0;
  long lastChoice = 0;
  int scrollCalls = 0;
};
App* gApp = nullptr;

std::string Text(TEHandle te) { return std::string(*(*te)->hText, size_t((*te)->teLength)); }

// TrackControl calls this repeatedly while a part is held, and gApp is its way to the counter.
// Arrows step by 1, page parts by 5, other parts by 0. The sum may pass the control's range, since
// the value is held within it: 7 + 5 ends at 10.
void ScrollAction(ControlHandle c, ControlPartCode part) {
  ++gApp->scrollCalls;
  int step = part == inUpButton ? -1 : part == inDownButton ? 1 : part == inPageUp ? -5 : part == inPageDown ? 5 : 0;
  SetControlValue(c, SInt16(GetControlValue(c) + step));
}

// Draws into the current port, which the callers set first, and leaves the system font selected
// there.
void DrawPopUp(App& a) {
  Str255 text;
  GetMenuItemText(a.sizes, a.size, text);
  EraseRect(&a.popUpBox);
  FrameRect(&a.popUpBox);
  MoveTo(short(a.popUpBox.left + 6), short(a.popUpBox.bottom - 5));
  TextFont(systemFont);
  TextSize(12);
  DrawString(text);
  // Draws the arrow as rows shrinking from both ends: with the box's right edge at 140 the first
  // runs from 124 to 130 and the fourth is the single pixel at 127.
  for (int k = 0; k < 4; ++k) {
    MoveTo(short(a.popUpBox.right - 16 + k), short(a.popUpBox.top + 8 + k));
    LineTo(short(a.popUpBox.right - 10 - k), short(a.popUpBox.top + 8 + k));
  }
}

void DrawAll(App& a) {
  SetPort(GetWindowPort(a.window));
  Rect all;
  GetWindowPortBounds(a.window, &all);
  EraseRect(&all);
  for (TEHandle te : {a.name, a.notes}) {
    Rect frame = (*te)->viewRect;
    InsetRect(&frame, -1, -1);
    FrameRect(&frame);
    TEUpdate(&(*te)->viewRect, te);
  }
  DrawPopUp(a);
  DrawControls(a.window);
}

// The high word of choice is the menu and the low word the item: (201 << 16) | 3 is Paste in the
// Edit menu. A choice of 0 matches neither menu but still overwrites lastChoice and clears the
// title highlight.
void Command(App& a, long choice) {
  a.lastChoice = choice;
  short menuID = short(choice >> 16), item = short(choice & 0xFFFF);
  if (menuID == kEditMenu && a.active) {
    if (item == kEditCut) {
      TECut(a.active);
      // TextEdit cuts into its own scrap; this passes the text on to the desk scrap and the system
      // clipboard.
      TEToScrap();
    } else if (item == kEditCopy) {
      TECopy(a.active);
      TEToScrap();
    } else if (item == kEditPaste) {
      // Comes before TEPaste, which would otherwise insert TextEdit's earlier text instead of what
      // the clipboard holds now.
      TEFromScrap();
      TEPaste(a.active);
    }
  }
  if (menuID == kSizeMenu) {
    a.size = item;
    SetPort(GetWindowPort(a.window));
    DrawPopUp(a);
  }
  HiliteMenu(0);
}

// Deactivates the old field before activating the new one, so two fields never show a caret at
// once; clicking the active field again changes nothing here.
void Focus(App& a, TEHandle te) {
  if (a.active == te) return;
  if (a.active) TEDeactivate(a.active);
  a.active = te;
  TEActivate(te);
}

// The event loop: handles every queued event.
void RunEvents(App& a) {
  // Returns as soon as the queue is empty, so a press must be queued together with its moves and
  // release for tracking to find them.
  EventRecord e;
  while (GetNextEvent(everyEvent, &e)) {
    if (e.what == updateEvt) {
      BeginUpdate(a.window);
      DrawAll(a);
      EndUpdate(a.window);
    } else if (e.what == keyDown || e.what == autoKey) {
      short ch = short(e.message & charCodeMask);
      if (e.modifiers & cmdKey)
        Command(a, MenuKey(ch));
      else if (a.active)
        TEKey(ch, a.active);
    } else if (e.what == mouseDown) {
      WindowPtr w = nullptr;
      short part = FindWindow(e.where, &w);
      if (part == inMenuBar) {
        Command(a, MenuSelect(e.where));
      } else if (part == inContent && w == a.window) {
        SetPort(GetWindowPort(a.window));
        Point p = e.where;
        GlobalToLocal(&p);
        ControlHandle c = nullptr;
        if (FindControl(p, a.window, &c)) {
          // The scroll bar acts while held, the other controls on release. A result of 0 means the
          // mouse was released outside the part, so neither the check box nor OK reacts.
          short got = TrackControl(c, p, c == a.scroll ? ScrollAction : nullptr);
          if (got && c == a.check) SetControlValue(c, SInt16(!GetControlValue(c)));
          if (got && c == a.ok) ++a.okPressed;
        } else if (PtInRect(p, &a.popUpBox)) {
          Point at{a.popUpBox.top, a.popUpBox.left};
          LocalToGlobal(&at);
          Command(a, PopUpMenuSelect(a.sizes, at.v, at.h, a.size));
        } else {
          for (TEHandle te : {a.name, a.notes}) {
            if (!PtInRect(p, &(*te)->viewRect)) continue;
            Focus(a, te);
            TEClick(p, (e.modifiers & shiftKey) != 0, te);
          }
        }
      }
    }
  }
}

// Returns a static buffer that the next call overwrites, so a statement can use P once at most and
// the result must not be kept.
Str255* P(const char* s) {
  static Str255 buf;
  size_t n = std::strlen(s);
  buf[0] = static_cast<unsigned char>(n);
  std::memcpy(buf + 1, s, n);
  return &buf;
}

class WidgetScenario : public WindowTest {
 public:
  App a;
  Rect screen{0, 0, 0, 0};

 protected:

  void SetUp() override {
    WindowTest::SetUp();
    // The scrap is not part of App; clearing it keeps text copied by an earlier test out of this
    // one.
    ZeroScrap();
    QvResetTextEdit();
    gApp = &a;
    a.window = Make(40, 80, 380, 240, noGrowDocProc);
    QvSetMenuBarWindow(a.window, kQvMenuBarHeight);
    a.file = NewMenu(kFileMenu, *P("File"));
    // In AppendMenu's string a semicolon separates items, a slash introduces the command key and
    // (- makes a disabled dividing line, which still takes an item number.
    AppendMenu(a.file, *P("New/N;Open\xC9/O;(-;Quit/Q"));
    a.edit = NewMenu(kEditMenu, *P("Edit"));
    AppendMenu(a.edit, *P("Cut/X;Copy/C;Paste/V;(-;Select All/A"));
    a.sizes = NewMenu(kSizeMenu, *P("Size"));
    AppendMenu(a.sizes, *P("Small;Medium;Large"));
    InsertMenu(a.file, 0);
    InsertMenu(a.edit, 0);
    InsertMenu(a.sizes, hierMenu);
    DrawMenuBar();

    SetPort(GetWindowPort(a.window));
    // TENew takes its font and size from the port, so they are set before the fields are made.
    TextFont(applFont);
    TextSize(12);
    Rect nameRect{30, 20, 46, 300}, notesRect{60, 20, 140, 300};
    a.name = TENew(&nameRect, &nameRect);
    a.notes = TENew(&notesRect, &notesRect);
    TEAutoView(true, a.notes);
    Rect okRect{200, 270, 220, 350}, checkRect{198, 150, 216, 250}, scrollRect{30, 330, 180, 346};
    a.ok = NewControl(a.window, &okRect, *P("OK"), true, 0, 0, 1, pushButProc, 0);
    Boolean on = true;
    SetControlData(a.ok, kControlEntireControl, kControlPushButtonDefaultTag, sizeof on, &on);
    a.check = NewControl(a.window, &checkRect, *P("Show notes"), true, 0, 0, 1, checkBoxProc, 0);
    // Starts at 3 in a range of 0 to 10; the expected values in ControlsAndPopUp count from there.
    a.scroll = NewControl(a.window, &scrollRect, *P(""), true, 3, 0, 10, scrollBarProc, 0);
    RunEvents(a);  // the first update
    screen = QvStructureRect(a.window);
    InsetRect(&screen, -8, -8);
    screen.bottom = short(screen.bottom + 40);
  }
  void TearDown() override {
    TEDispose(a.name);
    TEDispose(a.notes);
    WindowTest::TearDown();
  }

  void Click(Point local, EventModifiers mods = 0) {
    QvPostMouseDown(a.window, local, mods);
    QvPostMouseUp(a.window, local, mods);
  }
  void Type(const std::string& text) {
    for (unsigned char c : text) QvPostKey(c, 0, 0);
  }
  // A point of a field's text: the middle of the line, x pixels in.
  Point InField(TEHandle te, int line, int x) {
    return Point{short((*te)->destRect.top + line * (*te)->lineHeight + (*te)->lineHeight / 2),
                 short((*te)->destRect.left + x)};
  }
  Point Local(Point global) {
    Rect c = QvContentRect(a.window);
    return Point{short(global.v - c.top), short(global.h - c.left)};
  }
  static Point Centre(const Rect& r) { return WindowTest::Centre(r); }
};

// Typing into one field, clicking over to the other, selecting with a
// shift-click, cutting and pasting through the Edit menu by key and by mouse.
TEST_F(WidgetScenario, TypingClickingSelectingCutAndPaste) {
  Click(InField(a.name, 0, 5));
  Type("Quorvel label 42");
  RunEvents(a);
  EXPECT_EQ(Text(a.name), "Quorvel label 42");
  EXPECT_EQ((*a.name)->selStart, 16);
  ASSERT_TRUE(qvtest::SaveScreen("scenario_1_typed", screen));

  Click(InField(a.notes, 0, 5));
  Type("The notes field breaks long lines at the blanks between words.\rSecond paragraph");
  RunEvents(a);
  EXPECT_EQ(a.active, a.notes);
  EXPECT_FALSE((*a.name)->active);
  EXPECT_GE((*a.notes)->nLines, 3);
  ASSERT_TRUE(qvtest::SaveScreen("scenario_2_second_field", screen));

  // Caret after "The", then shift-click after "notes": "The| notes|".
  Click(InField(a.notes, 0, 200));
  // This click must be handled before TESetSelect; left in the queue, it would move the caret
  // again afterwards.
  RunEvents(a);
  TESetSelect(3, 3, a.notes);
  Point afterNotes{InField(a.notes, 0, 0)};
  {
    // DrawPopUp left the system font in the port, so the fields' font is selected again before
    // measuring; otherwise the click could miss the end of "notes".
    SetPort(GetWindowPort(a.window));
    TextFont(applFont);
    TextSize(12);
    afterNotes.h = short((*a.notes)->destRect.left + 1 + TextWidth("The notes", 0, 9));
  }
  Click(afterNotes, shiftKey);
  RunEvents(a);
  EXPECT_EQ((*a.notes)->selStart, 3);
  EXPECT_EQ((*a.notes)->selEnd, 9);
  ASSERT_TRUE(qvtest::SaveScreen("scenario_3_shift_selected", screen));

  // Ctrl+X cuts " notes"; the system clipboard has it too.
  QvPostKey('x', 0x07, cmdKey);
  RunEvents(a);
  EXPECT_EQ(a.lastChoice, (long(kEditMenu) << 16) | kEditCut);
  EXPECT_EQ(Text(a.notes).substr(0, 10), "The field ");
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, " notes");
  SDL_free(clip);

  // Back to the name field, caret at its end, Edit > Paste by mouse.
  Click(InField(a.name, 0, 270));
  RunEvents(a);
  Rect editTitle = QvMenuTitleRect(kEditMenu);
  Rect pulled = QvPullDownFrame(kEditMenu);
  Rect paste = QvMenuItemRect(a.edit, pulled, kEditPaste);
  QvPostMouseDown(nullptr, Centre(editTitle), 0);
  QvPostMouseMove(nullptr, Centre(QvMenuItemRect(a.edit, pulled, kEditCopy)));
  QvPostMouseMove(nullptr, Centre(paste));
  QvPostMouseUp(nullptr, Centre(paste), 0);
  static WidgetScenario* self;
  self = this;
  QvSetMenuTrackingObserver([] {
    static int step = 0;
    if (++step == 3) qvtest::SaveScreen("scenario_4_edit_menu", self->screen);
  });
  RunEvents(a);
  QvSetMenuTrackingObserver(nullptr);
  EXPECT_EQ(a.lastChoice, (long(kEditMenu) << 16) | kEditPaste);
  EXPECT_EQ(Text(a.name), "Quorvel label 42 notes");
  ASSERT_TRUE(qvtest::SaveScreen("scenario_5_pasted", screen));
}

// The check box, the default button, the scroll bar (arrows, pages, bounds)
// and the pop-up menu.
TEST_F(WidgetScenario, ControlsAndPopUp) {
  Rect checkRect = (*a.check)->contrlRect;
  Click(Point{short((checkRect.top + checkRect.bottom) / 2), short(checkRect.left + 8)});
  RunEvents(a);
  EXPECT_EQ(GetControlValue(a.check), 1);

  // Down arrow held for three more steps: 3 + 4 = 7; then the page part
  // below the thumb: 7 + 5 = 12, kept at 10.
  Rect bar = (*a.scroll)->contrlRect;
  Point down{short(bar.bottom - 8), short(bar.left + 8)};
  QvPostMouseDown(a.window, down, 0);
  // The press and three moves make four action calls; the point shifts by 0, 1 and 0 rows and so
  // stays within the arrow.
  for (int i = 0; i < 3; ++i) QvPostMouseMove(a.window, Point{short(down.v + (i % 2)), down.h});
  QvPostMouseUp(a.window, down, 0);
  RunEvents(a);
  EXPECT_EQ(GetControlValue(a.scroll), 7);
  Click(Point{short(bar.bottom - 24), short(bar.left + 8)});
  RunEvents(a);
  EXPECT_EQ(GetControlValue(a.scroll), 10);
  Click(Point{short(bar.top + 8), short(bar.left + 8)});
  RunEvents(a);
  EXPECT_EQ(GetControlValue(a.scroll), 9);
  ASSERT_TRUE(qvtest::SaveScreen("scenario_6_controls", screen));
  Rect detail = QvContentRect(a.window);
  detail.top = short(detail.top + 130);
  detail.left = short(detail.left + 140);
  ASSERT_TRUE(qvtest::SaveScreen("scenario_6_controls_detail", detail, 3));

  // The default button, pressed and released inside.
  Click(Centre((*a.ok)->contrlRect));
  RunEvents(a);
  EXPECT_EQ(a.okPressed, 1);

  // The pop-up opens with the current item over the box; choose "Large".
  Point box = Centre(a.popUpBox);
  // Builds the same global corner that RunEvents passes to PopUpMenuSelect, so the frame computed
  // here, while a.size is still 2, matches the menu that will open.
  Point g{a.popUpBox.top, a.popUpBox.left};
  Rect c = QvContentRect(a.window);
  g.v = short(g.v + c.top);
  g.h = short(g.h + c.left);
  Rect frame = QvPopUpFrame(a.sizes, g.v, g.h, a.size);
  // Item rectangles are global, but events posted to a window take local points.
  Point large = Local(Centre(QvMenuItemRect(a.sizes, frame, 3)));
  QvPostMouseDown(a.window, box, 0);
  QvPostMouseMove(a.window, large);
  QvPostMouseUp(a.window, large, 0);
  static WidgetScenario* self;
  self = this;
  QvSetMenuTrackingObserver([] {
    static int step = 0;
    if (++step == 2) qvtest::SaveScreen("scenario_7_popup", self->screen);
  });
  RunEvents(a);
  QvSetMenuTrackingObserver(nullptr);
  EXPECT_EQ(a.lastChoice, (long(kSizeMenu) << 16) | 3);
  EXPECT_EQ(a.size, 3);
  ASSERT_TRUE(qvtest::SaveScreen("scenario_8_after_popup", screen));
}

}  // namespace
