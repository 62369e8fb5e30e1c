// The print window's number fields take their keys as the program's other
// fields do, as a user meets them on an X11 desktop, with openbox and
// without a window manager: the real program on a private Xvfb driven only
// by xdotool, the label sheet fixture (six labels a page) opened from the
// command line and printed through the print window and the print dialog
// to the private CUPS scheduler's file queue. In the print window a field
// is clicked into (which selects its whole text), edited with Ctrl-A, Home,
// End, Delete and Shift with them, and typed into: the job has the pages
// the field then asks for, read back from the queue's file (pdfinfo).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"

// A namespace of its own: the folder's tests are compiled together.
namespace printwindowwalk {

using qvtest::User;

// Points inside the print window's labels and pages fields.
constexpr int kLabelsX = 357, kLabelsY = 50;
constexpr int kPagesX = 367, kPagesY = 75;

void Walk(const std::string& display, const std::string& mode) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string job = cups.outDir + "/qvfile.pdf";
  const std::string work = qvtest::ScratchDir("print-window-walk-" + mode);
  const std::string home = qvtest::ScratchDir("print-window-walk-home-" + mode);
  const std::string shots = qvtest::OutDir() + "/print-window-walk-" + mode;
  qvtest::AppOnDisplay app({qvtest::SheetFixturePath()}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), mode == "bare");
  ASSERT_NE(user.Window(qvtest::kSettingsTitle, qvtest::kAppStart), 0u) << app.Errors();

  const struct {
    bool labels;                    // the labels field, else the pages field
    std::string typed;              // first, over the field's whole text
    std::vector<std::string> keys;  // then
    std::string digit;              // then
    int pages;
  } cases[] = {
      {false, "", {"End", "ctrl+a"}, "2", 2},      // all selected again: replaced
      {false, "", {"End", "shift+Home"}, "3", 3},  // from the end back to the start
      {false, "", {"Home", "shift+End"}, "2", 2},  // from the start to the end
      // A field as full as it takes (three digits) is edited as well: 8
      // labels, then 13.
      {true, "128", {"Home", "Delete", "Delete"}, "", 2},
      {true, "125", {"End", "shift+Left", "shift+Left", "BackSpace"}, "3", 3},
      // Counts are whole numbers: a sign, a point or a letter is not taken
      // (5 labels, 15 labels, 2 pages).
      {true, "-5", {}, "", 1},
      {true, "1.5", {}, "", 3},
      {false, "x", {}, "2", 2},
  };
  // Return in the print window (the one given), then in the print dialog,
  // the window of that title that is not the print window: the job reaches
  // the queue with the pages asked for, and the print window has closed.
  const auto printsPages = [&](unsigned long window, int jobs, int pages) {
    ASSERT_TRUE(user.Keys({"Return"}));
    ASSERT_NE(user.OtherWindow(qvtest::kPrintTitle, window), 0u) << "no print dialog; " << app.Errors();
    ASSERT_TRUE(user.Keys({"Return"}));
    ASSERT_TRUE(qvtest::WaitForCupsQueue(jobs + 1, qvtest::kCupsJob)) << app.Errors();
    EXPECT_EQ(qvtest::PageCount(job), pages);
    ASSERT_TRUE(user.Gone(qvtest::kPrintTitle));
  };
  for (const auto& c : cases) {
    std::string keys = c.typed + " ";
    for (const std::string& k : c.keys) keys += k + " ";
    SCOPED_TRACE(keys + c.digit);
    std::filesystem::remove(job);
    const int jobs = qvtest::CupsQueueJobs();
    // File > Print; the field clicked into and edited; printed.
    ASSERT_TRUE(user.Menu(qvtest::kFileMenuH, 129, 11));
    const unsigned long window = user.Window(qvtest::kPrintTitle);
    ASSERT_NE(window, 0u) << app.Errors();
    ASSERT_TRUE(c.labels ? user.Click(qvtest::kPrintTitle, kLabelsX, kLabelsY)
                         : user.Click(qvtest::kPrintTitle, kPagesX, kPagesY));
    ASSERT_TRUE(c.typed.empty() || user.Type(c.typed));
    ASSERT_TRUE(c.keys.empty() || user.Keys(c.keys));
    ASSERT_TRUE(c.digit.empty() || user.Type(c.digit));
    user.Screenshot(shots + "-" + std::to_string(&c - cases) + ".png");
    printsPages(window, jobs, c.pages);
    if (::testing::Test::HasFatalFailure()) return;
  }

  // Both counts emptied: Print says the number of labels is needed (message
  // 172), sends nothing and leaves the window open; a count then prints.
  {
    SCOPED_TRACE("no count");
    std::filesystem::remove(job);
    const int jobs = qvtest::CupsQueueJobs();
    ASSERT_TRUE(user.Menu(qvtest::kFileMenuH, 129, 11));
    const unsigned long window = user.Window(qvtest::kPrintTitle);
    ASSERT_NE(window, 0u) << app.Errors();
    for (const auto& [x, y] : {std::pair{kLabelsX, kLabelsY}, std::pair{kPagesX, kPagesY}}) {
      ASSERT_TRUE(user.Click(qvtest::kPrintTitle, x, y));
      ASSERT_TRUE(user.Keys({"BackSpace"}));
    }
    ASSERT_TRUE(user.Keys({"Return"}));
    ASSERT_NE(user.Window(qvtest::kMessageTitle), 0u) << "Print with no count said nothing; " << app.Errors();
    user.Screenshot(shots + "-no-count.png");
    ASSERT_TRUE(user.Keys({"Return"}));
    ASSERT_TRUE(user.Gone(qvtest::kMessageTitle));
    ASSERT_NE(user.Window(qvtest::kPrintTitle, 0), 0u) << "the print window closed";
    EXPECT_EQ(qvtest::CupsQueueJobs(), jobs);
    ASSERT_TRUE(user.Click(qvtest::kPrintTitle, kPagesX, kPagesY));
    ASSERT_TRUE(user.Type("2"));
    printsPages(window, jobs, 2);
    if (::testing::Test::HasFatalFailure()) return;
  }
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();
}

TEST(UserWalkPrintWindow, FieldsAreEditedAsEveryFieldWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { Walk(display, "bare"); });
}

TEST(UserWalkPrintWindow, FieldsAreEditedAsEveryFieldUnderAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { Walk(display, "managed"); });
}

}  // namespace printwindowwalk
