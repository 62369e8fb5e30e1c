// The settings window's panels as a user sees them on an X11 desktop, with
// openbox and without a window manager: the real program on a private Xvfb,
// driven only by xdotool, what it shows compared as pictures of the screen.
//
// One start, with a defaults file of the user's (Codabar, a code text) and a
// custom code type of colours 10 20 30 40: chosen on the colour panel, the
// fields show its colours, as they show the same numbers typed; typing
// black 70 turns the advice under them black
// down to its fourth line, as a full redraw shows it; the output pop-up's
// native PDF reads as Illustrator 1.1 EPS does; the serial base pop-up
// offers Codabar no AlphaNumeric; an EPS opened over D-Bus puts its colour
// into the colour fields; and after the hot key brought the program forward
// from another program's window, a code written to a file hands the front
// back to that window.
//
// A second start: a serial run and an import run made from their panels,
// their output box ticked, write their codes into a folder while the
// progress window ("Making Serial codes", "Importing codes") shows its bar
// moving, and closes when the run ends.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/BusService.h"
#include "app/Defaults.h"
#include "codes/Codes.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Ghostscript.h"
#include "common/PrivateBus.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "state/Shared.h"
#include "support/FileDialogs.h"

namespace panelswalk {

namespace fs = std::filesystem;
using qvtest::User;
using qvtest::WaitUntil;

constexpr double kStart = qvtest::kAppStart, kStep = qvtest::kAppStep;
constexpr const char* kSettings = qvtest::kSettingsTitle;
constexpr const char* kCode = "1234567890123";
// The Codes menu's title in the menu bar, on the screen.
constexpr short kCodesMenuH = 184;

// The program's settings of code type c, changed by set(), saved as the
// defaults file of a user whose home is home; then more() saves further
// files of that user.
void WriteDefaults(const std::string& home, int c, const std::function<void()>& set,
                   const std::function<void()>& more = nullptr) {
  const qvtest::EnvironmentGuard env({"HOME", "XDG_CONFIG_HOME"});
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  qvtest::ResetAll();
  code = c;
  variation1 = 0;
  defaults();
  set();
  const std::string path = QvDefaultsFilePath();
  fs::create_directories(fs::path(path).parent_path());
  SetAsDefault(path.c_str(), "Default", 0);
  if (more) more();
  qvtest::ResetAll();
}

// The defaults file of a user who left the program with Codabar, black
// bars, a code text, EPS output to files that it writes at OK and no help
// window at start-up; and the same settings with bars 10 20 30 40 in CMYK
// as the custom code type "Mine".
void WriteSettingsFiles(const std::string& home) {
  WriteDefaults(
      home, kCodeCodabar,
      [] {
        cyan2 = magenta2 = yellow2 = 0, black2 = 100;
        tool = kOutEps, ill = kIllAi5, purePost = kPostEps, outToFile = kToFile;
        showDia = 1;
        human = 1;
        iBrow = 1;
        QvSetMainFieldText(kFieldCode, kCode);
      },
      [] {
        cyan2 = 10, magenta2 = 20, yellow2 = 30, black2 = 40;
        const std::string custom = QvCustomCodePath("Mine");
        fs::create_directories(fs::path(custom).parent_path());
        SetAsDefault(custom.c_str(), "Mine", 0);
      });
}

using qvtest::SamePictures;

// Another program's window, as a user would have one open.
class OtherWindow {
 public:
  explicit OtherWindow(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    if (!d_) return;
    w_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 600, 300, 300, 200, 0, 0, 0xFFFFFF);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(d_, w_, XInternAtom(d_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XStoreName(d_, w_, "Other Program");
    XMapRaised(d_, w_);
    XSync(d_, False);
  }
  ~OtherWindow() {
    if (!d_) return;
    XDestroyWindow(d_, w_);
    XCloseDisplay(d_);
  }
  unsigned long id() const { return w_; }
  // Whether it has the front: the window manager's active window, or
  // without one the keyboard's focus.
  bool InFront() const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window active = 0;
    if (XGetWindowProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && count == 1) {
      active = *reinterpret_cast<Window*>(data);
    } else {
      int revert = 0;
      XGetInputFocus(d_, &active, &revert);
    }
    if (data) XFree(data);
    return active == w_;
  }

 private:
  Display* d_;
  Window w_ = 0;
};

void Walk(const std::string& display, bool framed) {
  const std::string mode = framed ? "bare" : "managed";
  const std::string home = qvtest::ScratchDir("panels-walk-home-" + mode);
  const std::string work = qvtest::ScratchDir("panels-walk-" + mode);
  const std::string shots = qvtest::OutDir() + "/panels-walk-" + mode;
  const std::string out = work + "/out";
  fs::create_directories(out);
  WriteSettingsFiles(home);
  qvtest::PrivateBus bus(false);
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  const qvtest::EnvironmentGuard env({"DBUS_SESSION_BUS_ADDRESS"});
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);

