// Where printed sheets end, as a new user prints them on an X11 desktop,
// with openbox and without a window manager: the real program on a private
// Xvfb driven only by xdotool, printing through the print window and the
// print dialog to the private CUPS scheduler's file queue. Every label of a
// job is decoded (zxing-cpp) and its text read back (pdftotext) from its
// cell; the queue's output is counted in pages (pdfinfo).
//
// A merge sheet (an EAN-13 <<1>> and a text <<2>> of a six-record code,name
// file) ends after the last record asked for: two pages asked and four
// records gives four labels and one page; four labels and the offered
// answers (one record) give one label.
//
// A serial sheet (an EAN-13 and a text, each 5901234120 and 01 to 30)
// printed as five pages with pages 2 to 3 chosen in the print dialog: the
// queue gets those two pages, labels 7 to 18, and only they use up values:
// twelve labels then print 19 to 30. A job of three more is refused with a
// message, nothing sent; the last value moved to 33, a job of six prints 31,
// 32 and 33 and ends there, with a message.
//
// Only labels printed use up serial values (an EAN-13 of 01 to 04): two
// pages asked with page 2 chosen, the values ending on page 1, print nothing
// and say so, and two labels then print 01 and 02. Printing repeatedly two
// pages with page 2 chosen, the last value moved to 16, sends the first
// pass's page 2 (09 to 14); the second pass runs out on its page 1 and is
// not sent, and the run ends saying what it printed (not that nothing was);
// 15 and 16 print next.
//
// For the HP Indigo press, eight serial values over two sheets of six
// positions: the press's variable files hold both sheets, the second with
// 07 and 08. Printing continuously from the second cell of the first row:
// the first pass starts there, every later pass at the sheet's first cell.
//
// Printing continuously a merge label of four records (a Code 128 and its
// text), each repeated 2 or 3 times, in passes of 3, 4 or 5 labels that end
// inside a record's repeats, from a file with and without a line end after
// its last record: every pass is a job of the labels asked for, the next
// going on inside the record where the last ended, every record on as many
// labels as it repeats, and the run ends with the last one, without a word.
// With the first of two pages chosen, the next pass goes on from the last
// label printed: a serial code repeated 4 times, stopped by Ctrl-. after two
// passes, shows each value on four labels; a record cut by the range goes on
// in the next pass.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ShellWindows.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/IndigoFiles.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "render/Print.h"
#include "state/Shared.h"
#include "support/FileDialogs.h"

// A namespace of its own: the folder's tests are compiled together.
namespace printendswalk {

namespace fs = std::filesystem;
using qvtest::User;
using qvtest::WaitUntil;

constexpr const char* kSettings = qvtest::kSettingsTitle;
constexpr const char* kCanvas = "Untitled";
constexpr double kStep = qvtest::kAppStep;

using qvtest::Ean13;

using Printed = qvtest::PrintedLabel;
using qvtest::PageCount;
using qvtest::ReadLabels;

// The program on a desktop of its own, a new A4 sheet of 2 x 3 labels made
// in it, and the user's steps on it; for the press, its settings choose the
// HP Indigo output (EPS in the press's flavour).
class Desk {
 public:
  // What the program's folder and home hold before it starts, made by
  // prepare, which gives the arguments it starts with.
  using Prepare = std::function<std::vector<std::string>(const std::string& work, const std::string& home)>;
  Desk(const std::string& display, const std::string& mode, const std::string& name, bool press = false,
       const Prepare& prepare = nullptr)
      : work_(qvtest::ScratchDir(name + "-" + mode)),
        home_(press ? qvtest::HomeWritingKind(name + "-home-" + mode, kOutEps, kIllIndigo, kPostEps)
                    : qvtest::ScratchDir(name + "-home-" + mode)),
        shots_(qvtest::OutDir() + "/" + name + "-" + mode),
        app_(prepare ? prepare(work_, home_) : std::vector<std::string>{}, display, home_, work_),
        user_(display, app_.pid(), mode == "bare") {}

  const std::string& work() const { return work_; }
  const std::string& shots() const { return shots_; }
  qvtest::AppOnDisplay& app() { return app_; }
  const User& user() const { return user_; }

  // Started, File > New Label with the A4 sheet typed into the Layout dialog.
  bool NewLabel() {
    return app_.started() && user_.Window(kSettings, qvtest::kAppStart) != 0 && user_.NewA4TwoByThreeLabel() &&
           user_.Window(kCanvas) != 0;
  }

  // The canvas shows the label from (32, 52) at zoom 100; items are placed
  // with their top-left corner at the point clicked. The tools: barcode
  // (2, 2) and text (2, 1).
  bool Tool(int column, int row) const { return user_.Click("Tools", 20 * column - 4, 20 * row + 16); }
  bool At(int x, int y) const { return user_.Click(kCanvas, 32 + x, 52 + y); }
  bool UpperTab(int t) const { return user_.ClickSettings(t * 34 + 16, 250); }
  // A field of the settings window typed over.
  bool Field(int x, int y, const std::string& text) const {
    return user_.ClickSettings(x, y) && user_.Keys({"ctrl+a", "BackSpace"}) && user_.Type(text);
  }
  bool PressOK() const { return user_.ClickSettings(60, 220); }
  // The serial panel's prefix, first, last and step typed (the code length
  // too when given), OK.
  bool SerialPanel(const std::string& prefix, const std::string& first, const std::string& last,
                   const std::string& length = "") const {
    if (!UpperTab(1)) return false;
    for (const auto& [y, text] : std::vector<std::pair<int, std::string>>{{16, prefix}, {36, first}, {76, last}, {97, "1"}})
      if (!Field(85, y, text)) return false;
    return (length.empty() || Field(113, 118, length)) && PressOK();
  }

