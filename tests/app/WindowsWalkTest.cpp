// The windows as a new user meets them on an X11 desktop, with openbox and
// without a window manager: the real program on a private Xvfb, driven only
// by xdotool's clicks and keys.
//
// The keys a Linux user presses: Escape closes the help window and
// Preferences (Return too), an alert takes Return at once every time, Escape
// cancels the print window and Cancel Label Setup, without changing
// anything. The
// save question: asked by Ctrl-Q, File > Quit, the settings window's close
// box, the canvas's close box and a script chosen from the Scripts menu that
// makes a code in the label's place when the label was edited, not when it
// was only opened and looked at (printed from, too); Save writes the file and
// Don't Save (Ctrl-D) leaves it, and the script goes on after either. The print-time questions: the start record
// offers 1 and Return prints from record 1; Escape sends no job. The print
// dialog's font pop-up, point buttons and fractional-widths box show what
// the user chose while the dialog is open, and open again as they began.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Pascal.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "label/Units.h"
#include "render/Print.h"
#include "state/Shared.h"

// A namespace of its own: the folder's tests are compiled together.
namespace windowswalk {

namespace fs = std::filesystem;
using qvtest::AppOnDisplay;
using qvtest::User;
using qvtest::WaitUntil;

constexpr double kStart = qvtest::kAppStart, kStep = qvtest::kAppStep;
constexpr const char* kSettings = qvtest::kSettingsTitle;
// Windows by their titles.
constexpr const char* kHelp = "Quorvel Help";
constexpr const char* kAlert = "Quorvel Message";  // the message box
constexpr const char* kQuestion = "Question";   // the two-button question
constexpr const char* kPrompt = "Your Answer";  // the prompt window
constexpr const char* kPrint = "Print";         // the print window, then the print dialog
constexpr const char* kPreferences = "Preferences";
constexpr const char* kSetup = "Layout";  // the label setup dialog
// Its Cancel button, in its content.
constexpr int kSetupCancelH = 416, kSetupCancelV = 292;
// Menus: File 129 (Quit item 14), View 134 (Preferences item 8), Scripts 155.
constexpr short kFileMenu = 129, kQuitItem = 14, kViewMenu = 134, kPreferencesItem = 8, kScriptsMenu = 155;
// The canvas shows the label from this point of its content at zoom 100.
constexpr int kLabelH = 32, kLabelV = 52;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// sheet.lbl changed by change() (on the document read in this process),
// written to path.
void WriteSheetVariant(const std::string& path, const std::function<void()>& change = nullptr) {
  const std::string fixture = qvtest::ReadFile(qvtest::SheetFixturePath());
  ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(fixture.begin(), fixture.end()), nullptr));
  if (change) change();
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

// The frame item's left edge (the label's third item) in a label file.
int FrameLeft(const std::string& path) {
  const std::string bytes = qvtest::ReadFile(path);
  if (!QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), nullptr)) return -1;
  const LabelItem* frame = QvLabelItem(labelParts[2]);
  return frame ? frame->itRect.left : -1;
}

// A user of the program started on the display with args; the test's steps
// run between its start and its end, whose exit status must be 0.
class Session {
 public:
  Session(const std::string& display, bool framed, const std::vector<std::string>& args, const std::string& home,
          const std::string& work)
      : app_(args, display, home, work), user_(display, app_.pid(), framed) {}
  AppOnDisplay& app() { return app_; }
  const User& user() const { return user_; }
  // The program quits within a step, with status 0.
  void ExpectEnds() { EXPECT_EQ(app_.Wait(kStep), 0) << app_.Errors(); }

 private:
  AppOnDisplay app_;
  User user_;
};

// ---------------------------------------------------------------- keys