  qvtest::AppOnDisplay app({}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), framed);
  ASSERT_NE(user.Window(kSettings, kStart), 0u) << app.Errors();
  auto shot = [&](const std::string& name, int left, int top, int right, int bottom) {
    const std::string path = shots + "-" + name + ".png";
    user.Settle();
    EXPECT_TRUE(user.ShotOfContent(kSettings, left, top, right, bottom, path)) << name;
    return path;
  };
  auto type = [&](int x, int y, const std::string& text) {
    ASSERT_TRUE(user.ClickSettings(x, y));
    ASSERT_TRUE(user.Type(text));
  };
  // The colour fields, focus on the line width.
  auto colourFields = [&](const std::string& name) {
    EXPECT_TRUE(user.ClickSettings(67, 148));
    return shot(name, 70, 56, 110, 128);
  };
  auto typeColours = [&](const char* c, const char* m, const char* y, const char* k) {
    type(89, 63, c);
    type(89, 82, m);
    type(89, 101, y);
    type(89, 120, k);
  };
  constexpr int kColourTab = 79, kCodeTab = 10, kTabsV = 272;

  // Codes > Custom Code Types > Mine on the colour panel: the fields show
  // its colours as they show the same numbers typed.
  ASSERT_TRUE(user.ClickSettings(kColourTab, kTabsV));
  ASSERT_TRUE(user.OpenMenuOfBar(kCodesMenuH));
  ASSERT_TRUE(user.PointAtMenuItem(144, 16));  // Custom Code Types
  ASSERT_TRUE(user.PopUpItem(144, 1));         // its first item, in the submenu on top
  const std::string read = colourFields("colours-read");
  typeColours("10", "20", "30", "40");
  EXPECT_EQ(SamePictures(read, colourFields("colours-typed")), "") << "colours of the custom code type";

  // Black 70: the advice turns black at once, its fourth line too, as a
  // full redraw shows it.
  type(89, 120, "70");
  const std::string advice = shot("advice-typed", 10, 185, 127, 254);
  ASSERT_TRUE(user.ClickSettings(kCodeTab, kTabsV));
  ASSERT_TRUE(user.ClickSettings(kColourTab, kTabsV));
  EXPECT_EQ(SamePictures(advice, shot("advice-redrawn", 10, 185, 127, 254)), "") << "the colour advice";

  // A pop-up of the window opened by a click at (x, y), an item chosen, and
  // a picture of the box that shows the choice.
  struct Box {
    int left, top, right, bottom;
  };
  auto choose = [&](int x, int y, short menuID, short item, const Box& b, const std::string& name) {
    EXPECT_TRUE(user.ClickSettings(x, y));
    EXPECT_TRUE(user.PopUpItem(menuID, item)) << name;
    return shot(name, b.left, b.top, b.right, b.bottom);
  };

  // The output pop-up: native PDF (item 21) reads as Illustrator 1.1 EPS (1).
  ASSERT_TRUE(user.ClickSettings(kCodeTab, kTabsV));
  const Box readOut{3, 111, 72, 130};
  const std::string pdf = choose(37, 120, 133, 21, readOut, "output-pdf");
  EXPECT_EQ(SamePictures(pdf, choose(37, 120, 133, 1, readOut, "output-ai1")), "") << "the output read-out";

  // The serial base of Codabar: AlphaNumeric (2) is not taken, Numeric stays.
  ASSERT_TRUE(user.ClickSettings(50, 250));
  const Box base{46, 149, 106, 165};
  const std::string offered = choose(76, 155, 132, 2, base, "base-alphanumeric");
  EXPECT_EQ(SamePictures(offered, choose(76, 155, 132, 1, base, "base-numeric")), "") << "the serial base";
  ASSERT_TRUE(user.ClickSettings(16, 250));  // back to the code panel

  // An EPS opened over D-Bus: its colour in the colour fields.
  const std::string eps = work + "/colours.eps";
  std::ofstream(eps, std::ios::binary) << "%!PS-Adobe-3.0 EPSF-3.0\r%%Creator: Quorvel\r%%Title: x\r%%Options: "
                                          "{colour:\"15 25 35 45\"}\r%%CreationDate: today\r";
  ASSERT_TRUE(user.ClickSettings(kColourTab, kTabsV));
  ASSERT_EQ(qvtest::RunProgram({"gdbus", "wait", "--session", "--timeout", "60", kBusName}), 0) << app.Errors();
  std::string answer;
  ASSERT_EQ(qvtest::RunProgram({"gdbus", "call", "--session", "--timeout", "60", "--dest", kBusName, "--object-path",
                                kBusPath, "--method", std::string(kBusInterface) + ".OpenDocuments",
                                "['" + eps + "']"},
                               &answer),
            0)
      << answer;
  const std::string opened = colourFields("colours-opened");
  typeColours("15", "25", "35", "45");
  EXPECT_EQ(SamePictures(opened, colourFields("colours-opened-typed")), "") << "colours of the settings comment";
  ASSERT_TRUE(user.ClickSettings(kCodeTab, kTabsV));

  // The hot key from another program's window, a code written at OK into a
  // folder: the other window has the front again.
  OtherWindow other(display);
  ASSERT_NE(other.id(), 0u);
  const std::string id = std::to_string(other.id());
  if (framed) {
    ASSERT_EQ(qvtest::RunOnDisplay(display, {"xdotool", "windowraise", id, "windowfocus", "--sync", id}), 0);
  } else {
    ASSERT_EQ(qvtest::RunOnDisplay(display, {"xdotool", "windowactivate", "--sync", id}), 0);
  }
  ASSERT_TRUE(WaitUntil([&] { return other.InFront(); }, kStep));
  user.Settle();
  ASSERT_TRUE(user.Keys({"ctrl+F5"}));
  ASSERT_TRUE(WaitUntil([&] { return !other.InFront(); }, kStep)) << "the hot key brought nothing forward";
  user.Settle();
  ASSERT_TRUE(user.ClickSettings(60, 220));  // OK
  // The folder, asked once: into "out/", Return.
  const char* chooser = QvFilePanelTitle(QvPanelKind::kChooseFolder);
  ASSERT_NE(user.Window(chooser), 0u) << app.Errors();
  const QvFilePanelLayout at = QvFilePanelWindowLayout(QvPanelKind::kChooseFolder);
  ASSERT_TRUE(user.Click(chooser, at.list.left + 30, at.list.top + at.rowHeight / 2, 2));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(WaitUntil([&] { return !qvtest::FolderFiles(out).empty(); }, kStep)) << app.Errors();
  user.Settle();
  user.Screenshot(shots + "-switched-back.png");
  EXPECT_TRUE(WaitUntil([&] { return other.InFront(); }, kStep)) << "the front stays with the program";

  // File > Quit (without a window manager the keys now go to the other window).
  ASSERT_TRUE(user.Menu(qvtest::kFileMenuH, 129, 14));
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();
}

