// The file panels as a user meets them on an X11 desktop: the real program
// on a private Xvfb with a private session bus, driven only by xdotool.
//
// With the XDG desktop portal on the bus (the bus daemon's environment
// names the GNOME desktop and the display, so that the portal starts its GTK
// back end when it is first asked), Save As and the output folder of a
// serial run go through the desktop's own chooser. Without it, on a bus that
// can start no service, the program's own panel answers: a typed full path,
// the last folder used, Ctrl-A, New Folder. With either, the output folder
// of View > Options cancelled after a script's export leaves the output as
// it was. A save over a file that is there asks first, about the file the
// program writes: a label's plain name gets ".lbl" before the question, and
// on every road of an output kind the panel offers the file the kind writes
// (a converted PDF's ".pdf") and asks about it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/BusService.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/UserWalk.h"
#include "common/Ghostscript.h"
#include "common/PrivateBus.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "support/FileDialogs.h"

// A namespace of its own: the test binary is built as one unit with its
// neighbours, whose file-local names would clash.
namespace filepanels {

namespace fs = std::filesystem;
using qvtest::User;
using qvtest::WaitUntil;

constexpr const char* kEan13 = "590123412345";
constexpr const char* kEan13Decoded = "5901234123457";
// The output kinds' pop-up of the code panel (pressed at (40, 120)) opens
// with the current kind's row from 132 down; Ctrl-E makes that EPS for
// Illustrator 5 (item 4), and PDF File (item 21) is 17 rows of 18 pixels
// below it.
constexpr int kOutputPopUpH = 40, kOutputPopUpV = 120, kCurrentRowTop = 132, kRowsToPdf = 17, kMenuRow = 18;
// PDF File, Converted (item 22) is the row below PDF File.
constexpr int kRowsToConvertedPdf = kRowsToPdf + 1;
// File > Output from Preview, counted from 0.
constexpr int kFileOutput = 4;
constexpr const char* kQuestion = qvtest::kQuestionTitle;

// The program on a display of its own, with a session bus of its own.
class Session {
 public:
  Session(bool portal, bool windowManager, const std::string& name)
      : server_("1280x1024x24"), environment_({"DBUS_SESSION_BUS_ADDRESS"}) {
    if (!server_.ok()) return;
    if (windowManager) manager_ = std::make_unique<qvtest::WindowManager>(server_.display());
    // The services the bus starts (the portal and its GTK back end) keep
    // their settings, caches and recent files in a home of the test's own,
    // settings in memory, and start no accessibility bus.
    const std::string serviceHome = qvtest::ScratchDir("file-panels-services-" + name);
    bus_ = std::make_unique<qvtest::PrivateBus>(
        portal, std::vector<std::string>{"XDG_CURRENT_DESKTOP=GNOME", "DISPLAY=" + server_.display(),
                                         "HOME=" + serviceHome, "XDG_CONFIG_HOME=" + serviceHome + "/.config",
                                         "XDG_CACHE_HOME=" + serviceHome + "/.cache",
                                         "XDG_DATA_HOME=" + serviceHome + "/.local/share",
                                         "GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1"});
    if (!bus_->ok()) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    work_ = qvtest::ScratchDir("file-panels-" + name);
    app_ = std::make_unique<qvtest::AppOnDisplay>(std::vector<std::string>{}, server_.display(),
                                                  qvtest::ScratchDir("file-panels-home-" + name), work_);
    user_ = std::make_unique<User>(server_.display(), app_->pid(), !windowManager);
  }
  bool ok() const {
    return server_.ok() && bus_ && bus_->ok() && app_ && app_->started() &&
           user_->Window(qvtest::kSettingsTitle, qvtest::kAppStart) != 0;
  }
  const User& user() const { return *user_; }
  qvtest::AppOnDisplay& app() { return *app_; }
  const std::string& work() const { return work_; }
  const std::string& display() const { return server_.display(); }

