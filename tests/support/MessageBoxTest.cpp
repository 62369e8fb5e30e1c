// The message box window: its picture, what dismisses it, unattended runs
// and label mode.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "codes/Codes.h"
#include "support/SupportFixture.h"
#include "toolbox/Events.h"
#include "toolbox/Launch.h"
#include "toolbox/Resources.h"
#include "toolbox/PictureKit.h"

using qdtest::Pixel;

namespace {

constexpr uint32_t kBlack = 0x000000, kYellow = 0xFFFF00, kAmber = 0xFFCC00, kBrown = 0xCC9900;
constexpr uint32_t kLightGrey = 0xEAEAEA;
const Point kOnButton{54, 290};    // local to the box
const Point kOnText{30, 100};
const Point kOnLeftPanel{40, 10};

std::string Text(short n) {
  char text[256];
  return StringResourceGetString(text, 136, n);
}

void PostClick(WindowPtr w, Point local) {
  QvPostMouseDown(w, local, 0);
  QvPostMouseUp(w, local, 0);
}

bool Dark(uint32_t p) { return ((p >> 16) & 0xFF) < 0x70 && ((p >> 8) & 0xFF) < 0x70 && (p & 0xFF) < 0x70; }

// The first key left in the queue, 0 when none.
unsigned char QueuedKey() {
  EventRecord e;
  return EventAvail(keyDownMask, &e) ? static_cast<unsigned char>(e.message & charCodeMask) : 0;
}

bool MouseQueued() {
  EventRecord e;
  return EventAvail(mDownMask | mUpMask, &e);
}

}  // namespace

class MessageBoxTest : public SupportTest {};

TEST_F(MessageBoxTest, PictureOfTheBox) {
  WindowPtr box = QvOpenMessageBox(33, Text(33).c_str());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box, disp);
  EXPECT_EQ(qdtest::Str(QvContentRect(box)), qdtest::Str(Rect{65, 220, 135, 580}));
  EXPECT_EQ(QvGetWindowKind(box), kQvModalWindow);
  EXPECT_EQ(GetWRefCon(box), 1);
  EXPECT_EQ(FrontWindow(), box);
  Str255 title;
  GetWTitle(box, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Quorvel Message");
  ASSERT_TRUE(QvSaveWindowPNG(box, Png("message-33").c_str()));
  GrafPtr p = GetWindowPort(box);

  // Both panels: black edges, and the bands of phase 1 start at rows -20 + 17k.
  for (short left : {0, 340}) {
    for (short v : {0, 10, 40, 69}) {
      EXPECT_EQ(Pixel(p, left, v), kBlack) << left << "," << v;
      EXPECT_EQ(Pixel(p, left + 19, v), kBlack) << left << "," << v;
    }
    for (short y : {14, 31, 48}) {
      EXPECT_EQ(Pixel(p, left + 1, y), kYellow) << left << "," << y;
      EXPECT_EQ(Pixel(p, left + 1, y + 5), kYellow) << left << "," << y;  // 6 pixels tall
      EXPECT_EQ(Pixel(p, left + 2, y + 1), kAmber) << left << "," << y;
      EXPECT_EQ(Pixel(p, left + 6, y + 5), kBrown) << left << "," << y;
      EXPECT_EQ(Pixel(p, left + 18, y + 17), kBrown) << left << "," << y;
    }
  }
  // The grey background around the text and the button.
  EXPECT_EQ(Pixel(p, 25, 5), kLightGrey);
  EXPECT_EQ(Pixel(p, 200, 65), kLightGrey);
  EXPECT_EQ(Pixel(p, 256, 54), kLightGrey);
  // The button: its frame on the given rectangle, its title inside.
  EXPECT_EQ(Pixel(p, 257, 54), kBlack);
  EXPECT_EQ(Pixel(p, 322, 54), kBlack);
  EXPECT_EQ(Pixel(p, 290, 46), kBlack);
  EXPECT_EQ(Pixel(p, 290, 62), kBlack);
  EXPECT_EQ(Pixel(p, 290, 63), kLightGrey);
  EXPECT_GT(qdtest::InkOf(p, Rect{48, 259, 61, 321}).count, 0);
  // The text: wrapped into the text rectangle, centred both ways, nothing
  // outside it but the panels and the button.
  Rect ink{};
  bool any = false;
  for (short v = 0; v < 70; ++v)
    for (short h = 20; h < 340; ++h) {
      if (!Dark(Pixel(p, h, v))) continue;
      const bool inButton = v >= 46 && v < 63 && h >= 257 && h < 323;
      if (inButton) continue;
      EXPECT_TRUE(v >= 10 && v < 50 && h >= 35 && h < 325) << h << "," << v;
      if (!any) ink = Rect{v, h, short(v + 1), short(h + 1)};
      any = true;
      ink.top = std::min(ink.top, v);
      ink.left = std::min(ink.left, h);
      ink.bottom = std::max<short>(ink.bottom, short(v + 1));
      ink.right = std::max<short>(ink.right, short(h + 1));
    }
  ASSERT_TRUE(any);
  EXPECT_GT(ink.bottom - ink.top, 20);  // more than one line
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 180.0, 4.0);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30.0, 4.0);

  // A click on the text is taken and ignored; the click on the button ends
  // the box; the key after it is left for whoever comes next.
  PostClick(box, kOnText);
  PostClick(box, kOnButton);
  QvPostKey('k', 0x28, 0);
  messEvent(33);
  EXPECT_FALSE(MouseQueued());
  EXPECT_EQ(QueuedKey(), 'k');
  EXPECT_EQ(QvFailureCount(), 0);
  QvCloseMessageBox();
  EXPECT_EQ(disp, nullptr);
  EXPECT_EQ(QvWindowCount(), 0);
}