TEST(UserWalkPanels, FieldsMenusAndTheFrontWithAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  qvtest::WindowManager manager(server.display());
  ASSERT_TRUE(manager.ok()) << "cannot start the window manager (openbox)";
  Walk(server.display(), false);
}

TEST(UserWalkPanels, FieldsMenusAndTheFrontWithoutAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  Walk(server.display(), true);
}

// ---------------------------------------------------------------- options and presets

// The path of the defaults file of a user whose home is home.
std::string DefaultsFileOf(const std::string& home) {
  const qvtest::EnvironmentGuard env({"HOME", "XDG_CONFIG_HOME"});
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  return QvDefaultsFilePath();
}

// The inks of an EPS file's settings comment ("colour:" cyan magenta yellow
// black), empty when it has none.
std::string InksOf(const std::string& eps) {
  const std::string text = qvtest::ReadFile(eps);
  const size_t at = text.find("colour:\"");
  if (at == std::string::npos) return "";
  const size_t from = at + 8, to = text.find('"', from);
  return to == std::string::npos ? "" : text.substr(from, to - from);
}

// View > Options, as a user takes it: a folder for the output, then the
// file names with their extension and without the code's name, the folder
// of a written file shown, one fixed name in the working folder, the
// settings saved as the defaults; and on
// the colour panel a CMYK preset, whose ink the colour field shows and the
// next file carries.
void OptionsWalk(const std::string& display, bool framed) {
  const std::string mode = framed ? "bare" : "managed";
  const std::string home = qvtest::ScratchDir("options-walk-home-" + mode);
  const std::string work = qvtest::ScratchDir("options-walk-" + mode);
  const std::string shots = qvtest::OutDir() + "/options-walk-" + mode;
  const std::string out = work + "/out";
  fs::create_directories(out);
  WriteDefaults(home, kCodeEAN13, [] {
    tool = kOutEps, ill = kIllAi5, purePost = kPostEps, outToFile = kToFile;
    showDia = 1;
    iBrow = 1;
    cyan2 = magenta2 = yellow2 = 0, black2 = 100;
    QvSetMainFieldText(kFieldCode, "590123412345");
  });
  // A stand-in xdg-open: it notes what the program asks it to show.
  const std::string bin = home + "/bin", revealed = home + "/revealed";  // not in the chooser's list
  fs::create_directories(bin);
  ASSERT_TRUE(qvtest::WriteFile(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + revealed + "'\n"));
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  const qvtest::EnvironmentGuard path({"PATH"});
  setenv("PATH", (bin + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")).c_str(), 1);
  qvtest::AppOnDisplay app({}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), framed);
  ASSERT_NE(user.Window(kSettings, kStart), 0u) << app.Errors();
  constexpr short kViewOptions = 11;
  const auto option = [&](short item) {
    EXPECT_TRUE(user.OpenMenuOfBar(qvtest::kViewMenuH));
    EXPECT_TRUE(user.PointAtMenuItem(134, kViewOptions));
    user.Screenshot(shots + "-options-menu.png");
    EXPECT_TRUE(user.PopUpItem(236, item)) << item;
    user.Settle();
  };
  // OK, and the name of the file that appears in folder (none after the time).
  const auto okWrites = [&](const std::string& folder, const std::string& name) {
    EXPECT_TRUE(user.ClickSettings(60, 220));
    return WaitUntil([&] { return fs::exists(folder + "/" + name); }, kStep);
  };
  const std::string code = "EAN-UCC-13-5901234123457";

  // Save Output Into a Folder: chosen once, "out/"; the file has no extension.
  option(5);
  const char* chooser = QvFilePanelTitle(QvPanelKind::kChooseFolder);
  ASSERT_NE(user.Window(chooser), 0u) << app.Errors();
  const QvFilePanelLayout at = QvFilePanelWindowLayout(QvPanelKind::kChooseFolder);
  ASSERT_TRUE(user.Click(chooser, at.list.left + 30, at.list.top + at.rowHeight / 2, 2));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(user.Gone(chooser));
  EXPECT_TRUE(okWrites(out, code)) << qvtest::FolderFiles(out).size() << " files; " << app.Errors();
  // No File Name Extensions unticked: the next file has its extension.
  option(6);
  EXPECT_TRUE(okWrites(out, code + ".EPS")) << app.Errors();
  // Leave the Code Name Out of File Names.
  option(3);
  EXPECT_TRUE(okWrites(out, "5901234123457.EPS")) << app.Errors();
  EXPECT_EQ(qvtest::FolderFiles(out), (std::vector<std::string>{"5901234123457.EPS", code, code + ".EPS"}));
  // Reveal Output Files: the next file's folder is shown; chosen again, no more.
  option(10);
  fs::remove(out + "/5901234123457.EPS");
  EXPECT_TRUE(okWrites(out, "5901234123457.EPS")) << app.Errors();
  EXPECT_TRUE(WaitUntil([&] { return qvtest::ReadFile(revealed) == out + "\n"; }, kStep))
      << qvtest::ReadFile(revealed);
  option(10);
  // The folder item again turns the folder off; Save Output Under One Name.
  option(5);
  option(4);
  EXPECT_TRUE(okWrites(work, "DefaultBarcode")) << app.Errors();
  EXPECT_EQ(qvtest::FolderFiles(out).size(), 3u);
  // Save Settings as Default writes the defaults file.
  const std::string defaults = DefaultsFileOf(home);
  fs::remove(defaults);
  option(2);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(defaults); }, kStep)) << defaults;

  // The colour panel's pop-up, CMYK Presets, Cyan 100%: the cyan field
  // shows 100 as it shows it typed, and the next file has cyan 100.
  constexpr int kColourTab = 79, kCodeTab = 10, kTabsV = 272;
  ASSERT_TRUE(user.ClickSettings(kColourTab, kTabsV));
  ASSERT_TRUE(user.ClickSettings(60, 11));
  ASSERT_TRUE(user.PointAtMenuItem(235, 13));
  user.Screenshot(shots + "-presets-menu.png");
  ASSERT_TRUE(user.PopUpItem(237, 2));
  const auto fields = [&](const std::string& name) {
    EXPECT_TRUE(user.ClickSettings(67, 148));  // the focus on the line width
    const std::string path = shots + "-" + name + ".png";
    user.Settle();
    EXPECT_TRUE(user.ShotOfContent(kSettings, 70, 56, 110, 128, path)) << name;
    return path;
  };
  const std::string preset = fields("cyan-preset");
  ASSERT_TRUE(user.ClickSettings(89, 63));
  ASSERT_TRUE(user.Type("100"));
  EXPECT_EQ(SamePictures(preset, fields("cyan-typed")), "") << "the cyan field after the preset";
  ASSERT_TRUE(user.ClickSettings(kCodeTab, kTabsV));  // OK is on the code panel
  fs::remove(work + "/DefaultBarcode");
  EXPECT_TRUE(okWrites(work, "DefaultBarcode")) << app.Errors();
  EXPECT_EQ(InksOf(work + "/DefaultBarcode"), "100 0 0 100");

  ASSERT_TRUE(user.Menu(qvtest::kFileMenuH, 129, 14));  // File > Quit
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();
}