  // A job as the user asks for it: Ctrl-P; in the print window the pages
  // (the field focused, its text selected) or else the labels typed, then
  // Repeat each when given (its field clicked), Return; in the print dialog the first and last page typed when given
  // (From clicked, To by Tab), Return; then each question answered (empty:
  // the offered answer taken), Return. A start column given is clicked
  // first on the page's miniature, in its first row: 53 pixels a column of
  // the A4 sheet (its 90 mm labels and 5 mm gaps at a fifth of their size),
  // 45 a row, from (25, 45).
  struct Job {
    std::string pages, labels, from, to;
    std::vector<std::string> answers;
    int startColumn = 0;
    std::string repeat = "";  // "Repeat each", typed over its field when given
  };
  bool Print(const Job& job) const {
    if (!user_.Keys({"ctrl+p"})) return false;
    const unsigned long window = user_.Window(qvtest::kPrintTitle);
    if (window == 0) return false;
    if (job.startColumn > 0 && !user_.Click(qvtest::kPrintTitle, 25 + 53 * (job.startColumn - 1) + 26, 45 + 22))
      return false;
    if (!job.labels.empty() && !user_.Click(qvtest::kPrintTitle, 357, 50)) return false;  // the labels field, selected whole
    if (!user_.Type(job.labels.empty() ? job.pages : job.labels)) return false;
    if (!job.repeat.empty() && (!user_.Click(qvtest::kPrintTitle, 357, 147) || !user_.Type(job.repeat))) return false;
    if (!user_.Keys({"Return"})) return false;
    // The print dialog: the window of that title that is not the print window.
    if (user_.OtherWindow(qvtest::kPrintTitle, window, kStep) == 0) return false;
    if (!job.from.empty()) {
      const QvPrintDialogFields fields = QvPrintDialogFieldRects();
      const Rect& r = fields.firstPage;
      if (!user_.Click(qvtest::kPrintTitle, (r.left + r.right) / 2, (r.top + r.bottom) / 2) || !user_.Type(job.from) ||
          !user_.Keys({"Tab"}) || !user_.Type(job.to))
        return false;
      user_.Screenshot(shots_ + "-range.png");
    }
    if (!user_.Keys({"Return"})) return false;
    for (const std::string& answer : job.answers)
      if (user_.Window(qvtest::kPromptTitle) == 0 || (!answer.empty() && !user_.Type(answer)) || !user_.Keys({"Return"}))
        return false;
    return true;
  }

  // A run printing continuously stopped by Ctrl-. once the scheduler has
  // received jobs in all (the pass in hand is sent whole). Keys the run
  // does not take (Ctrl-P) are pressed until the print window opens: the
  // program is back at its desk; the window is closed again.
  bool StoppedAfter(int jobs) const {
    return WaitUntil([&] { return qvtest::CupsJobsReceived() >= jobs; }, 3 * kStep) && user_.Keys({"ctrl+period"}) &&
           WaitUntil([&] { return user_.Keys({"ctrl+p"}) && user_.Window(qvtest::kPrintTitle, 2) != 0; }, 3 * kStep) &&
           user_.Keys({"Escape"}) && user_.Gone(qvtest::kPrintTitle);
  }

  // The job that lands in the queue's file, kept as keep once the program
  // is done with it.
  bool Printed(const std::string& keep) const {
    const std::string out = qvtest::PrivateCups().outDir + "/qvfile.pdf";
    // The file shows once the job prints; it is whole once the queue has
    // ended every job it was given.
    const bool sent = WaitUntil([&] { return fs::exists(out) && fs::file_size(out) > 0; }, 3 * kStep) &&
                      qvtest::WaitForCupsQueue(0, qvtest::kCupsJob);
    user_.Settle();
    if (!sent) return false;
    fs::copy_file(out, keep, fs::copy_options::overwrite_existing);
    fs::remove(out);
    return true;
  }

  // The message box shown, answered by Return; the part of it that shows
  // the text kept as a picture when a path is given.
  bool Said(const std::string& text = "") const {
    const unsigned long box = user_.Window(qvtest::kMessageTitle);
    if (box == 0) return false;
    user_.Screenshot(shots_ + "-message.png");
    if (!text.empty()) {
      // The box's content is 360 x 70, within whatever frame it has: the
      // text lies between its striped sides, above its button.
      int x = 0, y = 0, w = 0, h = 0;
      if (!qvtest::WindowOnScreen(user_.display(), box, &x, &y, &w, &h) || w < 360 || h < 70) return false;
      const int left = x + (w - 360) / 2, top = y + h - 70 - (w - 360) / 2;
      if (qvtest::RunOnDisplay(user_.display(), {"import", "-window", "root", "-crop",
                              "290x36+" + std::to_string(left + 35) + "+" + std::to_string(top + 10), "+repage", text}) != 0)
        return false;
    }
    return user_.Keys({"Return"}) && user_.Gone(qvtest::kMessageTitle);
  }

