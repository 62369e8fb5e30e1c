// The keyboard as a new user meets it on an X11 desktop, under openbox and
// with no window manager: the real program on a private Xvfb, driven only by
// xdotool's keys and clicks.
//
// A label's canvas takes the keys however the label came (the command line,
// where its window gets the desktop's keyboard focus; File > Open with a path
// typed in the open panel; New Label), and keeps them
// while its palettes show: Ctrl-A and an arrow move its items and the label
// counts as changed. Ctrl-. cancels the Layout dialog over it; Tab selects the next
// item; a text item placed with the text tool takes the keys typed in the
// canvas, Backspace deleting it only once its text is empty; a click on an
// item gives the manual-entry panel's field the focus back. A script that
// would make a code in the label's place is refused while the label has
// changes not saved. In the windows of their own: a press on Preferences' OK
// let go outside it closes it; the prompt's Ctrl-A, X and V edit the answer;
// Escape and Ctrl-. cancel the text-above dialog of the description file.
// Option held at start-up resets the defaults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/BusService.h"
#include "app/Defaults.h"
#include "app/ShellWindows.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/PrivateBus.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "toolbox/Handles.h"

// A namespace of its own: the folder's tests are compiled together.
namespace keyboardwalk {

namespace fs = std::filesystem;
using qvtest::AppOnDisplay;
using qvtest::User;
using qvtest::WaitUntil;

constexpr double kStart = qvtest::kAppStart, kStep = qvtest::kAppStep;
constexpr const char* kSettings = qvtest::kSettingsTitle;
constexpr const char* kQuestion = "Question";  // the save question
constexpr const char* kSetup = qvtest::kLayoutTitle;
constexpr const char* kHelp = "Quorvel Help";
// Menus: View 134 (Preferences item 8, Save Custom Code Type item 9).
constexpr short kViewMenu = 134, kPreferencesItem = 8, kCustomCodeItem = 9;
// The canvas shows the label from this point of its content at zoom 100.
constexpr int kLabelH = 32, kLabelV = 52;

std::string Mode(bool managed) { return managed ? "managed" : "bare"; }

// An item of a label file as this program reads it back.
struct SavedItem {
  int kind = 0;
  Rect rect{};
  std::string code, text;
};

std::vector<SavedItem> ItemsOf(const std::string& path) {
  const std::string bytes = qvtest::ReadFile(path);
  std::vector<SavedItem> items;
  if (!QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), nullptr)) {
    ADD_FAILURE() << path << " is no label file";
    return items;
  }
  for (int n = 0; n <= labelBack.topItem; ++n) {
    const LabelItem* it = QvLabelItem(labelParts[n]);
    if (!it) continue;
    SavedItem s{it->iteTyp, it->itRect, std::string(it->chMainCode, strnlen(it->chMainCode, kItemTextSize)), ""};
    if (it->iteTyp == kItemText)
      if (Handle h = QvHandleOfRef(it->externalH)) s.text.assign(*h, strnlen(*h, size_t(GetHandleSize(h))));
    items.push_back(s);
  }
  return items;
}

// The items' left edges, each moved by its step from the sheet fixture's.
void ExpectMoved(const std::vector<SavedItem>& saved, const std::vector<SavedItem>& sheet,
                 const std::vector<int>& steps, const std::string& what) {
  ASSERT_GE(saved.size(), steps.size()) << what;
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(saved[i].kind, sheet[i].kind) << what << ", item " << i;
    EXPECT_EQ(saved[i].rect.left, sheet[i].rect.left + steps[i]) << what << ", item " << i;
    EXPECT_EQ(saved[i].rect.top, sheet[i].rect.top) << what << ", item " << i;
  }
}

// The paths of the files a run with that home reads and writes, as the
// program makes them.
std::string InHome(const std::string& home, std::string (*path)()) {
  qvtest::ScopedEnv env;
  env.Set("HOME", home.c_str());
  env.Set("XDG_CONFIG_HOME", (home + "/.config").c_str());
  return path();
}

// A defaults file in the home as the last run left it: EAN-13 at 100 %,
// with the help window turned off and the other settings given.
void PlantDefaults(const std::string& home, void (*settings)()) {
  qvtest::ResetAll();
  code = kCodeEAN13;
  Siz = 100;
  Hei = 26;
  human = 1;
  black2 = 100;
  iBrow = 1;
  settings();
  const std::string path = InHome(home, QvDefaultsFilePath);
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_EQ(SetAsDefault(path.c_str(), "Default", 0), 1);
  qvtest::ResetAll();
}