TEST_F(MessageBoxTest, MessageReturnsAfterTheButtonOnly) {
  wp = Make(100, 300, 200, 100, 1);
  qdtest::World world(10, 10);
  GrafPtr before = world.get();
  // Clicks elsewhere come first: in the box's text, on a panel, in another window.
  const Point boxTopLeft{65, 220};
  auto global = [&](Point local) { return Point{short(local.v + boxTopLeft.v), short(local.h + boxTopLeft.h)}; };
  PostClick(nullptr, global(kOnText));
  PostClick(nullptr, global(kOnLeftPanel));
  PostClick(wp, Point{50, 50});
  PostClick(nullptr, global(kOnButton));
  QvPostKey('k', 0x28, 0);
  Message(33);
  EXPECT_FALSE(MouseQueued());   // all four clicks were consumed...
  EXPECT_EQ(QueuedKey(), 'k');   // ...and nothing after the button
  EXPECT_EQ(QvFailureCount(), 0);
  EXPECT_EQ(disp, nullptr);
  EXPECT_EQ(QvWindowCount(), 1);  // only wp
  EXPECT_EQ(QvMessagesRaised(), 1);
  GrafPtr after;
  GetPort(&after);
  EXPECT_EQ(after, before);
}

TEST_F(MessageBoxTest, KeysDismissAndReleasingOffTheButtonToo) {
  const unsigned char text[] = "\x0BHello there";
  // A key: the first one ends the box, the second stays.
  PostClick(nullptr, Point{65 + 30, 220 + 100});
  QvPostKey('a', 0x00, 0);
  QvPostKey('b', 0x0B, 0);
  MessageOld(text);
  EXPECT_EQ(QueuedKey(), 'b');
  EXPECT_FALSE(MouseQueued());
  QvResetEvents();

  // Pressed on the button and released outside it: dismissed as well.
  QvPostMouseDown(nullptr, Point{65 + 54, 220 + 290}, 0);
  QvPostMouseMove(nullptr, Point{65 + 20, 220 + 100});
  QvPostMouseUp(nullptr, Point{65 + 20, 220 + 100}, 0);
  QvPostKey('z', 0x06, 0);
  Message(29);
  EXPECT_EQ(QueuedKey(), 'z');
  EXPECT_EQ(QvFailureCount(), 0);
  EXPECT_EQ(QvWindowCount(), 0);
}

