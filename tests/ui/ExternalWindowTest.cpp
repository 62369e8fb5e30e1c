// The per-window event handler (startWindow) driven by posted window events
// and by the loop's own updates and keys, and the label setup screen opened
// and closed as a separate window.
#include <cstdint>
#include <string>
#include <vector>

#include "SettingsKit.h"
#include "app/WindowEventHandler.h"
#include "label/LabelItems.h"
#include "label/LabelSetup.h"
#include "label/Units.h"
#include "render/Print.h"
#include "toolbox/Drawing.h"
#include "toolbox/WindowHandlers.h"
#include "ui/Canvas.h"
#include "ui/ExternalLabelWindow.h"

namespace {

class ExternalWindowTest : public SettingsWindowTest {
 protected:
  // Runs the loop until the posted window events and what they caused are done.
  static void Run() {
    QvEventLoopPass();
    Pump();
  }
  static void Post(WindowPtr w, UInt32 eventClass, UInt32 kind) {
    EventRef e = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, eventClass, kind, 0, 0, &e), noErr);
    SetEventParameter(e, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
    PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard);
    ReleaseEvent(e);
    Run();
  }
  static OSStatus Send(WindowPtr w, UInt32 eventClass, UInt32 kind) {
    EventRef e = nullptr;
    CreateEvent(nullptr, eventClass, kind, 0, 0, &e);
    SetEventParameter(e, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
    const OSStatus result = SendEventToEventTarget(e, GetWindowEventTarget(w));
    ReleaseEvent(e);
    return result;
  }
  // The window's pixels, and the window painted black behind its owner's back.
  static std::vector<uint32_t> Pixels(WindowPtr w) {
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(w));
    Rect r;
    GetWindowPortBounds(w, &r);
    std::vector<uint32_t> out;
    for (short v = r.top; v < r.bottom; ++v) {
      for (short h = r.left; h < r.right; ++h) {
        RGBColor c;
        GetCPixel(h, v, &c);
        out.push_back(uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8));
      }
    }
    SetPort(saved);
    return out;
  }
  // Pixels that differ; the blinking caret of a focused field makes a few.
  static size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  }
  static constexpr size_t kCaret = 40;
  static void Blacken(WindowPtr w) {
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(w));
    Rect r;
    GetWindowPortBounds(w, &r);
    PaintRect(&r);
    SetPort(saved);
  }
  void TearDown() override {
    CloseNewTypeWindow();
    SettingsWindowTest::TearDown();
  }
};

TEST_F(ExternalWindowTest, HandlerDrawsTheWindowsAndTakesTheirEvents) {
  const std::vector<uint32_t> drawn = Pixels(wp);
  startWindow(wp);
  EventHandlerRef installed = windowEventHandlerRef;
  ASSERT_TRUE(installed);

  // Asked to draw its content, with no update owed: the settings window
  // draws itself again.
  Blacken(wp);
  ASSERT_GT(Differing(Pixels(wp), drawn), 1000u);
  Post(wp, kEventClassWindow, kEventWindowDrawContent);
  EXPECT_LT(Differing(Pixels(wp), drawn), kCaret);
  // An update the loop would have delivered comes as draw content.
  Blacken(wp);
  Rect all;
  InvalWindowRect(wp, GetWindowPortBounds(wp, &all));
  Pump();
  EXPECT_LT(Differing(Pixels(wp), drawn), kCaret);

  // A press that would bring a window forward beeps.
  const int beeps = QvBeepCount();
  Post(wp, kEventClassWindow, kEventWindowGetClickActivation);
  EXPECT_EQ(QvBeepCount(), beeps + 1);

  // What the handler answers each event it is installed for.
  struct Case {
    UInt32 eventClass, kind;
    OSStatus result;
  };
  const Case kCases[] = {
      {kEventClassWindow, kEventWindowActivated, noErr},
      {kEventClassWindow, kEventWindowDeactivated, noErr},
      {kEventClassWindow, kEventWindowBoundsChanged, noErr},
      {kEventClassWindow, kEventWindowCursorChange, noErr},
      {kEventClassWindow, kEventWindowClose, noErr},
      {kEventClassWindow, kEventWindowZoom, noErr},
      {kEventClassWindow, kEventWindowContextualMenuSelect, noErr},
      {kEventClassWindow, kEventWindowGetMinimumSize, noErr},
      {kEventClassWindow, kEventWindowHandleContentClick, noErr},
      {kEventClassKeyboard, kEventRawKeyDown, eventNotHandledErr},
      {kEventClassWindow, 24, eventNotHandledErr},  // shown: not installed
  };
  for (const Case& c : kCases) EXPECT_EQ(Send(wp, c.eventClass, c.kind), c.result) << "kind " << c.kind;
  // A posted close is taken: the window stays.
  Post(wp, kEventClassWindow, kEventWindowClose);
  EXPECT_TRUE(IsValidWindowPtr(wp));

  // Keys are passed on to the window's own key routine.
  ClickField(TEH);
  Type("590");
  EXPECT_EQ(Text(TEH), "590");

  // Removed: no beep, and the loop's update events draw the window again.
  CloseNewTypeWindow();
  EXPECT_EQ(RemoveEventHandler(installed), paramErr);
  Post(wp, kEventClassWindow, kEventWindowGetClickActivation);
  EXPECT_EQ(QvBeepCount(), beeps + 1);
  const std::vector<uint32_t> typed = Pixels(wp);
  Blacken(wp);
  InvalWindowRect(wp, GetWindowPortBounds(wp, &all));
  Pump();
  EXPECT_LT(Differing(Pixels(wp), typed), kCaret);
}

