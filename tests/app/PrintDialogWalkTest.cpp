// The print dialog's number fields take their keys as the program's other
// fields do, as a user meets them on an X11 desktop, with openbox and
// without a window manager: the real program on a private Xvfb driven only
// by xdotool, a label file opened from the command line and printed through
// the print window and the print dialog to the private CUPS scheduler's
// file queue. In the dialog the Copies field, which holds "1", is clicked
// into (the click places the caret after the "1") and edited with Ctrl-A,
// Home, End and Shift with them, then a digit typed: the queue is given the
// copies the field then reads, as the scheduler keeps them for the job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "render/Print.h"

// A namespace of its own: the folder's tests are compiled together.
namespace printdialogwalk {

using qvtest::User;

void Walk(const std::string& display, const std::string& mode) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string work = qvtest::ScratchDir("print-dialog-walk-" + mode);
  const std::string home = qvtest::ScratchDir("print-dialog-walk-home-" + mode);
  const std::string shots = qvtest::OutDir() + "/print-dialog-walk-" + mode;
  qvtest::AppOnDisplay app({qvtest::SheetFixturePath()}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), mode == "bare");
  ASSERT_NE(user.Window(qvtest::kSettingsTitle, qvtest::kAppStart), 0u) << app.Errors();

  const struct {
    std::vector<std::string> keys;  // after the click, before the digit
    std::string digit;
    int copies;
  } cases[] = {
      {{"ctrl+a"}, "2", 2},             // all selected: replaced
      {{"shift+Home"}, "3", 3},         // from the caret back to the start
      {{"Home", "shift+End"}, "4", 4},  // from the start to the end
      {{"Home"}, "2", 21},              // the caret before the "1"
  };
  for (const auto& c : cases) {
    std::string keys;
    for (const std::string& k : c.keys) keys += k + " ";
    SCOPED_TRACE(keys + c.digit);
    const int jobs = qvtest::CupsQueueJobs();
    // File > Print; the print window's one page, Return; then the print
    // dialog: the window of that title that is not the print window.
    ASSERT_TRUE(user.Menu(qvtest::kFileMenuH, 129, 11));
    const unsigned long window = user.Window(qvtest::kPrintTitle);
    ASSERT_NE(window, 0u) << app.Errors();
    ASSERT_TRUE(user.Keys({"Return"}));
    ASSERT_NE(user.OtherWindow(qvtest::kPrintTitle, window), 0u) << "no print dialog; " << app.Errors();
    const Rect& r = QvPrintDialogFieldRects().copies;
    ASSERT_TRUE(user.Click(qvtest::kPrintTitle, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(user.Keys(c.keys));
    ASSERT_TRUE(user.Type(c.digit));
    user.Screenshot(shots + "-copies-" + std::to_string(c.copies) + ".png");
    ASSERT_TRUE(user.Keys({"Return"}));
    ASSERT_TRUE(qvtest::WaitForCupsQueue(jobs + 1, qvtest::kCupsJob)) << app.Errors();
    EXPECT_EQ(qvtest::CupsLastJobCopies(), c.copies);
    ASSERT_TRUE(user.Gone(qvtest::kPrintTitle));
  }
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();
}

TEST(UserWalkPrintDialog, CopiesAreEditedAsInEveryFieldWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { Walk(display, "bare"); });
}

TEST(UserWalkPrintDialog, CopiesAreEditedAsInEveryFieldUnderAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { Walk(display, "managed"); });
}

}  // namespace printdialogwalk