// Save Output Without Asking on its first use, as a new user meets it on
// a desktop: the program started from its desktop entry (so in the home
// folder), the option chosen, OK writes the code into ~/Barcodes, which it
// makes; the menu then shows the option ticked (its mark as that of No File
// Name Extensions, ticked at first, and unlike Save Settings as Default's).
// Save Output Into a Folder… chosen while it is on asks for the folder, and
// Escape there leaves Save Output Without Asking on: the next OK writes
// into ~/Barcodes again. Where a file named Barcodes stands in the way,
// the message names the file it could not make, the path shortened in its
// middle so that its end shows.
void WithoutAskingWalk(const std::string& display) {
  const std::string home = qvtest::ScratchDir("without-asking-home");
  const std::string shots = qvtest::OutDir() + "/without-asking";
  WriteDefaults(home, kCodeEAN13, [] {
    tool = kOutEps, ill = kIllAi5, purePost = kPostEps, outToFile = kToFile;
    showDia = 1;
    iBrow = 1;
    QvSetMainFieldText(kFieldCode, "590123412345");
  });
  const std::string barcodes = home + "/Barcodes", file = barcodes + "/EAN-UCC-13-5901234123457";
  ASSERT_FALSE(fs::exists(barcodes));
  qvtest::AppOnDisplay app(qvtest::AppOnDisplay::FromDesktopEntry{}, display, home);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), false);
  ASSERT_NE(user.Window(kSettings, kStart), 0u) << app.Errors();
  constexpr short kViewOptions = 11;
  const auto openOptions = [&] {
    EXPECT_TRUE(user.OpenMenuOfBar(qvtest::kViewMenuH));
    EXPECT_TRUE(user.PointAtMenuItem(134, kViewOptions));
  };
  const auto okWrites = [&] {
    EXPECT_TRUE(user.ClickSettings(60, 220));
    return WaitUntil([&] { return fs::exists(file); }, kStep);
  };

  openOptions();
  ASSERT_TRUE(user.PopUpItem(236, 1));
  EXPECT_TRUE(okWrites()) << qvtest::FolderFiles(home).size() << " files in the home folder; " << app.Errors();

  // The marks of items 1 (on), 6 (on) and 2 (no switch) as the menu shows them.
  openOptions();
  const std::string menuShot = shots + "-options-menu.png";
  user.Settle();
  ASSERT_TRUE(user.Screenshot(menuShot));
  qvtest::Bitmap screen;
  ASSERT_TRUE(qvtest::ReadPngGray(menuShot, &screen));
  const auto mark = [&](short item) {
    Rect r{};
    EXPECT_TRUE(user.MenuItemRect(236, item, &r)) << item;
    return qvtest::Crop(screen, r.left, r.top, 16, r.bottom - r.top).px;
  };
  EXPECT_EQ(mark(1), mark(6)) << "Save Output Without Asking shows no tick while on: " << menuShot;
  EXPECT_NE(mark(1), mark(2)) << menuShot;

  // Save Output Into a Folder… asks; Escape leaves the option on.
  const char* chooser = QvFilePanelTitle(QvPanelKind::kChooseFolder);
  ASSERT_TRUE(user.PopUpItem(236, 5));
  ASSERT_NE(user.Window(chooser), 0u) << "no folder chooser; " << app.Errors();
  ASSERT_TRUE(user.Keys({"Escape"}));
  ASSERT_TRUE(user.Gone(chooser));
  fs::remove(file);
  EXPECT_TRUE(okWrites()) << "not written into Barcodes after the chooser was cancelled; " << app.Errors();

  // A file in the folder's place: the message names the file, whole.
  fs::remove_all(barcodes);
  ASSERT_TRUE(qvtest::WriteFile(barcodes, "in the way"));
  ASSERT_TRUE(user.ClickSettings(60, 220));
  const unsigned long box = user.Window(qvtest::kMessageTitle);
  ASSERT_NE(box, 0u) << app.Errors();
  user.Settle();
  user.Screenshot(shots + "-message.png");
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(qvtest::WindowOnScreen(display, box, &x, &y, &w, &h));
  EXPECT_GE(h, 70);
  EXPECT_LE(y + h, 1024);
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(user.Gone(qvtest::kMessageTitle));

  ASSERT_TRUE(user.Menu(qvtest::kFileMenuH, 129, 14));  // File > Quit
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();
}

