// A new label edited as a user does it on an X11 desktop, under openbox and
// with no window manager: the real program on a private Xvfb, driven only by
// xdotool's keys and clicks, what it shows compared as pictures.
//
// File > New Label: the Layout dialog's fields take the editing keys of
// every field (Ctrl-A selects a field's text, Home and End move the caret).
// A rectangle drawn on the empty label goes again at Ctrl-Z and comes back
// at Edit > Undo. A line drawn with the line tool at its width of 1 point
// shows at the zooms 200, 100 and 50; a text item made italic in the Txt
// tab leans on the canvas, and the label's PDF embeds the oblique face. The
// label saved holds the sheet typed and the items. Dragged, the rectangle
// makes changes not saved: another label file opened over them by another
// program's call is refused, and by a second start on the display (what a
// double click on the file does) asks first; Cancel keeps the label, Save
// writes it before the other file opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/BusService.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Ghostscript.h"
#include "common/PdfTable.h"
#include "common/PrivateBus.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "state/Shared.h"

// A namespace of its own: the folder's tests are compiled together.
namespace labeleditingwalk {

namespace fs = std::filesystem;
using qvtest::User;
using qvtest::WaitUntil;

constexpr double kStart = qvtest::kAppStart, kStep = qvtest::kAppStep;
constexpr const char* kCanvas = "Untitled";
constexpr const char* kQuestion = "Question";  // the save question
// The Edit menu (130) in the menu bar, its first item Undo.
constexpr short kEditMenuH = 93, kEditMenu = 130, kUndoItem = 1;
// The canvas shows the label from this point of its content at zoom 100;
// the label typed is 90 x 80 mm, 255 x 226 points.
constexpr int kLabelH = 32, kLabelV = 52, kLabelWidth = 255, kLabelHeight = 226;
// The tool palette's cells (column, row from 1), 20 pixels apart.
int ToolH(int column) { return 20 * column - 4; }
int ToolV(int row) { return 20 * row + 16; }
// The settings window's Txt tab (the fifth of its lower row) and there the
// Italic mark of a text item.
constexpr int kTxtTabH = 102, kTxtTabV = 272, kItalicH = 14, kItalicV = 104;

// The dark pixels of a picture of the screen.
int DarkPixels(const std::string& png) {
  qvtest::Bitmap b;
  if (!qvtest::ReadPngGray(png, &b)) return -1;
  return int(std::count_if(b.px.begin(), b.px.end(), [](uint8_t v) { return v < 128; }));
}

// How far the ink of a line of text leans: the mean column of its dark
// pixels in the top quarter of its rows less that in the bottom quarter,
// over the rows between them (0 upright, the tangent of the slant).
double Lean(const std::string& png) {
  qvtest::Bitmap b;
  if (!qvtest::ReadPngGray(png, &b)) return -1;
  int first = -1, last = -1;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (b.at(x, y) < 128) {
        if (first < 0) first = y;
        last = y;
      }
  const int quarter = (last - first + 1) / 4;
  if (first < 0 || quarter < 2) return -1;
  const auto meanColumn = [&](int from, int to) {
    double sum = 0;
    int n = 0;
    for (int y = from; y < to; ++y)
      for (int x = 0; x < b.width; ++x)
        if (b.at(x, y) < 128) sum += x, ++n;
    return n ? sum / n : 0.0;
  };
  return (meanColumn(first, first + quarter) - meanColumn(last + 1 - quarter, last + 1)) / (last + 1 - quarter - first);
}

void Walk(const std::string& display, bool framed) {
  const std::string mode = framed ? "bare" : "managed";
  const std::string home = qvtest::ScratchDir("label-editing-walk-home-" + mode);
  const std::string work = qvtest::ScratchDir("label-editing-walk-" + mode);
  const std::string shots = qvtest::OutDir() + "/label-editing-walk-" + mode;
  const std::string label = work + "/edited.lbl";

  // A session bus of the walk's own, for the calls of another program and
  // for the second start.
  qvtest::PrivateBus bus(false);
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  const qvtest::EnvironmentGuard env({"DBUS_SESSION_BUS_ADDRESS"});
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);