  // The message box shown over the canvas, and the canvas then activated:
  // by the window manager (as a click on its title bar does it), or,
  // without one, raised and given the keyboard by another program and its
  // title bar clicked. The box comes back over the canvas, with the
  // keyboard: the window manager is told it is modal, transient for the
  // program's windows, and the program itself takes the keyboard back to
  // it. Left open, for Said() to answer.
  bool MessageStaysInFront(bool managed) const {
    const unsigned long box = user_.Window(qvtest::kMessageTitle), canvas = user_.Window(kCanvas);
    int x = 0, y = 0, w = 0, h = 0, canvasLeft = 0, canvasTop = 0;
    if (!box || !canvas || !qvtest::WindowOnScreen(user_.display(), box, &x, &y, &w, &h) ||
        !user_.ContentOrigin(kCanvas, false, &canvasLeft, &canvasTop))
      return false;
    const std::string id = std::to_string(canvas);
    if (managed) {
      // Transient for the root window: for every window of the program's group.
      EXPECT_EQ(qvtest::TransientFor(user_.display(), box), qvtest::RootWindowOf(user_.display()))
          << "the box is not transient for the program's windows";
      if (!user_.Run({"xdotool", "windowactivate", id})) return false;
    } else if (!user_.Run({"xdotool", "windowraise", id}) || !user_.Run({"xdotool", "windowfocus", id}) ||
               !user_.ClickScreen(canvasLeft + 100, canvasTop - 8)) {
      return false;
    }
    const bool inFront = WaitUntil(
        [&] {
          return qvtest::WindowOnTopAt(user_.display(), box, x + w / 2, y + h / 2) &&
                 user_.FocusedWindowName() == qvtest::kMessageTitle;
        },
        kStep);
    user_.Screenshot(shots_ + "-message-over-canvas.png");
    return inFront;
  }

  // File > Save As into the program's folder (over the file saved before,
  // once asked); the sheet as saved.
  bool SaveAs(LabelLayout* sheet) const {
    const std::string label = work_ + "/walk.lbl";
    const bool there = fs::exists(label);
    if (!user_.FileMenu(qvtest::kFileSaveAs) || user_.Window("Save") == 0 || !user_.Type(label) ||
        !user_.Keys({"Return"}) || (there && !user_.AnswerReplaceQuestion(true)) ||
        !WaitUntil([&] { return fs::exists(label) && user_.Window("Save", 0) == 0; }, kStep))
      return false;
    const std::string bytes = qvtest::ReadFile(label);
    std::string why;
    if (!QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) return false;
    *sheet = labelBack;
    killLabelItems();
    return true;
  }

  // Saved (for the sheet's geometry), then Quit.
  bool SaveAndQuit(LabelLayout* sheet) { return SaveAs(sheet) && user_.Keys({"ctrl+q"}) && app_.Wait(kStep) == 0; }

 private:
  std::string work_, home_, shots_;
  qvtest::AppOnDisplay app_;
  User user_;
};

// ---------------------------------------------------------------------------
// A merge sheet ends with the last record asked for.

const std::vector<std::pair<std::string, std::string>> kRecords = {
    {"590123412345", "Alpha"}, {"400638133393", "Beta"},    {"978030640615", "Gamma"},
    {"501234567890", "Delta"}, {"761234567890", "Epsilon"}, {"871234567890", "Zeta"},
};

void MergeWalk(const std::string& display, const std::string& mode) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  fs::remove(cups.outDir + "/qvfile.pdf");
  Desk desk(display, mode, "merge-ends-walk");
  {
    // Alone in the program's folder: the open panel lists it first.
    std::ofstream csv(desk.work() + "/records.csv", std::ios::binary);
    for (const auto& [code, name] : kRecords) csv << code << ',' << name << '\n';
  }
  ASSERT_TRUE(desk.NewLabel()) << desk.app().Errors();
  const User& user = desk.user();

  // The merged code: the import panel, its file chosen in the open panel,
  // the template <<1>>, OK; the text beside it the template <<2>>.
  ASSERT_TRUE(desk.Tool(2, 2));
  ASSERT_TRUE(desk.At(10, 10));
  ASSERT_TRUE(desk.UpperTab(2));
  ASSERT_TRUE(user.ClickSettings(100, 32));
  ASSERT_NE(user.Window("Open"), 0u) << desk.app().Errors();
  const QvFilePanelLayout open = QvFilePanelWindowLayout(QvPanelKind::kOpenFile);
  ASSERT_TRUE(user.Click("Open", open.list.left + 30, open.list.top + open.rowHeight / 2));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(user.Gone("Open"));
  ASSERT_TRUE(desk.Field(88, 92, "<<1>>"));
  ASSERT_TRUE(desk.PressOK());
  ASSERT_TRUE(desk.Tool(2, 1));
  ASSERT_TRUE(desk.At(10, 140));
  ASSERT_TRUE(desk.UpperTab(2));
  ASSERT_TRUE(desk.Field(88, 92, "<<2>>"));
  ASSERT_TRUE(desk.PressOK());
  user.Screenshot(desk.shots() + "-label.png");

  // Two pages asked, from record 1, four records: four labels, one page.
  const std::string fourOfTwelve = desk.shots() + "-four-records.pdf";
  ASSERT_TRUE(desk.Print({"2", "", "", "", {"1", "4"}})) << desk.app().Errors();
  ASSERT_TRUE(desk.Printed(fourOfTwelve)) << desk.app().Errors();
  // Four labels asked, the offered answers (record 1, one record): one label.
  const std::string oneOfFour = desk.shots() + "-one-record.pdf";
  ASSERT_TRUE(desk.Print({"", "4", "", "", {"", ""}})) << desk.app().Errors();
  ASSERT_TRUE(desk.Printed(oneOfFour)) << desk.app().Errors();

  LabelLayout sheet;
  ASSERT_TRUE(desk.SaveAndQuit(&sheet)) << desk.app().Errors();
  for (const auto& [pdf, records] : {std::pair<std::string, size_t>{fourOfTwelve, 4}, {oneOfFour, 1}}) {
    SCOPED_TRACE(pdf);
    EXPECT_EQ(PageCount(pdf), 1) << "a page after the last record";
    const std::vector<Printed> labels = ReadLabels(pdf, 1, sheet);
    ASSERT_EQ(labels.size(), 6u);
    for (size_t n = 0; n < labels.size(); ++n) {
      SCOPED_TRACE("label " + std::to_string(n + 1));
      if (n < records) {
        EXPECT_EQ(labels[n].code, Ean13(kRecords[n].first));
        EXPECT_NE(labels[n].text.find(kRecords[n].second), std::string::npos) << labels[n].text;
      } else {
        EXPECT_FALSE(labels[n].inked) << "a label after the last record asked for: " << labels[n].code << " "
                                      << labels[n].text;
        EXPECT_EQ(labels[n].text, "");
      }
    }
  }
}