  // An EAN-13 code made in the code panel (its data and OK), to be saved
  // as a PDF file (written directly, or converted).
  bool MakeEan13Pdf(int rowsToKind = kRowsToPdf) const {
    const User& u = *user_;
    return u.ClickSettings(60, 70) && u.Type(kEan13) && u.Keys({"ctrl+e"}) &&
           u.ClickSettings(kOutputPopUpH, kOutputPopUpV) &&
           u.ClickSettings(kOutputPopUpH, kCurrentRowTop + rowsToKind * kMenuRow + kMenuRow / 2) &&
           u.ClickSettings(60, 220);
  }
  // A method of the program called over the session bus, as another
  // program calls it, answered beside the test (the call waits for the
  // panels it opens): gdbus's exit status and answer.
  static std::future<std::pair<int, std::string>> CallBeside(const std::string& method, const std::string& script) {
    // The script as gdbus reads a string: in single quotes, \\ and ' escaped.
    std::string quoted = "'";
    for (const char c : script) quoted += c == '\\' || c == '\'' ? std::string("\\") + c : std::string(1, c);
    quoted += "'";
    return std::async(std::launch::async, [method, quoted] {
      std::string out;
      const int status =
          qvtest::RunProgram({"gdbus", "call", "--session", "--timeout", "120", "--dest", kBusName, "--object-path",
                              kBusPath, "--method", std::string(kBusInterface) + "." + method, quoted},
                             &out);
      return std::make_pair(status, out);
    });
  }
  // A serial run of ten EAN-13 codes as EPS files, the output box ticked,
  // so that OK asks for the folder of the files.
  bool StartSerialRun() const {
    const User& u = *user_;
    if (!u.ClickSettings(50, 250)) return false;  // the serial panel's tab
    for (const auto& [y, text] : std::vector<std::pair<int, std::string>>{
             {36, "590123412300"}, {76, "590123412309"}, {97, "1"}}) {  // first, last, step
      if (!u.ClickSettings(85, y) || !u.Type(text)) return false;
    }
    return u.ClickSettings(30, 160) && u.Keys({"ctrl+e"}) && u.ClickSettings(110, 134) && u.ClickSettings(60, 220);
  }
  // After a script whose "export" names a file, handed to the running
  // program (started again on the display, the program passes it over the
  // session bus), View > Options > Save Output Into a Folder… is cancelled
  // in the folder chooser (the desktop's through the portal, or the
  // program's own): the output is as it was, File > Save asks for the
  // file's place (Escape there), and no message comes.
  void CancelTheOutputFolderAfterAScript(bool portal) const {
    const User& u = *user_;
    const std::string exported = qvtest::ScratchDir("file-panels-script-export") + "/some/where/x.pict";
    // Started on the display (not the tests' offscreen driver, with which
    // it would run the script by itself), it hands the script over.
    ASSERT_TRUE(u.Run({"env", "-u", "SDL_VIDEODRIVER", qvtest::AppBinary(), "--script",
                       "{type:\"EAN 13\", data:\"" + std::string(kEan13) + "\", saved:\"pictfile\", export:\"" +
                           exported + "\"}"}))
        << app_->Errors();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(exported); }, qvtest::kAppStep)) << app_->Errors();
    const std::string folderTitle = QvFilePanelTitle(QvPanelKind::kChooseFolder);
    ASSERT_TRUE(u.OpenMenuOfBar(qvtest::kViewMenuH));
    ASSERT_TRUE(u.PointAtMenuItem(134, 11));
    ASSERT_TRUE(u.PopUpItem(236, 5));
    if (portal) ASSERT_NE(Chooser(folderTitle), 0u) << "no desktop folder chooser; " << app_->Errors();
    else ASSERT_NE(u.Window(folderTitle), 0u) << "no folder chooser; " << app_->Errors();
    ASSERT_TRUE(u.Keys({"Escape"}));
    if (portal) ASSERT_TRUE(WaitUntil([&] { return ChooserShown(folderTitle) == 0; }, qvtest::kAppStep));
    else ASSERT_TRUE(u.Gone(folderTitle));
    ASSERT_TRUE(u.FileMenu(qvtest::kFileSave));
    if (portal) EXPECT_NE(Chooser("Save"), 0u) << "File > Save asks for no place; " << app_->Errors();
    else EXPECT_NE(u.Window("Save"), 0u) << "File > Save asks for no place; " << app_->Errors();
    EXPECT_EQ(u.Window(qvtest::kMessageTitle, 0), 0u) << app_->Errors();
    u.Screenshot(qvtest::OutDir() + "/file-panels-" + (portal ? "portal" : "own") + "-save-after-script.png");
    ASSERT_TRUE(u.Keys({"Escape"}));
    if (portal) ASSERT_TRUE(WaitUntil([&] { return ChooserShown("Save") == 0; }, qvtest::kAppStep));
    else ASSERT_TRUE(u.Gone("Save"));
  }
  // The save panel (the desktop's chooser or the program's own) once it is
  // shown, and its going.
  unsigned long SavePanel(bool portal) const { return portal ? Chooser("Save") : user_->Window("Save"); }
  bool SavePanelGone(bool portal) const {
    return portal ? WaitUntil([&] { return ChooserShown("Save") == 0; }, qvtest::kAppStep) : user_->Gone("Save");
  }
  // The path typed over the save panel's name, and Return.
  // Delete before Return takes away what the desktop's chooser may have
  // completed the name with meanwhile (`shelf` becoming a selected
  // `shelf.pdf` of the folder); after a name typed it changes nothing.
  bool SaveAs(const std::string& typed) const {
    return user_->Keys({"ctrl+a"}) && user_->Type(typed) && user_->Keys({"Delete", "Return"});
  }
  // The replace question, once it shows, pictured (when a name is given),
  // and answered: Replace clicked, or Return (its default) to keep the file.
  bool AnswerReplace(bool replace, const std::string& shot = "") const {
    if (!user_->Window(kQuestion)) return false;
    if (!shot.empty()) user_->Screenshot(shot);
    return user_->AnswerReplaceQuestion(replace);
  }
  // A new label saved under a plain name in a folder whose name holds a
  // dot, where a label file of that name is there: the panel (the chooser
  // asks nothing, as "shelf" is not there) gives way to the program's
  // question about shelf.lbl. Return keeps the file as it was, and the
  // panel is there again (the chooser opened anew, the program's own still
  // up); Escape there writes nothing. Saved again, Replace writes the label
  // over it. Save As with another plain name there writes NAME.lbl, asking
  // nothing.
  void SaveAPlainNamedLabel(bool portal) const {
    const User& u = *user_;
    const std::string shots = qvtest::OutDir() + "/file-panels-" + (portal ? "portal" : "own");
    const std::string folder = work_ + "/my.labels";
    fs::create_directories(folder);
    ASSERT_TRUE(qvtest::WriteFile(folder + "/shelf.lbl", "old label"));
    ASSERT_TRUE(u.NewA4TwoByThreeLabel()) << app_->Errors();
    ASSERT_NE(u.Window("Untitled"), 0u) << app_->Errors();

    ASSERT_TRUE(u.FileMenu(qvtest::kFileSave));
    ASSERT_NE(SavePanel(portal), 0u) << "File > Save of an untitled label asks for no name; " << app_->Errors();
    ASSERT_TRUE(SaveAs(folder + "/shelf"));
    ASSERT_TRUE(AnswerReplace(false, shots + "-replace-question.png")) << "no question; " << app_->Errors();
    EXPECT_NE(SavePanel(portal), 0u) << "no panel after the question's no; " << app_->Errors();
    EXPECT_EQ(qvtest::ReadFile(folder + "/shelf.lbl"), "old label");
    ASSERT_TRUE(u.Keys({"Escape"}));
    ASSERT_TRUE(SavePanelGone(portal));
    u.Settle();
    EXPECT_EQ(u.Window(kQuestion, 0), 0u);
    EXPECT_EQ(qvtest::FolderFiles(folder), std::vector<std::string>{"shelf.lbl"});
    EXPECT_EQ(qvtest::ReadFile(folder + "/shelf.lbl"), "old label");

    ASSERT_TRUE(u.FileMenu(qvtest::kFileSave));
    ASSERT_NE(SavePanel(portal), 0u) << app_->Errors();
    ASSERT_TRUE(SaveAs(folder + "/shelf"));
    ASSERT_TRUE(AnswerReplace(true)) << app_->Errors();
    EXPECT_TRUE(WaitUntil([&] { return QvIsLabelFile(folder + "/shelf.lbl"); }, qvtest::kAppStep)) << app_->Errors();

    ASSERT_TRUE(u.FileMenu(qvtest::kFileSaveAs));
    ASSERT_NE(SavePanel(portal), 0u) << app_->Errors();
    ASSERT_TRUE(SaveAs("box"));  // in the label's own folder, which Save As shows
    EXPECT_TRUE(WaitUntil([&] { return QvIsLabelFile(folder + "/box.lbl"); }, qvtest::kAppStep)) << app_->Errors();
    ASSERT_TRUE(SavePanelGone(portal));
    u.Settle();
    EXPECT_EQ(u.Window(kQuestion, 0), 0u) << "a question where no file is replaced";
    EXPECT_EQ(qvtest::FolderFiles(folder), (std::vector<std::string>{"box.lbl", "shelf.lbl"}));
  }
  // A road of the output kinds that opens a save panel: how it starts,
  // the file there (holding "old"), the name or path typed over the panel's
  // offer (empty: the offer taken; the desktop's chooser asks its own
  // question about a file it offers, so its rows type a plain name), and
  // the call it waits for, if any.
  struct OutputRoad {
    const char* name;
    std::function<void()> start;
    std::string there;
    std::string typed;
    std::function<std::pair<int, std::string>()> finish;
  };
  // Each road over a file that is there: Return asks about that file (the
  // one the kind writes), Return in the question keeps it byte for byte
  // with the panel there again (the desktop's chooser opened again), and
  // the same name with Replace writes it, a PDF of the code or the sheet,
  // beside nothing else.
  void SaveOverTheWrittenFile(bool portal, const std::vector<OutputRoad>& roads) const {
    const User& u = *user_;
    const std::string shots = qvtest::OutDir() + "/file-panels-" + (portal ? "portal" : "own") + "-output-";
    for (const OutputRoad& r : roads) {
      SCOPED_TRACE(r.name);
      for (const std::string& f : qvtest::FolderFiles(work_)) fs::remove_all(work_ + "/" + f);
      ASSERT_TRUE(qvtest::WriteFile(work_ + "/" + r.there, "old"));
      r.start();
      ASSERT_NE(SavePanel(portal), 0u) << "no save panel; " << app_->Errors();
      const auto confirm = [&] { return r.typed.empty() ? u.Keys({"Return"}) : SaveAs(r.typed); };
      ASSERT_TRUE(confirm());
      ASSERT_TRUE(AnswerReplace(false, shots + std::to_string(&r - roads.data()) + "-question.png"))
          << "no question; " << app_->Errors();
      EXPECT_EQ(qvtest::ReadFile(work_ + "/" + r.there), "old");
      ASSERT_NE(SavePanel(portal), 0u) << "no panel after the question's no; " << app_->Errors();
      ASSERT_TRUE(confirm());
      ASSERT_TRUE(AnswerReplace(true)) << app_->Errors();
      EXPECT_TRUE(WaitUntil([&] { return qvtest::ReadFile(work_ + "/" + r.there).rfind("%PDF-", 0) == 0; },
                            qvtest::kAppStep))
          << app_->Errors();
      if (r.finish) {
        const auto [status, answer] = r.finish();
        EXPECT_EQ(status, 0) << answer;
      }
      ASSERT_TRUE(SavePanelGone(portal));
      EXPECT_EQ(qvtest::WrittenFiles(work_), std::vector<std::string>{r.there});
    }
  }
  // The desktop chooser's window of that title (the portal's GTK back end)
  // when it is shown; 0 when not.
  unsigned long ChooserShown(const std::string& title) const {
    std::string out;
    qvtest::RunOnDisplay(display(), {"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, &out);
    std::istringstream ids(out);
    for (unsigned long id = 0; ids >> id;) {
      // Not a window of the program's own.
      std::string pid;
      qvtest::RunOnDisplay(display(), {"xdotool", "getwindowpid", std::to_string(id)}, &pid);
      if (std::atoi(pid.c_str()) != app_->pid()) return id;
    }
    return 0;
  }
  // The same once it is shown and has the keyboard; 0 after the time.
  unsigned long Chooser(const std::string& title) const {
    unsigned long window = 0;
    WaitUntil(
        [&] {
          if (!(window = ChooserShown(title))) return false;
          std::string out;
          qvtest::RunOnDisplay(display(), {"xdotool", "getwindowfocus"}, &out);
          return std::strtoul(out.c_str(), nullptr, 10) == window;
        },
        qvtest::kAppStep);
    return window;
  }
  ~Session() {
    if (app_ && app_->Running()) {
      user_->Keys({"ctrl+q"});
      app_->Wait(qvtest::kAppStep);
    }
  }

 private:
  qvtest::Xvfb server_;
  std::unique_ptr<qvtest::WindowManager> manager_;
  qvtest::EnvironmentGuard environment_;
  std::unique_ptr<qvtest::PrivateBus> bus_;
  std::string work_;
  std::unique_ptr<qvtest::AppOnDisplay> app_;
  std::unique_ptr<User> user_;
};

// What the PDF file shows, decoded.
std::string DecodedPdf(const std::string& pdf) {
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, 300);
  EXPECT_TRUE(page.ok) << page.log;
  return qvtest::DecodeBitmap(page.bitmap, "EAN-13").text;
}