  qvtest::AppOnDisplay app({}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), framed);
  ASSERT_NE(user.Window(qvtest::kSettingsTitle, kStart), 0u) << app.Errors();

  // File > New Label. The Layout dialog opens with the sheet width's field
  // in front: Ctrl-A, "10", Home, "2" make it 210; Tab selects the height's
  // text: "9", Home, "2", End, "7" make it 297. The other fields are typed
  // over as Tab selects them: an A4 sheet of 2 x 3 labels of 90 x 80 mm.
  ASSERT_TRUE(user.FileMenu(qvtest::kFileNewLabel));
  ASSERT_NE(user.Window(qvtest::kLayoutTitle), 0u) << app.Errors();
  ASSERT_TRUE(user.Keys({"ctrl+a"}));
  ASSERT_TRUE(user.Type("10"));
  ASSERT_TRUE(user.Keys({"Home"}));
  ASSERT_TRUE(user.Type("2"));
  ASSERT_TRUE(user.Keys({"Tab"}));
  ASSERT_TRUE(user.Type("9"));
  ASSERT_TRUE(user.Keys({"Home"}));
  ASSERT_TRUE(user.Type("2"));
  ASSERT_TRUE(user.Keys({"End"}));
  ASSERT_TRUE(user.Type("7"));
  for (size_t i = 2; i < std::size(qvtest::kA4TwoByThreeTyped); ++i) {
    ASSERT_TRUE(user.Keys({"Tab"}));
    ASSERT_TRUE(user.Type(qvtest::kA4TwoByThreeTyped[i]));
  }
  user.Screenshot(shots + "-layout.png");
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_NE(user.Window(kCanvas), 0u) << "no canvas after the Layout dialog's OK; " << app.Errors();
  ASSERT_TRUE(user.Gone(qvtest::kLayoutTitle));

  // The label on the canvas, as a picture.
  std::string canvas = kCanvas;  // its title: the label's file once saved
  auto labelShot = [&](const std::string& name) {
    const std::string path = shots + "-" + name + ".png";
    user.Settle();
    EXPECT_TRUE(user.ShotOfContent(canvas, kLabelH + 1, kLabelV + 1, kLabelH + kLabelWidth - 1,
                                   kLabelV + kLabelHeight - 1, path))
        << name;
    return path;
  };
  const std::string empty = labelShot("empty");

  // The rectangle tool (the left half of the palette's third row); a
  // rectangle dragged out from label point (40, 40) to (160, 120).
  ASSERT_TRUE(user.Click("Tools", 10, 76));
  int left = 0, top = 0;
  ASSERT_TRUE(user.ContentOrigin(kCanvas, false, &left, &top));
  ASSERT_TRUE(user.PressAndReleaseAt(kCanvas, kLabelH + 40, kLabelV + 40, left + kLabelH + 160, top + kLabelV + 120));
  const std::string drawn = labelShot("drawn");
  ASSERT_NE(qvtest::SamePictures(empty, drawn), "") << "no rectangle on the label";

  // Ctrl-Z: the label as it was; Edit > Undo: the rectangle again.
  ASSERT_TRUE(user.Keys({"ctrl+z"}));
  EXPECT_EQ(qvtest::SamePictures(empty, labelShot("undone")), "") << "Ctrl-Z left the rectangle";
  ASSERT_TRUE(user.Menu(kEditMenuH, kEditMenu, kUndoItem));
  EXPECT_EQ(qvtest::SamePictures(drawn, labelShot("redone")), "") << "Edit > Undo did not bring it back";

  // The line tool; a line dragged from label point (170, 60) to (230, 120):
  // 1 point wide. The text tool; "IIIIII" typed into a text item at (20,
  // 150). A click on the empty label (245, 100) leaves nothing selected.
  ASSERT_TRUE(user.Click("Tools", ToolH(2), ToolV(4)));
  ASSERT_TRUE(user.PressAndReleaseAt(kCanvas, kLabelH + 170, kLabelV + 60, left + kLabelH + 230, top + kLabelV + 120));
  ASSERT_TRUE(user.Click("Tools", ToolH(2), ToolV(1)));
  ASSERT_TRUE(user.Click(kCanvas, kLabelH + 20, kLabelV + 150));
  ASSERT_TRUE(user.Type("IIIIII"));
  auto deselect = [&] { return user.Click(kCanvas, kLabelH + 245, kLabelV + 100); };
  ASSERT_TRUE(deselect());

  // The zoom's buttons at the canvas's foot: 50 smaller, 50 larger.
  int width = 0, height = 0;
  ASSERT_TRUE(user.ContentSize(kCanvas, false, &width, &height));
  auto zoomOut = [&] { return user.Click(kCanvas, 8, height - 8); };
  auto zoomIn = [&] { return user.Click(kCanvas, 24, height - 8); };
  // A part of the label, in label points, as the canvas shows it at a zoom.
  auto shotAt = [&](double zoom, int x0, int y0, int x1, int y1, const std::string& name) {
    const std::string path = shots + "-" + name + ".png";
    user.Settle();
    EXPECT_TRUE(user.ShotOfContent(kCanvas, kLabelH + int(x0 * zoom), kLabelV + int(y0 * zoom),
                                   kLabelH + int(x1 * zoom), kLabelV + int(y1 * zoom), path))
        << name;
    return path;
  };
  // The line at 45 degrees crosses as many pixels as its box is wide, at
  // least: one a column (within the box, a point around it).
  auto expectLineAt = [&](double zoom) {
    const int dark = DarkPixels(shotAt(zoom, 167, 57, 233, 123, "line-" + std::to_string(int(zoom * 100))));
    EXPECT_GE(dark, int(60 * zoom)) << "the 1-point line at zoom " << zoom * 100;
  };

  // At 200: the line; the text upright, then leaning once Italic is
  // chosen for it (the item clicked, the Txt tab, its Italic mark).
  ASSERT_TRUE(zoomIn());
  ASSERT_TRUE(zoomIn());
  expectLineAt(2);
  const double upright = Lean(shotAt(2, 15, 148, 130, 172, "upright"));
  EXPECT_LT(std::fabs(upright), 0.05) << upright;
  ASSERT_TRUE(user.Click(kCanvas, kLabelH + 2 * 25, kLabelV + 2 * 156));
  ASSERT_TRUE(user.ClickSettings(kTxtTabH, kTxtTabV));
  ASSERT_TRUE(user.ClickSettings(kItalicH, kItalicV));
  ASSERT_TRUE(user.Click(kCanvas, kLabelH + 2 * 245, kLabelV + 2 * 100));
  const double italic = Lean(shotAt(2, 15, 148, 130, 172, "italic"));
  EXPECT_GT(italic, 0.12) << "Italic chosen, the text stands upright: " << italic;
  // At 100 and at 50 the line still shows.
  ASSERT_TRUE(zoomOut());
  ASSERT_TRUE(zoomOut());
  expectLineAt(1);
  ASSERT_TRUE(zoomOut());
  expectLineAt(0.5);
  ASSERT_TRUE(zoomIn());

  // Save As, the label's path typed.
  ASSERT_TRUE(user.FileMenu(qvtest::kFileSaveAs));
  ASSERT_NE(user.Window("Save"), 0u) << app.Errors();
  ASSERT_TRUE(user.Type(label));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(label) && user.Window("Save", 0) == 0; }, kStep)) << app.Errors();
  ASSERT_NE(user.Window(label), 0u) << "the canvas is not titled with its file; " << app.Errors();
  canvas = label;
  // The file: the sheet as typed (210 x 297 mm in 1/720 inch, cut to whole
  // units), the rectangle, the line and the italic text.
  const auto savedRect = [&](Rect* r) {
    const std::string bytes = qvtest::ReadFile(label);
    std::string why;
    ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
    ASSERT_EQ(labelBack.topItem, 2);
    EXPECT_EQ(QvLabelItem(labelParts[0])->iteTyp, kItemRect);
    EXPECT_EQ(QvLabelItem(labelParts[1])->iteTyp, kItemLine);
    EXPECT_EQ(QvLabelItem(labelParts[2])->iteTyp, kItemText);
    EXPECT_EQ(QvLabelItem(labelParts[2])->TEface & 2, 2);
    *r = QvLabelItem(labelParts[0])->itRect;
    killLabelItems();
  };
  Rect drawnRect{};
  savedRect(&drawnRect);
  EXPECT_EQ(labelBack.sheetWidth, 5952);
  EXPECT_EQ(labelBack.sheetHeight, 8418);

  // The rectangle dragged 30 points right and 20 down with the arrow tool.
  ASSERT_TRUE(user.Click("Tools", 16, 36));
  ASSERT_TRUE(user.ContentOrigin(label, false, &left, &top));
  ASSERT_TRUE(user.PressAndReleaseAt(label, kLabelH + 100, kLabelV + 80, left + kLabelH + 130, top + kLabelV + 100));
  const std::string dragged = labelShot("dragged");

  // Another program opens another label file over it: refused with the
  // message that says why, the label stays.
  const std::string other = work + "/other.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), other, fs::copy_options::overwrite_existing);
  for (const char* method : {"OpenDocuments", "PrintDocuments"}) {
    SCOPED_TRACE(method);
    std::string answer;
    EXPECT_NE(qvtest::RunProgram({"gdbus", "call", "--session", "--timeout", "120", "--dest", kBusName, "--object-path",
                                  kBusPath, "--method", std::string(kBusInterface) + "." + method, "['" + other + "']"},
                                 &answer),
              0);
    EXPECT_NE(answer.find("Quorvel message 201: "), std::string::npos) << answer;
    EXPECT_EQ(user.Window(other, 0), 0u) << "the other label opened";
  }

  // A second start with the other file asks; Cancel (Escape) keeps the
  // label as it is, and the start ends with the message.
  const std::string secondHome = qvtest::ScratchDir("label-editing-walk-second-" + mode);
  {
    qvtest::AppOnDisplay second({other}, display, secondHome, work);
    ASSERT_NE(user.Window(kQuestion), 0u) << "no save question; " << second.Errors() << app.Errors();
    user.Settle();
    user.Screenshot(shots + "-question.png");
    ASSERT_TRUE(user.Keys({"Escape"}));
    EXPECT_EQ(second.Wait(kStep), 1) << second.Errors();
    EXPECT_NE(second.Errors().find("Quorvel message 201: "), std::string::npos) << second.Errors();
  }
  EXPECT_TRUE(user.Gone(kQuestion));
  EXPECT_EQ(user.Window(other, 0), 0u) << "the other label opened";
  EXPECT_EQ(qvtest::SamePictures(dragged, labelShot("kept")), "") << "the label changed";
  Rect rect{};
  savedRect(&rect);
  EXPECT_EQ(std::vector<int>({rect.left, rect.top}), std::vector<int>({drawnRect.left, drawnRect.top}))
      << "saved without Save";

  // Again: Save (Return) writes the label with the rectangle moved, then
  // the other file opens.
  {
    qvtest::AppOnDisplay second({other}, display, secondHome, work);
    ASSERT_NE(user.Window(kQuestion), 0u) << "no save question; " << second.Errors() << app.Errors();
    ASSERT_TRUE(user.Keys({"Return"}));
    EXPECT_EQ(second.Wait(kStep), 0) << second.Errors();
  }
  ASSERT_NE(user.Window(other), 0u) << app.Errors();
  savedRect(&rect);
  EXPECT_GT(rect.left, drawnRect.left);
  EXPECT_GT(rect.top, drawnRect.top);

  // Quit; Don't Save (Ctrl-D) when the save question asks (every key
  // counts as a change).
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  ASSERT_TRUE(WaitUntil([&] { return app.Wait(0) != -1 || user.Window("Question", 0) != 0; }, kStep));
  if (app.Wait(0) == -1) {
    ASSERT_TRUE(user.Keys({"ctrl+d"}));
  }
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();

  // The label's PDF sets the italic text in Helvetica's oblique face, which
  // it embeds (the window manager changes nothing here: once is enough).
  if (framed) return;
  const std::string pdf = work + "/edited.pdf";
  const qvtest::AppRun written = qvtest::RunApp({label, "--script", "{saved:\"pdf\", export:\"" + pdf + "\"}", "--quit"}, home, work);
  ASSERT_EQ(written.status, 0) << written.errors;
  std::vector<std::string> fonts;
  for (const qvtest::PdfFontRow& row : qvtest::PdfFontRows(pdf)) fonts.push_back(row.name + " " + row.embedded);
  EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(), [](const std::string& f) {
    return f == "Helvetica-Oblique yes" || f.find("+Helvetica-Oblique yes") != std::string::npos;
  })) << ::testing::PrintToString(fonts);
}

TEST(UserWalkLabelEditing, LayoutKeysAndUndoOfTheFirstItemWithAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { Walk(display, false); });
}

TEST(UserWalkLabelEditing, LayoutKeysAndUndoOfTheFirstItemWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { Walk(display, true); });
}

}  // namespace labeleditingwalk