TEST(UserWalkPrintEnds, AMergeSheetEndsWithTheLastRecordAskedForWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { MergeWalk(display, "bare"); });
}

TEST(UserWalkPrintEnds, AMergeSheetEndsWithTheLastRecordAskedForUnderAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { MergeWalk(display, "managed"); });
}

// ---------------------------------------------------------------------------
// A serial sheet: a page range, then the end of its values.

std::string Serial(int n) { return qvtest::Ean13Serial("5901234120", n, 2); }

void SerialWalk(const std::string& display, const std::string& mode) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  fs::remove(cups.outDir + "/qvfile.pdf");
  Desk desk(display, mode, "serial-ends-walk");
  ASSERT_TRUE(desk.NewLabel()) << desk.app().Errors();

  // The serial code: the serial panel's prefix, first, last and step, OK.
  // Below it a text of the same serial numbers (its code length typed too).
  ASSERT_TRUE(desk.Tool(2, 2));
  ASSERT_TRUE(desk.At(10, 10));
  ASSERT_TRUE(desk.SerialPanel("5901234120", "01", "30"));
  ASSERT_TRUE(desk.Tool(2, 1));
  ASSERT_TRUE(desk.At(10, 140));
  ASSERT_TRUE(desk.SerialPanel("5901234120", "01", "30", "12"));
  desk.user().Screenshot(desk.shots() + "-label.png");

  // Five pages, of which the dialog keeps pages 2 to 3.
  const std::string range = desk.shots() + "-pages-2-3.pdf";
  ASSERT_TRUE(desk.Print({"5", "", "2", "3", {}})) << desk.app().Errors();
  ASSERT_TRUE(desk.Printed(range)) << desk.app().Errors();

  // Only the labels printed used up values: twelve labels print 19 to 30.
  const std::string rest = desk.shots() + "-19-30.pdf";
  ASSERT_TRUE(desk.Print({"", "12", "", "", {}})) << desk.app().Errors();
  ASSERT_TRUE(desk.Printed(rest)) << desk.app().Errors();

  // All 30 values are printed: three more labels print nothing, and say so.
  const int jobs = qvtest::CupsJobsReceived();
  ASSERT_TRUE(desk.Print({"", "3", "", "", {}})) << desk.app().Errors();
  EXPECT_TRUE(desk.Said()) << "no message for a range printed to its end; " << desk.app().Errors();
  EXPECT_EQ(qvtest::CupsJobsReceived(), jobs) << "a job was sent";

  // The last value moved to 33 (each item selected, the serial panel), six
  // labels: 31 to 33, then the job ends, and says so: its message stays over
// the canvas, with the keyboard, when the canvas is activated.
  for (const auto& [x, y] : {std::pair<int, int>{40, 30}, {20, 148}}) {
    ASSERT_TRUE(desk.At(x, y));
    ASSERT_TRUE(desk.UpperTab(1));
    ASSERT_TRUE(desk.Field(85, 76, "33"));
    ASSERT_TRUE(desk.PressOK());
  }
  const std::string last = desk.shots() + "-last-three.pdf";
  ASSERT_TRUE(desk.Print({"", "6", "", "", {}})) << desk.app().Errors();
  ASSERT_TRUE(desk.Printed(last)) << desk.app().Errors();
  EXPECT_TRUE(desk.MessageStaysInFront(mode == "managed")) << "the message went behind the canvas";
  EXPECT_TRUE(desk.Said()) << "no message for the job cut at the last value; " << desk.app().Errors();

  LabelLayout sheet;
  ASSERT_TRUE(desk.SaveAndQuit(&sheet)) << desk.app().Errors();

  // Pages 2 and 3 of the five: the labels 7 to 18.
  ASSERT_EQ(PageCount(range), 2);
  for (int page = 1; page <= 2; ++page) {
    const std::vector<Printed> labels = ReadLabels(range, page, sheet);
    ASSERT_EQ(labels.size(), 6u);
    for (size_t n = 0; n < labels.size(); ++n) {
      SCOPED_TRACE("page " + std::to_string(page) + ", label " + std::to_string(n + 1));
      EXPECT_EQ(labels[n].code, Serial(6 * page + int(n) + 1));
      EXPECT_EQ(labels[n].text, Serial(6 * page + int(n) + 1).substr(0, 12));
    }
  }
  // 19 to 30, the two pages whole.
  ASSERT_EQ(PageCount(rest), 2);
  for (int page = 1; page <= 2; ++page) {
    const std::vector<Printed> labels = ReadLabels(rest, page, sheet);
    ASSERT_EQ(labels.size(), 6u);
    for (size_t n = 0; n < labels.size(); ++n) {
      SCOPED_TRACE("19 to 30, page " + std::to_string(page) + ", label " + std::to_string(n + 1));
      EXPECT_EQ(labels[n].code, Serial(12 + 6 * page + int(n) + 1));
    }
  }
  // 31, 32 and 33, nothing after them.
  EXPECT_EQ(PageCount(last), 1);
  const std::vector<Printed> labels = ReadLabels(last, 1, sheet);
  ASSERT_EQ(labels.size(), 6u);
  for (size_t n = 0; n < labels.size(); ++n) {
    SCOPED_TRACE("label " + std::to_string(n + 1));
    if (n < 3) {
      EXPECT_EQ(labels[n].code, Serial(31 + int(n)));
      EXPECT_EQ(labels[n].text, Serial(31 + int(n)).substr(0, 12));
    } else {
      EXPECT_FALSE(labels[n].inked) << "a label past the last value: " << labels[n].code << " " << labels[n].text;
      EXPECT_EQ(labels[n].text, "");
    }
  }
}