void KeysWalk(const std::string& display, bool framed) {
  const std::string mode = framed ? "bare" : "managed";
  const std::string home = qvtest::ScratchDir("keys-walk-home-" + mode);
  const std::string work = qvtest::ScratchDir("keys-walk-" + mode);
  Session s(display, framed, {}, home, work);
  const User& user = s.user();
  ASSERT_NE(user.Window(kSettings, kStart), 0u) << s.app().Errors();

  // The help window shows at the first start; Escape closes it.
  ASSERT_NE(user.Window(kHelp), 0u) << s.app().Errors();
  ASSERT_TRUE(user.Keys({"Escape"}));
  EXPECT_TRUE(user.Gone(kHelp));

  // An alert (Ctrl-L without a label) takes Return at once, every time.
  int taken = 0;
  for (int attempt = 0; attempt < 10; ++attempt) {
    ASSERT_TRUE(user.ClickSettings(60, 100));
    ASSERT_TRUE(user.Keys({"ctrl+l"}));
    ASSERT_NE(user.Window(kAlert), 0u) << "try " << attempt;
    ASSERT_TRUE(user.Keys({"Return"}));
    if (user.Window(kAlert, 0) == 0) {
      ++taken;
    } else {
      user.Screenshot(qvtest::OutDir() + "/keys-walk-" + mode + "-alert.png");
      ASSERT_TRUE(user.Click(kAlert, 290, 54));  // its OK button
      ASSERT_TRUE(user.Gone(kAlert));
    }
  }
  EXPECT_EQ(taken, 10);

  // Preferences closes on Return and on Escape, as its button closes it.
  for (const char* key : {"Return", "Escape"}) {
    ASSERT_TRUE(user.Menu(qvtest::kViewMenuH, kViewMenu, kPreferencesItem));
    ASSERT_NE(user.Window(kPreferences), 0u) << key;
    ASSERT_TRUE(user.Keys({key}));
    EXPECT_TRUE(user.Gone(kPreferences)) << key;
  }

  // No label: Quit asks nothing.
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  s.ExpectEnds();
}

TEST(UserWalkKeys, EscapeAndReturnInTheWindowsAndAnAlertTakesTheKeysWithAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  qvtest::WindowManager manager(server.display());
  ASSERT_TRUE(manager.ok()) << "cannot start the window manager (openbox)";
  KeysWalk(server.display(), false);
}

TEST(UserWalkKeys, EscapeAndReturnInTheWindowsAndAnAlertTakesTheKeysWithoutAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  KeysWalk(server.display(), true);
}

// ---------------------------------------------------------------- the save question

enum class Road { kCtrlQ, kFileQuit, kSettingsCloseBox, kCanvasCloseBox, kScriptsMenu };

void SaveQuestionWalk(const std::string& display, bool framed) {
  const std::string mode = framed ? "bare" : "managed";
  const std::string home = qvtest::ScratchDir("save-walk-home-" + mode);
  const std::string work = qvtest::ScratchDir("save-walk-" + mode);
  const int original = [&] {
    WriteSheetVariant(work + "/original.lbl");
    return FrameLeft(work + "/original.lbl");
  }();
  ASSERT_GE(original, 0);
  // A script in the Scripts folder of the program's working folder, which
  // the Scripts menu lists at start-up: it makes an EAN-13 into a file, in
  // the label's place. The test's copy of the menu holds it alike.
  const std::string script = "EAN 13", made = work + "/from-script.eps";
  fs::create_directories(work + "/Scripts");
  std::ofstream(work + "/Scripts/" + script)
      << "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" << made << "\"}\n";
  Str255 text;
  qvtest::SetPascal(text, "Scripts");
  std::unique_ptr<std::remove_pointer_t<MenuHandle>, void (*)(MenuHandle)> scripts(NewMenu(kScriptsMenu, text),
                                                                                    DisposeMenu);
  qvtest::SetPascal(text, "x");  // as many items as the program's menu
  AppendMenu(scripts.get(), text);
  struct Case {
    const char* name;
    Road road;
    bool save;  // Save (Return), else Don't Save (Ctrl-D)
  };
  for (const Case& c : {Case{"ctrl-q", Road::kCtrlQ, true}, Case{"file-quit", Road::kFileQuit, false},
                        Case{"settings-close", Road::kSettingsCloseBox, true},
                        Case{"canvas-close", Road::kCanvasCloseBox, false},
                        Case{"scripts-menu-save", Road::kScriptsMenu, true},
                        Case{"scripts-menu", Road::kScriptsMenu, false}}) {
    SCOPED_TRACE(c.name);
    fs::remove(made);
    const std::string label = work + "/" + c.name + ".lbl";
    fs::copy_file(work + "/original.lbl", label, fs::copy_options::overwrite_existing);
    const std::string before = qvtest::ReadFile(label);
    Session s(display, framed, {label}, home, work);
    const User& user = s.user();
    ASSERT_NE(user.Window(label, kStart), 0u) << s.app().Errors();
    // The frame around the label, selected and moved five points right.
    ASSERT_TRUE(user.Click(label, kLabelH + 120, kLabelV + 95));
    ASSERT_TRUE(user.Keys({"Right", "Right", "Right", "Right", "Right"}));
    switch (c.road) {
      case Road::kCtrlQ: ASSERT_TRUE(user.Keys({"ctrl+q"})); break;
      case Road::kFileQuit: ASSERT_TRUE(user.Menu(qvtest::kFileMenuH, kFileMenu, kQuitItem)); break;
      case Road::kSettingsCloseBox: ASSERT_TRUE(user.CloseBox(kSettings)); break;
      case Road::kCanvasCloseBox: ASSERT_TRUE(user.CloseBox(label)); break;
      case Road::kScriptsMenu: ASSERT_TRUE(user.Menu(qvtest::kScriptsMenuH, scripts.get(), 1)); break;
    }
    // The question, not message 201's refusal.
    ASSERT_TRUE(WaitUntil([&] { return user.Window(kQuestion, 0) || user.Window(kAlert, 0); }, kStep))
        << s.app().Errors();
    user.Screenshot(qvtest::OutDir() + "/save-walk-" + mode + "-" + c.name + ".png");
    ASSERT_NE(user.Window(kQuestion, 0), 0u) << "no save question, a message instead; " << s.app().Errors();
    ASSERT_TRUE(user.Keys({c.save ? "Return" : "ctrl+d"}));
    if (c.road == Road::kCanvasCloseBox) {
      // The label closed; nothing is left to ask about.
      EXPECT_TRUE(user.Gone(label));
      ASSERT_TRUE(user.Keys({"ctrl+q"}));
    }
    if (c.road == Road::kScriptsMenu) {
      // The script went on: its code written in the label's place; Quit
      // then asks nothing.
      EXPECT_TRUE(WaitUntil([&] { return fs::exists(made); }, kStep)) << s.app().Errors();
      ASSERT_TRUE(user.Keys({"ctrl+q"}));
    }
    s.ExpectEnds();
    if (c.save) EXPECT_EQ(FrameLeft(label), original + 5);
    else EXPECT_EQ(qvtest::ReadFile(label), before);
  }
}