TEST(UserWalkDesktopEntry, SaveWithoutAskingMakesBarcodesInTheHomeFolderOnFirstUse) {
  qvtest::OnDesktop(true, [](const std::string& display) { WithoutAskingWalk(display); });
}

TEST(UserWalkPanels, OptionsMenuAndColourPresetsWithAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { OptionsWalk(display, false); });
}

TEST(UserWalkPanels, OptionsMenuAndColourPresetsWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { OptionsWalk(display, true); });
}

// ---------------------------------------------------------------- run progress

// Codes a run makes: enough that its progress window stays up a few seconds
// on a loaded machine.
constexpr int kSerialCodes = 8000, kImportRecords = 8000;

// The defaults file of a user who left the program with EAN-13, text output
// to files, the output box off and no help window at start-up.
void WriteRunSettings(const std::string& home) {
  WriteDefaults(home, kCodeEAN13, [] {
    tool = kOutText, outToFile = kToFile;
    showDia = 0;
    iBrow = 1;
  });
}

// The progress window: a box whose frame carries the program's name, the
// run's title ("Making Serial codes", "Importing codes") drawn over its bar.
constexpr const char* kProgressWindow = "Quorvel";

// While a run works: its progress window, a picture of it, and later ones
// until one differs from it (the bar and the code's text move, unless the
// run shows neither; the title is looked at in them), and the window gone
// when the run ends. The program is busy meanwhile, so the pictures are
// taken without waiting for it to settle.
void WatchProgress(const User& user, const qvtest::AppOnDisplay& app, const std::string& title,
                   const std::string& shots, bool moves = true) {
  const unsigned long gauge = user.Window(kProgressWindow, kStep);
  ASSERT_NE(gauge, 0u) << "no progress window for \"" << title << "\"; " << app.Errors();
  // The window's picture, false when it is gone.
  const auto picture = [&](const std::string& path) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!qvtest::WindowOnScreen(user.display(), gauge, &x, &y, &w, &h)) return false;
    const std::string crop = std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
                             std::to_string(y);
    return user.Run({"import", "-window", "root", "-crop", crop, "+repage", path}, false);
  };
  const std::string early = shots + "-early.png", later = shots + "-later.png";
  ASSERT_TRUE(picture(early)) << "the run ended too soon";
  if (moves) {
    EXPECT_TRUE(WaitUntil([&] { return picture(later) && !SamePictures(early, later).empty(); }, kStep))
        << "the progress window did not move";
  }
  EXPECT_TRUE(WaitUntil([&] { return qvtest::FindAppWindow(user.display(), app.pid(), kProgressWindow) == 0; },
                        5 * kStep))
      << "the progress window stays after the run";
}

// The folders of a walk of runs: the user's home, the working folder with
// the import file (an EAN-13 code and a name a record), where the open
// panel starts, and an empty "out" in it; the pictures' names begin with
// shots.
struct RunFolders {
  std::string home, work, out, shots;
};
RunFolders MakeRunFolders(const std::string& name, bool framed, int records) {
  const std::string mode = framed ? "bare" : "managed";
  RunFolders f{qvtest::ScratchDir(name + "-home-" + mode), qvtest::ScratchDir(name + "-" + mode), "",
               qvtest::OutDir() + "/" + name + "-" + mode};
  f.out = f.work + "/out";
  fs::create_directories(f.out);
  std::ofstream csv(f.work + "/codes.csv", std::ios::binary);
  for (int i = 0; i < records; ++i) csv << 400000000000LL + i << ",item " << i << "\n";
  return f;
}