TEST(UserWalkPrintEnds, ASerialSheetPrintsThePagesChosenAndEndsWithItsLastValueWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { SerialWalk(display, "bare"); });
}

TEST(UserWalkPrintEnds, ASerialSheetPrintsThePagesChosenAndEndsWithItsLastValueUnderAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { SerialWalk(display, "managed"); });
}

// ---------------------------------------------------------------------------
// A page range: only the labels printed use up serial values.

// The codes of the first page of a printed job, row by row.
std::vector<std::string> PageCodes(const std::string& pdf, const LabelLayout& sheet) {
  std::vector<std::string> codes;
  for (const Printed& p : ReadLabels(pdf, 1, sheet)) codes.push_back(p.code);
  return codes;
}

void RangeWalk(const std::string& display, const std::string& mode) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  fs::remove(cups.outDir + "/qvfile.pdf");
  Desk desk(display, mode, "range-walk");
  ASSERT_TRUE(desk.NewLabel()) << desk.app().Errors();
  const User& user = desk.user();

  // A serial code of 01 to 04: the first page of six labels holds them all.
  ASSERT_TRUE(desk.Tool(2, 2));
  ASSERT_TRUE(desk.At(10, 10));
  ASSERT_TRUE(desk.SerialPanel("5901234120", "01", "04"));

  // Two pages asked, page 2 chosen: nothing is printed, and it says so.
  int jobs = qvtest::CupsJobsReceived();
  ASSERT_TRUE(desk.Print({"2", "", "2", "2", {}})) << desk.app().Errors();
  const std::string nothing = desk.shots() + "-nothing-printed.png";
  ASSERT_TRUE(desk.Said(nothing)) << "no message for a range that printed nothing; " << desk.app().Errors();
  EXPECT_EQ(qvtest::CupsJobsReceived(), jobs) << "a job was sent";
  // It used up no value: two labels print 01 and 02.
  const std::string two = desk.shots() + "-01-02.pdf";
  ASSERT_TRUE(desk.Print({"", "2", "", "", {}})) << desk.app().Errors();
  ASSERT_TRUE(desk.Printed(two)) << desk.app().Errors();

  // The last value moved to 16 (the item selected, the serial panel), and
  // View > Preferences: "Print continuously" ticked.
  ASSERT_TRUE(desk.At(40, 30));
  ASSERT_TRUE(desk.UpperTab(1));
  ASSERT_TRUE(desk.Field(85, 76, "16"));
  ASSERT_TRUE(desk.PressOK());
  ASSERT_TRUE(user.Menu(qvtest::kViewMenuH, 134, 8));
  ASSERT_NE(user.Window("Preferences"), 0u) << desk.app().Errors();
  const Point mark = QvPreferenceMark(2);
  ASSERT_TRUE(user.Click("Preferences", mark.h, mark.v));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(user.Gone("Preferences"));

  // Two pages a pass, page 2 chosen: the first pass sends its page 2 (09 to
  // 14, after 03 to 08 on its page 1); the second runs out on its page 1
  // (15 and 16) and is not sent. The run then says what it printed: not
  // that nothing was.
  jobs = qvtest::CupsJobsReceived();
  ASSERT_TRUE(desk.Print({"2", "", "2", "2", {}})) << desk.app().Errors();
  const std::string pass = desk.shots() + "-pass.pdf";
  ASSERT_TRUE(desk.Printed(pass)) << desk.app().Errors();
  const std::string ended = desk.shots() + "-repeats-ended.png";
  ASSERT_TRUE(desk.Said(ended)) << "no message at the end of the run; " << desk.app().Errors();
  EXPECT_NE(qvtest::SamePictures(nothing, ended), "") << "the run said that nothing was printed";
  EXPECT_EQ(qvtest::CupsJobsReceived(), jobs + 1);

  // The values of the pass not sent are printed next: 15 and 16, where the
  // run ends, and says so.
  const std::string last = desk.shots() + "-15-16.pdf";
  ASSERT_TRUE(desk.Print({"", "2", "", "", {}})) << desk.app().Errors();
  ASSERT_TRUE(desk.Printed(last)) << desk.app().Errors();
  EXPECT_TRUE(desk.Said()) << "no message for the run ended at the last value; " << desk.app().Errors();

  LabelLayout sheet;
  ASSERT_TRUE(desk.SaveAndQuit(&sheet)) << desk.app().Errors();
  EXPECT_EQ(PageCodes(two, sheet), (std::vector<std::string>{Serial(1), Serial(2), "", "", "", ""}));
  EXPECT_EQ(PageCount(pass), 1);
  std::vector<std::string> passCodes;
  for (int n = 9; n <= 14; ++n) passCodes.push_back(Serial(n));
  EXPECT_EQ(PageCodes(pass, sheet), passCodes);
  EXPECT_EQ(PageCodes(last, sheet), (std::vector<std::string>{Serial(15), Serial(16), "", "", "", ""}));
}

TEST(UserWalkPrintEnds, APageRangeUsesUpOnlyTheValuesItPrintsWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { RangeWalk(display, "bare"); });
}

TEST(UserWalkPrintEnds, APageRangeUsesUpOnlyTheValuesItPrintsUnderAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { RangeWalk(display, "managed"); });
}

// ---------------------------------------------------------------------------
// The press's job ends with its last label, on a sheet of its own.