TEST_F(ExternalWindowTest, LabelSetupOpensAsItsOwnWindow) {
  labelBack.labelWidth = 2400;
  labelBack.labelHeight = 1000;
  labelBack.across = 0;
  labelBack.down = QvPackCount(3, 0);
  labelBack.sheetWidth = 5953;
  labelBack.sheetHeight = 8419;
  glablayer = 0;  // the measurements
  startX = startY = 4;
  QvOpenLabelSetupWindow();
  WindowPtr earlier = LabelWin;
  ASSERT_TRUE(earlier);

  loadExternalWindow(nullptr);
  ASSERT_TRUE(LabelWin);
  int setupWindows = 0;
  for (WindowPtr w = GetNextWindow(nullptr); w; w = GetNextWindow(w)) setupWindows += w->title == "Label Setup";
  EXPECT_EQ(setupWindows, 1) << "the open one was closed first";
  EXPECT_EQ(FrontWindowF(), LabelWin) << "in front of all but the floating settings window";
  EXPECT_EQ(activeWindow, LabelWin);
  EXPECT_FALSE(LabelWin->goAway);
  const Rect content = QvContentRect(LabelWin);
  EXPECT_EQ(content.left, 300);
  EXPECT_EQ(content.top, 100);
  EXPECT_EQ(content.right - content.left, 580);
  EXPECT_EQ(content.bottom - content.top, 295);
  EXPECT_EQ(startX, 0);
  EXPECT_EQ(startY, 0);
  EXPECT_EQ(QvLabelCount(labelBack2.across), 1);
  EXPECT_EQ(QvLabelCount(labelBack2.down), 3);
  EXPECT_EQ(curLocalTE, kFieldGutterColumn) << "Tab moved the focus on from the sheet height";

  // After a press in the field, keys go to it, though the settings window
  // floats in front.
  const Rect field = QvLabelSetupWindowLayout().fields[kFieldGutterColumn];
  const Point at{short((field.top + field.bottom) / 2), short((field.left + field.right) / 2)};
  QvPostMouseDown(LabelWin, at, 0);
  QvPostMouseUp(LabelWin, at, 0);
  Type("2");
  EXPECT_EQ(Text(TELocal[kFieldGutterColumn]), "2");

  // Drawn again through the handler when asked for its content.
  startWindow(LabelWin);
  const std::vector<uint32_t> drawn = Pixels(LabelWin);
  Blacken(LabelWin);
  Post(LabelWin, kEventClassWindow, kEventWindowDrawContent);
  EXPECT_LT(Differing(Pixels(LabelWin), drawn), kCaret);
  const std::string path = qvtest::OutDir() + "/external-label-window.png";
  EXPECT_TRUE(QvSaveWindowPNG(LabelWin, path.c_str())) << path;
}

// How the screen closes: its fields go with it, the picture of the page
// only with how 0, and with how 1 the preview follows the label size.
TEST_F(ExternalWindowTest, ClosingBringsThePreviewUpToDate) {
  struct Case {
    int how;
    bool labelSize, previewOpen;
    bool previewAfter, pictureKept;
  };
  const Case kCases[] = {
      {1, true, false, true, true},    // the missing preview is made
      {1, true, true, true, true},     // the open one is drawn again
      {1, false, true, false, true},   // no label: the preview goes
      {0, true, false, false, false},  // the page picture goes; the preview is left
      {2, false, true, true, true},    // only the window
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("how " + std::to_string(c.how) + (c.labelSize ? ", a label" : ", no label") +
                 (c.previewOpen ? ", preview open" : ""));
    labelBack.labelWidth = c.labelSize ? 2400 : 0;
    labelBack.labelHeight = c.labelSize ? 1000 : 0;
    if (c.previewOpen && !disp2) NewPreviewWindow();
    if (!c.previewOpen) ClosePreview();
    WindowPtr preview = disp2;
    loadExternalWindow(nullptr);
    ASSERT_TRUE(LabelWin);
    Rect frame{0, 0, 10, 10};
    Pict2 = OpenPicture(&frame);
    ClosePicture();
    Pump();

    closeExternalWindow(LabelWin, c.how);
    EXPECT_FALSE(LabelWin);
    for (int k = 0; k <= kSetupFields; ++k) EXPECT_FALSE(TELocal[k]) << k;
    EXPECT_EQ(curLocalTE, 0);
    EXPECT_EQ(disp2 != nullptr, c.previewAfter);
    if (c.previewOpen && c.previewAfter) {
      EXPECT_EQ(disp2, preview);
      if (c.how == 1) {
        EXPECT_FALSE(EmptyRgn(disp2->updateRgn)) << "the open preview is invalidated";
      }
    }
    EXPECT_EQ(Pict2 != nullptr, c.pictureKept);
    if (Pict2) KillPicture(Pict2);
    Pict2 = nullptr;
    EXPECT_EQ(FrontWindow(), wp);
    EXPECT_FALSE(EmptyRgn(wp->updateRgn));
    Pump();
  }
}

}  // namespace