// The ten codes of a serial run, one EPS file each, all in the folder.
void ExpectSerialRunIn(const std::string& folder) {
  std::vector<std::string> expected;
  for (int n = 0; n < 10; ++n) {
    std::string code = "59012341230" + std::to_string(n);
    expected.push_back(code);
  }
  const bool all = WaitUntil([&] { return qvtest::WrittenFiles(folder).size() >= 10; }, 3 * qvtest::kAppStep);
  ASSERT_TRUE(all) << qvtest::FolderFiles(folder).size() << " files in " << folder;
  const std::vector<std::string> names = qvtest::FolderFiles(folder);
  ASSERT_EQ(names.size(), 10u);
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(names[i].substr(0, 11 + 12), "EAN-UCC-13-" + expected[i]) << names[i];
}

// Save As of an EAN-13 PDF through the desktop's chooser: Cancel there writes
// nothing; the full path typed and Return write the file there. Before it,
// the output folder's chooser cancelled after a script's export.
TEST(FilePanelsPortal, SaveAsGoesThroughTheDesktopChooser) {
  Session s(true, true, "portal-save");
  ASSERT_TRUE(s.ok()) << "cannot start Xvfb, the bus or the program";
  const std::string shots = qvtest::OutDir() + "/file-panels-portal";
  const std::string folder = s.work() + "/chosen";
  fs::create_directories(folder);
  ASSERT_TRUE(s.MakeEan13Pdf());
  ASSERT_NO_FATAL_FAILURE(s.CancelTheOutputFolderAfterAScript(true));

  ASSERT_TRUE(s.user().FileMenu(qvtest::kFileSaveAs));
  ASSERT_NE(s.Chooser("Save"), 0u) << "no desktop chooser; " << s.app().Errors();
  ASSERT_TRUE(s.user().Keys({"Escape"}));
  ASSERT_TRUE(WaitUntil([&] { return s.ChooserShown("Save") == 0; }, qvtest::kAppStep));
  EXPECT_EQ(s.user().Window("Save", 0), 0u) << "the program's own panel came after the desktop's";

  ASSERT_TRUE(s.user().FileMenu(qvtest::kFileSaveAs));
  ASSERT_NE(s.Chooser("Save"), 0u) << s.app().Errors();
  s.user().Screenshot(shots + "-save.png");
  const std::string pdf = folder + "/ean13.pdf";
  ASSERT_TRUE(s.user().Keys({"ctrl+a"}));
  ASSERT_TRUE(s.user().Type(pdf));
  ASSERT_TRUE(s.user().Keys({"Return"}));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(pdf); }, qvtest::kAppStep)) << s.app().Errors();
  // The first chooser, cancelled, wrote nothing anywhere.
  EXPECT_EQ(qvtest::FolderFiles(folder), std::vector<std::string>{"ean13.pdf"});
  EXPECT_EQ(qvtest::FolderFiles(s.work()), std::vector<std::string>{"chosen"});
  EXPECT_EQ(DecodedPdf(pdf), kEan13Decoded);
}