TEST_F(MessageBoxTest, UpdatesRedrawNumberedMessagesOnly) {
  for (int number : {29, 0}) {
    WindowPtr box = QvOpenMessageBox(number, "A given text");
    ASSERT_NE(box, nullptr);
    GrafPtr p = GetWindowPort(box);
    carbSetPort(box);
    BackColor(whiteColor);
    Rect all{0, 0, 70, 360};
    EraseRect(&all);
    InvalWindowRect(box, &all);
    testing::internal::CaptureStderr();
    messEvent(short(number));  // the update, then nothing left: the box gives up
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Pixel(p, 0, 10), number ? kBlack : 0xFFFFFFu) << number;
    EXPECT_EQ(Pixel(p, 25, 5), number ? kLightGrey : 0xFFFFFFu) << number;
    QvCloseMessageBox();
  }
}

// A numbered message given with a detail shows the detail, when it opens
// and at every update: its box is drawn as the same text given alone.
TEST_F(MessageBoxTest, ANumberedMessageShowsTheDetailItWasGiven) {
  const std::string text = Text(193) + " (qvfile: job 12 aborted)";
  auto picture = [&](int number, bool update) {
    WindowPtr box = QvOpenMessageBox(number, text.c_str());
    EXPECT_NE(box, nullptr);
    if (update) messUpdate(short(number));
    std::vector<uint32_t> pixels;
    for (short v = 10; v < 50; ++v)
      for (short h = 35; h < 325; ++h) pixels.push_back(Pixel(GetWindowPort(box), h, v));
    QvCloseMessageBox();
    return pixels;
  };
  const std::vector<uint32_t> given = picture(0, false);
  EXPECT_EQ(picture(193, false), given) << "the detail is not shown";
  EXPECT_EQ(picture(193, true), given) << "an update loses the detail";
}

namespace {

std::vector<std::pair<int, std::string>> gRaised;  // the texts the messages below raise

}  // namespace

// A text longer than the box's three lines makes the box as tall as the text
// needs, the button below it, within the screen: every word shows, wrapped,
// nothing drawn outside the text but the sides and the button. A path too
// long for a line is shortened in its middle, its end (the file's name and
// what follows) shown. The texts as the program raises them: a file that
// cannot be made, a serial number of the wrong length, a refused record,
// and the longest detail a message may carry.
TEST_F(MessageBoxTest, ALongTextGrowsTheBoxAndAPathIsShortenedInItsMiddle) {
  const QvMessageHooks kept = QvGetMessageHooks();
  gRaised.clear();
  QvSetMessageHooks({[](int number, const char* text) { gRaised.emplace_back(number, text); }, nullptr});
  const std::string file = "EAN-UCC-13-5901234123457.EPS";
  const std::string path = "/home/someone/" + std::string(70, 'd') + "/deeper/and/deeper/" + file;
  MessageWith(33, path.c_str());
  Message(92);
  QvDocumentMessageWith(101, "record 3: U+0141");
  std::string longest;
  while (longest.size() + 9 < kMessageTextSize - Text(102).size() - 4) longest += "refused, ";
  QvSetMessageContext("Record 12345 of the import file: ");
  MessageWith(102, longest.c_str());
  QvSetMessageContext("");
  QvSetMessageHooks(kept);
  ASSERT_EQ(gRaised.size(), 4u);

  const Rect screen = QvDesktopBounds();
  for (const auto& [number, text] : gRaised) {
    SCOPED_TRACE(number);
    WindowPtr box = QvOpenMessageBox(number, text.c_str());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QvSaveWindowPNG(box, Png(("message-long-" + std::to_string(number)).c_str()).c_str()));
    const Rect content = QvContentRect(box);
    EXPECT_EQ(content.right - content.left, 360);
    EXPECT_TRUE(content.top >= screen.top && content.bottom <= screen.bottom) << qdtest::Str(content);
    const Rect textRect = QvMessageBoxTextRect(), button = QvMessageBoxButtonRect();
    EXPECT_EQ(button.bottom, content.bottom - content.top - 7);
    // Every word in its place; a cut only in the path, keeping its end.
    std::string shown;
    for (const std::string& line : QvMessageBoxLines()) shown += line;
    const size_t cut = shown.find('\xC9');
    if (number == 33) {
      ASSERT_NE(cut, std::string::npos) << shown;
      EXPECT_EQ(shown.substr(0, cut), text.substr(0, cut));
      const std::string after = shown.substr(cut + 1);
      EXPECT_EQ(text.substr(text.size() - after.size()), after);
      EXPECT_NE(after.find(file + ")"), std::string::npos) << after;
      EXPECT_NE(shown.substr(0, cut).find("(/home/"), std::string::npos) << shown;
    } else {
      EXPECT_EQ(shown, text);
    }
    // Nothing drawn outside the text but the striped sides and the button;
    // the text keeps above the button.
    GrafPtr p = GetWindowPort(box);
    int outside = 0;
    for (short v = 0; v < content.bottom - content.top; ++v)
      for (short h = 20; h < 340; ++h) {
        if (!Dark(Pixel(p, h, v))) continue;
        const bool inButton = v >= button.top && v < button.bottom && h >= button.left && h < button.right;
        const bool inText = v >= textRect.top && v < button.top && h >= textRect.left && h < textRect.right;
        outside += !inButton && !inText;
      }
    EXPECT_EQ(outside, 0);
    QvCloseMessageBox();
  }
}