TEST(UserWalkSaveQuestion, AskedOnEveryRoadOfAnEditedLabelWithAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  qvtest::WindowManager manager(server.display());
  ASSERT_TRUE(manager.ok()) << "cannot start the window manager (openbox)";
  SaveQuestionWalk(server.display(), false);
}

TEST(UserWalkSaveQuestion, AskedOnEveryRoadOfAnEditedLabelWithoutAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  SaveQuestionWalk(server.display(), true);
}

// ---------------------------------------------------------------- printing

// The print window's title bar as the program draws it (no window manager):
// nothing but its title in the middle, whatever the windows below it draw.
// Its 450 pixels across: the close box at the left, the title about the
// middle; the bar's 16 rows end at the content's top.
void ExpectTitleBarClear(const User& user, const std::string& shot) {
  int left = 0, top = 0;
  ASSERT_TRUE(user.ContentOrigin(kPrint, true, &left, &top));
  qvtest::Bitmap screen;
  ASSERT_TRUE(qvtest::ReadPngGray(shot, &screen));
  int ink = 0;
  for (int y = top - 14; y <= top - 2; ++y)
    for (int x = left + 24; x < left + 426; ++x)
      if ((x < left + 175 || x >= left + 275) && screen.at(x, y) < 100) ++ink;
  EXPECT_EQ(ink, 0) << "drawing of another window in the print window's title bar: " << shot;
}

// The print dialog's own items below its lists, in its content: the font
// pop-up box (left, top, right, bottom), the 10, 12 and 14 point buttons
// and the fractional-widths box, each button's or box's mark in the left 16
// pixels of its 18-pixel row.
constexpr short kFontBox[4] = {70, 271, 200, 289};
constexpr short kSizeLeft[3] = {220, 280, 340};
constexpr short kSizeTop = 271, kFractionalLeft = 10, kFractionalTop = 297, kMarkWidth = 16, kRowHeight = 18;
// A point of the dialog outside every item: a click there draws it again.
constexpr short kBesideH = 30, kBesideV = 240;

struct AppendedLook {
  qvtest::Bitmap font, sizes[3], fractional;
};