// A serial run's folder chosen in the desktop's folder chooser (its home
// folder, then the path typed in its location field) takes the ten files.
TEST(FilePanelsPortal, SerialRunFolderThroughTheDesktopFolderChooser) {
  Session s(true, true, "portal-folder");
  ASSERT_TRUE(s.ok()) << "cannot start Xvfb, the bus or the program";
  const std::string folder = s.work() + "/serial";
  fs::create_directories(folder);
  ASSERT_TRUE(s.StartSerialRun());
  ASSERT_NE(s.Chooser("Choose a Folder"), 0u) << "no desktop folder chooser; " << s.app().Errors();
  s.user().Screenshot(qvtest::OutDir() + "/file-panels-portal-folder.png");
  ASSERT_TRUE(s.user().Keys({"alt+Home", "ctrl+l"}));
  ASSERT_TRUE(s.user().Type(folder + "/"));
  ASSERT_TRUE(s.user().Keys({"Return"}));
  ExpectSerialRunIn(folder);
}

// Without a portal on the bus the program's own save panel answers: Ctrl-A
// and a typed full path write the file there; the next Save As opens in that
// folder, where Return writes the proposed name, and Ctrl-A with a name
// typed replaces it. Before it, the output folder's chooser cancelled after
// a script's export.
TEST(FilePanelsOwn, TypedPathLastFolderAndCtrlA) {
  Session s(false, false, "own-save");
  ASSERT_TRUE(s.ok()) << "cannot start Xvfb, the bus or the program";
  const std::string folder = s.work() + "/out";
  fs::create_directories(folder);
  ASSERT_TRUE(s.MakeEan13Pdf());
  ASSERT_NO_FATAL_FAILURE(s.CancelTheOutputFolderAfterAScript(false));

  ASSERT_TRUE(s.user().FileMenu(qvtest::kFileSaveAs));
  ASSERT_NE(s.user().Window("Save"), 0u) << s.app().Errors();
  ASSERT_TRUE(s.user().Keys({"ctrl+a"}));
  ASSERT_TRUE(s.user().Type(folder + "/q.pdf"));
  s.user().Screenshot(qvtest::OutDir() + "/file-panels-own-save.png");
  ASSERT_TRUE(s.user().Keys({"Return"}));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(folder + "/q.pdf"); }, qvtest::kAppStep)) << s.app().Errors();

  for (const std::string& typed : {std::string(), std::string("replaced.pdf")}) {
    ASSERT_TRUE(s.user().Gone("Save"));
    ASSERT_TRUE(s.user().FileMenu(qvtest::kFileSaveAs));
    ASSERT_NE(s.user().Window("Save"), 0u) << s.app().Errors();
    if (!typed.empty()) {
      ASSERT_TRUE(s.user().Keys({"End", "ctrl+a"}));
      ASSERT_TRUE(s.user().Type(typed));
    }
    ASSERT_TRUE(s.user().Keys({"Return"}));
  }
  // The proposed name (the code type's and the code's) and the one typed,
  // beside the first file.
  EXPECT_TRUE(WaitUntil([&] { return qvtest::WrittenFiles(folder).size() == 3; }, qvtest::kAppStep));
  const std::vector<std::string> names = qvtest::FolderFiles(folder);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].substr(0, 11 + 12), "EAN-UCC-13-" + std::string(kEan13)) << names[0];
  EXPECT_EQ(names[1], "q.pdf");
  EXPECT_EQ(names[2], "replaced.pdf");
  EXPECT_EQ(qvtest::FolderFiles(s.work()), std::vector<std::string>{"out"});
  EXPECT_EQ(DecodedPdf(folder + "/q.pdf"), kEan13Decoded);
}