// The import panel: the import file chosen in the open panel, the number of
// records typed, OK; the run's progress watched, and every record's file
// in the output folder.
void ImportFromThePanel(const User& user, const qvtest::AppOnDisplay& app, int records, const RunFolders& f) {
  ASSERT_TRUE(user.ClickSettings(84, 250));
  ASSERT_TRUE(user.ClickSettings(100, 32));
  const std::string open = QvFilePanelTitle(QvPanelKind::kOpenFile);
  ASSERT_NE(user.Window(open), 0u) << app.Errors();
  const QvFilePanelLayout list = QvFilePanelWindowLayout(QvPanelKind::kOpenFile, true);
  ASSERT_TRUE(user.Click(open, list.list.left + 30, list.list.top + list.rowHeight / 2, 2));
  ASSERT_TRUE(user.Gone(open));
  ASSERT_TRUE(user.ClickSettings(113, 193));
  ASSERT_TRUE(user.Type(std::to_string(records)));
  user.Settle();
  user.ShotOfContent(kSettings, 0, 0, 135, 290, f.shots + "-import-panel.png");
  ASSERT_TRUE(user.ClickSettings(60, 220));
  WatchProgress(user, app, "Importing codes", f.shots + "-import");
  EXPECT_EQ(qvtest::FolderFiles(f.out).size(), size_t(records)) << app.Errors();
}

void ProgressWalk(const std::string& display, bool framed) {
  const RunFolders f = MakeRunFolders("progress-walk", framed, kImportRecords);
  const std::string &home = f.home, &work = f.work, &out = f.out, &shots = f.shots;
  WriteRunSettings(home);
  qvtest::AppOnDisplay app({}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), framed);
  ASSERT_NE(user.Window(kSettings, kStart), 0u) << app.Errors();
  auto type = [&](int x, int y, const std::string& text) {
    ASSERT_TRUE(user.ClickSettings(x, y));
    ASSERT_TRUE(user.Type(text));
  };

  // The serial panel: from 590123400001 by 1, the output box ticked, OK.
  ASSERT_TRUE(user.ClickSettings(50, 250));
  type(85, 36, "590123400001");
  type(85, 76, std::to_string(590123400000LL + kSerialCodes));
  type(85, 97, "1");
  ASSERT_TRUE(user.ClickSettings(110, 134));
  user.Settle();
  user.ShotOfContent(kSettings, 0, 0, 135, 290, shots + "-serial-panel.png");
  ASSERT_EQ(user.Window(kProgressWindow, 0), 0u) << "a progress window before the run";
  ASSERT_TRUE(user.ClickSettings(60, 220));
  // The folder, asked once, over the progress window: "out", Return.
  const char* chooser = QvFilePanelTitle(QvPanelKind::kChooseFolder);
  ASSERT_NE(user.Window(chooser), 0u) << app.Errors();
  const QvFilePanelLayout at = QvFilePanelWindowLayout(QvPanelKind::kChooseFolder);
  ASSERT_TRUE(user.Click(chooser, at.list.left + 30, at.list.top + at.rowHeight / 2, 2));
  ASSERT_TRUE(user.Keys({"Return"}));
  WatchProgress(user, app, "Making Serial codes", shots + "-serial");
  EXPECT_EQ(qvtest::FolderFiles(out).size(), size_t(kSerialCodes)) << app.Errors();
  fs::remove_all(out);
  fs::create_directories(out);

  // The import panel: every record (the output box is the serial panel's,
  // still ticked).
  ImportFromThePanel(user, app, kImportRecords, f);
  fs::remove_all(out);

  ASSERT_TRUE(user.Menu(qvtest::kFileMenuH, 129, 14));  // File > Quit
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();
}

TEST(UserWalkPanels, SerialAndImportRunsShowTheirProgressWithAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { ProgressWalk(display, false); });
}

TEST(UserWalkPanels, SerialAndImportRunsShowTheirProgressWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { ProgressWalk(display, true); });
}

// ------------------------------------------------- runs set up in the settings window

// Codes of a run set up as a user does it, in the settings window alone;
// a run of text lines goes quicker, so it makes more of them: enough that
// each run's progress window stays up a while on a loaded machine.
constexpr int kRunCodes = 3000, kRunLines = 20000;