bool Same(const qvtest::Bitmap& a, const qvtest::Bitmap& b) {
  return a.width > 0 && a.width == b.width && a.height == b.height && a.px == b.px;
}

int Ink(const qvtest::Bitmap& b) {
  return int(std::count_if(b.px.begin(), b.px.end(), [](uint8_t v) { return v < 128; }));
}

void ExpectSameLook(const AppendedLook& a, const AppendedLook& b, const std::string& what) {
  EXPECT_TRUE(Same(a.font, b.font)) << "font pop-up " << what;
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(Same(a.sizes[k], b.sizes[k])) << "point button " << k << " " << what;
  EXPECT_TRUE(Same(a.fractional, b.fractional)) << "fractional widths box " << what;
}

// The print dialog's items as the screen shows them once the program waits;
// the screen saved as shot.
void LookAtAppended(const User& user, const std::string& shot, AppendedLook* look) {
  user.Settle();
  int left = 0, top = 0;
  qvtest::Bitmap screen;
  ASSERT_TRUE(user.ContentOrigin(kPrint, false, &left, &top));
  ASSERT_TRUE(user.Screenshot(shot));
  ASSERT_TRUE(qvtest::ReadPngGray(shot, &screen));
  look->font = qvtest::Crop(screen, left + kFontBox[0], top + kFontBox[1], kFontBox[2] - kFontBox[0],
                            kFontBox[3] - kFontBox[1]);
  for (int k = 0; k < 3; ++k)
    look->sizes[k] = qvtest::Crop(screen, left + kSizeLeft[k], top + kSizeTop, kMarkWidth, kRowHeight);
  look->fractional = qvtest::Crop(screen, left + kFractionalLeft, top + kFractionalTop, kMarkWidth, kRowHeight);
}

// In the print dialog as it opens: the user chooses the font menu's second
// font, 14 point and fractional widths. The items show the choices, and
// still show them after the dialog draws again; the font menu opened again
// puts the chosen font under the pointer. opened: the items' first look.
void ChooseInPrintDialog(const User& user, const std::string& mode, AppendedLook* opened) {
  const std::string shots = qvtest::OutDir() + "/print-dialog-" + mode;
  ASSERT_NO_FATAL_FAILURE(LookAtAppended(user, shots + "-opened.png", opened));
  // The program's font menu, laid out alike here: the desktop's fonts.
  std::unique_ptr<std::remove_pointer_t<MenuHandle>, void (*)(MenuHandle)> fonts(QvNewPrintFontMenu(), DisposeMenu);
  ASSERT_GE(CountMenuItems(fonts.get()), 2);
  int menuLeft = -1, firstTop = -1, reopenedTop = -1;
  ASSERT_TRUE(user.OpenPopUp(kPrint, false, kFontBox[0], kFontBox[1], kFontBox[2], kFontBox[3], &menuLeft, &firstTop));
  ASSERT_TRUE(user.ClickMenuItemAt(fonts.get(), menuLeft, firstTop, 2));
  // Looked at before fractional widths change how the name is measured.
  AppendedLook fontChosen;
  ASSERT_NO_FATAL_FAILURE(LookAtAppended(user, shots + "-font.png", &fontChosen));
  EXPECT_FALSE(Same(fontChosen.font, opened->font)) << "the pop-up still shows the first font";
  ASSERT_TRUE(user.Click(kPrint, kSizeLeft[2] + 8, kSizeTop + kRowHeight / 2));
  ASSERT_TRUE(user.Click(kPrint, kFractionalLeft + 8, kFractionalTop + kRowHeight / 2));
  AppendedLook chosen;
  ASSERT_NO_FATAL_FAILURE(LookAtAppended(user, shots + "-chosen.png", &chosen));
  // 14 point on as 12 was; 12 and 10 off as 10 was.
  EXPECT_FALSE(Same(opened->sizes[1], opened->sizes[0])) << "12 point does not show on as the dialog opens";
  EXPECT_TRUE(Same(opened->sizes[0], opened->sizes[2])) << "10 and 14 point do not both show off as it opens";
  EXPECT_TRUE(Same(chosen.sizes[2], opened->sizes[1])) << "14 point does not show on";
  EXPECT_TRUE(Same(chosen.sizes[1], opened->sizes[0])) << "12 point still shows on";
  EXPECT_TRUE(Same(chosen.sizes[0], opened->sizes[0]));
  EXPECT_GT(Ink(chosen.fractional), Ink(opened->fractional)) << "the fractional widths box is not ticked";

  // The menu opened again: the chosen (second) font under the pointer, the
  // menu one row higher than the first time; chosen again, it closes.
  ASSERT_TRUE(
      user.OpenPopUp(kPrint, false, kFontBox[0], kFontBox[1], kFontBox[2], kFontBox[3], &menuLeft, &reopenedTop));
  const Rect anywhere{0, 0, 1000, 400};
  const Rect row1 = QvMenuItemRect(fonts.get(), anywhere, 1), row2 = QvMenuItemRect(fonts.get(), anywhere, 2);
  EXPECT_EQ(reopenedTop, firstTop - (row2.top - row1.top)) << "the font menu does not open at the chosen font";
  ASSERT_TRUE(user.ClickMenuItemAt(fonts.get(), menuLeft, reopenedTop, 2));
  ASSERT_TRUE(user.Click(kPrint, kBesideH, kBesideV));
  AppendedLook kept;
  ASSERT_NO_FATAL_FAILURE(LookAtAppended(user, shots + "-kept.png", &kept));
  ExpectSameLook(kept, chosen, "lost its choice when the dialog drew again");
}