// The program asks about the label file a plain name becomes, after the
// desktop's chooser, which asked nothing: a no opens the chooser again.
TEST(FilePanelsPortal, APlainLabelNameIsAskedAboutAsTheLabelFile) {
  Session s(true, true, "portal-label");
  ASSERT_TRUE(s.ok()) << "cannot start Xvfb, the bus or the program";
  s.SaveAPlainNamedLabel(true);
}

// The program's own save panel asks before an EPS file replaces one that is
// there: Escape keeps it and leaves the panel up, Replace writes the EPS
// over it. A plain label name is asked about as the label file it becomes.
TEST(FilePanelsOwn, ASaveOverAFileAsksFirst) {
  Session s(false, false, "own-replace");
  ASSERT_TRUE(s.ok()) << "cannot start Xvfb, the bus or the program";
  const User& u = s.user();
  const std::string eps = s.work() + "/out/code.eps";
  fs::create_directories(s.work() + "/out");
  ASSERT_TRUE(qvtest::WriteFile(eps, "old"));
  ASSERT_TRUE(u.ClickSettings(60, 70) && u.Type(kEan13) && u.Keys({"ctrl+e"}) && u.ClickSettings(60, 220));
  ASSERT_TRUE(u.FileMenu(qvtest::kFileSaveAs));
  ASSERT_NE(u.Window("Save"), 0u) << s.app().Errors();
  ASSERT_TRUE(s.SaveAs(eps));
  ASSERT_TRUE(u.Window(kQuestion)) << "no question; " << s.app().Errors();
  ASSERT_TRUE(u.Keys({"Escape"}));
  ASSERT_TRUE(u.Gone(kQuestion));
  EXPECT_NE(u.Window("Save"), 0u) << "the panel went with the question's no";
  EXPECT_EQ(qvtest::ReadFile(eps), "old");
  ASSERT_TRUE(u.Keys({"Return"}));
  ASSERT_TRUE(s.AnswerReplace(true)) << s.app().Errors();
  EXPECT_TRUE(WaitUntil([&] { return qvtest::ReadFile(eps).rfind("%!PS-Adobe", 0) == 0; }, qvtest::kAppStep))
      << s.app().Errors();
  EXPECT_EQ(qvtest::FolderFiles(s.work() + "/out"), std::vector<std::string>{"code.eps"});
  s.SaveAPlainNamedLabel(false);
}