// A text longer than the box's three lines (a message naming a file deep in
// folders whose names hold blanks, so that the path wraps) grows the box
// downwards until it shows whole: the text ink goes on below the third line,
// the panels and the button move with the foot, and the box stays as wide.
TEST_F(MessageBoxTest, ALongDetailGrowsTheBoxToShowTheWholeText) {
  const std::string path = "/home/someone/Labels/price labels of the spring and summer sale in the shop/" +
                           std::string(60, 'f') + "/price-labels/logo.png";
  WindowPtr box = QvOpenMessageBox(105, (Text(105) + " (" + path + ")").c_str());
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(QvSaveWindowPNG(box, Png("message-105-long").c_str()));
  const Rect content = QvContentRect(box);
  EXPECT_EQ(content.right - content.left, 360);
  const short height = short(content.bottom - content.top);
  ASSERT_GT(height, 70);
  GrafPtr p = GetWindowPort(box);
  EXPECT_EQ(Pixel(p, 0, short(height - 1)), kBlack);      // the left panel to the foot
  EXPECT_EQ(Pixel(p, 290, short(height - 8)), kBlack);    // the button's foot, 7 above the box's
  short lowest = 0;
  for (short v = 0; v < height; ++v)
    for (short h = 35; h < 250; ++h)
      if (Dark(Pixel(p, h, v))) lowest = v;
  EXPECT_GT(lowest, 50) << "no line below the third";
  EXPECT_LT(lowest, height - 10);
  QvCloseMessageBox();
}

TEST_F(MessageBoxTest, NobodyToAnswerWithoutADisplay) {
  // Only a click elsewhere: without a screen nothing else can come.
  PostClick(nullptr, Point{65 + 30, 220 + 100});
  testing::internal::CaptureStderr();
  Message(33);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Quorvel message 33: " + Text(33)), std::string::npos) << err;
  EXPECT_EQ(QvFailureCount(), 1);
  EXPECT_EQ(QvWindowCount(), 0);
}

TEST_F(MessageBoxTest, UnattendedRunsWriteToStandardError) {
  QvSetLaunchedWithArguments(true);
  ASSERT_TRUE(QvIsUnattended());
  QvPostKey('k', 0x28, 0);
  testing::internal::CaptureStderr();
  Message(33);
  const unsigned char text[] = "\x0E" "Caf\x8E not found";  // Mac Roman e acute
  MessageOld(text);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Quorvel message 33: " + Text(33) + "\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Quorvel message: Caf\xC3\xA9 not found\n"), std::string::npos) << err;
  EXPECT_EQ(QvFailureCount(), 2);
  EXPECT_EQ(QvWindowCount(), 0);  // no window was made
  EXPECT_EQ(QueuedKey(), 'k');    // and no event taken
}