void PressWalk(const std::string& display, const std::string& mode) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  fs::remove(cups.outDir + "/qvfile.pdf");
  Desk desk(display, mode, "press-walk", true);
  ASSERT_TRUE(desk.NewLabel()) << desk.app().Errors();

  // A serial code of eight values, 01 to 08, saved as walk.lbl: the job is
  // named walk.
  ASSERT_TRUE(desk.Tool(2, 2));
  ASSERT_TRUE(desk.At(10, 10));
  ASSERT_TRUE(desk.SerialPanel("5901234120", "01", "08"));
  LabelLayout sheet;
  ASSERT_TRUE(desk.SaveAs(&sheet)) << desk.app().Errors();

  // Two pages asked: the press's files come first, saying that the values
  // end before the two sheets do; then one label prints.
  ASSERT_TRUE(desk.Print({"2", "", "", "", {}})) << desk.app().Errors();
  EXPECT_TRUE(desk.Said()) << "no message for a job ended at the last value; " << desk.app().Errors();
  ASSERT_TRUE(desk.Printed(desk.shots() + "-label.pdf")) << desk.app().Errors();
  ASSERT_TRUE(desk.SaveAndQuit(&sheet)) << desk.app().Errors();

  // Eight labels of six positions: two sheets, the second holding 07 and 08
  // at positions 1 and 2, the others blank.
  for (int n = 1; n <= 6; ++n) {
    const std::string path = desk.work() + "/walk_va_" + std::to_string(n) + "_0.ps";  // the code, item 0
    SCOPED_TRACE(path);
    const std::string doc = qvtest::ReadFile(path);
    ASSERT_FALSE(doc.empty());
    for (int page = 1; page <= 2; ++page) {
      SCOPED_TRACE("sheet " + std::to_string(page));
      const qvtest::IndigoSheetPrint p =
          qvtest::IndigoPrintOfSheet(path, doc, page, sheet.labelWidth / 10, sheet.labelHeight / 10, "EAN-13");
      const int label = 6 * (page - 1) + n;
      if (label <= 8) {
        EXPECT_EQ(p.code, Serial(label));
      } else {
        EXPECT_FALSE(p.inked) << "a position past the last value: " << p.code;
      }
    }
  }
}

TEST(UserWalkPrintEnds, ThePressJobKeepsItsLastPartSheetWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { PressWalk(display, "bare"); });
}

TEST(UserWalkPrintEnds, ThePressJobKeepsItsLastPartSheetUnderAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { PressWalk(display, "managed"); });
}

// ---------------------------------------------------------------------------
// Printing continuously: pass after pass, each its own job, until stopped.

// The codes of a job's document (the program's own PDF as the scheduler
// received it), row by row; kept as path.
std::vector<std::string> JobCodes(const std::string& document, const std::string& path, const LabelLayout& sheet) {
  std::ofstream(path, std::ios::binary) << document;
  std::vector<std::string> codes;
  for (const Printed& p : ReadLabels(path, 1, sheet)) codes.push_back(p.code);
  return codes;
}


void ContinuousWalk(const std::string& display, const std::string& mode) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  Desk desk(display, mode, "continuous-walk");
  ASSERT_TRUE(desk.NewLabel()) << desk.app().Errors();
  const User& user = desk.user();

  // A serial code of 9999 values, the label saved.
  ASSERT_TRUE(desk.Tool(2, 2));
  ASSERT_TRUE(desk.At(10, 10));
  ASSERT_TRUE(desk.SerialPanel("59012341", "0001", "9999"));
  LabelLayout sheet;
  ASSERT_TRUE(desk.SaveAs(&sheet)) << desk.app().Errors();

  // View > Preferences: "Print continuously" ticked, Return.
  ASSERT_TRUE(user.Menu(qvtest::kViewMenuH, 134, 8));
  ASSERT_NE(user.Window("Preferences"), 0u) << desk.app().Errors();
  const Point mark = QvPreferenceMark(2);
  ASSERT_TRUE(user.Click("Preferences", mark.h, mark.v));
  user.Screenshot(desk.shots() + "-preferences.png");
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(user.Gone("Preferences"));

  // One page, printed again and again from the second cell of its first
  // row: two passes sent, then Ctrl-. ends the run after the pass in hand.
  const int before = qvtest::CupsJobsReceived();
  ASSERT_TRUE(desk.Print({"1", "", "", "", {}, 2})) << desk.app().Errors();
  ASSERT_TRUE(desk.StoppedAfter(before + 2)) << "the run went on after Ctrl-.; " << desk.app().Errors();
  user.Settle();
  const int stopped = qvtest::CupsJobsReceived();

  // Again, ended by SIGTERM once a pass is sent: the run ends, the pass in
  // hand is not sent.
  ASSERT_TRUE(desk.Print({"1", "", "", "", {}})) << desk.app().Errors();
  ASSERT_TRUE(WaitUntil([&] { return qvtest::CupsJobsReceived() >= stopped + 1; }, 3 * kStep)) << desk.app().Errors();
  ASSERT_EQ(kill(desk.app().pid(), SIGTERM), 0);
  EXPECT_EQ(desk.app().Wait(kStep), 128 + SIGTERM) << desk.app().Errors();

  // Every pass its own job of one page, the sheet's six labels, whole (but
  // the first, from the cell chosen: a later pass is a new sheet): the
  // serial numbers go on from job to job, none twice, none left out.
  const std::vector<std::string> documents = qvtest::JobDocumentsReceived();
  ASSERT_GE(int(documents.size()), stopped + 1);
  ASSERT_GE(stopped - before, 2);
  int next = 1;
  for (size_t j = size_t(before); j < documents.size(); ++j) {
    SCOPED_TRACE("job " + std::to_string(j - size_t(before) + 1) + " of " + std::to_string(documents.size() - size_t(before)));
    const std::string path = desk.shots() + "-job-" + std::to_string(j - size_t(before) + 1) + ".pdf";
    const std::vector<std::string> codes = JobCodes(documents[j], path, sheet);
    EXPECT_EQ(PageCount(path), 1);
    ASSERT_EQ(codes.size(), 6u);
    for (size_t n = 0; n < codes.size(); ++n)
      EXPECT_EQ(codes[n], j == size_t(before) && n == 0 ? "" : qvtest::Ean13Serial("59012341", next++, 4)) << n + 1;
    // Each job holds its pass alone: no job grows with the passes before it.
    EXPECT_LT(documents[j].size(), 2 * documents[size_t(before)].size() + 1024);
  }
}