// The converted PDF of an EAN-13 over a PDF that is there, on the roads
// that open a save panel: File > Save of the code, a caller's set data with
// an empty export (the name typed plain), and, with the label sheet open,
// File > Output from Preview (the name typed plain) and the print window's
// job saved as a PDF file (the print dialog's PDF row: no queue here; the
// name typed plain).
TEST(FilePanelsOwn, EveryOutputRoadAsksAboutTheFileItWrites) {
  qvtest::EnvironmentGuard cups({"CUPS_SERVER"});
  setenv("CUPS_SERVER", (qvtest::ScratchDir("file-panels-no-cups") + "/no-scheduler.sock").c_str(), 1);
  Session s(false, false, "own-output-roads");
  ASSERT_TRUE(s.ok()) << "cannot start Xvfb, the bus or the program";
  ASSERT_TRUE(s.MakeEan13Pdf(kRowsToConvertedPdf));
  std::future<std::pair<int, std::string>> call;
  const std::string sheet = qvtest::ScratchDir("file-panels-own-output-sheet") + "/sheet.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet);
  const User& u = s.user();
  s.SaveOverTheWrittenFile(
      false,
      {{"File > Save of the code", [&] { ASSERT_TRUE(u.FileMenu(qvtest::kFileSave)); },
        "EAN-UCC-13-" + std::string(kEan13Decoded) + ".pdf", "", nullptr},
       {"set data with an empty export",
        [&] {
          call = Session::CallBeside("SetData", "{type:\"EAN 13\", data:\"" + std::string(kEan13) +
                                                    "\", saved:\"pdf\", export:''}");
        },
        "shelf.pdf", "shelf", [&] { return call.get(); }},
       {"File > Output of the label",
        [&] {
          ASSERT_EQ(qvtest::RunProgram({"gdbus", "call", "--session", "--dest", kBusName, "--object-path", kBusPath,
                                        "--method", std::string(kBusInterface) + ".OpenDocuments", "['" + sheet + "']"}),
                    0);
          ASSERT_NE(u.Window(sheet), 0u) << s.app().Errors();
          ASSERT_TRUE(u.FileMenu(kFileOutput));
        },
        "sheet.pdf", "sheet", nullptr},
       {"the print window's job saved as a PDF file",
        [&] {
          ASSERT_TRUE(u.Keys({"ctrl+p"}));
          ASSERT_NE(u.Window(qvtest::kPrintTitle), 0u) << s.app().Errors();
          ASSERT_TRUE(u.Keys({"Return"}));
          ASSERT_NE(u.Window(qvtest::kPrintTitle), 0u) << "no print dialog; " << s.app().Errors();
          ASSERT_TRUE(u.Keys({"Return"}));
        },
        "labels.pdf", "labels", nullptr}});
}