// A call of the application's bus interface through gdbus: its exit status
// and what it printed.
struct Call {
  int status = -1;
  std::string output;
};

Call BusCall(const std::string& method, const std::string& script) {
  std::string quoted = "'";
  for (char c : script) quoted += c == '\'' ? std::string("\\'") : std::string(1, c);
  quoted += "'";
  Call c;
  c.status = qvtest::RunProgram({"gdbus", "call", "--session", "--timeout", "120", "--dest", kBusName,
                                 "--object-path", kBusPath, "--method", std::string(kBusInterface) + "." + method,
                                 quoted},
                                &c.output);
  return c;
}

// ---------------------------------------------------------------- the label's keys

void LabelKeysWalk(const std::string& display, bool managed) {
  const std::string mode = Mode(managed);
  const std::string home = qvtest::ScratchDir("keys-label-home-" + mode);
  const std::string work = qvtest::ScratchDir("keys-label-" + mode);
  const std::string first = work + "/first.lbl", second = work + "/second.lbl", third = work + "/third.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), first);
  fs::copy_file(qvtest::SheetFixturePath(), second);
  const std::vector<SavedItem> sheet = ItemsOf(first);
  ASSERT_EQ(sheet.size(), 3u);  // EAN-13, Code 128, the frame

  qvtest::PrivateBus bus(false);
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  const qvtest::EnvironmentGuard env({"DBUS_SESSION_BUS_ADDRESS"});
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);

  // From the command line: the canvas takes the keys, not the settings
  // window or the tool palette; the desktop gives its window the keyboard
  // (the window manager shows it active) once the windows are up.
  AppOnDisplay app({first}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), !managed);
  ASSERT_NE(user.Window(first, kStart), 0u) << app.Errors();
  ASSERT_NE(user.Window("Tools"), 0u);
  EXPECT_TRUE(WaitUntil([&] { return user.FocusedWindowName() == first; }, kStep))
      << "the keyboard is at " << user.FocusedWindowName();
  if (managed) {
    EXPECT_EQ(user.ActiveWindowName(), first);
  }
  ASSERT_TRUE(user.Keys({"ctrl+a", "Right"}));

  // Ctrl-. cancels the Layout dialog (File > Label Setup) opened over the
  // label; the keys come back.
  ASSERT_TRUE(user.Keys({"ctrl+l"}));
  ASSERT_NE(user.Window(kSetup), 0u) << app.Errors();
  ASSERT_TRUE(user.Keys({"ctrl+period"}));
  EXPECT_TRUE(user.Gone(kSetup)) << "Ctrl-. left the Layout dialog open";

  // Tab: the item after the first selected one alone (the Code 128), moved
  // once more.
  ASSERT_TRUE(user.Keys({"Tab", "Right"}));

  // A text item placed with the text tool takes the keys typed in the
  // canvas.
  auto textTool = [&] { return user.Click("Tools", 36, 36); };
  ASSERT_TRUE(textTool());
  ASSERT_TRUE(user.Click(first, kLabelH + 180, kLabelV + 20));
  ASSERT_TRUE(user.Type("Hi!"));
  ASSERT_TRUE(user.Keys({"BackSpace"}));

  // Nothing selected (a click beside the label), the manual-entry panel
  // (the production tabs come with the Bar tab), then a click on the text
  // item: the panel's code field has the focus again.
  ASSERT_TRUE(user.Click(first, 600, 300));
  ASSERT_TRUE(user.ClickSettings(10, 270));
  ASSERT_TRUE(user.ClickSettings(120, 250));
  ASSERT_TRUE(user.Click(first, kLabelH + 200, kLabelV + 30));
  EXPECT_TRUE(user.ShowsAFocusedField(kSettings)) << "no field of the settings window has the focus";

  // A second text item, emptied, goes with one more Backspace.
  ASSERT_TRUE(textTool());
  ASSERT_TRUE(user.Click(first, kLabelH + 180, kLabelV + 60));
  ASSERT_TRUE(user.Type("X"));
  ASSERT_TRUE(user.Keys({"BackSpace", "BackSpace"}));
  user.Screenshot(qvtest::OutDir() + "/keys-label-" + mode + "-text.png");

  // Another program changes the Code 128, then asks for a code in the
  // label's place: refused, the label kept.
  ASSERT_TRUE(WaitUntil([] { return qvtest::RunProgram({"gdbus", "wait", "--session", "--timeout", "1", kBusName}) == 0; }, kStep));
  const Call set = BusCall("SetData", "{item:\"1\", data:\"UNSAVED EDIT\"}");
  EXPECT_EQ(set.status, 0) << set.output;
  const Call make = BusCall("DoScript", "{type:\"EAN 13\", data:\"590123412345\"}");
  EXPECT_NE(make.status, 0) << make.output;
  EXPECT_NE(make.output.find("Quorvel message 201: "), std::string::npos) << make.output;

  // File > Open (Ctrl-O): the save question first (Save writes first.lbl),
  // then the open panel, the second label's path typed.
  ASSERT_TRUE(user.Keys({"ctrl+o"}));
  ASSERT_NE(user.Window(kQuestion), 0u) << "no save question; " << app.Errors();
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_NE(user.Window("Open"), 0u) << app.Errors();
  ASSERT_TRUE(user.Type(second));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_NE(user.Window(second), 0u) << "the typed path opened nothing; " << app.Errors();
  const std::vector<SavedItem> saved = ItemsOf(first);
  ExpectMoved(saved, sheet, {1, 2, 1}, "first.lbl");
  ASSERT_EQ(saved.size(), 4u) << "the emptied text item stayed, or an item was lost";
  EXPECT_EQ(saved[1].code, "UNSAVED EDIT");
  EXPECT_EQ(saved[3].kind, kItemText);
  EXPECT_EQ(saved[3].text, "Hi");
  ASSERT_TRUE(user.Keys({"ctrl+a", "Right", "Right"}));

  // New Label (Ctrl-N): Save writes second.lbl; the Layout dialog's OK
  // (Return) on a typed sheet makes the new label, whose canvas takes the keys: Undo brings back the
  // items as they were before the last Ctrl-A, and Ctrl-A and an arrow move
  // them; the label counts as changed, so Quit asks, and Save writes it.
  ASSERT_TRUE(user.Keys({"ctrl+n"}));
  ASSERT_NE(user.Window(kQuestion), 0u) << "no save question; " << app.Errors();
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(user.TypeA4TwoByThreeLayout()) << app.Errors();
  ASSERT_NE(user.Window("Untitled"), 0u) << app.Errors();
  EXPECT_TRUE(user.Gone(kSetup));
  ExpectMoved(ItemsOf(second), sheet, {2, 2, 2}, "second.lbl");
  ASSERT_TRUE(user.Keys({"ctrl+z", "ctrl+a", "Right"}));
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  ASSERT_NE(user.Window(kQuestion), 0u) << "the new label did not count as changed; " << app.Errors();
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_NE(user.Window("Save"), 0u) << app.Errors();
  ASSERT_TRUE(user.Type(third));
  ASSERT_TRUE(user.Keys({"Return"}));
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();
  ExpectMoved(ItemsOf(third), sheet, {1, 1, 1}, "third.lbl");
}

