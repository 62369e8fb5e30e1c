// A label whose picture file has gone, and its items cut into the next
// label, as a user meets them on an X11 desktop, under openbox and with no
// window manager: the real program on a private Xvfb driven only by
// xdotool, printing through the print window to the private CUPS
// scheduler's queue.
//
// The label opened shows a crossed frame where its picture stood; its print
// and the Output button are refused with a message, and nothing is printed
// or written. Its text and code, selected (a click, a Shift-click) and cut
// with Ctrl-X, go into a new label by Edit > Paste at their places, and its
// six labels print each with the code (zxing-cpp) and the text (pdftotext).
// Ctrl-C, Ctrl-V lays copies a step on, each with its own text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Ghostscript.h"
#include "common/PlacedEps.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "state/Shared.h"

// A namespace of its own: the folder's tests are compiled together.
namespace cutpastepicturewalk {

namespace fs = std::filesystem;
using qvtest::User;
using qvtest::WaitUntil;

constexpr double kStep = qvtest::kAppStep;
constexpr const char* kNewCanvas = "Untitled";
constexpr const char* kTabBar = "Quorvel";
// The Edit menu (130) in the menu bar: Paste is its fifth item.
constexpr short kEditMenuH = 93, kEditMenu = 130, kPasteItem = 5;
// The canvas shows the label from this point of its content at zoom 100.
constexpr int kLabelH = 32, kLabelV = 52;
// The opened label's items (points): the picture, the text, the code.
const Rect kPicture{4, 4, 44, 44}, kText{48, 10, 66, 206}, kCode{70, 10, 140, 206};
constexpr const char* kPriceText = "PRICE 10.00";

// The dark pixels of a part of a window (label points, at zoom 100).
int DarkOnCanvas(const User& user, const std::string& canvas, const Rect& r, const std::string& shot) {
  if (!user.ShotOfContent(canvas, kLabelH + r.left, kLabelV + r.top, kLabelH + r.right, kLabelV + r.bottom, shot))
    return -1;
  qvtest::Bitmap b;
  if (!qvtest::ReadPngGray(shot, &b)) return -1;
  return int(std::count_if(b.px.begin(), b.px.end(), [](uint8_t v) { return v < 128; }));
}

std::string WithoutBlanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
          s.end());
  return s;
}