// An import label: the fixture's EAN-13 reads its data from the records of
// csv; printed on the private CUPS queue, whose output file is returned.
void PrintPromptWalk(const std::string& display, bool framed) {
  const std::string mode = framed ? "bare" : "managed";
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string job = cups.outDir + "/qvfile.pdf";
  fs::remove(job);
  const std::string home = qvtest::ScratchDir("print-walk-home-" + mode);
  const std::string work = qvtest::ScratchDir("print-walk-" + mode);
  const std::string csv = work + "/codes.csv";
  WriteBytes(csv, "590123412345\n400638133393\n978030640615\n");
  const std::string label = work + "/import.lbl";
  WriteSheetVariant(label, [&] {
    LabelItem* ean = QvLabelItem(labelParts[0]);
    ean->humanBits = int16_t((ean->humanBits & 1) | (2 << 1));  // the code comes from the import
    qvtest::SetPascal(impoFile, "codes.csv");  // in the program's working folder (a file keeps short names)
  });
  const std::string before = qvtest::ReadFile(label);
  LabelLayout sheet = labelBack;
  Session s(display, framed, {label}, home, work);
  const User& user = s.user();
  ASSERT_NE(user.Window(label, kStart), 0u) << s.app().Errors();
  // Looking at the label: an item selected, the others again.
  ASSERT_TRUE(user.Click(label, kLabelH + 120, kLabelV + 95));
  ASSERT_TRUE(user.Click(label, 600, 300));

  // Escape cancels the print window, and Cancel Label Setup, without
  // changing anything: no job, no print options written, the label as it
  // was.
  const std::string printOptions = home + "/.config/quorvel/Print.def";
  ASSERT_TRUE(user.Keys({"ctrl+p"}));
  ASSERT_NE(user.Window(kPrint), 0u) << s.app().Errors();
  ASSERT_TRUE(user.Keys({"Tab", "7"}));
  ASSERT_TRUE(user.Keys({"Escape"}));
  EXPECT_TRUE(user.Gone(kPrint));
  ASSERT_TRUE(user.Keys({"ctrl+l"}));
  ASSERT_NE(user.Window(kSetup), 0u) << s.app().Errors();
  ASSERT_TRUE(user.Keys({"Tab", "9", "9"}));
  ASSERT_TRUE(user.Click(kSetup, kSetupCancelH, kSetupCancelV));
  EXPECT_TRUE(user.Gone(kSetup));
  EXPECT_FALSE(fs::exists(printOptions));
  EXPECT_FALSE(fs::exists(job));

  // Print: the print window, the print dialog (the default queue), then the
  // start record (1 offered) and the count (1): Return at each. The first
  // time the direction box's menu (156) chooses its third item ("S TDn"),
  // which the box then shows and the job keeps with the options.
  bool chooseDirection = true;
  AppendedLook dialogOpened;
  auto startPrinting = [&] {
    const bool firstDialog = chooseDirection;
    ASSERT_TRUE(user.Keys({"ctrl+p"}));
    ASSERT_NE(user.Window(kPrint), 0u) << s.app().Errors();
    if (chooseDirection) {
      ASSERT_TRUE(user.ChooseFromPopUp(kPrint, true, 375, 188, 430, 206, 156, 3));
      // The pointer over the canvas's ruler and label, which draw again as
      // it passes.
      int canvasLeft = 0, canvasTop = 0;
      ASSERT_TRUE(user.ContentOrigin(label, false, &canvasLeft, &canvasTop));
      for (int x : {60, 200, 400, 700})
        ASSERT_TRUE(user.Run({"xdotool", "mousemove", std::to_string(canvasLeft + x), std::to_string(canvasTop + 40)},
                             false));
      user.Settle();
      const std::string shot = qvtest::OutDir() + "/print-walk-" + mode + "-direction.png";
      ASSERT_TRUE(user.Screenshot(shot));
      if (framed) ExpectTitleBarClear(user, shot);
      chooseDirection = false;
    }
    ASSERT_TRUE(user.Keys({"Return"}));  // the print window's Print
    ASSERT_NE(user.Window(kPrint), 0u) << s.app().Errors();
    // The first dialog: a font, 14 point and fractional widths chosen; the
    // next opens with the first font, 12 point and no fractional widths.
    if (firstDialog) {
      ASSERT_NO_FATAL_FAILURE(ChooseInPrintDialog(user, mode, &dialogOpened));
    } else {
      AppendedLook again;
      ASSERT_NO_FATAL_FAILURE(LookAtAppended(user, qvtest::OutDir() + "/print-dialog-" + mode + "-again.png", &again));
      ExpectSameLook(again, dialogOpened, "does not open as the first dialog did");
    }
    ASSERT_TRUE(user.Keys({"Return"}));  // the dialog's Print
    ASSERT_NE(user.Window(kPrompt), 0u) << "no start-record question; " << s.app().Errors();
  };
  const int jobs = qvtest::CupsQueueJobs();
  startPrinting();
  user.Screenshot(qvtest::OutDir() + "/print-walk-" + mode + "-prompt.png");
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_NE(user.Window(kPrompt), 0u) << "no count question";
  ASSERT_TRUE(user.Keys({"Return"}));
  // The job file is whole once the queue has printed the job.
  ASSERT_TRUE(qvtest::WaitForCupsQueue(jobs + 1, qvtest::kCupsJob) && fs::exists(job)) << s.app().Errors();
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(job, 300);
  ASSERT_TRUE(page.ok) << page.log;
  int64_t left, top;
  QvLabelPosition(sheet, 1, 1, &left, &top);
  const Rect& code = qvtest::kSheetCodes[0].rect;
  auto px = [](double points) { return int(points * 300 / 72); };
  const qvtest::Bitmap first = qvtest::Crop(page.bitmap, px(left / 10.0 + code.left - 4), px(top / 10.0 + code.top - 4),
                                            px(code.right - code.left + 8), px(code.bottom - code.top + 8));
  EXPECT_EQ(qvtest::DecodeBitmap(first, "EAN-13").text, "5901234123457");  // record 1
  // The options kept: the direction, the fifth big-endian value, is 2.
  const std::string options = qvtest::ReadFile(printOptions);
  ASSERT_EQ(options.size(), 20u);
  EXPECT_EQ(uint8_t(options[19]) | uint8_t(options[18]) << 8, 2);

  // Escape at the start-record question sends no job.
  fs::remove(job);
  startPrinting();
  ASSERT_TRUE(user.Keys({"Escape"}));
  EXPECT_TRUE(user.Gone(kPrompt));
  user.Settle();
  EXPECT_FALSE(fs::exists(job));
  EXPECT_EQ(qvtest::CupsQueueJobs(), jobs + 1);

  // Opened, looked at and printed from: Quit asks nothing and the file
  // stays as it was.
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(user.Window(kQuestion, 2), 0u) << "the save question came for an unedited label";
  s.ExpectEnds();
  EXPECT_EQ(qvtest::ReadFile(label), before);
}

TEST(UserWalkPrintPrompt, StartRecordOffersOneReturnPrintsAndEscapeSendsNoJobWithAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  qvtest::WindowManager manager(server.display());
  ASSERT_TRUE(manager.ok()) << "cannot start the window manager (openbox)";
  PrintPromptWalk(server.display(), false);
}

TEST(UserWalkPrintPrompt, StartRecordOffersOneReturnPrintsAndEscapeSendsNoJobWithoutAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  PrintPromptWalk(server.display(), true);
}

}  // namespace windowswalk