TEST(UserWalkLabelKeys, TheCanvasTakesTheKeysOnEveryRoadWithAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { LabelKeysWalk(display, true); });
}

TEST(UserWalkLabelKeys, TheCanvasTakesTheKeysOnEveryRoadWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { LabelKeysWalk(display, false); });
}

// ---------------------------------------------------------------- windows of their own

void WindowKeysWalk(const std::string& display, bool managed) {
  const std::string mode = Mode(managed);
  const std::string home = qvtest::ScratchDir("keys-windows-home-" + mode);
  const std::string work = qvtest::ScratchDir("keys-windows-" + mode);
  // The last run chose EAN-13 with a text above it: every code made asks
  // for the text.
  PlantDefaults(home, [] { HaTex = 2; });
  AppOnDisplay app({}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), !managed);
  ASSERT_NE(user.Window(kSettings, kStart), 0u) << app.Errors();

  // Preferences: a press on its button let go outside every window closes
  // it, and the file is written.
  const std::string preferences = InHome(home, QvPreferencesFilePath);
  ASSERT_TRUE(user.Menu(qvtest::kViewMenuH, kViewMenu, kPreferencesItem));
  ASSERT_NE(user.Window("Preferences"), 0u) << app.Errors();
  ASSERT_TRUE(user.PressAndReleaseAt("Preferences", 338, 335, 1200, 1000));
  EXPECT_TRUE(user.Gone("Preferences")) << "the window stayed after the button was let go outside it";
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(preferences) && fs::file_size(preferences) == 36; }, kStep));

  // The prompt's command keys edit the answer: Ctrl-A, Ctrl-X, a word,
  // Ctrl-V; Return names the custom code type so.
  ASSERT_TRUE(user.Menu(qvtest::kViewMenuH, kViewMenu, kCustomCodeItem));
  ASSERT_NE(user.Window("Your Answer"), 0u) << app.Errors();
  ASSERT_TRUE(user.Type("Gamma"));
  ASSERT_TRUE(user.Keys({"ctrl+a", "ctrl+x"}));
  ASSERT_TRUE(user.Type("Beta"));
  ASSERT_TRUE(user.Keys({"ctrl+v", "Return"}));
  EXPECT_TRUE(user.Gone("Your Answer"));
  const std::string custom = InHome(home, [] { return QvCustomCodePath("BetaGamma"); });
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(custom); }, kStep))
      << "no custom code type BetaGamma: " << [&] {
           std::string names;
           for (const auto& e : fs::directory_iterator(fs::path(custom).parent_path()))
             names += e.path().filename().string() + " ";
           return names;
         }();

  // OK asks for the text above the code in the dialog of the description
  // file: Escape cancels it, and so does Ctrl-. with a text typed.
  for (const char* cancel : {"Escape", "ctrl+period"}) {
    ASSERT_TRUE(user.ClickSettings(68, 57));  // the code field
    ASSERT_TRUE(user.Keys({"ctrl+a"}));
    ASSERT_TRUE(user.Type("590123412345"));
    ASSERT_TRUE(user.Keys({"Return"}));
    ASSERT_NE(user.Window("TextAboveCode"), 0u) << cancel << "; " << app.Errors();
    ASSERT_TRUE(user.Type("Best before"));
    ASSERT_TRUE(user.Keys({cancel}));
    EXPECT_TRUE(user.Gone("TextAboveCode")) << cancel << " left the dialog open";
  }
  user.Screenshot(qvtest::OutDir() + "/keys-windows-" + mode + ".png");
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();
}