void Walk(const std::string& display, bool framed) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string mode = framed ? "bare" : "managed";
  const std::string home = qvtest::ScratchDir("cut-paste-walk-home-" + mode);
  const std::string work = qvtest::ScratchDir("cut-paste-walk-" + mode);
  const std::string shots = qvtest::OutDir() + "/cut-paste-walk-" + mode;
  // The label links a picture file that is not there (moved away).
  const std::string picture = work + "/logo.png", opened = work + "/price.lbl";
  qvtest::WritePlacedEpsPriceLabel(opened, picture, 1, 1, true);
  const std::string saved = qvtest::ScratchDir("cut-paste-walk-labels-" + mode) + "/pasted.lbl";

  qvtest::AppOnDisplay app({opened}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), framed);
  ASSERT_NE(user.Window(qvtest::kSettingsTitle, qvtest::kAppStart), 0u) << app.Errors();
  ASSERT_NE(user.Window(opened), 0u) << app.Errors();
  user.Settle();
  user.Screenshot(shots + "-opened.png");

  // Where the picture stood: its crossed frame.
  EXPECT_GT(DarkOnCanvas(user, opened, kPicture, shots + "-missing-picture.png"), 100)
      << "the missing picture's place shows nothing";

  // Nothing is delivered without the picture: the message box says so (its
  // text names the file), Return closes it, and nothing was printed or
  // written. Ctrl-P, the print window's Print; then the tab bar's Output.
  const std::vector<std::string> files = qvtest::FolderFiles(work);
  const int jobs = qvtest::CupsJobsReceived();
  const auto refused = [&](const std::string& road) {
    EXPECT_NE(user.Window(qvtest::kMessageTitle), 0u) << road << " said nothing; " << app.Errors();
    user.Settle();
    user.Screenshot(shots + "-" + road + "-refused.png");
    EXPECT_TRUE(user.Keys({"Return"}));
    EXPECT_TRUE(user.Gone(qvtest::kMessageTitle));
    user.Settle();
    EXPECT_EQ(user.Window(qvtest::kPrintTitle, 0), 0u) << road << ": the print dialog opened";
    EXPECT_EQ(user.Window("Save", 0), 0u) << road << ": a save panel opened";
    EXPECT_EQ(qvtest::CupsJobsReceived(), jobs) << road;
    EXPECT_EQ(qvtest::FolderFiles(work), files) << road;
  };
  ASSERT_TRUE(user.Keys({"ctrl+p"}));
  ASSERT_NE(user.Window(qvtest::kPrintTitle), 0u) << app.Errors();
  ASSERT_TRUE(user.Keys({"Return"}));
  refused("print");
  int width = 0, height = 0;
  ASSERT_TRUE(user.ContentSize(kTabBar, false, &width, &height));
  ASSERT_TRUE(user.Click(kTabBar, width * 251 / 324, height / 2));  // "Output", the sixth of seven
  refused("output");

  // The canvas clicked beside the label (the tab bar had the keys), the
  // text clicked, the code Shift-clicked: Ctrl-X cuts both.
  ASSERT_TRUE(user.Click(opened, kLabelH + 400, kLabelV + 200));
  ASSERT_TRUE(user.Click(opened, kLabelH + 100, kLabelV + 57));
  ASSERT_TRUE(user.Run({"xdotool", "keydown", "shift"}));
  ASSERT_TRUE(user.Click(opened, kLabelH + 60, kLabelV + 90));  // on its bars
  ASSERT_TRUE(user.Run({"xdotool", "keyup", "shift"}));
  ASSERT_TRUE(user.Keys({"ctrl+x"}));
  EXPECT_EQ(DarkOnCanvas(user, opened, Rect{kText.top, kText.left, kCode.bottom, kCode.right}, shots + "-cut.png"), 0)
      << "the text or the code is still there";

  // File > New Label; the cut label is not saved. An A4 sheet of 2 x 3
  // labels; Edit > Paste.
  ASSERT_TRUE(user.FileMenu(qvtest::kFileNewLabel));
  ASSERT_TRUE(WaitUntil([&] { return user.Window("Question", 0) || user.Window(qvtest::kLayoutTitle, 0); }, kStep));
  if (user.Window("Question", 0)) {
    ASSERT_TRUE(user.Keys({"ctrl+d"}));
  }
  ASSERT_TRUE(user.TypeA4TwoByThreeLayout()) << app.Errors();
  ASSERT_NE(user.Window(kNewCanvas), 0u) << app.Errors();
  ASSERT_TRUE(user.Menu(kEditMenuH, kEditMenu, kPasteItem));
  EXPECT_GT(DarkOnCanvas(user, kNewCanvas, kCode, shots + "-pasted.png"), 500) << "no code pasted";

  // Printed: six labels to the default queue.
  ASSERT_TRUE(user.Keys({"ctrl+p"}));
  ASSERT_NE(user.Window(qvtest::kPrintTitle), 0u) << app.Errors();
  ASSERT_TRUE(user.Click(qvtest::kPrintTitle, 357, 50));  // the labels field, selected whole
  ASSERT_TRUE(user.Type("6"));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_NE(user.Window(qvtest::kPrintTitle), 0u) << app.Errors();  // the print dialog
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(WaitUntil([&] { return qvtest::CupsJobsReceived() > jobs; }, qvtest::kCupsJob)) << app.Errors();
  user.Settle();
  const std::string job = shots + "-job.pdf";
  ASSERT_TRUE(qvtest::WriteFile(job, qvtest::LastJobDocument()));

  // The canvas clicked beside the label (the print left another window
  // in front, and nothing selected); Ctrl-A, Ctrl-C, Ctrl-V: the copies a
  // step on. Saved (for the sheet and the items), then Quit.
  ASSERT_TRUE(user.Click(kNewCanvas, kLabelH + 400, kLabelV + 300));
  ASSERT_TRUE(user.Keys({"ctrl+a", "ctrl+c", "ctrl+v"}));
  user.Settle();
  user.Screenshot(shots + "-copied.png");
  ASSERT_TRUE(user.FileMenu(qvtest::kFileSaveAs));
  ASSERT_NE(user.Window("Save"), 0u) << app.Errors();
  ASSERT_TRUE(user.Type(saved));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(saved) && user.Window("Save", 0) == 0; }, kStep)) << app.Errors();
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();

  const std::string bytes = qvtest::ReadFile(saved);
  std::string why;
  ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
  const LabelLayout sheet = labelBack;
  // The text and the code where they stood (the code's box as the canvas
  // fits it to the symbol), then their copies a step on, the text's copy
  // with a text of its own.
  ASSERT_EQ(labelBack.topItem, 3);
  const auto rectOf = [](int n, short step) {
    const Rect& r = QvLabelItem(labelParts[n])->itRect;
    return std::vector<int>({r.top - step, r.left - step, r.bottom - step, r.right - step});
  };
  EXPECT_EQ(rectOf(0, 0), std::vector<int>({kText.top, kText.left, kText.bottom, kText.right}));
  EXPECT_EQ(rectOf(1, 0)[0], kCode.top);
  EXPECT_EQ(rectOf(1, 0)[1], kCode.left);
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(QvLabelItem(labelParts[n])->iteTyp, n % 2 == 0 ? kItemText : kItemBarcode);
    if (n >= 2) {
      EXPECT_EQ(rectOf(n, 10), rectOf(n - 2, 0));
    }
  }
  ASSERT_NE(QvLabelItem(labelParts[2])->externalH, QvLabelItem(labelParts[0])->externalH);
  EXPECT_STREQ(*QvHandleOfRef(QvLabelItem(labelParts[2])->externalH), kPriceText);
  killLabelItems();

  // Each printed label carries the pasted code and text.
  const std::vector<qvtest::PrintedLabel> labels = qvtest::ReadLabels(job, 1, sheet);
  ASSERT_EQ(labels.size(), 6u);
  for (size_t n = 0; n < labels.size(); ++n) {
    SCOPED_TRACE("label " + std::to_string(n + 1));
    EXPECT_EQ(labels[n].code, "5901234123457");
    EXPECT_NE(WithoutBlanks(labels[n].text).find(WithoutBlanks(kPriceText)), std::string::npos) << labels[n].text;
  }
}

TEST(UserWalkCutPastePicture, AMissingPictureIsShownAndRefusedAndCutItemsPrintInTheNextLabelWithAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { Walk(display, false); });
}

TEST(UserWalkCutPastePicture, AMissingPictureIsShownAndRefusedAndCutItemsPrintInTheNextLabelWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { Walk(display, true); });
}

}  // namespace cutpastepicturewalk