// Through the desktop's chooser, which asks about the name typed (nothing
// is there of it) and is opened again after the program's question is
// answered no: File > Save of the code and a caller's set data.
TEST(FilePanelsPortal, EveryOutputRoadAsksAboutTheFileItWrites) {
  Session s(true, true, "portal-output-roads");
  ASSERT_TRUE(s.ok()) << "cannot start Xvfb, the bus or the program";
  ASSERT_TRUE(s.MakeEan13Pdf(kRowsToConvertedPdf));
  std::future<std::pair<int, std::string>> call;
  const User& u = s.user();
  const std::string shelf = s.work() + "/shelf";
  s.SaveOverTheWrittenFile(
      true, {{"File > Save of the code", [&] { ASSERT_TRUE(u.FileMenu(qvtest::kFileSave)); }, "shelf.pdf", shelf,
              nullptr},
             {"set data with an empty export",
              [&] {
                call = Session::CallBeside("SetData", "{type:\"EAN 13\", data:\"" + std::string(kEan13) +
                                                          "\", saved:\"pdf\", export:''}");
              },
              "shelf.pdf", shelf, [&] { return call.get(); }}});
}

// A folder made with New Folder in the program's own folder chooser takes
// the serial run's ten files.
TEST(FilePanelsOwn, NewFolderReceivesASerialRun) {
  Session s(false, false, "own-folder");
  ASSERT_TRUE(s.ok()) << "cannot start Xvfb, the bus or the program";
  ASSERT_TRUE(s.StartSerialRun());
  ASSERT_NE(s.user().Window("Choose a Folder"), 0u) << s.app().Errors();
  const Rect button = QvFilePanelWindowLayout(QvPanelKind::kChooseFolder).newFolder;
  ASSERT_TRUE(s.user().Click("Choose a Folder", (button.left + button.right) / 2, (button.top + button.bottom) / 2));
  ASSERT_NE(s.user().Window("New Folder"), 0u) << s.app().Errors();
  ASSERT_TRUE(s.user().Type("Run 1"));
  s.user().Screenshot(qvtest::OutDir() + "/file-panels-own-new-folder.png");
  ASSERT_TRUE(s.user().Keys({"Return"}));
  ASSERT_TRUE(s.user().Gone("New Folder"));
  s.user().Screenshot(qvtest::OutDir() + "/file-panels-own-folder.png");
  ASSERT_TRUE(s.user().Keys({"Return"}));
  ExpectSerialRunIn(s.work() + "/Run 1");
}

}  // namespace filepanels