TEST(UserWalkWindowKeys, PreferencesThePromptAndADescribedDialogAnswerTheirKeysWithAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { WindowKeysWalk(display, true); });
}

TEST(UserWalkWindowKeys, PreferencesThePromptAndADescribedDialogAnswerTheirKeysWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { WindowKeysWalk(display, false); });
}

// ---------------------------------------------------------------- Option at start-up

// Option (Alt) held while the program starts: the defaults file is deleted
// before it is read, so the help window the last run turned off shows, and
// the file is written anew at quit.
void OptionStartWalk(const std::string& display, bool managed) {
  const std::string mode = Mode(managed);
  const std::string home = qvtest::ScratchDir("keys-option-home-" + mode);
  const std::string work = qvtest::ScratchDir("keys-option-" + mode);
  PlantDefaults(home, [] {});
  const std::string defaults = InHome(home, QvDefaultsFilePath);
  // Alt is held until start-up is past the defaults, which the help window
  // showing at its end tells.
  ASSERT_EQ(qvtest::RunOnDisplay(display, {"xdotool", "keydown", "alt"}), 0);
  AppOnDisplay app({}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), !managed);
  const unsigned long help = user.Window(kHelp, kStart);
  EXPECT_EQ(qvtest::RunOnDisplay(display, {"xdotool", "keyup", "alt"}), 0);
  ASSERT_NE(user.Window(kSettings), 0u) << app.Errors();
  EXPECT_NE(help, 0u) << "the defaults were read: Option was not seen";
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();
  // Field 61 of the file written at quit: the help window shows at start-up.
  const std::string text = qvtest::ReadFile(defaults);
  size_t at = 0;
  for (int field = 1; field < 61 && at != std::string::npos; ++field) at = text.find("<end>\n", at) + 6;
  EXPECT_EQ(text.compare(at, 7, "0<end>\n"), 0) << text;
}

TEST(UserWalkOptionStart, OptionHeldAtStartUpResetsTheDefaultsWithAWindowManager) {
  qvtest::OnDesktop(true, [](const std::string& display) { OptionStartWalk(display, true); });
}

TEST(UserWalkOptionStart, OptionHeldAtStartUpResetsTheDefaultsWithoutAWindowManager) {
  qvtest::OnDesktop(false, [](const std::string& display) { OptionStartWalk(display, false); });
}

}  // namespace keyboardwalk