// Illustrator EPS (Ctrl-E), the serial panel's prefix 5901234 and values 1
// to 3000 by 1, the output mark off (the codes go into one folder, chosen
// once: "out", typed in the folder chooser), OK: the progress window shows
// while the codes are made, and all of them land in "out". Then an import
// run of 3000 records into the same folder, and a serial run of the Element
// Text File kind with the output mark on (every code a line of one file,
// named in the save panel): each shows its progress window too.
void SettingsRunsWalk(const std::string& display, bool framed) {
  const RunFolders f = MakeRunFolders("settings-runs", framed, kRunCodes);
  const std::string &home = f.home, &work = f.work, &out = f.out, &shots = f.shots;
  qvtest::AppOnDisplay app({}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), framed);
  ASSERT_NE(user.Window(kSettings, kStart), 0u) << app.Errors();
  auto type = [&](int x, int y, const std::string& text) {
    ASSERT_TRUE(user.ClickSettings(x, y));
    ASSERT_TRUE(user.Type(text));
  };
  auto ok = [&] { return user.ClickSettings(60, 220); };
  constexpr int kSerialPanel = 50, kCodePanel = 16, kPanelsV = 250;
  constexpr int kSerialMark[] = {110, 134}, kLastField[] = {85, 76};

  // The serial panel: prefix, first, last, step; Ctrl-E; the mark off.
  ASSERT_TRUE(user.ClickSettings(kSerialPanel, kPanelsV));
  type(85, 17, "5901234");
  type(85, 36, "1");
  type(kLastField[0], kLastField[1], std::to_string(kRunCodes));
  type(85, 97, "1");
  ASSERT_TRUE(user.ClickSettings(30, 160));
  ASSERT_TRUE(user.Keys({"ctrl+e"}));
  ASSERT_TRUE(user.ClickSettings(kSerialMark[0], kSerialMark[1]));
  user.Settle();
  user.ShotOfContent(kSettings, 0, 0, 135, 290, shots + "-serial-panel.png");
  ASSERT_EQ(user.Window(kProgressWindow, 0), 0u) << "a progress window before the run";
  ASSERT_TRUE(ok());
  // The folder chooser: the folder's name typed below the one shown, Return.
  const char* chooser = QvFilePanelTitle(QvPanelKind::kChooseFolder);
  ASSERT_NE(user.Window(chooser), 0u) << app.Errors();
  ASSERT_TRUE(user.Type("out"));
  ASSERT_TRUE(user.Keys({"Return"}));
  WatchProgress(user, app, "Making Serial codes", shots + "-serial");
  EXPECT_EQ(qvtest::FolderFiles(out).size(), size_t(kRunCodes)) << app.Errors();
  fs::remove_all(out);
  fs::create_directories(out);

  // The import panel: every record (the output mark is the serial panel's,
  // still off; the folder stays chosen).
  ImportFromThePanel(user, app, kRunCodes, f);
  fs::remove_all(out);

  // The code panel's output pop-up: Element Text File. The serial panel
  // again, its last value made larger (Ctrl-A selects the field's text),
  // the mark on, OK: the save panel names the one file.
  ASSERT_TRUE(user.ClickSettings(kCodePanel, kPanelsV));
  ASSERT_TRUE(user.ClickSettings(37, 120));
  ASSERT_TRUE(user.PopUpItem(133, 20));
  ASSERT_TRUE(user.ClickSettings(kSerialPanel, kPanelsV));
  ASSERT_TRUE(user.ClickSettings(kLastField[0], kLastField[1]));
  ASSERT_TRUE(user.Keys({"ctrl+a"}));
  ASSERT_TRUE(user.Type(std::to_string(kRunLines)));
  ASSERT_TRUE(user.ClickSettings(kSerialMark[0], kSerialMark[1]));
  ASSERT_TRUE(ok());
  ASSERT_NE(user.Window("Save"), 0u) << app.Errors();
  const std::string lines = work + "/serials.txt";
  ASSERT_TRUE(user.Type(lines));
  ASSERT_TRUE(user.Keys({"Return"}));
  // With the mark on the run shows neither the codes' texts nor a bar.
  WatchProgress(user, app, "Making Serial codes", shots + "-text-file", false);
  std::error_code ec;
  EXPECT_GT(fs::file_size(lines, ec), 0u) << app.Errors();
  fs::remove(lines, ec);

  ASSERT_TRUE(user.Menu(qvtest::kFileMenuH, 129, 14));  // File > Quit
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();
}

TEST(UserWalkSettingsRuns, ProgressOfRunsSetUpInTheSettingsWindowWithAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { SettingsRunsWalk(display, false); });
}

TEST(UserWalkSettingsRuns, ProgressOfRunsSetUpInTheSettingsWindowWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { SettingsRunsWalk(display, true); });
}

// ---------------------------------------------------------------- output names