// ---------------------------------------------------------------------------
// Printing continuously with Repeat each: a pass may end inside a record's
// repeats, and the next pass goes on there.

// "Print continuously" kept in the preferences of the home.
void PrintContinuously(const std::string& home) {
  fs::create_directories(home + "/.config/quorvel");
  // Pref.def: nine big-endian numbers, the third printForever.
  std::ofstream prefs(home + "/.config/quorvel/Pref.def", std::ios::binary);
  for (int n = 0; n < 9; ++n) prefs << std::string(3, '\0') << char(n == 2 ? 1 : 0);
}

// A merge label of one column of four labels, a Code 128 of each record's
// second field with its text (records.csv in the program's folder), printed
// continuously.
std::vector<std::string> MergeLabelPrintedContinuously(const std::string& work, const std::string& home,
                                                       LabelLayout* sheet) {
  PrintContinuously(home);
  return {qvtest::WriteMergeSheet(work, sheet)};
}

void RepeatEachWalk(const std::string& display, const std::string& mode) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  LabelLayout sheet;
  Desk desk(display, mode, "repeat-each-walk", false,
            [&sheet](const std::string& work, const std::string& home) {
              return MergeLabelPrintedContinuously(work, home, &sheet);
            });
  const User& user = desk.user();
  ASSERT_NE(user.Window(desk.work() + "/merge.lbl", qvtest::kAppStart), 0u) << desk.app().Errors();

  const std::vector<std::string> records = {"TEA", "COFFEE", "SUGAR", "SALT"};
  struct Case {
    int repeat, labels;  // labels a pass; four a sheet
    bool lineEnd;        // after the file's last record
    int passes;          // sent
    std::string page;    // the one page of each pass chosen in the print dialog; empty: all
  };
  // A run of the case, from the first record, a record for every label: the
  // text (and code) of each label of each pass sent. The run ends by itself
  // once the records run out. Once its passes are at the queue, the program
  // is back at its desk (the File menu opens on a click, which a message box
  // would take and drop) with no message.
  const auto run = [&](const Case& c) {
    {
      std::ofstream csv(desk.work() + "/records.csv", std::ios::binary);
      for (size_t r = 0; r < records.size(); ++r)
        csv << r + 1 << ',' << records[r] << (r + 1 < records.size() || c.lineEnd ? "\n" : "");
    }
    std::vector<std::vector<std::string>> passes;
    const int before = qvtest::CupsJobsReceived();
    EXPECT_TRUE(desk.Print({"", std::to_string(c.labels), c.page, c.page, {"", "0"}, 0, std::to_string(c.repeat)}))
        << desk.app().Errors();
    const bool sent = WaitUntil([&] { return qvtest::CupsJobsReceived() >= before + c.passes; }, 3 * kStep);
    EXPECT_TRUE(sent) << qvtest::CupsJobsReceived() - before << " of " << c.passes << " passes sent; "
                      << desk.app().Errors();
    bool said = false;
    EXPECT_TRUE(WaitUntil(
        [&] {
          if (user.Window(qvtest::kMessageTitle, 0) == 0) return user.OpenMenuOfBar(qvtest::kFileMenuH);
          said = true;
          user.Screenshot(desk.shots() + "-message.png");
          user.Keys({"Return"});
          return false;
        },
        3 * kStep))
        << "the run did not end; " << desk.app().Errors();
    user.Keys({"Escape"});
    EXPECT_FALSE(said) << "a message at the end of the run";
    EXPECT_TRUE(qvtest::WaitForCupsQueue(0, qvtest::kCupsJob));
    const std::vector<std::string> documents = qvtest::JobDocumentsReceived();
    for (size_t j = size_t(before); j < documents.size(); ++j) {
      const std::string path = desk.shots() + "-" + std::to_string(c.repeat) + "-" + std::to_string(c.labels) +
                               (c.lineEnd ? "" : "-open") + (c.page.empty() ? "" : "-page") + "-pass-" +
                               std::to_string(j - size_t(before) + 1) + ".pdf";
      std::ofstream(path, std::ios::binary) << documents[j];
      std::vector<std::string> pass;
      for (int page = 1; page <= PageCount(path); ++page)
        for (const Printed& p : ReadLabels(path, page, sheet, "Code128")) {
          if (!p.inked) continue;
          EXPECT_EQ(p.code, p.text) << "the code and its text differ";
          pass.push_back(p.text);
        }
      passes.push_back(pass);
    }
    return passes;
  };

  // Passes that end inside a record's repeats: every pass its own job of
  // the labels asked for, the last one of the labels left; every record on
  // as many labels in a row as it repeats.
  for (const bool lineEnd : {true, false}) {
    for (const auto& [repeat, labels] : std::vector<std::pair<int, int>>{{2, 3}, {2, 5}, {3, 4}, {3, 5}}) {
      const Case c{repeat, labels, lineEnd, (int(records.size()) * repeat + labels - 1) / labels, ""};
      SCOPED_TRACE("repeat " + std::to_string(c.repeat) + ", " + std::to_string(c.labels) + " labels a pass" +
                   (lineEnd ? "" : ", no line end at the file's end"));
      std::vector<std::string> expected;
      for (const std::string& r : records) expected.insert(expected.end(), size_t(c.repeat), r);
      std::vector<std::string> printed;
      const std::vector<std::vector<std::string>> passes = run(c);
      EXPECT_EQ(int(passes.size()), c.passes);
      for (size_t n = 0; n < passes.size(); ++n) {
        const size_t left = expected.size() - std::min(expected.size(), printed.size());
        EXPECT_EQ(passes[n].size(), std::min(left, size_t(c.labels))) << "labels of pass " << n + 1;
        printed.insert(printed.end(), passes[n].begin(), passes[n].end());
      }
      EXPECT_EQ(printed, expected);
    }
  }
  {
    // Two sheets a pass, the first chosen: the second is drawn, not
    // printed, and the next pass goes on from the last label printed, the
    // record it holds on as many labels as it still repeats (the records
    // read for the sheet left out are left out).
    SCOPED_TRACE("repeat 3, 8 labels a pass, page 1 chosen");
    const std::vector<std::vector<std::string>> passes = run(Case{3, 8, true, 2, "1"});
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0], (std::vector<std::string>{"TEA", "TEA", "TEA", "COFFEE"}));
    ASSERT_GE(passes[1].size(), 2u);
    EXPECT_EQ(passes[1][0], "COFFEE");
    EXPECT_EQ(passes[1][1], "COFFEE");
  }
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  const int quit = desk.app().Wait(kStep);
  if (quit != 0) user.Screenshot(desk.shots() + "-quit.png");
  EXPECT_EQ(quit, 0) << desk.app().Errors();
}

