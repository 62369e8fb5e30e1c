// The text-above-code dialog: filled from chHeadCode, OK stores the field as
// typed, Cancel keeps it; every production run opens it while HaTex is 2,
// and an unattended run answers it with its default and still makes the code.
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Defaults.h"
#include "app/EventHandlers.h"
#include "toolbox/HighLevelEvents.h"
#include "common/AppRun.h"
#include "dialogs/DialogKit.h"
#include "label/DialogHooks.h"
#include "state/Shared.h"

using namespace qvtest;

namespace {

constexpr int kField = 203, kOK = 204, kCancel = 205;

void SetHeadCode(const std::string& text) {
  // The text and its length in len3 belong together, so both are set; the tests expect OK to
  // update both as well.
  std::snprintf(chHeadCode, sizeof chHeadCode, "%s", text.c_str());
  len3 = int(text.size());
}

class TextAboveTest : public DialogTest {};

TEST_F(TextAboveTest, OKStoresTheFieldExactlyAsTypedAndCancelKeepsTheText) {
  struct Case {
    const char* what;
    std::string before, typed;
    int button;  // 0: the key instead
    std::string after;
    unsigned char key = 0;
    EventModifiers modifiers = 0;
  } cases[] = {
      {"typed text, blanks and case kept", "OLD", "  Net wt. 500 g \x8E ", kOK, "  Net wt. 500 g \x8E "},
      {"an emptied field", "OLD", "", kOK, ""},
      {"cancelled", "OLD", "NEW", kCancel, "OLD"},
      // Escape and Ctrl-. press the Cancel button (nobody answering would
      // press OK).
      {"Escape", "OLD", "NEW", 0, "OLD", 27},
      {"Ctrl-.", "OLD", "NEW", 0, "OLD", '.', cmdKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetHeadCode(c.before);
    std::string shown;
    WhenShown([&](PortDialog& d) {
      // Read before the field is replaced, to show that the dialog opened with the text stored
      // before.
      PortableViews::PortString s;
      GetEditTextText(Described(d, kField).control, s);
      shown = s.GetStdString();
      ReplaceField(d, kField, c.typed);
      // A case with button 0 ends the dialog by its key, sent with the case's modifiers.
      if (c.button) Click(d, c.button);
      else QvPostKey(c.key, 0, c.modifiers);
    });
    QvRunDescribedDialog("TextAboveCode");
    EXPECT_EQ(shown, c.before);
    EXPECT_EQ(std::string(chHeadCode), c.after);
    // The length has to follow the text in each case: 0 after the emptied field, still 3 after a
    // cancel.
    EXPECT_EQ(len3, int(c.after.size()));
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(TextAboveTest, ALongerTextShowsItsFirst255CharactersAndOKStoresThose) {
  const std::string longText(300, 'x');
  SetHeadCode(longText);
  size_t shown = 0;
  WhenShown([&](PortDialog& d) {
    PortableViews::PortString s;
    GetEditTextText(Described(d, kField).control, s);
    // The field's text is read into a PortString, which holds at most 255 characters.
    shown = size_t(s.Length());
    SaveDialog(d, "text-above-dialog");
    Click(d, kOK);
  });
  QvRunDescribedDialog("TextAboveCode");
  EXPECT_EQ(shown, 255u);
  // So OK shortens a longer text even when nobody edits it: 300 characters become 255, and len3
  // follows.
  EXPECT_EQ(std::string(chHeadCode), longText.substr(0, 255));
  EXPECT_EQ(len3, 255);
}

// Runs a scripted EAN-13 into an EPS file of the folder; the file's bytes.
std::string ScriptedCode(const std::string& folder) {
  // The handlers are put in afresh on each call, since one test runs the script twice.
  QvResetAppleEvents();
  InstallHandlers();
  Siz = 100;  // as start-up leaves them
  Hei = 26;
  const std::string path = folder + "/code.eps";
  // Twelve digits are given; the thirteenth of an EAN-13 is the check digit computed from them.
  // The file is read as soon as DoScript returns, so the export has to be finished by then.
  DoScript("{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + path + "\"}");
  return ReadFile(path);
}

TEST_F(TextAboveTest, EveryProductionRunAsksWhileHaTexIs2) {
  const std::string folder = ScratchDir("text-above-run");
  int opened = 0;
  // Set before the script runs, because the dialog opens and has to be answered inside DoScript.
  WhenShown([&](PortDialog& d) {
    ++opened;
    ReplaceField(d, kField, "Best before 2027");
    Click(d, kOK);
  });
  HaTex = 2;
  const std::string eps = ScriptedCode(folder);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(std::string(chHeadCode), "Best before 2027");
  EXPECT_NE(eps.find("Best before 2027"), std::string::npos) << "the text above is drawn in the EPS";
  HaTex = 0;
  // The handler is still in place, so a dialog opened by this run would raise the count to 2.
  ScriptedCode(folder);
  EXPECT_EQ(opened, 1) << "no dialog while HaTex is not 2";
}

TEST_F(TextAboveTest, AnUnattendedRunAnswersWithTheDefaultAndMakesTheCode) {
  const std::string folder = ScratchDir("text-above-unattended");
  QvSetLaunchedWithArguments(true);
  // The rest means something only in an unattended run, so the test ends here if the launch flag
  // does not make it one.
  ASSERT_TRUE(QvIsUnattended());
  int opened = 0;
  // Counts the opening but presses nothing, which leaves the answer to the default. That stores
  // the field unedited, so "Kept" stays.
  WhenShown([&](PortDialog&) { ++opened; });
  HaTex = 2;
  SetHeadCode("Kept");
  const std::string eps = ScriptedCode(folder);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(std::string(chHeadCode), "Kept");
  // %%EOF is the comment that closes an EPS file, so finding it shows that the file was written to
  // its end.
  EXPECT_NE(eps.find("%%EOF"), std::string::npos);
  EXPECT_EQ(QvFailureCount(), 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(TextAboveTest, TheProgramRunUnattendedWithHaTex2FromItsDefaultsMakesTheCode) {
  const std::string home = ScratchDir("text-above-home");
  const std::string out = ScratchDir("text-above-out");
  // The folder has to exist before SetAsDefault writes the defaults file into it.
  std::filesystem::create_directories(home + "/.config/quorvel");
  // The program runs as a process of its own and does not see these variables; the values reach it
  // only through the defaults file saved below in its home folder.
  HaTex = 2;
  Hei = 26;  // a bar height, as every run has one
  ASSERT_EQ(SetAsDefault((home + "/.config/quorvel/quorvel6e.def").c_str(), "Default", 0), 1);
  // The export name has no folder, so the file is expected in out, the folder handed to RunApp
  // beside home.
  const AppRun r = RunApp({"--script", "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"code.eps\"}",
                           "--quit"},
                          home, out);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_FALSE(ReadFile(out + "/code.eps").empty()) << r.errors;
}

}  // namespace