// One code written into a folder by every road a user takes finds one name
// there: OK with the output box ticked, the preview's Output button, Return
// in the preview. Choose a Folder cancelled (from View > Options and from
// OK) writes nothing and says nothing, and the next output asks again. The
// bar-width-reduction pop-up's "Widen the Bars" and "Reduce the Bars", after
// each, put into the field what typing the widening (a negative reduction)
// and the reduction puts there.
void OutputNamesWalk(const std::string& display, bool framed) {
  const RunFolders f = MakeRunFolders("names-walk", framed, 0);
  const std::string &home = f.home, &work = f.work, &out = f.out, &shots = f.shots;
  WriteDefaults(home, kCodeEAN13, [] {
    tool = kOutEps, ill = kIllAi5, purePost = kPostEps, outToFile = kToFile;
    showDia = 1;
    iBrow = 1;
    fileTyp = 1;
    BWidthRed = 40;
    QvSetMainFieldText(kFieldCode, "400638133393");
  });
  qvtest::AppOnDisplay app({}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), framed);
  ASSERT_NE(user.Window(kSettings, kStart), 0u) << app.Errors();
  const std::string name = "EAN-UCC-13-4006381333931.EPS";
  const char* chooser = QvFilePanelTitle(QvPanelKind::kChooseFolder);
  const auto ok = [&] { return user.ClickSettings(60, 220); };
  // Nothing written anywhere the test looks, and no message shown.
  const auto nothingWritten = [&](const std::string& step) {
    user.Settle();
    EXPECT_EQ(qvtest::FindAppWindow(display, app.pid(), qvtest::kMessageTitle), 0u) << step;
    EXPECT_TRUE(qvtest::FolderFiles(out).empty()) << step;
    EXPECT_FALSE(fs::exists(home + "/Documents")) << step;
  };
  // The code's file, and it alone, in out; removed for the next road.
  const auto oneName = [&](const std::string& road) {
    EXPECT_TRUE(WaitUntil([&] { return !qvtest::FolderFiles(out).empty(); }, kStep)) << road << "; " << app.Errors();
    user.Settle();
    EXPECT_EQ(qvtest::FolderFiles(out), std::vector<std::string>{name}) << road;
    fs::remove_all(out);
    fs::create_directories(out);
  };
  // The reduction pop-up's items by their texts; the field shows after each
  // what typing the figure shows.
  const auto itemOf = [](const std::string& text) {
    MenuHandle menu = GetMenu(140);
    for (short k = 1; menu && k <= CountMenuItems(menu); ++k) {
      Str255 t;
      GetMenuItemText(menu, k, t);
      if (std::string(reinterpret_cast<const char*>(t + 1), t[0]) == text) return k;
    }
    return short(0);
  };
  const auto reductionField = [&](const std::string& shot) {
    EXPECT_TRUE(user.ClickSettings(68, 57));  // the focus on the code field
    const std::string path = shots + "-" + shot + ".png";
    user.Settle();
    EXPECT_TRUE(user.ShotOfContent(kSettings, 56, 185, 95, 199, path)) << shot;
    return path;
  };
  const auto typeReduction = [&](const char* figure) {
    EXPECT_TRUE(user.ClickSettings(75, 192));  // the whole field selected
    EXPECT_TRUE(user.Type(figure));
  };
  // Each item chosen from a reduction of the other sign: the field comes to
  // show what typing the item's figure showed.
  const auto reductionMenu = [&](const std::string& after) {
    using Item = std::tuple<const char*, const char*, const char*>;  // text, figure, the other sign's
    for (const auto& [text, figure, other] :
         {Item{"Widen the Bars", "-40", "40"}, Item{"Reduce the Bars", "40", "-40"}}) {
      const short item = itemOf(text);
      ASSERT_NE(item, 0) << text;
      typeReduction(figure);
      const std::string typed = reductionField(after + "-" + figure + "-typed");
      typeReduction(other);
      ASSERT_TRUE(user.ClickSettings(27, 192));
      ASSERT_TRUE(user.PopUpItem(140, item)) << text;
      std::string differs;
      EXPECT_TRUE(WaitUntil(
          [&] { return (differs = SamePictures(typed, reductionField(after + "-" + figure + "-chosen"))).empty(); },
          kStep))
          << "\"" << text << "\" after " << after << ": " << differs;
    }
  };

  const auto folderOption = [&] {
    EXPECT_TRUE(user.OpenMenuOfBar(qvtest::kViewMenuH));
    EXPECT_TRUE(user.PointAtMenuItem(134, 11));
    EXPECT_TRUE(user.PopUpItem(236, 5));
    EXPECT_NE(user.Window(chooser), 0u) << "no folder chooser; " << app.Errors();
  };

  // View > Options > Save Output Into a Folder…, cancelled; OK then asks for
  // the folder, cancelled too; the next OK asks again: "out".
  folderOption();
  ASSERT_TRUE(user.Keys({"Escape"}));
  ASSERT_TRUE(user.Gone(chooser));
  nothingWritten("the folder option cancelled");
  ASSERT_TRUE(ok());
  ASSERT_NE(user.Window(chooser), 0u) << "OK asks for no folder; " << app.Errors();
  ASSERT_TRUE(user.Keys({"Escape"}));
  ASSERT_TRUE(user.Gone(chooser));
  nothingWritten("the folder cancelled at OK");
  ASSERT_TRUE(ok());
  ASSERT_NE(user.Window(chooser), 0u) << "OK asks for no folder again; " << app.Errors();
  const QvFilePanelLayout at = QvFilePanelWindowLayout(QvPanelKind::kChooseFolder);
  ASSERT_TRUE(user.Click(chooser, at.list.left + 30, at.list.top + at.rowHeight / 2, 2));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(user.Gone(chooser));
  oneName("OK with the output box into the folder asked for");
  reductionMenu("asked");

  // Save Output Into a Folder…: "out" again.
  folderOption();
  ASSERT_TRUE(user.Click(chooser, at.list.left + 30, at.list.top + at.rowHeight / 2, 2));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(user.Gone(chooser));
  ASSERT_TRUE(ok());
  oneName("OK with the output box into the folder of the option");
  reductionMenu("ok");

  // The output box unticked: OK shows the preview, whose Output button (at
  // the foot of its content, in the middle) writes the file.
  ASSERT_TRUE(user.ClickSettings(118, 119));
  ASSERT_TRUE(ok());
  ASSERT_NE(user.Window("Preview"), 0u) << app.Errors();
  user.Settle();
  user.Screenshot(shots + "-preview.png");
  int width = 0, height = 0;
  ASSERT_TRUE(user.ContentSize("Preview", false, &width, &height));
  ASSERT_TRUE(user.Click("Preview", width / 2, height - 25));
  ASSERT_TRUE(user.Gone("Preview")) << app.Errors();
  oneName("the preview's Output button");
  reductionMenu("button");
  // Return in the preview, once a click on its top strip made it the
  // window the keys go to.
  ASSERT_TRUE(ok());
  ASSERT_NE(user.Window("Preview"), 0u) << app.Errors();
  ASSERT_TRUE(user.ContentSize("Preview", false, &width, &height));
  ASSERT_TRUE(user.Click("Preview", width / 2, 10));
  user.Settle();
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(user.Gone("Preview")) << app.Errors();
  oneName("Return in the preview");
  reductionMenu("return");

  ASSERT_TRUE(user.Menu(qvtest::kFileMenuH, 129, 14));  // File > Quit
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();
}

TEST(UserWalkOutputNames, OneNameOnEveryRoadAndACancelledFolderWithAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { OutputNamesWalk(display, false); });
}

TEST(UserWalkOutputNames, OneNameOnEveryRoadAndACancelledFolderWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { OutputNamesWalk(display, true); });
}

}  // namespace panelswalk