// A serial code with Repeat each 4, printed continuously two pages a pass
// with the first page chosen: each pass sends its first page, whose last
// value the next pass goes on repeating (the second page, drawn, is not
// printed and uses up nothing), until Ctrl-. ends the run.
void RepeatedSerialRangeWalk(const std::string& display, const std::string& mode) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  Desk desk(display, mode, "repeat-range-walk", false, [](const std::string&, const std::string& home) {
    PrintContinuously(home);
    return std::vector<std::string>{};
  });
  ASSERT_TRUE(desk.NewLabel()) << desk.app().Errors();
  ASSERT_TRUE(desk.Tool(2, 2));
  ASSERT_TRUE(desk.At(10, 10));
  ASSERT_TRUE(desk.SerialPanel("5901234120", "01", "99"));

  // Two pages of six labels a pass, page 1 chosen, each value on 4 labels;
  // two passes sent, then Ctrl-. ends the run after the pass in hand.
  const int before = qvtest::CupsJobsReceived();
  ASSERT_TRUE(desk.Print({"2", "", "1", "1", {}, 0, "4"})) << desk.app().Errors();
  ASSERT_TRUE(desk.StoppedAfter(before + 2)) << "the run went on after Ctrl-.; " << desk.app().Errors();
  ASSERT_TRUE(qvtest::WaitForCupsQueue(0, qvtest::kCupsJob));
  LabelLayout sheet;
  ASSERT_TRUE(desk.SaveAndQuit(&sheet)) << desk.app().Errors();

  // Every job one page of six labels; label n of the run shows value
  // n / 4 + 1 (from 0): no value on more or fewer than four labels.
  const std::vector<std::string> documents = qvtest::JobDocumentsReceived();
  ASSERT_GE(int(documents.size()), before + 2);
  int label = 0;
  for (size_t j = size_t(before); j < documents.size(); ++j) {
    SCOPED_TRACE("pass " + std::to_string(j - size_t(before) + 1));
    const std::string path = desk.shots() + "-pass-" + std::to_string(j - size_t(before) + 1) + ".pdf";
    std::ofstream(path, std::ios::binary) << documents[j];
    EXPECT_EQ(PageCount(path), 1);
    for (const Printed& p : ReadLabels(path, 1, sheet)) {
      EXPECT_EQ(p.code, Serial(label / 4 + 1)) << "label " << label + 1 << " of the run";
      ++label;
    }
  }
}

// A run that never ends its job would grow it until the disk is full: the
// files of the walk are bounded.
constexpr long kFileBound = 1L << 30;

TEST(UserWalkPrintEnds, PrintingContinuouslyRepeatsEachRecordAcrossPassesWithoutAWindowManager) {
  qvtest::WithFileSizeLimit(kFileBound, [] {
    qvtest::OnDesktop(false, [](const std::string& display) { RepeatEachWalk(display, "bare"); });
  });
}

TEST(UserWalkPrintEnds, PrintingContinuouslyAPageRangeRepeatsEachValueAcrossPassesWithoutAWindowManager) {
  qvtest::WithFileSizeLimit(kFileBound, [] {
    qvtest::OnDesktop(false, [](const std::string& display) { RepeatedSerialRangeWalk(display, "bare"); });
  });
}

TEST(UserWalkPrintEnds, PrintingContinuouslySendsEachPassWholeUntilStoppedWithoutAWindowManager) {
  qvtest::WithFileSizeLimit(kFileBound, [] {
    qvtest::OnDesktop(false, [](const std::string& display) { ContinuousWalk(display, "bare"); });
  });
}

TEST(UserWalkPrintEnds, PrintingContinuouslySendsEachPassWholeUntilStoppedUnderAWindowManager) {
  qvtest::WithFileSizeLimit(kFileBound, [] {
    qvtest::OnDesktop(true, [](const std::string& display) { ContinuousWalk(display, "managed"); });
  });
}

}  // namespace printendswalk