TEST_F(MessageBoxTest, LabelModeOpensNoWindow) {
  labelBack.labelWidth = 2000;
  disp2 = Make(300, 300, 200, 150);
  Rect all{0, 0, 150, 200};
  ValidWindowRect(disp2, &all);
  inerror = 0;
  Message(29);
  EXPECT_EQ(std::string(gerrorstr), Text(29));
  EXPECT_EQ(inerror, 0);
  EXPECT_EQ(QvWindowCount(), 1);
  RgnHandle rgn = NewRgn();
  GetWindowUpdateRgn(disp2, rgn);
  EXPECT_TRUE(PtInRgn(Point{0, 0}, rgn));
  EXPECT_TRUE(PtInRgn(Point{149, 199}, rgn));  // the whole preview redraws
  DisposeRgn(rgn);

  inerror = 1;  // the dispatcher marks the code as failed
  Message(30);
  EXPECT_EQ(std::string(gerrorstr), Text(29));
  EXPECT_EQ(QvWindowCount(), 1);
  EXPECT_EQ(QvFailureCount(), 0);

  // A given text still opens the box in label mode, and marks the code.
  inerror = 0;
  QvPostKey('a', 0x00, 0);
  const unsigned char text[] = "\x05Hello";
  MessageOld(text);
  EXPECT_EQ(inerror, 1);
  EXPECT_EQ(QueuedKey(), 0);  // the key went to the box
  EXPECT_EQ(QvFailureCount(), 0);
}

// A message for the caller alone (the person cancelled the panel that
// asked for the work's place) opens no box and takes no event, in label
// mode either, and fails the work: a run started with arguments writes it
// to standard error and counts it for its exit status; one started without
// has nobody to tell. A hook in place (a bus caller's answer) takes it.
TEST_F(MessageBoxTest, ACallersMessageOpensNoBox) {
  const char* const kShown = "shown";
  static std::vector<std::pair<int, std::string>> sTaken;
  const struct {
    const char* what;
    bool launched;
    bool labelMode;
    bool hook;
  } cases[] = {
      {"no arguments", false, false, false},
      {"no arguments, label mode", false, true, false},
      {"launched with arguments", true, false, false},
      {"launched with arguments, label mode", true, true, false},
      {"a hook in place", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QvSetLaunchedWithArguments(c.launched);
    labelBack.labelWidth = c.labelMode ? 2000 : 0;
    std::snprintf(gerrorstr, sizeof gerrorstr, "%s", kShown);
    inerror = 0;
    sTaken.clear();
    if (c.hook) QvSetMessageHooks({[](int n, const char* text) { sTaken.push_back({n, text}); }, nullptr});
    const int raised = QvMessagesRaised(), toCaller = QvMessagesToCaller(), failures = QvFailureCount();
    QvPostKey('k', 0x28, 0);
    testing::internal::CaptureStderr();
    QvCallerMessage(208);
    const std::string err = testing::internal::GetCapturedStderr();
    QvDefaultMessageHooks();
    EXPECT_EQ(QvWindowCount(), 0);
    EXPECT_EQ(QueuedKey(), 'k');
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(std::string(gerrorstr), kShown);
    EXPECT_EQ(QvMessagesRaised(), raised + 1);
    const bool written = c.launched && !c.hook;
    EXPECT_EQ(err, written ? "Quorvel message 208: " + Text(208) + "\n" : "");
    EXPECT_EQ(QvMessagesToCaller(), toCaller + (written ? 1 : 0));
    EXPECT_EQ(QvFailureCount(), failures + (written ? 1 : 0));
    EXPECT_EQ(sTaken, (c.hook ? std::vector<std::pair<int, std::string>>{{208, Text(208)}}
                              : std::vector<std::pair<int, std::string>>{}));
  }
  labelBack.labelWidth = 0;
}

TEST(StripedPanels, PhaseShiftsTheBandsByTen) {
  struct Case {
    int phase;
    short firstRow;  // top of the first whole yellow dot
  } cases[] = {{1, 14}, {0, 7}, {5, 14}};
  for (const Case& c : cases) {
    qdtest::World world(20, 70);
    Rect r{0, 0, 70, 20};
    DrawDiagonals(&r, c.phase);
    EXPECT_EQ(Pixel(world.get(), 1, c.firstRow), kYellow) << c.phase;
    EXPECT_EQ(Pixel(world.get(), 1, c.firstRow - 1), kBlack) << c.phase;
    EXPECT_EQ(Pixel(world.get(), 1, c.firstRow + 6), kBlack) << c.phase;
    RGBColor fore;
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0);
  }
}
